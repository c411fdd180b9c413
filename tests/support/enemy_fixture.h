#pragma once
// A fresh world for the tests of enemies, their bullets, items and chains:
// the ship's position, the level, the character and the control are set by
// the test; objects are spawned into any list; frames run in the order of
// play; every Add to the enemy-shot list is recorded with the random draws
// made so far, and the call trace (sounds) is on.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "enemies/enemy_list.h"
#include "enemies/enemy_shot_list.h"
#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/types.h"
#include "tests/support/fresh_world.h"
#include "tests/support/spawn_log.h"
#include "world/objects/spawn_record.h"

// One Add to the enemy-shot list as the recorder saw it.
struct ShotAdd {
    TypeId typeId = 0;
    i32 x = 0;
    i32 y = 0;
    // The pair the param pointed to, (0, 0) when it carried a number.
    POINT velocity{};
    // The param when it carried a number (0 for a pointer).
    u32 param = 0;
    bool refused = false;
    // theRandomDraws when the Add was made.
    u64 drawsBefore = 0;
};

class EnemyTest : public FreshWorldTest {
  protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

  public:
    // Usable from the helpers of a test file as well.

    // The game-state words the enemies read.
    static void SetShip(i32 x, i32 y);
    static void SetLevel(i32 level);
    static void SetCharacter(u32 character);
    static void SetKeyControl(bool on);

    // Spawns into the list named by the record's TypeId (its top nibble).
    static CGameObject* Spawn(const SpawnRecord& record);
    static CEnemy* AddEnemy(i32 x, i32 y, TypeId kind, u32 param = 0);
    static CEnemyShot* AddShot(i32 x, i32 y, TypeId kind, u32 param = 0);
    template <class T>
    static CEnemyShot* AddShotWith(i32 x, i32 y, TypeId kind, const T* pointer) {
        return theWorld.m_enemyShotList.Add(MakeSpawnRecord(x, y, kind, pointer));
    }
    // An enemy whose routine only keeps it alive: an owner or a parent that
    // stands where the test puts it.
    static CEnemy* AddKeptEnemy(i32 x, i32 y, TypeId kind = 0x2f0000ff);
    // The routine of such an enemy.
    static bool KeepAlive(CGameObject* self);

    // Hits through the collision judge. A player shot of the given damage
    // (1..255) placed on the enemy, met by the judge's sweep of the next frame
    // and ended in that frame's update; returns the shot.
    static CGameObject* AimShot(const CEnemy* e, i32 damage);
    // A lock-on laser (damage 64) reaching the enemy now; the laser's set-up
    // makes its two draws, and it ends in the next update.
    static void LaserHit(CEnemy* e);
    // Destroys the enemy through the judge: a shot of damage 255 where one
    // kills (hittable, life 1..255), DestroyEnemy otherwise. True when a shot
    // was used (its kill makes the score keeper's roll in the next frame).
    static bool KillByJudge(CEnemy* e);
    // A ship in play at (x, y) that the judge can hit: size 4, hittable, one
    // life, entered, not flashing and not capturing.
    static CGameObject* AddHittableShip(i32 x, i32 y);

    // Each id, with the param, gets no routine: it is added with no draw and
    // ends on its first update.
    static void ExpectNoRoutine(std::initializer_list<TypeId> ids, u32 param = 0);
    // The handle of an enemy that has been freed: it resolves to none.
    static u32 FreedEnemyHandle();

    // n frames of play: the frame count rises, then the world updates.
    static void RunFrames(int n);
    // RunFrames(n), returning the velocity pair of every debris added in
    // them, in order.
    static std::vector<POINT> DebrisVelocitiesOver(int n);

    // Runs frames one at a time until e has died, max frames at most. Every
    // bullet added meanwhile is noted with its frame (from 1) and the place
    // it was added at; *deathFrame is the frame of the death, -1 when it lived.
    struct ShotWatch {
        std::vector<int> fireFrames;
        std::vector<POINT> from;
    };
    ShotWatch WatchShots(const CEnemy* e, int max, int* deathFrame) const;

    // The Adds recorded since the set-up (or the last ClearShotAdds).
    const std::vector<ShotAdd>& ShotAdds() const;
    std::vector<ShotAdd> ShotAddsOf(TypeId kind) const;
    void ClearShotAdds();

    static u64 Draws();
    // The next n draws of the generator, leaving it and its counter as they were.
    static std::vector<i32> PeekDraws(int n);

    // The sound calls noted in the trace ("sound <slot> <pan>").
    std::vector<std::string> Sounds() const;
    int TraceCount(const std::string& what) const;

    // The living objects of a kind in a list, in list order.
    static std::vector<const CGameObject*> LivingOf(const CObjectList& list, TypeId kind);

    // Every Add to any list since the set-up (effects, tasks, overlays,
    // enemies...), in order; AddsTo keeps those of one list (and of one kind
    // when kind is not 0).
    const std::vector<SpawnEntry>& Adds() const { return spawnLog->Entries(); }
    std::vector<SpawnEntry> AddsTo(u8 list, TypeId kind = 0) const;
    void ClearAdds() { spawnLog->Clear(); }

    std::vector<std::string> trace;
    std::unique_ptr<ScopedSpawnLog> spawnLog;
};
