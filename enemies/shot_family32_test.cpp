// Items and the ring emitter.
#include "enemies/shot_family32.h"

#include <gtest/gtest.h>

#include <vector>

#include "enemies/enemy_shot_list.h"
#include "enemies/shot_family31.h"
#include "engine/app/game_world.h"
#include "tests/support/enemy_fixture.h"
#include "tests/support/spawn_log.h"

namespace {

using ItemTest = EnemyTest;

// The shot is set up as soon as this returns, so a test can check its fields before running a
// frame.
CEnemyShot* Item(i32 x, i32 y, TypeId kind, u32 param = 0) {
    return theWorld.m_enemyShotList.Add(MakeSpawnRecord(x, y, kind, param));
}

TEST_F(ItemTest, EachItemHasItsCell) {
    struct Case {
        TypeId kind;
        i32 left, top;
    };
    const Case table[] = {
        {kItemPlain, 0, 96},       {kItemSpeed, 0, 96},           {kItemExtraLife, 160, 96},
        {kItemKunMedal, 160, 160}, {kItemShouMedal, 160, 128},    {kItemGun2, 0, 32},
        {kItemGun3, 0, 64},        {kItemShouMedalFull, 160, 32}, {kItemBarrier, 0, 0},
    };
    for (const Case& c : table) {
        CEnemyShot* i = Item(300, 200, c.kind);
        EXPECT_EQ(i->m_sprite->src, (RECT{c.left, c.top, c.left + 31, c.top + 31}))
            << std::hex << c.kind;
        EXPECT_EQ(i->m_sprite->slot, 1);
        // The sprite is centred on the item: 300 - 16 = 284 across and 200 - 16 = 184 down.
        EXPECT_EQ(i->m_sprite->destX, 284);
        EXPECT_EQ(i->m_sprite->destY, 184);
        EXPECT_EQ(i->m_size, 24);
        EXPECT_EQ(i->m_hittable, 1);
        EXPECT_EQ(i->m_life, 1);
    }
    // No set-up for 0x3200000a to 0x3200000f: they end at once.
    CEnemyShot* none = Item(300, 200, 0x3200000a);
    RunFrames(1);
    EXPECT_EQ(none->m_alive, 0);
}

// Expected values for one start x; a leaves of 0 means the flight is not followed to its end.
struct ThrowCase {
    i32 x;
    i32 speed;   // at the set-up, 1/8 pixel a frame
    i32 x1;      // after the first update
    int leaves;  // the update on which it leaves on the left
};

// From x 300 the item gains 666 eighths in 36 updates, then reaches speed -16 on update 53 at 2930
// eighths. It must fall below -192, which takes 196 more updates of 16, hence 249.
TEST_F(ItemTest, ThrownRightThenDriftingLeftAtTwoPixelsAFrame) {
    const ThrowCase table[] = {
        {300, 36, 304, 249},  // 36/8 pixels a frame to the right at first
        {664, 0, 664, 353},   // only drifts left
        {700, -3, 699, 0},    // (664 - 700) / 10 toward zero
    };
    for (const ThrowCase& c : table) {
        // Each case gets a new world with the fixture set up again, so no item from the case
        // before is left in it.
        MakeFreshWorld();
        SetUp();
        CEnemyShot* i = Item(c.x, 200, kItemPlain);
        EXPECT_EQ(i->m_work[2], c.speed) << c.x;
        RunFrames(1);
        EXPECT_EQ(i->m_x, c.x1) << c.x;
        if (c.leaves == 0) continue;
        int n = 1;
        // The cap of 1000 turns an item that never leaves into a failed check instead of an
        // endless loop.
        while (i->m_alive != 0 && n < 1000) {
            RunFrames(1);
            ++n;
        }
        EXPECT_EQ(n, c.leaves) << c.x;
        EXPECT_EQ(i->m_work[2], -16);
    }
}

// Seventeen frames cover one whole cycle and the first step of the next, which shows that the cell
// returns to 0 and starts again.
TEST_F(ItemTest, CellPingPongsOverFiveCellsEverySixteenFrames) {
    CEnemyShot* i = Item(300, 200, kItemPlain);
    std::vector<i32> lefts;
    for (int n = 0; n < 17; ++n) {
        RunFrames(1);
        lefts.push_back(i->m_sprite->src.left);
    }
    EXPECT_EQ(lefts, (std::vector<i32>{32, 32, 64, 64, 96, 96, 128, 128, 96, 96, 64, 64, 32, 32, 0,
                                       0, 32}));
}

// After the first frame, high and low are each five pixels from their limits. Ten more frames
// therefore also show that they stop at 16 and 464 and do not overshoot.
TEST_F(ItemTest, ComesBackIntoTheFieldFromAboveAndBelow) {
    CEnemyShot* high = Item(300, 10, kItemPlain);
    CEnemyShot* low = Item(300, 470, kItemPlain);
    CEnemyShot* deep = Item(300, 600, kItemPlain);
    RunFrames(1);
    EXPECT_EQ(high->m_y, 11);
    EXPECT_EQ(low->m_y, 469);
    EXPECT_EQ(deep->m_y, 496);
    RunFrames(10);
    EXPECT_EQ(high->m_y, 16);
    EXPECT_EQ(low->m_y, 464);
}

// From x 100 the throw starts at 56 and the item leaves on update 227, well within the 400 frames
// run here. Losing the bonus takes it from 20 to 15.
TEST_F(ItemTest, OnlyAShouMedalThatLeavesLosesTheBonus) {
    struct Case {
        const char* what;
        TypeId kind;
        bool collected;
        u32 bonus;
    };
    const Case table[] = {
        {"SHOU medal leaves", kItemShouMedal, false, 15},
        {"SHOU medal collected", kItemShouMedal, true, 20},
        {"KUN medal leaves", kItemKunMedal, false, 20},
        {"SHOU medal with full gauge leaves", kItemShouMedalFull, false, 20},
    };
    for (const Case& c : table) {
        MakeFreshWorld();
        SetUp();
        theWorld.m_score.m_shouBonus = 20;
        CEnemyShot* i = Item(100, 200, c.kind);
        if (c.collected) {
            RunFrames(30);
            // A life of zero is what UpdateItem sees for a collected item: it ends by its last
            // return and never reaches the bonus loss.
            i->m_life = 0;
        }
        RunFrames(400);
        EXPECT_TRUE(LivingOf(theWorld.m_enemyShotList, c.kind).empty()) << c.what;
        EXPECT_EQ(theWorld.m_score.m_shouBonus, c.bonus) << c.what;
    }
}

using RingEmitterTest = EnemyTest;

// Clocks 1 to 15 have bit 16 clear and give 15 effects; 16 to 21 have it set and give 6 overlays.
// The fire count starts at 0 and reaches just 21, so no ring bullet is due.
TEST_F(RingEmitterTest, RidesOnItsParentWithADotEachFrame) {
    CEnemy* parent = AddKeptEnemy(320, 240);
    CEnemyShot* e = Item(0, 0, kItemRingEmitter, parent->Handle());
    EXPECT_EQ(e->m_hittable, 0);
    // The log opens after both objects are added, so it holds what the updates spawn and not the
    // emitter itself.
    ScopedSpawnLog log;
    RunFrames(21);
    EXPECT_EQ(e->m_x, 320);
    EXPECT_EQ(e->m_y, 240);
    // One dot a frame: effects, overlays while the clock has bit 16 (16 to 21).
    int effects = 0;
    int overlays = 0;
    for (const SpawnEntry& s : log.Entries()) {
        effects += s.typeId == kEffectShotSpark ? 1 : 0;
        overlays += s.typeId == kOverlaySparkFrames ? 1 : 0;
        EXPECT_LE(std::abs(s.x - 320) + std::abs(s.y - 240), 48);
    }
    EXPECT_EQ(effects, 15);
    EXPECT_EQ(overlays, 6);
    EXPECT_TRUE(ShotAddsOf(kBulletRing).empty());
}

// Starting the count at 421 skips the long wait. The third update has clock 3 and count 424, so
// the param carries 3 with the flag; eight frames later count 432 fires again.
TEST_F(RingEmitterTest, FiresFromItsFirstMultipleOf8) {
    CEnemy* parent = AddKeptEnemy(320, 240);
    Item(421, 0, kItemRingEmitter, parent->Handle());
    RunFrames(2);
    EXPECT_TRUE(ShotAddsOf(kBulletRing).empty());
    RunFrames(1);  // the counter reaches 424
    ASSERT_EQ(ShotAddsOf(kBulletRing).size(), 1u);
    EXPECT_EQ(ShotAddsOf(kBulletRing)[0].param, 3u | kRingSparkFlag);
    EXPECT_EQ(ShotAddsOf(kBulletRing)[0].x, 320);
    RunFrames(8);
    EXPECT_EQ(ShotAddsOf(kBulletRing).size(), 2u);
}

// Count 536 falls on the first update and 544 on the ninth. The thirteenth stops at 548, short of
// the next shot at 552, so exactly two rings are expected.
TEST_F(RingEmitterTest, TheFlagEndsAfterCount539AndAParentThatDiesStopsIt) {
    CEnemy* parent = AddKeptEnemy(320, 240);
    CEnemyShot* e = Item(535, 0, kItemRingEmitter, parent->Handle());
    RunFrames(13);  // counts 536 (flag) and 544 (no flag)
    const auto rings = ShotAddsOf(kBulletRing);
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_NE(rings[0].param & kRingSparkFlag, 0u);
    EXPECT_EQ(rings[1].param & kRingSparkFlag, 0u);
    parent->m_alive = 0;  // freed by the enemy list's pass before the emitter runs
    RunFrames(1);
    EXPECT_EQ(e->m_alive, 0);
    EXPECT_EQ(ShotAddsOf(kBulletRing).size(), 2u);
}

// What matters is whether the handle still resolves when the emitter runs. A parent ending in this
// frame's own pass does; one already marked dead before the frame does not.
TEST_F(RingEmitterTest, AParentThatEndsThisFrameGetsOneLastDotAFreedOneNone) {
    CEnemy* parent = AddKeptEnemy(320, 240);
    CEnemyShot* e = Item(0, 0, kItemRingEmitter, parent->Handle());
    // Swapping the update makes the parent end during its own turn, just before the emitter's.
    parent->m_update = &CGameObject::EndAtOnce;
    {
        ScopedSpawnLog log;
        RunFrames(1);  // the parent ends; the emitter still rides on it this frame
        EXPECT_EQ(e->m_alive, 0);
        ASSERT_EQ(log.Entries().size(), 1u);
        // The emitter's clock is 1 on this frame, so its one dot goes to the effect list.
        EXPECT_EQ(log.Entries()[0].typeId, kEffectShotSpark);
    }
    CEnemy* second = AddKeptEnemy(320, 240);
    CEnemyShot* orphan = Item(0, 0, kItemRingEmitter, second->Handle());
    second->m_alive = 0;
    {
        ScopedSpawnLog log;
        RunFrames(1);  // the parent is freed before the emitter runs
        EXPECT_EQ(orphan->m_alive, 0);
        EXPECT_TRUE(log.Entries().empty());
    }
    // A plain number as parent: nothing at all.
    CEnemyShot* numbered = Item(0, 0, kItemRingEmitter, 5);
    // A second log, opened after the add, so that the emitter's own spawn is not counted.
    ScopedSpawnLog none;
    RunFrames(1);
    EXPECT_EQ(numbered->m_alive, 0);
    EXPECT_TRUE(none.Entries().empty());
}

}  // namespace
