#pragma once
// The host for play, over SDL2: one window, its event pump, the clock, the
// periodic tick thread and message boxes. Presenting, input and audio are
// its three parts (SdlVideo, SdlInput, SdlAudio), which see every event too.
#include <memory>

#include "engine/host/host.h"

namespace host {

// Starts SDL's video and makes the (still hidden) window; null when SDL
// cannot start, with the reason on standard error.
std::unique_ptr<Host> MakeSdlHost();

}  // namespace host
