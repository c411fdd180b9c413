#pragma once
// Music: MIDI songs and CD audio.
#include "engine/base/types.h"

class CMusicPlayer {};
