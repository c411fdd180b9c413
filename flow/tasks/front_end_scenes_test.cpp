// The front end's scenes on the headless host with the front end's data:
// the number and text-screen drawing, the boot screen, the loading counter,
// the record browser, the character select and its text screen.
#include "flow/tasks/front_end_scenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "enemies/stage1/enemy_family23.h"
#include "engine/app/game_world.h"
#include "engine/data/data_file.h"
#include "engine/platform/picture_paths.h"
#include "flow/overlays/overlay_family5f.h"
#include "flow/tasks/front_end_text.h"
#include "flow/tasks/task_family61.h"
#include "player/player_units.h"
#include "tests/support/front_end_data.h"
#include "tests/support/game_mode_fixture.h"
#include "tests/support/replay_writer.h"
#include "tests/support/spawn_log.h"
#include "world/effects/effect_family4f.h"
#include "world/objects/call_trace.h"
#include "world/world_frame.h"

namespace {

using fixtures::GameModeRig;

// A text cell as the spawn log holds it.
struct Cell {
    // The unpacked words of a spawn record whose position fields carry two 16-bit halves; x and y
    // are pixels, and mode is the record's param.
    i32 x;
    i32 y;
    u32 cell;
    u32 count;
    u32 mode;
    bool operator==(const Cell&) const = default;
};

// Found by gtest when an EXPECT on cells fails, so that the message shows the fields instead of
// raw bytes.
std::ostream& operator<<(std::ostream& out, const Cell& c) {
    return out << "{" << c.x << "," << c.y << " cell " << c.cell << " n " << c.count << " mode "
               << c.mode << "}";
}

// Keeps the log's order, which several tests rely on. The low half of e.x is x and the high half
// y, so 0x006000D8 gives x 216 and y 96. Both halves go through i16, so a position left of or
// above the screen stays negative. The low half of e.y is the cell number, the high half the run
// length.
std::vector<Cell> CellsOf(const std::vector<SpawnEntry>& entries) {
    std::vector<Cell> cells;
    for (const SpawnEntry& e : entries)
        if (e.typeId == kOverlayTextCell)
            cells.push_back(
                {static_cast<i16>(e.x & 0xFFFF), static_cast<i16>(static_cast<u32>(e.x) >> 16),
                 static_cast<u32>(e.y) & 0xFFFFu, static_cast<u32>(e.y) >> 16, e.param});
    return cells;
}

// Base of the scene tests. A test usually calls Slots to get a mode's pictures, StartLog to record
// spawns, AddTask to add the scene under test, then sets the pad and updates the task list by
// hand.
class SceneTest : public ::testing::Test {
  protected:
    // The record tables are filled with defaults here because the browser tests count the cells
    // that the default scores produce.
    void SetUp() override {
        rig = std::make_unique<GameModeRig>();
        rig->UseFrontEndData();
        W().m_records.MakeDefaults();
        W().m_netRecords.MakeDefaults();
    }
    // Runs after a failed ASSERT too. The call trace may still point at a vector local to the test
    // that has gone out of scope, so it is cleared before anything else is torn down.
    void TearDown() override {
        theCallTrace = nullptr;
        log.reset();
        rig.reset();
    }
    static CGameWorld& W() { return theWorld; }
    // The slots of a mode, the world reset, no scene object.
    void Slots(i32 mode) {
        // An ASSERT in a helper returns from the helper only: if the mode cannot be entered the
        // calling test still goes on. The player list is not cleared here; tests that add units to
        // it clear it themselves.
        ASSERT_TRUE(rig->Enter(mode));
        W().m_taskList.Clear();
        W().m_overlayList.Clear();
        W().m_effectList.Clear();
    }
    // The scene goes in at position 0, 0. A negative param wraps into the unsigned word, so -1
    // arrives as 0xFFFFFFFF.
    CSystemTask* AddTask(TypeId id, i32 param = 0) {
        return W().m_taskList.Add(MakeSpawnRecord(0, 0, id, static_cast<u32>(param)));
    }
    // The old log is destroyed before the new one is built. With a plain assignment the new log
    // would be constructed first and the old one's destructor would run after it.
    void StartLog() {
        log.reset();
        log = std::make_unique<ScopedSpawnLog>();
    }
    // Needs a StartLog beforehand, as log is null until then. It returns copies of what was
    // spawned since the latest StartLog, in spawn order.
    std::vector<SpawnEntry> Spawns(TypeId id) const {
        std::vector<SpawnEntry> found;
        for (const SpawnEntry& e : log->Entries())
            if (e.typeId == id) found.push_back(e);
        return found;
    }
    // One frame of the pad: cursor and presses, as a poll would leave them.
    static void Pad(i32 x, i32 y, bool press1 = false, bool press2 = false) {
        // Starting from a fresh PadState drops presses left by an earlier call, so a test that
        // wants a button released simply calls Pad again without it.
        W().m_pad = PadState{};
        W().m_pad.cursorX = x;
        W().m_pad.cursorY = y;
        W().m_pad.pressed1 = press1 ? 1 : 0;
        W().m_pad.pressed2 = press2 ? 1 : 0;
    }
    static u8 BackPixel(i32 x, i32 y) { return W().m_screen.BackBuffer()->Row(y)[x]; }
    // Right and bottom are exclusive: a rectangle from 432 to 448 covers rows 432 to 447. The
    // rectangle has to lie inside the surface, since nothing is clipped.
    static int CountColour(const CSurface& s, const RECT& r, u8 colour) {
        int n = 0;
        for (i32 y = r.top; y < r.bottom; ++y)
            for (i32 x = r.left; x < r.right; ++x) n += s.Row(y)[x] == colour ? 1 : 0;
        return n;
    }

    // Declared before log, so that even without TearDown the log would be destroyed first.
    std::unique_ptr<GameModeRig> rig;
    std::unique_ptr<ScopedSpawnLog> log;
};

// ---- number cells and text-screen cells ----

TEST_F(SceneTest, NumberCellsRightAlignedOneDigitEach) {
    // The expected cells are listed from the ones digit upward, which is the order in which they
    // have to be spawned.
    struct Case {
        u32 value;
        std::vector<Cell> cells;
    };
    // Zero still draws one cell, number 1. In 1234 the 4 is cell 8 * 4 + 1 = 33 at x 216 and the 1
    // is cell 9 at 216 - 3 * 24 = 144. The largest u32 has ten digits, so its leading 4 lands on x
    // 0.
    const Case cases[] = {
        {0, {{216, 96, 1, 1, 5}}},
        {1234, {{216, 96, 33, 1, 5}, {192, 96, 25, 1, 5}, {168, 96, 17, 1, 5}, {144, 96, 9, 1, 5}}},
        {4294967295u,
         {{216, 96, 41, 1, 5},
          {192, 96, 73, 1, 5},
          {168, 96, 17, 1, 5},
          {144, 96, 57, 1, 5},
          {120, 96, 49, 1, 5},
          {96, 96, 73, 1, 5},
          {72, 96, 33, 1, 5},
          {48, 96, 73, 1, 5},
          {24, 96, 17, 1, 5},
          {0, 96, 33, 1, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        StartLog();
        DrawNumberCells(c.value, 216, 96, 5);
        EXPECT_EQ(CellsOf(log->Entries()), c.cells);
    }
}

// Compares the whole 640 x 480 slot after a single cell is drawn, so both a wrong quadrant and a
// stray pixel outside the cell fail.
TEST_F(SceneTest, TextQuadrantsByParityAndBlankWithPicturesOff) {
    Slots(kModePlayerSelect);  // glyphs in slot 4, a blank 640 x 480 slot 5
    const CSurface& glyphs = *W().m_screen.Slot(4);
    const CSurface& screen = *W().m_screen.Slot(5);
    struct Case {
        i32 column, row, code;
        bool pictures;
        i32 glyphX, glyphY;  // the quadrant's top left in the glyph picture
    };
    // The low four bits of a code pick the glyph column and the high four the row: 0x37 sits at 7
    // * 16 = 112, 3 * 16 = 48, and an odd column or row adds 8. Code 180 is 0xB4, hence 64, 176,
    // and 72, 184 when both are odd.
    const Case cases[] = {
        {10, 20, 0x37, true, 112, 48},   // even, even: top left
        {11, 20, 0x37, true, 120, 48},   // odd column: right half
        {10, 21, 0x37, true, 112, 56},   // odd row: lower half
        {79, 59, 0xFF, true, 248, 248},  // both odd, the last glyph
        {0, 0, 0x37, false, 64, 176},    // pictures off: code 180, top left
        {3, 7, 0x05, false, 72, 184},
    };
    for (const Case& c : cases) {
        // Column times 100 plus row gives each case its own number in a failure message: 10, 21
        // reads 1021.
        SCOPED_TRACE(c.column * 100 + c.row);
        W().m_options.SetTo(kOptShowPictures, c.pictures ? 1 : 0);
        // The slot is wiped to 0 before each case, because the check expects 0 everywhere outside
        // the cell and the previous case drew elsewhere.
        W().m_screen.FillRect(5, nullptr, 0);
        DrawTextQuadrant(c.column, c.row, c.code, 5);
        for (i32 y = 0; y < 480; ++y)
            for (i32 x = 0; x < 640; ++x) {
                const bool inside = x >= 8 * c.column && x < 8 * c.column + 8 && y >= 8 * c.row &&
                                    y < 8 * c.row + 8;
                // A pixel's offset within its cell is added to the quadrant's corner. For cell 10,
                // 20 the pixel 83, 162 is offset 3, 2 and is compared with glyph pixel 115, 50.
                const u8 want =
                    inside ? glyphs.Row(c.glyphY + y - 8 * c.row)[c.glyphX + x - 8 * c.column] : 0;
                ASSERT_EQ(screen.Row(y)[x], want) << x << "," << y;
            }
    }
}

// The last valid index is size - 1, so with three bytes index 2 reads the map while 3 and -1 give
// the blank code. A null map passes with size 0, where index 0 is already outside.
TEST_F(SceneTest, MapCodesOutsideTheEntryAreBlank) {
    const u8 map[3] = {7, 8, 9};
    EXPECT_EQ(TextMapCode(map, 3, 0), 7);
    EXPECT_EQ(TextMapCode(map, 3, 2), 9);
    EXPECT_EQ(TextMapCode(map, 3, 3), kTextCodeBlank);
    EXPECT_EQ(TextMapCode(map, 3, -1), kTextCodeBlank);
    EXPECT_EQ(TextMapCode(nullptr, 0, 0), kTextCodeBlank);
}

// ---- boot screen ----

TEST_F(SceneTest, BootScreenColoursTextsAndPieces) {
    // The mode is entered before the log starts, so spawns made by the entry do not show up among
    // the boot screen's own pieces.
    Slots(kModeBoot);
    StartLog();
    CSystemTask* boot = AddTask(kTaskBootScreen, 0);
    const CSurface& back = *W().m_screen.BackBuffer();
    // Two bands of text rows, 432 to 447 and 32 to 79. Only the presence of white pixels in them
    // is noted, not their number, so the wording can change without breaking the step checks.
    const RECT fkeys = {0, 432, 640, 448};
    const RECT lines = {0, 32, 640, 80};
    std::vector<std::pair<i32, u8>> colours;  // changes of the screen colour by step
    std::vector<i32> fkeySteps, lineSteps;
    // Starts at a colour the boot screen does not show first, so that the 180 of step 1 counts as
    // a change and is recorded.
    u8 last = 0;
    Pad(0, 0);
    // Step 290 is the one that ends the scene, so this loop stops one short and requires the task
    // to be alive throughout.
    for (i32 step = 1; step <= 289; ++step) {
        W().m_taskList.Update();
        ASSERT_TRUE(boot->m_alive) << step;
        // The sampled pixel lies on the right edge at row 300, outside both text bands, so it
        // gives the background colour and not a letter.
        const u8 colour = BackPixel(639, 300);
        if (colour != last) colours.push_back({step, colour});
        last = colour;
        if (CountColour(back, fkeys, kColorWhite) > 0) fkeySteps.push_back(step);
        if (CountColour(back, lines, kColorWhite) > 0) lineSteps.push_back(step);
    }
    // The background is 180 for steps 1 to 9, then 211, with a dip to 181 that lasts the five
    // steps 165 to 169.
    EXPECT_EQ(colours,
              (std::vector<std::pair<i32, u8>>{{1, 180}, {10, 211}, {165, 181}, {170, 211}}));
    // Both bands are lit from step 230 to 289. The lower one also shows at step 200 for a single
    // step, which is why 200 is inserted at the front of its list.
    std::vector<i32> expectedLines;
    for (i32 s = 230; s <= 289; ++s) expectedLines.push_back(s);
    std::vector<i32> expectedFkeys = expectedLines;
    expectedFkeys.insert(expectedFkeys.begin(), 200);
    EXPECT_EQ(fkeySteps, expectedFkeys);
    EXPECT_EQ(lineSteps, expectedLines);
    // The rising logo at step 30, the typed lines at 80 and 100.
    std::vector<std::pair<TypeId, u32>> pieces;
    // Only overlay entries are compared, so spawns on other lists do not disturb the expected
    // order.
    for (const SpawnEntry& e : log->Entries())
        if (e.list == kListOverlay) pieces.push_back({e.typeId, e.param});
    EXPECT_EQ(pieces, (std::vector<std::pair<TypeId, u32>>{
                          {0x5f000002, 0}, {0x5f000003, 0}, {0x5f000003, 1}}));
    // Step 290: black, then the end without preload.
    W().m_taskList.Update();
    EXPECT_EQ(BackPixel(639, 300), 180);
    EXPECT_FALSE(boot->m_alive);
    EXPECT_TRUE(W().m_requests.Test(kReqDone));
    EXPECT_TRUE(Spawns(kTaskLoading).empty());
}

// A press on the very first update ends the boot screen at once, and its param decides how: with 0
// it requests the end of the mode itself, with 1 it leaves that request unset and spawns the
// loading task instead.
TEST_F(SceneTest, APressOnTheFirstBootStep) {
    for (const i32 preload : {0, 1}) {
        SCOPED_TRACE(preload);
        Slots(kModeBoot);
        StartLog();
        CSystemTask* boot = AddTask(kTaskBootScreen, preload);
        Pad(0, 0, true);
        W().m_taskList.Update();
        EXPECT_FALSE(boot->m_alive);
        EXPECT_EQ(W().m_requests.Test(kReqDone), preload == 0);
        const std::vector<SpawnEntry> loading = Spawns(kTaskLoading);
        ASSERT_EQ(loading.size(), preload == 0 ? 0u : 1u);
        if (preload != 0) {
            EXPECT_EQ(loading[0].param, 1u);
            // The loading task runs in the same frame.
            EXPECT_EQ(W().m_taskList.Tail()->m_work[0], 1);
        }
        // Without this the done bit from the round without preload would still be set in the round
        // that expects it clear. Leaving the mode lets the next round enter it again.
        W().m_requests.Assign(0);
        rig->Leave();
    }
}

// ---- loading ----

TEST_F(SceneTest, LoadingVisitsEveryPictureStringOnceAndCounts) {
    Slots(kModeBoot);
    // Only the fixture's dozen pictures exist; every other file is skipped.
    CDataFile::EnableCache(1);
    // The trace is a plain pointer to this local vector, so it has to be reset before the test
    // returns; TearDown does the same after an early exit.
    std::vector<std::string> trace;
    theCallTrace = &trace;
    CSystemTask* loading = AddTask(kTaskLoading, 1);
    // Returns a copy of the back buffer's pixels, so the two expected pictures survive the scene's
    // later drawing. As they are made with the same DrawText call, the test fixes the text, place
    // and colours but not the shape of the font.
    auto counter = [](int id) {
        // The counter line, drawn the way the scene must draw it.
        theWorld.m_screen.Clear(180);
        char text[32];
        std::snprintf(text, sizeof text, "Now Loading...%3d/%3d", id, 244);
        theWorld.m_screen.DrawText(0, 0, 0, text, 32, 217, 180);
        return theWorld.m_screen.BackBuffer()->pixels;
    };
    // Both pictures are made before the first update. The second leaves 244 on the back buffer, so
    // the scene's first update has to redraw the line to match a count of 0.
    const std::vector<u8> first = counter(0), last = counter(244);
    int opens = 0;
    // Update n shows n - 1: the first shows 0 and the 245th shows 244, which is also when the done
    // bit appears. Five further updates check that the task stays alive and the bit stays set.
    for (int update = 1; update <= 250; ++update) {
        // Remembering the length before the update limits the count below to trace lines added by
        // this update.
        const std::size_t before = trace.size();
        W().m_taskList.Update();
        ASSERT_TRUE(loading->m_alive);
        opens += static_cast<int>(std::count(trace.begin() + static_cast<std::ptrdiff_t>(before),
                                             trace.end(), std::string("loading.Open")));
        if (update == 1) {
            EXPECT_EQ(W().m_screen.BackBuffer()->pixels, first);
        }
        if (update == 245) {
            EXPECT_EQ(W().m_screen.BackBuffer()->pixels, last);
        }
        EXPECT_EQ(W().m_requests.Test(kReqDone), update >= 245) << update;
    }
    theCallTrace = nullptr;
    // Every string of ids 0..243 that names a .kgd or .bmp file is opened.
    int named = 0;
    // Ids without a string are passed over, as the scene must do. The suffix comparison is case
    // sensitive and looks at the string as stored, before slashes are converted.
    for (u32 id = 0; id < 244; ++id) {
        const char* s = ResourceString(id);
        if (s == nullptr) continue;
        const std::string path = s;
        if (path.size() >= 4 && (path.ends_with(".kgd") || path.ends_with(".bmp"))) ++named;
    }
    EXPECT_GT(named, 100);
    EXPECT_EQ(opens, named);
    // The files that exist are in the cache now, and only those.
    int present = 0, cached = 0;
    // This counts ids whose path resolves in the fixture's folder, with no test of the extension.
    // The names use backslashes, which are turned round before the lookup.
    for (u32 id = 0; id < 244; ++id) {
        if (ResourceString(id) == nullptr) continue;
        std::string path = ResourceString(id);
        std::replace(path.begin(), path.end(), '\\', '/');
        if (!ResolveDataPath(rig->Folder().File(path), false).empty()) ++present;
    }
    // An empty name marks a free cache entry, so only filled ones are counted. This happens before
    // the cache is switched off.
    for (const std::string& name : theCacheNames) cached += name.empty() ? 0 : 1;
    CDataFile::EnableCache(0);
    EXPECT_GE(present, 14);
    EXPECT_EQ(cached, present);
    // The counter moves on by one per update, even after the last picture has been handled.
    EXPECT_EQ(loading->m_work[0], 250);
}

// ---- record browser ----

class BrowserTest : public SceneTest {
  protected:
    // The base set-up must come first, since Slots needs the rig it creates.
    void SetUp() override {
        SceneTest::SetUp();
        Slots(kModeRecords);
    }
    // A browser already built (state 2) under the cursor.
    CSystemTask* Browsing(i32 x = 320, i32 y = 24) {
        // Row r is 49 pixels high with its centre at 49 * r + 24, so the default cursor is the
        // middle of row 0. Param 0 skips the fade, which is why one update is enough to reach
        // state 2.
        Pad(x, y);
        CSystemTask* b = AddTask(kTaskRecordBrowser, 0);
        W().m_taskList.Update();
        EXPECT_EQ(b->m_work[0], 2);
        return b;
    }
};

// Builds the browser for six combinations of the two options and the net flag, and tells the parts
// of the list apart by the position, cell number and mode of the logged cells.
TEST_F(BrowserTest, ListModes) {
    struct Case {
        u8 keyControl, practice, net;
        u32 stageReached;
        i32 rows;
        i32 titleX;
        u32 titleCells;
        bool stageRun;
    };
    // Outside practice there are eight rows whatever stage was reached. In practice there are as
    // many rows as stages reached, so 3 gives 3, and the stage run is missing. The net title is
    // longer, 12 cells from x 352 instead of 9 from 424.
    const Case cases[] = {
        {0, 0, 0, 1, 8, 424, 9, true},  {1, 0, 0, 1, 8, 424, 9, true},
        {0, 1, 0, 8, 8, 424, 9, false}, {1, 1, 0, 3, 3, 424, 9, false},
        {0, 0, 1, 1, 8, 352, 12, true}, {1, 1, 1, 1, 1, 352, 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyControl + 2 * c.practice + 4 * c.net);
        W().m_options.SetTo(kOptKeyControl, c.keyControl);
        W().m_options.SetTo(kOptPractice, c.practice);
        W().m_options.SetField(kOptStageReached, c.stageReached);
        W().m_showNetRecords = c.net;
        StartLog();
        Pad(320, 24);
        CSystemTask* b = AddTask(kTaskRecordBrowser, 0);
        W().m_taskList.Update();
        const std::vector<Cell> cells = CellsOf(log->Entries());
        int rowMarks = 0, titles = 0, stageRuns = 0;
        i32 firstTitleX = -1;
        for (const Cell& k : cells) {
            // Cell 1 is also the digit 0, so position alone would not do. The mode limit of 16
            // keeps out zeros drawn with a lower mode, such as the detail's mode 2.
            if (k.x == 240 && k.cell == 1 && k.mode >= 16) ++rowMarks;
            if (k.y == 0 && k.mode == 1) {
                if (firstTitleX < 0) firstTitleX = k.x;
                ++titles;
            }
            if (k.x == 328 && k.y == 384 && k.cell == 64 && k.count == 3) ++stageRuns;
        }
        EXPECT_EQ(rowMarks, c.rows);
        EXPECT_EQ(titles, static_cast<int>(c.titleCells));
        EXPECT_EQ(firstTitleX, c.titleX);
        EXPECT_EQ(stageRuns, c.stageRun ? 1 : 0);
        // The labels of this list's pair blink, the others stand still.
        const i32 pair = c.keyControl + 2 * c.practice;
        // Counts the whole label row at y 32, moving or not. A pair's labels lie in a span of 160
        // pixels from 16 + 160 * pair, so practice with key control, pair 3, owns x 496 to 655.
        // The net flag plays no part.
        int blinking = 0;
        for (const Cell& k : cells)
            if (k.y == 32) {
                ++blinking;
                const bool ours = (k.x >= 16 + 160 * pair && k.x < 176 + 160 * pair);
                EXPECT_EQ(k.mode, ours ? 1u : 0u) << k;
            }
        EXPECT_EQ(blinking, 8);
        // The browser would stay in state 2, so it is ended by hand before the next case adds its
        // own.
        b->m_alive = 0;
        W().m_overlayList.Clear();
        W().m_taskList.Update();
    }
}

TEST_F(BrowserTest, BuildOrderAndTheFadeOfTheRecordsMode) {
    StartLog();
    Pad(320, 24);
    CSystemTask* b = AddTask(kTaskRecordBrowser, -1);
    W().m_taskList.Update();
    // The fade in first, then state 1 until its 32 frames are over.
    const std::vector<SpawnEntry> fades = Spawns(kTaskBrightnessFade);
    ASSERT_EQ(fades.size(), 1u);
    // The fade runs from -255 to 0 in steps of 8. As 255 / 8 is just under 32, it takes 32 frames,
    // the time the browser waits in state 1.
    EXPECT_EQ(fades[0].x, -255);
    EXPECT_EQ(fades[0].y, 0);
    EXPECT_EQ(fades[0].param, 8u);
    EXPECT_EQ(b->m_work[0], 1);
    const std::vector<Cell> cells = CellsOf(log->Entries());
    // 14 runs, 9 title cells, the stage run, 8 rows of 1 + 1 + 10 cells (the
    // default scores are one digit or more), 8 labels, then the detail.
    ASSERT_GE(cells.size(), 14u + 9 + 1 + 8 * 12 + 8);
    for (int k = 0; k < 14; ++k) {
        // A run is stored as column, row, first cell and length, with column and row in units of 8
        // pixels; it is expected in mode 0.
        const auto& run = front_end_text::kBrowserRuns[k];
        EXPECT_EQ(cells[static_cast<std::size_t>(k)],
                  (Cell{8 * run[0], 8 * run[1], run[2], run[3], 0}))
            << k;
    }
    // The indices follow from the order of building: 14 runs fill 0 to 13, the nine title cells 14
    // to 22, the stage run 23, and the first row starts at 24.
    EXPECT_EQ(cells[14], (Cell{424, 0, front_end_text::kLocalListTitle[0], 1, 1}));
    EXPECT_EQ(cells[23], (Cell{328, 384, 64, 3, 0}));
    EXPECT_EQ(cells[24], (Cell{240, 96, 1, 1, 16}));
    // The snapshot comes before the rows: the still pieces are logged first.
    std::size_t pieceAt = 0, firstRowAt = 0, seen = 0;
    for (std::size_t i = 0; i < log->Entries().size(); ++i) {
        const SpawnEntry& e = log->Entries()[i];
        if (e.list == kListEffect && pieceAt == 0) pieceAt = i;
        if (e.typeId == kOverlayTextCell && ++seen == 25) firstRowAt = i;
    }
    EXPECT_GT(pieceAt, 0u);
    EXPECT_LT(pieceAt, firstRowAt);
    // Browsing once more than 32 frames have passed in state 1.
    for (int f = 0; f < 33; ++f) W().m_taskList.Update();
    EXPECT_EQ(b->m_work[0], 1);
    W().m_taskList.Update();
    EXPECT_EQ(b->m_work[0], 2);
}

// With one stage reached the practice list has a single row. A cursor at y 400 would be row 400 /
// 49 = 8, so it is held to row 0 and moved to that row's centre, y 24, with x untouched.
TEST_F(BrowserTest, TheCursorIsHeldOnTheLastRow) {
    W().m_options.Set(kOptPractice);
    W().m_options.SetField(kOptStageReached, 1);
    Pad(320, 400);
    CSystemTask* b = AddTask(kTaskRecordBrowser, 0);
    W().m_taskList.Update();
    EXPECT_EQ(b->m_work[2], 0);
    EXPECT_EQ(W().m_input.m_cursorX, 320);
    EXPECT_EQ(W().m_input.m_cursorY, 24);
}

TEST_F(BrowserTest, APressChoosesARowOrGoesBack) {
    // Row 2 of the mouse game table has a replay; row 3 has none.
    fixtures::ReplayFileSpec spec;
    // The file is written before any browser is added. Its name carries row 2, and only the cases
    // on that row can find it.
    spec.frames = fixtures::GameFrames(5);
    const std::string name = MakeReplayFileName(false, false, 2, 0);
    ASSERT_TRUE(rig->Folder().Write(name, fixtures::MakeReplayFile(spec)));
    struct Case {
        i32 row;
        bool button1;
        u8 net;
        u32 request;
        u32 selection;
    };
    // Button 1 on row 2 finds the file and asks for the replay. Row 3 has none, so the mode just
    // ends, yet the selection is still 3. Button 2 ends it with -1, and so does button 1 in the
    // net list, although row 2 is the one with a file.
    const Case cases[] = {
        {2, true, 0, kReqPlayReplay, 2},
        {3, true, 0, kReqDone, 3},
        {2, false, 0, kReqDone, static_cast<u32>(-1)},
        {2, true, 1, kReqDone, static_cast<u32>(-1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row * 10 + c.net);
        W().m_showNetRecords = c.net;
        // The previous case leaves a request bit set and the input locked, so both are reset. The
        // selection starts at 99, which no case expects, to prove that the browser writes it.
        W().m_requests.Assign(0);
        W().m_selection = 99;
        W().m_input.SetLocked(false);
        CSystemTask* b = Browsing(320, 49 * c.row + 24);
        StartLog();
        Pad(320, 49 * c.row + 24, c.button1, !c.button1);
        W().m_taskList.Update();
        // State 3 is the way out: the request and the selection are checked only once the fade is
        // over and the browser has ended.
        EXPECT_EQ(b->m_work[0], 3);
        EXPECT_EQ(Spawns(kTaskBrightnessFade).size(), 1u);
        EXPECT_EQ(W().m_input.m_locked, 1);
        Pad(320, 49 * c.row + 24);
        // The limit of 40 keeps a browser that fails to end from hanging the test; the check after
        // the loop then reports it.
        for (int f = 0; f < 40 && b->m_alive; ++f) W().m_taskList.Update();
        EXPECT_FALSE(b->m_alive);
        // Compares the whole word, so an additional request bit would fail too.
        EXPECT_EQ(W().m_requests.m_bits, c.request);
        EXPECT_EQ(W().m_selection, c.selection);
        W().m_taskList.Update();
        W().m_overlayList.Clear();
    }
}

// The list mode is one number from 0 to 7: key control counts 1, practice 2 and the net flag 4. A
// push right adds one and a push left takes one away, wrapping at both ends.
TEST_F(BrowserTest, SidewaysPushesStepTheListMode) {
    struct Case {
        u32 options;  // key control and practice
        u8 net;
        i32 cursorX;
        u32 nextOptions;
        u8 nextNet;
    };
    // The pushes at 369 and 271 are exactly 49 pixels either side of 320. The fourth case goes
    // from 2 to 3; the last starts at 5, key control in the net list, and goes left to 4, which
    // clears key control and keeps the net flag.
    const Case cases[] = {
        {0, 0, 369, kOptKeyControl, 0},
        {0, 0, 271, kOptKeyControl | kOptPractice, 1},  // 0 wraps to 7
        {kOptKeyControl | kOptPractice, 1, 400, 0, 0},  // 7 wraps to 0
        {kOptPractice, 0, 369, kOptPractice | kOptKeyControl, 0},
        {kOptKeyControl, 1, 200, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursorX);
        W().m_options.Clear(kOptKeyControl | kOptPractice);
        W().m_options.Set(c.options);
        // With eight stages reached the practice lists are full length. With fewer, a new practice
        // list could hold the cursor on a row above row 1 and the expected y of 73 would not come
        // out.
        W().m_options.SetField(kOptStageReached, 8);
        W().m_showNetRecords = c.net;
        CSystemTask* b = Browsing(320, 73);
        StartLog();
        Pad(c.cursorX, 73);
        W().m_taskList.Update();
        // A list change replaces the browser within one update: the old one ends, the cursor goes
        // back to x 320 on the same row, and the new one has already run and stands in state 2.
        EXPECT_FALSE(b->m_alive);
        EXPECT_EQ(W().m_options.m_bits & (kOptKeyControl | kOptPractice), c.nextOptions);
        EXPECT_EQ(W().m_showNetRecords, c.nextNet);
        EXPECT_EQ(W().m_input.m_cursorX, 320);
        EXPECT_EQ(W().m_input.m_cursorY, 49 + 24);
        // A new browser that builds at once, without a fade.
        const std::vector<SpawnEntry> browsers = Spawns(kTaskRecordBrowser);
        ASSERT_EQ(browsers.size(), 1u);
        EXPECT_EQ(browsers[0].param, 0u);
        EXPECT_TRUE(Spawns(kTaskBrightnessFade).empty());
        EXPECT_EQ(W().m_taskList.Tail()->m_work[0], 2);
        W().m_taskList.Tail()->m_alive = 0;
        W().m_taskList.Update();
    }
}

// The cursor at 500 is far enough right to count as a push, so both inputs arrive together. The
// press takes the browser to state 3, and neither a new browser nor a changed option may result.
TEST_F(BrowserTest, APressWinsOverAPushInTheSameUpdate) {
    CSystemTask* b = Browsing(320, 24);
    StartLog();
    Pad(500, 24, true);
    W().m_taskList.Update();
    EXPECT_TRUE(b->m_alive);
    EXPECT_EQ(b->m_work[0], 3);
    EXPECT_TRUE(Spawns(kTaskRecordBrowser).empty());
    EXPECT_EQ(W().m_options.m_bits & (kOptKeyControl | kOptPractice), 0u);
}

TEST_F(BrowserTest, TheDetailOfTheRowUnderTheCursor) {
    ScoreRecord r;
    r.score = 5;
    r.misses = 7;
    r.shotRate = 456;
    r.laserRate = 1000;
    r.stage = 6;
    r.character = 2;
    // In the order of the C library's tm: seconds, minutes, hours, day, month from 0 and years
    // since 1900. So 11 is December and 126 is 2026.
    const i32 time[9] = {9, 8, 23, 31, 11, 126, 0, 0, 0};  // 2026-12-31 23:08:09
    std::copy(std::begin(time), std::end(time), std::begin(r.time));
    // The best run of practice stage 2.
    r.score = 4000000000u;
    W().m_options.Set(kOptPractice);
    W().m_options.SetField(kOptStageReached, 8);
    // Selects the practice table before the insert, so that the run goes into the list the browser
    // will show. The 1 passed to Insert is the same row the cursor is placed on below.
    W().m_records.SetMode(0, 1);
    W().m_records.Insert(r, 1);
    CSystemTask* b = Browsing(320, 49 + 10);
    (void)b;
    // The log starts after the browser is built, so the detail drawn during the build is left out.
    // The next update draws it again although the row has not changed.
    StartLog();
    Pad(320, 49 + 10);
    W().m_taskList.Update();
    std::vector<Cell> detail;
    for (const Cell& k : CellsOf(log->Entries()))
        if (k.mode == 2) detail.push_back(k);
    auto digit = [](i32 x, i32 y, u32 d) { return Cell{x, y, 8 * d + 1, 1, 2}; };
    // Numbers appear ones digit first: misses 7, shot rate 456, laser rate 1000, then stage 6, the
    // date and the time. The month is shown as 12, one more than stored, and the year as 2026.
    // Minutes and seconds have no leading zero, so 8 and 9 are single cells.
    const std::vector<Cell> want = {
        digit(168, 384, 7), digit(216, 416, 6),    digit(192, 416, 5), digit(168, 416, 4),
        digit(216, 448, 0), digit(192, 448, 0),    digit(168, 448, 0), digit(144, 448, 1),
        digit(424, 384, 6), digit(400, 416, 6),    digit(376, 416, 2), digit(352, 416, 0),
        digit(328, 416, 2), digit(472, 416, 2),    digit(448, 416, 1), digit(544, 416, 1),
        digit(520, 416, 3), digit(400, 448, 3),    digit(376, 448, 2), digit(472, 448, 8),
        digit(544, 448, 9), {544, 384, 105, 1, 2},
    };
    EXPECT_EQ(detail, want);
}

// The jingle step serves as the sign that a jingle was played. An update on the same row must
// leave it alone, while y 199, which is 199 / 49 = row 4, must change it and load another picture
// into slot 13.
TEST_F(BrowserTest, ARowChangePlaysTheJingleAndShowsItsSnapshot) {
    Browsing(320, 24);
    std::vector<std::string> trace;
    theCallTrace = &trace;
    const u32 step = W().m_sound.JingleStep();
    Pad(320, 24);
    W().m_taskList.Update();
    EXPECT_EQ(W().m_sound.JingleStep(), step);
    Pad(320, 49 * 4 + 3);
    W().m_taskList.Update();
    theCallTrace = nullptr;
    EXPECT_NE(W().m_sound.JingleStep(), step);
    EXPECT_EQ(W().m_screen.SlotPictureId(13), 15u);
}

// ---- character select ----

class PlayerSelectTest : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        Slots(kModePlayerSelect);
    }
    // The option is set before the task is added, and the cursor at x 10 keeps character 0 chosen.
    // The loop stops as soon as state 2 is reached and allows the 18 updates that the fade in
    // takes.
    CSystemTask* Selecting(bool fourth) {
        W().m_options.SetTo(kOptFourthCharacter, fourth ? 1 : 0);
        Pad(10, 240);
        CSystemTask* t = AddTask(kTaskPlayerSelect);
        for (int f = 0; f < 18 && t->m_work[0] != 2; ++f) W().m_taskList.Update();
        EXPECT_EQ(t->m_work[0], 2);
        return t;
    }
};

TEST_F(PlayerSelectTest, ThePiecesOfTheSceneAndItsFades) {
    W().m_options.Set(kOptKeyControl);
    W().m_options.SetField(kOptCharacter, 2);
    StartLog();
    Pad(10, 240);
    CSystemTask* t = AddTask(kTaskPlayerSelect);
    // Checked before the first update: adding the task is enough to put the character back to 0.
    EXPECT_EQ(W().m_options.GetField(kOptCharacter), 0u);
    W().m_taskList.Update();
    std::vector<std::pair<TypeId, u32>> added;
    // Leaves out the task's own entry as well as effects and player shots, so the expected list
    // holds only the fixed pieces, in the order they are added.
    for (const SpawnEntry& e : log->Entries())
        if (e.typeId != kTaskPlayerSelect && e.list != kListEffect && e.list != kListPlayerShot)
            added.push_back({e.typeId, e.param});
    const std::vector<std::pair<TypeId, u32>> want = {
        {kSelectDemo, 0}, {kTaskBrightnessFade, 16}, {kTaskTextScroller, 0}, {0x5f00001b, 0},
        {0x5f00001c, 0},  {0x5f00001c, 1},           {0x5f00001c, 2},        {0x5f00001d, 1},
    };
    EXPECT_EQ(added, want);
    // 16 frames of fade in, then selecting.
    int frames = 1;
    while (t->m_work[0] == 1 && frames < 40) {
        W().m_taskList.Update();
        ++frames;
    }
    // Includes the first update, the one that builds the scene, so the fade and the change of
    // state take 17 more.
    EXPECT_EQ(frames, 18);
}

TEST_F(PlayerSelectTest, ColumnsWithAndWithoutTheFourthCharacter) {
    struct Case {
        bool fourth;
        i32 cursorX;
        u32 character;
        bool cursorMoved;
    };
    // Columns are 161 pixels wide: 161 is the first x of character 1, 482 the last of character 2
    // and 483 the first of character 3. Without the fourth character, 500 and 639 are held to
    // character 2 and the cursor is put at x 480.
    const Case cases[] = {
        {false, 0, 0, false},  {false, 161, 1, false}, {false, 400, 2, false},
        {false, 500, 2, true}, {false, 639, 2, true},  {true, 500, 3, false},
        {true, 483, 3, false}, {true, 482, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursorX);
        CSystemTask* t = Selecting(c.fourth);
        // A position the scene would not choose itself, so that an x still at 1 afterwards shows
        // the cursor was left alone.
        W().m_input.SetCursor(1, 1);
        StartLog();
        Pad(c.cursorX, 240);
        W().m_taskList.Update();
        EXPECT_EQ(W().m_options.GetField(kOptCharacter), c.character);
        EXPECT_EQ(W().m_input.m_cursorX, c.cursorMoved ? 480 : 1);
        // A new demonstration unit for every change of character.
        EXPECT_EQ(Spawns(kSelectDemo).size(), c.character != 0 ? 1u : 0u);
        // Selecting adds a fresh scene for the next case, so the old one goes, and the player list
        // is emptied with it.
        t->m_alive = 0;
        W().m_taskList.Clear();
        W().m_playerList.Clear();
    }
}

TEST_F(PlayerSelectTest, DoneAndBack) {
    for (const bool done : {true, false}) {
        SCOPED_TRACE(done);
        // The round before leaves its request bit set and the input locked. A bit left over would
        // end the waiting loop at once.
        W().m_requests.Assign(0);
        W().m_input.SetLocked(false);
        CSystemTask* t = Selecting(false);
        StartLog();
        Pad(10, 240, done, !done);
        W().m_taskList.Update();
        // The two ways out use different states, 3 for done and 5 for back, but share the same
        // fade and timing.
        EXPECT_EQ(t->m_work[0], done ? 3 : 5);
        EXPECT_EQ(W().m_input.m_locked, 1);
        const std::vector<SpawnEntry> fades = Spawns(kTaskBrightnessFade);
        ASSERT_EQ(fades.size(), 1u);
        EXPECT_EQ(fades[0].x, 0);
        EXPECT_EQ(fades[0].y, -255);
        // The step is negative, so it is compared as the unsigned word that a spawn record holds.
        EXPECT_EQ(fades[0].param, static_cast<u32>(-16));
        int frames = 1;
        while (W().m_requests.m_bits == 0 && frames < 40) {
            W().m_taskList.Update();
            ++frames;
        }
        // 16 frames of fade out; the request comes in the update after.
        EXPECT_EQ(frames, 19);
        EXPECT_EQ(W().m_requests.m_bits, done ? kReqDone : kReqBack);
        // Unlike the record browser, this scene stays alive after its request, so the test has to
        // clear the lists itself.
        EXPECT_TRUE(t->m_alive);
        W().m_taskList.Clear();
        W().m_playerList.Clear();
    }
}

// ---- text scroller ----

// The 8x8 cell (column, row) of slot 5 shows the quadrant of code's glyph.
bool ShowsCode(i32 column, i32 row, u8 code) {
    const CSurface& glyphs = *theWorld.m_screen.Slot(4);
    const CSurface& screen = *theWorld.m_screen.Slot(5);
    // Masking with 0xF0 already gives 16 times the glyph row, so no multiplication is needed. Code
    // 0x37 at an odd column and even row gives 16 * 7 + 8 = 120 and 48.
    const i32 gx = 16 * (code & 15) + 8 * (column & 1), gy = (code & 0xF0) + 8 * (row & 1);
    for (i32 y = 0; y < 8; ++y)
        for (i32 x = 0; x < 8; ++x)
            if (screen.Row(8 * row + y)[8 * column + x] != glyphs.Row(gy + y)[gx + x]) return false;
    return true;
}

// Slot 5 is used as a ring of 80 columns, so map column m is found in slot column m % 80. As 80 is
// even, a column keeps its parity and with it the glyph half that ShowsCode expects.
TEST_F(SceneTest, TheTextScrollerDrawsTheFirstScreenAndStepsToACharacter) {
    Slots(kModePlayerSelect);
    W().m_options.Set(kOptShowPictures);
    StartLog();
    CSystemTask* t = AddTask(kTaskTextScroller);
    W().m_taskList.Update();
    // Counts wrong cells instead of stopping at the first, so a failure tells how much of the
    // screen is off.
    int wrong = 0;
    for (i32 r = 0; r < 60; ++r)
        for (i32 c = 0; c < 80; ++c)
            wrong += ShowsCode(c, r, fixtures::TextScreenCode(c, r)) ? 0 : 1;
    EXPECT_EQ(wrong, 0);
    const std::vector<SpawnEntry> pages = Spawns(kEffectPageScroll);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].param, 1u);
    EXPECT_EQ(pages[1].param, 0u);
    EXPECT_EQ(t->m_work[0], -1);

    // Character 1: the left edge moves to map column 80 in shrinking steps.
    W().m_options.SetField(kOptCharacter, 1);
    W().m_taskList.Update();  // takes the target
    std::vector<i32> positions;
    for (int u = 0; u < 20; ++u) {
        W().m_taskList.Update();
        positions.push_back(t->m_work[1]);
    }
    // The steps shrink from 12 through 10, 8, 6 and 4 to 2. They agree with 2 * (left / 16 + 1):
    // with 80 columns left the step is 12, with 68 left it is 10. The 17th lands on exactly 80,
    // and the last three entries show that it stays there.
    const std::vector<i32> want = {12, 22, 30, 38, 44, 50, 54, 58, 62, 66,
                                   68, 70, 72, 74, 76, 78, 80, 80, 80, 80};
    EXPECT_EQ(positions, want);
    // Every ring column now holds the second screen.
    wrong = 0;
    for (i32 r = 0; r < 60; ++r)
        for (i32 c = 0; c < 80; ++c)
            wrong += ShowsCode(c, r, fixtures::TextScreenCode(80 + c, r)) ? 0 : 1;
    EXPECT_EQ(wrong, 0);
    // And back to character 0.
    W().m_options.SetField(kOptCharacter, 0);
    // One update to take the new target and 17 to travel make 18, so 20 are enough for the way
    // back.
    for (int u = 0; u < 20; ++u) W().m_taskList.Update();
    EXPECT_EQ(t->m_work[1], 0);
    wrong = 0;
    for (i32 r = 0; r < 60; ++r)
        for (i32 c = 0; c < 80; ++c)
            wrong += ShowsCode(c, r, fixtures::TextScreenCode(c, r)) ? 0 : 1;
    EXPECT_EQ(wrong, 0);
}

TEST_F(SceneTest, AShortTextScreenShowsBlankCellsPastItsEnd) {
    // The entry holds only 100 bytes, less than a third of the first 320-byte row. It is replaced
    // before the mode is entered, so that the scene finds the short one.
    rig->SetEntries({{kTextScreenEntry, std::vector<u8>(100, 0x21)}});
    Slots(kModePlayerSelect);
    W().m_options.Set(kOptShowPictures);
    CSystemTask* t = AddTask(kTaskTextScroller);
    W().m_taskList.Update();
    // Cell 79, 0 is byte 79 and still inside. Cell 0, 1 is byte 320, already past the end, so it
    // must be blank and not a byte from beyond the entry.
    EXPECT_TRUE(ShowsCode(79, 0, 0x21));
    EXPECT_TRUE(ShowsCode(0, 1, kTextCodeBlank));
    EXPECT_TRUE(ShowsCode(79, 59, kTextCodeBlank));
    // Character 3 starts at map column 3 * 80 = 240. There slot column 5 is byte 245 of row 0,
    // also past the 100 bytes.
    W().m_options.SetField(kOptCharacter, 3);
    for (int u = 0; u < 40; ++u) W().m_taskList.Update();
    EXPECT_EQ(t->m_work[1], 240);
    EXPECT_TRUE(ShowsCode(5, 0, kTextCodeBlank));
}

// ---- the character select mode ----

TEST_F(SceneTest, TheDemonstrationShipsShotsHitTheirTargets) {
    // Unlike Slots, entering the mode here keeps the objects it creates, and whole frames are run
    // instead of the task list alone.
    rig->Leave();
    ASSERT_TRUE(rig->Enter(kModePlayerSelect));
    // A target leaves on the first hit it takes, its life lowered.
    std::set<u32> targets, hit;
    // Frames are run one at a time because a target leaves soon after it is hit, and its lowered
    // life has to be seen while it is still in the list.
    for (int frame = 0; frame < 1000; ++frame) {
        ASSERT_EQ(rig->Run(1), 1);
        for (const CGameObject* e = W().m_enemyList.Head(); e != nullptr; e = e->m_next) {
            if (e->m_typeId != kEnemyDemoTarget) continue;
            // Handles and not pointers are collected, as a pointer could be reused by a later
            // object. The set counts a target once however many frames it lives.
            targets.insert(e->Handle());
            // A life below 2 is taken as the sign of a hit.
            if (e->m_life < 2) hit.insert(e->Handle());
        }
    }
    EXPECT_GE(targets.size(), 5u);
    EXPECT_GE(hit.size(), 1u);
}

}  // namespace
