#pragma once
// The movie player and flashback banks. A stand-in with the operation the
// world's reset calls; the movie player itself replaces it.
#include "engine/base/types.h"
#include "world/objects/call_trace.h"

class CMoviePlayer {
public:
    void Reset() {
        TraceCall("movie.Reset");
        m_slot = 0;
        m_bank = 0;
    }

    i32 m_slot = 0;
    i32 m_bank = 0;
};
