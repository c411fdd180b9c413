// The roaming gunship and the arm boss with its parts and darts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "enemies/collision_judge.h"
#include "enemies/enemy_list.h"
#include "enemies/stage7/enemy_family29.h"
#include "engine/app/game_world.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/overlays/overlay_family51.h"
#include "tests/support/enemy_fixture.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_family49.h"
#include "world/objects/object_handles.h"
#include "world/objects/world_digest.h"

namespace {

using ArmBossTest = EnemyTest;
using namespace armboss29;

// Level for tests that count shots or darts exactly. The gunship test needs every fire roll to
// pass at it, since one skipped shot would break its total; -3000, used further down, makes a roll
// fail instead.
constexpr i32 kAlwaysFires = 2000;
// Source cells for the last piece of an arm and for the other pieces. Right and bottom edges are
// inclusive: 240 to 287 is 48 pixels, and the next cell starts at 288.
constexpr RECT kTip{384, 240, 431, 287};
constexpr RECT kPlain{384, 288, 431, 335};

// Returns a snapshot in list order, which follows the order of adding, so callers can index pieces
// by position. Enemies added later don't appear in it. The const is cast away because tests read
// and also change the enemies they get.
std::vector<CEnemy*> Living(TypeId kind) {
    std::vector<CEnemy*> out;
    for (const CGameObject* o : EnemyTest::LivingOf(theWorld.m_enemyList, kind))
        out.push_back(const_cast<CEnemy*>(static_cast<const CEnemy*>(o)));
    return out;
}

TEST_F(ArmBossTest, SetUpOfTheBossKinds) {
    const CEnemy* boss = AddKeptEnemy(400, 240);
    // Gives the boss a recognisable state for segments to copy: variant bit 0x8000, 3 phases
    // counted in the bits 0x7f00, and phase 2 in the low byte. The two 0x29000019 rows expect this
    // same word in their word 3.
    const_cast<CEnemy*>(boss)->m_work[0] = 0x8302;
    const i32 b = static_cast<i32>(boss->Handle());
    // One spawn and the state expected right after it. The flag pointer selects whether the spawn
    // gets the address of record or the number param; the one not selected is ignored.
    struct Case {
        TypeId kind;
        i32 x, y;
        ArmPartRecord record;
        bool pointer;
        u32 param;
        i32 mx, size, life;
        RECT src;
        u8 visible;
        i32 work[6];
    };
    const ArmPartRecord none{};
    const u32 ub = boss->Handle();
    // The boss rows hold its position in quarter pixels: 700 * 4 = 2800 and 240 * 4 = 960. Kinds
    // with two rows show how the tile is chosen; 0x2900001e, for example, takes the tip at y -24
    // and the plain cell at y -64.
    const Case cases[] = {
        {0x29000017, 700, 100, none, false, 1, 700, 48, 320, {0, 336, 95, 431}, 1, {0, 16, 1}},
        {0x29000018,
         700,
         240,
         none,
         false,
         1,
         700,
         120,
         9600,
         {240, 0, 479, 239},
         1,
         {0x8000, 0, 2800, 960, 0, 0}},
        {0x29000018,
         700,
         240,
         none,
         false,
         0,
         700,
         120,
         9600,
         {240, 0, 479, 239},
         1,
         {0, 0, 2800, 960, 0, 0}},
        {0x29000019,
         0,
         0,
         {ub, 156, -168, 0, 0, 91, 1, 0},
         true,
         0,
         -160,
         24,
         -1,
         kTip,
         1,
         {b, 156, -168, 0x8302, 91, 0}},
        {0x29000019,
         0,
         0,
         {ub, 120, -24, 0, 0, 5, 0, 0},
         true,
         0,
         -160,
         24,
         -1,
         kPlain,
         1,
         {b, 120, -24, 0x8302, 5, 0}},
        {0x2900001a,
         0,
         0,
         {ub, 1, 2, 3, 4, 60, 1, 0},
         true,
         0,
         -160,
         24,
         -1,
         kTip,
         1,
         {b, 1, 2, 3, 4, 60}},
        {0x2900001b,
         156,
         -168,
         none,
         false,
         ub,
         -160,
         24,
         -1,
         {-48, -48, -1, -1},
         0,
         {b, 156, -168, 3, 0, 0}},
        {0x2900001c,
         80,
         -24,
         none,
         false,
         ub,
         -160,
         24,
         -1,
         {384, 288, 431, 335},
         1,
         {b, 80, 0, 0, 0, 0}},
        {0x2900001d,
         156,
         -168,
         none,
         false,
         ub,
         -160,
         24,
         -1,
         {384, 240, 431, 287},
         0,
         {b, 156, -168, 0, 0, 0}},
        {0x2900001e, 640, -24, none, false, ub, 640, 24, -1, kTip, 1, {b, 64, 0, 0, 0, 0}},
        {0x2900001e, 640, -64, none, false, ub, 640, 24, -1, kPlain, 1, {b, 64, 0, 0, 0, 0}},
        {0x2900001f,
         0,
         0,
         {ub, 156, 120, 0, 0, 0, 1, 0},
         true,
         0,
         -160,
         24,
         -1,
         kTip,
         1,
         {b, 156, 144, 0, 0, 0}},
        {0x29000020,
         156,
         -168,
         {ub, 0, 0, 0, 0, 0, 0, 30},
         true,
         0,
         -160,
         24,
         -1,
         kTip,
         1,
         {b, 156, -168, 30, 0, 0}},
        {0x29000020,
         120,
         -24,
         {ub, 0, 0, 0, 0, 0, 0, 1000},
         true,
         0,
         -160,
         24,
         -1,
         kPlain,
         1,
         {b, 120, -24, 1000, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.kind << " y " << std::dec << c.y);
        // The address of c.record stays valid throughout, because the table outlives the loop.
        const SpawnRecord r = c.pointer ? MakeSpawnRecord(c.x, c.y, c.kind, &c.record)
                                        : MakeSpawnRecord(c.x, c.y, c.kind, c.param);
        const CEnemy* e = theWorld.m_enemyList.Add(r);
        EXPECT_EQ(e->m_x, c.mx);
        EXPECT_EQ(e->m_size, c.size);
        EXPECT_EQ(e->m_life, c.life);
        EXPECT_EQ(e->m_sprite->src, c.src);
        EXPECT_EQ(e->m_sprite->visible, c.visible);
        // Parts wait off the screen until their first update places them relative to the boss. A
        // 48 pixel sprite at -48 ends just outside the left and top edges, so nothing flashes up
        // in the spawn frame.
        if (c.mx == -160) {
            EXPECT_EQ(e->m_sprite->destX, -48);
            EXPECT_EQ(e->m_sprite->destY, -48);
        }
        for (int i = 0; i < 6; ++i) EXPECT_EQ(e->m_work[i], c.work[i]) << "word " << i;
        // EndAtOnce as the update routine would mean that the set-up gave the enemy nothing to do.
        EXPECT_NE(e->m_update, &CGameObject::EndAtOnce);
    }
    // A plain number where a record is expected reads as zeros.
    const CEnemy* plain = AddEnemy(0, 0, kEnemyArmSegment, 5);
    // The spawn parameter 5 is no address of a record, so all six words must come out as zero, the
    // boss handle in word 0 included.
    EXPECT_EQ(std::vector<i32>(plain->m_work, plain->m_work + 6), std::vector<i32>(6, 0));

    // The dart: its speed as hit points, sound 2 panned by x.
    const POINT v{-300, 40};
    // Drops sounds from the spawns above, so that the list checked below holds the dart's sound
    // alone.
    trace.clear();
    const CEnemy* dart = theWorld.m_enemyList.Add(MakeSpawnRecord(100, 50, kEnemyArmDart, &v));
    // The velocity goes into words 0 and 1, and the position into words 2 and 3 with 8 fraction
    // bits: 100 << 8 is 25600.
    EXPECT_EQ(std::vector<i32>(dart->m_work, dart->m_work + 5),
              (std::vector<i32>{-300, 40, 100 << 8, 50 << 8, 0}));
    // The sum of both speeds without their signs: 300 + 40 = 340.
    EXPECT_EQ(dart->m_life, 340);
    EXPECT_EQ(dart->m_sprite->src, (RECT{432, 240, 463, 271}));
    // The pan is the distance from the screen's middle column, 320, times 16: (100 - 320) * 16 =
    // -3520, to the left.
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"sound 2 " + std::to_string((100 - 320) * 16)}));
}

TEST_F(ArmBossTest, RoamingGunshipFiresFor1800ClockFramesThenLeaves) {
    SetShip(100, 240);
    SetLevel(kAlwaysFires);
    for (u32 pattern : {0u, 1u}) {
        // Each pattern needs its own world, or the shots of the first would count towards the
        // second. The ship and the level are set again because the world holding them is replaced.
        MakeFreshWorld();
        SetUp();
        SetShip(100, 240);
        SetLevel(kAlwaysFires);
        SCOPED_TRACE(testing::Message() << "pattern " << pattern);
        CEnemy* e = AddEnemy(700, 60, kEnemyRoamingGunship, pattern);
        int firstShot = 0, lastShot = 0, frame = 0, shots = 0;
        bool checkedDraws = false;
        // The frame limit keeps a gunship that never leaves from hanging the test; the check on
        // m_alive then fails.
        while (e->m_alive != 0 && frame < 3000) {
            const size_t before = ShotAdds().size();
            // Peeking shows the coming draws without using them up. It has to happen before the
            // frame, as does reading the position, because the frame consumes the draws and may
            // move the gunship.
            const std::vector<i32> d = PeekDraws(2);
            const i32 x = e->m_x, y = e->m_y;
            RunFrames(1);
            ++frame;
            if (ShotAdds().size() == before) continue;
            shots += static_cast<int>(ShotAdds().size() - before);
            if (firstShot == 0) firstShot = frame;
            lastShot = frame;
            if (pattern == 0 && !checkedDraws) {
                // r1 gives the y offset, r2 the x offset: the shot aims at
                // (ship x - 63 + (r2 & 127), ship y + (r1 & 255)).
                checkedDraws = true;
                // The first shot added in this frame sits at the old length of the list.
                const ShotAdd& s = ShotAdds()[before];
                const double tx = 100 - 63 + (d[1] & 127) - x;
                // With draws 10 and 5, a ship at (100, 240) is aimed at as (42, 250); taking away
                // the gunship's position from before the frame leaves the direction. The
                // directions may differ by 0.05 radians, about 3 degrees.
                const double ty = 240 + (d[0] & 255) - y;
                const double aim = std::atan2(ty, tx);
                const double flew = std::atan2(s.velocity.y, s.velocity.x);
                EXPECT_NEAR(flew, aim, 0.05) << "aim (" << tx << ", " << ty << ")";
            }
        }
        // Braking takes 16 frames once left of x 520; the clock runs 1800.
        EXPECT_EQ(lastShot - firstShot, pattern == 0 ? 1800 - 8 : 1800 - 2);
        // Pattern 0 fires every 8 clocks: 1800 / 8 = 225 shots, with 224 gaps or 1792 frames from
        // first to last. Pattern 1 fires 4 shots every 2 clocks: 900 volleys spanning 1798 frames.
        EXPECT_EQ(shots, pattern == 0 ? 225 : 900 * 4);
        EXPECT_EQ(e->m_alive, 0);
        // It leaves over the top edge and has to be a full 48 pixels above it before it ends.
        EXPECT_LE(e->m_y, -48);
    }
}

TEST_F(ArmBossTest, RoamingGunshipDestroyedEndsWithoutActing) {
    SetShip(100, 240);
    SetLevel(kAlwaysFires);
    CEnemy* e = AddEnemy(500, 240, kEnemyRoamingGunship, 0);
    RunFrames(30);
    const i32 x = e->m_x;
    // Sets the state of a destroyed enemy by hand, so that the next update alone has to notice it.
    e->m_life = 0;
    e->m_hittable = 0;
    ClearShotAdds();
    // Counted after the 30 live frames, so that a single draw in the final update would show. An
    // extra draw there would shift the random sequence for everything that follows.
    const u64 draws = Draws();
    RunFrames(1);
    EXPECT_EQ(e->m_alive, 0);
    EXPECT_EQ(e->m_x, x);
    EXPECT_EQ(Draws(), draws);
    EXPECT_TRUE(ShotAdds().empty());
}

TEST_F(ArmBossTest, TheFirstDecisionEntersFromTheRightOrDrawsAPhase) {
    SetShip(100, 240);
    CEnemy* right = AddEnemy(760, 240, kEnemyArmBoss, 0);
    // Right of the screen the choice is fixed, so no draw may be used; the counter is compared
    // after the frame.
    u64 draws = Draws();
    RunFrames(1);
    EXPECT_EQ(Draws(), draws);
    EXPECT_EQ(right->m_work[kPhaseWord], 1);
    // The sprite's corner is the centre minus the size: 760 - 120 = 640, so the boss has not moved
    // in the frame of its decision.
    EXPECT_EQ(right->m_sprite->destX, 640);
    RunFrames(1);
    EXPECT_EQ(right->m_sprite->destX, 760 - 120 - 16);  // it brakes in from 16 a frame
    RunFrames(64);
    // The low byte 0 asks for a new decision, and 0x100 counts one finished phase. Two frames ran
    // before these 64: the decision and clock 0. The position checked next is (3040 - 2081) >> 2 =
    // 239.
    EXPECT_EQ(right->m_work[kPhaseWord], 0x100);  // entry completed, a decision next
    // Quarter-pixel speeds -64..-1 over clocks 0..63 and -1 at 64: 2081 quarters.
    EXPECT_EQ(right->m_x, (760 * 4 - 2081) >> 2);

    // 640 is the border case: a boss exactly there already draws a phase instead of entering.
    for (i32 x : {640, 400}) {
        MakeFreshWorld();
        SetUp();
        SetShip(100, 240);
        CEnemy* b = AddEnemy(x, 240, kEnemyArmBoss, 0);
        // The remainder by 7 plus 2 gives phases 2 to 8, so the entry, phase 1, cannot be drawn. A
        // draw of 9 gives 2 + 2 = 4.
        const i32 phase = PeekDraws(1)[0] % 7 + 2;
        draws = Draws();
        RunFrames(1);
        EXPECT_EQ(Draws() - draws, 1u) << x;
        EXPECT_EQ(b->m_work[kPhaseWord], phase);
    }
}

TEST_F(ArmBossTest, UndestroyedItEndsOnTheDecisionAfterItsTwentyFourthPhase) {
    SetShip(100, 240);
    SetLevel(0);
    CEnemy* boss = AddEnemy(760, 240, kEnemyArmBoss, 1);
    std::vector<i32> phases;
    int decisions = 0;
    int frame = 0;
    while (boss->m_alive != 0 && frame < 20000) {
        // A zero phase before the frame means that this frame makes a decision. The mask drops the
        // phase count and the variant bit, which share the word.
        const i32 p = boss->m_work[kPhaseWord] & 255;
        const u64 draws = Draws();
        const i32 expected = PeekDraws(1)[0] % 7 + 2;
        RunFrames(1);
        ++frame;
        // The ship keeps moving so that the phases meet it at many places, and the count of 24
        // must not depend on where it is.
        theWorld.m_playerX = 100 + (frame % 400);
        // The frame in which the boss ends also begins with phase 0 but chooses nothing, so it is
        // left out of the decisions.
        if (p != 0 || boss->m_alive == 0) continue;
        ++decisions;
        const i32 now = boss->m_work[kPhaseWord] & 255;
        phases.push_back(now);
        // A drawn phase (parts updated after the boss may roll darts too).
        if (now != 1) {
            EXPECT_EQ(now, expected);
            EXPECT_GE(Draws() - draws, 1u);
        }
    }
    EXPECT_EQ(boss->m_alive, 0);
    ASSERT_EQ(phases.size(), 24u);
    EXPECT_EQ(phases[0], 1);
    EXPECT_EQ(decisions, 24);  // the 25th ends it
    EXPECT_EQ(AddsTo(kListEffect, kEffectBossDeath).size(), 1u);
    // 0x1800 is 24 in the count bits: the entry counts as one of the phases, leaving 23 drawn
    // ones. The variant bit has to survive all of these changes to the word.
    EXPECT_EQ(boss->m_work[kPhaseWord] & 0x7f00, 0x1800);
    EXPECT_NE(boss->m_work[kPhaseWord] & kVariantBit, 0);
    // Leaving undefeated must not score. Searching backwards from position 0 matches only at the
    // start of the text, so this is a prefix test.
    for (const std::string& s : trace)
        EXPECT_EQ(s.rfind("score.OnEnemyDestroyed", 0), std::string::npos);
}

// Puts the boss into phase p at clock 0 and runs the phase through,
// recording per clock how many parts of each kind were added.
class PhaseTest : public ArmBossTest {
  protected:
    // Writing the phase word before the first update skips the decision, and the clock is still 0
    // from the set-up. Clearing the adds afterwards keeps the boss's own spawn out of the counts.
    // The ship's y of 300 differs from the boss's 240, so a move to the ship's height can be told
    // from staying put.
    void Start(i32 phase, bool variant) {
        SetShip(100, 300);
        SetLevel(kAlwaysFires);
        boss = AddEnemy(400, 240, kEnemyArmBoss, variant ? 1 : 0);
        boss->m_work[kPhaseWord] = (variant ? kVariantBit : 0) | phase;
        ClearAdds();
    }
    // Adds of the kind at clock c (the boss's clock before the frame). A
    // warning marker adds the rest of its row itself (params 1 and 2).
    size_t Count(TypeId kind, u8 list) const {
        size_t n = 0;
        // Only a row's first marker, param 0, is counted, so one warning row counts as 1 however
        // many markers it has.
        for (const SpawnEntry& a : AddsTo(list, kind)) n += kind != kOverlayWarning || a.param == 0;
        return n;
    }
    // The clock is read before the frame, because the update advances it. Clocks without adds get
    // no entry, so comparing whole maps also catches adds at an unexpected clock, and an empty map
    // means that nothing was added.
    std::map<i32, size_t> Run(TypeId kind, u8 list, int frames) {
        std::map<i32, size_t> at;
        for (int k = 0; k < frames; ++k) {
            const i32 c = boss->m_work[kClock];
            const size_t before = Count(kind, list);
            RunFrames(1);
            const size_t n = Count(kind, list) - before;
            if (n != 0) at[c] = n;
        }
        return at;
    }
    // Set by Start and owned by the world's enemy list. It is stale after MakeFreshWorld until
    // Start runs again.
    CEnemy* boss = nullptr;
};

TEST_F(PhaseTest, EachPhaseAddsItsPartsAtItsClocks) {
    using Counts = std::map<i32, size_t>;
    struct Case {
        i32 phase;
        bool variant;
        TypeId kind;
        u8 list;
        int frames;
        Counts expected;
    };
    // A row with n frames covers clocks 0 to n - 1, so 281 frames reach clock 280. The variant row
    // of phase 4 expects an empty map: its crushers come without any warning.
    const Case cases[] = {
        {3, false, kEnemyMorphSegment, kListEnemy, 480, {{0, 6}, {420, 6}}},
        {3, false, kEnemySweepBar, kListEnemy, 480, {{60, 18}}},
        {4, false, kEnemyReachArm, kListEnemy, 281, {{0, 1}}},
        {4,
         false,
         kOverlayWarning,
         kListOverlay,
         140,
         {{0, 1}, {16, 1}, {32, 1}, {48, 1}, {64, 1}, {80, 1}, {96, 1}, {112, 1}, {128, 1}}},
        {4, true, kOverlayWarning, kListOverlay, 140, {}},
        {4, false, kEnemyCrusher, kListEnemy, 281, {{60, 14}}},
        {5, false, kEnemyMorphSegment, kListEnemy, 455, {{0, 5}}},
        {5, false, kEnemyWhipSegment, kListEnemy, 455, {{90, 11}}},
        {5, false, kEnemyArmSegment, kListEnemy, 455, {{0, 6}, {390, 6}}},
        {6, false, kEnemyMorphSegment, kListEnemy, 691, {{0, 5}, {600, 5}}},
        {7, false, kOverlayWarning, kListOverlay, 591, {{30, 1}, {240, 1}}},
        {7, false, kEnemyArmSegment, kListEnemy, 591, {{0, 6}}},
        {8, false, kEnemyFallingSegment, kListEnemy, 361, {{0, 6}}},
        {8, false, kEnemyMorphSegment, kListEnemy, 361, {{300, 6}}},
    };
    // Each row replays its phase in a new world and watches one kind only, so a failure names the
    // kind that went wrong.
    for (const Case& c : cases) {
        MakeFreshWorld();
        ArmBossTest::SetUp();
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << " variant " << c.variant
                                        << " kind " << std::hex << c.kind);
        Start(c.phase, c.variant);
        Counts got = Run(c.kind, c.list, c.frames);
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(PhaseTest, PartsTakeTheirOffsetsAndLifetimes) {
    // Phase 3's bar: morphs from A1..A6 to (120 + 40k, -24), 60 frames; the
    // bar pieces 40 pixels apart.
    Start(3, false);
    RunFrames(1);
    std::vector<CEnemy*> morphs = Living(kEnemyMorphSegment);
    ASSERT_EQ(morphs.size(), 6u);
    const i32 ends[6][2] = {{120, -24}, {160, -24}, {200, -24}, {240, -24}, {280, -24}, {320, -24}};
    for (int k = 0; k < 6; ++k) {
        // Words 3 and 4 hold the offset from the boss that the segment is heading for, words 1 and
        // 2 the current one, and word 5 the frames left.
        EXPECT_EQ(morphs[k]->m_work[3], ends[k][0]) << k;
        EXPECT_EQ(morphs[k]->m_work[4], ends[k][1]) << k;
        EXPECT_EQ(morphs[k]->m_work[5], 59) << k;  // 60, one frame shown
        EXPECT_EQ(morphs[k]->m_sprite->src, k == 5 ? kTip : kPlain);
    }
    // A sixteenth of the rest, rounded away from zero: A2 (156, -36) toward
    // (160, -24) moves by (1, 1) in its first frame.
    EXPECT_EQ(morphs[1]->m_work[1], 157);
    // The distances are 4 and 12, and 4/16 and 12/16 both become 1. Rounding towards zero would
    // leave a segment stuck once it was within 15 pixels of its goal.
    EXPECT_EQ(morphs[1]->m_work[2], -35);
    // A morph segment shows 60 frames and ends on its 61st update.
    int life = 1;
    // The count starts at 1 for the frame already run above. The segment's word 5 runs down from
    // 60, and the update after the last shown frame ends it.
    while (morphs[0]->m_alive != 0) {
        RunFrames(1);
        ++life;
    }
    EXPECT_EQ(life, 61);

    // Phase 8: the falling segments' delays, the tip first.
    MakeFreshWorld();
    ArmBossTest::SetUp();
    Start(8, false);
    RunFrames(1);
    std::vector<i32> delays;
    // The first frame has already taken one off each delay, so adding 1 gives back the value it
    // was spawned with.
    for (const CEnemy* f : Living(kEnemyFallingSegment)) delays.push_back(f->m_work[3] + 1);
    EXPECT_EQ(delays, (std::vector<i32>{1000, 150, 120, 90, 60, 30}));
    // The one with delay 1000 stays on the boss and ends after 330 frames.
    CEnemy* stays = Living(kEnemyFallingSegment)[0];
    int frames = 1;
    while (stays->m_alive != 0 && frames < 400) {
        RunFrames(1);
        ++frames;
        if (stays->m_alive != 0) {
            EXPECT_EQ(stays->m_x, boss->m_x + 120);
        }
    }
    EXPECT_EQ(frames, 330);
}

TEST_F(PhaseTest, ArmSegmentsEndOneFrameAfterThePhaseChanges) {
    Start(7, false);
    RunFrames(1);
    std::vector<CEnemy*> arm = Living(kEnemyArmSegment);
    ASSERT_EQ(arm.size(), 6u);
    EXPECT_EQ(arm[5]->m_sprite->src, kTip);
    EXPECT_EQ(arm[5]->m_x, boss->m_x + 156);
    EXPECT_EQ(arm[5]->m_y, boss->m_y - 168);
    while ((boss->m_work[kPhaseWord] & 255) == 7) RunFrames(1);
    // The loop stops in the frame in which the boss leaves phase 7. The segments are still there
    // at that point and go on their next update.
    EXPECT_NE(arm[0]->m_alive, 0);
    RunFrames(1);
    for (const CEnemy* s : arm) EXPECT_EQ(s->m_alive, 0);
}

TEST_F(PhaseTest, SnakeTrailLifetimesAndAtMostFourTurns) {
    Start(2, false);
    RunFrames(1);
    std::vector<i32> lifetimes;
    // Word 4 is the lifetime left; 1 is added back for the frame already shown.
    for (const CEnemy* s : Living(kEnemyArmSegment)) lifetimes.push_back(s->m_work[4] + 1);
    // The arm (1000 each, now 999 shown), then the head's first pair and its
    // visible head.
    ASSERT_EQ(lifetimes.size(), 9u);
    // The first six entries are the arm itself. After them come the trail's first pair, 217 and
    // 216, and a head piece that lives a single frame and so has to be added anew as the head
    // moves.
    EXPECT_EQ(std::vector<i32>(lifetimes.begin() + 6, lifetimes.end()),
              (std::vector<i32>{217, 216, 1}));
    CEnemy* head = Living(kEnemySnakeHead)[0];
    i32 maxTurns = 0;
    std::vector<i32> pairs;
    size_t seen = AddsTo(kListEnemy, kEnemyArmSegment).size();
    for (int k = 0; k < 200 && head->m_alive != 0; ++k) {
        // The ship jumps about so that the head has reasons to turn more often than the limit
        // allows.
        theWorld.m_playerX = 100 + (k * 7) % 400;
        theWorld.m_playerY = 100 + (k * 13) % 300;
        RunFrames(1);
        maxTurns = std::max(maxTurns, head->m_work[5]);
        const size_t now = AddsTo(kListEnemy, kEnemyArmSegment).size();
        // Three adds in one frame mark a new pair plus its head piece. New enemies go to the end
        // of the list, so the third from the end is the first of that pair.
        if (now - seen == 3 && pairs.size() < 3) {
            const std::vector<CEnemy*> segs = Living(kEnemyArmSegment);
            pairs.push_back(segs[segs.size() - 3]->m_work[4] + 1);
        }
        seen = now;
    }
    EXPECT_LE(maxTurns, 4);
    // Without at least one turn the upper limit would hold trivially and prove nothing.
    EXPECT_GE(maxTurns, 1);
    // Each new pair starts with 6 frames less than the one before it: 217, 211, 205, 199.
    EXPECT_EQ(pairs, (std::vector<i32>{211, 205, 199}));
    EXPECT_EQ(head->m_alive, 0);
}

TEST_F(PhaseTest, DartsFlyOnWhileEveryPartFallsWhenTheBossEnds) {
    Start(6, false);
    RunFrames(120);
    // Both kinds have to be in play at this point, or the loops below would pass without checking
    // anything.
    ASSERT_FALSE(Living(kEnemyArmDart).empty());
    ASSERT_FALSE(Living(kEnemyMorphSegment).empty());
    const std::vector<CEnemy*> darts = Living(kEnemyArmDart);
    std::vector<CEnemy*> parts = Living(kEnemyArmSegment);
    for (CEnemy* m : Living(kEnemyMorphSegment)) parts.push_back(m);
    // Handles are kept for the check 300 frames on, when the parts should be gone: a handle then
    // resolves to null, while a kept pointer couldn't show that.
    std::vector<u32> handles;
    for (const CEnemy* p : parts) handles.push_back(p->Handle());
    DestroyEnemy(*boss, 0x12ff0000);
    ClearAdds();
    RunFrames(1);
    EXPECT_EQ(boss->m_alive, 0);
    EXPECT_EQ(AddsTo(kListEffect, kEffectBossDeath).size(), 1u);
    for (const CEnemy* p : parts) {
        // The parts are not replaced by new enemies. The same objects change their type, which is
        // why the old pointers still serve here.
        EXPECT_EQ(p->m_typeId, kEnemyBossDebris);
        EXPECT_EQ(p->m_hittable, 0);
    }
    for (const CEnemy* d : darts) {
        // A dart may reach its own end in this very frame, so only those still alive have to keep
        // their type.
        if (d->m_alive != 0) {
            EXPECT_EQ(d->m_typeId, kEnemyArmDart);
        }
    }
    // Debris falls down-left until y 504.
    RunFrames(300);
    for (u32 h : handles) EXPECT_EQ(ResolveObject(h), nullptr);

    // Falling segments take the debris routine a frame later.
    MakeFreshWorld();
    ArmBossTest::SetUp();
    Start(8, false);
    RunFrames(10);
    std::vector<CEnemy*> falling = Living(kEnemyFallingSegment);
    ASSERT_EQ(falling.size(), 6u);
    boss->m_life = 0;
    RunFrames(1);
    for (const CEnemy* f : falling) {
        EXPECT_EQ(f->m_typeId, kEnemyFallingSegment);
        // In the first frame only the update routine is swapped and the type stays. The new
        // routine changes the type when it first runs, one frame later.
        EXPECT_EQ(f->m_update, (&AsRoutine<CEnemy, &UpdateBossDebris>));
    }
    RunFrames(1);
    for (const CEnemy* f : falling) EXPECT_EQ(f->m_typeId, kEnemyBossDebris);
}

// What the variant bit changes in the darts: two turning crosses in phase
// 6, and five volleys from a falling segment's burst.
TEST_F(PhaseTest, TheVariantChangesTheDartVolleys) {
    struct Case {
        i32 phase;
        bool variant;
        i32 clock;
        size_t darts;
    };
    const Case cases[] = {
        {6, false, 92, 2}, {6, false, 96, 4}, {6, true, 92, 8},
        {6, true, 96, 8},  {6, false, 88, 0}, {6, false, 600, 0},
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        ArmBossTest::SetUp();
        SCOPED_TRACE(testing::Message()
                     << "phase " << c.phase << " variant " << c.variant << " clock " << c.clock);
        Start(c.phase, c.variant);
        // Runs up to and including the clock of interest: clock 92 needs 93 frames.
        std::map<i32, size_t> at = Run(kEnemyArmDart, kListEnemy, c.clock + 1);
        // Indexing the map yields 0 for a clock without adds, which the rows expecting no darts
        // rely on.
        EXPECT_EQ(at[c.clock], c.darts);
    }
    for (bool variant : {false, true}) {
        MakeFreshWorld();
        ArmBossTest::SetUp();
        Start(8, variant);
        size_t burst = 0;
        for (int k = 0; k < 300 && burst == 0; ++k) {
            const size_t before = AddsTo(kListEnemy, kEnemyArmDart).size();
            const size_t falling = Living(kEnemyFallingSegment).size();
            RunFrames(1);
            // A drop in the number of falling segments marks the frame in which the first one
            // bursts. Only darts added in that frame count, and the loop then stops because burst
            // is no longer 0.
            if (Living(kEnemyFallingSegment).size() < falling) {
                burst = AddsTo(kListEnemy, kEnemyArmDart).size() - before;
            }
        }
        // One volley is 5 darts, and five volleys make 25.
        EXPECT_EQ(burst, variant ? 25u : 5u);
    }
}

// The variant's moves: the dive at half the ship's x, the charge at the
// ship's height, the bar held still, the crusher onto the ship's x.
TEST_F(PhaseTest, TheVariantAimsItsMovesAtTheShip) {
    for (bool variant : {false, true}) {
        SCOPED_TRACE(testing::Message() << "variant " << variant);
        MakeFreshWorld();
        ArmBossTest::SetUp();
        Start(7, variant);
        RunFrames(91);  // clocks 0..90
        // Start puts the ship at x 100, so half of that is 50. Without the variant the dive is at
        // x 0 wherever the ship is.
        EXPECT_EQ(boss->m_x, variant ? 50 : 0);
        // Clock 90 places the boss at -160 and already moves it down one step of 8, to -152.
        EXPECT_EQ(boss->m_y, -160 + 8);

        MakeFreshWorld();
        ArmBossTest::SetUp();
        Start(5, variant);
        RunFrames(270);
        // Taken one frame before the charge, because the plain charge has to keep exactly this
        // height.
        const i32 y = boss->m_y;
        RunFrames(1);  // clock 270
        EXPECT_EQ(boss->m_x, -200 + 12);
        EXPECT_EQ(boss->m_y, variant ? 300 : y);

        MakeFreshWorld();
        ArmBossTest::SetUp();
        Start(3, variant);
        // The bar is added at clock 60, so clocks 0 to 61 are enough to have all 18 pieces.
        RunFrames(62);
        std::vector<CEnemy*> bar = Living(kEnemySweepBar);
        ASSERT_EQ(bar.size(), 18u);
        // At 2 degrees a frame this is about 200 degrees, well away from a half turn, at which the
        // outer piece would be level again and look unmoved.
        RunFrames(100);
        // Without the variant the bar has turned 2 degrees a frame.
        EXPECT_EQ(bar[17]->m_y == boss->m_y - 24, variant);

        MakeFreshWorld();
        ArmBossTest::SetUp();
        Start(4, variant);
        RunFrames(62);
        std::vector<CEnemy*> column = Living(kEnemyCrusher);
        ASSERT_EQ(column.size(), 14u);
        EXPECT_EQ(column[0]->m_x, 640);
        RunFrames(15);
        // In 15 frames the plain column has moved 80 pixels left from 640, while the variant's
        // stands at the ship's x of 100.
        EXPECT_EQ(column[0]->m_x, variant ? 100 : 560);
    }
}

TEST_F(ArmBossTest, DartsAreEnemiesAndAZeroVelocityAddsNone) {
    SetShip(100, 240);
    SetLevel(kAlwaysFires);
    CEnemy* boss = AddKeptEnemy(400, 240, kEnemyArmBoss);
    // Suppression holds back ordinary shots. A dart goes into the enemy list, so it has to appear
    // all the same.
    theWorld.m_shotsSuppressed = 1;
    FireDartAt(*boss, 300, 200, 100, 200, 832);
    ASSERT_EQ(AddsTo(kListEnemy, kEnemyArmDart).size(), 1u);
    EXPECT_EQ(AddsTo(kListEnemy, kEnemyArmDart)[0].x, 300);
    const CEnemy* d = Living(kEnemyArmDart)[0];
    EXPECT_LT(d->m_work[0], 0);
    // The target is level with the starting point and 200 pixels to its left, so the whole speed
    // lies in x.
    EXPECT_EQ(d->m_work[1], 0);
    // The boss itself never moves to fire.
    EXPECT_EQ(boss->m_x, 400);
    // Aimed at its own point, or rolled too slow: nothing.
    FireDartAt(*boss, 300, 200, 300, 200, -2304);
    SetLevel(-3000);
    const u64 draws = Draws();
    FireDartAt(*boss, 300, 200, 100, 200, 832);
    // The roll is made before the dart is given up, so a draw is used even when nothing is added.
    // The total stays at the one dart from the first call.
    EXPECT_EQ(Draws() - draws, 1u);
    EXPECT_EQ(AddsTo(kListEnemy, kEnemyArmDart).size(), 1u);
    // Parts and darts keep -1 through a laser.
    CEnemy* dart = const_cast<CEnemy*>(d);
    // The life from the set-up lasts until the first update, which replaces it with -1.
    EXPECT_EQ(dart->m_life, std::abs(dart->m_work[0]) + std::abs(dart->m_work[1]));
    RunFrames(1);
    EXPECT_EQ(dart->m_life, -1);
    LaserHit(dart);
    // The laser takes 64: -1 - 64 = -65. Each update writes -1 again, so the damage never adds up.
    EXPECT_EQ(dart->m_life, -65);
    RunFrames(1);
    EXPECT_EQ(dart->m_life, -1);
}

// A long fight with the ship moving and shots aimed at the boss on a
// schedule, twice from fresh worlds: the digests agree frame by frame.
class FightTest : public ArmBossTest {
  protected:
    // Everything fed into the fight depends on the frame number alone, so two runs can differ only
    // through state that a fresh world fails to reset.
    std::vector<u64> RunFight(int frames) {
        MakeFreshWorld();
        SetUp();
        SetShip(100, 240);
        SetLevel(400);
        // The handle is kept instead of the pointer because the boss can end in the course of the
        // fight; resolving it each frame then gives null and the aimed shots stop.
        const u32 handle = AddEnemy(760, 240, kEnemyArmBoss, 1)->Handle();
        std::vector<u64> digests;
        digests.reserve(frames);
        for (int f = 0; f < frames; ++f) {
            theWorld.m_playerX = 60 + (f * 3) % 300;
            theWorld.m_playerY = 40 + (f * 5) % 400;
            CEnemy* alive = ResolveAs<CEnemy>(handle);
            if (alive != nullptr && alive->m_alive != 0 && f % 97 == 0) AimShot(alive, 20);
            RunFrames(1);
            digests.push_back(WorldDigest());
        }
        return digests;
    }
};

TEST_F(FightTest, A12000FrameFightRunsTheSameTwice) {
    const std::vector<u64> first = RunFight(12000);
    const std::vector<u64> second = RunFight(12000);
    ASSERT_EQ(first.size(), second.size());
    // Stops at the first frame that differs, which is where the runs part; later frames would only
    // repeat the same difference.
    for (size_t f = 0; f < first.size(); ++f) ASSERT_EQ(first[f], second[f]) << "frame " << f;
}

}  // namespace
