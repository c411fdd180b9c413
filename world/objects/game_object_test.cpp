// The shared routines and tests of the object base.
#include "world/objects/game_object.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/sprite_list.h"
#include "world/effects/effect_list.h"

namespace {

// An object with a sprite, in a list of its own.
struct Fixture {
    CEffectList list;
    // Must stay declared after list: members are initialised in declaration order, and this one is
    // made by calling list.Add.
    CEffect* object;
    Fixture() : object(list.Add(MakeSpawnRecord(0, 0, 0x4f000000))) {}
};

// The first object has zero coordinates, which equal the field defaults, so the second one, with a
// negative and a large coordinate, is what proves that the position is really copied from the
// record.
TEST(GameObjectTest, ConstructionTakesPositionTypeAndAHiddenSprite) {
    Fixture f;
    const CEffect& o = *f.object;
    EXPECT_EQ(o.m_x, 0);
    EXPECT_EQ(o.m_typeId, 0x4f000000u);
    EXPECT_EQ(o.m_alive, 1);
    EXPECT_EQ(o.m_hittable, 0);
    // The constructor only copies the owner from the record, so this holds because the record that
    // reaches it carries the list's own sprite list.
    EXPECT_EQ(o.m_ownerSprites, &f.list.Sprites());
    ASSERT_NE(o.m_sprite, nullptr);
    EXPECT_EQ(o.m_sprite->visible, 0);
    EXPECT_EQ(o.m_sprite->src, RECT{});
    // A routine is present even if no set-up chose one, because the field starts as EndAtOnce.
    EXPECT_NE(o.m_update, nullptr);

    CEffect* other = f.list.Add(MakeSpawnRecord(-7, 12345, 0x41000001, 99u));
    EXPECT_EQ(other->m_x, -7);
    EXPECT_EQ(other->m_y, 12345);
    EXPECT_EQ(f.list.Count(), 2);
}

// Each row is worked out from |dx| + |dy| against the reach of the two sizes. Rows come mostly in
// pairs, one exactly at the reach and one a single step beyond, so that an error of one in the
// comparison or in the rounding of the quarters shows up.
TEST(GameObjectTest, HitTestIsADiamondOfBothSizesLessAQuarterOfEach) {
    struct Case {
        u8 hittable;
        i32 x, y, size;     // the object
        i32 px, py, psize;  // the point tested against it
        bool hit;
    };
    const Case cases[] = {
        {1, 100, 100, 16, 112, 106, 8, true},    // 12 + 6 = 18: the edge
        {1, 100, 100, 16, 112, 107, 8, false},   // 19
        {1, 100, 100, 16, 82, 100, 8, true},     // 18 to the left
        {1, -100, -50, 16, -90, -58, 8, true},   // negative coordinates, 18
        {1, -100, -50, 16, -90, -59, 8, false},  // 19
        {1, 0, 0, 7, 5, 5, 5, true},             // odd sizes: reach 7 + 5 - 1 - 1 = 10
        {1, 0, 0, 7, -5, 6, 5, false},           // 11
        {1, 3, 3, 0, 3, 3, 0, true},             // size 0 hits only at the same point
        {1, 3, 3, 0, 4, 3, 0, false},
        {1, 3, 3, 0, 3, 2, 0, false},
        {1, 0, 0, 3, 6, 0, 3, true},  // 3 >> 2 = 0: reach 6
        {1, 0, 0, 3, 7, 0, 3, false},
        {0, 3, 3, 16, 3, 3, 16, false},  // not hittable: never, even at distance 0
    };
    Fixture f;
    // One object serves all rows; each row sets every field that HitTest reads, so no row depends
    // on the one before.
    for (const Case& c : cases) {
        f.object->m_hittable = c.hittable;
        f.object->m_x = c.x;
        f.object->m_y = c.y;
        f.object->m_size = c.size;
        EXPECT_EQ(f.object->HitTest(c.px, c.py, c.psize), c.hit)
            << "object (" << c.x << "," << c.y << ") size " << c.size << " against (" << c.px << ","
            << c.py << ") size " << c.psize;
    }
}

// With margin 0 the accepted range is 1 to 639 across and 1 to 479 down, so 0 is already outside.
// Margin 16 moves the limits to -15 and 655: -15 + 16 = 1 passes, -16 + 16 = 0 does not. The last
// row is outside on both axes.
TEST(GameObjectTest, IsOnScreenGrowsTheFieldByTheMargin) {
    struct Case {
        i32 x, y, margin;
        bool on;
    };
    const Case cases[] = {
        {0, 240, 0, false},   {1, 240, 0, true},     {639, 240, 0, true},   {640, 240, 0, false},
        {320, 0, 0, false},   {320, 1, 0, true},     {320, 479, 0, true},   {320, 480, 0, false},
        {-15, 240, 16, true}, {-16, 240, 16, false}, {655, 240, 16, true},  {656, 240, 16, false},
        {320, -31, 32, true}, {320, 511, 32, true},  {320, 512, 32, false}, {-1, -1, 0, false},
    };
    Fixture f;
    for (const Case& c : cases) {
        f.object->m_x = c.x;
        f.object->m_y = c.y;
        EXPECT_EQ(f.object->IsOnScreen(c.margin), c.on)
            << "(" << c.x << "," << c.y << ") margin " << c.margin;
    }
}

// The far edge is the destination plus right - left of the source, and has to reach at least 1. A
// cell of 160 to 191 therefore counts as 31 wide: at -30 it ends at 1 and is on, at -31 it ends at
// 0 and is off.
TEST(GameObjectTest, IsSpriteOnScreenUsesTheSourceSize) {
    struct Case {
        i32 destX, destY;
        RECT src;
        bool on;
    };
    const Case cases[] = {
        {639, 0, {0, 0, 32, 32}, true},
        {640, 0, {0, 0, 32, 32}, false},
        {-31, 0, {0, 0, 32, 32}, true},  // -31 + 32 = 1
        {-32, 0, {0, 0, 32, 32}, false},
        {-30, 0, {160, 0, 191, 31}, true},  // a cell given by its pitch: 31 wide
        {-31, 0, {160, 0, 191, 31}, false},
        {0, 479, {0, 0, 5, 5}, true},
        {0, 480, {0, 0, 5, 5}, false},
        {0, -4, {0, 0, 5, 5}, true},
        {0, -5, {0, 0, 5, 5}, false},
        {-1, 0, {0, 0, 0, 16}, false},  // no width
    };
    Fixture f;
    for (const Case& c : cases) {
        f.object->m_sprite->destX = c.destX;
        f.object->m_sprite->destY = c.destY;
        f.object->m_sprite->src = c.src;
        EXPECT_EQ(f.object->IsSpriteOnScreen(), c.on)
            << "dest (" << c.destX << "," << c.destY << ") src " << c.src.left << "," << c.src.top
            << "," << c.src.right << "," << c.src.bottom;
    }
}

// Starting at 3, the calls see 3, 2 and 1 and return true, then see 0 and return false, so three
// updates are survived.
TEST(GameObjectTest, CountdownSurvivesItsCountAndDiesAtTheNextUpdate) {
    struct Case {
        i32 start;
        int survives;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {3, 3}, {40, 40}};
    Fixture f;
    for (const Case& c : cases) {
        f.object->m_work[0] = c.start;
        // The limit of 1000 in the loop ends the test with a failure instead of a hang if the
        // routine never returns false.
        int survived = 0;
        while (CGameObject::UpdateCountdown(f.object) && survived < 1000) ++survived;
        EXPECT_EQ(survived, c.survives) << "start " << c.start;
    }
    // A negative start is already past zero and only moves further away, so the object outlives
    // any practical number of updates.
    f.object->m_work[0] = -1;
    for (int i = 0; i < 10000; ++i) ASSERT_TRUE(CGameObject::UpdateCountdown(f.object));
}

// The cell (left edge) and visibility after each update, until the routine ends.
struct StripStep {
    i32 left;
    u8 visible;
};
// Records only updates that returned true; the one that ends the animation leaves no entry. The
// limit of 100 stops a routine that never ends.
std::vector<StripStep> RunStrip(CGameObject* o) {
    std::vector<StripStep> steps;
    while (CGameObject::UpdateStripAnimation(o) && steps.size() < 100) {
        steps.push_back({o->m_sprite->src.left, o->m_sprite->visible});
    }
    return steps;
}

// Three updates for each of five cells make fifteen. The sixteenth takes the cell count to 0 and
// ends before the rectangle moves.
TEST(GameObjectTest, StripAnimationShowsEachCellForItsUpdatesAndStepsByThePitch) {
    Fixture f;
    CGameObject* o = f.object;
    o->m_work[0] = 3;
    o->m_work[1] = 5;
    o->m_sprite->src = RECT{160, 0, 191, 31};
    const std::vector<StripStep> steps = RunStrip(o);
    ASSERT_EQ(steps.size(), 15u);  // dies at the sixteenth update
    for (size_t i = 0; i < steps.size(); ++i) {
        // The integer division groups the updates in threes: i = 0 to 2 expect 160, 3 to 5 expect
        // 192, and 12 to 14 expect 288.
        EXPECT_EQ(steps[i].left, 160 + 32 * static_cast<i32>(i / 3)) << "update " << i + 1;
        EXPECT_EQ(steps[i].visible, 1) << "update " << i + 1;
    }
    // Both edges move by the same step, so the cell keeps its width after all the moves.
    EXPECT_EQ(o->m_sprite->src.right - o->m_sprite->src.left, 31);

    // One update per cell, two cells: each shown once, dies at the third update.
    o->m_work[0] = 1;
    o->m_work[1] = 2;
    // The first run left 1 here. With one update per cell that would equal m_work[0], and the very
    // first update would step on and skip the first cell.
    o->m_work[4] = 0;
    o->m_sprite->src = RECT{0, 0, 15, 15};
    const std::vector<StripStep> fast = RunStrip(o);
    ASSERT_EQ(fast.size(), 2u);
    EXPECT_EQ(fast[0].left, 0);
    EXPECT_EQ(fast[1].left, 16);
}

// Blinking must not disturb the stepping. With two updates per cell every cell is shown once and
// hidden once, and the edge moves by 7 + 1 = 8. The seventh update ends the animation before it
// reaches the blink counter.
TEST(GameObjectTest, StripAnimationBlinksEveryOtherUpdateWhenAsked) {
    Fixture f;
    CGameObject* o = f.object;
    o->m_work[0] = 2;
    o->m_work[1] = 3;
    o->m_work[2] = 1;
    o->m_sprite->src = RECT{0, 0, 7, 7};
    const std::vector<StripStep> steps = RunStrip(o);
    ASSERT_EQ(steps.size(), 6u);
    const u8 visible[] = {1, 0, 1, 0, 1, 0};
    const i32 left[] = {0, 0, 8, 8, 16, 16};
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].visible, visible[i]) << "update " << i + 1;
        EXPECT_EQ(steps[i].left, left[i]) << "update " << i + 1;
    }
}

}  // namespace
