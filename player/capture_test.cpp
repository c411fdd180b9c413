// The capture beam and the captured enemy: the beam's path and helix, the captured enemy's set-up
// with its pod controllers, its four ends (detonation, loss with the ship, recall) and its looks,
// and the capture through the collision judge.
#include "player/capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "enemies/collision_judge.h"
#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/platform/sprite_list.h"
#include "player/player_shots.h"
#include "player/player_units.h"
#include "tests/support/enemy_fixture.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_family46.h"
#include "world/objects/call_trace.h"
#include "world/objects/object_handles.h"

namespace {

// One recorded spawn. The hook copies the record's fields at the moment of the call, so a test can
// check them after the record itself has gone.
struct Added {
    u8 list;
    i32 x, y;
    TypeId typeId;
    u32 param;
    POINT pair;  // a debris's velocity
};

// Runs the capture code on the enemy fixture's world and logs what is spawned through
// theSpawnHook. Tests clear m_added just before the step they measure, so set-up spawns don't
// count. Most objects are stepped one at a time through Update; the tests that need the judge run
// whole sweeps or frames.
class CaptureTest : public EnemyTest {
  protected:
    // Tests with a table of cases call this again for each case to start from a fresh world,
    // without a TearDown in between. The log is therefore cleared after the base set-up, which on
    // such a repeat still runs with the previous case's hook installed.
    void SetUp() override {
        EnemyTest::SetUp();
        m_added.clear();
        m_hook = [this](u8 list, const SpawnRecord& r) {
            Added a{list, r.x, r.y, r.typeId, r.Word(), {}};
            // The param of some kinds is a pointer to a POINT. Its value is copied here, not the
            // pointer; a record without one leaves pair at zero.
            if (const POINT* p = r.Pointer<POINT>()) a.pair = *p;
            m_added.push_back(a);
        };
        theSpawnHook = &m_hook;
    }
    void TearDown() override {
        // The hook pointer refers to a member of this fixture and the lambda holds this, so it
        // must be cleared before the fixture is destroyed.
        theSpawnHook = nullptr;
        EnemyTest::TearDown();
    }

    // Filters the log by kind and keeps the order of spawning. Tests rely on that order when they
    // match entry k with the k-th expected shot, piece or random draw.
    std::vector<Added> Of(TypeId kind) const {
        std::vector<Added> out;
        for (const Added& a : m_added) {
            if (a.typeId == kind) out.push_back(a);
        }
        return out;
    }
    // Filters by the list spawned into, for checks that must also notice an unexpected kind, such
    // as a pod controller that should not be there.
    std::vector<Added> In(u8 list) const {
        std::vector<Added> out;
        for (const Added& a : m_added) {
            if (a.list == list) out.push_back(a);
        }
        return out;
    }

    // A ship that stands where it is put, holding a captured enemy.
    static CGameObject* Ship(i32 x = 100, i32 y = 200) {
        CGameObject* s = theWorld.m_playerList.Add(MakeSpawnRecord(x, y, kShip, 0u));
        // The ship's own update is replaced, so it neither moves nor changes its capture state. A
        // test can then set the state by hand and blame any change on the unit or beam under test.
        s->m_update = &KeepAlive;
        s->m_hittable = 1;
        ShipWork w(*s);
        w.m_entryTimer = kEntryDone;
        w.m_captureState = kCaptureHolding;
        // The world holds a second copy of the player's position. The replaced update will not
        // write it, so it is set here to agree with the ship.
        theWorld.m_playerX = x;
        theWorld.m_playerY = y;
        return s;
    }
    // A still enemy with a sprite of its own.
    static CEnemy* Enemy(i32 x, i32 y, TypeId kind = 0x2f0000ff, i32 size = 16) {
        CEnemy* e = AddKeptEnemy(x, y, kind);
        e->m_size = size;
        e->m_life = 10;
        e->m_hittable = 1;
        // A 48 by 48 cell with inclusive edges (48 to 95, 96 to 143), placed 24 pixels left of and
        // above the position. An enemy at (300, 220) is therefore drawn at (276, 196).
        SetSprite(*e, 2, 48, 96, 95, 143, x - 24, y - 24, true);
        return e;
    }
    // Adding the record runs the unit's set-up at once, so the returned object can be checked
    // without an update. The enemy must still exist at this point, because the set-up finds it
    // through the handle.
    static CGameObject* Captured(const CEnemy& enemy, i32 kinds, u32 ship) {
        return theWorld.m_playerList.Add(
            MakeSpawnRecord(static_cast<i32>(enemy.Handle()), kinds, kCapturedEnemy, ship));
    }
    static bool Update(CGameObject* o) { return o->m_update(o); }

    std::vector<Added> m_added;
    SpawnHook m_hook;
};

// The trace line of a sound played at x. The pan is the distance from 320 times 16, so slot 14 at
// x 300 gives "sound 14 -320".
std::string Sound(int slot, i32 x) {
    return "sound " + std::to_string(slot) + " " + std::to_string((x - 320) * 16);
}

// A value of the capture kinds and the controller tasks it must add, in the order movement, aim,
// fire.
struct PodCase {
    i32 kinds;
    std::vector<TypeId> tasks;
};

// Each nibble keeps its place in the task's id: 0x0427 gives movement 7, aim 2 << 4 and fire 4 <<
// 8. A zero aim or fire nibble adds no task, as in 0x0501 (no aim) and 0x1048 (no fire), and the
// look nibble never adds one, as 0xC005 shows.
TEST_F(CaptureTest, SetUpCopiesTheEnemyAndAddsItsPodControllers) {
    const std::vector<PodCase> cases = {
        {0x0003, {0x6e000003}},
        {0x0427, {0x6e000007, 0x6e000020, 0x6e000400}},
        {0x0501, {0x6e000001, 0x6e000500}},
        {0x1048, {0x6e000008, 0x6e000040}},
        {0xC005, {0x6e000005}},
    };
    for (const PodCase& c : cases) {
        SetUp();
        CGameObject* ship = Ship();
        CEnemy* e = Enemy(300, 220, 0x2f0000ff, 20);
        // Drops what building the ship and the enemy logged, so the task list below holds the
        // unit's controllers alone.
        m_added.clear();
        CGameObject* u = Captured(*e, c.kinds, ship->Handle());
        EXPECT_EQ(u->m_x, 300);
        EXPECT_EQ(u->m_y, 220);
        EXPECT_EQ(u->m_size, 20);
        // The collapse's controller makes its pod unhittable as it is set up.
        EXPECT_EQ(u->m_hittable, (c.kinds & 15) == 8 ? 0 : 1);
        // The unit carries a life of -1, not the 10 the enemy had.
        EXPECT_EQ(u->m_life, -1);
        CapturedEnemyWork w(*u);
        EXPECT_EQ(static_cast<u32>(w.m_ship), ship->Handle());
        EXPECT_EQ(w.m_lookClock, 0);
        EXPECT_EQ(w.m_aim, 0);
        EXPECT_EQ(w.m_captureKinds, c.kinds);
        EXPECT_EQ(w.m_recallSpeed, 0);
        ASSERT_NE(u->m_sprite, nullptr);
        // The sprite is the enemy's own, slot, source and place included: 276 is 300 - 24. The
        // size of 20 plays no part in the place until the unit is updated.
        EXPECT_EQ(u->m_sprite->slot, 2);
        EXPECT_EQ(u->m_sprite->src, (RECT{48, 96, 95, 143}));
        EXPECT_EQ(u->m_sprite->destX, 276);
        EXPECT_EQ(u->m_sprite->destY, 196);
        EXPECT_EQ(u->m_sprite->visible, 1);
        const std::vector<Added> tasks = In(kListTask);
        ASSERT_EQ(tasks.size(), c.tasks.size()) << std::hex << c.kinds;
        for (size_t i = 0; i < tasks.size(); ++i) {
            EXPECT_EQ(tasks[i].typeId, c.tasks[i]) << std::hex << c.kinds;
            EXPECT_EQ(tasks[i].x, 0);
            EXPECT_EQ(tasks[i].y, 0);
            // The controllers find their pod through this handle, so it must be the new unit's,
            // neither the enemy's nor the ship's.
            EXPECT_EQ(tasks[i].param, u->Handle());
        }
    }
}

// The x values here are not handles of enemies: zero, a number that looks like a coordinate, and
// -1. In each case the unit must get the update that ends it and must add no controllers, which
// would have no pod to drive.
TEST_F(CaptureTest, ARecordThatNamesNoEnemyGetsNoSetUp) {
    CGameObject* ship = Ship();
    for (i32 x : {0, 300, -1}) {
        CGameObject* u =
            theWorld.m_playerList.Add(MakeSpawnRecord(x, 3, kCapturedEnemy, ship->Handle()));
        EXPECT_EQ(u->m_update, &CGameObject::EndAtOnce);
    }
    // The ship's handle is no enemy either.
    CGameObject* u = theWorld.m_playerList.Add(
        MakeSpawnRecord(static_cast<i32>(ship->Handle()), 3, kCapturedEnemy, ship->Handle()));
    EXPECT_EQ(u->m_update, &CGameObject::EndAtOnce);
    EXPECT_TRUE(In(kListTask).empty());
}

// A fire nibble and the kind of shot the detonation must use for it; 0 and 1 share a kind.
struct DetonationCase {
    i32 fire;
    TypeId shot;
};

// The unit learns that it was let go from the ship's capture state. Once that is idle while the
// ship still lives, the next update detonates the unit and ends it.
TEST_F(CaptureTest, LetGoItDetonatesIntoThirtyShotsAndCancelsTheBullets) {
    const std::vector<DetonationCase> cases = {
        {0, 0x11FFA321}, {1, 0x11FFA321}, {2, 0x1180A322}, {3, 0x1140A323},
        {4, 0x11FFA324}, {5, 0x1140A325}, {6, 0x11C0A326},
    };
    for (const DetonationCase& c : cases) {
        SetUp();
        CGameObject* ship = Ship();
        // The fire nibble goes into bits 8 to 11 and movement is 1, so fire 3 makes the kinds
        // 0x0301.
        CGameObject* u = Captured(*Enemy(300, 220), (c.fire << 8) | 1, ship->Handle());
        CGameObject* bullet = AddShot(500, 100, 0x31000002);
        // A shot of another family, 0x32 where the bullet is 0x31, placed to show that the
        // detonation cancels bullets and spares items.
        CGameObject* item = AddShot(500, 300, 0x32000002);
        // Set beforehand so that the check at the end sees the detonation clear it.
        theWorld.m_progress.Set(kProgSpecialCapture);
        // This is the trigger: nothing is called on the unit itself. It must come after the
        // capture, since Ship() starts out holding.
        ShipWork(*ship).m_captureState = kCaptureIdle;
        m_added.clear();
        trace.clear();
        EXPECT_FALSE(Update(u));
        const std::vector<Added> shots = In(kListPlayerShot);
        ASSERT_EQ(shots.size(), 30u) << "fire " << c.fire;
        for (size_t k = 0; k < shots.size(); ++k) {
            EXPECT_EQ(shots[k].typeId, c.shot) << "fire " << c.fire;
            EXPECT_EQ(shots[k].x, 300);
            EXPECT_EQ(shots[k].y, 220);
            // The param grows by 2 a shot, from 0 for the first to 2 * 29 = 58 for the last.
            EXPECT_EQ(shots[k].param, 2 * k);
        }
        EXPECT_EQ(TraceCount(Sound(14, 300)), 1);
        EXPECT_EQ(bullet->m_life, 0);
        // One spark for one cancelled bullet; a second would mean that the item had been cancelled
        // as well.
        EXPECT_EQ(Of(kEffectCancelSpark).size(), 1u);
        EXPECT_NE(item->m_life, 0);
        EXPECT_EQ(theWorld.m_shotsSuppressed, 1);
        EXPECT_FALSE(theWorld.m_progress.Test(kProgSpecialCapture));
    }
}

// Two ways to lose the ship must give the same end: a handle that resolves to nothing, and one
// that resolves to a ship no longer alive. The unit has to test both, or it would fly on for a
// ship that is gone.
TEST_F(CaptureTest, LostWithTheShipItExplodesIntoTenPiecesDrawingDyFirst) {
    for (bool freed : {false, true}) {
        SetUp();
        CGameObject* ship = Ship();
        CGameObject* u = Captured(*Enemy(300, 220), 0x0001, freed ? 0u : ship->Handle());
        // A ship lost in this frame: its list has cleared its alive flag, the handle resolves.
        ship->m_alive = 0;
        theWorld.m_progress.Set(kProgSpecialCapture);
        m_added.clear();
        // One draw for the explosion's cell, then a pair for each piece.
        const std::vector<i32> draws = PeekDraws(21);
        EXPECT_FALSE(Update(u));
        ASSERT_EQ(Of(kEffectExplosion).size(), 1u);
        const std::vector<Added> debris = Of(kEffectDebris);
        ASSERT_EQ(debris.size(), 10u);
        for (size_t k = 0; k < debris.size(); ++k) {
            // The low five bits less 15 give -15 to 16, and the factor 3 below makes the velocity
            // -45 to 48. The vertical part takes the earlier draw of each pair, so swapping the
            // two calls would change each piece and fail here.
            const i32 dy = (draws[1 + 2 * k] & 31) - 15;
            const i32 dx = (draws[2 + 2 * k] & 31) - 15;
            EXPECT_EQ(debris[k].x, 300);
            EXPECT_EQ(debris[k].y, 220);
            EXPECT_EQ(debris[k].pair.x, 3 * dx);
            EXPECT_EQ(debris[k].pair.y, 3 * dy);
        }
        EXPECT_FALSE(theWorld.m_progress.Test(kProgSpecialCapture));
        // Loss is not a detonation: there are no shots and the bullets are left alone. The ship's
        // capture state also stays as it was, unlike after a recall.
        EXPECT_TRUE(In(kListPlayerShot).empty());
        EXPECT_EQ(theWorld.m_shotsSuppressed, 0);
        EXPECT_EQ(ShipWork(*ship).m_captureState, kCaptureHolding);
    }
}

// The recall flag sends the unit off to the left. The speed grows by 1 before each move, so the
// steps are 1, 2, 3 and so on, and their sum gives the position.
TEST_F(CaptureTest, RecalledItLeavesLeftEverFasterThenGivesTheBonus) {
    CGameObject* ship = Ship();
    CGameObject* u = Captured(*Enemy(300, 220), 0x0001, ship->Handle());
    theWorld.m_progress.Set(kProgSpecialCapture);
    theWorld.m_podsRecall = 1;
    // x = 300 - n(n + 1) / 2 after n frames: 0 after 24, -25 (past -16) after 25.
    for (int n = 1; n <= 24; ++n) {
        ASSERT_TRUE(Update(u)) << n;
        EXPECT_EQ(u->m_x, 300 - n * (n + 1) / 2);
        // After an update the sprite is placed by the unit's size, 16, and no longer by the 24
        // pixels copied from the enemy.
        EXPECT_EQ(u->m_sprite->destX, u->m_x - 16);
    }
    // No bonus while the unit is still on its way; it comes once, on the update that takes it off
    // the field.
    EXPECT_EQ(TraceCount("score.AddShouFullGauge"), 0);
    EXPECT_FALSE(Update(u));
    EXPECT_EQ(ShipWork(*ship).m_captureState, kCaptureIdle);
    EXPECT_EQ(TraceCount("score.AddShouFullGauge"), 1);
    // A recall keeps the special capture bit, where the detonation and the loss with the ship both
    // clear it.
    EXPECT_TRUE(theWorld.m_progress.Test(kProgSpecialCapture));
    EXPECT_TRUE(Of(kEffectExplosion).empty());
}

// The source corner and the look nibble expected after t updates, counted from the capture.
struct LookPoint {
    i32 t;
    i32 left, top;
    i32 look;
};

struct LookCase {
    i32 look;
    i32 left, top;  // the source's start
    std::vector<LookPoint> points;
};

// A look animates by moving the source rectangle, and may turn into another look. Look 1 steps 48
// to the right every 4 updates: 48 at t 4, 336 at t 28, 384 at t 32, where it becomes look 2. That
// walks back to 0 at t 64 and becomes look 1 again. Look 5 climbs a row every 8 updates, 96, 48,
// 0, and then rests as look 0.
TEST_F(CaptureTest, LookCycles) {
    const std::vector<LookCase> cases = {
        {0, 96, 48, {{40, 96, 48, 0}}},
        {1,
         0,
         0,
         {{3, 0, 0, 1},
          {4, 48, 0, 1},
          {28, 336, 0, 1},
          {32, 384, 0, 2},
          {36, 336, 0, 2},
          {64, 0, 0, 1},
          {68, 48, 0, 1}}},
        {2, 96, 0, {{4, 48, 0, 2}, {8, 0, 0, 1}, {12, 48, 0, 1}}},
        {3, 0, 48, {{24, 288, 48, 4}, {28, 240, 48, 4}, {48, 0, 48, 3}}},
        {4, 48, 0, {{4, 0, 0, 3}, {8, 48, 0, 3}}},
        {5, 0, 96, {{7, 0, 96, 5}, {8, 0, 48, 5}, {16, 0, 0, 0}, {40, 0, 0, 0}}},
        {6, 0, 0, {{8, 0, 48, 6}, {16, 0, 96, 6}, {24, 0, 144, 6}, {32, 0, 0, 6}}},
        {6, 0, 192, {{24, 0, 336, 6}, {32, 0, 192, 6}}},
        {7, 240, 0, {{8, 288, 0, 7}, {16, 336, 0, 7}, {24, 240, 0, 7}}},
        {8,
         0,
         96,
         {{8, 0, 48, 8},
          {10, 0, 0, 8},
          {12, 0, 48, 8},
          {14, 0, 96, 8},
          {16, 0, 96, 8},
          {24, 0, 48, 8}}},
        {8, 0, 144, {{8, 0, 96, 8}, {14, 0, 144, 8}, {15, 0, 144, 8}, {16, 0, 240, 8}}},
        {9, 0, 0, {{20, 240, 0, 10}, {40, 0, 0, 9}}},
        {10, 96, 0, {{8, 0, 0, 9}, {12, 48, 0, 9}}},
        {11, 0, 0, {{8, 0, 48, 11}, {32, 0, 0, 11}}},
        // Captured on the cell where the look ends, or past it: it turns, never walking off.
        {1, 384, 0, {{4, 384, 0, 2}, {8, 336, 0, 2}}},
        {3, 336, 48, {{4, 336, 48, 4}, {8, 288, 48, 4}}},
        {2, 0, 0, {{4, 0, 0, 1}, {8, 48, 0, 1}}},
        {9, 240, 0, {{4, 240, 0, 10}, {8, 192, 0, 10}}},
        {5, 0, 0, {{8, 0, 0, 0}, {40, 0, 0, 0}}},
    };
    for (const LookCase& c : cases) {
        SetUp();
        CGameObject* ship = Ship();
        CGameObject* u = Captured(*Enemy(300, 220), c.look << 12 | 1, ship->Handle());
        // Replaces the source copied from the enemy, so each case can start on a cell of its
        // choice, including the ones at or past the end of a cycle.
        u->m_sprite->src = RECT{c.left, c.top, c.left + 47, c.top + 47};
        i32 t = 0;
        for (const LookPoint& p : c.points) {
            // The clock carries on from one point to the next, so the points of a case must be
            // listed with t ascending.
            while (t < p.t) {
                ASSERT_TRUE(Update(u));
                ++t;
            }
            const RECT& src = u->m_sprite->src;
            EXPECT_EQ(src.left, p.left) << "look " << c.look << " t " << t;
            EXPECT_EQ(src.top, p.top) << "look " << c.look << " t " << t;
            // Both edges have to move together; a look that shifted only one would stretch or
            // squeeze the picture.
            EXPECT_EQ(src.right - src.left, 47);
            EXPECT_EQ(src.bottom - src.top, 47);
            EXPECT_EQ(CaptureLook(CapturedEnemyWork(*u).m_captureKinds), p.look)
                << "look " << c.look << " t " << t;
            // The turn is written into the unit's own capture kinds, so the other nibbles must
            // survive it.
            EXPECT_EQ(CaptureMovement(CapturedEnemyWork(*u).m_captureKinds), 1);
        }
    }
}

// The 200 pixels between ship and unit are cut into eight parts of 25. The seven inner points get
// a piece, starting next to the ship at 125, and the two ends get none.
TEST_F(CaptureTest, LookElevenLaysATrailToTheShipUnlessRecalled) {
    CGameObject* ship = Ship(100, 200);
    CGameObject* u = Captured(*Enemy(300, 200), 0xB001, ship->Handle());
    m_added.clear();
    ASSERT_TRUE(Update(u));
    const std::vector<Added> trail = Of(kEffectBeamPiece);
    ASSERT_EQ(trail.size(), 7u);
    const i32 xs[7] = {125, 150, 175, 200, 225, 250, 275};
    for (size_t k = 0; k < 7; ++k) {
        EXPECT_EQ(trail[k].x, xs[k]);
        EXPECT_EQ(trail[k].y, 200);
    }
    m_added.clear();
    // The unit still updates while it leaves, so the trail has to be switched off by the recall
    // flag and not by the unit's end.
    theWorld.m_podsRecall = 1;
    ASSERT_TRUE(Update(u));
    EXPECT_TRUE(Of(kEffectBeamPiece).empty());
}

// Both conditions are needed: sequence 9 and slot 2 together give slot 3. The other two cases each
// break one condition and must keep their slot.
TEST_F(CaptureTest, LookTwelveTakesTheThirdSlotInSequenceNine) {
    struct Case {
        i32 slot;
        i16 sequence;
        i32 expect;
    };
    for (const Case& c : {Case{2, 9, 3}, Case{2, 8, 2}, Case{1, 9, 1}}) {
        SetUp();
        theWorld.m_script.m_sequence = c.sequence;
        CGameObject* ship = Ship();
        CGameObject* u = Captured(*Enemy(300, 200), 0xC005, ship->Handle());
        u->m_sprite->slot = c.slot;
        ASSERT_TRUE(Update(u));
        EXPECT_EQ(u->m_sprite->slot, c.expect);
    }
}

// Three pieces are added each update, a third of a turn apart, and a turn takes 32 updates. For t
// & 31 from 8 to 23, half the turn, they are of the kind drawn in front, otherwise of the kind
// behind. All three change over together.
TEST_F(CaptureTest, ThreePiecesOrbitInFrontForHalfATurn) {
    struct Piece {
        i32 dx, dy;
    };
    struct Case {
        i32 t;
        TypeId kind;
        Piece pieces[3];
    };
    // Size 16: an ellipse 8 wide and 20 high.
    const Case cases[] = {
        {16, kOrbitPiece, {{-8, -1}, {3, -7}, {4, 7}}},
        {32, kEffectSmallSpark, {{7, 0}, {-4, 6}, {-4, -7}}},
    };
    CGameObject* ship = Ship();
    CGameObject* u = Captured(*Enemy(300, 200), 0x0001, ship->Handle());
    i32 t = 0;
    for (const Case& c : cases) {
        while (t < c.t) {
            // Cleared for each update, so the pieces compared after the loop are those of the last
            // frame alone.
            m_added.clear();
            ASSERT_TRUE(Update(u));
            ++t;
            const std::vector<Added> front = Of(kOrbitPiece);
            const std::vector<Added> behind = Of(kEffectSmallSpark);
            const bool inFront = (t & 31) >= 8 && (t & 31) <= 23;
            EXPECT_EQ(front.size(), inFront ? 3u : 0u) << t;
            EXPECT_EQ(behind.size(), inFront ? 0u : 3u) << t;
        }
        const std::vector<Added> pieces = Of(c.kind);
        ASSERT_EQ(pieces.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(pieces[k].x, 300 + c.pieces[k].dx) << "t " << c.t << " piece " << k;
            EXPECT_EQ(pieces[k].y, 200 + c.pieces[k].dy) << "t " << c.t << " piece " << k;
        }
    }
    EXPECT_EQ(u->m_sprite->destX, 284);
    EXPECT_EQ(u->m_sprite->destY, 184);
}

// Follows a beam from the bomb to the field's edge. Its own sprite is hidden with a source of one
// pixel; what shows is the three strand pieces added each frame.
TEST_F(CaptureTest, TheBeamFliesRightWithItsHelixAndFreesTheBombWhenItLeaves) {
    CGameObject* ship = Ship();
    ShipWork(*ship).m_captureState = kCaptureBeamOut;
    const u64 before = Draws();
    CGameObject* beam =
        theWorld.m_playerShotList.Add(MakeSpawnRecord(100, 200, kCaptureBeam, ship->Handle()));
    // For this character the direction is fixed, so the set-up must take nothing from the random
    // sequence.
    EXPECT_EQ(Draws(), before);
    EXPECT_EQ(beam->m_size, 24);
    EXPECT_EQ(beam->m_hittable, 1);
    EXPECT_EQ(beam->m_life, 1);
    EXPECT_EQ(beam->m_sprite->visible, 0);
    EXPECT_EQ(beam->m_sprite->src, (RECT{0, 0, 1, 1}));
    // Frame by frame: x, then the three strands (y, in front).
    struct Strand {
        i32 y;
        bool front;
    };
    struct Frame {
        i32 x;
        Strand strands[3];
    };
    const Frame frames[] = {
        {120, {{207, true}, {217, false}, {176, false}}},
        {140, {{214, true}, {210, false}, {175, true}}},
    };
    for (const Frame& f : frames) {
        m_added.clear();
        ASSERT_TRUE(Update(beam));
        EXPECT_EQ(beam->m_x, f.x);
        EXPECT_EQ(beam->m_y, 200);
        ASSERT_EQ(m_added.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            // The kind of piece tells whether a strand passes in front or behind. Each strand
            // changes over by itself, unlike the pieces around a captured enemy: the third goes
            // from behind at x 120 to the front at x 140.
            EXPECT_EQ(m_added[k].typeId, f.strands[k].front ? kOrbitPiece : kEffectSmallSpark);
            EXPECT_EQ(m_added[k].x, f.x);
            EXPECT_EQ(m_added[k].y, f.strands[k].y) << "x " << f.x << " strand " << k;
        }
    }
    // On until x 660; at 680 it is past the margin of 32.
    for (i32 x = 160; x <= 660; x += 20) ASSERT_TRUE(Update(beam)) << x;
    EXPECT_EQ(ShipWork(*ship).m_captureState, kCaptureBeamOut);
    m_added.clear();
    EXPECT_FALSE(Update(beam));
    EXPECT_EQ(beam->m_x, 680);
    // The last update moves the beam, finds it outside and ends it before any strand is added.
    EXPECT_TRUE(m_added.empty());
    // A beam that leaves without a catch gives the bomb back: the state goes from beam out to
    // idle.
    EXPECT_EQ(ShipWork(*ship).m_captureState, kCaptureIdle);
}

// The end of a beam may reset the ship's state only if that state is still beam out. Otherwise a
// beam used up by its catch would wipe out the capture it had just made.
TEST_F(CaptureTest, ABeamThatEndsLeavesAnyOtherStateAndAnUnresolvedShipAlone) {
    // Spent on an enemy while the ship holds the capture.
    CGameObject* ship = Ship();
    CGameObject* beam =
        theWorld.m_playerShotList.Add(MakeSpawnRecord(100, 200, kCaptureBeam, ship->Handle()));
    ShipWork(*ship).m_captureState = kCaptureShielded;
    // Stands in for the judge, which uses the beam up when it hits an enemy.
    beam->m_life = 0;
    m_added.clear();
    EXPECT_FALSE(Update(beam));
    EXPECT_TRUE(m_added.empty());
    EXPECT_EQ(ShipWork(*ship).m_captureState, kCaptureShielded);
    // Its ship gone.
    ShipWork(*ship).m_captureState = kCaptureBeamOut;
    CGameObject* orphan =
        theWorld.m_playerShotList.Add(MakeSpawnRecord(100, 200, kCaptureBeam, 0u));
    // With handle 0 the beam ends on its first update. The living ship keeps its state, since the
    // beam has no link to it.
    EXPECT_FALSE(Update(orphan));
    EXPECT_EQ(ShipWork(*ship).m_captureState, kCaptureBeamOut);
}

// Peeks at the next draw, then checks that the set-up takes exactly one and turns it into a
// velocity. A draw of 900 is 90 degrees, which gives vx near 0 and vy near 20.
TEST_F(CaptureTest, TheFourthCharactersBeamTakesARandomDirection) {
    SetCharacter(3);
    CGameObject* ship = Ship();
    const std::vector<i32> draws = PeekDraws(1);
    const u64 before = Draws();
    CGameObject* beam =
        theWorld.m_playerShotList.Add(MakeSpawnRecord(300, 200, kCaptureBeam, ship->Handle()));
    EXPECT_EQ(Draws(), before + 1);
    const BeamWork b(*beam);
    // The draw is an angle in tenths of a degree; the speed 20 pixels a frame (8.8).
    const double angle = (draws[0] % 3600) * 3.14159265 / 1800.0;
    // Dividing by 256 turns 8.8 into pixels. The tolerance of 0.2, about 51 units of 8.8, leaves
    // room for rounding in the beam's own arithmetic.
    EXPECT_NEAR(b.m_vx / 256.0, 20.0 * std::cos(angle), 0.2);
    EXPECT_NEAR(b.m_vy / 256.0, 20.0 * std::sin(angle), 0.2);
}

// The order of the sweeps matters: the shot sweep makes the captured enemy, and the later bullet
// sweep of the same pass already finds it as a target. Beam, enemy and bullet all stand at (400,
// 200), while the ship is 300 pixels away and must not be hit.
TEST_F(CaptureTest, ACaptureInTheShotSweepStopsABulletInTheBulletSweep) {
    theWorld.m_score.SetStage(1);
    CGameObject* ship = Ship(100, 200);
    ShipWork(*ship).m_captureState = kCaptureBeamOut;
    theWorld.m_playerShotList.Add(MakeSpawnRecord(400, 200, kCaptureBeam, ship->Handle()));
    CEnemy* e = Enemy(400, 200, 0x2f00000f);
    CGameObject* bullet = AddShot(400, 200, 0x31000002);
    // Position, size, hittable flag and life are set by hand, so the bullet is sure to overlap the
    // new unit and to count in the sweep.
    bullet->m_x = 400;
    bullet->m_y = 200;
    bullet->m_size = 4;
    bullet->m_hittable = 1;
    bullet->m_life = 1;
    RunPlaySweeps();
    EXPECT_EQ(e->m_life, 0);
    const std::vector<Added> captured = Of(kCapturedEnemy);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(bullet->m_life, 0);
    EXPECT_EQ(bullet->m_hittable, 0);
    EXPECT_EQ(ship->m_life, 1);
    // Capture kinds 0x0427 of the first stage's kind 0x0f: movement 7, aim 2, fire 4.
    const std::vector<Added> tasks = In(kListTask);
    ASSERT_EQ(tasks.size(), 3u);
    EXPECT_EQ(tasks[0].typeId, 0x6e000007u);
    EXPECT_EQ(tasks[1].typeId, 0x6e000020u);
    EXPECT_EQ(tasks[2].typeId, 0x6e000400u);
    // at(0) throws if no captured enemy lives, so the test fails there instead of reading past the
    // end.
    const CGameObject* unit = LivingOf(theWorld.m_playerList, kCapturedEnemy).at(0);
    for (const Added& t : tasks) EXPECT_EQ(t.param, unit->Handle());
}

// The capture writes the bit either way. It is set for kind 0x29000006 in sequence 0; another
// sequence or a neighbouring kind clears it.
TEST_F(CaptureTest, TheSpecialCaptureBitIsSetOnlyForItsKindInTheMainSequence) {
    struct Case {
        TypeId kind;
        i16 sequence;
        bool set;
    };
    const Case cases[] = {
        {0x29000006, 0, true},
        {0x29000006, 3, false},
        {0x29000005, 0, false},
    };
    for (const Case& c : cases) {
        SetUp();
        theWorld.m_score.SetStage(7);
        theWorld.m_script.m_sequence = c.sequence;
        // The bit starts as the opposite of what is expected, so a capture that left it untouched
        // would fail in each case.
        theWorld.m_progress.SetTo(kProgSpecialCapture, c.set ? 0 : 1);
        CGameObject* ship = Ship(100, 200);
        ShipWork(*ship).m_captureState = kCaptureBeamOut;
        theWorld.m_playerShotList.Add(MakeSpawnRecord(400, 200, kCaptureBeam, ship->Handle()));
        Enemy(400, 200, c.kind);
        RunPlaySweeps();
        ASSERT_EQ(Of(kCapturedEnemy).size(), 1u) << std::hex << c.kind;
        EXPECT_EQ(theWorld.m_progress.Test(kProgSpecialCapture), c.set)
            << std::hex << c.kind << " sequence " << c.sequence;
    }
}

// Here the ship runs its real update and its equipment, and whole frames are run instead of single
// updates, because the capture and the letting go must meet within one frame.
TEST_F(CaptureTest, TheFourthCharactersCaptureDetonatesInItsOwnFrame) {
    SetCharacter(3);
    theWorld.m_score.SetStage(1);
    // The ship follows the cursor, so the cursor is put where the ship starts to keep it there,
    // away from the enemy.
    theWorld.m_pad.cursorX = 100;
    theWorld.m_pad.cursorY = 200;
    CGameObject* ship = Spawn(MakeSpawnRecord(100, 200, kShip, 0u));
    RunFrames(1);  // the ship takes its equipment
    ASSERT_EQ(LivingOf(theWorld.m_playerList, kBombControl).size(), 1u);
    theWorld.m_playerShotList.Add(MakeSpawnRecord(400, 200, kCaptureBeam, ship->Handle()));
    Enemy(400, 200, 0x2f00000f);
    m_added.clear();
    RunFrames(1);
    ASSERT_EQ(Of(kCapturedEnemy).size(), 1u);
    EXPECT_EQ(Of(kShotFall).size(), 30u);
    // The log shows that one unit was added, yet none is left alive: it was captured, let go and
    // detonated between two looks at the list.
    EXPECT_TRUE(LivingOf(theWorld.m_playerList, kCapturedEnemy).empty());
    EXPECT_EQ(ShipWork(*ship).m_captureState, kCaptureIdle);
    EXPECT_EQ(theWorld.m_shotsSuppressed, 1);
}

}  // namespace
