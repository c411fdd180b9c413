#pragma once
// Lives, misses and continues. A stand-in with the operations the world frame
// calls; the life counter itself replaces it.
#include "engine/base/types.h"
#include "world/objects/call_trace.h"

class CLifeCounter {
public:
    bool Reset(i32 lives, i32 continues) {
        TraceCall("lives.Reset");
        m_lives = lives;
        m_continues = continues;
        return true;
    }
    void Draw() { TraceCall("lives.Draw"); }
    // Lives left (-1: endless).
    i32 GetLives() const { return m_lives; }

    i32 m_lives = 0;
    i32 m_continues = 0;
};
