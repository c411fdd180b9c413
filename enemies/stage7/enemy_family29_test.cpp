// The stage-7 enemies: set-up, destruction, the swinging enemy, the mid boss
// and its parts, the warp turret, leaders and followers, the mirror partner,
// the gunship, the rotating formations with their tasks, the shutter and the
// wave carrier.
#include "enemies/stage7/enemy_family29.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "enemies/collision_judge.h"
#include "enemies/enemy_list.h"
#include "enemies/shot_family31.h"
#include "engine/app/game_world.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/tasks/stage_controllers.h"
#include "flow/tasks/task_family61.h"
#include "tests/support/enemy_fixture.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_family49.h"
#include "world/objects/object_handles.h"

namespace {

using Family29Test = EnemyTest;

// The tests that count whole volleys pass this to SetLevel; the mid boss test, for one, then
// expects all 48 shots of six parts with eight spokes each.
constexpr i32 kAlwaysFires = 2000;
constexpr TypeId kPlainBullet = 0x31000001;
constexpr TypeId kAltBullet = 0x31000003;

// The slot's address travels as the spawn param. The caller's slot has to live only until Add
// returns, because the follower copies it during set-up.
CEnemy* AddWithSlot(i32 x, i32 y, TypeId kind, const FormationSlot& slot) {
    return theWorld.m_enemyList.Add(MakeSpawnRecord(x, y, kind, &slot));
}

// The result follows list order, which for pieces added by one object is the order it added them;
// tests rely on this when they index the result. It is a snapshot, so take it again after running
// frames that may add or end objects.
std::vector<const CGameObject*> Living(TypeId kind) {
    return EnemyTest::LivingOf(theWorld.m_enemyList, kind);
}

// No frame runs here, so each row shows the state that set-up alone leaves. All the enemies share
// one world because none of them acts yet.
TEST_F(Family29Test, SetUpOfTheSmallKinds) {
    struct Case {
        TypeId kind;
        i32 x, y;
        u32 param;
        i32 size, life, shotValue;
        u8 hittable, visible;
        RECT src;
        // The first six work words. Several hold the start position in the kind's own units: the
        // gunship at (10, 300) starts with 80 and 2400, eight times its coordinates, and the
        // faller at y 100 with 3200, 32 times.
        i32 work[6];
    };
    // The two gunship rows differ only in y. At 300 the last word is 1 and at 240 it is 0, so the
    // middle line counts as the upper side. The carrier also appears twice, because param 1 sets
    // its words 3 and 4 and changes nothing else.
    const Case cases[] = {
        {0x29000001, 600, 100, 400, 24, 80, 896, 1, 1, {0, 0, 47, 47}, {0, -16, 0, 400, 0, 0}},
        {0x29000002, 600, 240, 1, 96, 3200, 0, 1, 1, {240, 0, 431, 191}, {0, 0, 0, -200, 1, 0}},
        {0x29000004, 600, 100, 0, 24, 3, 0, 1, 1, {0, 48, 47, 95}, {0, 16, 0, 0, 0, 0}},
        {0x29000005, 300, 100, 0, 24, 40, 0, 0, 0, {0, 96, 47, 143}, {}},
        {0x29000006, 600, 100, 0, 24, 1, 0, 1, 1, {192, 48, 239, 95}, {}},
        {0x2900000c, 600, 100, 0, 24, 140, 1088, 1, 1, {0, 192, 47, 239}, {0, 600, 100, 0, 0, 0}},
        {0x2900000d, 600, 100, 77, 24, -1, 0, 1, 1, {192, 0, 239, 47}, {77, 0, 0, 0, 0, 0}},
        {0x2900000e, 10, 300, 0, 48, 512, 1024, 1, 1, {96, 0, 191, 95}, {0, 80, 2400, 64, 0, 1}},
        {0x2900000e, 10, 240, 0, 48, 512, 1024, 1, 1, {96, 0, 191, 95}, {0, 80, 1920, 64, 0, 0}},
        {0x29000011, 600, 100, 0, 48, 512, 0, 1, 1, {416, 336, 431, 431}, {0, 16, -2, 0, 0, 0}},
        {0x29000012, 600, 100, 5, 48, 640, 0, 1, 1, {0, 240, 95, 335}, {0, 5, 0, 0, 0, 0}},
        {0x29000013, 600, 100, 0, 48, 60, 0, 1, 1, {96, 240, 191, 335}, {0, 3200, 0, 0, 0, 0}},
        {0x29000014,
         600,
         100,
         0xfffffff8u,
         24,
         40,
         896,
         1,
         1,
         {288, 288, 335, 335},
         {0, -8, 0, 0, 0, 0}},
        {0x29000015, 700, 240, 0, 72, 3600, 0, 1, 1, {96, 96, 239, 239}, {0, 0, -8, 0, 0, 0}},
        {0x29000015, 700, 240, 1, 72, 3600, 0, 1, 1, {96, 96, 239, 239}, {0, 0, -8, 130, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.kind << " param " << c.param);
        const CEnemy* e = AddEnemy(c.x, c.y, c.kind, c.param);
        EXPECT_EQ(e->m_size, c.size);
        EXPECT_EQ(e->m_life, c.life);
        EXPECT_EQ(e->m_shotValue, c.shotValue);
        EXPECT_EQ(e->m_hittable, c.hittable);
        EXPECT_EQ(e->m_sprite->visible, c.visible);
        EXPECT_EQ(e->m_sprite->src, c.src);
        // The sprite is placed by its corner while the enemy is placed by its centre, so a
        // swinging enemy at x 600 with size 24 draws from 576. Size is thus half the picture's
        // height for these kinds.
        EXPECT_EQ(e->m_sprite->destX, c.x - c.size);
        EXPECT_EQ(e->m_sprite->destY, c.y - c.size);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(e->m_work[i], c.work[i]) << "word " << i;
        // EndAtOnce is the routine an id gets when set-up has no case for it, so this catches a
        // kind that has its row but no routine.
        EXPECT_NE(e->m_update, &CGameObject::EndAtOnce);
    }
}

TEST_F(Family29Test, SetUpOfPartsLeadersFollowersAndPieces) {
    const CEnemy* boss = AddKeptEnemy(300, 200);
    // For a part, x and y are the offset from the boss, not a place on the screen. Word 0 keeps
    // the boss's handle and drops to 0 once the part detaches.
    const CEnemy* part = AddEnemy(-96, 0, kEnemyMidBossPart, boss->Handle());
    EXPECT_EQ(std::vector<i32>(part->m_work, part->m_work + 3),
              (std::vector<i32>{static_cast<i32>(boss->Handle()), -96, 0}));
    EXPECT_EQ(part->m_sprite->src, (RECT{48, 0, 71, 23}));

    // A leader: x 664, 180 hit points, its picture at (640, y - 24).
    const CEnemy* leader = AddEnemy(0, 200, 0x29000009, 0x3ff);
    EXPECT_EQ(leader->m_x, 664);
    EXPECT_EQ(leader->m_life, 180);
    EXPECT_EQ(leader->m_sprite->destX, 640);
    EXPECT_EQ(leader->m_sprite->destY, 176);
    EXPECT_EQ(std::vector<i32>(leader->m_work, leader->m_work + 4),
              (std::vector<i32>{3, 0, -8, 0}));

    // Followers copy the slot; a plain number gives layout 0 and no leader.
    FormationSlot slot{4, -40, boss->Handle()};
    const CEnemy* f = AddWithSlot(-64, 240, 0x2900000a, slot);
    // Clearing the slot after the follower has been added shows that its words are a copy and do
    // not follow the caller's record.
    slot = FormationSlot{};
    EXPECT_EQ(std::vector<i32>(f->m_work, f->m_work + 6),
              (std::vector<i32>{4, -40, static_cast<i32>(boss->Handle()), 0, 0, 0}));
    EXPECT_EQ(f->m_life, 20);
    const CEnemy* plain = AddEnemy(100, 240, 0x2900000a, 1234);
    EXPECT_EQ(std::vector<i32>(plain->m_work, plain->m_work + 3), (std::vector<i32>{0, 0, 0}));
    const CEnemy* carried = AddEnemy(100, 240, kEnemyCarrierFollower, 5);
    EXPECT_EQ(carried->m_life, 20);
    EXPECT_EQ(carried->m_shotValue, 1024);

    // Ring pieces: radius |24x - 84|, angle 1800 on one side, two cells.
    struct RingCase {
        i32 x;
        i32 radius, angle;
        RECT src;
    };
    const RingCase rings[] = {
        {0, 84, 1800, {432, 408, 455, 431}}, {1, 60, 1800, {432, 408, 455, 431}},
        {2, 36, 1800, {456, 408, 479, 431}}, {3, 12, 1800, {456, 408, 479, 431}},
        {4, 12, 0, {456, 408, 479, 431}},    {7, 84, 0, {456, 408, 479, 431}}};
    // The piece number gives both the distance and the side. Piece 3 gets |72 - 84| = 12 at angle
    // 1800 and piece 4 gets |96 - 84| = 12 at angle 0, so the two stand opposite each other next
    // to the centre.
    for (const RingCase& c : rings) {
        const CEnemy* p = AddEnemy(c.x, 0, kEnemyRingChild, 9);
        EXPECT_EQ(p->m_work[1], c.radius) << c.x;
        EXPECT_EQ(p->m_work[2], c.angle) << c.x;
        EXPECT_EQ(p->m_sprite->src, c.src) << c.x;
        // The piece's x is a number and not a position, so the sprite starts at 0 - 24 whichever
        // piece it is; the task's place comes in only when the piece updates.
        EXPECT_EQ(p->m_sprite->destX, -24);
        EXPECT_EQ(p->m_life, -1);
    }
    // Grid pieces: size 4n + 8, angle lag 320 a row, cells by n.
    struct GridCase {
        i32 x, y;
        i32 size;
        RECT src;
    };
    const GridCase grids[] = {{0, 0, 8, {192, 240, 239, 287}},
                              {1, 2, 12, {192, 288, 239, 335}},
                              {2, 6, 16, {240, 240, 287, 287}},
                              {3, 1, 20, {240, 288, 287, 335}},
                              {4, 3, 24, {288, 240, 335, 287}}};
    // For grid pieces x is the column n and y the row. Column 4 gives size 4 * 4 + 8 = 24, and row
    // 6 gives a lag of 6 * 320 = 1920.
    for (const GridCase& c : grids) {
        const CEnemy* p = AddEnemy(c.x, c.y, kEnemyGridChild, 9);
        EXPECT_EQ(p->m_size, c.size) << c.x;
        EXPECT_EQ(p->m_work[1], c.x);
        EXPECT_EQ(p->m_work[2], 320 * c.y);
        EXPECT_EQ(p->m_sprite->src, c.src) << c.x;
        EXPECT_EQ(p->m_sprite->destY, -24);
        EXPECT_EQ(p->m_shotValue, 1344);
    }
}

// Kind bytes 0 and 0x22..0xff, and ids of the family with other bits, get
// no routine; the row read stays inside the table (the sanitizer build).
TEST_F(Family29Test, IdsWithoutARoutineEndOnTheirFirstUpdate) {
    std::vector<TypeId> ids = {0x29000000, 0x29000101, 0x29010005};
    // The loop takes in 0x29000022 although it has a name: that id is what an arm boss part turns
    // into, and adding it as a new enemy sets no routine.
    for (u32 k = 0x22; k <= 0xff; ++k) ids.push_back(0x29000000 | k);
    for (TypeId id : ids) {
        CEnemy* e = AddEnemy(300, 200, id, 0);
        EXPECT_EQ(e->m_update, &CGameObject::EndAtOnce) << std::hex << id;
    }
    // The first frame ends the enemies and the second takes them off the list, so one frame would
    // not be enough for a count of 0.
    RunFrames(2);
    EXPECT_EQ(theWorld.m_enemyList.Count(), 0);
}

// Kinds that test life 0 first end in the frame after the judge's
// destruction without moving, drawing or adding anything.
TEST_F(Family29Test, TestFirstKindsEndWithoutActing) {
    struct Case {
        TypeId kind;
        i32 x, y;
        u32 param;
    };
    const Case cases[] = {
        {0x29000001, 600, 100, 400}, {0x29000004, 600, 100, 0}, {0x29000005, 300, 100, 0},
        {0x29000006, 600, 100, 0},   {0x29000008, 0, 100, 0},   {0x2900000c, 400, 200, 0},
        {0x2900000e, 10, 100, 0},    {0x29000013, 300, 100, 0}, {0x29000014, 600, 240, 0},
    };
    for (const Case& c : cases) {
        // Each kind gets a new world, so that objects, draws and recorded adds of the case before
        // cannot be counted against it. The ship and the level are set after this step for the
        // same reason.
        MakeFreshWorld();
        SetUp();
        SetShip(100, 240);
        // With the level this high, a kind that got as far as its firing step on the last frame
        // would show up as a recorded shot.
        SetLevel(kAlwaysFires);
        SCOPED_TRACE(testing::Message() << std::hex << c.kind);
        CEnemy* e = AddEnemy(c.x, c.y, c.kind, c.param);
        // One normal frame comes first, so the kind has already done its first-frame work; the
        // circling enemy has added its partner by then. Only what happens on the ending frame is
        // measured below.
        RunFrames(1);
        const i32 x = e->m_x;
        const i32 y = e->m_y;
        // As the judge leaves a destroyed enemy (its burst or explosion aside).
        e->m_life = 0;
        e->m_hittable = 0;
        ClearAdds();
        ClearShotAdds();
        const u64 draws = Draws();
        RunFrames(1);
        EXPECT_EQ(e->m_alive, 0);
        EXPECT_EQ(e->m_x, x);
        EXPECT_EQ(e->m_y, y);
        // The partner's explosion makes its own draw.
        EXPECT_EQ(Draws() - draws, c.kind == kEnemyCirclingEnemy ? 1u : 0u);
        EXPECT_TRUE(ShotAdds().empty());
        EXPECT_TRUE(AddsTo(kListEnemy).empty());
        EXPECT_TRUE(AddsTo(kListTask).empty());
        // The circling enemy's partner explodes as it ends; nothing else appears.
        const std::vector<SpawnEntry> effects = AddsTo(kListEffect);
        // The partner stands behind the circling enemy in the list, so it sees the end in the same
        // pass and explodes in that same frame.
        if (c.kind == kEnemyCirclingEnemy) {
            ASSERT_EQ(effects.size(), 1u);
            EXPECT_EQ(effects[0].typeId, kEffectExplosion);
        } else {
            EXPECT_TRUE(effects.empty());
        }
    }
}

// Kinds whose steps place the test act first: their own burst, the faller,
// the wreck.
TEST_F(Family29Test, PartOrderedKindsActOnTheirDestruction) {
    struct Case {
        TypeId kind;
        i32 x, y;
        u32 param;
        u8 list;
        TypeId added;
        i32 addX, addY;
        u32 addParam;
    };
    // The param of a burst is the size of the enemy that ended, 48 for the shutter turret and 72
    // for the carrier, as in the set-up table.
    const Case cases[] = {
        {kEnemyShutterTurret, 600, 200, 0, kListTask, kTaskExplosionBurst, 596, 200, 48},
        {kEnemySplitter, 400, 200, 0, kListEnemy, kEnemyFaller, 396, 200, 0},
        {kEnemyWaveCarrier, 700, 240, 0, kListTask, kTaskExplosionBurst, 684, 240, 72},
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        SetUp();
        SCOPED_TRACE(testing::Message() << std::hex << c.kind);
        CEnemy* e = AddEnemy(c.x, c.y, c.kind, c.param);
        RunFrames(1);
        DestroyEnemy(*e, 0x12ff0000);
        ClearAdds();
        RunFrames(1);
        EXPECT_EQ(e->m_alive, 0);
        std::vector<SpawnEntry> adds = AddsTo(c.list, c.added);
        // The carrier's own burst has param 72, so dropping those with param 16 leaves exactly the
        // one add each case looks for.
        std::erase_if(adds, [](const SpawnEntry& a) {  // the followers' bursts
            return a.typeId == kTaskExplosionBurst && a.param == 16;
        });
        ASSERT_EQ(adds.size(), 1u);
        EXPECT_EQ(adds[0].x, c.addX);
        EXPECT_EQ(adds[0].y, c.addY);
        EXPECT_EQ(adds[0].param, c.addParam);
    }

    // The mid boss ends into the wreck with its leave flag as the param.
    for (u32 leaves : {0u, 1u}) {
        MakeFreshWorld();
        SetUp();
        CEnemy* boss = AddEnemy(600, 240, kEnemySixPartMidBoss, leaves);
        RunFrames(2);
        DestroyEnemy(*boss, 0x12ff0000);
        ClearAdds();
        RunFrames(1);
        EXPECT_EQ(boss->m_alive, 0);
        const std::vector<SpawnEntry> wreck = AddsTo(kListEffect, kEffectSinkingWreck);
        ASSERT_EQ(wreck.size(), 1u);
        // 2 frames of moving, the leave flag's step skipped in the last.
        EXPECT_EQ(wreck[0].x, leaves != 0 ? 595 : 597);
        EXPECT_EQ(wreck[0].param, leaves);
        // Its parts detach in the same frame and start to fall.
        for (const CGameObject* p : Living(kEnemyMidBossPart)) {
            // Word 0 held the boss's handle. At 0 the part no longer follows anything, and since
            // it cannot be hit any more, shots pass a falling part.
            EXPECT_EQ(p->m_work[0], 0);
            EXPECT_EQ(p->m_hittable, 0);
        }
    }
}

// Word 0 is the clock and word 1 the x speed, both read after the frame. Each firing pause gives
// four shots 16 clocks apart, and the second group comes 256 after the first: 207 + 256 = 463.
TEST_F(Family29Test, SwingingEnemyFiresInItsSecondAndFourthPauseAndLeavesAtClock640) {
    SetShip(100, 240);
    SetLevel(640);
    CEnemy* e = AddEnemy(664, 120, kEnemySwingingEnemy, 400);
    std::vector<i32> shotClocks;
    i32 leftAt = 0;
    int frames = 0;
    // The frame limit turns an enemy that never ends into a failed expectation instead of a test
    // that hangs; the other loops over m_alive are bounded for the same reason.
    while (e->m_alive != 0 && frames < 3000) {
        const size_t before = ShotAdds().size();
        const i32 speedBefore = e->m_work[1];
        RunFrames(1);
        ++frames;
        for (size_t k = before; k < ShotAdds().size(); ++k) shotClocks.push_back(e->m_work[0]);
        // This is overwritten each time the speed leaves 0, so after the loop it holds the last
        // start, the one that takes the enemy off the screen.
        if (speedBefore == 0 && e->m_work[1] != 0) leftAt = e->m_work[0];
    }
    EXPECT_EQ(shotClocks, (std::vector<i32>{207, 223, 239, 255, 463, 479, 495, 511}));
    EXPECT_EQ(leftAt, 640);
    EXPECT_GE(e->m_x, 664);
}

// Entry k of xs is the position after frame k + 1. After 30 frames at 8 pixels the enemy is at 664
// - 240 = 424, and braking covers the other 56 down to 368. That fits a speed word of 16 half
// pixels that loses 1 a frame: 7 + 7 + 6 + 6 and so on to 1 + 1.
TEST_F(Family29Test, StopAndReturnBrakesToAStandAndLeavesFromFrame240) {
    CEnemy* e = AddEnemy(664, 200, kEnemyStopAndReturn, 0);
    std::vector<i32> xs;
    while (e->m_alive != 0 && xs.size() < 400) {
        RunFrames(1);
        xs.push_back(e->m_x);
    }
    ASSERT_GT(xs.size(), 260u);
    EXPECT_EQ(xs[29], 664 - 8 * 30);  // 8 pixels a frame for 30 frames
    EXPECT_EQ(xs[45], 368);           // braked to a stop by frame 46
    EXPECT_EQ(xs[238], 368);
    EXPECT_EQ(xs[239], 369);  // frame 240: away to the right
    EXPECT_GE(xs.back(), 664);
    EXPECT_TRUE(ShotAdds().empty());
}

// The angle grows by 60 a frame, so steps of 240 are four frames apart. From 120 at frame 240 it
// takes 14 more frames to reach 960, which gives frame 254, and the eighth shot at 2640 falls on
// frame 282.
TEST_F(Family29Test, CirclingEnemyFiresEightShotsOutwardInEachCircle) {
    SetShip(100, 240);
    SetLevel(kAlwaysFires);
    CEnemy* e = AddEnemy(400, 200, kEnemyCirclingEnemy, 0);
    std::vector<int> frames;
    // The run goes on well past the first circle to frame 490, and the expected list shows that no
    // further shot falls in that stretch.
    for (int frame = 1; frame <= 490 && e->m_alive != 0; ++frame) {
        const size_t before = ShotAddsOf(kAltBullet).size();
        RunFrames(1);
        if (ShotAddsOf(kAltBullet).size() != before) frames.push_back(frame);
    }
    // The first circle starts at frame 240 (angle 60, then 120 after its
    // step); the angle passes 960..2640 in steps of 240, one every 4 frames.
    EXPECT_EQ(frames, (std::vector<int>{254, 258, 262, 266, 270, 274, 278, 282}));
    EXPECT_TRUE(ShotAddsOf(kPlainBullet).empty());
}

// Each test starts with the boss added but not yet updated. Its parts do not exist until the first
// frame has run, so the tests that need them run one frame before anything else.
class MidBossTest : public Family29Test {
  protected:
    void SetUp() override {
        Family29Test::SetUp();
        SetShip(100, 240);
        SetLevel(kAlwaysFires);
        boss = AddEnemy(600, 240, kEnemySixPartMidBoss, 0);
    }
    // Puts the boss into mode m with its clock at 0 in the next frame.
    void StartMode(i32 m) {
        boss->m_work[midboss29::kMode] = m;
        // The boss steps the clock before it uses it, so -1 becomes 0 in the next frame. Starting
        // from 0 would skip whatever the attack does at clock 0, such as the first toggle of mode
        // 4.
        boss->m_work[midboss29::kModeClock] = -1;
    }
    CEnemy* boss = nullptr;
};

// The order matters beyond this test: others take the first part in the list to be the one at
// (-96, 0).
TEST_F(MidBossTest, AddsItsSixPartsInOrder) {
    RunFrames(1);
    std::vector<std::pair<i32, i32>> offsets;
    for (const SpawnEntry& a : AddsTo(kListEnemy, kEnemyMidBossPart)) {
        offsets.emplace_back(a.x, a.y);
        EXPECT_EQ(a.param, boss->Handle());
    }
    EXPECT_EQ(offsets, (std::vector<std::pair<i32, i32>>{
                           {-96, 0}, {54, -86}, {92, -48}, {-58, -90}, {96, 76}, {-22, 76}}));
    // Each part stands at its offset from the boss after its first update.
    const std::vector<const CGameObject*> parts = Living(kEnemyMidBossPart);
    // The parts are added behind the boss in the list and get their first update in the same
    // frame, after the boss has moved, so their offsets hold exactly against its new position.
    ASSERT_EQ(parts.size(), 6u);
    EXPECT_EQ(parts[0]->m_x, boss->m_x - 96);
    EXPECT_EQ(parts[1]->m_y, boss->m_y - 86);
}

// The mode clock starts at -200, so the first attack begins at frame 200. From then on an attack
// and its rest take 159 frames together: 200, 359, 518, 677.
TEST_F(MidBossTest, AttacksStartAtFrame200AndEvery159FramesWithOneDrawEach) {
    std::vector<std::pair<int, u64>> drawFrames;
    for (int frame = 1; frame <= 700; ++frame) {
        // Noting the mode before the frame keeps out draws made while an attack is running; only
        // the draw that leaves the rest state counts.
        const bool resting = boss->m_work[midboss29::kMode] == 0;
        const u64 before = Draws();
        // The value has to be peeked before the frame uses it up. Its two low bits pick the
        // attack, so a draw ending in binary 10 gives mode 3, and the result stays within 1 to 4.
        const i32 expected = (PeekDraws(1)[0] & 3) + 1;
        RunFrames(1);
        if (resting && Draws() != before) {
            drawFrames.emplace_back(frame, Draws() - before);
            EXPECT_EQ(boss->m_work[midboss29::kMode], expected);
            EXPECT_EQ(boss->m_work[midboss29::kModeClock], 0);
        }
    }
    EXPECT_EQ(drawFrames,
              (std::vector<std::pair<int, u64>>{{200, 1}, {359, 1}, {518, 1}, {677, 1}}));
}

TEST_F(MidBossTest, ModeThreeFiresOncePerPartAtClocksSetByItsOffset) {
    RunFrames(1);
    StartMode(3);
    ClearShotAdds();
    std::vector<i32> clocks;
    // 128 frames are one complete attack, clocks 0 to 127.
    for (int k = 0; k < 128; ++k) {
        const size_t before = ShotAdds().size();
        RunFrames(1);
        for (size_t i = before; i < ShotAdds().size(); ++i) {
            EXPECT_NE(ShotAdds()[i].typeId, kPlainBullet);
            if (ShotAdds()[i].typeId == kAltBullet) {
                clocks.push_back(boss->m_work[midboss29::kModeClock]);
            }
        }
    }
    std::sort(clocks.begin(), clocks.end());
    // Six parts give six different clocks, so the parts fire one after another and never two in
    // the same frame.
    EXPECT_EQ(clocks, (std::vector<i32>{66, 67, 77, 96, 105, 114}));
}

// The picture flips at shrinking intervals, 24, 20, 16, 12 and 8 clocks and then 4 each time, and
// the volley comes together with the last flip at 96.
TEST_F(MidBossTest, ModeFourTogglesThenFiresEightSpokesFromEachPart) {
    RunFrames(1);
    StartMode(4);
    ClearShotAdds();
    const CGameObject* part = Living(kEnemyMidBossPart)[0];
    // The top edge is read before the attack's first frame, so the flip at clock 0 is seen as a
    // change too.
    i32 top = part->m_sprite->src.top;
    std::vector<i32> toggles;
    std::vector<i32> shotClocks;
    for (int k = 0; k < 100; ++k) {
        const size_t before = ShotAdds().size();
        RunFrames(1);
        const i32 c = boss->m_work[midboss29::kModeClock];
        if (part->m_sprite->src.top != top) toggles.push_back(c);
        top = part->m_sprite->src.top;
        if (ShotAdds().size() != before) shotClocks.push_back(c);
        if (c == 96) {
            // Six parts with eight spokes each post 6 * 8 = 48 shots within this one frame.
            EXPECT_EQ(ShotAdds().size() - before, 48u);
        }
    }
    EXPECT_EQ(toggles, (std::vector<i32>{0, 24, 44, 60, 72, 80, 84, 88, 92, 96}));
    EXPECT_EQ(shotClocks, (std::vector<i32>{96}));
}

// Once the part has detached, word 1 is its fall clock t, and it moves t >> 2 pixels left and down
// each frame. It therefore hangs still for t 1 to 3, moves 1 pixel at t 4 and 2 at t 8, speeding
// up as it falls.
TEST_F(MidBossTest, ADestroyedPartFallsSheddingDebrisUntilY528) {
    RunFrames(1);
    CEnemy* part = const_cast<CEnemy*>(static_cast<const CEnemy*>(Living(kEnemyMidBossPart)[0]));
    DestroyEnemy(*part, 0x12ff0000);
    RunFrames(1);  // detaches
    EXPECT_EQ(part->m_work[0], 0);
    ClearAdds();
    int frames = 0;
    bool checked = false;
    while (part->m_alive != 0 && frames < 200) {
        const i32 x = part->m_x;
        const i32 y = part->m_y;
        // The part steps its clock before moving, so the value for the coming frame is one more
        // than the stored word. Position and draws are likewise taken beforehand, because the
        // debris appears where the part stood before its step.
        const i32 t = part->m_work[1] + 1;
        const std::vector<i32> d = PeekDraws(2);
        RunFrames(1);
        ++frames;
        if (part->m_alive == 0) break;
        EXPECT_EQ(part->m_x, x - (t >> 2));
        EXPECT_EQ(part->m_y, y + (t >> 2));
        if (t == 4 && !checked) {
            checked = true;
            std::vector<SpawnEntry> debris = AddsTo(kListEffect, kEffectDebris);
            ASSERT_EQ(debris.size(), 1u);
            EXPECT_EQ(debris[0].x, x);
            EXPECT_EQ(debris[0].y, y);
            const CGameObject* piece = LivingOf(theWorld.m_effectList, kEffectDebris).back();
            // Debris stores its velocity pair; vy came from the first draw.
            EXPECT_EQ(piece->m_work[1], (d[0] & 31) - 15);
            EXPECT_EQ(piece->m_work[0], (d[1] & 31) - 15);  // t & 4 set
        }
    }
    EXPECT_TRUE(checked);
    EXPECT_EQ(part->m_alive, 0);
    EXPECT_GE(part->m_y, 528);
    // One piece is thrown whenever the clock is a multiple of 4, so the whole-number quotient of
    // the frames gives the count; frames left over at the end add none.
    EXPECT_EQ(AddsTo(kListEffect, kEffectDebris).size(), static_cast<size_t>(frames / 4));
}

// Two ways to end are covered: losing all six parts, and old age. Both leave the same wreck.
TEST_F(MidBossTest, EndsIntoTheWreckWhenAloneOrAfter5400Frames) {
    RunFrames(1);
    for (const CGameObject* p : Living(kEnemyMidBossPart)) {
        DestroyEnemy(*const_cast<CEnemy*>(static_cast<const CEnemy*>(p)), 0x12ff0000);
    }
    int frames = 0;
    while (boss->m_alive != 0 && frames < 1000) {
        RunFrames(1);
        ++frames;
    }
    EXPECT_EQ(boss->m_alive, 0);
    EXPECT_EQ(theWorld.m_enemyList.Count(), 1);  // the boss, deleted on the next pass
    ASSERT_EQ(AddsTo(kListEffect, kEffectSinkingWreck).size(), 1u);
    // Hit points left over show that the boss ended because its parts were gone and not through
    // damage of its own.
    EXPECT_GT(boss->m_life, 0);

    // Undisturbed: attack 32 starts at frame 5288 and ends at 5416, the first
    // rest frame past 5400 is 5417.
    MakeFreshWorld();
    // The base class's SetUp is called by name because the fixture's own would add a second boss
    // to the new world.
    Family29Test::SetUp();
    SetShip(100, 240);
    CEnemy* old = AddEnemy(600, 240, kEnemySixPartMidBoss, 0);
    int end = 0;
    for (int frame = 1; frame <= 6000 && end == 0; ++frame) {
        RunFrames(1);
        if (old->m_alive == 0) end = frame;
    }
    // Attack 32, counted from 0, starts at 200 + 32 * 159 = 5288 and runs for 128 frames to 5416.
    // The age limit is tested only at rest, so an attack under way at frame 5400 is finished
    // first.
    EXPECT_EQ(end, 5417);
    EXPECT_EQ(AddsTo(kListEffect, kEffectSinkingWreck).size(), 1u);
}

// The turret repeats every 256 clocks: it can be hit from 48 and no longer from 160, so it is
// exposed for 112 frames each time. The third appearance has no closing entry because the turret
// ends instead.
TEST_F(Family29Test, WarpTurretShowsThreeTimesAndEndsAtClock672) {
    SetShip(100, 240);
    CEnemy* e = AddEnemy(300, 100, kEnemyWarpTurret, 0);
    std::vector<i32> hittableFrom, hittableTo;
    u8 was = e->m_hittable;
    int clock = 0;
    while (e->m_alive != 0 && clock < 1000) {
        const size_t shots = ShotAddsOf(kBulletCirclingHead).size();
        RunFrames(1);
        if (e->m_alive == 0) break;
        // Only changes are recorded, sorted by direction, so each list holds the clocks at which
        // the exposed state begins or ends.
        if (e->m_hittable != was) (e->m_hittable != 0 ? hittableFrom : hittableTo).push_back(clock);
        was = e->m_hittable;
        if (ShotAddsOf(kBulletCirclingHead).size() != shots) {
            // The shot comes at clock 80 of each 256-clock round, 32 clocks after the turret
            // becomes hittable: 80, 336 and 592, three in all.
            EXPECT_EQ(clock & 255, 80);
            EXPECT_EQ(ShotAddsOf(kBulletCirclingHead).back().velocity, (POINT{12, 0}));
            const CGameObject* b = LivingOf(theWorld.m_enemyShotList, kBulletCirclingHead).back();
            // Word 5 of the bullet depends on the half of the screen the turret stands in, 1 above
            // the middle line at y 240 and 0 on it or below.
            EXPECT_EQ(b->m_work[5], e->m_y < 240 ? 1 : 0);
        }
        ++clock;
    }
    EXPECT_EQ(hittableFrom, (std::vector<i32>{48, 304, 560}));
    EXPECT_EQ(hittableTo, (std::vector<i32>{160, 416}));
    EXPECT_EQ(clock, 671);  // its 672nd update ends it
    EXPECT_EQ(AddsTo(kListEffect, kEffectShowPiece).size(), 6u);
    EXPECT_EQ(AddsTo(kListEffect, kEffectHidePiece).size(), 6u);
    EXPECT_EQ(ShotAddsOf(kBulletCirclingHead).size(), 3u);
}

TEST_F(Family29Test, LeadersLayOutTheirFollowers) {
    struct Case {
        i32 layout, leaderY;
        size_t count;
        POINT first, last;
        i32 lastOffset;
    };
    // Layout 4 has places on five rows from y 48 to 432, 96 apart, on both sides. A leader at 200
    // is on none of these rows and adds all ten. At 240 or 432 it stands on a row and one place is
    // dropped; at 432 that is the last one, on the right, so the list ends at (-64, 432).
    const Case cases[] = {
        {1, 200, 8, {40, -24}, {600, -24}, 7},     {7, 200, 8, {40, 504}, {600, 504}, 7},
        {2, 200, 8, {664, 48}, {1357, 48}, 7},     {3, 200, 9, {664, 240}, {808, 384}, -90},
        {4, 200, 10, {-64, 48}, {704, 432}, -80},  {4, 240, 9, {-64, 48}, {704, 432}, -80},
        {4, 432, 9, {-64, 48}, {-64, 432}, -80},   {5, 200, 8, {320, -120}, {320, -960}, 0},
        {6, 200, 16, {680, 510}, {1240, -450}, 7}, {0, 200, 0, {}, {}, 0},
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        SetUp();
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " y " << c.leaderY);
        // A leader adds the kind one below its own id, so 0x29000009 gives followers 0x29000008.
        // By the same rule the leader 0x29000007 further down adds capture targets, 0x29000006.
        CEnemy* leader = AddEnemy(0, c.leaderY, 0x29000009, static_cast<u32>(c.layout << 8));
        RunFrames(1);
        const std::vector<SpawnEntry> adds = AddsTo(kListEnemy, 0x29000008);
        ASSERT_EQ(adds.size(), c.count);
        if (c.count == 0) continue;
        EXPECT_EQ(adds.front().x, c.first.x);
        EXPECT_EQ(adds.front().y, c.first.y);
        EXPECT_EQ(adds.back().x, c.last.x);
        EXPECT_EQ(adds.back().y, c.last.y);
        const std::vector<const CGameObject*> f = Living(0x29000008);
        ASSERT_EQ(f.size(), c.count);
        EXPECT_EQ(f.back()->m_work[follower29::kLayout], c.layout);
        EXPECT_EQ(f.back()->m_work[follower29::kLeader], static_cast<i32>(leader->Handle()));
        if (c.layout != 5 && c.layout != 6) {  // their patterns reuse the word
            EXPECT_EQ(f.back()->m_work[follower29::kOffset], c.lastOffset);
        }
    }
    // A leader 0x29000007 adds capture targets, which ignore the slot.
    MakeFreshWorld();
    SetUp();
    AddEnemy(0, 200, 0x29000007, 1 << 8);
    RunFrames(1);
    const std::vector<const CGameObject*> targets = Living(kEnemyCaptureTarget);
    ASSERT_EQ(targets.size(), 8u);
    EXPECT_EQ(targets[0]->m_x, 36);  // 40, then 4 to the left
    EXPECT_EQ(targets[0]->m_work[0], 0);
}

// The leader makes 16 steps of 8 pixels, 664 - 128 = 536, and then brakes by 7 + 6 + 5 + 4 + 3 + 2
// + 1 = 28 to 508. Leaving mirrors this: the speed grows by 1 a frame up to 16, which covers 136
// pixels and gives 372, and one more step gives 356.
TEST_F(Family29Test, LeaderStopsAtX508ByFrame23AndLeavesFromItsLeaveFrame) {
    CEnemy* leader = AddEnemy(0, 200, 0x29000008, 3 << 8);
    std::vector<i32> xs;
    for (int frame = 0; frame < 367 && leader->m_alive != 0; ++frame) {
        RunFrames(1);
        xs.push_back(leader->m_x);
    }
    ASSERT_EQ(xs.size(), 367u);
    EXPECT_EQ(xs[0], 656);
    EXPECT_EQ(xs[15], 536);
    EXPECT_EQ(xs[21], 509);
    EXPECT_EQ(xs[22], 508);
    EXPECT_EQ(xs[23], 508);
    EXPECT_EQ(xs[349], 508);
    EXPECT_EQ(xs[350], 507);  // leave frame 350
    EXPECT_EQ(xs[365], 508 - (1 + 16) * 16 / 2);
    EXPECT_EQ(xs[366], 356);  // at 16 pixels a frame
}

// Runs a leader of the layout with its followers; records per frame the
// first follower's position and clock and the shots posted.
struct FormationRun {
    std::vector<POINT> place;
    std::vector<i32> clock;
    std::vector<size_t> shots;
};

FormationRun RunFormation(EnemyTest& t, i32 layout, int frames, size_t member = 0) {
    FormationRun run;
    t.AddEnemy(0, 200, 0x29000009, static_cast<u32>(layout << 8));
    EnemyTest::RunFrames(1);
    // By now one frame has run, in which the leader added its followers and they made their own
    // first update, so entry 0 already includes one step.
    const CGameObject* f = EnemyTest::LivingOf(theWorld.m_enemyList, 0x29000008)[member];
    // The run stops early if the member ends, so the lists can be shorter than the frames asked
    // for; check the size before using high indices.
    for (int k = 0; k < frames && f->m_alive != 0; ++k) {
        run.place.push_back(POINT{f->m_x, f->m_y});
        run.clock.push_back(f->m_work[follower29::kClock]);
        const size_t before = t.ShotAdds().size();
        EnemyTest::RunFrames(1);
        run.shots.push_back(t.ShotAdds().size() - before);
    }
    return run;
}

// Each pattern gets its own world, since a formation left over from the block before would add its
// shots to the count. The ship and level are set again wherever the block looks at firing.
TEST_F(Family29Test, PatternsKeepTheirKeyNumbers) {
    SetShip(300, 240);
    SetLevel(kAlwaysFires);
    // Rows drop to y 87 or rise to 393 after 22 clock frames.
    {
        FormationRun r = RunFormation(*this, 1, 40);
        // The two row layouts mirror each other: one goes down from -24 to 87 and the other up
        // from 504 to 393, 111 pixels either way.
        EXPECT_EQ(r.place[22].y, 87);
        EXPECT_EQ(r.place[35].y, 87);
    }
    MakeFreshWorld();
    SetUp();
    SetShip(300, 240);
    SetLevel(kAlwaysFires);
    {
        FormationRun r = RunFormation(*this, 7, 40);
        EXPECT_EQ(r.place[22].y, 393);
    }
    // The U-turn holds still from clock 98 to 218 and fires once, at 188.
    MakeFreshWorld();
    SetUp();
    SetShip(300, 240);
    SetLevel(kAlwaysFires);
    {
        FormationRun r = RunFormation(*this, 2, 230);
        ASSERT_EQ(r.place.size(), 230u);
        for (int k = 98; k <= 218; ++k) {
            EXPECT_EQ(r.place[k].x, r.place[97].x) << k;
            EXPECT_EQ(r.place[k].y, r.place[97].y) << k;
        }
        EXPECT_TRUE(r.place[219].x != r.place[218].x || r.place[219].y != r.place[218].y);
        std::vector<i32> fired;
        for (size_t k = 0; k < r.shots.size(); ++k)
            if (r.shots[k] != 0) fired.push_back(r.clock[k]);
        EXPECT_EQ(r.shots[187], 8u);  // the whole line fires together
        EXPECT_EQ(fired, (std::vector<i32>{188}));
    }
    // The wedge's rows start moving 30 frames apart.
    MakeFreshWorld();
    SetUp();
    {
        AddEnemy(0, 200, 0x29000009, 3 << 8);
        // These are the first members of the wedge's four rows, whose starting x values lie 48
        // pixels apart. The slot's offset is the delay: 0, -30, -60 and -90 make the rows wait 0,
        // 30, 60 and 90 frames.
        const size_t members[] = {0, 1, 3, 5};
        const i32 x0[] = {664, 712, 760, 808};
        std::vector<int> started(4, -1);
        for (int frame = 0; frame <= 120; ++frame) {
            RunFrames(1);
            const std::vector<const CGameObject*> f = Living(0x29000008);
            ASSERT_EQ(f.size(), 9u);
            for (size_t i = 0; i < 4; ++i)
                if (started[i] < 0 && f[members[i]]->m_x != x0[i]) started[i] = frame;
        }
        EXPECT_EQ(started, (std::vector<int>{0, 30, 60, 90}));
    }
    // The loop column fires on odd clocks 211 to 231: eleven shots each.
    MakeFreshWorld();
    SetUp();
    SetShip(300, 240);
    SetLevel(kAlwaysFires);
    {
        FormationRun r = RunFormation(*this, 5, 260);
        std::vector<i32> fired;
        for (size_t k = 0; k < r.shots.size(); ++k)
            if (r.shots[k] != 0) fired.push_back(r.clock[k] + 1);
        EXPECT_EQ(fired, (std::vector<i32>{211, 213, 215, 217, 219, 221, 223, 225, 227, 229, 231}));
    }
}

TEST_F(Family29Test, FollowersBreakOffTowardTheShipWhenTheLeaderIsDestroyed) {
    SetShip(100, 240);
    CEnemy* leader = AddEnemy(0, 200, 0x29000009, 2 << 8);
    RunFrames(30);
    DestroyEnemy(*leader, 0x12ff0000);
    // The followers notice in the first frame after the destruction that their leader is gone.
    // They then set word kLeader to 0, which marks them as on their own, and take their course
    // once from the ship's place.
    RunFrames(1);
    const std::vector<const CGameObject*> f = Living(0x29000008);
    ASSERT_EQ(f.size(), 8u);
    for (const CGameObject* m : f) {
        EXPECT_EQ(m->m_work[follower29::kLeader], 0);
        const double vx = m->m_work[follower29::kSpeedX];
        const double vy = m->m_work[follower29::kSpeedY];
        // The speed is meant to be 8 pixels a frame, but both components are whole numbers, so the
        // length can be off by a fraction; hence the tolerance of 1.
        EXPECT_NEAR(std::hypot(vx, vy), 8.0, 1.0);
        const double dx = 100 - m->m_x;
        const double dy = 240 - m->m_y;
        // A positive dot product means that the velocity points to the ship's side. An exact
        // direction would be too strict after rounding.
        EXPECT_GT(vx * dx + vy * dy, 0.0);  // toward the ship
    }
    // They then fly straight until they leave the screen.
    RunFrames(200);
    EXPECT_TRUE(Living(0x29000008).empty());
}

TEST_F(Family29Test, MirrorPartnerSurvivesLasersAndExplodesWithItsPartner) {
    SetShip(100, 240);
    CEnemy* circler = AddEnemy(400, 200, kEnemyCirclingEnemy, 0);
    RunFrames(1);
    std::vector<const CGameObject*> partners = Living(kEnemyMirrorPartner);
    ASSERT_EQ(partners.size(), 1u);
    CEnemy* partner = const_cast<CEnemy*>(static_cast<const CEnemy*>(partners[0]));
    RunFrames(10);
    // Opposite its partner through the centre.
    EXPECT_EQ(partner->m_x, 2 * circler->m_work[1] - circler->m_x);
    EXPECT_EQ(partner->m_y, 2 * circler->m_work[2] - circler->m_y);
    LaserHit(partner);
    // A laser hit takes 64, so -1 becomes -65. The partner's update puts it back to -1, which
    // keeps its life below 0 and away from the value 0 that means destroyed.
    EXPECT_EQ(partner->m_life, -65);
    RunFrames(1);
    EXPECT_EQ(partner->m_life, -1);
    EXPECT_NE(partner->m_alive, 0);
    DestroyEnemy(*circler, 0x12ff0000);
    // The adds are cleared after the destruction, so the one explosion counted below is the
    // partner's, at the partner's own place.
    ClearAdds();
    RunFrames(1);
    EXPECT_EQ(circler->m_alive, 0);
    EXPECT_EQ(partner->m_alive, 0);
    const std::vector<SpawnEntry> boom = AddsTo(kListEffect, kEffectExplosion);
    ASSERT_EQ(boom.size(), 1u);
    EXPECT_EQ(boom[0].x, partner->m_x);
    EXPECT_EQ(boom[0].y, partner->m_y);
}

// Word 0 packs two things: the low four bits are the state, and the bits from 8 up count the
// circling shots. 261 is 0x105, the first such shot in state 5, and 1029 is 0x405, the fourth.
TEST_F(Family29Test, GunshipFiresByItsStates) {
    struct CircleShot {
        i32 w0, a, b, f;
    };
    for (i32 side : {0, 1}) {
        MakeFreshWorld();
        SetUp();
        // The ship stands far to the right of the gunship's whole path, so the line to it is
        // nearly level and turns above and below it are easy to tell apart.
        SetShip(2000, 240);
        SetLevel(kAlwaysFires);
        SCOPED_TRACE(testing::Message() << "side " << side);
        CEnemy* e = AddEnemy(0, side != 0 ? 380 : 100, kEnemyGunship, 0);
        std::vector<int> aimSides;
        size_t altShots = 0;
        std::vector<CircleShot> circles;
        for (int frame = 0; frame < 2000 && e->m_alive != 0; ++frame) {
            // The state is read before the frame, because the frame that fires may also move on to
            // the next state.
            const i32 state = e->m_work[0] & 15;
            const size_t before = ShotAdds().size();
            RunFrames(1);
            for (size_t k = before; k < ShotAdds().size(); ++k) {
                const ShotAdd& s = ShotAdds()[k];
                if (s.typeId == kPlainBullet) {
                    EXPECT_EQ(state, 1);
                    // Sign of the turn from the line to the ship: + above, - below.
                    const i64 cross =
                        i64{s.velocity.x} * (240 - s.y) - i64{s.velocity.y} * (2000 - s.x);
                    aimSides.push_back(cross > 0 ? 1 : -1);
                } else if (s.typeId == kAltBullet) {
                    EXPECT_EQ(state, 3);
                    ++altShots;
                } else if (s.typeId == kBulletCirclingHead) {
                    const CGameObject* b =
                        LivingOf(theWorld.m_enemyShotList, kBulletCirclingHead).back();
                    circles.push_back({e->m_work[0], s.velocity.x, s.velocity.y, b->m_work[5]});
                }
            }
        }
        ASSERT_EQ(aimSides.size(), 12u);
        for (size_t k = 0; k < 12; ++k) EXPECT_EQ(aimSides[k], k % 2 == 0 ? 1 : -1) << k;
        EXPECT_EQ(altShots, 8u);
        // Starting in the lower half mirrors the attack: the vertical speed changes sign and so
        // does the turn flag, while the horizontal speed and the order of the shots stay the same.
        const std::vector<CircleShot> expected =
            side == 0 ? std::vector<CircleShot>{{261, -8, -8, 0},
                                                {517, 8, 8, 1},
                                                {773, 8, 8, 1},
                                                {1029, -8, -8, 0}}
                      : std::vector<CircleShot>{
                            {261, -8, 8, 1}, {517, 8, -8, 0}, {773, 8, -8, 0}, {1029, -8, 8, 1}};
        ASSERT_EQ(circles.size(), 4u);
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(circles[k].w0, expected[k].w0);
            EXPECT_EQ(circles[k].a, expected[k].a);
            EXPECT_EQ(circles[k].b, expected[k].b);
            EXPECT_EQ(circles[k].f, expected[k].f);
        }
        EXPECT_EQ(e->m_alive, 0);
        EXPECT_GE(e->m_x, 688);
    }
}

// The pieces are enemies and the formation is a task. Pieces update before the task in a frame, so
// they work from the place and state the task had at the end of the frame before.
class FormationTaskTest : public Family29Test {
  protected:
    CGameObject* AddTask(TypeId kind, u32 param = 0) {
        return theWorld.m_taskList.Add(MakeSpawnRecord(200, 240, kind, param));
    }
    std::vector<CEnemy*> Pieces(TypeId kind) {
        std::vector<CEnemy*> out;
        for (const CGameObject* o : Living(kind))
            out.push_back(const_cast<CEnemy*>(static_cast<const CEnemy*>(o)));
        return out;
    }
};

TEST_F(FormationTaskTest, LaserHitsAddToTheTasksDamage) {
    CGameObject* ring = AddTask(kTaskRingFormation, 0);
    RunFrames(2);
    std::vector<CEnemy*> pieces = Pieces(kEnemyRingChild);
    ASSERT_EQ(pieces.size(), 8u);
    // On one line through the centre (200, 240) where the task stood when
    // they read it, 12 to 84 pixels to each side.
    EXPECT_EQ(pieces[3]->m_x, 188);
    EXPECT_EQ(pieces[0]->m_x, 116);
    EXPECT_EQ(pieces[2]->m_y, 240);
    // The task has moved on by the time the frame is over, so it is at 202 while its pieces are
    // still arranged around 200.
    EXPECT_EQ(ring->m_x, 202);
    // Ordinary shots leave the pieces and the task untouched.
    AimShot(pieces[2], 200);
    RunFrames(1);
    EXPECT_EQ(ring->m_work[2], 0);
    LaserHit(pieces[2]);
    LaserHit(pieces[5]);
    RunFrames(1);
    // Each laser hit passes on 64, so two pieces hit in one frame add up to 128 on the one task. A
    // piece keeps no damage of its own and goes back to -1.
    EXPECT_EQ(ring->m_work[2], 128);
    EXPECT_EQ(pieces[2]->m_life, -1);

    CGameObject* grid = AddTask(kTaskGridFormation);
    RunFrames(2);
    std::vector<CEnemy*> cells = Pieces(kEnemyGridChild);
    // The 35 cells are five columns of seven, listed column by column, which puts cell 8 in column
    // 1. Column 0 takes hits without passing them on, so the task's damage stays 0 after the first
    // hit.
    ASSERT_EQ(cells.size(), 35u);
    LaserHit(cells[0]);  // n = 0
    RunFrames(1);
    EXPECT_EQ(grid->m_work[2], 0);
    EXPECT_EQ(cells[0]->m_life, -1);
    LaserHit(cells[8]);  // column 1
    RunFrames(1);
    EXPECT_EQ(grid->m_work[2], 64);
}

TEST_F(FormationTaskTest, OnceWeakenedAnyHitBreaksTheFormation) {
    CGameObject* ring = AddTask(kTaskRingFormation, 0);
    RunFrames(2);
    std::vector<CEnemy*> pieces = Pieces(kEnemyRingChild);
    ASSERT_EQ(pieces.size(), 8u);
    // Five hits of 64 make 320, enough to weaken the ring. Word 2 of the task sums the damage and
    // word 3 is the weakened flag.
    for (int k = 0; k < 5; ++k) LaserHit(pieces[1]);
    RunFrames(1);  // 320 damage relayed; the task weakens after the pieces
    EXPECT_EQ(ring->m_work[3], 1);
    RunFrames(1);
    // The flag is set after the pieces have updated, so they see it one frame later. Their life
    // then goes from -1, which ordinary shots do not wear down, to 1, where a single hit destroys.
    for (const CEnemy* p : pieces) EXPECT_EQ(p->m_life, 1);
    AimShot(pieces[3], 1);
    ClearAdds();
    RunFrames(1);
    // The breaking piece's own explosion from the judge, then the four
    // pieces behind it in the list.
    EXPECT_EQ(AddsTo(kListEffect, kEffectExplosion).size(), 1u + 4u);
    EXPECT_EQ(AddsTo(kListEffect, kEffectDebris).size(), 4u);
    EXPECT_EQ(ring->m_alive, 0);
    for (const CEnemy* p : pieces) EXPECT_NE(p->m_alive, 0);
    ClearAdds();
    RunFrames(1);
    EXPECT_EQ(AddsTo(kListEffect, kEffectExplosion).size(), 8u);
    EXPECT_EQ(AddsTo(kListEffect, kEffectDebris).size(), 8u);
    for (const CEnemy* p : pieces) EXPECT_EQ(p->m_alive, 0);
}

TEST_F(FormationTaskTest, GridTipsFireOutwardWhenTheAngleIs2760) {
    SetShip(100, 240);
    SetLevel(kAlwaysFires);
    CGameObject* grid = AddTask(kTaskGridFormation);
    std::vector<i32> fireAngles;
    for (int frame = 0; frame < 260 && grid->m_alive != 0; ++frame) {
        // The angle is taken before the frame because the pieces fire from it before the task
        // turns further; read afterwards it would be one step too far.
        const i32 angle = grid->m_work[1];
        const size_t before = ShotAdds().size();
        RunFrames(1);
        for (size_t k = before; k < ShotAdds().size(); ++k) {
            EXPECT_NE(ShotAdds()[k].typeId, kPlainBullet);
            if (ShotAdds()[k].typeId == kAltBullet) fireAngles.push_back(angle);
        }
    }
    // Seven equal entries, one shot for each of the seven rows, all in the frame where the task's
    // angle is 2760.
    EXPECT_EQ(fireAngles, std::vector<i32>(7, 2760));
}

TEST_F(Family29Test, ShutterOpensFiveTimesFiresFiveShotsAndLeaves) {
    SetShip(100, 240);
    CEnemy* e = AddEnemy(680, 240, kEnemyShutterTurret, 0);
    std::vector<i32> widths;
    std::vector<int> shots;
    int leaving = 0;
    for (int frame = 1; frame <= 900 && e->m_alive != 0; ++frame) {
        const i32 x = e->m_x;
        const size_t before = ShotAddsOf(kBulletLance).size();
        RunFrames(1);
        if (ShotAddsOf(kBulletLance).size() != before) shots.push_back(frame);
        // The source rectangle includes its right edge, so 416 to 431 is 16 pixels wide. A width
        // is stored only when it changes, which checks the order of the pictures but not how long
        // each one stays.
        const i32 width = e->m_sprite->src.right - e->m_sprite->src.left + 1;
        if (widths.empty() || widths.back() != width) widths.push_back(width);
        // The turret drifts left at 2 pixels a frame when it enters, so a step of 3 to the right
        // can only be its departure. It comes 32 frames after the last shot at 736.
        if (leaving == 0 && e->m_x == x + 3) leaving = frame;
    }
    EXPECT_EQ(shots, (std::vector<int>{224, 352, 480, 608, 736}));
    EXPECT_EQ(ShotAddsOf(kBulletLance).size(), 5u);
    EXPECT_EQ(leaving, 768);
    // One turn opens from 16 to 96 in steps of 16, closes again, and then opens briefly to 48 and
    // closes. Five turns of 14 widths after the starting 16 make 71 entries.
    const std::vector<i32> turn = {32, 48, 64, 80, 96, 80, 64, 48, 32, 16, 32, 48, 32, 16};
    std::vector<i32> expected = {16};
    for (int k = 0; k < 5; ++k) expected.insert(expected.end(), turn.begin(), turn.end());
    EXPECT_EQ(widths, expected);
}

// Nothing shoots the carrier here, so it ends by its own count of waves. The frame limit is large
// because all 23 waves have to be launched first.
TEST_F(Family29Test, WaveCarrierLeftAloneLaunches23WavesThenBursts) {
    SetShip(100, 240);
    CEnemy* carrier = AddEnemy(700, 240, kEnemyWaveCarrier, 0);
    std::vector<size_t> waves;
    int frame = 0;
    while (carrier->m_alive != 0 && frame < 20000) {
        const size_t before = AddsTo(kListEnemy, kEnemyCarrierFollower).size();
        RunFrames(1);
        ++frame;
        const size_t added = AddsTo(kListEnemy, kEnemyCarrierFollower).size() - before;
        // A wave is taken to be all followers added within one frame; frames without adds leave no
        // entry.
        if (added != 0) waves.push_back(added);
    }
    ASSERT_EQ(waves.size(), 23u);
    EXPECT_EQ(std::vector<size_t>(waves.begin(), waves.begin() + 4),
              (std::vector<size_t>{16, 9, 8, 8}));
    // The carrier's burst, and one for each follower still held, the last
    // wave's on their first frame.
    const std::vector<SpawnEntry> bursts = AddsTo(kListTask, kTaskExplosionBurst);
    ASSERT_FALSE(bursts.empty());
    // The carrier updates ahead of its followers, so its burst is recorded first and can be told
    // by its param of 72, the carrier's size.
    EXPECT_EQ(bursts[0].param, 72u);
    size_t followerBursts = 0;
    for (const SpawnEntry& b : bursts) followerBursts += b.param == 16 ? 1 : 0;
    EXPECT_GE(followerBursts, waves.back());
    // Every burst but the carrier's has param 16, so no other object has contributed to the list.
    EXPECT_EQ(followerBursts + 1, bursts.size());
    EXPECT_TRUE(Living(kEnemyCarrierFollower).empty());
    EXPECT_EQ(TraceCount("score.OnEnemyDestroyed " + std::to_string(kEnemyWaveCarrier)), 0);
    // The whole trace is searched for lines that begin with the score call, whatever the kind:
    // neither the carrier nor any follower counts as destroyed when the carrier ends by itself.
    for (const std::string& s : trace)
        EXPECT_EQ(s.rfind("score.OnEnemyDestroyed", 0), std::string::npos);
}

}  // namespace
