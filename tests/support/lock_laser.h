#pragma once
// The lock-on laser as the collision judge places it when a sight locks an
// enemy, without the marker, the flashes or the sound.
#include "enemies/enemy_list.h"
#include "engine/app/game_world.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_list.h"
#include "world/objects/spawn_record.h"

// Adds the laser from the sight to the enemy and counts it as the judge does:
// the enemy's lock count and the world's live and pending lasers.
inline CEffect* AddLockLaser(const CGameObject& sight, CEnemy& enemy) {
    CEffect* laser = theWorld.m_effectList.Add(MakeSpawnRecord(static_cast<i32>(enemy.m_lockCount),
                                                               static_cast<i32>(sight.Handle()),
                                                               kEffectLockOnLaser, enemy.Handle()));
    enemy.m_lockCount += 1;
    theWorld.m_liveLasers += 1;
    theWorld.m_lasersPending += 1;
    return laser;
}
