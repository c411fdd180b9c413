#pragma once
// The host for play, over SDL2.
#include <memory>

#include "engine/host/host.h"

namespace host {

// Makes the SDL host; null when SDL cannot start (the caller falls back).
std::unique_ptr<Host> MakeSdlHost();

}  // namespace host
