// The stage-4 enemies: set-up, the cell cycle, timelines, destruction, the
// releasers, the two snakes and the swarm.
#include "enemies/stage4/enemy_family26.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "enemies/collision_judge.h"
#include "enemies/enemy_list.h"
#include "enemies/shot_family31.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/tasks/stage_controllers.h"
#include "tests/support/enemy_fixture.h"
#include "tests/support/spawn_log.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_family46.h"
#include "world/objects/call_trace.h"
#include "world/objects/object_handles.h"
#include "world/objects/world_digest.h"

namespace {

using Family26Test = EnemyTest;

// Level at which every roll fires, and at which none does.
constexpr i32 kAlwaysFires = 2000;
// A kind whose shot value is below 0 still fires at this level and draws nothing for it. The
// hopping gunner and the height follower rely on that below, so this level silences just the kinds
// that roll.
constexpr i32 kNeverFires = -3000;

// Every explosion and debris added, with the velocity pair its record points
// to (the lasers' own effects left out).
struct EffectAdd {
    TypeId typeId;
    i32 x, y;
    // Copied from the record inside the hook, so it can still be read after the spawn is over. It
    // stays zero when the record carries no pointer.
    POINT velocity;
};

// Takes over the global spawn hook for as long as it lives. The earlier hook is put back at the
// end but is not called meanwhile, so it hears nothing of the spawns made in between. Make one
// just before the frame to be studied: it then leaves out the effects of earlier hits and keeps
// the indices in adds simple.
class EffectRecorder {
  public:
    // The initialiser saves the earlier hook before the body overwrites the global pointer. The
    // lambda captures this, and the global points at a member, so the object must stay where it
    // was built.
    EffectRecorder() : m_previous(theSpawnHook) {
        m_hook = [this](u8 list, const SpawnRecord& r) {
            if (list != kListEffect) return;
            if (r.typeId != kEffectExplosion && r.typeId != kEffectDebris) return;
            const POINT* v = r.Pointer<POINT>();
            adds.push_back({r.typeId, r.x, r.y, v != nullptr ? *v : POINT{}});
        };
        theSpawnHook = &m_hook;
    }
    // Runs before m_hook is destroyed, so the global never points at a dead hook. Nested recorders
    // must end in reverse order, or an older one would put back a pointer to a hook that is gone.
    ~EffectRecorder() { theSpawnHook = m_previous; }
    // A copy would hold a lambda that still writes to the original's adds, and both destructors
    // would set the global hook.
    EffectRecorder(const EffectRecorder&) = delete;
    EffectRecorder& operator=(const EffectRecorder&) = delete;

    // In the order of spawning. The tests index it by position, such as 3 * i + j for the j-th
    // effect of the i-th segment.
    std::vector<EffectAdd> adds;

  private:
    SpawnHook m_hook;
    const SpawnHook* m_previous;
};

bool Visible(const CEnemy* e) { return e->m_sprite->visible != 0; }

// A freed enemy's handle: it no longer resolves.
u32 FreedHandle() {
    // The handle is read while the object still exists. Its update is then swapped for the one
    // that ends it, and two frames run before the check that the handle resolves to null.
    CEnemy* gone = EnemyTest::AddKeptEnemy(0, 0);
    const u32 handle = gone->Handle();
    gone->m_update = &CGameObject::EndAtOnce;
    EnemyTest::RunFrames(2);
    EXPECT_EQ(ResolveObject(handle), nullptr);
    return handle;
}

// The table holds the kinds whose set-up draws no random number, and no frame is run here, so the
// values are those of the set-up alone. The bouncer, the hopping gunner and the swarm member do
// draw and are checked after the table against peeked draws.
TEST_F(Family26Test, SetUpOfEveryKind) {
    struct Case {
        TypeId kind;
        u32 param;
        i32 life, shotValue;
        u8 hittable, visible;
        i32 srcX, srcY;
        i32 work[6];
    };
    // y 200 lies in the upper half, which decides the signs of the swerver's 96 and the swinger's
    // 24 in the table. The products x * 16, y * 8 and x * 64 are the start position in each kind's
    // own fraction of a pixel.
    constexpr i32 x = 400;
    constexpr i32 y = 200;
    // The top bit is set, so the word turns negative as an i32. The segment rows thus show that
    // the whole handle reaches the work word unchanged. It need not resolve, since nothing is
    // updated.
    const u32 head = 0x80010005u;  // any handle-like word
    // The sheet cell mostly follows from the kind number k: column (k - 1) % 10 times 48, block (k
    // - 1) / 10 times 192. Kind 0x14 is 20, so column 9 and block 1 give (432, 192). Kind 8 is the
    // exception in the table: it shares the cell (96, 192) with kind 0xd, and its regular place
    // (336, 0) goes to the swarm member, kind 0x18.
    const Case cases[] = {
        {0x26000002, 0, 1023, 896, 1, 1, 48, 0, {0, 4, 0, 0, 5, 0}},
        {0x26000003, 0, 1, 704, 1, 1, 96, 0, {0, x * 16, y * 8, 8, 96, 0}},
        {0x26000004, 0, 1, -896, 1, 1, 144, 0, {}},
        {0x26000005, 0, -1, 0, 1, 1, 192, 0, {0, 0, 20, 30, 0, 0}},
        {0x26000005, head, -1, 0, 1, 1, 192, 0, {static_cast<i32>(head), 0, 20, 30, 0, 0}},
        {0x26000006, 0, -1, -640, 0, 0, 240, 0, {0, 0, 20, 0, 0, 0}},
        {0x26000006, head, -1, -640, 1, 1, 240, 0, {static_cast<i32>(head), 0, 20, 0, 0, 0}},
        {0x26000007, 0, 100, 768, 1, 1, 288, 0, {0, 0, x * 8, -96, 6, 0}},
        {0x26000008, 0, 1, 0, 1, 1, 96, 192, {}},
        {0x2600000a, 0, 1, 768, 1, 0, 432, 0, {0, -480, 0, 0, 0, 0}},
        {0x2600000b, 0, 1, -2048, 1, 1, 0, 192, {}},
        {0x2600000c, 0, 100, -704, 1, 1, 48, 192, {0, 0, 4, 0, 0, 0}},
        {0x2600000c, 3, 100, -704, 0, 0, 48, 192, {0, 3, 4, 0, 0, 0}},
        {0x2600000d, 0, 1, 0, 1, 1, 96, 192, {}},
        {0x2600000e, 0, 1, 640, 1, 1, 144, 192, {0, -16, 0, 0, 0, 0}},
        {0x2600000e, 4, 1, 640, 0, 1, 144, 192, {0, -16, 0, 4, 0, 0}},
        {0x2600000f, 0, 1, 640, 1, 1, 192, 192, {0, 0, y * 8, 24, 0, 0}},
        {0x2600000f, 2, 1, 640, 0, 1, 192, 192, {0, 2, y * 8, 24, 0, 0}},
        {0x26000010, 0, 1, 704, 1, 1, 240, 192, {0, -3, 0, 0, 0, 0}},
        {0x26000011, 0, 120, 736, 1, 1, 288, 192, {0, -2, 0, 7, 0, 0}},
        {0x26000012, 0, 140, 800, 1, 1, 336, 192, {64, 4, 0, 3, 0, 0}},
        {0x26000013, 0, 1, 704, 1, 1, 384, 192, {0, -32, 0, 0, 0, 0}},
        {0x26000014, 0, 80, 0, 1, 1, 432, 192, {}},
        {0x26000015, static_cast<u32>(-64), 1, 0, 1, 1, 0, 384, {0, x * 64, -64, 0, 0, 0}},
        {0x26000016, 0, 120, -1024, 1, 1, 48, 384, {0, 96, 0, 0, 0, 0}},
        {0x26000017, 5, 120, 1408, 1, 1, 96, 384, {0, 5, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const u64 before = Draws();
        const CEnemy* e = AddEnemy(x, y, c.kind, c.param);
        ASSERT_NE(e, nullptr);
        SCOPED_TRACE(testing::Message() << std::hex << c.kind << " param " << c.param);
        EXPECT_EQ(e->m_size, 24);
        EXPECT_EQ(e->m_life, c.life);
        EXPECT_EQ(e->m_shotValue, c.shotValue);
        EXPECT_EQ(e->m_hittable, c.hittable);
        EXPECT_EQ(e->m_sprite->visible, c.visible);
        EXPECT_EQ(e->m_sprite->slot, 2);
        // The right and bottom edges lie 47 past the left and top, not 48: they name the last
        // pixel of the 48-pixel cell.
        EXPECT_EQ(e->m_sprite->src, (RECT{c.srcX, c.srcY, c.srcX + 47, c.srcY + 47}));
        // The enemy's position is its centre, while the sprite is placed by its top left corner,
        // one radius of 24 up and left.
        EXPECT_EQ(e->m_sprite->destX, x - 24);
        EXPECT_EQ(e->m_sprite->destY, y - 24);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(e->m_work[i], c.work[i]) << "word " << i;
        // A draw added to the set-up of one of these kinds would shift the random sequence for
        // everything that follows it.
        EXPECT_EQ(Draws(), before);
        EXPECT_NE(e->m_update, &CGameObject::EndAtOnce);
    }

    // The swerver's vertical speed and the swinger's sway by the spawn's half.
    EXPECT_EQ(AddEnemy(x, 240, kEnemySwerver)->m_work[4], -96);
    // y 240 itself counts as the lower half: the table's y 200 gave 96 and 24, and here both signs
    // are turned round.
    EXPECT_EQ(AddEnemy(x, 240, kEnemySwinger)->m_work[3], -24);

    // The bouncer draws its vertical direction.
    for (int k = 0; k < 4; ++k) {
        // The peek shows the coming draw without using it up, so it has to be taken before the
        // enemy is added. The count on the next line confirms that the set-up then takes exactly
        // that one.
        const i32 r = PeekDraws(1)[0];
        const u64 before = Draws();
        const CEnemy* e = AddEnemy(x, y, kEnemyBoxBouncer);
        EXPECT_EQ(Draws() - before, 1u);
        EXPECT_EQ(e->m_life, 1);
        EXPECT_EQ(e->m_shotValue, 704);
        EXPECT_EQ(e->m_sprite->src, (RECT{0, 0, 47, 47}));
        EXPECT_EQ(e->m_work[1], -6);
        // An odd draw sends it down the field at 2 pixels a frame, an even one up.
        EXPECT_EQ(e->m_work[2], r % 2 == 1 ? 2 : -2);
    }

    // The hopping gunner: the point, x first, divided toward zero.
    {
        const std::vector<i32> r = PeekDraws(2);
        const u64 before = Draws();
        const CEnemy* e = AddEnemy(x, y, kEnemyHoppingGunner);
        EXPECT_EQ(Draws() - before, 2u);
        EXPECT_EQ(e->m_life, 240);
        EXPECT_EQ(e->m_shotValue, -1024);
        EXPECT_EQ(e->m_sprite->src, (RECT{384, 0, 431, 47}));
        // A speed that covers the distance to the drawn point in 60 frames, less the remainder
        // dropped by the division. A draw giving 100 with x 400 yields -300 / 60 = -5.
        EXPECT_EQ(e->m_work[0], (r[0] % 580 - x) / 60);
        EXPECT_EQ(e->m_work[1], (r[1] % 480 - y) / 60);
        EXPECT_EQ(e->m_work[2], 0);
        EXPECT_EQ(e->m_work[3], 8);
    }
    // Truncation toward zero: a point 59 pixels to the left gives speed 0.
    {
        const CEnemy* probe = nullptr;
        for (int k = 0; k < 200 && probe == nullptr; ++k) {
            const std::vector<i32> r = PeekDraws(2);
            const i32 px = r[0] % 580;
            // The limit keeps px + 59 at 579 or less, inside the range the draw itself can give.
            if (px <= 520) {
                // The set-up draws this same px, so the distance is -59 and -59 / 60 is 0.
                // Rounding down would give -1 and a slow drift to the left.
                const CEnemy* e = AddEnemy(px + 59, y, kEnemyHoppingGunner);
                EXPECT_EQ(e->m_work[0], 0);
                probe = e;
            } else {
                // Added just to use up its two draws, so that the next round peeks at a new pair.
                // Without this the loop would see the same px 200 times.
                AddEnemy(x, y, kEnemyHoppingGunner);
            }
        }
        EXPECT_NE(probe, nullptr);
    }

    // The swarm member replaces its position with four draws: x, then y.
    {
        const std::vector<i32> r = PeekDraws(4);
        const u64 before = Draws();
        const CEnemy* e = AddEnemy(x, y, kEnemySwarmMember, head);
        EXPECT_EQ(Draws() - before, 4u);
        // Each coordinate is the sum of an 8-bit and a 7-bit part: x runs from 696 to 1078 and y
        // from 48 to 430. The swarm therefore starts beyond the right edge, whatever position the
        // spawn record gave.
        const i32 mx = 696 + (r[0] & 255) + (r[1] & 127);
        const i32 my = 48 + (r[2] & 255) + (r[3] & 127);
        EXPECT_EQ(e->m_x, mx);
        EXPECT_EQ(e->m_y, my);
        EXPECT_EQ(e->m_sprite->destX, mx - 24);
        EXPECT_EQ(e->m_sprite->destY, my - 24);
        EXPECT_EQ(e->m_sprite->src, (RECT{336, 0, 383, 47}));
        EXPECT_EQ(e->m_life, 120);
        EXPECT_EQ(e->m_shotValue, 640);
        // The handle is stored as it came. Whether it resolves matters from the first update on,
        // not here.
        EXPECT_EQ(e->m_work[swarm26::kMother], static_cast<i32>(head));
    }
}

TEST_F(Family26Test, OtherIdsOfTheFamilyGetNoRoutine) {
    // The first three lie just outside the range 1 to 0x18 or far above it. 0x26000101 shares its
    // low byte with the bouncer and 0x36000001 its low 24 bits, so a choice made by the low bits
    // alone would wrongly give them a routine.
    ExpectNoRoutine({0x26000000u, 0x26000019u, 0x260000ffu, 0x26000101u, 0x36000001u});
}

TEST_F(Family26Test, CellCycleStepsDownAndWrapsAtTheFourthCell) {
    const struct {
        TypeId kind;
        // Five steps each, so that the wrap and the first step after it both show. The blocks
        // start at 0, 192 and 384; the slow drifter goes 384, 432, 480, 528 and then 528 - 144 =
        // 384.
        std::vector<i32> tops;
    } cases[] = {
        {kEnemyBoxBouncer, {48, 96, 144, 0, 48}},
        {kEnemyHeightFollower, {240, 288, 336, 192, 240}},
        {kEnemySlowDrifter, {432, 480, 528, 384, 432}},
    };
    for (const auto& c : cases) {
        CEnemy* e = AddEnemy(300, 200, c.kind);
        std::vector<i32> tops;
        for (size_t k = 0; k < c.tops.size(); ++k) {
            // Called directly, with no frame run, so the rhythm at which a kind steps its cells
            // plays no part.
            AdvanceCellCycle(*e);
            tops.push_back(e->m_sprite->src.top);
            EXPECT_EQ(e->m_sprite->src.bottom, e->m_sprite->src.top + 47);
            EXPECT_EQ(e->m_sprite->src.left, e->m_sprite->src.right - 47);
        }
        EXPECT_EQ(tops, c.tops) << std::hex << c.kind;
    }
}

// What one enemy does over its whole life. The rows assume a ship standing at (100, 240) and a
// level at which each roll fires, so the frames listed are the moments when a kind tries to fire,
// not the outcome of chance.
struct Timeline {
    TypeId kind;
    u32 param;
    i32 x, y;
    u32 lasers;
    // Frames (from 1) on which bullets are posted, and how many on each.
    std::vector<std::pair<int, int>> fire;
    // The frame whose update ends it; 0: still there after 3000.
    int end;
    // The frames up to 40 on which the cell steps.
    std::vector<int> cells;
};

// Includes last when the step lands on it: Every(3, 4, 40) ends at 39, and Every(8, 8, 240) holds
// 30 frames with 240 among them.
std::vector<int> Every(int first, int step, int last) {
    std::vector<int> frames;
    for (int f = first; f <= last; f += step) frames.push_back(f);
    return frames;
}

std::vector<std::pair<int, int>> Volleys(const std::vector<int>& frames, int count) {
    std::vector<std::pair<int, int>> v;
    for (const int f : frames) v.emplace_back(f, count);
    return v;
}

TEST_F(Family26Test, TimelinesOfTheKinds) {
    // The rhythms at which cells step. They differ in their first frame too: every second frame
    // starts at 1, every fourth at 3, every eighth at 7. The braking sniper steps on even frames
    // and so has a list of its own.
    const std::vector<int> odd = Every(1, 2, 40);
    const std::vector<int> by4 = Every(3, 4, 40);
    const std::vector<int> by8 = Every(7, 8, 40);
    // The bouncer draws its vertical direction, yet its row is fixed: from y 240 both edges, 22
    // and 458, are 218 pixels away, so at 2 pixels a frame it gets there on frame 109 either way,
    // and then every 436 / 2 = 218 frames. Ends can be worked out as well: the vertical gunship
    // reaches 3 * 168 = 504, one radius below 480, and the slow drifter at 64/64 pixel goes from
    // 600 to -24 in 624 frames.
    const Timeline cases[] = {
        // Bouncer: turns at x < 24 (frames 97, 347, 597, 847; not after 900)
        // and x > 616; fires only at the edges, y 22 and 458.
        {0x26000001, 0, 600, 240, 0, Volleys({109, 327, 545, 763, 981}, 1), 1104, by8},
        {0x26000003, 0, 664, 100, 0, Volleys({127, 159, 191, 223, 255}, 1), 262, by4},
        // Sprayer: nothing with at most one live laser.
        {0x26000004, 0, 600, 200, 0, {}, 208, odd},
        {0x26000004, 0, 600, 200, 1, {}, 208, odd},
        {0x26000004, 0, 600, 200, 2, Volleys(Every(1, 2, 41), 4), 41, odd},
        {0x26000004, 0, 600, 300, 3, Volleys(Every(1, 2, 43), 4), 44, odd},
        // Boomerang: one shot at each turning point, six passes.
        {0x26000007, 0, 600, 200, 0, Volleys({96, 293, 484, 675, 866, 1057}, 1), 1211, by8},
        {0x2600000a, 0, 300, 400, 0, {{120, 1}}, 235, odd},
        {0x2600000b, 0, 600, 100, 0, {}, 312, by4},
        // Lap runner: a bottom run that ends at x -168 also counts its next
        // frame at -164 as a lap.
        {0x2600000c, 0, 664, 420, 0, Volleys({15, 47, 335, 367, 655, 687}, 1), 716, by4},
        {0x2600000d, 0, 664, 200, 0, {}, 182, by8},
        {0x2600000e, 0, 664, 300, 0, {{242, 1}}, 315, by4},
        {0x2600000f, 0, 664, 100, 0, Volleys({192, 256, 320}, 1), 344, by4},
        {0x26000010, 0, 664, 100, 0, {{165, 1}}, 266, by4},
        {0x26000011, 0, 664, 240, 0, Volleys({127, 191, 255, 319}, 5), 344, by8},
        {0x26000012, 0, -20, 240, 0, Volleys({63, 127}, 5), 171, by4},
        {0x26000013, 0, 664, 100, 0, Volleys(Every(128, 128, 1280), 1), 1306, by4},
        // Ring bomber: 51 bullets as it passes y 240 from an even y, none
        // from an odd one.
        {0x26000014, 0, 600, 0, 0, {{120, 51}}, 252, odd},
        {0x26000014, 0, 600, 1, 0, {}, 252, odd},
        {0x26000015, static_cast<u32>(-64), 600, 200, 0, {}, 624, {31}},
        {0x26000016, 0, 664, 240, 0, Volleys(Every(72, 8, 120), 1), 232, Every(2, 2, 40)},
        {0x26000017, 3, 400, 0, 0, Volleys(Every(7, 16, 167), 1), 168, by4},
    };
    for (const Timeline& c : cases) {
        MakeFreshWorld();
        // The test framework calls SetUp once, before the test body. Each row gets a new world, so
        // the fixture has to be set up again by hand, and the ship, level and laser count follow
        // after that so that they hold in the new world.
        SetUp();
        SetShip(100, 240);
        SetLevel(kAlwaysFires);
        theWorld.m_liveLasers = c.lasers;
        SCOPED_TRACE(testing::Message() << std::hex << c.kind << std::dec << " at (" << c.x << ", "
                                        << c.y << ") lasers " << c.lasers);
        CEnemy* e = AddEnemy(c.x, c.y, c.kind, c.param);
        std::vector<std::pair<int, int>> fired;
        std::vector<int> cells;
        int end = 0;
        for (int frame = 1; frame <= 3000 && end == 0; ++frame) {
            // Cleared on each frame, so the size read below is the size of that frame's volley and
            // not a running total.
            ClearShotAdds();
            const i32 top = e->m_sprite->src.top;
            RunFrames(1);
            if (!ShotAdds().empty()) fired.emplace_back(frame, static_cast<int>(ShotAdds().size()));
            for (const ShotAdd& a : ShotAdds()) EXPECT_EQ(a.typeId, kBulletSpinning);
            // The shortest life in the table is 41 frames, so the cell list covers 40 full frames
            // for each row.
            if (frame <= 40 && e->m_sprite->src.top != top) cells.push_back(frame);
            // An ended enemy can still be read straight after the frame that ended it. Setting end
            // stops the loop, so no later frame touches it.
            if (e->m_alive == 0) end = frame;
        }
        EXPECT_EQ(fired, c.fire);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(cells, c.cells);
    }
}

TEST_F(Family26Test, BouncerFiresStraightTowardTheMiddleLine) {
    // The ship stands well off to the left at y 100, yet the shots below have no sideways speed:
    // they depend on the edge and not on the ship.
    SetShip(100, 100);
    SetLevel(kAlwaysFires);
    AddEnemy(600, 240, kEnemyBoxBouncer);
    // Long enough for the fifth edge, on frame 981, and short of both the sixth and the end on
    // frame 1104.
    RunFrames(1000);
    ASSERT_EQ(ShotAdds().size(), 5u);
    for (const ShotAdd& a : ShotAdds()) {
        EXPECT_TRUE(a.y == 22 || a.y == 458) << a.y;
        EXPECT_EQ(a.velocity.x, 0);
        // From y 22 the shot goes down and from y 458 it goes up.
        EXPECT_EQ(a.velocity.y > 0, a.y < 240);
    }
}

TEST_F(Family26Test, StalkerMakesFiveAttacksAndWaitsForAStillShip) {
    struct Case {
        bool shipMoves;
        std::vector<int> attacks;  // frames on which it sets off toward the ship
        // Five passes of equal length: 5 * 400 = 2000 with a still ship, 5 * 281 = 1405 with a
        // moving one. The attacks are spaced by the same lengths.
        int end;
    };
    const Case cases[] = {
        {false, {211, 611, 1011, 1411, 1811}, 2000},
        // A ship that moves is seen at the pass's frame 91: the attack
        // starts on the next frame and the pass is 281 frames long.
        {true, {92, 373, 654, 935, 1216}, 1405},
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        SetUp();
        // The stalker's shot value is above 0, so at this level it stays silent and the test looks
        // at its movement alone.
        SetLevel(kNeverFires);
        SetShip(100, 240);
        CEnemy* e = AddEnemy(300, 200, kEnemyStalker);
        std::vector<int> attacks;
        std::vector<int> fast;
        std::vector<i32> passX;
        int end = 0;
        for (int frame = 1; frame <= 3000 && end == 0; ++frame) {
            // One pixel to and fro: enough to count as moving on each frame, while the aim hardly
            // changes.
            if (c.shipMoves) SetShip(100 + (frame & 1), 240);
            const i32 x = e->m_x;
            const i32 y = e->m_y;
            // This word is 5 after the set-up and changes when a new pass begins, which makes it
            // the marker between passes.
            const i32 pass = e->m_work[4];
            RunFrames(1);
            if (e->m_alive == 0) {
                end = frame;
                break;
            }
            if (e->m_work[4] != pass) {
                passX.push_back(e->m_x);
                // A new pass moves the enemy to the edge in one jump. Measured as a distance that
                // would pass for a fast frame, so the frame is left out.
                continue;
            }
            // 12 pixels a frame toward the ship, after standing still.
            const i32 d = std::abs(e->m_x - x) + std::abs(e->m_y - y);
            // The sum of both components is at least the straight distance, so 12 pixels a frame
            // stays above 10 even after rounding. A fast frame that does not follow another one
            // opens an attack. The test must come before the frame is added to fast, or it would
            // compare the frame with itself.
            if (d >= 10 && (fast.empty() || fast.back() != frame - 1)) attacks.push_back(frame);
            if (d >= 10) fast.push_back(frame);
        }
        EXPECT_EQ(end, c.end);
        // Each attack is a run of 69 fast frames.
        EXPECT_EQ(attacks, c.attacks) << "ship moves " << c.shipMoves;
        EXPECT_EQ(fast.size(), 5u * 69u);
        // New passes from the right, the left, the right, the left.
        EXPECT_EQ(passX, (std::vector<i32>{660, -20, 660, -20}));
    }
}

TEST_F(Family26Test, StalkerFiresOnlyInItsAttackWhileOnScreen) {
    SetLevel(kAlwaysFires);
    // The ship is at mid-field, close to the stalker, so that part of the attack run takes place
    // on screen, where shots are allowed.
    SetShip(320, 240);
    CEnemy* e = AddEnemy(300, 240, kEnemyStalker);
    std::vector<int> frames;
    // Exactly one pass against a still ship, with its attack starting on frame 211.
    for (int frame = 1; frame <= 400; ++frame) {
        ClearShotAdds();
        RunFrames(1);
        if (!ShotAdds().empty()) frames.push_back(frame);
        if (frame < 211) {
            EXPECT_TRUE(ShotAdds().empty()) << frame;
        }
    }
    // With no shots at all the loop below would pass without checking anything.
    ASSERT_FALSE(frames.empty());
    for (const int f : frames) {
        EXPECT_GT(f, 210);
        EXPECT_EQ(f % 4, 0);
    }
    EXPECT_NE(e->m_alive, 0);
}

TEST_F(Family26Test, HoppingGunnerFiresAtWhereTheShipWasAndHopsEightTimes) {
    SetLevel(kNeverFires);  // its shot value is below 0: every shot fires, no draw
    SetShip(100, 240);
    CEnemy* e = AddEnemy(300, 200, kEnemyHoppingGunner);
    std::vector<int> fire;
    std::vector<std::pair<int, u64>> hops;  // frames that draw, and how many draws
    for (int frame = 1; frame <= 960; ++frame) {
        // The ship is at (100, 240) for each hop's frame 60 and far away
        // while the shots go to the point stored there.
        const int t = (frame - 1) % 120 + 1;
        if (t <= 60) {
            SetShip(100, 240);
        } else {
            // If the gunner aimed at the ship's present place, the shots would head for the upper
            // right and fail the line check below.
            SetShip(600, 60);
        }
        ClearShotAdds();
        const u64 before = Draws();
        // Taken before the update, because the shots carry the position the gunner had when the
        // frame began.
        const i32 x = e->m_x;
        const i32 y = e->m_y;
        RunFrames(1);
        ASSERT_NE(e->m_alive, 0) << frame;
        // Firing draws nothing here, so any draw marks the choice of a new point. The two draws
        // made in the set-up lie before the loop and are not counted.
        if (Draws() != before) hops.emplace_back(frame, Draws() - before);
        for (const ShotAdd& a : ShotAdds()) {
            fire.push_back(frame);
            EXPECT_EQ(a.x, x);
            EXPECT_EQ(a.y, y);
            // Along the line to (100, 240), to within the rounding of each
            // component: |vx dy - vy dx| <= |dx| + |dy|.
            const i64 dx = 100 - x;
            const i64 dy = 240 - y;
            const i64 cross = a.velocity.x * dy - a.velocity.y * dx;
            EXPECT_LE(std::abs(cross), std::abs(dx) + std::abs(dy)) << frame;
        }
    }
    std::vector<int> expected;
    for (int hop = 0; hop < 8; ++hop) {
        // Frames 63, 67 and so on to 119: 15 shots a hop, 120 in all. None falls on the frame of
        // the hop itself.
        for (int t = 63; t < 120; t += 4) expected.push_back(120 * hop + t);
    }
    EXPECT_EQ(fire, expected);
    // Seven hops to drawn points (x, then y), the eighth to the left at 11
    // pixels a frame (only y drawn).
    std::vector<std::pair<int, u64>> drawn;
    for (int hop = 1; hop <= 7; ++hop) drawn.emplace_back(120 * hop, 2);
    // The eighth choice draws y alone, because the sideways speed is fixed at -11 to carry the
    // gunner off the left side.
    drawn.emplace_back(960, 1);
    EXPECT_EQ(hops, drawn);
    EXPECT_EQ(e->m_work[0], -11);
    const i32 x = e->m_x;
    RunFrames(1);
    EXPECT_EQ(e->m_x, x - 11);
}

TEST_F(Family26Test, SprayerBoltsAndFiresATurningCross) {
    SetLevel(0);
    // Two live lasers are what sets it off: the timeline rows with 0 and 1 just drift across
    // without a shot.
    theWorld.m_liveLasers = 2;
    CEnemy* e = AddEnemy(600, 300, kEnemyLaserShySprayer);
    const u64 before = Draws();
    RunFrames(1);
    EXPECT_EQ(e->m_y, 292);  // bolts up from the lower half
    EXPECT_EQ(Draws(), before);
    ASSERT_EQ(ShotAdds().size(), 4u);
    // Four shots a quarter turn apart, the first at 14.4 degrees.
    const POINT v0 = ShotAdds()[0].velocity;
    EXPECT_GT(v0.x, 0);
    EXPECT_GT(v0.y, 0);
    // At 14.4 degrees x is about 3.9 times y, so a factor of 3 fixes the angle roughly and leaves
    // room for whole-number speeds.
    EXPECT_GT(v0.x, 3 * v0.y);
    // The first shot turned by a quarter forward, a quarter back and a half. Each component is
    // rounded separately, hence the tolerance of 1 below.
    const POINT expected[4] = {v0, {-v0.y, v0.x}, {v0.y, -v0.x}, {-v0.x, -v0.y}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_LE(std::abs(ShotAdds()[i].velocity.x - expected[i].x), 1) << i;
        EXPECT_LE(std::abs(ShotAdds()[i].velocity.y - expected[i].y), 1) << i;
        // 597 is the place after the first frame's 3 pixels to the left: it moves first and fires
        // from where it then stands.
        EXPECT_EQ(ShotAdds()[i].x, 597);
    }
    // The laser count falling again does not stop it.
    theWorld.m_liveLasers = 0;
    ClearShotAdds();
    // It fires on odd frames, so of frames 2 and 3 just the latter adds a cross. Two more steps of
    // 8 take it from 292 to 276.
    RunFrames(2);
    EXPECT_EQ(ShotAdds().size(), 4u);
    EXPECT_EQ(e->m_y, 276);
}

TEST_F(Family26Test, RiserLeavesEffectsFor120FramesThenShowsAndFires) {
    SetLevel(kAlwaysFires);
    SetShip(100, 240);
    CEnemy* e = AddEnemy(300, 400, kEnemyColumn);
    for (int frame = 1; frame <= 120; ++frame) {
        ClearAdds();
        ClearShotAdds();
        // Read before the frame runs, so this holds up to the start of frame 120. That frame shows
        // the enemy and fires its one shot. It can be hit all the while, though it is not drawn.
        EXPECT_FALSE(Visible(e)) << frame;
        EXPECT_EQ(e->m_hittable, 1);
        RunFrames(1);
        const std::vector<SpawnEntry> held = AddsTo(kListEffect, kEffectHeldPiece);
        const std::vector<SpawnEntry> flash = AddsTo(kListEffect, kEffectFlashPiece);
        {
            ASSERT_EQ(held.size(), 1u) << frame;
            ASSERT_EQ(flash.size(), 1u) << frame;
            EXPECT_EQ(held[0].x, 300);
            // The held piece stays put, 18 pixels below the enemy's centre.
            EXPECT_EQ(held[0].y, 418);
            EXPECT_EQ(held[0].param, 1u);
            EXPECT_EQ(flash[0].x, 300);
            // The flash sweeps down the field, from y -80 on frame 1 to y 396 on frame 120, just
            // short of the enemy's own y 400. The -480 is the start value seen in its work word at
            // the set-up.
            EXPECT_EQ(flash[0].y, 400 - 480 + 4 * (frame - 1)) << frame;
            // The cell before this frame's step (one step on each odd frame).
            EXPECT_EQ(flash[0].param, static_cast<u32>(48 * ((frame / 2) % 4))) << frame;
        }
        EXPECT_EQ(ShotAdds().size(), frame == 120 ? 1u : 0u) << frame;
    }
    EXPECT_TRUE(Visible(e));
    ClearAdds();
    RunFrames(4);
    EXPECT_TRUE(AddsTo(kListEffect).empty());
    EXPECT_EQ(e->m_x, 299);  // drifting left from its frame 124
}

TEST_F(Family26Test, ReleasersMakeNEnemiesInAll) {
    struct Case {
        TypeId kind;
        // The releaser counts itself: with param n it puts out n - 1 copies and becomes the last
        // one itself, one interval after its last copy.
        int interval, first;  // release frames first, first + interval, ...
        bool hidden;
    };
    const Case kinds[] = {
        {kEnemyLapRunner, 16, 16, true},
        {kEnemyDiver, 16, 15, false},
        {kEnemySwinger, 12, 12, false},
    };
    for (const Case& c : kinds) {
        for (const u32 n : {1u, 3u, 5u}) {
            MakeFreshWorld();
            SetUp();
            SetLevel(kNeverFires);
            SCOPED_TRACE(testing::Message() << std::hex << c.kind << std::dec << " n " << n);
            CEnemy* r = AddEnemy(500, 300, c.kind, n);
            // Removes the releaser's own entry from the log, so that what is counted below are its
            // copies.
            ClearAdds();
            // The frame on which the releaser joins its own file. A lap runner with n 3 puts out
            // copies on frames 16 and 32 and joins on frame 48; with n 1 it joins on frame 16
            // without any copy.
            const int acts = c.first + c.interval * static_cast<int>(n - 1);
            std::vector<int> copies;
            for (int frame = 1; frame <= acts; ++frame) {
                EXPECT_EQ(r->m_hittable, 0) << frame;
                EXPECT_EQ(Visible(r), !c.hidden) << frame;
                // Peeked before the frame, since a release uses the next draw for the copy's
                // place: its height for a lap runner, and up to 15 pixels to the right for the
                // other two.
                const std::vector<i32> draw = PeekDraws(1);
                const size_t before = AddsTo(kListEnemy).size();
                RunFrames(1);
                const std::vector<SpawnEntry> adds = AddsTo(kListEnemy);
                if (adds.size() != before) {
                    ASSERT_EQ(adds.size(), before + 1);
                    const SpawnEntry& a = adds.back();
                    copies.push_back(frame);
                    EXPECT_EQ(a.typeId, c.kind);
                    // Param 0 makes the copy a plain enemy. Passing the count on would make each
                    // copy release more.
                    EXPECT_EQ(a.param, 0u);
                    if (c.kind == kEnemyLapRunner) {
                        EXPECT_EQ(a.x, 664);
                        EXPECT_EQ(a.y, 400 + draw[0] % 48);
                    } else {
                        EXPECT_EQ(a.x, 500 + (draw[0] & 15));
                        EXPECT_EQ(a.y, 300);
                    }
                }
                // The joining frame is left out because a lap runner jumps to x 664 on it. Until
                // then a releaser does not move.
                if (frame < acts) {
                    EXPECT_EQ(r->m_x, 500);
                }
            }
            std::vector<int> expected;
            for (u32 k = 0; k + 1 < n; ++k)
                expected.push_back(c.first + c.interval * static_cast<int>(k));
            EXPECT_EQ(copies, expected);
            EXPECT_EQ(r->m_hittable, 1);
            EXPECT_TRUE(Visible(r));
            EXPECT_EQ(LivingOf(theWorld.m_enemyList, c.kind).size(), n);
            if (c.kind == kEnemyLapRunner) {
                EXPECT_EQ(r->m_x, 664);
                EXPECT_GE(r->m_y, 400);
                EXPECT_LT(r->m_y, 448);
            } else {
                EXPECT_EQ(r->m_x, 500);
                // The clock starts from 0 again, so the former releaser runs the same timeline as
                // a freshly added enemy.
                EXPECT_EQ(r->m_work[0], 0);
                RunFrames(1);
                EXPECT_NE(r->m_x, 500);  // it acts from the next frame on
            }
        }
    }
}

TEST_F(Family26Test, RingBomberFiresThreeRingsOf17) {
    SetLevel(0);
    CEnemy* e = AddEnemy(600, 0, kEnemyRingBomber);
    // At 2 pixels a frame this brings it to y 238, one step above the line at which it fires.
    RunFrames(119);
    EXPECT_TRUE(ShotAdds().empty());
    const u64 before = Draws();
    RunFrames(1);
    EXPECT_EQ(e->m_y, 240);
    EXPECT_EQ(Draws(), before);
    ASSERT_EQ(ShotAdds().size(), 51u);
    // Ring k starts 10.6 degrees on from ring k - 1 and is faster.
    auto speed = [](const POINT& v) { return v.x * v.x + v.y * v.y; };
    for (int k = 0; k < 3; ++k) {
        const POINT first = ShotAdds()[17 * k].velocity;
        EXPECT_GT(first.x, 0);
        // Ring 0 starts exactly to the right. The offset of 10.6 degrees is half the spacing
        // within a ring, so the shots of ring 1 go through the gaps of ring 0.
        EXPECT_EQ(first.y == 0, k == 0) << k;
        EXPECT_GE(first.y, 0);
        if (k > 0) {
            EXPECT_GT(speed(first), speed(ShotAdds()[17 * (k - 1)].velocity));
        }
    }
    // 21.2 degrees a shot: the first ring's shots 4 and 5 lie either side of
    // straight down, its last just short of a full turn.
    EXPECT_GT(ShotAdds()[4].velocity.x, 0);
    // Shot 4 leaves at about 85 degrees and shot 5 at about 106, with y pointing down the field.
    // Shot 16 leaves at about 339 degrees, to the right and slightly up.
    EXPECT_LT(ShotAdds()[5].velocity.x, 0);
    EXPECT_GT(ShotAdds()[16].velocity.x, 0);
    EXPECT_LT(ShotAdds()[16].velocity.y, 0);
}

TEST_F(Family26Test, FiveWayGunshipFiresAimedAnd90And45EachSide) {
    SetLevel(kAlwaysFires);
    // The ship is level with the gunship, so the aimed shot is purely horizontal. The turned shots
    // then lie on the vertical axis or on exact diagonals, and their signs are enough to check
    // them.
    SetShip(100, 240);
    AddEnemy(664, 240, kEnemyFiveWayGunshipLeft);
    RunFrames(126);
    EXPECT_TRUE(ShotAdds().empty());
    const u64 before = Draws();
    RunFrames(1);
    EXPECT_EQ(Draws() - before, 4u);  // the aimed shot always fires and draws nothing
    ASSERT_EQ(ShotAdds().size(), 5u);
    const POINT aim = ShotAdds()[0].velocity;
    EXPECT_LT(aim.x, 0);
    EXPECT_EQ(aim.y, 0);
    auto dir = [&](int i) { return ShotAdds()[i].velocity; };
    EXPECT_EQ(dir(1).x, 0);
    EXPECT_LT(dir(1).y, 0);  // (-dy, dx): up the field from a ship to the left
    EXPECT_EQ(dir(2).x, 0);
    EXPECT_GT(dir(2).y, 0);
    EXPECT_LT(dir(3).x, 0);
    EXPECT_LT(dir(3).y, 0);
    EXPECT_LT(dir(4).x, 0);
    EXPECT_GT(dir(4).y, 0);
    // Equal components mean exactly 45 degrees.
    EXPECT_EQ(dir(3).x, -std::abs(dir(3).y));
}

TEST_F(Family26Test, VerticalGunshipFiresStraightLeft) {
    SetLevel(kAlwaysFires);
    AddEnemy(400, 0, kEnemyVerticalGunship, 3);
    RunFrames(7);
    ASSERT_EQ(ShotAdds().size(), 1u);
    EXPECT_LT(ShotAdds()[0].velocity.x, 0);
    EXPECT_EQ(ShotAdds()[0].velocity.y, 0);
    // Seven steps of 3 pixels: the shot leaves from the position after that frame's move.
    EXPECT_EQ(ShotAdds()[0].y, 21);
}

// These kinds look at their life before anything else in the update. The kinds absent from the
// table have tests of their own: the two snakes end by other rules, and the height follower and
// the swarm member still move and may fire in their last update.
TEST_F(Family26Test, TestFirstKindsEndOnTheirNextUpdateWithoutActing) {
    struct Case {
        TypeId kind;
        u32 param;
        i32 x, y;
        u32 lasers;
        // One less than the frame of the action. The bouncer fires on frame 109, hence 108; the
        // plain flier steps its cell on frame 7, hence 6; the mother releases her swarm on frame
        // 1, hence 0.
        int before;  // frames before the destruction
    };
    // Each is destroyed on a frame on which it would otherwise act.
    const Case cases[] = {
        {0x26000001, 0, 600, 240, 0, 108},
        {0x26000002, 0, 300, 200, 0, 399},
        {0x26000003, 0, 664, 100, 0, 126},
        {0x26000004, 0, 600, 200, 2, 2},
        {0x26000007, 0, 600, 200, 0, 95},
        {0x26000008, 0, 664, 240, 0, 0},
        {0x26000009, 0, 300, 200, 0, 62},
        {0x2600000a, 0, 300, 400, 0, 119},
        {0x2600000c, 0, 664, 420, 0, 14},
        {0x2600000c, 3, 664, 420, 0, 15},
        {0x2600000d, 0, 664, 200, 0, 6},
        {0x2600000e, 0, 664, 300, 0, 241},
        {0x2600000e, 2, 664, 300, 0, 14},
        {0x2600000f, 0, 664, 100, 0, 191},
        {0x2600000f, 2, 664, 100, 0, 11},
        {0x26000010, 0, 664, 100, 0, 164},
        {0x26000011, 0, 664, 240, 0, 126},
        {0x26000012, 0, -20, 240, 0, 62},
        {0x26000013, 0, 664, 100, 0, 127},
        {0x26000014, 0, 600, 0, 0, 119},
        {0x26000015, static_cast<u32>(-64), 600, 200, 0, 30},
        {0x26000016, 0, 664, 240, 0, 71},
        {0x26000017, 3, 400, 0, 0, 6},
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        SetUp();
        SetShip(100, 240);
        SetLevel(kAlwaysFires);
        theWorld.m_liveLasers = c.lasers;
        SCOPED_TRACE(testing::Message() << std::hex << c.kind << std::dec << " param " << c.param);
        CEnemy* e = AddEnemy(c.x, c.y, c.kind, c.param);
        RunFrames(c.before);
        ASSERT_NE(e->m_alive, 0);
        // Both fields are set by hand, so the next update meets a destroyed enemy without any shot
        // or laser having to reach it.
        e->m_life = 0;  // as the judge leaves it
        e->m_hittable = 0;
        const i32 x = e->m_x;
        const i32 y = e->m_y;
        // A copy, because a cell step would change the sprite's own rectangle.
        const RECT src = e->m_sprite->src;
        const u64 draws = Draws();
        ClearAdds();
        ClearShotAdds();
        RunFrames(1);
        EXPECT_EQ(e->m_alive, 0);
        EXPECT_EQ(e->m_x, x);
        EXPECT_EQ(e->m_y, y);
        EXPECT_EQ(e->m_sprite->src, src);
        // Not even a roll is made. An extra draw here would change the random sequence for all
        // enemies updated later in the frame.
        EXPECT_EQ(Draws(), draws);
        EXPECT_TRUE(ShotAdds().empty());
        EXPECT_TRUE(Adds().empty());
    }
}

TEST_F(Family26Test, FollowerAndMemberMoveThenFireTheirPartingShot) {
    struct Case {
        TypeId kind;
        i32 level;
        // The follower's shot value is negative, so it fires without a roll. The member rolls once
        // whether or not the shot comes, which is why the silent case still counts one draw.
        u64 draws;
        size_t shots;
    };
    const Case cases[] = {
        {kEnemyHeightFollower, kNeverFires, 0, 1},  // its shot value is below 0
        {kEnemySwarmMember, kAlwaysFires, 1, 1},
        {kEnemySwarmMember, kNeverFires, 1, 0},
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        SetUp();
        // Below the follower, which starts at y 200, so its last step is one pixel down toward the
        // ship.
        SetShip(100, 300);
        SetLevel(c.level);
        CEnemy* e = AddEnemy(400, 200, c.kind);
        RunFrames(3);
        const i32 x = e->m_x;
        const i32 y = e->m_y;
        e->m_life = 0;
        e->m_hittable = 0;
        const u64 before = Draws();
        RunFrames(1);
        EXPECT_EQ(e->m_alive, 0);
        EXPECT_EQ(Draws() - before, c.draws);
        ASSERT_EQ(ShotAdds().size(), c.shots);
        EXPECT_EQ(e->m_x, x - 2);
        if (c.kind == kEnemyHeightFollower) {
            EXPECT_EQ(e->m_y, y + 1);
        } else {
            EXPECT_EQ(e->m_y, y < 240 ? y - 4 : y + 4);  // no mother: scattering
        }
        if (c.shots != 0) {
            // The shot comes from the place reached by the last move, so the order is move first,
            // then fire.
            EXPECT_EQ(ShotAdds()[0].x, e->m_x);
            EXPECT_EQ(ShotAdds()[0].y, e->m_y);
        }
    }
}

TEST_F(Family26Test, LissajousSnakeSpawns30SegmentsAndFiresItsFan) {
    SetLevel(kAlwaysFires);
    SetShip(100, 240);
    CEnemy* head = AddEnemy(0, 0, kEnemyLissajousSnake, 0);
    // The head's own adding leaves the log, so each entry seen below is a segment.
    ClearAdds();
    std::vector<int> frames;
    std::vector<int> fans;
    for (int frame = 1; frame <= 400; ++frame) {
        const size_t before = AddsTo(kListEnemy).size();
        ClearShotAdds();
        RunFrames(1);
        const std::vector<SpawnEntry> adds = AddsTo(kListEnemy);
        if (adds.size() != before) {
            frames.push_back(frame);
            EXPECT_EQ(adds.back().x, 680);
            EXPECT_EQ(adds.back().y, 240);
            EXPECT_EQ(adds.back().param, head->Handle());
        }
        if (!ShotAdds().empty()) {
            fans.push_back(frame);
            // A single volley of 12 from the head: the segments add nothing to it.
            ASSERT_EQ(ShotAdds().size(), 12u);
            for (const ShotAdd& a : ShotAdds()) {
                EXPECT_EQ(a.x, head->m_x);
                EXPECT_EQ(a.y, head->m_y);
            }
        }
    }
    EXPECT_EQ(frames, Every(8, 8, 240));
    EXPECT_EQ(fans, (std::vector<int>{128, 256, 384}));
    // Every member runs the same path on its own clock, from its first update
    // in the pass that adds it: segment i is 8i - 1 frames behind the head.
    const std::vector<const CGameObject*> all =
        LivingOf(theWorld.m_enemyList, kEnemyLissajousSnake);
    // The head is the first entry because it was added first, and the 30 segments follow in the
    // order of their making. The index i below depends on that.
    ASSERT_EQ(all.size(), 31u);
    for (size_t i = 1; i < all.size(); ++i) {
        // Segment 1 is added on frame 8 and updated on that same frame, so after frame 400 its
        // clock stands at 400 - 8 + 1 = 393.
        EXPECT_EQ(all[i]->m_work[snake26::kClock], 401 - 8 * static_cast<i32>(i));
        EXPECT_EQ(all[i]->m_work[snake26::kHead], static_cast<i32>(head->Handle()));
    }
    // Head at c = 400: cos 440 degrees = cos 80, sin 920 = sin 200.
    EXPECT_EQ(head->m_x, ((CosTenths(4400) * 25) >> 5) - 200 + 480);
    // The sine of 200 degrees is negative, and the shift rounds it down where a division would
    // round toward zero. Writing / 32 instead could be off by one pixel.
    EXPECT_EQ(head->m_y, ((SinTenths(9200) * 25) >> 5) + 240);
}

TEST_F(Family26Test, TwentyHitsEndTheLissajousSnakeWithPointsAndBurstItsSegments) {
    SetLevel(kNeverFires);
    CEnemy* head = AddEnemy(0, 0, kEnemyLissajousSnake, 0);
    // The last segment joins on frame 240, so the whole snake is out.
    RunFrames(300);
    std::vector<CEnemy*> segments;
    for (const CGameObject* o : LivingOf(theWorld.m_enemyList, kEnemyLissajousSnake)) {
        if (o != head) segments.push_back(const_cast<CEnemy*>(static_cast<const CEnemy*>(o)));
    }
    ASSERT_EQ(segments.size(), 30u);
    // Nineteen hits over three frames, on the head and on segments: no end
    // yet. Two hits on one member before its update count as one.
    LaserHit(head);
    LaserHit(head);
    for (size_t k = 0; k < 18; ++k) {
        LaserHit(segments[k]);
        // Three groups of six segments, each followed by a frame in which the hits are counted.
        // The double hit on the head falls in the first group and counts once: 1 + 18 = 19.
        if (k % 6 == 5) RunFrames(1);
    }
    RunFrames(1);
    // The twentieth, on a segment.
    LaserHit(segments[29]);
    RunFrames(1);  // the segment counts it on the head
    EXPECT_EQ(head->m_work[snake26::kHitsLeft], 0);
    // The head is updated before its segments, so a hit counted by a segment reaches it too late
    // for this pass. It sees the 0 on the next frame.
    EXPECT_NE(head->m_alive, 0);
    const u32 score = theWorld.m_score.GetScore();
    // The explosion draws its picture at its set-up, then each debris its pair.
    std::vector<i32> draws = PeekDraws(5 * 30);
    EffectRecorder effects;
    RunFrames(1);
    EXPECT_EQ(head->m_alive, 0);
    EXPECT_EQ(theWorld.m_score.GetScore() - score, snake26::kPoints);
    ASSERT_EQ(effects.adds.size(), 3u * 30u);
    for (size_t i = 0; i < 30; ++i) {
        // The segments come after the head in the list, so they find it ended in the same pass and
        // burst on that frame.
        EXPECT_EQ(segments[i]->m_alive, 0);
        for (size_t j = 0; j < 3; ++j) {
            const EffectAdd& a = effects.adds[3 * i + j];
            EXPECT_EQ(a.typeId, j == 0 ? kEffectExplosion : kEffectDebris);
            if (j != 0) {
                // y is drawn before x. For segment i the picture takes index 5i, the first debris
                // 5i + 1 and 5i + 2, the second 5i + 3 and 5i + 4. Each speed lies between -15 and
                // 16.
                EXPECT_EQ(a.velocity.y, (draws[5 * i + 2 * j - 1] & 31) - 15) << i;
                EXPECT_EQ(a.velocity.x, (draws[5 * i + 2 * j] & 31) - 15) << i;
            }
        }
    }
    RunFrames(2);
    EXPECT_EQ(theWorld.m_score.GetScore() - score, snake26::kPoints);  // paid once
}

TEST_F(Family26Test, LissajousHeadTimesOutAt1100WithoutPoints) {
    SetLevel(kNeverFires);
    CEnemy* head = AddEnemy(0, 0, kEnemyLissajousSnake, 0);
    const u32 score = theWorld.m_score.GetScore();
    // A ram takes one hit point; the head sets it back and counts it.
    head->m_life = -2;
    RunFrames(1);
    EXPECT_EQ(head->m_life, -1);
    EXPECT_EQ(head->m_work[snake26::kHitsLeft], 19);
    // Together with the frame above this makes 1099, the last one on which the head is alive.
    RunFrames(1098);
    EXPECT_NE(head->m_alive, 0);
    RunFrames(1);
    EXPECT_EQ(head->m_alive, 0);
    EXPECT_EQ(theWorld.m_score.GetScore(), score);
}

TEST_F(Family26Test, SineSnakeLaysSegmentsThatFireFromOddHeights) {
    SetLevel(kAlwaysFires);
    SetShip(100, 240);
    CEnemy* head = AddEnemy(664, 240, kEnemySineSnake, 0);
    ClearAdds();
    std::vector<int> frames;
    int shots = 0;
    for (int frame = 1; frame <= 720; ++frame) {
        const size_t before = AddsTo(kListEnemy).size();
        ClearShotAdds();
        RunFrames(1);
        const std::vector<SpawnEntry> adds = AddsTo(kListEnemy);
        if (adds.size() != before) {
            frames.push_back(frame);
            EXPECT_EQ(adds.back().x, 664);
            // The wave advances 4.5 degrees a frame, so it repeats every 80 frames. Each segment
            // keeps the height the wave had on the frame that added it.
            EXPECT_EQ(adds.back().y, ((SinTenths(45 * frame) * 25) >> 5) + 240) << frame;
            EXPECT_EQ(adds.back().param, head->Handle());
        }
        // A segment fires at its own frame 15, from x 574, if its y is odd.
        for (const ShotAdd& a : ShotAdds()) {
            ++shots;
            // 15 frames at 6 pixels take it from 664 to 574.
            EXPECT_EQ(a.x, 574);
            EXPECT_EQ(a.y & 1, 1);
            // The segment's first update falls on the frame that adds it, so its frame 15 comes 14
            // frames later.
            EXPECT_EQ(a.y, ((SinTenths(45 * (frame - 14)) * 25) >> 5) + 240) << frame;
            // With the ship at y 240 this works out as a.y - 80, so the target is above the
            // segment at any height and each of these shots climbs.
            const i32 ty = 240 + a.y - 320;
            // Toward (100, ty): the velocity's sign follows the offset.
            EXPECT_LT(a.velocity.x, 0);
            EXPECT_EQ(a.velocity.y < 0, ty < a.y) << frame;
        }
        if (frame < 720) {
            ASSERT_NE(head->m_alive, 0) << frame;
        }
    }
    EXPECT_EQ(head->m_alive, 0);
    // One segment on every odd frame, 300 in all. Unlike the other snake, this one is not limited
    // to 30.
    EXPECT_EQ(frames, Every(1, 2, 599));
    int odd = 0;
    // The 240 added to the height is even, so it can be left out when testing for an odd one. The
    // last segment fires on frame 613, well before the loop ends, so none is missed.
    for (const int f : frames) odd += (((SinTenths(45 * f) * 25) >> 5) & 1) != 0 ? 1 : 0;
    EXPECT_EQ(shots, odd);
    EXPECT_GT(odd, 0);
    // The head serves as clock and hit counter. It is neither drawn nor able to be hit, so hits
    // come in through the segments alone.
    EXPECT_FALSE(Visible(head));
    EXPECT_EQ(head->m_hittable, 0);
}

TEST_F(Family26Test, LasersEndTheSineSnakeWithoutPoints) {
    SetLevel(kNeverFires);
    CEnemy* head = AddEnemy(664, 240, kEnemySineSnake, 0);
    RunFrames(40);
    std::vector<const CGameObject*> segs = LivingOf(theWorld.m_enemyList, kEnemySineSnake);
    // Twenty segments from the odd frames 1 to 39, and the head.
    ASSERT_EQ(segs.size(), 21u);
    for (int k = 0; k < 20; ++k) {
        LaserHit(const_cast<CEnemy*>(static_cast<const CEnemy*>(segs[1 + k])));
    }
    RunFrames(1);  // the segments count their hits on the head
    EXPECT_EQ(head->m_work[snake26::kHitsLeft], 0);
    const u32 score = theWorld.m_score.GetScore();
    // Read again because the frame just run was the 41st: the head laid one more segment on it,
    // and that one bursts with the rest.
    segs = LivingOf(theWorld.m_enemyList, kEnemySineSnake);
    const size_t n = segs.size() - 1;
    // The explosion draws its picture at its set-up, then each debris its pair.
    const std::vector<i32> draws = PeekDraws(static_cast<int>(7 * n));
    EffectRecorder effects;
    RunFrames(1);
    EXPECT_EQ(head->m_alive, 0);
    EXPECT_EQ(theWorld.m_score.GetScore(), score);
    for (const CGameObject* s : segs) EXPECT_EQ(s->m_alive, 0);
    ASSERT_EQ(effects.adds.size(), 4 * n);
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(effects.adds[4 * i].typeId, kEffectExplosion);
        EXPECT_EQ(effects.adds[4 * i].x, segs[1 + i]->m_x);
        for (size_t j = 1; j < 4; ++j) {
            const EffectAdd& a = effects.adds[4 * i + j];
            EXPECT_EQ(a.typeId, kEffectDebris);
            EXPECT_EQ(a.velocity.y, (draws[7 * i + 2 * j - 1] & 31) - 15);
            EXPECT_EQ(a.velocity.x, (draws[7 * i + 2 * j] & 31) - 15);
        }
    }
}

TEST_F(Family26Test, SwarmOf32ScattersOnceTheMotherHasEnded) {
    SetLevel(kAlwaysFires);
    SetShip(100, 240);
    CEnemy* mother = AddEnemy(664, 240, kEnemySwarmMother);
    // Four draws for each of the 32 members, all taken during the mother's first update. Peeked
    // before that frame, they give every member's place in the order of adding.
    const std::vector<i32> r = PeekDraws(4 * 32);
    ClearAdds();
    RunFrames(1);
    const std::vector<SpawnEntry> adds = AddsTo(kListEnemy, kEnemySwarmMember);
    ASSERT_EQ(adds.size(), 32u);
    std::vector<const CGameObject*> members = LivingOf(theWorld.m_enemyList, kEnemySwarmMember);
    ASSERT_EQ(members.size(), 32u);
    for (size_t i = 0; i < 32; ++i) {
        EXPECT_EQ(adds[i].param, mother->Handle());
        // Each drew its place at its set-up and moved once.
        EXPECT_EQ(members[i]->m_x, 696 + (r[4 * i] & 255) + (r[4 * i + 1] & 127) - 2);
        EXPECT_EQ(members[i]->m_y, 48 + (r[4 * i + 2] & 255) + (r[4 * i + 3] & 127));
    }
    // The mother also goes 2 pixels to the left, so she keeps pace with her swarm.
    EXPECT_EQ(mother->m_x, 662);
    RunFrames(20);
    std::vector<i32> ys;
    for (const CGameObject* m : members) ys.push_back(m->m_y);
    for (size_t i = 0; i < 32; ++i) EXPECT_EQ(ys[i], members[i]->m_y);
    mother->m_life = 0;
    // The mother stands before her members in the list. They find her ended in the same pass,
    // clear the handle and start to scatter on this very frame.
    RunFrames(1);
    EXPECT_EQ(mother->m_alive, 0);
    for (size_t i = 0; i < 32; ++i) {
        EXPECT_EQ(members[i]->m_work[swarm26::kMother], 0);
        // Away from the middle line by 4 pixels a frame; a member exactly on y 240 goes down.
        EXPECT_EQ(members[i]->m_y, ys[i] < 240 ? ys[i] - 4 : ys[i] + 4);
    }
    // Each answers its destruction with one aimed roll.
    ClearShotAdds();
    const u64 before = Draws();
    for (const CGameObject* m : members) const_cast<CGameObject*>(m)->m_life = 0;
    RunFrames(1);
    // One roll each. At this level each of them succeeds, so there are as many shots as members.
    EXPECT_EQ(Draws() - before, 32u);
    ASSERT_EQ(ShotAdds().size(), 32u);
    for (size_t i = 0; i < 32; ++i) {
        EXPECT_EQ(members[i]->m_alive, 0);
        EXPECT_EQ(ShotAdds()[i].x, members[i]->m_x);
        EXPECT_EQ(ShotAdds()[i].y, members[i]->m_y);
    }
}

TEST_F(Family26Test, SwarmMotherLivesUntilXMinus320) {
    CEnemy* mother = AddEnemy(664, 240, kEnemySwarmMother);
    // 664 - 2 * 491 = -318, one step short of the limit. She goes far beyond the left edge before
    // ending, since her members start up to some 400 pixels behind her.
    RunFrames(491);
    EXPECT_NE(mother->m_alive, 0);
    RunFrames(1);
    EXPECT_EQ(mother->m_alive, 0);
    EXPECT_EQ(mother->m_x, -320);
}

TEST_F(Family26Test, ChildrenOfAFreedOrPlainParentReadNoParent) {
    SetLevel(kNeverFires);
    for (const bool plain : {false, true}) {
        // Two ways for a parent to be missing: a number that never was a handle, and a handle
        // whose object has gone. Both must read as no parent. Neither is 0, so the snake pieces
        // are segments and not heads.
        const u32 parent = plain ? 12345u : FreedHandle();
        ClearAdds();
        CEnemy* lissajous = AddEnemy(300, 200, kEnemyLissajousSnake, parent);
        CEnemy* sine = AddEnemy(300, 300, kEnemySineSnake, parent);
        CEnemy* member = AddEnemy(0, 0, kEnemySwarmMember, parent);
        const i32 y = member->m_y;
        lissajous->m_life = -5;  // a hit that has no head to count on
        // Lives for one round of the loop, so each parent gets an empty list and the earlier hook
        // is back in place before the next round adds its enemies.
        EffectRecorder effects;
        RunFrames(1);
        EXPECT_EQ(lissajous->m_alive, 0);
        EXPECT_EQ(sine->m_alive, 0);
        // Three effects from the Lissajous segment and four from the sine segment, in the order in
        // which they were added.
        ASSERT_EQ(effects.adds.size(), 3u + 4u);
        EXPECT_EQ(effects.adds[0].typeId, kEffectExplosion);
        EXPECT_EQ(effects.adds[3].typeId, kEffectExplosion);
        // It started at 300 and has moved its 6 pixels before bursting.
        EXPECT_EQ(effects.adds[3].x, 294);
        // Losing the parent ends a snake segment at once, but a swarm member goes on living and
        // scatters.
        EXPECT_NE(member->m_alive, 0);
        EXPECT_EQ(member->m_work[swarm26::kMother], 0);
        EXPECT_EQ(member->m_y, y < 240 ? y - 4 : y + 4);
    }
}

std::vector<u64> RunStage4Scene() {
    // Each run has to start from the same state, the random sequence included, or the two lists of
    // digests could not agree.
    MakeFreshWorld();
    EnemyTest::SetShip(200, 240);
    EnemyTest::SetLevel(600);
    theWorld.m_liveLasers = 0;
    std::vector<u64> digests;
    for (int frame = 0; frame < 3000; ++frame) {
        // Eight waves, on frames 0 to 2800. A new one comes in while parts of the last are still
        // alive, so the kinds are mixed.
        if (frame % 400 == 0) {
            // The ids run without a gap from 1 to 0x18, so this also covers kEnemyColumn, which
            // the family's header does not declare.
            for (TypeId k = kEnemyBoxBouncer; k <= kEnemySwarmMember; ++k) {
                const i32 i = static_cast<i32>(k & 0xff);
                // Param 0 makes both snakes heads and leaves the loose swarm member without a
                // mother.
                u32 param = 0;
                if (k == kEnemyLapRunner || k == kEnemyDiver || k == kEnemySwinger) param = 3;
                if (k == kEnemySlowDrifter) param = static_cast<u32>(-48);
                if (k == kEnemyVerticalGunship) param = 2;
                EnemyTest::AddEnemy(640 - i * 8, 60 + i * 16, k, param);
            }
        }
        // Goes 0, 1, 2 in turns of 100 frames, so the sprayer meets both sides of its limit of two
        // lasers.
        theWorld.m_liveLasers = (frame / 100) % 3;
        // Twelve hits, on frames 100 to 2850.
        if (frame % 250 == 100) {
            // Hits on whatever stands first in the list.
            if (CGameObject* o = theWorld.m_enemyList.Head()) o->m_life = WrapSub(o->m_life, 1);
        }
        EnemyTest::RunFrames(1);
        // One digest for each frame rather than one at the end, so a difference shows on which
        // frame the two runs part.
        digests.push_back(WorldDigest());
    }
    // The last frame leaves the count at 29 % 3 = 2, enough to set off a sprayer in whatever runs
    // next in this world.
    theWorld.m_liveLasers = 0;
    return digests;
}

TEST_F(Family26Test, EveryKindInOneSceneRunsTheSameTwice) {
    const std::vector<u64> first = RunStage4Scene();
    const std::vector<u64> second = RunStage4Scene();
    ASSERT_EQ(first.size(), 3000u);
    EXPECT_EQ(first, second);
}

}  // namespace
