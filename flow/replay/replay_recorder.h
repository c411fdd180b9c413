#pragma once
// Replay recording and playback.
#include "engine/base/types.h"

class CReplayRecorder {};
