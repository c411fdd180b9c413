#pragma once
// Replay recording and playback. A stand-in with the operation the world's
// reset calls; the replay recorder itself replaces it.
#include "engine/base/random.h"
#include "engine/base/types.h"
#include "world/objects/call_trace.h"

class CReplayRecorder {
public:
    // Starts the frame position afresh; the random numbers restart with it.
    void Reset() {
        TraceCall("replay.Reset");
        m_nextSync = 5000;
        m_position = 0;
        ResetRandom();
    }

    u32 m_nextSync = 0;
    u32 m_position = 0;
};
