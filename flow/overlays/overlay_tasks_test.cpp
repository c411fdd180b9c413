// The overlay kinds of families 0x53 to 0x5c: banner pieces, wipes, bands,
// lines, scenery, thrown pieces, mirrors and the warp camera.
#include "flow/overlays/overlay_tasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/platform/screen.h"
#include "engine/platform/sprite_list.h"
#include "flow/overlays/overlay_list.h"
#include "flow/tasks/task_family61.h"
#include "tests/support/overlay_fixture.h"
#include "tests/support/task_fixture.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_family48.h"
#include "world/effects/effect_family49.h"
#include "world/world_frame.h"

namespace {

// Shared base of the tests below. Add, Step and UpdatesUntilEnd come from the fixture underneath;
// a task's words and sprite are then read directly.
class OverlayTaskTest : public OverlayTest {
  protected:
    // The overlays of a kind, in list order.
    static std::vector<COverlayTask*> OverlaysOf(TypeId kind) {
        std::vector<COverlayTask*> found;
        // The walk does not look at m_alive. An overlay that has ended can still be linked, so it
        // is counted too, which matters wherever a test relies on the size of the result.
        for (CGameObject* o = theWorld.m_overlayList.Head(); o != nullptr; o = o->m_next)
            if (o->m_typeId == kind) found.push_back(static_cast<COverlayTask*>(o));
        return found;
    }
};

// ---- banner letters ----

TEST_F(OverlayTaskTest, BannerLettersChainRestAndLeaveInOrder) {
    Add(kOverlayBannerLetter, 0, 0, 0);
    std::vector<int> spawnedAt;
    for (int n = 1; n <= 100; ++n) {
        // The count before the step is compared with the count after it, which dates each new
        // letter by the update that added it.
        const std::size_t before = OverlaysOf(kOverlayBannerLetter).size();
        Step();
        const std::vector<COverlayTask*> letters = OverlaysOf(kOverlayBannerLetter);
        if (letters.size() > before) {
            spawnedAt.push_back(n);
            // The new letter ran in the pass that added it.
            EXPECT_EQ(letters.back()->m_work[2], 1) << n;
            EXPECT_EQ(letters.back()->m_sprite->destX, -48) << n;
        }
    }
    // The first letter adds the second on its update 8. Each later one has already run once in the
    // pass that added it, so the gaps are 7: 8, 15, 22, 29, 36.
    EXPECT_EQ(spawnedAt, (std::vector<int>{8, 15, 22, 29, 36}));
    const std::vector<COverlayTask*> letters = OverlaysOf(kOverlayBannerLetter);
    ASSERT_EQ(letters.size(), 6u);
    // By update 100 all six are at rest and none has begun to leave. Each passed its threshold by
    // 16 and coasted 120, hence 136. The letter at index 3 is the hidden gap, but it moves like
    // the others.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(letters[i]->m_sprite->destX, 64 * i + 136) << i;
        EXPECT_EQ(letters[i]->m_sprite->visible, i == 3 ? 0 : 1) << i;
    }
    std::vector<int> endings;
    std::vector<bool> ended(6, false);
    for (int n = 101; n <= 400; ++n) {
        Step();
        for (int i = 0; i < 6; ++i) {
            // The ended flag is tested first, so a letter is not read again after the pass in
            // which its end was noticed.
            if (!ended[i] && letters[i]->m_alive == 0) {
                ended[i] = true;
                endings.push_back(i);
                EXPECT_GE(letters[i]->m_sprite->destX, 664);
            }
        }
    }
    EXPECT_EQ(endings, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

// ---- slide, sweep, unfold ----

TEST_F(OverlayTaskTest, SlideSweepAndUnfoldMoveTheirWindows) {
    // Position 300 is the banner's centre, so the sprite starts at 108 and the first step of 15
    // takes it to 93.
    const COverlayTask* slide = Add(kOverlayBannerSlide, 300, 240);
    Step();
    EXPECT_EQ(slide->m_sprite->destX, 93);
    EXPECT_EQ(UpdatesUntilEnd(slide), 32);  // 33 updates in all reach -387
    EXPECT_EQ(slide->m_sprite->destX, -387);

    const COverlayTask* sweep = Add(kOverlayBannerSweep);
    Step();
    EXPECT_EQ(sweep->m_sprite->src, (RECT{0, 0, 0, 63}));
    // The second window starts at -11 with width 16 and so ends at column 4; its left edge is
    // clipped to 0, which keeps the destination at 128.
    Step();
    EXPECT_EQ(sweep->m_sprite->src, (RECT{0, 0, 4, 63}));
    EXPECT_EQ(sweep->m_sprite->destX, 128);
    // After 99 advances the start is -15 + 99 * 4 = 381. The window would reach 396 but stops at
    // the banner's last column, 383.
    Step(98);  // update 100: start 381, the last window of the first pass
    EXPECT_EQ(sweep->m_sprite->src, (RECT{381, 0, 383, 63}));
    EXPECT_EQ(sweep->m_sprite->destX, 509);
    Step();  // the second pass, width 32, from -31
    EXPECT_EQ(sweep->m_sprite->src, (RECT{0, 0, 0, 63}));
    EXPECT_EQ(sweep->m_work[1], 32);
    // The passes have widths 16, 32 and so on up to 240 and take 100, 52, 36 updates and fewer
    // from there, 382 in all. 101 of them have run by now.
    EXPECT_EQ(UpdatesUntilEnd(sweep), 382 - 101);

    const COverlayTask* unfold = Add(kOverlayBannerUnfold);
    struct At {
        int update;
        RECT src;
        i32 destX;
    };
    // The rows sit on both sides of the turning point at 96. At 95 the window ends at 4 * 95 = 380
    // and is shifted by 2; at 97 it starts at 4 and is shifted by 2 again.
    const At timeline[] = {
        {1, {0, 0, 4, 63}, 318},    {95, {0, 0, 380, 63}, 130},    {96, {0, 0, 383, 63}, 128},
        {97, {4, 0, 383, 63}, 130}, {191, {380, 0, 383, 63}, 318},
    };
    int n = 0;
    for (const At& a : timeline) {
        // Rows must be in rising order, since just the difference to the previous row is stepped.
        Step(a.update - n);
        n = a.update;
        EXPECT_EQ(unfold->m_sprite->src, a.src) << a.update;
        EXPECT_EQ(unfold->m_sprite->destX, a.destX) << a.update;
        EXPECT_EQ(unfold->m_alive, 1) << a.update;
    }
    Step();
    EXPECT_EQ(unfold->m_alive, 0);  // update 192
}

// ---- fills on the back buffer ----

class OverlayFillTest : public OverlayTaskTest {
  protected:
    // These tests need a real back buffer to read pixels from. The base set-up runs first and the
    // tear-down goes in the reverse order; if the screen can't be opened, the fatal assertion
    // keeps the test body from running.
    void SetUp() override {
        OverlayTaskTest::SetUp();
        ASSERT_TRUE(theWorld.m_screen.InitWindowed(nullptr));
        Wipe();
    }
    void TearDown() override {
        theWorld.m_screen.Shutdown();
        OverlayTaskTest::TearDown();
    }
    static CSurface& Back() { return *theWorld.m_screen.BackBuffer(); }
    // The buffer is cleared to 0, so a test has to fill with other colours to tell its own pixels
    // from untouched ones.
    static void Wipe() { std::fill(Back().pixels.begin(), Back().pixels.end(), u8{0}); }
    // The columns of row y that hold colour c, as [first, last + 1); {0, 0} for none.
    static std::pair<int, int> Span(int y, u8 c) {
        const u8* row = Back().Row(y);
        int first = -1, last = -1;
        for (int x = 0; x < 640; ++x)
            if (row[x] == c) {
                if (first < 0) first = x;
                last = x;
            }
        return first < 0 ? std::pair<int, int>{0, 0} : std::pair<int, int>{first, last + 1};
    }
    static bool RowIs(int y, u8 c) {
        const u8* row = Back().Row(y);
        return std::all_of(row, row + 640, [&](u8 p) { return p == c; });
    }
};

TEST_F(OverlayFillTest, ColorWipesFillTheirBandEachUpdate) {
    struct Case {
        i32 speed;
        std::vector<std::pair<int, int>> spans;  // the band of each update
    };
    // The first band follows from moving before filling: -100 + 160 = 60 for the wipe to the
    // right, 640 - 160 = 480 for the one to the left. Later bands are 160 apart.
    const Case cases[] = {
        {160, {{60, 160}, {220, 320}, {380, 480}, {540, 640}}},
        {-160, {{480, 580}, {320, 420}, {160, 260}, {0, 100}}},
    };
    for (const Case& c : cases) {
        const COverlayTask* wipe = Add(kOverlayColorWipe, c.speed, 100, 7);
        for (std::size_t k = 0; k < c.spans.size(); ++k) {
            // Clearing before each step leaves the band of that one update; otherwise the earlier
            // bands would widen the span.
            Wipe();
            Step();
            EXPECT_EQ(Span(0, 7), c.spans[k]) << c.speed << " update " << k + 1;
            // The bottom line is checked as well as the top one, as the band has to cover the full
            // height of 480.
            EXPECT_EQ(Span(479, 7), c.spans[k]) << c.speed << " update " << k + 1;
            EXPECT_EQ(wipe->m_alive, 1);
        }
        Wipe();
        // On the fifth update the band stands at 700 to 800, or at -160 to -60, so both edges
        // clamp to the same value: the wipe ends and fills nothing.
        Step();
        EXPECT_EQ(wipe->m_alive, 0) << c.speed;
        EXPECT_EQ(Span(0, 7), (std::pair<int, int>{0, 0}));
        Step();
    }
    // A wipe without speed starts at 640 and is empty from the start, so it must end instead of
    // living on for ever.
    const COverlayTask* still = Add(kOverlayColorWipe, 0, 100, 7);
    Step();
    EXPECT_EQ(still->m_alive, 0);
    EXPECT_TRUE(RowIs(0, 0));
}

TEST_F(OverlayFillTest, TheCurtainFallsInFiveColours) {
    const COverlayTask* curtain = Add(kOverlayCurtainFall);
    Step();  // edge at line 2
    EXPECT_TRUE(RowIs(0, 36));
    EXPECT_TRUE(RowIs(1, 72));
    EXPECT_TRUE(RowIs(2, 0));
    Step(9);  // update 10: edge at line 21
    for (int y = 0; y <= 14; ++y) EXPECT_TRUE(RowIs(y, 120)) << y;
    for (int y : {15, 16}) EXPECT_TRUE(RowIs(y, 84)) << y;
    for (int y : {17, 18}) EXPECT_TRUE(RowIs(y, 42)) << y;
    EXPECT_TRUE(RowIs(19, 36));
    EXPECT_TRUE(RowIs(20, 72));
    EXPECT_TRUE(RowIs(21, 0));
    // Update 127 stands at 17272, one step of 136 short of the limit 17408, so the curtain must
    // still be alive.
    Step(117);
    EXPECT_EQ(curtain->m_alive, 1);
    Step();  // update 128: edge at line 272
    EXPECT_EQ(curtain->m_alive, 0);
    EXPECT_TRUE(RowIs(271, 72));
    EXPECT_TRUE(RowIs(265, 120));
    EXPECT_TRUE(RowIs(272, 0));
}

// The wipe fills when it updates: in play after the bands and under every
// sprite, in menu frames over the effects already drawn.
TEST_F(OverlayFillTest, FillsLieUnderThePlaySpritesAndOverTheMenuEffects) {
    ASSERT_TRUE(theWorld.m_screen.CreateSlot(2, 64, 64));
    // The slot is filled with 50 while the colour key is 0, so the whole piece is drawn and its
    // pixels can be told from the fill and from the band.
    std::fill(theWorld.m_screen.Slot(2)->pixels.begin(), theWorld.m_screen.Slot(2)->pixels.end(),
              u8{50});
    ASSERT_TRUE(theWorld.m_screen.SetColorKey(2, 0));
    const ColorBand band{30, 0, 480};
    theWorld.m_bands.SetBands(&band, 1, 0, 0);
    StillPiece piece;
    piece.source = RECT{0, 0, 32, 32};
    piece.destination = POINT{100, 100};
    piece.slot = 2;
    theWorld.m_effectList.Add(MakeStillPieceRecord(kEffectStillPiece, &piece));

    // A play frame: bands, the lists' update, the lists' draw.
    Add(kOverlayColorWipe, 300, 300, 7);  // from -300 to 0: columns 0..299
    // The order of these calls is what the test is about: the band is drawn first, the wipe fills
    // during the update, and the sprites follow on top.
    theWorld.m_bands.Draw();
    UpdateWorld();
    DrawWorld(false);
    // Three points of one line separate the layers: x 110 lies in the piece, 200 in the fill
    // beside it, and 400 beyond the fill, where the band still shows.
    EXPECT_EQ(Back().Row(110)[110], 50);  // the piece over the fill
    EXPECT_EQ(Back().Row(110)[200], 7);
    EXPECT_EQ(Back().Row(110)[400], 30);

    // A menu frame: the effects are drawn before the overlays update.
    theWorld.m_overlayList.Clear();
    Add(kOverlayColorWipe, 300, 300, 8);
    Wipe();
    UpdateMenuWorld();
    // The same point that showed the piece now shows the fill, because the effects were drawn
    // first and then covered.
    EXPECT_EQ(Back().Row(110)[110], 8);
    EXPECT_EQ(Back().Row(110)[200], 8);
}

// ---- horizon bands ----

TEST_F(OverlayTaskTest, HorizonBandsGrowWhileTheyRise) {
    const COverlayTask* t = Add(kOverlayHorizonBands);
    // Ten updates take the offset from 500 to 480 and the growing band from 0 to 60.
    Step(10);
    const CColorBands& bands = theWorld.m_bands;
    ASSERT_EQ(bands.Count(), 13);
    EXPECT_EQ(bands.CurrentBand(), 0);
    EXPECT_EQ(bands.Offset(), 480);
    const u8 colours[13] = {120, 84, 42, 36, 72, 150, 193, 199, 205, 211, 212, 213, 214};
    const i16 heights[13] = {770, 2, 2, 1, 1, 2, 2, 1, 60, 1, 2, 2, 500};
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(bands.Entries()[i].colour, colours[i]) << i;
        EXPECT_EQ(bands.Entries()[i].height, heights[i]) << i;
    }
    // The way from 500 to 270 is 230, at 2 an update 115 updates, of which 10 have already run.
    // The growing band is then 115 * 6 = 690 high.
    EXPECT_EQ(UpdatesUntilEnd(t), 105);  // offset 270 at update 115
    EXPECT_EQ(bands.Offset(), 270);
    EXPECT_EQ(bands.Entries()[8].height, 690);
}

// ---- interlaced lines ----

TEST_F(OverlayTaskTest, InterlacedLinesComeInRestAndFlyOut) {
    // The parameter is -1 as an unsigned word, the value that stands for all lines.
    const COverlayTask* all = Add(kOverlayInterlacedLine, 0, 0, 0xFFFFFFFFu);
    Step();
    EXPECT_EQ(all->m_alive, 0);
    const std::vector<COverlayTask*> lines = OverlaysOf(kOverlayInterlacedLine);
    ASSERT_EQ(lines.size(), 65u);  // the one that added them, still linked
    // Every line ran in the pass that added it.
    for (int p = 0; p < 64; ++p) {
        // Index 0 is the ended task that added the lines, so line p is found at p + 1.
        const COverlayTask* line = lines[p + 1];
        EXPECT_EQ(line->m_work[2], p);
        EXPECT_EQ(line->m_work[0], 1 - 2 * p) << p;
        EXPECT_EQ(line->m_sprite->src, (RECT{0, p, 319, p + 1})) << p;
        EXPECT_EQ(line->m_sprite->destY, 208 + p) << p;
    }
    // In the three counters 0 means not seen yet, which works because updates are numbered from 1.
    struct Watch {
        int moved = 0, rest = 0, end = 0;
        i32 lastX = 0;
        bool outward = true;
    };
    std::vector<Watch> watch(64);
    auto start = [](int p) { return p % 2 == 1 ? 480 : -480; };
    for (int p = 0; p < 64; ++p) {
        // The pass that added the lines was already their first update, so it is recorded here
        // before the loop goes on from the second.
        if (lines[p + 1]->m_work[1] != start(p)) watch[p].moved = 1;
        watch[p].lastX = lines[p + 1]->m_sprite->destX;
    }
    // Line 0 moved in by (-480 + 4) >> 3 = -60 to offset -420: x -420 + 3 + 320.
    EXPECT_EQ(lines[1]->m_work[1], -420);
    EXPECT_EQ(lines[1]->m_sprite->destX, -257);
    for (int n = 2; n <= 400; ++n) {
        Step();
        for (int p = 0; p < 64; ++p) {
            const COverlayTask* line = lines[p + 1];
            Watch& w = watch[p];
            if (w.end != 0) continue;
            if (line->m_alive == 0) {
                // The end is dated by the pass in which the line is first found dead, and its
                // offset must then lie beyond 480, the distance it started from.
                w.end = n;
                EXPECT_GT(std::abs(line->m_work[1]), 480) << p;
                continue;
            }
            if (w.moved == 0 && line->m_work[1] != start(p)) w.moved = n;
            if (w.rest == 0 && line->m_sprite->destX == 159) w.rest = n;
            // The direction is checked once the outward movement has begun, against the position
            // of the update before. One step the wrong way makes the flag false for the rest of
            // the run.
            if (line->m_work[0] > 91) {
                // Out: odd lines to the left, even lines to the right.
                const bool out =
                    p % 2 == 1 ? line->m_sprite->destX < w.lastX : line->m_sprite->destX > w.lastX;
                w.outward = w.outward && out;
            }
            w.lastX = line->m_sprite->destX;
        }
    }
    for (int p = 0; p < 64; ++p) {
        // On update n the clock of line p is n - 2p, which first exceeds 0 at n = 2p + 1.
        EXPECT_EQ(watch[p].moved, 2 * p + 1) << p;  // 2p apart
        EXPECT_GT(watch[p].rest, 0) << p;
        EXPECT_LE(watch[p].rest, 2 * p + 91) << p;
        // The clock passes 90 on update 2p + 91, where the line first moves outwards, so its end
        // has to come later than that.
        EXPECT_GT(watch[p].end, 2 * p + 91) << p;
        EXPECT_TRUE(watch[p].outward) << p;
    }
}

// ---- scenery ----

TEST_F(OverlayTaskTest, SceneryColumnAndHoldRunWhileTheSceneryScrolls) {
    // The flag has to be set before the first step, because both tasks test it in that same update
    // and would end at once.
    theWorld.m_progress.Set(kProgSceneryScroll);
    const COverlayTask* column = Add(kOverlaySceneryColumn);
    const COverlayTask* hold = Add(kOverlaySceneryHold);
    Step();
    EXPECT_EQ(column->m_sprite->destX, 744);
    // 55 updates in all bring the column from 760 to exactly -120, the value at which the next one
    // sends it back.
    Step(54);
    EXPECT_EQ(column->m_sprite->destX, -120);
    Step();
    EXPECT_EQ(column->m_sprite->destX, 760);
    EXPECT_EQ(column->m_sprite->destY, 0);
    Step(100);
    EXPECT_EQ(column->m_alive, 1);
    EXPECT_EQ(hold->m_alive, 1);
    EXPECT_TRUE(theWorld.m_script.m_holds.Test(kHoldScenery));
    // Both tasks see the cleared flag in one pass; the hold then releases its bit and the column
    // simply ends.
    theWorld.m_progress.Clear(kProgSceneryScroll);
    Step();
    EXPECT_EQ(column->m_alive, 0);
    EXPECT_EQ(hold->m_alive, 0);
    EXPECT_FALSE(theWorld.m_script.m_holds.Test(kHoldScenery));

    // Clearing the list leaves the hold set: only the routine clears it.
    theWorld.m_progress.Set(kProgSceneryScroll);
    Add(kOverlaySceneryHold);
    // This removes the task without running its routine, so the release never happens.
    theWorld.m_overlayList.Clear();
    EXPECT_TRUE(theWorld.m_script.m_holds.Test(kHoldScenery));
}

// ---- the rider piece, the thrown piece, the mirror ----

TEST_F(OverlayTaskTest, RiderPieceFollowsItsControllerAndEndsWithIt) {
    // A plain task stands in for the controller. The countdown uses its word 0, and the rider
    // reads word 2 as the step in x and word 4 as the line in y.
    CGameObject* parent = AddTask(0x6f000001);
    parent->m_update = &CGameObject::UpdateCountdown;
    parent->m_work[0] = 100;
    parent->m_work[2] = -6;
    parent->m_work[4] = 300;
    // The look ahead must come before the piece is added, since the set-up takes this very draw
    // for its height offset.
    const i32 offset = PeekDraws(1)[0] % 32 - 16;
    const COverlayTask* rider = Add(kOverlayBannerPiece, 630, 518, parent->Handle());
    Step();
    EXPECT_EQ(rider->m_x, 624);
    EXPECT_EQ(rider->m_y, 300 + offset);
    EXPECT_EQ(rider->m_sprite->destX, 624);
    EXPECT_EQ(rider->m_sprite->destY, 300 + offset);
    parent->m_work[2] = -100;
    // The piece stands at -76 after seven steps of -100, still inside the limit of -144, and at
    // -176 after the eighth.
    EXPECT_EQ(UpdatesUntilEnd(rider), 8);  // 624 - 800 = -176, past -144 on the eighth
    EXPECT_EQ(rider->m_x, -176);

    const COverlayTask* orphan = Add(kOverlayBannerPiece, 630, 518, parent->Handle());
    // The parent dies between the orphan's set-up and its first update, so the handle may still
    // lead to an object, but a dead one.
    parent->m_alive = 0;
    Step();
    EXPECT_EQ(orphan->m_alive, 0);
    EXPECT_EQ(orphan->m_x, 630);  // the dead parent was not read
}

TEST_F(OverlayTaskTest, ThrownPieceFallsUntilItLeavesTheScreen) {
    // The first draw becomes the sideways speed and the second the upward speed, in the order in
    // which the set-up takes them.
    const std::vector<i32> d = PeekDraws(2);
    const i32 vx = -(d[0] & 1023), vy = -512 - d[1] % 1023;
    const COverlayTask* piece = Add(kOverlayThrownPiece, 320, 240);
    Step();
    EXPECT_EQ(piece->m_x, (320 * 256 + vx) >> 8);
    EXPECT_EQ(piece->m_y, (240 * 256 + vy + 64) >> 8);
    Step();
    // The speeds of the two updates are vy + 64 and vy + 128. The sum is shifted once at the end;
    // rounding each step by itself could give a different pixel.
    EXPECT_EQ(piece->m_y, (240 * 256 + 2 * vy + 64 + 128) >> 8);
    EXPECT_EQ(piece->m_sprite->destX, piece->m_x - 24);
    EXPECT_EQ(piece->m_sprite->destY, piece->m_y - 24);
    // The number of updates depends on the draws, so the test checks just that the piece ended and
    // that it really is off the screen.
    const int end = UpdatesUntilEnd(piece);
    EXPECT_GT(end, 0);
    EXPECT_FALSE(piece->IsOnScreen(24));
}

TEST_F(OverlayTaskTest, MirrorShowsItsEnemyUntilItDies) {
    CEnemy* enemy = theWorld.m_enemyList.Add(MakeSpawnRecord(100, 100, 0x23000001));
    CGameObject& e = *reinterpret_cast<CGameObject*>(enemy);
    // The countdown replaces the enemy's own routine, so nothing but the test changes its picture,
    // and the time of its death is known.
    e.m_update = &CGameObject::UpdateCountdown;
    e.m_work[0] = 3;  // its last update is the third
    e.m_size = 48;
    e.m_sprite->slot = 4;
    e.m_sprite->src = RECT{0, 48, 47, 95};
    e.m_sprite->destX = 76;
    e.m_sprite->destY = 76;
    const COverlayTask* mirror = Add(kOverlaySpriteMirror, 0, 0, e.Handle());
    EXPECT_EQ(mirror->m_size, 48);
    EXPECT_EQ(mirror->m_sprite->slot, 4);
    EXPECT_EQ(mirror->m_sprite->src, (RECT{0, 48, 47, 95}));
    EXPECT_EQ(mirror->m_sprite->visible, 1);
    for (int n = 1; n <= 4; ++n) {
        // Picture, position and slot all change before each pass, which separates what the mirror
        // copies every time from what it took at its set-up.
        e.m_sprite->src = RECT{48 * n, 48, 48 * n + 47, 95};
        e.m_sprite->destX = 76 + n;
        e.m_sprite->slot = 5;
        // Enemies update before the overlays here, so the mirror finds its enemy dead in the same
        // round in which it dies.
        theWorld.m_enemyList.Update();
        Step();
        if (n < 4) {
            EXPECT_EQ(mirror->m_sprite->src, (RECT{48 * n, 48, 48 * n + 47, 95})) << n;
            EXPECT_EQ(mirror->m_sprite->destX, 76 + n) << n;
            EXPECT_EQ(mirror->m_sprite->slot, 4) << n;  // the slot was taken once
        }
        EXPECT_EQ(mirror->m_alive != 0, n < 4) << n;  // ends in the update its enemy dies
    }

    CEnemy* second = theWorld.m_enemyList.Add(MakeSpawnRecord(100, 100, 0x23000001));
    const COverlayTask* late = Add(kOverlaySpriteMirror, 0, 0, second->Handle());
    // Here the enemy is gone from memory, not just marked dead, so the mirror has to notice that
    // the handle no longer resolves.
    theWorld.m_enemyList.Clear();  // freed
    Step();
    EXPECT_EQ(late->m_alive, 0);
}

// ---- the warp camera ----

class WarpCameraTest : public OverlayTaskTest {
  protected:
    // Steps the camera alone until its frame is t.
    void StepTo(const COverlayTask* camera, i32 t) {
        while (camera->m_alive != 0 && camera->m_work[0] < t) Step();
    }
    // The values come in the order x and y of layer 1, then x and y of layer 2.
    static std::vector<i32> Velocities(const COverlayTask* c) {
        return {c->m_work[1], c->m_work[2], c->m_work[3], c->m_work[4]};
    }
    // Repeats the camera's polar formula with the angle and radius worked out by hand in the
    // table; both layers get the same pair.
    static std::vector<i32> Polar(i32 a, i32 r) {
        const i32 x = (CosTenths(a) * r) >> 8, y = (SinTenths(a) * r) >> 8;
        return {x, y, x, y};
    }
};

TEST_F(WarpCameraTest, VelocitiesAtEveryBoundary) {
    const COverlayTask* camera = Add(kOverlayWarpCamera);
    struct At {
        i32 t;
        std::vector<i32> v;
    };
    // On the circle the layers differ: radius 160 for the first and 120 for the second, with x
    // negated after the shift, as the rounding depends on that order.
    auto circle = [](i32 t) {
        const i32 a = 5 * t - 4800;
        const i32 c = CosTenths(a), s = SinTenths(a);
        return std::vector<i32>{-((c * 160) >> 8), (s * 160) >> 8, -((c * 120) >> 8),
                                (s * 120) >> 8};
    };
    // The rows stand at the first and last frame of the stages, where a wrong bound would show.
    // Frame 121, for example, has angle 14 * 121 - 814 = 880 and radius 2 * 121 - 176 = 66.
    const At table[] = {
        {1, {0, 64, 0, 64}},     {120, {0, 64, 0, 64}},     {121, Polar(880, 66)},
        {288, Polar(3218, 400)}, {289, Polar(3311, 398)},   {488, Polar(3311, 0)},
        {489, Polar(3311, 1)},   {594, Polar(3311, 106)},   {595, Polar(3155, 108)},
        {741, Polar(5199, 400)}, {742, {-398, 0, -398, 0}}, {900, {-82, 0, -82, 0}},
        {901, {0, 0, 0, 0}},     {960, {0, 0, 0, 0}},       {961, circle(961)},
        {1680, circle(1680)},
    };
    for (const At& a : table) {
        StepTo(camera, a.t);
        // This stops the test if the camera ended early or skipped a frame; the rows are in rising
        // order because StepTo can't go back.
        ASSERT_EQ(camera->m_work[0], a.t);
        EXPECT_EQ(Velocities(camera), a.v) << a.t;
    }
    // The circle repeats every 720 frames while the scenery is still.
    Step();
    // Frame 1681 was worked out with its own angle, 3605, and then stored as 961, so the
    // velocities belong to 1681 and the word does not.
    EXPECT_EQ(camera->m_work[0], 961);
    EXPECT_EQ(Velocities(camera), circle(1681));
    // 2000 updates are more than two full rounds of 720, so the step back is passed several times.
    for (int n = 0; n < 2000; ++n) {
        Step();
        ASSERT_GE(camera->m_work[0], 961);
        ASSERT_LE(camera->m_work[0], 1680);
    }
    theWorld.m_progress.Set(kProgSceneryScroll);
    const i32 before = camera->m_work[0];
    Step();
    EXPECT_EQ(camera->m_work[0], 2000);
    // The drift is computed before the frame jumps to 2000, so it still follows from the frame
    // after the one noted.
    EXPECT_EQ(Velocities(camera), circle(before + 1));
    const std::vector<i32> held = Velocities(camera);
    StepTo(camera, 2265);
    EXPECT_EQ(Velocities(camera), held);
    EXPECT_EQ(camera->m_alive, 1);
    Step();
    EXPECT_EQ(camera->m_alive, 0);
    EXPECT_EQ(camera->m_work[0], 2266);
    EXPECT_FALSE(theWorld.m_progress.Test(kProgSceneryScroll));
}

TEST_F(WarpCameraTest, EventsComeInOrder) {
    const COverlayTask* camera = Add(kOverlayWarpCamera);
    const u32 self = camera->Handle();
    // The set-up has already added 120 stars; the log is emptied so that it holds just what the
    // updates add.
    log->Clear();
    struct Event {
        i32 t;
        SpawnEntry e;
    };
    std::vector<Event> seen;
    for (int n = 1; n <= 1400; ++n) {
        // The camera is at frame 999 here, on its circle. This update jumps to 2000, so the end at
        // frame 2266 comes on update 1266, within the loop's limit.
        if (n == 1000) theWorld.m_progress.Set(kProgSceneryScroll);
        Step();
        // The frame is read after the step. The camera stores it at the end of its update, so it
        // is the frame in which the entries were added.
        for (const SpawnEntry& e : log->Entries()) seen.push_back({camera->m_work[0], e});
        log->Clear();
        if (camera->m_alive == 0) break;
    }
    std::vector<Event> expected = {
        {289, {kListEffect, -1845, 1440, kEffectOrbiterShown, self, 0}},
        {289, {kListEffect, -1845, 1440, kEffectLongRider, self, 0}},
        {289, {kListEffect, -1845, 1440, kEffectOrbiter, self, 0}},
        {742, {kListEffect, 2720, 240, kEffectShortRider, self, 0}},
        {860, {kListTask, 0, 255, kTaskBrightnessFade, 8, 0}},
        {960, {kListTask, 255, 0, kTaskBrightnessFade, static_cast<u32>(-16), 0}},
    };
    ASSERT_GE(seen.size(), expected.size());
    // The order counts as well as the frame: the three effects of frame 289 must come in the order
    // in which the camera adds them.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(seen[i].t, expected[i].t) << i;
        EXPECT_EQ(seen[i].e, expected[i].e) << i;
    }
    int rings[4] = {};
    // What follows the fixed events must all be ring stars, sorted by the frame's remainder.
    // Frames 2091 to 2234 hold 36 of each, and remainder 3 adds nothing.
    for (std::size_t i = expected.size(); i < seen.size(); ++i) {
        const Event& ev = seen[i];
        ASSERT_GE(ev.t, 2091);
        ASSERT_LE(ev.t, 2234);
        EXPECT_EQ(ev.e.typeId, ev.t % 4 == 0 ? kEffectRingStar : kEffectRingStar2) << ev.t;
        EXPECT_EQ(ev.e.param, self);
        ++rings[ev.t % 4];
    }
    EXPECT_EQ(rings[0], 36);
    EXPECT_EQ(rings[1], 36);
    EXPECT_EQ(rings[2], 36);
    EXPECT_EQ(rings[3], 0);
    EXPECT_EQ(camera->m_alive, 0);
}

TEST_F(WarpCameraTest, TheRealStarsAreGoneByFrame2236) {
    const COverlayTask* camera = Add(kOverlayWarpCamera);
    auto count = [](TypeId kind) {
        int n = 0;
        for (CGameObject* o = theWorld.m_effectList.Head(); o != nullptr; o = o->m_next)
            n += o->m_typeId == kind && o->m_alive != 0 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(count(kEffectWarpStar), 40);
    EXPECT_EQ(count(kEffectWarpStar2), 80);
    // The limit on n makes a camera that never ends fail the last check instead of hanging the
    // test.
    for (int n = 1; n <= 3000 && camera->m_alive != 0; ++n) {
        if (n == 1200) theWorld.m_progress.Set(kProgSceneryScroll);
        // The effects update before the camera, so in each round the stars see the frame the
        // camera stored in the round before.
        theWorld.m_effectList.Update();
        Step();
        if (camera->m_work[0] == 1500) {
            EXPECT_EQ(count(kEffectWarpStar), 40);
            EXPECT_EQ(count(kEffectWarpStar2), 80);
        }
        if (camera->m_work[0] == 2236) {
            // One more update of the effects lets the stars see frame 2236 itself before they are
            // counted.
            theWorld.m_effectList.Update();
            EXPECT_EQ(count(kEffectWarpStar), 0);
            EXPECT_EQ(count(kEffectWarpStar2), 0);
        }
    }
    EXPECT_EQ(camera->m_alive, 0);
}

}  // namespace
