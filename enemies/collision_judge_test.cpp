// The collision judge: the sweeps, the destruction of an enemy, the shot, body, bullet and item
// handlers and the lock-on laser's hit.
#include "enemies/collision_judge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/random.h"
#include "flow/tasks/task_family61.h"
#include "player/player_shots.h"
#include "player/player_units.h"
#include "tests/support/enemy_fixture.h"
#include "world/effects/effect_family41.h"
#include "world/objects/call_trace.h"
#include "world/objects/object_handles.h"

namespace {

// One recorded spawn. Pointer parameters are copied out into velocity or marker, which stay zero
// for the other kinds.
struct Spawned {
    u8 list;
    i32 x, y;
    TypeId typeId;
    u32 param;
    POINT velocity;  // a debris's pair
    LockMarkerTarget marker;
};

// The fixture records each spawn through a hook, so that a test can ask what a handler added.
// Objects made by the helpers below pass the same hook, which is why several tests clear m_spawns
// after their setup and before the call they judge.
class JudgeTest : public EnemyTest {
  protected:
    void SetUp() override {
        EnemyTest::SetUp();
        m_hook = [this](u8 list, const SpawnRecord& r) {
            Spawned s{list, r.x, r.y, r.typeId, r.Word(), {}, {}};
            // The pair has to be copied inside the hook: the record points at a local of AddDebris
            // that is gone once the handler returns. The lock marker's target below is a local of
            // PlaceLock and is copied for the same reason.
            if (r.typeId == kEffectDebris && r.paramIsPointer) s.velocity = *r.Pointer<POINT>();
            if (r.typeId == kEffectLockMarker && r.paramIsPointer) {
                s.marker = *r.Pointer<LockMarkerTarget>();
            }
            m_spawns.push_back(s);
        };
        theSpawnHook = &m_hook;
    }
    void TearDown() override {
        // The global points at a member of this fixture and the lambda holds its this pointer, so
        // it must be cleared before the fixture is destroyed.
        theSpawnHook = nullptr;
        EnemyTest::TearDown();
    }

    std::vector<Spawned> Of(TypeId kind) const {
        std::vector<Spawned> out;
        for (const Spawned& s : m_spawns) {
            if (s.typeId == kind) out.push_back(s);
        }
        return out;
    }

    // The default kind 0x2f0000ff is in none of the judge's special lists, so such an enemy harms
    // the ship, bursts at size 48 and does not stop the final wave.
    static CEnemy* Enemy(i32 x, i32 y, i32 life, i32 size = 16, TypeId kind = 0x2f0000ff) {
        CEnemy* e = AddKeptEnemy(x, y, kind);
        e->m_life = life;
        e->m_size = size;
        e->m_hittable = 1;
        return e;
    }
    // Life 1 makes a shot that is spent on its first damaging hit. The fields are set after Add so
    // that they replace whatever the list's creation gave the object.
    static CGameObject* Shot(i32 x, i32 y, TypeId kind, i32 life = 1, i32 size = 8) {
        CGameObject* s = theWorld.m_playerShotList.Add(MakeSpawnRecord(x, y, kind, 0u));
        s->m_life = life;
        s->m_size = size;
        s->m_hittable = 1;
        return s;
    }
    static CGameObject* Ship(i32 x = 100, i32 y = 200) { return AddHittableShip(x, y); }
    // A player unit other than the ship; life -1 lets a test see that a contact left it alone.
    static CGameObject* Unit(i32 x, i32 y, TypeId kind) {
        CGameObject* u = theWorld.m_playerList.Add(MakeSpawnRecord(x, y, kind, 0u));
        u->m_x = x;
        u->m_y = y;
        u->m_size = 8;
        u->m_hittable = 1;
        u->m_life = -1;
        return u;
    }
    static CGameObject* Bullet(i32 x, i32 y, TypeId kind) {
        CGameObject* b = AddShot(x, y, kind);
        b->m_x = x;
        b->m_y = y;
        b->m_size = 4;
        b->m_hittable = 1;
        b->m_life = 1;
        return b;
    }
    static void Sweep2() {
        CCollisionJudge::SweepPlayerShotsVsEnemies(&theWorld.m_playerShotList,
                                                   &theWorld.m_enemyList);
    }
    int Count(const std::string& what) const { return TraceCount(what); }

    std::vector<Spawned> m_spawns;
    SpawnHook m_hook;
};

// Builds the trace line of a sound from the judge's pan rule: slot 4 at x 300 gives "sound 4
// -320".
std::string Sound(int slot, i32 x) {
    return "sound " + std::to_string(slot) + " " + std::to_string((x - 320) * 16);
}

// All objects share one spot, so only the flag decides. The body sweep returns at once and the
// ship lives. 0x12010000 lacks bit 0x8000 and is skipped; 0x10018000 has it and carries damage 1,
// so the enemy goes from 100 to 99 and the shot's single life is used.
TEST_F(JudgeTest, UntouchableEnemiesMeetOnlyMarkedShotsAndNoBodies) {
    theWorld.m_progress.Set(kProgUntouchable);
    CEnemy* e = Enemy(300, 200, 100);
    CGameObject* ship = Ship(300, 200);
    CGameObject* plain = Shot(300, 200, 0x12010000);
    CGameObject* marked = Shot(300, 200, 0x10018000);
    RunPlaySweeps();
    EXPECT_EQ(ship->m_life, 1);
    EXPECT_EQ(plain->m_life, 1);
    EXPECT_EQ(marked->m_life, 0);
    EXPECT_EQ(e->m_life, 99);
}

// Both enemies overlap the shot at x 301, and the damage byte of 0x12010000 is 1. The first shot
// clears its own m_hittable on enemy a, so b is not reached. The endless shot then hits both in
// one sweep, which brings a to 98 and b to 99.
TEST_F(JudgeTest, PierceOneHitsTheFirstEnemyInListOrderAndMinusOneHitsAll) {
    CEnemy* a = Enemy(300, 200, 100);
    CEnemy* b = Enemy(302, 200, 100);
    CGameObject* once = Shot(301, 200, 0x12010000, 1);
    Sweep2();
    EXPECT_EQ(a->m_life, 99);
    EXPECT_EQ(b->m_life, 100);
    EXPECT_EQ(once->m_hittable, 0);
    once->m_life = 0;
    CGameObject* forever = Shot(301, 200, 0x12010000, -1);
    Sweep2();
    EXPECT_EQ(a->m_life, 98);
    EXPECT_EQ(b->m_life, 99);
    EXPECT_EQ(forever->m_life, -1);
    EXPECT_EQ(forever->m_hittable, 1);
}

TEST_F(JudgeTest, DestroyEnemyBurstsOnlyPlainSize48Enemies) {
    struct Case {
        i32 size;
        TypeId kind;
        bool burst;
    };
    // The kinds of kOwnDeath are tried at size 48, where only the kind can stop the burst. Size 47
    // with the plain kind shows that the size is matched exactly and not as a minimum.
    const Case table[] = {
        {48, 0x2f0000ff, true},  {48, 0x24000011, false}, {48, 0x2300000e, false},
        {48, 0x27000011, false}, {48, 0x29000013, false}, {48, 0x2c00000b, false},
        {48, 0x2c00000a, false}, {47, 0x2f0000ff, false}, {16, 0x2f0000ff, false},
    };
    for (const Case& c : table) {
        m_spawns.clear();
        trace.clear();
        CEnemy* e = Enemy(310, 120, 5, c.size, c.kind);
        // The killer is an arbitrary value; the trace line below proves that it reaches the score
        // keeper unchanged.
        DestroyEnemy(*e, 0x12345678);
        EXPECT_EQ(e->m_life, 0);
        EXPECT_EQ(e->m_hittable, 0);
        EXPECT_EQ(Of(kTaskExplosionBurst).size(), c.burst ? 1u : 0u) << std::hex << c.kind;
        EXPECT_EQ(Of(kEffectExplosion).size(), c.burst ? 0u : 1u);
        if (c.burst) {
            EXPECT_EQ(Of(kTaskExplosionBurst)[0].param, 48u);
        }
        char note[64];
        std::snprintf(note, sizeof note, "score.OnEnemyDestroyed %08x 12345678", c.kind);
        EXPECT_EQ(Count(note), 1);
    }
}

// Calls the handler directly, without a sweep, so that even a shot whose life is 0 reaches the
// damage step.
TEST_F(JudgeTest, DamageStepByDamageShotLifeAndUnsignedHitPoints) {
    struct Case {
        i32 damage, shotLife, hp;
        i32 shotLifeAfter, hittableAfter, hpAfter;
        int sound;  // 0 none
    };
    // The rows with 3 and 4 hit points sit on both sides of the kill limit for damage 3. Hit
    // points of -1 stay as they are, while 0x80000000, huge when read unsigned, loses 3 and
    // becomes 0x7ffffffd. A shot of life 0 keeps its life and its m_hittable, and a shot without
    // damage changes nothing.
    const Case table[] = {
        {0, 1, 10, 1, 1, 10, 0},
        {3, 1, 10, 0, 0, 7, 5},
        {3, 2, 10, 1, 1, 7, 5},
        {3, -1, 10, -1, 1, 7, 5},
        {3, 0, 10, 0, 1, 7, 5},
        {3, 1, 3, 0, 0, 0, 4},
        {3, 1, 4, 0, 0, 1, 5},
        {3, 1, -1, 0, 0, -1, 5},
        {3, 1, static_cast<i32>(0x80000000u), 0, 0, static_cast<i32>(0x7ffffffdu), 5},
    };
    for (const Case& c : table) {
        trace.clear();
        CEnemy* e = Enemy(300, 200, c.hp);
        // The damage goes into bits 16 to 23 of the kind: 3 gives 0x12030000.
        CGameObject* s =
            Shot(300, 200, 0x12000000u | (static_cast<u32>(c.damage) << 16), c.shotLife);
        CCollisionJudge::OnShotHitsEnemy(s, static_cast<CEnemy*>(e));
        EXPECT_EQ(s->m_life, c.shotLifeAfter) << c.damage << " " << c.shotLife << " " << c.hp;
        EXPECT_EQ(s->m_hittable, c.hittableAfter);
        EXPECT_EQ(e->m_life, c.hpAfter);
        if (c.sound == 0) {
            EXPECT_TRUE(Sounds().empty());
        } else {
            EXPECT_EQ(Sounds(), std::vector<std::string>{Sound(c.sound, 300)});
        }
        e->m_life = 0;
        s->m_life = 0;
    }
}

// One enemy with 1000 hit points serves all the special shots, so none of them can destroy it and
// end the test early.
TEST_F(JudgeTest, SpecialShots) {
    CEnemy* e = Enemy(300, 200, 1000);
    // The sweep shot: one hit point, no sound.
    CGameObject* sweep = Shot(300, 200, kSweepShot);
    CCollisionJudge::OnShotHitsEnemy(sweep, e);
    EXPECT_EQ(sweep->m_life, 0);
    EXPECT_EQ(e->m_life, 999);
    EXPECT_TRUE(Sounds().empty());
    // A splitting shot copies itself only when fired by a gun.
    for (TypeId kind : {kGunShotCurve, kGunShotSplit}) {
        // Age 0 must give one copy and age 1 none, for both kinds.
        for (i32 age : {0, 1}) {
            m_spawns.clear();
            CGameObject* s = Shot(300, 200, kind, 5);
            ShotWork(*s).m_copyAge = age;
            // The shot itself was just recorded with the same kind that is counted below; without
            // this clear it would pass for a copy.
            m_spawns.clear();
            CCollisionJudge::OnShotHitsEnemy(s, e);
            EXPECT_EQ(Of(kind).size(), age == 0 ? 1u : 0u);
            if (age == 0) {
                EXPECT_EQ(Of(kind)[0].param, 0u);
            }
        }
    }
    CGameObject* pierce = Shot(300, 200, kGunShotPierce, 5);
    CCollisionJudge::OnShotHitsEnemy(pierce, e);
    EXPECT_EQ(ShotWork(*pierce).m_age, -3);
    m_spawns.clear();
    CGameObject* burst = Shot(300, 200, kPodBurstShot, 5);
    m_spawns.clear();
    CCollisionJudge::OnShotHitsEnemy(burst, e);
    const std::vector<Spawned> pieces = Of(kBurstPiece);
    // The pieces must come in order with parameters 0 to 19, one for each pass of the handler's
    // loop.
    ASSERT_EQ(pieces.size(), 20u);
    for (u32 k = 0; k < 20; ++k) EXPECT_EQ(pieces[k].param, k);
}

TEST_F(JudgeTest, FinalWaveDrawsFourAndPlaysNoHitSound) {
    CEnemy* e = Enemy(300, 200, 100000);
    CGameObject* wave = Shot(300, 200, kFinalWave, -1);
    // The peek shows the coming draws without using them up: the count taken after it still has to
    // rise by exactly four in the handler.
    const std::vector<i32> r = PeekDraws(4);
    const u64 before = Draws();
    trace.clear();
    m_spawns.clear();
    CCollisionJudge::OnShotHitsEnemy(wave, e);
    EXPECT_EQ(Draws() - before, 4u);
    const std::vector<Spawned> d = Of(kEffectDebris);
    ASSERT_EQ(d.size(), 1u);
    // The debris is checked against the peeked values in the order x, y, vy, vx, so swapping two
    // draws in the handler would fail here even though their number stays the same.
    EXPECT_EQ(d[0].x, 300 + (r[0] & 31) - 16);
    EXPECT_EQ(d[0].y, 200 + (r[1] & 63) - 32);
    EXPECT_EQ(d[0].velocity.y, (r[2] & 31) - 15);
    EXPECT_EQ(d[0].velocity.x, (r[3] & 31) - 15);
    // The wave's damage is 255, and with its life of -1 it is not used up by the hit.
    EXPECT_EQ(e->m_life, 100000 - 255);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(wave->m_life, -1);
    // The kind alone stops the wave: this enemy has hit points left, yet the wave's life goes from
    // -1 to 0.
    CEnemy* stopper = Enemy(300, 200, 100000, 16, 0x2a000001);
    CCollisionJudge::OnShotHitsEnemy(wave, stopper);
    EXPECT_EQ(wave->m_life, 0);
}

// The sight rests on one enemy for 100 frames. Locks are expected at 0, 17, 34 and 51; a fifth
// would be due at 68, and its absence shows that the capacity is reached.
TEST_F(JudgeTest, LocksEvery17FramesUpToCapacityWithOneMarker) {
    CGameObject* ship = Ship(100, 200);
    CEnemy* e = Enemy(400, 200, 200);
    CGameObject* sight = Shot(400, 200, kLockOnSight, -1, 48);
    SightWork(*sight).m_ship = static_cast<i32>(ship->Handle());
    std::vector<u32> lockFrames;
    // The frame counter is moved by hand and just the shot sweep is run, so nothing else ages the
    // sight, the enemy or the lasers.
    for (u32 f = 100; f < 200; ++f) {
        theWorld.m_frameCount = f;
        const u32 before = e->m_lockCount;
        Sweep2();
        if (e->m_lockCount != before) lockFrames.push_back(f - 100);
    }
    EXPECT_EQ(lockFrames, (std::vector<u32>{0, 17, 34, 51}));
    const std::vector<Spawned> markers = Of(kEffectLockMarker);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].marker.enemy, e->Handle());
    EXPECT_EQ(markers[0].marker.ship, ship->Handle());
    const std::vector<Spawned> lasers = Of(kEffectLockOnLaser);
    ASSERT_EQ(lasers.size(), 4u);
    // The lasers carry the lock index 0 to 3 in x and the sight's handle in y, so these values are
    // not positions.
    for (u32 k = 0; k < 4; ++k) {
        EXPECT_EQ(lasers[k].x, static_cast<i32>(k));
        EXPECT_EQ(static_cast<u32>(lasers[k].y), sight->Handle());
        EXPECT_EQ(lasers[k].param, e->Handle());
    }
    const std::vector<Spawned> flashes = Of(kEffectLockFlash);
    // Four flashes for each of four locks; the second one recorded has the second offset of the
    // handler's table.
    ASSERT_EQ(flashes.size(), 16u);
    EXPECT_EQ(flashes[1].x, 4);
    EXPECT_EQ(flashes[1].y, -4);
    EXPECT_EQ(theWorld.m_liveLasers, 4u);
    EXPECT_EQ(theWorld.m_lasersPending, 4u);
    // A lock alone costs no hit points; the damage comes when the laser arrives.
    EXPECT_EQ(e->m_life, 200);
}

// The sight covers three enemies at once. For character 0 it locks them all in one sweep. For
// character 3 the first lock clears the sight's m_hittable, so the loop breaks before the next
// enemy.
TEST_F(JudgeTest, ThreeEnemiesLockedInOneFrameExceptForCharacter3) {
    for (u32 character : {0u, 3u}) {
        SetCharacter(character);
        m_spawns.clear();
        theWorld.m_frameCount = 500 + character * 100;
        for (int k = 0; k < 3; ++k) Enemy(400 + k, 200, 64);
        CGameObject* sight = Shot(400, 200, kLockOnSight, -1, 48);
        Sweep2();
        EXPECT_EQ(Of(kEffectLockOnLaser).size(), character == 3 ? 1u : 3u);
        if (character == 3) {
            EXPECT_EQ(sight->m_hittable, 0);
            EXPECT_EQ(SightWork(*sight).m_sightWait, 4);
        }
        // The old sight stays linked, so it must be made unhittable or it would lock enemies again
        // in the next round.
        sight->m_life = 0;
        sight->m_hittable = 0;
    }
}

// An enemy of a kind without capture kinds: the beam is spent all the same and leaves one debris
// moving at 40, 0. The enemy keeps its 10 hit points, and the ship stays in the state it had,
// since nothing was captured.
TEST_F(JudgeTest, CaptureBeamIsSpentOnItsFirstEnemy) {
    CGameObject* ship = Ship(100, 200);
    ShipWork(*ship).m_captureState = kCaptureBeamOut;
    CEnemy* none = Enemy(400, 200, 10, 16, 0x2f0000fe);
    CGameObject* beam = Shot(400, 200, kCaptureBeam, 1, 24);
    BeamWork(*beam).m_ship = static_cast<i32>(ship->Handle());
    Sweep2();
    EXPECT_EQ(beam->m_life, 0);
    EXPECT_EQ(beam->m_hittable, 0);
    EXPECT_EQ(none->m_life, 10);
    const std::vector<Spawned> d = Of(kEffectDebris);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].velocity.x, 40);
    EXPECT_EQ(d[0].velocity.y, 0);
    EXPECT_TRUE(Of(kCapturedEnemy).empty());
    EXPECT_EQ(ShipWork(*ship).m_captureState, kCaptureBeamOut);
}

TEST_F(JudgeTest, ShipRulesForBodiesAndBullets) {
    // A row gives the ship's state before contact and whether a body or a bullet then costs it its
    // life. A stateAfter of -1 is not a state: it asks for the check that the shield was used up.
    struct Case {
        i32 flash, entry;
        bool barrier;
        i32 state;
        TypeId enemy;
        bool lostByBody, lostByBullet;
        i32 stateAfter;
    };
    // Entry 300 and 301 sit on both sides of the exposure limit. The barrier row is lost to a body
    // but not to a bullet. The shielded row survives both, and the two harmless kinds matter for
    // the body alone.
    const Case table[] = {
        {0, 301, false, 0, 0x2f0000ff, true, true, 0},
        {1, 301, false, 0, 0x2f0000ff, false, false, 0},
        {0, 300, false, 0, 0x2f0000ff, false, false, 0},
        {0, 301, true, 0, 0x2f0000ff, true, false, 0},
        {0, 301, false, 3, 0x2f0000ff, false, false, -1},
        {0, 301, false, 0, 0x27000011, false, true, 0},
        {0, 301, false, 0, 0x29000013, false, true, 0},
    };
    // The first pass judges the body contact, the second the bullet, over the same rows.
    for (int bullet = 0; bullet < 2; ++bullet) {
        for (const Case& c : table) {
            trace.clear();
            theWorld.m_progress.SetTo(kProgBarrier, c.barrier ? 1 : 0);
            CGameObject* ship = Ship(100, 200);
            ShipWork w(*ship);
            w.m_flashFrames = c.flash;
            w.m_entryTimer = c.entry;
            w.m_captureState = c.state;
            CEnemy* e = Enemy(100, 200, 10, 16, c.enemy);
            CGameObject* b = Bullet(100, 200, 0x31000002);
            if (bullet == 0) {
                CCollisionJudge::OnBodyHitsEnemy(ship, e);
            } else {
                CCollisionJudge::OnEnemyShotHitsPlayerSide(ship, b);
                // The bullet is used up in every row, even when the ship takes no harm.
                EXPECT_EQ(b->m_life, 0);
            }
            const bool lost = bullet == 0 ? c.lostByBody : c.lostByBullet;
            EXPECT_EQ(ship->m_life, lost ? 0 : 1) << bullet << " " << c.flash << " " << c.entry;
            EXPECT_EQ(ship->m_hittable, lost ? 0 : 1);
            if (lost) {
                std::vector<std::string> misses;
                // Just the lines of the two misses are picked from the trace, so that other
                // entries cannot disturb the check of their order. The life counter's sound is
                // panned for x 100: (100 - 320) * 16 = -3520.
                for (const std::string& t : trace) {
                    if (t == "score.OnMiss" || t.rfind("sound 11", 0) == 0) misses.push_back(t);
                }
                // The life counter's miss (its sound) comes before the score keeper's.
                EXPECT_EQ(misses, (std::vector<std::string>{"sound 11 -3520", "score.OnMiss"}));
            }
            if (c.stateAfter == -1) {
                EXPECT_EQ(w.m_captureState, 0);
                // The entry timer is back at its blink start, well under the 300 that must be
                // passed before the ship can be harmed again.
                EXPECT_EQ(w.m_entryTimer, 121);
            }
            EXPECT_EQ(e->m_life, 10);
            // Ship, enemy and bullet are marked dead, so that none of them counts as alive in
            // later rows.
            ship->m_life = 0;
            e->m_life = 0;
            b->m_life = 0;
        }
    }
}

TEST_F(JudgeTest, BulletOutcomesForTheShipAndAnotherUnit) {
    enum Kind { kAlong, kPlain, kRandom, kPasses, kRing };
    struct Case {
        TypeId kind;
        Kind outcome;
    };
    // The table takes samples of each outcome rather than every kind. 0x33000020, 0x33000025 and
    // 0x310000ee have no row in the judge's table and must be consumed without debris.
    const Case table[] = {
        {0x31000001, kAlong},  {0x3100001f, kAlong},  {0x31000002, kPlain},  {0x3100001b, kPlain},
        {0x3100000c, kRandom}, {0x31000011, kRandom}, {0x31000003, kPasses}, {0x31000015, kPasses},
        {0x3100001c, kPasses}, {0x3100001d, kRing},   {0x33000021, kPasses}, {0x33000029, kPasses},
        {0x33000020, kPlain},  {0x33000025, kPlain},  {0x310000ee, kPlain},
    };
    for (int onShip = 0; onShip < 2; ++onShip) {
        for (bool barrier : {false, true}) {
            for (const Case& c : table) {
                theWorld.m_progress.SetTo(kProgBarrier, barrier ? 1 : 0);
                CGameObject* unit = onShip ? Ship(100, 200) : Unit(100, 200, kGun1);
                // The flash frames keep the ship from being harmed, so the row shows the bullet's
                // fate alone and the ship's life stays 1.
                if (onShip) ShipWork(*unit).m_flashFrames = 5;
                CGameObject* b = Bullet(100, 200, c.kind);
                // Divided by 128 these give the debris velocity 10, -5 that is checked below; the
                // negative one also covers the shift of a value below zero.
                b->m_work[0] = 1280;
                b->m_work[1] = -640;
                m_spawns.clear();
                const u64 before = Draws();
                CCollisionJudge::OnEnemyShotHitsPlayerSide(unit, b);
                // The ring is the one outcome that depends on the unit and the barrier: it is used
                // up by an unprotected ship and survives the other three combinations.
                const bool consumed = c.outcome == kAlong || c.outcome == kPlain ||
                                      c.outcome == kRandom ||
                                      (c.outcome == kRing && onShip && !barrier);
                EXPECT_EQ(b->m_life, consumed ? 0 : 1) << std::hex << c.kind;
                EXPECT_EQ(b->m_hittable, consumed ? 0 : 1);
                const bool random = c.outcome == kRandom || c.outcome == kPasses;
                // Counting the draws guards the random sequence: a stray draw in an outcome
                // without random debris would shift all later ones.
                EXPECT_EQ(Draws() - before, random ? 2u : 0u);
                const std::vector<Spawned> d = Of(kEffectDebris);
                EXPECT_EQ(d.size(), c.outcome == kAlong || random ? 1u : 0u);
                if (c.outcome == kAlong) {
                    EXPECT_EQ(d[0].velocity.x, 10);
                    EXPECT_EQ(d[0].velocity.y, -5);
                }
                EXPECT_EQ(unit->m_life, onShip ? 1 : -1);
                unit->m_life = 0;
                b->m_life = 0;
            }
        }
    }
}

// The first peeked value must turn up in y. With flash frames on, the ship is not harmed and the
// bullet's debris is the only one recorded.
TEST_F(JudgeTest, RandomDebrisDrawsVyFirst) {
    CGameObject* ship = Ship(100, 200);
    ShipWork(*ship).m_flashFrames = 5;
    CGameObject* b = Bullet(100, 200, 0x3100000c);
    const std::vector<i32> r = PeekDraws(2);
    CCollisionJudge::OnEnemyShotHitsPlayerSide(ship, b);
    const std::vector<Spawned> d = Of(kEffectDebris);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].velocity.y, (r[0] & 31) - 15);
    EXPECT_EQ(d[0].velocity.x, (r[1] & 31) - 15);
}

TEST_F(JudgeTest, ItemsOnlyForTheShip) {
    struct Case {
        TypeId item;
        const char* call;  // nullptr: none
        i32 powerClock;
    };
    // A power clock of 7 stands for "not touched"; the three power-up items must set it to -240.
    // 0x32000001 has no case of its own and shows the effects shared by all items.
    const Case table[] = {
        {0x32000001, nullptr, 7},
        {0x32000003, "lives.AddLife", 7},
        {0x32000004, "score.AddKun", -240},
        {0x32000005, "score.AddShou", -240},
        {0x32000008, "score.AddShouFullGauge", -240},
    };
    for (const Case& c : table) {
        trace.clear();
        // Starting from the largest 16-bit value proves the wrap: two more give -32767.
        theWorld.m_level = 0x7fff;
        CGameObject* ship = Ship(100, 200);
        ShipWork(*ship).m_powerClock = 7;
        CGameObject* gun = Unit(100, 200, kGun1);
        CGameObject* item = Bullet(100, 200, c.item);
        // The gun touches the item first and must leave it whole, or the ship's contact that
        // follows would have nothing to collect.
        CCollisionJudge::OnEnemyShotHitsPlayerSide(gun, item);
        EXPECT_EQ(item->m_life, 1);
        EXPECT_EQ(item->m_hittable, 1);
        CCollisionJudge::OnEnemyShotHitsPlayerSide(ship, item);
        EXPECT_EQ(item->m_life, 0);
        EXPECT_EQ(item->m_hittable, 0);
        EXPECT_EQ(theWorld.m_level, static_cast<i16>(-32767));
        EXPECT_EQ(ShipWork(*ship).m_flashFrames, 60);
        EXPECT_EQ(ShipWork(*ship).m_powerClock, c.powerClock);
        if (c.call != nullptr) {
            EXPECT_EQ(Count(c.call), 1) << c.call;
        }
        // The sound is panned by the player's x kept in the world, not by the place of the item.
        EXPECT_EQ(Count(Sound(19, theWorld.m_playerX)), 1);
        ship->m_life = 0;
        gun->m_life = 0;
    }
}

TEST_F(JudgeTest, GunItemsReplaceTheGunAndBarrierItemsAddBarriers) {
    CGameObject* ship = Ship(100, 200);
    CGameObject* old = Unit(100, 200, kGun1);
    ShipWork(*ship).m_gun = static_cast<i32>(old->Handle());
    CCollisionJudge::OnEnemyShotHitsPlayerSide(ship, Bullet(100, 200, 0x32000007));
    EXPECT_EQ(old->m_life, 0);
    const std::vector<Spawned> guns = Of(kGun3);
    ASSERT_EQ(guns.size(), 1u);
    EXPECT_EQ(guns[0].param, ship->Handle());
    // The handle in the ship must lead to the new gun; a spawned gun that the ship does not refer
    // to would pass the count above but fail here.
    CGameObject* fresh = ResolveObject(static_cast<u32>(ShipWork(*ship).m_gun));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->m_typeId, kGun3);
    // A gun that no longer resolves is left alone; the new one is still made.
    ShipWork(*ship).m_gun = 5;
    // The handle 5 set above resolves to no object, so this pick-up has no old gun to mark dead.
    CCollisionJudge::OnEnemyShotHitsPlayerSide(ship, Bullet(100, 200, 0x32000006));
    EXPECT_EQ(Of(kGun2).size(), 1u);
    // Barriers add up: a second item does not replace the first barrier, unlike a gun.
    for (int k = 0; k < 2; ++k) {
        CCollisionJudge::OnEnemyShotHitsPlayerSide(ship, Bullet(100, 200, 0x32000009));
    }
    EXPECT_EQ(Of(kBarrier).size(), 2u);
}

TEST_F(JudgeTest, LaserHitsKillOrLowerAndKeepTheFloor) {
    CGameObject* laser = theWorld.m_effectList.Add(MakeSpawnRecord(0, 0, kEffectLockOnLaser, 0u));
    struct Case {
        i32 hp;
        u32 locks;
        i32 hpAfter;
        int sound;
        u32 locksAfter;
    };
    // The laser takes 64. At 64 the enemy is destroyed, at 65 it keeps 1, and -1 goes down to -65
    // because the laser has no exception for it. The last row starts with no lock and must stay at
    // 0 instead of wrapping below it.
    const Case table[] = {
        {64, 1, 0, 8, 0},
        {65, 2, 1, 9, 1},
        {-1, 1, -65, 9, 0},
        {100, 0, 36, 9, 0},
    };
    for (const Case& c : table) {
        trace.clear();
        // The laser is used again for each row, so its one life is restored; otherwise the second
        // call would find 0 and take the other branch.
        laser->m_life = 1;
        CEnemy* e = Enemy(300, 200, c.hp);
        e->m_lockCount = c.locks;
        CCollisionJudge::OnLaserHitsEnemy(laser, e);
        EXPECT_EQ(e->m_life, c.hpAfter) << c.hp;
        EXPECT_EQ(e->m_lockCount, c.locksAfter);
        EXPECT_EQ(Count(Sound(c.sound, 300)), 1);
        EXPECT_EQ(laser->m_life, 0);
        e->m_life = 0;
    }
}

// The enemy's 2 hit points last for two contacts: frame 8 lowers them to 1 with the hit sound,
// since 8 is divisible by 8, and frame 9 destroys it with the other sound.
TEST_F(JudgeTest, CapturedEnemyRamsEveryFrameOfContact) {
    CGameObject* ram = Unit(300, 200, kCapturedEnemy);
    CEnemy* e = Enemy(300, 200, 2);
    theWorld.m_frameCount = 8;
    const std::vector<i32> r = PeekDraws(2);
    CCollisionJudge::OnBodyHitsEnemy(ram, e);
    EXPECT_EQ(e->m_life, 1);
    EXPECT_EQ(Count(Sound(5, 300)), 1);
    std::vector<Spawned> d = Of(kEffectDebris);
    ASSERT_EQ(d.size(), 1u);
    // The ram uses the first draw for x, the reverse of the random debris of shots and bullets.
    EXPECT_EQ(d[0].velocity.x, (r[0] & 31) - 15);
    EXPECT_EQ(d[0].velocity.y, (r[1] & 31) - 15);
    theWorld.m_frameCount = 9;
    CCollisionJudge::OnBodyHitsEnemy(ram, e);
    EXPECT_EQ(e->m_life, 0);
    EXPECT_EQ(Count(Sound(4, 300)), 1);
    // Hit points of -1 read as huge, so the ram lowers them to -2 instead of destroying the enemy.
    // The frame is still 9, so the count of hit sounds stays at 1.
    CEnemy* tough = Enemy(300, 200, -1);
    CCollisionJudge::OnBodyHitsEnemy(ram, tough);
    EXPECT_EQ(tough->m_life, -2);
    EXPECT_EQ(Count(Sound(5, 300)), 1);
    CGameObject* practice = Unit(300, 200, kPracticeShip);
    CCollisionJudge::OnBodyHitsEnemy(practice, tough);
    EXPECT_EQ(practice->m_life, 0);
}

}  // namespace

namespace {

// The capture runs once without and once with the shield option. The expected kinds are 3, whose
// low bits are not 8, so the option alone decides between holding and shielded.
TEST_F(JudgeTest, CaptureSetsTheShipStateBeforeAddingTheCapturedEnemy) {
    theWorld.m_score.SetStage(1);
    for (bool shield : {false, true}) {
        theWorld.m_options.SetTo(kOptCaptureShield, shield ? 1 : 0);
        m_spawns.clear();
        trace.clear();
        CGameObject* ship = Ship(100, 200);
        ShipWork(*ship).m_captureState = kCaptureBeamOut;
        CEnemy* e = Enemy(400, 200, 10, 16, 0x26000001);
        CGameObject* beam = Shot(400, 200, kCaptureBeam, 1, 24);
        BeamWork(*beam).m_ship = static_cast<i32>(ship->Handle());
        CCollisionJudge::OnShotHitsEnemy(beam, e);
        EXPECT_EQ(ShipWork(*ship).m_captureState, shield ? kCaptureShielded : kCaptureHolding);
        const std::vector<Spawned> captured = Of(kCapturedEnemy);
        ASSERT_EQ(captured.size(), 1u);
        EXPECT_EQ(static_cast<u32>(captured[0].x), e->Handle());
        // The record's y holds the capture kinds and its x the enemy's handle.
        EXPECT_EQ(captured[0].y, 3);
        EXPECT_EQ(captured[0].param, ship->Handle());
        EXPECT_EQ(e->m_life, 0);
        EXPECT_EQ(e->m_hittable, 0);
        // A captured enemy goes without an explosion, and the single score entry names the beam as
        // the killer, so the damage step after the capture did not report it again.
        EXPECT_TRUE(Of(kEffectExplosion).empty());
        EXPECT_EQ(Count("score.OnEnemyDestroyed 26000001 10008431"), 1);
        EXPECT_EQ(Count(Sound(13, 400)), 1);
        EXPECT_FALSE(theWorld.m_progress.Test(kProgSpecialCapture));
        EXPECT_EQ(beam->m_life, 0);
        EXPECT_EQ(beam->m_hittable, 0);
        ship->m_life = 0;
    }
}

}  // namespace
