#include "enemies/collision_judge.h"

#include "engine/app/game_world.h"
#include "engine/base/wrap.h"
#include "world/objects/call_trace.h"

void CCollisionJudge::OnLaserHitsEnemy(CGameObject* laser, CEnemy* enemy) {
    TraceCall("judge.OnLaserHitsEnemy");
    CGameWorld& w = theWorld;
    // A count already cleared (the laser's ship was lost while it flew) stays at 0.
    if (enemy->m_lockCount != 0) enemy->m_lockCount -= 1;
    w.m_laserHits += 1;
    w.m_score.OnLaserHit(static_cast<u16>(w.m_laserHits));

    if (laser->m_life != 0) {
        laser->m_life = WrapSub(laser->m_life, 1);
    } else {
        laser->m_hittable = 0;
    }

    const u32 damage = (laser->m_typeId >> 16) & 0xFFu;
    const i32 pan = WrapMul(WrapSub(enemy->m_x, 320), 16);
    if (static_cast<u32>(enemy->m_life) <= damage) {
        // Destroyed: what the enemy's own routine sees on its next update.
        enemy->m_life = 0;
        enemy->m_hittable = 0;
        w.m_sound.Play(8, pan);
    } else {
        enemy->m_life = WrapSub(enemy->m_life, static_cast<i32>(damage));
        w.m_sound.Play(9, pan);
    }
}
