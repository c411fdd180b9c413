// The gun shots: set-up of every kind and of the copies, and the routines' rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/app/app_flags.h"
#include "engine/platform/sprite_list.h"
#include "player/player_shots.h"
#include "tests/support/player_fixture.h"
#include "world/effects/effect_family41.h"

namespace {

using ShotTest = PlayerTest;

// Packs both speeds into one word, vy in the high half and vx in the low. The mask keeps the sign
// bits of a negative vx out of vy's half: Param(3072, -1536) is 0xFA000C00.
u32 Param(i32 vx, i32 vy) {
    return (static_cast<u32>(vy) << 16) | (static_cast<u32>(vx) & 0xFFFFu);
}

struct SetUpRow {
    TypeId kind;
    i32 size;
    i32 slot;
    // The right and bottom values name the last pixel, so {0, 224, 31, 255} is a cell of 32 by 32.
    RECT source;
    // Top left corner of the picture for a shot at (100, 200): a 32-pixel cell centred there
    // starts at (84, 184), a 16-pixel one at (92, 192).
    POINT dest;
    i32 life;
    i32 word4;
    i32 word5;
};

TEST_F(ShotTest, SetUpOfEachKind) {
    const std::vector<SetUpRow> rows = {
        {kGunShotLinked11, 16, 1, {0, 224, 31, 255}, {84, 184}, 1, 0, 0},
        {kGunShotLinkedPair, 16, 1, {0, 224, 31, 255}, {84, 184}, 1, 0, 0},
        {kGunShotSplit, 12, 0, {96, 408, 119, 431}, {88, 188}, 1, 0, 0},
        {kGunShotTrail, 10, 1, {256, 208, 271, 223}, {92, 192}, 1, 0, 0},
        {kGunShotSwing7, 16, 1, {128, 224, 159, 255}, {84, 184}, 1, 200, 0},
        {kGunShotSwing6, 16, 1, {128, 224, 159, 255}, {84, 184}, 1, 200, 0},
        {kGunShotCurve, 10, 1, {288, 192, 303, 207}, {92, 192}, 1, 0, 0},
        {kGunShotHoming, 12, 1, {256, 224, 271, 239}, {92, 192}, 1, 0, 0},
        {kGunShotStraight, 16, 1, {192, 224, 223, 255}, {84, 184}, 1, 0, 0},
        {kGunShotAccelerate, 12, 0, {120, 504, 143, 527}, {84, 184}, 1, 64, 0},
        {kGunShotPierce, 12, 1, {256, 240, 271, 255}, {92, 192}, -1, 64, 0},
        {kGunShotHomingSpeed8, 10, 1, {256, 224, 271, 239}, {92, 192}, 1, 256, 0},
        {kGunShotHomingSpeed16, 10, 1, {160, 192, 175, 207}, {92, 192}, 1, 512, 0},
        {kGunShotHomingSpeed12, 10, 1, {256, 208, 271, 223}, {92, 192}, 1, 384, 0},
    };
    for (const SetUpRow& r : rows) {
        SetUp();
        theWorld.m_playerY = 200;
        theWorld.m_frameCount = 15;  // the curve shot makes no steps at set-up
        CPlayerShot* s = AddShot(100, 200, r.kind, Param(512, 256));
        const std::string what = std::to_string(r.kind);
        ShotWork w(*s);
        EXPECT_EQ(s->m_size, r.size) << what;
        EXPECT_EQ(s->m_hittable, 1) << what;
        EXPECT_EQ(s->m_life, r.life) << what;
        EXPECT_EQ(w.m_vx, 512) << what;
        EXPECT_EQ(w.m_vy, 256) << what;
        // Positions are kept in 1/256 pixel, so x 100 is 25600 and y 200 is 51200. The curve shot
        // keeps its height as an offset from the ship's line instead, which is 0 here.
        EXPECT_EQ(w.m_fx, 25600) << what;
        EXPECT_EQ(w.m_fy, r.kind == kGunShotCurve ? 0 : 51200) << what;
        EXPECT_EQ(s->m_work[4], r.word4) << what;
        EXPECT_EQ(s->m_work[5], r.word5) << what;
        EXPECT_EQ(s->m_sprite->slot, r.slot) << what;
        EXPECT_EQ(s->m_sprite->src, r.source) << what;
        EXPECT_EQ(s->m_sprite->destX, r.dest.x) << what;
        EXPECT_EQ(s->m_sprite->destY, r.dest.y) << what;
        EXPECT_EQ(s->m_sprite->visible, 1) << what;
        EXPECT_EQ(s->m_x, 100);
        EXPECT_EQ(s->m_y, 200);
    }
}

// A shot set up on the ship's line has swing 0 and takes its cell from vy: 128 going down, 64
// going up. One set up off the line has swing 15 and, in these cases, the opposite cell: below the
// ship and going down it shows 64.
TEST_F(ShotTest, SwingPictureBySideAndSlant) {
    struct SwingCase {
        i32 y;
        i32 vy;
        i32 swing;
        i32 left;
    };
    const std::vector<SwingCase> cases = {
        {200, 256, 0, 128}, {200, -256, 0, 64}, {210, 256, 15, 64}, {190, -256, 15, 128}};
    for (const SwingCase& c : cases) {
        SetUp();
        theWorld.m_playerY = 200;
        CPlayerShot* s = AddShot(100, c.y, kGunShotSwing7, Param(2560, c.vy));
        EXPECT_EQ(ShotWork(*s).m_swing, c.swing) << "y " << c.y << " vy " << c.vy;
        EXPECT_EQ(s->m_sprite->src.left, c.left) << "y " << c.y << " vy " << c.vy;
        EXPECT_EQ(s->m_sprite->src.right, c.left + 31);
    }
}

// A zero parameter makes a copy, which gets its direction from two random draws. The speed belongs
// to the kind: 3072 is 12 pixels a frame for the split shot, 2048 is 8 for the curve shot.
TEST_F(ShotTest, CopiesDrawTheirVelocityAndStartNotHittable) {
    struct CopyCase {
        TypeId kind;
        i32 length;
        i32 left;
    };
    for (const CopyCase& c :
         {CopyCase{kGunShotSplit, 3072, 96}, CopyCase{kGunShotCurve, 2048, 288}}) {
        SetUp();
        // Peeked before the shot is added, because set-up uses up these same two numbers.
        const std::vector<i32> draws = PeekDraws(2);
        CPlayerShot* s = AddShot(300, 100, c.kind, 0);
        ShotWork w(*s);
        EXPECT_EQ(Draws(), 2u);
        EXPECT_EQ(s->m_hittable, 0);
        EXPECT_EQ(w.m_copyAge, 1);
        EXPECT_EQ(s->m_sprite->src.left, c.left);
        // The direction of the two draws, vx first, at the copy's speed.
        const i32 rawX = (draws[0] & 0xFFFF) - 32767;
        const i32 rawY = (draws[1] & 0xFFFF) - 32767;
        EXPECT_EQ(w.m_vx < 0, rawX < 0);
        EXPECT_EQ(w.m_vy < 0, rawY < 0);
        const i64 length2 = static_cast<i64>(w.m_vx) * w.m_vx + static_cast<i64>(w.m_vy) * w.m_vy;
        // The tables' sines are 255 for 1.
        EXPECT_NEAR(std::sqrt(static_cast<double>(length2)), c.length * 255.0 / 256.0, 16.0);
        // Hittable from its fourth frame.
        std::vector<u8> hittable;
        // The copy's age is already 1 after set-up, so the third update is its fourth frame.
        for (int i = 0; i < 4; ++i) {
            theWorld.m_playerShotList.Update();
            hittable.push_back(s->m_hittable);
        }
        EXPECT_EQ(hittable, (std::vector<u8>{0, 0, 1, 1}));
    }
}

// The second cell lies one cell width to the right: 24 pixels for the split shot (96, 120), 16 for
// the curve shot (288, 304), 32 for the others. The picture flips on each step, so two steps bring
// the first one back.
TEST_F(ShotTest, PicturesAlternateBetweenTwoCells) {
    struct CellCase {
        TypeId kind;
        i32 first;
        i32 second;
        i32 third;
    };
    const std::vector<CellCase> cases = {
        {kGunShotLinked11, 0, 32, 0},      {kGunShotSplit, 96, 120, 96},
        {kGunShotSwing6, 128, 160, 128},   {kGunShotCurve, 288, 304, 288},
        {kGunShotStraight, 192, 224, 192},
    };
    for (const CellCase& c : cases) {
        SetUp();
        theWorld.m_playerY = 200;
        CPlayerShot* s = AddShot(100, 200, c.kind, Param(256, 0));
        EXPECT_EQ(s->m_sprite->src.left, c.first);
        Step();
        EXPECT_EQ(s->m_sprite->src.left, c.second) << c.kind;
        Step();
        EXPECT_EQ(s->m_sprite->src.left, c.third) << c.kind;
    }
}

// A linked pair: `a` first, then its partner `b` (at the list's head, so updated first).
struct Pair {
    CPlayerShot* a;
    CPlayerShot* b;
};

// Links the two by hand. `a` moves 1 pixel a frame from (100, 200); `b` starts 20 pixels lower, at
// the x and speed the test picks.
Pair AddPair(i32 bx, i32 bvx) {
    CPlayerShot* a =
        theWorld.m_playerShotList.Add(MakeSpawnRecord(100, 200, kGunShotLinkedPair, Param(256, 0)));
    CPlayerShot* b =
        theWorld.m_playerShotList.Add(MakeSpawnRecord(bx, 220, kGunShotLinkedPair, Param(bvx, 0)));
    // Partners hold each other's handle, not a pointer, and 0 stands for no partner. ShotWork is a
    // view, so writing through a temporary one changes the shot itself.
    ShotWork(*a).m_partner = static_cast<i32>(b->Handle());
    ShotWork(*b).m_partner = static_cast<i32>(a->Handle());
    // One of the two starts hidden, so that the pair enters its turns with opposite flags.
    b->m_hittable = 0;
    return {a, b};
}

TEST_F(ShotTest, PairTakesTurnsAtBeingHittable) {
    const Pair p = AddPair(100, 256);
    for (int i = 0; i < 4; ++i) {
        Step();
        EXPECT_NE(p.a->m_hittable, p.b->m_hittable);
    }
    // This flag overrides the turns: neither shot may be hittable while it is set.
    theWorld.m_progress.Set(kProgUntouchable);
    Step();
    EXPECT_EQ(p.a->m_hittable, 0);
    EXPECT_EQ(p.b->m_hittable, 0);
}

// Up to age 5 the loss of a partner just clears the link. From age 6 the survivor ends too and
// leaves one debris effect at its own place.
TEST_F(ShotTest, ShotDownPartnerBreaksTheSurvivorFromItsSixthFrame) {
    for (const int age : {5, 6, 9}) {
        SetUp();
        const Pair p = AddPair(100, 256);
        // Stops one frame short, so that the next step is the one with the tested age. `b` is
        // updated before `a`, so its end and the answer of `a` fall in that same step.
        Step(age - 1);
        p.b->m_life = 0;
        // Drops what was spawned on the way, so that the debris count covers the last step alone.
        ClearSpawns();
        Step();
        EXPECT_EQ(p.b->m_alive, 0);
        const std::vector<PlayerSpawn> debris = SpawnsOf(kEffectDebris);
        if (age >= 6) {
            EXPECT_EQ(p.a->m_alive, 0) << "age " << age;
            ASSERT_EQ(debris.size(), 1u);
            EXPECT_EQ(debris[0].x, p.a->m_x);
            EXPECT_EQ(debris[0].y, 200);
            EXPECT_TRUE(debris[0].pointer);
            EXPECT_EQ(debris[0].pair, (POINT{2, 0}));
        } else {
            EXPECT_EQ(p.a->m_alive, 1) << "age " << age;
            EXPECT_EQ(ShotWork(*p.a).m_partner, 0);
            EXPECT_TRUE(debris.empty());
        }
    }
}

// Both partners leave after the sixth frame, so age does not explain the difference. It is the
// place: a partner that ends at x 656 still breaks the survivor, one that ends at 660 is
// forgotten.
TEST_F(ShotTest, PartnerThatLeftOnTheRightOrWasFreedIsForgotten) {
    struct LeaveCase {
        i32 bx;
        int steps;  // the step on which the partner leaves the field
        bool debris;
    };
    // 5 pixels a frame: from 601 the partner leaves at x 656, from 600 at x 660.
    for (const LeaveCase& c : {LeaveCase{601, 11, true}, LeaveCase{600, 12, false}}) {
        SetUp();
        const Pair p = AddPair(c.bx, 1280);
        Step(c.steps - 1);
        EXPECT_EQ(p.b->m_alive, 1);
        Step();
        EXPECT_EQ(p.b->m_alive, 0);
        EXPECT_EQ(p.a->m_alive, c.debris ? 0 : 1) << "from " << c.bx;
        EXPECT_EQ(SpawnsOf(kEffectDebris).size(), c.debris ? 1u : 0u) << "from " << c.bx;
    }
    SetUp();
    const Pair p = AddPair(100, 256);
    Step(8);
    // Freed directly, `b` keeps its life, so `a` finds a partner that is gone but was not shot
    // down. After eight steps its age would have allowed a break-up.
    p.b->m_alive = 0;
    Step();
    EXPECT_EQ(p.a->m_alive, 1);
    EXPECT_EQ(ShotWork(*p.a).m_partner, 0);
    EXPECT_TRUE(SpawnsOf(kEffectDebris).empty());
}

// Each step takes 256 off vy while that much is left. The last 40 is less than one such step and
// stays, so the shot keeps a slight slope.
TEST_F(ShotTest, LinkedShotsLevelOff) {
    CPlayerShot* s = AddShot(100, 200, kGunShotLinkedPair, Param(3328, 1064));
    std::vector<i32> vys;
    for (int i = 0; i < 5; ++i) {
        Step();
        vys.push_back(ShotWork(*s).m_vy);
    }
    EXPECT_EQ(vys, (std::vector<i32>{808, 552, 296, 40, 40}));
}

// The fired shot takes its height from the ship at every step, and 4096 carries it 16 pixels to
// the right. The copy keeps the height and speed it was set up with.
TEST_F(ShotTest, SplitShotRidesTheShipsLineAndItsCopyDoesNot) {
    theWorld.m_playerY = 200;
    CPlayerShot* fired = AddShot(116, 200, kGunShotSplit, Param(4096, 0));
    CPlayerShot* copy = AddShot(116, 200, kGunShotSplit, 0);
    const i32 copyVy = ShotWork(*copy).m_vy;
    theWorld.m_playerY = 250;
    Step();
    EXPECT_EQ(fired->m_y, 250);
    EXPECT_EQ(fired->m_x, 132);
    // The shift rounds down: a copyVy of -100 would give 51100 >> 8, which is 199.
    EXPECT_EQ(copy->m_y, (200 * 256 + copyVy) >> 8);
}

TEST_F(ShotTest, SwingWidensEveryFifteenFrames) {
    theWorld.m_playerY = 200;
    CPlayerShot* s = AddShot(100, 201, kGunShotSwing6, Param(0, 1024));
    struct SwingRow {
        int step;
        i32 vy;
        i32 y;
    };
    // The heights follow from the running sum: 201 * 256 + 1021 = 52477, or 204 in whole pixels,
    // and the next 1009 makes it 53486, or 208. The speed changes sign between steps 15 and 16,
    // where the shot turns back.
    const std::vector<SwingRow> rows = {{1, 1021, 204}, {2, 1009, 208}, {10, 514, 233},
                                        {14, 91, 237},  {15, 25, 237},  {16, -86, 237}};
    for (const SwingRow& r : rows) {
        // Steps() is the number of steps already made, so the rows must stay in rising order.
        Step(r.step - Steps());
        EXPECT_EQ(ShotWork(*s).m_vy, r.vy) << "step " << r.step;
        EXPECT_EQ(s->m_y, r.y) << "step " << r.step;
    }
    EXPECT_EQ(ShotWork(*s).m_swing, 14);
}

// Set-up runs 15 - (frame % 16) steps at once. At 12 pixels a step, frame 0 gives 15 steps and x
// 116 + 180 = 296, frame 7 gives 8 steps and x 212, and frames 15 and 31 give none.
TEST_F(ShotTest, CurvePreStepsBySixteenthFrame) {
    struct CurveCase {
        u32 frame;
        POINT at;
        i32 vy;
        i32 fy;
    };
    const std::vector<CurveCase> cases = {
        {0, {296, 193}, 1477, -1547},
        {7, {212, 169}, -153, -7881},
        {15, {116, 200}, -1536, 0},
        {31, {116, 200}, -1536, 0},
    };
    for (const CurveCase& c : cases) {
        SetUp();
        theWorld.m_playerY = 200;
        theWorld.m_frameCount = c.frame;
        CPlayerShot* s = AddShot(116, 200, kGunShotCurve, Param(3072, -1536));
        EXPECT_EQ(s->m_x, c.at.x) << "frame " << c.frame;
        // The height is the ship's line plus fy in whole pixels, rounded down: -1547 >> 8 is -7,
        // hence 193, and -7881 >> 8 is -31, hence 169.
        EXPECT_EQ(s->m_y, c.at.y) << "frame " << c.frame;
        EXPECT_EQ(ShotWork(*s).m_vy, c.vy) << "frame " << c.frame;
        EXPECT_EQ(ShotWork(*s).m_fy, c.fy) << "frame " << c.frame;
        EXPECT_EQ(s->m_sprite->destX, c.at.x - 8);
        EXPECT_EQ(s->m_sprite->destY, c.at.y - 8);
    }
}

TEST_F(ShotTest, CurveFollowsTheShipsLine) {
    theWorld.m_playerY = 200;
    theWorld.m_frameCount = 15;
    CPlayerShot* s = AddShot(116, 200, kGunShotCurve, Param(3072, -1536));
    // Moving the ship after the shot is fired shows that the offset is added to the line as it is
    // now, not as it was at set-up.
    theWorld.m_playerY = 300;
    Step();
    // One step from the line: vy -1536 + 0, so 6 pixels above the ship.
    EXPECT_EQ(s->m_y, 294);
    EXPECT_EQ(s->m_x, 128);
}

struct SpeedRow {
    int age;
    i32 vx;
    i32 vy;
};

// Velocity is untouched up to age 3. Then four steps add 640 to vx and 512 to vy each: 1024 + 4 *
// 640 = 3584 and -2048 + 4 * 512 = 0.
TEST_F(ShotTest, AcceleratingShotLevelsOffOverAgesFourToSeven) {
    CPlayerShot* s = AddShot(100, 240, kGunShotAccelerate, Param(1024, -2048));
    const std::vector<SpeedRow> rows = {{1, 1024, -2048}, {3, 1024, -2048}, {4, 1664, -1536},
                                        {5, 2304, -1024}, {6, 2944, -512},  {7, 3584, 0},
                                        {8, 3584, 0},     {9, 3584, 0}};
    for (const SpeedRow& r : rows) {
        Step(r.age - Steps());
        EXPECT_EQ(ShotWork(*s).m_vx, r.vx) << "age " << r.age;
        EXPECT_EQ(ShotWork(*s).m_vy, r.vy) << "age " << r.age;
    }
    EXPECT_EQ(SpawnsOf(kEffectShotTrail17).size(), 9u);
}

// vy rises by 512 a step as for the accelerating shot, but over ages 2 to 5, while vx gains 768 a
// step: 1024 + 4 * 768 = 4096.
TEST_F(ShotTest, PiercingShotLevelsOffSoonerAndWaitsAfterAHit) {
    CPlayerShot* s = AddShot(100, 240, kGunShotPierce, Param(1024, -2048));
    const std::vector<SpeedRow> rows = {{1, 1024, -2048}, {2, 1792, -1536}, {3, 2560, -1024},
                                        {4, 3328, -512},  {5, 4096, 0},     {6, 4096, 0}};
    for (const SpeedRow& r : rows) {
        Step(r.age - Steps());
        EXPECT_EQ(ShotWork(*s).m_vx, r.vx) << "age " << r.age;
        EXPECT_EQ(ShotWork(*s).m_vy, r.vy) << "age " << r.age;
    }
    EXPECT_EQ(s->m_hittable, 1);
    // A hit sets its age to -3.
    ShotWork(*s).m_age = -3;
    std::vector<u8> hittable;
    // The age goes up by one a step, so from -3 it reaches 0 on the third step, where the shot can
    // hit again.
    for (int i = 0; i < 3; ++i) {
        Step();
        hittable.push_back(s->m_hittable);
    }
    EXPECT_EQ(hittable, (std::vector<u8>{0, 0, 1}));
    EXPECT_EQ(s->m_life, -1);
    // Six steps before the hit and three after it: the trail goes on while the shot waits.
    EXPECT_EQ(SpawnsOf(kEffectShotTrail18).size(), 9u);
}

// With the target straight to the right, the whole speed shows in vx and replaces the fired 2048
// within one step. The speeds are pixels a frame times 255, the tables' value for 1: 16 * 255 =
// 4080, and 10 * 255 = 2550 for kGunShotHoming.
TEST_F(ShotTest, HomingSpeedsByKind) {
    struct HomingCase {
        TypeId kind;
        i32 speed;
    };
    const std::vector<HomingCase> cases = {{kGunShotHomingSpeed16, 4080},
                                           {kGunShotHomingSpeed12, 3060},
                                           {kGunShotHomingSpeed8, 2040},
                                           {kGunShotHoming, 2550}};
    for (const HomingCase& c : cases) {
        SetUp();
        AddTarget(400, 200);
        CPlayerShot* s = AddShot(100, 200, c.kind, Param(2048, 0));
        Step();
        EXPECT_EQ(ShotWork(*s).m_vx, c.speed) << c.kind;
        EXPECT_EQ(ShotWork(*s).m_vy, 0) << c.kind;
        // Without a target the velocity stays.
        SetUp();
        s = AddShot(100, 200, c.kind, Param(2048, 100));
        Step();
        EXPECT_EQ(ShotWork(*s).m_vx, 2048) << c.kind;
        EXPECT_EQ(ShotWork(*s).m_vy, 100) << c.kind;
        // A target below turns the shot down.
        SetUp();
        AddTarget(100, 400);
        s = AddShot(100, 200, c.kind, Param(2048, 0));
        Step();
        EXPECT_GT(ShotWork(*s).m_vy, 0) << c.kind;
    }
}

// The two kinds leave different trail effects, so their counts do not mix.
TEST_F(ShotTest, HomingTrailsOnOddFrames) {
    AddShot(100, 200, kGunShotHomingSpeed12, Param(256, 0));
    AddShot(100, 200, kGunShotHoming, Param(256, 0));
    Step(4);
    const std::vector<PlayerSpawn> trails19 = SpawnsOf(kEffectShotTrail19);
    ASSERT_EQ(trails19.size(), 2u);
    EXPECT_EQ(trails19[0].step, 1);
    EXPECT_EQ(trails19[1].step, 3);
    EXPECT_EQ(trails19[0].param, kGunShotHomingSpeed12);
    EXPECT_EQ(SpawnsOf(kEffectShotTrail16).size(), 2u);
}

// The shot moves 10 pixels in this step, so a trail at 100 and not 110 was placed before the move.
TEST_F(ShotTest, TrailShotsLeaveTheirTrailBeforeTheyMove) {
    AddShot(100, 200, kGunShotTrail, Param(2560, 0));
    Step();
    const std::vector<PlayerSpawn> trails = SpawnsOf(kEffectShotTrail15);
    ASSERT_EQ(trails.size(), 1u);
    EXPECT_EQ(trails[0].x, 100);
}

struct EdgeCase {
    TypeId kind;
    i32 x;
    i32 y;
    bool lives;
};

// A shot ends once it is a margin beyond the 640 by 480 field: 16 pixels for the linked, straight,
// trail, split and swing kinds, 8 for the others here. So 655 lives and 656 ends, or 647 and 648.
// Swing and curve shots still live at x -1000.
TEST_F(ShotTest, EndMarginsByKind) {
    const std::vector<EdgeCase> cases = {
        {kGunShotLinked11, 655, 240, true},     {kGunShotLinked11, 656, 240, false},
        {kGunShotLinked11, -15, 240, true},     {kGunShotLinked11, -16, 240, false},
        {kGunShotLinked11, 300, 495, true},     {kGunShotLinked11, 300, 496, false},
        {kGunShotStraight, 655, 240, true},     {kGunShotStraight, 656, 240, false},
        {kGunShotTrail, 655, 240, true},        {kGunShotTrail, 656, 240, false},
        {kGunShotSplit, 655, 240, true},        {kGunShotSplit, 656, 240, false},
        {kGunShotHoming, 647, 240, true},       {kGunShotHoming, 648, 240, false},
        {kGunShotHoming, -7, 240, true},        {kGunShotHoming, -8, 240, false},
        {kGunShotAccelerate, 647, 240, true},   {kGunShotAccelerate, 648, 240, false},
        {kGunShotPierce, 647, 240, true},       {kGunShotPierce, 648, 240, false},
        {kGunShotHomingSpeed8, 647, 240, true}, {kGunShotHomingSpeed8, 300, 488, false},
        {kGunShotSwing7, 655, 240, true},       {kGunShotSwing7, 656, 240, false},
        {kGunShotSwing7, -1000, 240, true},     {kGunShotCurve, 647, 240, true},
        {kGunShotCurve, 648, 240, false},       {kGunShotCurve, -1000, 240, true},
    };
    for (const EdgeCase& c : cases) {
        SetUp();
        // The ship stands at the shot's height because a split shot jumps to the ship's line and a
        // curve shot measures from it; elsewhere they would be judged at another y.
        theWorld.m_playerY = c.y;
        theWorld.m_frameCount = 15;
        // A vy of 1 is far less than a pixel, so the shot is judged where it was placed. A
        // parameter of 0 would turn the split and curve shots into copies.
        CPlayerShot* s = AddShot(c.x, c.y, c.kind, Param(0, 1));
        Step();
        EXPECT_EQ(s->m_alive != 0, c.lives) << c.kind << " at " << c.x << ", " << c.y;
    }
}

// In mid-field no edge is near, so the end comes from the life of 0 alone. The piercing kind,
// which flies with life -1, is not in the list.
TEST_F(ShotTest, ShotsEndWhenTheirLifeIsUsedUp) {
    for (const TypeId kind :
         {kGunShotLinked11, kGunShotSplit, kGunShotTrail, kGunShotSwing7, kGunShotCurve,
          kGunShotHoming, kGunShotStraight, kGunShotAccelerate, kGunShotHomingSpeed16}) {
        SetUp();
        theWorld.m_playerY = 240;
        CPlayerShot* s = AddShot(300, 240, kind, Param(256, 0));
        // Must follow AddShot, since set-up writes the life itself.
        s->m_life = 0;
        Step();
        EXPECT_EQ(s->m_alive, 0) << kind;
    }
}

// A copy has a left limit, but far out: at 16 pixels a step it still lives at -2046 and is gone at
// -2062.
TEST_F(ShotTest, ACopyEndsFarOffTheFieldButAGunShotCurvesOn) {
    CPlayerShot* copy = AddShot(-2030, 240, kGunShotCurve, 0);
    // Replaces the random velocity from set-up, so that the path is known.
    ShotWork(*copy).m_vx = -4096;
    ShotWork(*copy).m_vy = 0;
    Step();
    EXPECT_EQ(copy->m_x, -2046);
    EXPECT_EQ(copy->m_alive, 1);
    Step();
    EXPECT_EQ(copy->m_alive, 0);
    // A copy beyond the right edge ends as a gun shot does.
    CPlayerShot* right = AddShot(660, 240, kGunShotCurve, 0);
    Step();
    EXPECT_EQ(right->m_alive, 0);
}

// Slow and in mid-field, the shot has no edge to reach, so its end on the first step comes from
// its kind.
TEST_F(ShotTest, AnUnknownKindOfTheFamilyEndsAtOnce) {
    CPlayerShot* s = AddShot(300, 240, 0x12000001, Param(256, 0));
    Step();
    EXPECT_EQ(s->m_alive, 0);
}

}  // namespace
