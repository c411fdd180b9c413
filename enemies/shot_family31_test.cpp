// The enemy bullets: every kind from its set-up to the update on which it
// dies, then the kinds whose numbers need a scene of their own.
#include "enemies/shot_family31.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "enemies/enemy_shot_list.h"
#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "tests/support/enemy_fixture.h"
#include "tests/support/spawn_log.h"
#include "world/effects/effect_family41.h"

namespace {

using BulletTest = EnemyTest;

// What a shot must look like once the numbered update has run. Checkpoints of one kind must stand
// in rising order of update, because the test walks them with a single index; one placed out of
// order or after the death is never reached and fails the count at the end.
struct Checkpoint {
    int update;
    i32 x, y;
    RECT src;
    // Compared exactly with m_hittable, so a row pins both the updates on which a bullet can hit
    // and those on which it only shows.
    u8 hittable;
};

// One row of the table: how to make the bullet and what its whole life must add up to. The test
// gives each row a fresh world, so rows do not depend on their order.
struct KindCase {
    const char* what;
    std::function<CEnemyShot*()> spawn;
    // Counted from 1, the first frame after the set-up. It must not exceed 400, where the test
    // stops waiting.
    int dies;         // the update on which it died
    // The bullet's own record is not counted here; the test subtracts it from the log.
    size_t children;  // records it added to any list up to then
    u64 draws;        // from its set-up to its death
    // Only what has sounded by the end of the set-up, since the list is compared before the first
    // frame runs. A sound made later in the bullet's life is not covered by this table.
    std::vector<std::string> sounds;
    std::vector<Checkpoint> checkpoints;
};

// At namespace scope, so the lambdas of the table can take its address without a capture and the
// pointer stays good while they run.
const POINT kRight4{1024, 0};  // 4 pixels a frame to the right
const POINT kDirectionRight{1, 0};
const CirclingStart kStill{0, 0, 0};

// Puts a bullet whose parameter is a number, or is not used, at (320, 240), the start that the
// positions in the table are worked out from.
CEnemyShot* Plain(TypeId kind, u32 param = 0) {
    return theWorld.m_enemyShotList.Add(MakeSpawnRecord(320, 240, kind, param));
}
// The same for kinds whose parameter is a pointer. A plain number must not be passed to those
// through Plain: they would start still and with no life.
template <class T>
CEnemyShot* With(TypeId kind, const T* p) {
    return theWorld.m_enemyShotList.Add(MakeSpawnRecord(320, 240, kind, p));
}

// The numbers hold only for a start at (320, 240) and a ship at (64, 240), which the test sets.
// Kinds that aim, such as the lance, fly straight left because the ship stands on their own row;
// moving the ship would change their positions and lifetimes.
std::vector<KindCase> BulletTable() {
    // Some counts follow from the motion. A straight bullet is at 320 + 83 * 4 = 652 on update 83
    // and at 656, past 655, on update 84. A streak leaves an afterimage on updates 1, 3 and so on
    // to 83, which makes 42. A charging bullet stands still for 31 of its 69 updates and glows on
    // the other 38. A beam segment's number is a head start on its clock: segment 0 dies on update
    // 98, segment 85 on update 98 - 85 = 13.
    return {
        // Straight bullets: 4 pixels a frame from x 320, gone past x 655.
        {"straight",
         [] { return With(kBulletStraight, &kRight4); },
         84,
         0,
         0,
         {"sound 2 0"},
         {{1, 324, 240, {216, 360, 239, 383}, 1}, {83, 652, 240, {216, 360, 239, 383}, 1}}},
        {"straight, small",
         [] { return With(kBulletStraightSmall, &kRight4); },
         84,
         0,
         0,
         {"sound 2 0"},
         {{1, 324, 240, {216, 360, 239, 383}, 1}}},
        {"straight of stage 5",
         [] { return With(kBulletStraightStage5, &kRight4); },
         84,
         0,
         0,
         {"sound 2 0"},
         {{1, 324, 240, {384, 216, 407, 239}, 1}}},
        {"straight, large",
         [] { return With(kBulletStraightLarge, &kRight4); },
         84,
         0,
         0,
         {"sound 2 0"},
         {{1, 324, 240, {336, 96, 367, 127}, 1}}},
        // An afterimage on every odd update, where it stood before the move.
        {"streak",
         [] { return With(kBulletStreak, &kRight4); },
         84,
         42,
         0,
         {"sound 10 0"},
         {{1, 324, 240, {0, 504, 23, 527}, 1}}},
        {"afterimage",
         [] { return Plain(kBulletAfterimage); },
         10,
         0,
         0,
         {},
         {{1, 320, 240, {0, 504, 23, 527}, 1},
          {5, 320, 240, {48, 504, 71, 527}, 1},
          {6, 320, 240, {72, 504, 95, 527}, 0},
          {9, 320, 240, {96, 504, 119, 527}, 0}}},
        // The layer chases a point circling the ship 143 pixels out and leaves a mine
        // each frame.
        {"mine layer",
         [] { return Plain(kBulletMine, 0); },
         120,
         119,
         0,
         {"sound 15 0"},
         {{1, 305, 241, {432, 192, 447, 207}, 1}}},
        {"mine",
         [] { return Plain(kBulletMine, 1); },
         180,
         0,
         0,
         {},
         {{179, 320, 240, {432, 192, 447, 207}, 1}}},
        // Still for 31 frames, then away to the left ever faster with a glow each frame.
        {"charging",
         [] { return Plain(kBulletCharging); },
         69,
         38,
         0,
         {"sound 10 0"},
         {{4, 320, 240, {368, 160, 399, 191}, 1},
          {12, 320, 240, {400, 128, 431, 159}, 1},
          {28, 320, 240, {368, 96, 399, 127}, 1},
          {34, 319, 240, {368, 96, 399, 127}, 1}}},
        {"charge glow",
         [] { return Plain(kBulletChargeGlow); },
         16,
         0,
         0,
         {},
         {{4, 320, 240, {336, 128, 367, 159}, 1}, {15, 320, 240, {400, 160, 431, 191}, 1}}},
        // 16 pixels a frame to the left, weaving about its spawn line.
        {"wave",
         [] { return Plain(kBulletWave, 3); },
         22,
         0,
         0,
         {},
         {{1, 304, 264, {288, 320, 319, 351}, 1}, {2, 288, 286, {288, 320, 319, 351}, 1}}},
        {"wave, upward",
         [] { return Plain(kBulletWave, static_cast<u32>(-2)); },
         22,
         0,
         0,
         {},
         {{1, 304, 224, {288, 288, 319, 319}, 1}}},
        {"seeker trail",
         [] { return Plain(kBulletSeekerTrail); },
         20,
         0,
         0,
         {},
         {{14, 320, 240, {384, 288, 415, 319}, 1}, {15, 320, 240, {416, 288, 447, 319}, 0}}},
        // 60 frames on a circle, then an outward spiral of 101 frames; a trail each frame.
        {"spiral head", [] { return Plain(kBulletSpiralHead, 0); }, 161, 161, 0, {}, {}},
        {"spiral trail",
         [] { return Plain(kBulletSpiralTrail); },
         5,
         0,
         0,
         {},
         {{1, 320, 240, {320, 320, 351, 351}, 1},
          {2, 320, 240, {352, 320, 383, 351}, 1},
          {3, 320, 240, {384, 320, 415, 351}, 0}}},
        // About 2.9 pixels a frame along its direction, growing every 16 frames.
        {"growing",
         [] { return Plain(kBulletGrowing, 0); },
         256,
         0,
         0,
         {},
         {{15, 364, 240, {0, 240, 15, 255}, 1}, {16, 367, 240, {16, 240, 39, 263}, 1}}},
        {"wall layer",
         [] { return Plain(kBulletWallLayer, 0); },
         21,
         21,
         0,
         {},
         {{1, 304, 240, {0, 328, 23, 351}, 1}}},
        {"wall piece",
         [] { return Plain(kBulletWallPiece); },
         176,
         0,
         0,
         {},
         {{16, 320, 240, {24, 328, 47, 351}, 1},
          {159, 320, 240, {216, 328, 239, 351}, 1},
          {160, 320, 240, {240, 328, 263, 351}, 0}}},
        {"circling trail",
         [] { return Plain(kBulletCirclingTrail); },
         16,
         0,
         0,
         {},
         {{2, 320, 240, {360, 288, 383, 311}, 1},
          {8, 320, 240, {336, 312, 359, 335}, 1},
          {10, 320, 240, {336, 288, 359, 311}, 0},
          {15, 320, 240, {336, 240, 359, 263}, 0}}},
        // At the ship 256 pixels to the left: 16 pixels a frame, a trail each frame.
        {"lance",
         [] { return Plain(kBulletLance); },
         22,
         22,
         0,
         {"sound 10 0"},
         {{1, 304, 240, {432, 336, 479, 359}, 1}}},
        {"lance trail",
         [] { return Plain(kBulletLanceTrail); },
         5,
         0,
         0,
         {},
         {{1, 320, 240, {432, 336, 479, 359}, 0}, {4, 320, 240, {432, 384, 479, 407}, 0}}},
        {"spinning",
         [] { return With(kBulletSpinning, &kRight4); },
         84,
         0,
         0,
         {"sound 2 0"},
         {{4, 336, 240, {240, 480, 263, 503}, 1},
          {8, 352, 240, {264, 456, 287, 479}, 1},
          {12, 368, 240, {264, 480, 287, 503}, 1},
          {16, 384, 240, {240, 456, 263, 479}, 1}}},
        // 20 pixels a frame; it tests the screen before it moves.
        {"beam head",
         [] { return With(kBulletBeamHead, &kDirectionRight); },
         18,
         17,
         0,
         {"sound 15 0"},
         {{17, 660, 240, {0, 0, 1, 1}, 0}}},
        {"beam segment",
         [] { return Plain(kBulletBeamSegment, 0); },
         98,
         0,
         0,
         {},
         {{1, 320, 240, {192, 0, 215, 23}, 0},
          {8, 320, 240, {264, 24, 287, 47}, 0},
          {16, 320, 240, {264, 24, 287, 47}, 0},
          {17, 320, 240, {264, 24, 287, 47}, 1},
          {97, 320, 240, {192, 0, 215, 23}, 1}}},
        {"beam segment 85",
         [] { return Plain(kBulletBeamSegment, 85); },
         13,
         0,
         0,
         {},
         {{4, 320, 240, {264, 0, 287, 23}, 0},
          {5, 320, 240, {192, 24, 215, 47}, 0},
          {6, 320, 240, {264, 0, 287, 23}, 0}}},
        // Toward the ship 16 pixels a frame, a dot across its line each frame.
        {"ring bullet",
         [] { return Plain(kBulletRing, 0); },
         60,
         60,
         0,
         {},
         {{1, 304, 240, {0, 0, 1, 1}, 1}}},
    };
}

// Drives each row one frame at a time, comparing checkpoints on the way and the totals at the
// death. It finds the death by watching m_alive and not by the table's number, so a bullet that
// dies early or late is reported with the update on which it really died.
TEST_F(BulletTest, EveryKindFromItsSetUpToItsDeath) {
    for (const KindCase& c : BulletTable()) {
        // The fixture has already prepared a world for the test as a whole; building it again for
        // each row keeps shots, sounds and progress of one kind out of the next.
        MakeFreshWorld();
        SetUp();
        SetShip(64, 240);
        // Opened before the spawn, so the first record it holds is the bullet's own.
        ScopedSpawnLog log;
        // Read before the spawn as well, so that draws made by the set-up count.
        const u64 draws = Draws();
        CEnemyShot* shot = c.spawn();
        ASSERT_NE(shot, nullptr) << c.what;
        EXPECT_EQ(Sounds(), c.sounds) << c.what;
        size_t next = 0;
        int died = 0;
        // It has to stop on the very update of the death: a dead object is freed on the following
        // frame, and shot would then point to nothing valid. A bullet that outlives 400 updates
        // leaves died at 0, which fails against the table.
        for (int n = 1; n <= 400 && died == 0; ++n) {
            RunFrames(1);
            // The checkpoint is compared before the death is noticed, so a row may also describe
            // the update on which the bullet dies.
            if (next < c.checkpoints.size() && c.checkpoints[next].update == n) {
                const Checkpoint& k = c.checkpoints[next++];
                EXPECT_EQ(shot->m_x, k.x) << c.what << " update " << n;
                EXPECT_EQ(shot->m_y, k.y) << c.what << " update " << n;
                EXPECT_EQ(shot->m_sprite->src, k.src) << c.what << " update " << n;
                EXPECT_EQ(shot->m_hittable, k.hittable) << c.what << " update " << n;
            }
            if (shot->m_alive == 0) died = n;
        }
        // Catches checkpoints that were never compared because the bullet died before them.
        EXPECT_EQ(next, c.checkpoints.size()) << c.what;
        EXPECT_EQ(died, c.dies) << c.what;
        // One less for the bullet itself; the rest are records added by it or by its children.
        EXPECT_EQ(log.Entries().size() - 1, c.children) << c.what;
        EXPECT_EQ(Draws() - draws, c.draws) << c.what;
    }
}

}  // namespace

namespace {

// For scenes that need their own position. The result is null while shots are suppressed.
CEnemyShot* ShotAt(i32 x, i32 y, TypeId kind, u32 param = 0) {
    return theWorld.m_enemyShotList.Add(MakeSpawnRecord(x, y, kind, param));
}

// An object that dies on its next update and is freed on the one after.
void EndAndFree(CGameObject* o) {
    // Swaps the update routine instead of clearing m_alive, so the object goes through the
    // ordinary way of ending.
    o->m_update = &CGameObject::EndAtOnce;
    EnemyTest::RunFrames(2);
}

// Takes the steering apart with chosen speeds. Work words 1 and 2 are the x and y speeds, in half
// pixels a frame. A speed that already points at the target grows by 1 an update, one that points
// away from it is pulled back by 4.
TEST_F(BulletTest, SeekerSteersFasterInToTurnThanToSpeedUp) {
    CEnemy* target = AddKeptEnemy(400, 200);
    target->m_hittable = 1;
    target->m_size = 16;
    // Taken before the peek, so the count of 2 below also shows that peeking uses up no draws.
    const u64 before = Draws();
    const std::vector<i32> d = PeekDraws(2);
    CEnemyShot* s = ShotAt(320, 240, kBulletSeeker, target->Handle());
    EXPECT_EQ(Draws() - before, 2u);
    // The x speed from the first draw, the y speed from the second.
    EXPECT_EQ(s->m_work[1], 64 - d[0] % 24);
    // Centred about 0: a draw of 0 gives -32, rising at 16 pixels a frame, and a draw of 63 gives
    // 31.
    EXPECT_EQ(s->m_work[2], d[1] % 64 - 32);
    // The drawn speeds are replaced so that the steps below have fixed results. Both moves use the
    // speed from before the steering: 10 half pixels take x from 320 to 325, and only then does
    // the speed become 11.
    s->m_work[1] = 10;  // x speed in half pixels
    s->m_work[2] = -3;
    RunFrames(1);
    EXPECT_EQ(s->m_x, 325);
    // Halving rounds down: -3 half pixels move it by -2, from 240 to 238, where rounding toward
    // zero would give 239.
    EXPECT_EQ(s->m_y, 238);
    EXPECT_EQ(s->m_work[1], 11);  // short of the target, heading to it: +1
    EXPECT_EQ(s->m_work[2], -4);  // past the target (y 238 >= 200), heading away... -1
    RunFrames(1);
    // 11 half pixels are again 5 whole ones, as the odd half is dropped and not carried over.
    EXPECT_EQ(s->m_x, 330);
    EXPECT_EQ(s->m_y, 236);
    EXPECT_EQ(s->m_work[1], 12);
    EXPECT_EQ(s->m_work[2], -5);
    s->m_work[1] = -6;  // now heading away from the target in x: +4
    s->m_work[2] = 7;   // and toward it... y 236 >= 200 with speed >= 0: -4
    RunFrames(1);
    EXPECT_EQ(s->m_work[1], -2);
    EXPECT_EQ(s->m_work[2], 3);
    // One trail record for each of the three updates.
    EXPECT_EQ(ShotAddsOf(kBulletSeekerTrail).size(), 3u);
}

// A seeker and its target are tied both ways: work word 0 of the seeker holds the target's handle,
// and work word 2 of the target is cleared when the seeker lets go. Both ways of letting go are
// tried here, by touching and by being consumed.
TEST_F(BulletTest, SeekerDropsItsTargetOnTouchAndExplodesWhenConsumed) {
    CEnemy* target = AddKeptEnemy(324, 240);
    target->m_hittable = 1;
    target->m_size = 16;
    target->m_work[2] = 1;
    CEnemyShot* s = ShotAt(320, 240, kBulletSeeker, target->Handle());
    // 8 half pixels bring it from x 320 to 324, right onto the target, on the first update.
    s->m_work[1] = 8;
    s->m_work[2] = 0;
    RunFrames(1);
    EXPECT_EQ(target->m_work[2], 0);
    EXPECT_EQ(s->m_work[0], 0);
    EXPECT_EQ(s->m_alive, 1);  // no target: it lives while on the field

    // Consumed by the ship: four debris of two draws each, sound 9.
    CEnemy* second = AddKeptEnemy(600, 400);
    // Far away from the new seeker, so a cleared word can only come from its end and not from a
    // touch.
    second->m_work[2] = 1;
    CEnemyShot* t = ShotAt(100, 240, kBulletSeeker, second->Handle());
    // A life of 0 is how a bullet that has been consumed looks to its update.
    t->m_life = 0;
    ScopedSpawnLog log;
    // Drops the sounds made so far, so that the count at the end sees this frame alone.
    trace.clear();
    const u64 before = Draws();
    RunFrames(1);
    EXPECT_EQ(t->m_alive, 0);
    EXPECT_EQ(second->m_work[2], 0);
    EXPECT_EQ(Draws() - before, 8u);
    int debris = 0;
    // Filtered by type because the first seeker is still flying and adds its trail to the same
    // log.
    for (const SpawnEntry& e : log.Entries()) debris += e.typeId == kEffectDebris ? 1 : 0;
    EXPECT_EQ(debris, 4);
    // The second number is the offset from the middle of the screen times 16, so a seeker that
    // ends at x 100 gives -3520. The position is read from the dead seeker, which is not freed
    // until the next frame.
    EXPECT_EQ(TraceCount("sound 9 " + std::to_string((t->m_x - 320) * 16)), 1);
}

// The target vanishes without any touch. The seeker must notice that the handle no longer leads to
// an object, forget it and keep flying, instead of steering by a freed object.
TEST_F(BulletTest, SeekerWhoseTargetWasFreedFliesOn) {
    CEnemy* target = AddKeptEnemy(600, 400);
    CEnemyShot* s = ShotAt(320, 240, kBulletSeeker, target->Handle());
    EndAndFree(target);
    EXPECT_EQ(s->m_work[0], 0);
    EXPECT_EQ(s->m_alive, 1);
    RunFrames(5);
    EXPECT_EQ(s->m_alive, 1);
}

// Work word 4 counts bounces, and the fourth ends the bullet. A corner counts as two, one for each
// edge, but plays a single sound.
TEST_F(BulletTest, BouncingBulletAtACornerBouncesTwiceWithOneSound) {
    const POINT v{1024, 1024};
    CEnemyShot* b = theWorld.m_enemyShotList.Add(MakeSpawnRecord(636, 476, kBulletBouncing, &v));
    // 4 pixels a frame lead to (640, 480), which does not yet count as past the edge.
    RunFrames(1);
    EXPECT_EQ(b->m_work[4], 0);
    RunFrames(1);  // (644, 484): past both edges
    EXPECT_EQ(b->m_work[4], 2);
    EXPECT_EQ(b->m_work[0], -1024);
    EXPECT_EQ(b->m_work[1], -1024);
    // The offsets come from where the bullet was: (636 - 320) * 16 = 5056 at the set-up and (644 -
    // 320) * 16 = 5184 at the corner.
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"sound 2 5056", "sound 15 5184"}));
    b->m_life = 0;   // consumed: it flies on
    // 122 * 4 = 488 pixels up from y 484 gives -4, past the top edge. After 121 frames it would
    // stand at y 0, still inside.
    RunFrames(122);  // y 484 - 488: the third bounce
    EXPECT_EQ(b->m_work[4], 3);
    EXPECT_EQ(b->m_alive, 1);
    // By now x has come down to 644 - 161 * 4 = 0, which is still inside.
    RunFrames(39);
    EXPECT_EQ(b->m_alive, 1);
    RunFrames(1);  // x 644 - 648: the fourth, and the end
    EXPECT_EQ(b->m_alive, 0);
    // The set-up, the corner, the third bounce and the fourth: four sounds for four bounces,
    // because the corner played one for two.
    EXPECT_EQ(Sounds().size(), 4u);
}

// Segments are made on different frames but start with different numbers on their clocks, so that
// the whole beam goes out on one frame. The head makes 17 of them before it leaves the screen, and
// frame 98 ends them all.
TEST_F(BulletTest, TheSegmentsOfABeamEndTogether) {
    const POINT right{1, 0};
    theWorld.m_enemyShotList.Add(MakeSpawnRecord(320, 240, kBulletBeamHead, &right));
    RunFrames(97);
    const auto segments = LivingOf(theWorld.m_enemyShotList, kBulletBeamSegment);
    ASSERT_EQ(segments.size(), 17u);
    // A segment can hit only once its clock, work word 0, has passed 16.
    for (const CGameObject* s : segments) EXPECT_EQ(s->m_hittable, s->m_work[0] > 16 ? 1 : 0);
    RunFrames(1);
    EXPECT_TRUE(LivingOf(theWorld.m_enemyShotList, kBulletBeamSegment).empty());
}

// The ship is straight above the head, so one step of 20 pixels puts the first segment at 240 - 20
// = 220 with x unchanged.
TEST_F(BulletTest, BeamHeadWithoutADirectionAimsAtTheShip) {
    SetShip(320, 0);
    theWorld.m_enemyShotList.Add(MakeSpawnRecord(320, 240, kBulletBeamHead, 0u));
    RunFrames(1);
    ASSERT_EQ(ShotAddsOf(kBulletBeamSegment).size(), 1u);
    EXPECT_EQ(ShotAddsOf(kBulletBeamSegment)[0].x, 320);
    EXPECT_EQ(ShotAddsOf(kBulletBeamSegment)[0].y, 220);
}

// The aim is bent in two ways: a ship to the right is answered with the mirrored direction to the
// left, and a direction too close to the vertical is turned to 45 degrees. Work words 0 and 1 are
// the x and y parts.
TEST_F(BulletTest, LanceNeverFliesRight) {
    SetShip(420, 340);  // down and to the right
    CEnemyShot* l = ShotAt(320, 240, kBulletLance);
    EXPECT_LT(l->m_work[0], 0);
    EXPECT_GT(l->m_work[1], 0);
    // The parts have opposite signs here, so rounding down moves them apart in size by up to one.
    EXPECT_LE(std::abs(-l->m_work[0] - l->m_work[1]), 1);  // 45 degrees, shifts rounding down
    SetShip(330, 0);  // nearly straight up: turned to 45 degrees up and left
    CEnemyShot* m = ShotAt(320, 240, kBulletLance);
    EXPECT_LT(m->m_work[0], 0);
    // Both parts are negative and round the same way, so here they must match exactly.
    EXPECT_EQ(m->m_work[0], m->m_work[1]);
}

// Eight updates straight to the left at 16 pixels, then one draw picks the new direction. Drawing
// it at the set-up or on another update would shift the draws of everything that comes after.
TEST_F(BulletTest, ScatterBulletDrawsItsDirectionOnItsNinthUpdate) {
    CEnemyShot* s = ShotAt(320, 240, kBulletScatter);
    const u64 before = Draws();
    RunFrames(8);
    EXPECT_EQ(Draws(), before);
    EXPECT_EQ(s->m_x, 320 - 8 * 16);
    RunFrames(1);
    EXPECT_EQ(Draws() - before, 1u);
    const i32 x = s->m_x;
    const i32 y = s->m_y;
    // The direction is random, so only a bound is checked: the slow flight covers at most 6
    // pixels, both axes added, far below the 16 of the approach.
    RunFrames(1);
    EXPECT_LE(std::abs(s->m_x - x) + std::abs(s->m_y - y), 6);
}

// Starts off the field at (-100, -100) with no speed, so it would be gone at once if the field
// were tested from the beginning. Still living after 90 updates shows that the test waits.
TEST_F(BulletTest, CirclingHeadLivesNinetyFramesThenWhileOnTheField) {
    SetShip(320, 240);
    const CirclingStart start{0, 0, 0};
    CEnemyShot* h =
        theWorld.m_enemyShotList.Add(MakeSpawnRecord(-100, -100, kBulletCirclingHead, &start));
    // The head neither shows nor hits; the trail pieces it drops are what the player sees and
    // meets.
    EXPECT_EQ(h->m_hittable, 0);
    EXPECT_EQ(h->m_sprite->visible, 0);
    RunFrames(1);
    // Left of and above the ship, both speeds 0: x speeds up, then y.
    EXPECT_EQ(h->m_work[3], 1);
    // Only one axis gains speed on an update, so y is still 0 after the first.
    EXPECT_EQ(h->m_work[4], 0);
    RunFrames(89);
    EXPECT_EQ(h->m_alive, 1);
    EXPECT_EQ(ShotAddsOf(kBulletCirclingTrail).size(), 90u);
}

// One state of the ring bullet and the single record its next update may add, if there is one.
struct RingDotCase {
    const char* what;
    bool consumed;
    bool barrier;
    u32 flag;
    // Shares the parameter with the flag, so it must stay below 0x10000. Phase 0 leaves an effect
    // and phase 15 an overlay, both in flight and when consumed under the barrier.
    u32 phase;
    TypeId dot;  // 0: none
};

TEST_F(BulletTest, RingBulletLeavesADotAndASparkOnlyWhenConsumedUnderTheBarrier) {
    const RingDotCase table[] = {
        {"flying", false, false, 0, 0, kEffectShotSpark},
        {"flying, overlay frame", false, false, 0, 15, kOverlaySparkFrames},
        {"consumed", true, false, kRingSparkFlag, 0, 0},
        {"consumed under the barrier", true, true, kRingSparkFlag, 0, kEffectTumblingDebris},
        {"consumed under the barrier, overlay frame", true, true, kRingSparkFlag, 15,
         kOverlayFlyingSparkFrames},
        {"consumed under the barrier without the flag", true, true, 0, 0, 0},
    };
    // The barrier is part of the world's progress, so each case needs a new world or it would stay
    // set for the next one.
    for (const RingDotCase& c : table) {
        MakeFreshWorld();
        SetUp();
        SetShip(64, 240);
        if (c.barrier) theWorld.m_progress.Set(kProgBarrier);
        CEnemyShot* r = ShotAt(320, 240, kBulletRing, c.phase | c.flag);
        if (c.consumed) r->m_life = 0;
        // Opened after the bullet is made, unlike in the test of all kinds, so it holds just what
        // the update adds.
        ScopedSpawnLog log;
        RunFrames(1);
        std::vector<TypeId> dots;
        for (const SpawnEntry& e : log.Entries()) dots.push_back(e.typeId);
        // Compares the whole list, so a second dot or a record of another type fails too.
        EXPECT_EQ(dots, c.dot != 0 ? std::vector<TypeId>{c.dot} : std::vector<TypeId>{}) << c.what;
        EXPECT_EQ(r->m_alive, c.consumed ? 0 : 1) << c.what;
    }
}

// Cancelling takes away a bullet's hits and life at once; whether it also ends on the next update
// depends on whether its routine looks at its life.
struct CancelCase {
    TypeId kind;
    bool endsOnTheNextUpdate;
};

TEST_F(BulletTest, CancelTurnsBulletsIntoSparksAndLeavesItemsAndChainsAlone) {
    // The kinds marked false run on by their own clock or motion after a cancel, but can no longer
    // hit.
    const CancelCase bullets[] = {
        {kBulletStraight, true},       {kBulletStreak, true},         {kBulletAfterimage, false},
        {kBulletMine, false},          {kBulletStraightLarge, true},  {kBulletCharging, true},
        {kBulletChargeGlow, true},     {kBulletStraightStage5, true}, {kBulletWave, true},
        {kBulletScatter, true},        {kBulletSeekerTrail, true},    {kBulletSpiralTrail, true},
        {kBulletGrowing, true},        {kBulletWallLayer, false},     {kBulletWallPiece, false},
        {kBulletCirclingTrail, false}, {kBulletLanceTrail, false},    {kBulletSpinning, true},
        {kBulletBeamSegment, false},   {kBulletRing, true},           {kBulletStraightSmall, true},
        {kBulletBouncing, false},
    };
    const POINT v{256, 0};
    for (const CancelCase& c : bullets) {
        MakeFreshWorld();
        SetUp();
        // Kinds that take a number get 0.
        const bool pair = c.kind == kBulletStraight || c.kind == kBulletStreak ||
                          c.kind == kBulletStraightLarge || c.kind == kBulletStraightStage5 ||
                          c.kind == kBulletSpinning || c.kind == kBulletStraightSmall ||
                          c.kind == kBulletBouncing;
        // The kinds that take a pair must really get one. With a number they would start with no
        // life and end on the next update anyway, which would hide whether Cancel did it.
        CEnemyShot* b = theWorld.m_enemyShotList.Add(pair ? MakeSpawnRecord(300, 200, c.kind, &v)
                                                          : MakeSpawnRecord(300, 200, c.kind, 0u));
        ScopedSpawnLog log;
        b->Cancel();
        EXPECT_EQ(b->m_hittable, 0) << std::hex << c.kind;
        EXPECT_EQ(b->m_life, 0) << std::hex << c.kind;
        // An assertion that stops the test, because the lines below read the first entry.
        ASSERT_EQ(log.Entries().size(), 1u) << std::hex << c.kind;
        EXPECT_EQ(log.Entries()[0].typeId, kEffectCancelSpark);
        EXPECT_EQ(log.Entries()[0].x, 300);
        EXPECT_EQ(log.Entries()[0].y, 200);
        RunFrames(1);
        EXPECT_EQ(b->m_alive == 0, c.endsOnTheNextUpdate) << std::hex << c.kind;
        // Checked again after an update, because a kind that runs on could otherwise switch its
        // hits back on.
        EXPECT_EQ(b->m_hittable, 0) << std::hex << c.kind;
    }
    // Shots of other groups share the class and the list with the bullets, so Cancel has to tell
    // them apart and leave these as they were, without a spark.
    for (const TypeId kind : {0x32000001u, 0x32000005u, 0x32000010u, 0x33000021u, 0x33000027u}) {
        MakeFreshWorld();
        SetUp();
        CEnemyShot* o = ShotAt(300, 200, kind);
        const i32 life = o->m_life;
        const u8 hittable = o->m_hittable;
        ScopedSpawnLog log;
        o->Cancel();
        EXPECT_EQ(o->m_life, life) << std::hex << kind;
        EXPECT_EQ(o->m_hittable, hittable) << std::hex << kind;
        EXPECT_TRUE(log.Entries().empty()) << std::hex << kind;
    }
}

// No frame runs between the death and the cancel, so the dead bullet is still in the list and gets
// a spark like the living ones.
TEST_F(BulletTest, CancelBulletsReachesEveryBulletStillLinkedDeadOnesIncluded) {
    const POINT v{256, 0};
    theWorld.m_enemyShotList.Add(MakeSpawnRecord(100, 100, kBulletStraight, &v));
    CEnemyShot* dead = theWorld.m_enemyShotList.Add(MakeSpawnRecord(200, 100, kBulletStraight, &v));
    dead->m_alive = 0;
    ShotAt(300, 100, 0x32000001);
    ShotAt(400, 100, kBulletWallPiece);
    ScopedSpawnLog log;
    theWorld.m_enemyShotList.CancelBullets();
    std::vector<i32> xs;
    for (const SpawnEntry& e : log.Entries()) {
        EXPECT_EQ(e.typeId, kEffectCancelSpark);
        xs.push_back(e.x);
    }
    // The sparks come in the order the bullets were added. 300 is absent because that shot belongs
    // to group 0x32.
    EXPECT_EQ(xs, (std::vector<i32>{100, 200, 400}));
}

TEST_F(BulletTest, APlainNumberWhereAPairBelongsGivesAStillBulletThatEndsAtOnce) {
    for (const TypeId kind : {kBulletStraight, kBulletStreak, kBulletStraightLarge, kBulletSpinning,
                              kBulletStraightSmall, kBulletBouncing}) {
        // 77 is not an address. The set-up must recognise that the record holds a number and not
        // read through it.
        CEnemyShot* b = ShotAt(300, 200, kind, 77);
        EXPECT_EQ(b->m_work[0], 0) << std::hex << kind;
        EXPECT_EQ(b->m_work[1], 0) << std::hex << kind;
        if (kind == kBulletBouncing) continue;  // it ignores its life
        EXPECT_EQ(b->m_life, 0) << std::hex << kind;
        RunFrames(1);
        EXPECT_EQ(b->m_alive, 0) << std::hex << kind;
    }
    // The circling head also reads its start through a pointer; with a number its start words are
    // all 0. Its life is not checked here.
    CEnemyShot* circling = ShotAt(300, 200, kBulletCirclingHead, 77);
    EXPECT_EQ(circling->m_work[3], 0);
    EXPECT_EQ(circling->m_work[4], 0);
    EXPECT_EQ(circling->m_work[5], 0);
    // Kinds without a set-up are never hittable and end at once.
    for (const TypeId kind : {0x31000002u, 0x31000007u, 0x3100000bu, 0x3100001au, 0x31000020u}) {
        CEnemyShot* none = ShotAt(300, 200, kind);
        EXPECT_EQ(none->m_hittable, 0) << std::hex << kind;
        RunFrames(1);
        EXPECT_EQ(none->m_alive, 0) << std::hex << kind;
    }
}

// Add gives back null while shots are suppressed, so code that fires must be ready for that. The
// kinds chosen all play a sound in their set-up, which makes the silence below proof that the
// set-up did not run.
TEST_F(BulletTest, WhileSuppressedAFamilyThatFiresGetsNothingBuiltAndPlaysNothing) {
    theWorld.m_shotsSuppressed = 1;
    const POINT v{256, 0};
    for (const TypeId kind : {kBulletStraight, kBulletStreak, kBulletCharging, kBulletLance,
                              kBulletBeamHead, kBulletBouncing}) {
        EXPECT_EQ(theWorld.m_enemyShotList.Add(MakeSpawnRecord(300, 200, kind, &v)), nullptr);
    }
    EXPECT_TRUE(Sounds().empty());
    // Nothing was linked either, not even a shot that would end later.
    EXPECT_EQ(theWorld.m_enemyShotList.Count(), 0);
}

}  // namespace
