#pragma once
// The score keeper. A stand-in with the operations the world frame, the
// enemy list and the stage script call; the scoring itself replaces it.
#include "engine/base/types.h"
#include "world/objects/call_trace.h"

class CScoreKeeper {
public:
    bool Reset(i8 kunLevel, u32 shouBonus) {
        TraceCall("score.Reset");
        m_kunLevel = kunLevel;
        m_shouBonus = shouBonus;
        m_appearances = 0;
        m_gauge = 160;
        return true;
    }
    void OnEnemyAppear(u32 typeId) {
        TraceCall("score.OnEnemyAppear");
        m_lastAppeared = typeId;
        ++m_appearances;
    }
    void Draw() { TraceCall("score.Draw"); }
    // The stage now running (the stage script tells it).
    void SetStage(i16 stage) {
        TraceCall("score.SetStage");
        m_stage = stage;
    }
    // The capture gauge is full: the capture beam may be fired.
    bool IsGaugeFull() const { return m_gauge >= 160; }
    // The laser hits of the current volley (0: the volley is over).
    void OnLaserHit(u16 hits) {
        TraceCall("score.OnLaserHit");
        m_lastLaserHits = hits;
        ++m_laserHitCalls;
    }

    i8 m_kunLevel = 0;
    i16 m_stage = 0;
    u32 m_shouBonus = 0;
    u32 m_lastAppeared = 0;
    u32 m_appearances = 0;
    u16 m_lastLaserHits = 0;
    u32 m_laserHitCalls = 0;
    // The capture gauge; 160 is full, and it is not capped above.
    i16 m_gauge = 0;
};
