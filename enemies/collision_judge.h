#pragma once
// The collision judge: every contact of the game. The player's units against enemies (body
// hits), player shots against enemies (damage, locks, capture), the player's units against enemy
// bullets, items and chains (misses and pick-ups), and a lock-on laser against its enemy.
//
// The judge keeps no state: what a hit changes lives in the objects, in theWorld, in the score
// keeper and in the life counter. The frame step runs the three sweeps once a frame, before the
// world update; the lock-on laser calls OnLaserHitsEnemy when it reaches its enemy.
//
// The sweeps walk the lists by their own next links, read after each handler, so an object added
// during a sweep is met when the walk reaches it. Nothing is unlinked during a sweep: the lists
// free their dead in their own Update. A reference held in a work word (the ship of a sight, of a
// beam, the ship's gun) that no longer resolves counts as not alive: nothing is read or written
// through it.
#include "engine/base/types.h"
#include "world/objects/type_id.h"

class CGameObject;
class CObjectList;
class CEnemy;

// Killers that are not a shot's own TypeId.
inline constexpr TypeId kKillerRam = 0x100d1211;  // the captured enemy's ram

// The burst task and the six enemies of size 48 that play their own death instead.
inline constexpr i32 kBurstSize = 48;

class CCollisionJudge {
  public:
    CCollisionJudge() = default;
    virtual ~CCollisionJudge() = default;

    // Enemies (outer) against the player's units; nothing while enemies are untouchable.
    static void SweepPlayerSideVsEnemies(CObjectList* playerSide, CObjectList* enemies);
    // Player shots (outer) against enemies; while enemies are untouchable only shots with bit
    // 0x8000 of their TypeId are judged.
    static void SweepPlayerShotsVsEnemies(CObjectList* shots, CObjectList* enemies);
    // Enemy bullets, items and chains (outer) against the player's units.
    static void SweepPlayerSideVsEnemyShots(CObjectList* playerSide, CObjectList* enemyShots);

    static void OnBodyHitsEnemy(CGameObject* unit, CEnemy* enemy);
    static void OnShotHitsEnemy(CGameObject* shot, CEnemy* enemy);
    static void OnEnemyShotHitsPlayerSide(CGameObject* unit, CGameObject* enemyShot);
    // A lock-on laser has reached its enemy: one lock fewer on it (a count already at 0 stays at
    // 0), one more hit of the volley for the score keeper, the laser's life used, and the laser's
    // damage (bits 16 to 23 of its TypeId) taken from the enemy.
    static void OnLaserHitsEnemy(CGameObject* laser, CEnemy* enemy);
};

// The common destruction of an enemy: a burst or an explosion at it, life and hittable 0, and the
// score keeper told with the killer. The caller plays the sound.
void DestroyEnemy(CEnemy& enemy, TypeId killer);

// The three sweeps of a frame of play, in their order, on theWorld's lists.
void RunPlaySweeps();
