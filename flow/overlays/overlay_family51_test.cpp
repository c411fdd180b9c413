// The result overlays of family 0x51: the tally, the end banner, the name
// entry with its letter slots and the warning markers; the fade out and the
// record snapshot the front end shares.
#include "flow/overlays/overlay_family51.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/platform/picture_paths.h"
#include "engine/platform/screen.h"
#include "engine/platform/sprite_list.h"
#include "flow/overlays/fade_and_snapshot.h"
#include "flow/overlays/overlay_list.h"
#include "flow/tasks/task_family61.h"
#include "tests/support/kgd_writer.h"
#include "tests/support/overlay_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/snapshot_builder.h"
#include "tests/support/task_fixture.h"
#include "world/effects/effect_family41.h"

namespace {

// Glyph g's cell in slot 0 is filled with colour 100 + g.
constexpr u8 kGlyphColour = 100;
// The stage labels of the tally picture: colour 50 + the label's column.
constexpr u8 kLabelColour = 50;

// Shared ground for the tests below: real picture files in a scratch folder and a glyph sheet in
// slot 0, each painted in colours that tell where a pixel in slot 13 came from. A test adds an
// overlay, steps the world and reads the pixels, work words and spawns back.
class ResultOverlayTest : public OverlayTest {
  protected:
    void SetUp() override {
        OverlayTest::SetUp();
        m_folder = std::make_unique<ScratchFolder>(ScratchFolder::kOnlySearchFolder);
        ASSERT_TRUE(theWorld.m_screen.InitWindowed(nullptr));
        // Everything above row 264 is 0, so a place where no glyph was drawn reads as empty. The
        // label row has nine columns of 48 pixels, in colours 50 to 58.
        PutPicture(kTallyPicture, 432, 320, [](int x, int y) {
            return static_cast<u8>(y >= 264 ? kLabelColour + x / 48 : 0);
        });
        PutPicture(kEndBannerPicture, 256, 224, [](int, int) { return u8{9}; });
        PutPicture(kNameEntryPicture, 432, 192, [](int, int) { return u8{11}; });
        ASSERT_TRUE(theWorld.m_screen.CreateSlot(0, 640, 480));
        CSurface& sheet = *theWorld.m_screen.Slot(0);
        // Digits 0 to 9 lie in the row at y 336. Glyphs 10 to 13 lie at x 24 to 96 of the row at y
        // 384, and glyph 14 comes before them at x 0; for example glyph 12 starts at (72, 384).
        for (int g = 0; g < 15; ++g) {
            const int left = g <= 9 ? 24 * g : g <= 13 ? 24 * (g - 9) : 0;
            const int top = g <= 9 ? 336 : 384;
            for (int y = top; y < top + 24; ++y)
                for (int x = left; x < left + 24; ++x) sheet.Row(y)[x] = kGlyphColour + g;
        }
    }
    void TearDown() override {
        // The screen goes down first, while the folder its pictures were loaded from still exists.
        theWorld.m_screen.Shutdown();
        m_folder.reset();
        OverlayTest::TearDown();
    }

    // Asks pixel(x, y) for the colour of each place and writes the result as the picture file for
    // id. A failed write leaves only this helper, as ASSERT does in a function that is called;
    // SetUp then carries on.
    template <class F>
    void PutPicture(u32 id, int width, int height, F pixel) {
        // The width is widened before the multiplication, so the product is formed in size_t and
        // not in int.
        std::vector<u8> px(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) px[y * width + x] = pixel(x, y);
        ASSERT_TRUE(m_folder->Write(ResourceString(id), MakeKgd(width, height, px)));
    }

    // Needs a surface in slot 13: the pointer is used without a check, so load a picture or add a
    // result overlay first.
    static u8 Slot13(int x, int y) { return theWorld.m_screen.Slot(13)->Row(y)[x]; }
    // The glyph whose cell lies at (x, y) of slot 13, or -1.
    static int GlyphAt(int x, int y) {
        // One pixel inside the cell's corner stands for the whole cell. Glyph colours are 100 to
        // 114, clear of the label colours and of the fills 9 and 11 of the other pictures, so
        // those read as -1.
        const u8 c = Slot13(x + 1, y + 1);
        return c >= kGlyphColour && c < kGlyphColour + 15 ? c - kGlyphColour : -1;
    }
    // The glyphs of a tally number from the right, up to the first empty place.
    static std::vector<int> NumberGlyphs(int y) {
        // Twelve places from x 264 down to x 0. The first empty place ends the walk, so a gap
        // would hide whatever stands to its left; 128000 comes back as 14, 13, 8, 10, 2, 11.
        std::vector<int> glyphs;
        for (int x = 264; x >= 0; x -= 24) {
            const int g = GlyphAt(x, y);
            if (g < 0) break;
            glyphs.push_back(g);
        }
        return glyphs;
    }

    // One update with button 1 (or 2) pressed on this frame.
    static void Press(int button = 1) {
        (button == 1 ? theWorld.m_pad.pressed1 : theWorld.m_pad.pressed2) = 1;
        // The press must last for exactly one update. Left set, it would count as a new press on
        // the next one, and a tally completed by the first press would be closed by the second.
        Step();
        theWorld.m_pad.pressed1 = theWorld.m_pad.pressed2 = 0;
    }
    // Results come in list order, which for the letter slots is the order of their index. Objects
    // already marked dead but still linked are passed over.
    static std::vector<COverlayTask*> OverlaysOf(TypeId kind) {
        std::vector<COverlayTask*> found;
        for (CGameObject* o = theWorld.m_overlayList.Head(); o != nullptr; o = o->m_next)
            if (o->m_typeId == kind && o->m_alive != 0)
                found.push_back(static_cast<COverlayTask*>(o));
        return found;
    }

    // Released by hand in TearDown rather than with the fixture, so that its end comes before the
    // base class tears down.
    std::unique_ptr<ScratchFolder> m_folder;
};

// ---- tally drawing ----

TEST_F(ResultOverlayTest, TallyNumbersAreGlyphsWithUnitGlyphs) {
    ASSERT_TRUE(theWorld.m_screen.LoadSlot(13, kTallyPicture));
    struct Case {
        i32 value;
        std::vector<int> glyphs;
    };
    // Glyphs are listed from the right, with 14 at the end of the number. 1205 reads 14, then 10
    // with 5, 12 with 2, 13 with 1; its zero tens draw nothing. A digit 1 is left out beside
    // glyphs 10, 11 and 12 but drawn beside 13, and above four digits the glyphs start again at
    // 10, as in 123456.
    const Case cases[] = {
        {0, {14, 0}},
        {1, {14, 10}},
        {7, {14, 10, 7}},
        {100, {14, 12}},
        {1205, {14, 10, 5, 12, 2, 13, 1}},
        {10010, {14, 11, 13, 10}},
        {50000, {14, 13, 10, 5}},  // a group of four zeros draws nothing
        {128000, {14, 13, 8, 10, 2, 11}},
        {123456, {14, 10, 6, 11, 5, 12, 4, 13, 3, 10, 2, 11}},
    };
    for (const Case& c : cases) {
        DrawTallyNumber(123456, 144);  // every place filled first: the number clears them
        DrawTallyNumber(c.value, 144);
        EXPECT_EQ(NumberGlyphs(144), c.glyphs) << c.value;
        // The place just left of the last glyph expected: two glyphs give 264 - 48 = 216.
        const int end = 264 - 24 * static_cast<int>(c.glyphs.size());
        // Only 123456 falls under this limit: its eleven glyphs give 0. For the shorter numbers
        // the centre of the next place must be cleared, which shows that the number drawn before
        // them is gone.
        if (end >= 72) {
            EXPECT_EQ(Slot13(end + 12, 156), 0) << c.value;
        }
    }
    // The other row is untouched.
    EXPECT_EQ(NumberGlyphs(240), std::vector<int>{});
}

TEST_F(ResultOverlayTest, TallyRatesAndGlyphsOutsideTheCells) {
    ASSERT_TRUE(theWorld.m_screen.LoadSlot(13, kTallyPicture));
    // The hundreds are not cut down to one digit: 1000 / 100 is 10, which is still a cell, so
    // glyph 10 stands at x 144, followed by two zeros at x 192 and 240.
    DrawTallyRate(1000, 96);
    EXPECT_EQ(GlyphAt(144, 96), 10);
    EXPECT_EQ(GlyphAt(192, 96), 0);
    EXPECT_EQ(GlyphAt(240, 96), 0);
    DrawTallyRate(1500, 192);  // no glyph 15: the hundreds place stays empty
    EXPECT_EQ(GlyphAt(144, 192), -1);
    EXPECT_EQ(GlyphAt(192, 192), 0);
    EXPECT_EQ(GlyphAt(240, 192), 0);
    DrawTallyGlyph(-1, 0, 0);
    DrawTallyGlyph(15, 0, 0);
    // Neither call may touch the picture, so the corner keeps the colour 0 it was loaded with.
    EXPECT_EQ(Slot13(1, 1), 0);
    // The cell is 24 pixels a side given in the cell form, so it copies 23.
    DrawTallyGlyph(3, 24, 24);
    // Drawn at 24, the copy covers 24 to 46 in both directions, and 47 is the first pixel left
    // alone.
    EXPECT_EQ(Slot13(24, 24), kGlyphColour + 3);
    EXPECT_EQ(Slot13(46, 46), kGlyphColour + 3);
    EXPECT_EQ(Slot13(47, 47), 0);
}

// ---- the tally ----

class TallyTest : public ResultOverlayTest {
  protected:
    void SetUp() override {
        ResultOverlayTest::SetUp();
        CScoreKeeper& s = theWorld.m_score;
        // 640 destroyed of 1000 that appeared is 640 per mille. The tally pays 200 for each step
        // of the rate, so the full bonus is 640 * 200 = 128000, the sum the tests below look for.
        s.m_stageAppeared = 1000;
        s.m_stageDestroyed = 640;  // shoot rate 640
        s.m_stageLaser = 0;        // laser rate 0
        s.m_score = 0;
    }
};

// All of this happens in the set-up: no update has run when the checks are made.
TEST_F(TallyTest, SetUpLoadsThePictureCopiesTheLabelAndDrawsTheRates) {
    const COverlayTask* t = Add(kOverlayStageTally, 0, 0, 3);
    EXPECT_EQ(theWorld.m_screen.SlotPictureId(13), kTallyPicture);
    EXPECT_EQ(theWorld.m_requests.m_bits, 0u);
    // w1 holds the shoot rate and w2 the laser rate; the count later runs w1 down to 0.
    EXPECT_EQ(t->m_work[1], 640);
    EXPECT_EQ(t->m_work[2], 0);
    EXPECT_TRUE(theWorld.m_script.m_holds.Test(kHoldTally));
    // Stage 3's label (x 96..142 of the label row) at (48, 0), 47 x 44.
    EXPECT_EQ(Slot13(48, 0), kLabelColour + 2);
    // The label is copied from column stage - 1, so stage 3 shows colour 52. It covers x 48 to 94
    // and y 0 to 43; the two checks after this one read just past its edges.
    EXPECT_EQ(Slot13(94, 43), kLabelColour + 2);
    EXPECT_EQ(Slot13(95, 0), 0);
    EXPECT_EQ(Slot13(48, 44), 0);
    EXPECT_EQ(GlyphAt(144, 96), 6);
    EXPECT_EQ(GlyphAt(192, 96), 4);
    EXPECT_EQ(GlyphAt(240, 96), 0);
    // A rate of 0 is drawn as three zeros, not left blank.
    for (int x : {144, 192, 240}) EXPECT_EQ(GlyphAt(x, 192), 0) << x;
}

TEST_F(TallyTest, CountsOverTheRateAndClosesOnAPress) {
    const COverlayTask* t = Add(kOverlayStageTally, 0, 0, 1);
    // Each update takes one step from the rate in w1 and adds 200 to the sum in w3.
    Step();
    EXPECT_EQ(t->m_work[3], 200);
    EXPECT_EQ(NumberGlyphs(144), (std::vector<int>{14, 12, 2}));
    // This makes 639 updates in all: 639 * 200 = 127800, with one step of the rate still to go.
    Step(638);
    EXPECT_EQ(t->m_work[3], 127800);
    EXPECT_EQ(t->m_work[1], 1);
    Step();  // frame 640
    EXPECT_EQ(t->m_work[3], 128000);
    EXPECT_EQ(t->m_work[4], 0);
    EXPECT_EQ(NumberGlyphs(144), (std::vector<int>{14, 13, 8, 10, 2, 11}));
    EXPECT_EQ(NumberGlyphs(240), (std::vector<int>{14, 0}));
    // Once counted, the tally waits for a press without adding more. The bonus is not in the score
    // yet and the script is still held.
    Step(50);
    EXPECT_EQ(t->m_work[3], 128000);
    EXPECT_EQ(theWorld.m_score.m_score, 0u);
    EXPECT_TRUE(theWorld.m_script.m_holds.Test(kHoldTally));
    // The closing press does everything at once: it ends the overlay, lets the script go on, adds
    // the bonus to the score and writes the result file.
    Press();
    EXPECT_EQ(t->m_alive, 0);
    EXPECT_FALSE(theWorld.m_script.m_holds.Test(kHoldTally));
    EXPECT_EQ(theWorld.m_score.m_score, 128000u);  // the stage finished once
    EXPECT_TRUE(m_folder->Has("result.txt"));
}

// Two presses are needed here. The first only jumps to the end of the count, with w1 at 0 and w3
// at the full 128000; the second closes the tally and pays the bonus.
TEST_F(TallyTest, APressDuringTheCountCompletesIt) {
    const COverlayTask* t = Add(kOverlayStageTally, 0, 0, 1);
    Step(10);
    Press();
    EXPECT_EQ(t->m_alive, 1);
    EXPECT_EQ(t->m_work[1], 0);
    EXPECT_EQ(t->m_work[3], 128000);
    EXPECT_EQ(NumberGlyphs(144), (std::vector<int>{14, 13, 8, 10, 2, 11}));
    EXPECT_EQ(theWorld.m_score.m_score, 0u);
    Step();
    Press();
    EXPECT_EQ(t->m_alive, 0);
    EXPECT_EQ(theWorld.m_score.m_score, 128000u);
}

// Stage 0 shows nothing but still holds the script until its first update, which finishes the
// stage without a press. The bonus is paid in full although it was never counted on screen.
TEST_F(TallyTest, NoStageFinishesAtOnce) {
    const COverlayTask* t = Add(kOverlayStageTally, 0, 0, 0);
    EXPECT_EQ(t->m_sprite->visible, 0);
    EXPECT_TRUE(theWorld.m_script.m_holds.Test(kHoldTally));
    Step();
    EXPECT_EQ(t->m_alive, 0);
    EXPECT_FALSE(theWorld.m_script.m_holds.Test(kHoldTally));
    EXPECT_EQ(theWorld.m_score.m_score, 128000u);
}

TEST_F(ResultOverlayTest, APictureThatFailsRaisesTheRequest) {
    const ErrorCapture errors;
    for (TypeId kind : {kOverlayStageTally, kOverlayEndBanner, kOverlayNameEntry}) {
        // Each kind starts from a cleared request and an empty slot 13, so the request seen at the
        // end is its own and not one left by the kind before.
        theWorld.m_requests.Assign(0);
        theWorld.m_screen.ReleaseSlot(13);
        theWorld.m_screen.m_slotPictureIds[13] = 0;
        // Takes away the pictures that SetUp wrote; the empty folder is made again so that the
        // search folder still exists.
        std::filesystem::remove_all(m_folder->Path());
        std::filesystem::create_directories(m_folder->Path());
        Add(kind, 0, 0, 1);
        EXPECT_TRUE(theWorld.m_requests.Test(kReqPictureFailed)) << std::hex << kind;
    }
}

// ---- the end banner ----

struct BannerCase {
    // Also becomes the name of the test, once the characters a test name cannot hold are replaced.
    const char* name;
    u32 param;          // 0 game over, 1 cleared
    i32 continues;      // left when the banner starts
    bool answerYes;     // the continue question's answer
    bool usedContinue;  // a continue was used before
    u8 replaying;
    u32 character;
    bool noNameEntry;
    bool record;  // the score beats the table
    // What follows.
    bool asks;       // the question at update 30
    // When true, the test stops at update 35 and nameEntry is not looked at.
    bool goesOn;     // ends at update 35, play goes on
    bool nameEntry;  // else kReqDone
};

// Found by GoogleTest through the type's namespace, so that a failing case is printed by its name
// and not as raw bytes.
void PrintTo(const BannerCase& c, std::ostream* os) { *os << c.name; }

class EndBannerTest : public ResultOverlayTest, public ::testing::WithParamInterface<BannerCase> {};

// Follows one banner along its count of updates: the question at 30, the decision at 35, the music
// fade at 50, the banner itself at 120, and from 180 the wait for a press. The step counts add up,
// so changing one shifts all the checks after it.
TEST_P(EndBannerTest, EachStepOnItsUpdate) {
    const BannerCase& c = GetParam();
    CGameWorld& w = theWorld;
    // One continue more is given when one is to be used up on the next line, so the number left
    // when the banner starts is c.continues either way.
    w.m_lives.Reset(1, c.continues + (c.usedContinue ? 1 : 0));
    if (c.usedContinue) w.m_lives.Continue();
    // Set after Reset and Continue, so the banner starts with no lives left whatever those two put
    // there.
    w.m_lives.m_livesLeft = 0;
    w.m_replaying = c.replaying;
    w.m_options.SetField(kOptCharacter, c.character);
    if (c.noNameEntry) w.m_progress.Set(kProgNoNameEntry);
    w.m_score.m_score = c.record ? 5000 : 0;
    // A player and a shot stand in the lists so that their removal at update 120 can be seen.
    w.m_playerList.Add(MakeSpawnRecord(0, 0, 0x0f000001));
    w.m_playerShotList.Add(MakeSpawnRecord(0, 0, 0x1f000001));

    const COverlayTask* banner = Add(kOverlayEndBanner, 0, 0, c.param);
    EXPECT_TRUE(w.m_script.m_holds.Test(kHoldEndBanner));
    EXPECT_EQ(banner->m_sprite->visible, 0);
    // Drops what the set-up logged, so the spawns and the palette call counted below come from the
    // updates alone.
    log->Clear();
    trace.clear();
    for (int n = 1; n <= 29; ++n) Step();
    EXPECT_EQ(w.m_continuePrompt, 0);
    Step();  // update 30
    EXPECT_EQ(w.m_continuePrompt, c.asks ? 1 : 0) << c.name;
    // Plays the part of the question's own screen: the flag is cleared in both cases, and a yes
    // uses a continue. The banner acts on the answer at update 35.
    if (w.m_continuePrompt != 0) {
        w.m_continuePrompt = 0;
        if (c.answerYes) w.m_lives.Continue();
    }
    Step(4);
    EXPECT_EQ(banner->m_alive, 1);
    Step();  // update 35
    if (c.goesOn) {
        EXPECT_EQ(banner->m_alive, 0) << c.name;
        EXPECT_FALSE(w.m_script.m_holds.Test(kHoldEndBanner)) << c.name;
        EXPECT_FALSE(w.m_script.m_holds.Test(kHoldGameOver)) << c.name;
        EXPECT_EQ(w.m_requests.m_bits, 0u);
        return;
    }
    EXPECT_EQ(banner->m_alive, 1) << c.name;
    // Updates 36 to 49, in which the music must not start to fade.
    Step(14);
    EXPECT_TRUE(Spawns(kTaskMusicFade).empty());
    Step();  // update 50
    const std::vector<SpawnEntry> fades = Spawns(kTaskMusicFade);
    if (c.param == 0) {
        ASSERT_EQ(fades.size(), 1u) << c.name;
        EXPECT_EQ(fades[0],
                  (SpawnEntry{kListTask, 127, 0, kTaskMusicFade, static_cast<u32>(-8), 0}));
    } else {
        EXPECT_TRUE(fades.empty()) << c.name;
    }
    // Brings the count to 119, the last update on which the banner is hidden and the player is
    // still in its list.
    Step(69);
    EXPECT_EQ(banner->m_sprite->visible, 0);
    EXPECT_EQ(w.m_playerList.Count(), 1);
    Step();  // update 120
    EXPECT_EQ(banner->m_sprite->visible, 1) << c.name;
    EXPECT_EQ(w.m_playerList.Count(), 0);
    EXPECT_EQ(w.m_playerShotList.Count(), 0);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "screen.SetPalette"), 1);
    // From update 180 on it waits for a press.
    Step(60);
    // The count in w0 is held at 179 however long the wait lasts, so a press is taken on whichever
    // later update it comes.
    Step(100);
    EXPECT_EQ(banner->m_alive, 1);
    EXPECT_EQ(banner->m_work[0], 179);
    EXPECT_TRUE(OverlaysOf(kOverlayNameEntry).empty());
    EXPECT_TRUE(w.m_script.m_holds.Test(kHoldEndBanner));
    Press();
    EXPECT_EQ(banner->m_alive, 0) << c.name;
    EXPECT_FALSE(w.m_script.m_holds.Test(kHoldEndBanner));
    EXPECT_TRUE(w.m_script.m_holds.Test(kHoldGameOver));
    // The banner ends in one of two ways: a name entry is added, or kReqDone is raised. Exactly
    // one of them must happen.
    EXPECT_EQ(OverlaysOf(kOverlayNameEntry).size(), c.nameEntry ? 1u : 0u) << c.name;
    EXPECT_EQ(w.m_requests.Test(kReqDone), !c.nameEntry) << c.name;
}

// The question comes only in a game over with continues left. A record normally leads to the name
// entry, but not after a used continue, with character 3 or with kProgNoNameEntry set. A playback
// gets the name entry without a record and despite a used continue, yet character 3 and
// kProgNoNameEntry still rule it out.
INSTANTIATE_TEST_SUITE_P(
    Cases, EndBannerTest,
    ::testing::Values(
        //           name                param cont yes  used  rep ch noNE  rec   asks   goesOn name
        BannerCase{"continue yes", 0, 2, true, false, 0, 0, false, true, true, true, false},
        BannerCase{"continue no", 0, 2, false, false, 0, 0, false, true, true, false, true},
        BannerCase{"no continues", 0, 0, false, false, 0, 0, false, true, false, false, true},
        BannerCase{"not a record", 0, 0, false, false, 0, 1, false, false, false, false, false},
        BannerCase{"continue used", 0, 1, false, true, 0, 0, false, true, true, false, false},
        BannerCase{"cleared run", 1, 2, false, false, 0, 2, false, true, false, false, true},
        BannerCase{"cleared, no record", 1, 2, false, false, 0, 2, false, false, false, false,
                   false},
        BannerCase{"playback", 0, 0, false, true, 1, 0, false, false, false, false, true},
        BannerCase{"character 3", 0, 0, false, false, 0, 3, false, true, false, false, false},
        BannerCase{"playback, ch 3", 0, 0, false, false, 1, 3, false, true, false, false, false},
        BannerCase{"no name entry", 0, 0, false, false, 0, 0, true, true, false, false, false},
        BannerCase{"playback, no entry", 0, 0, false, false, 1, 0, true, true, false, false,
                   false}),
    [](const ::testing::TestParamInfo<BannerCase>& info) {
        // Test names may hold only letters, digits and underscores, and no two may be alike:
        // "playback, ch 3" becomes playback__ch_3. A new case must still differ from the others
        // after this change.
        std::string s = info.param.name;
        for (char& ch : s)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return s;
    });

TEST_F(ResultOverlayTest, TheEndCountStopsAt100AndTheResultsAreWritten) {
    struct Case {
        u32 before, after;
    };
    // Values of 100 and above are left as they are: 127 is not pulled down to 100.
    for (const Case c : {Case{0, 1}, Case{98, 99}, Case{99, 100}, Case{100, 100}, Case{127, 127}}) {
        theWorld.m_options.SetField(kOptEndCount, c.before);
        // The count goes up in the set-up, so no update is needed before reading it.
        Add(kOverlayEndBanner);
        EXPECT_EQ(theWorld.m_options.GetField(kOptEndCount), c.after) << c.before;
    }
    // A game over writes the stage's section and the total; a cleared run only the total.
    const std::string gameOver = m_folder->Read("result.txt");
    EXPECT_NE(gameOver.find("Stage"), std::string::npos);
    // Both the file and the started mark are reset, so what is read next was written by the second
    // banner alone.
    std::filesystem::remove(m_folder->File("result.txt"));
    theWorld.m_score.m_resultStarted = 0;
    Add(kOverlayEndBanner, 0, 0, 1);
    const std::string cleared = m_folder->Read("result.txt");
    EXPECT_FALSE(cleared.empty());
    EXPECT_EQ(cleared.find("---Stage"), std::string::npos);
}

// ---- the name entry ----

class NameEntryTest : public ResultOverlayTest {
  protected:
    void SetUp() override {
        ResultOverlayTest::SetUp();
        // The same score as the record cases of the banner: high enough to take the first row of
        // the table when the name is submitted.
        theWorld.m_score.m_score = 5000;
        theWorld.m_score.SetStage(2);
    }
    // One update with the cursor at (x, y).
    void At(i32 x, i32 y, int press = 0) {
        theWorld.m_pad.cursorX = x;
        theWorld.m_pad.cursorY = y;
        if (press != 0)
            Press(press);
        else
            Step();
    }
    // Chooses the cell at column cx, row cy of the letter table: the cursor
    // rests near the cell for a frame and is pressed there.
    void Choose(i32 cx, i32 cy) {
        // The table's cells begin 72 pixels below the cursor's range, so the point lies 5 pixels
        // right of and 3 below the cell's corner. Cell (2, 4) gives the cursor (53, 27), and the
        // press snaps the slot's picture to (48, 96).
        At(24 * cx + 5, 24 * cy - 69);
        At(24 * cx + 5, 24 * cy - 69, 1);
    }
    // The byte stored for a cell, column by column with eight to a column: (2, 4) is 20, and the
    // end cell (17, 6) is 142.
    static u8 Code(i32 cx, i32 cy) { return static_cast<u8>(cx * 8 + cy); }
};

TEST_F(NameEntryTest, SetUpAndTheFirstUpdateBuildThePieces) {
    // The position given here is not kept: both coordinates must read 0 below, since the entry's
    // place follows the cursor.
    const COverlayTask* entry = Add(kOverlayNameEntry, 50, 60);
    EXPECT_EQ(devices.songs, (std::vector<u32>{6u | 1u << 16}));
    EXPECT_EQ(theWorld.m_input.m_mode.speed, kInputModeTable[6].speed);
    EXPECT_EQ(theWorld.m_input.m_mode.keyMove, kInputModeTable[6].keyMove);
    EXPECT_EQ(theWorld.m_screen.SlotPictureId(13), kNameEntryPicture);
    EXPECT_EQ(entry->m_x, 0);
    EXPECT_EQ(entry->m_y, 0);
    log->Clear();
    Step();
    const std::vector<SpawnEntry> s = Spawns();
    // One music fade, the label, the letter table and eleven slots, all added by the first update
    // and in this order.
    ASSERT_EQ(s.size(), 14u);
    EXPECT_EQ(s[0], (SpawnEntry{kListTask, 0, 127, kTaskMusicFade, 127, 0}));
    EXPECT_EQ(s[1], (SpawnEntry{kListOverlay, 140, 192, kOverlayNameLabel, 0, 0}));
    EXPECT_EQ(s[2], (SpawnEntry{kListOverlay, 104, 240, kOverlayLetterTable, 0, 0}));
    const std::vector<COverlayTask*> slots = OverlaysOf(kOverlayLetterSlot);
    ASSERT_EQ(slots.size(), 11u);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(s[3 + i].x, 260 + 24 * i);
        EXPECT_EQ(s[3 + i].y, 192);
        EXPECT_EQ(s[3 + i].paramIsPointer, 1);
        // The slot has taken the handle and the index out of the struct it was pointed to and
        // keeps them in w0 and w1.
        EXPECT_EQ(slots[i]->m_work[0], static_cast<i32>(entry->Handle())) << i;
        EXPECT_EQ(slots[i]->m_work[1], i);
        EXPECT_EQ(slots[i]->m_sprite->destX, 260 + 24 * i);
    }
    EXPECT_EQ(entry->m_work[0], kNameChoosing);
}

TEST_F(NameEntryTest, LettersStepsBackTheStopAtTenAndTheEndCell) {
    const COverlayTask* entry = Add(kOverlayNameEntry);
    Step();
    const std::vector<COverlayTask*> slots = OverlaysOf(kOverlayLetterSlot);
    // The slot that is current shows the cell under the cursor.
    At(100, 30);
    // The source follows the cursor pixel by pixel, 72 lower: (100, 30) gives (100, 102), 23
    // pixels a side. Slots that are not reached yet show the end cell at (408, 144), which also
    // serves as the empty picture.
    EXPECT_EQ(slots[0]->m_sprite->src, (RECT{100, 102, 123, 125}));
    EXPECT_EQ(slots[1]->m_sprite->src, (RECT{408, 144, 431, 167}));
    EXPECT_EQ(entry->m_sprite->destX, 192);
    EXPECT_EQ(entry->m_sprite->destY, 258);
    // The cursor is held to (407, 95) and put back.
    At(500, 300);
    EXPECT_EQ(entry->m_x, 407);
    EXPECT_EQ(entry->m_y, 95);
    EXPECT_EQ(theWorld.m_input.m_cursorX, 407);
    EXPECT_EQ(theWorld.m_input.m_cursorY, 95);
    At(60, 10);
    theWorld.m_input.m_cursorX = 60;
    At(60, 10);
    EXPECT_EQ(theWorld.m_input.m_cursorX, 60);  // within the limits nothing is put back

    // These are 20, 43 and 62, the first three bytes expected in the name.
    const u8 codes[] = {Code(2, 4), Code(5, 3), Code(7, 6)};
    Choose(2, 4);
    // w1 is the index of the slot that takes the next letter.
    EXPECT_EQ(entry->m_work[1], 1);
    EXPECT_EQ(slots[0]->m_sprite->src, (RECT{48, 96, 71, 119}));
    // Fills slot 1 with a letter that must not survive: the step back gives the slot up again, and
    // (5, 3) replaces it.
    Choose(9, 4);
    Press(2);  // steps back: slot 1 is current again, slot 2 empties
    EXPECT_EQ(entry->m_work[1], 1);
    At(24 * 5 + 5, 24 * 3 - 69);
    EXPECT_EQ(slots[2]->m_sprite->src, (RECT{408, 144, 431, 167}));
    Choose(5, 3);
    Choose(7, 6);
    // Fills slots 3 to 9, which makes ten letters and brings w1 to 10, the last slot.
    for (int k = 3; k < 10; ++k) Choose(k, 3);
    EXPECT_EQ(entry->m_work[1], 10);
    Choose(1, 5);  // the eleventh slot takes it, the current letter stays at 10
    Choose(1, 4);
    EXPECT_EQ(entry->m_work[1], 10);
    EXPECT_EQ(slots[10]->m_sprite->src.left, 24);
    EXPECT_EQ(entry->m_work[0], kNameChoosing);

    // The end cell lies at the cursor's limits.
    At(600, 400);
    // The press only marks the name as chosen and moves w1 past the last slot. The letters are
    // gathered on the next update, so a whole step lies between this press and the bytes read
    // below.
    At(600, 400, 1);
    EXPECT_EQ(entry->m_work[0], kNameChosen);
    EXPECT_EQ(entry->m_work[1], 11);
    EXPECT_EQ(slots[10]->m_sprite->src, (RECT{408, 144, 431, 167}));
    Step();  // the letters are written
    EXPECT_EQ(entry->m_sprite->visible, 0);
    EXPECT_EQ(entry->m_work[0], kNameSubmit);
    // The first four bytes are 20, 43, 62 and 27, so w2 must be 0x1B3E2B14.
    std::vector<u8> name;
    for (int i = 0; i < 10; ++i) name.push_back(NameByte(*entry, i));
    std::vector<u8> expected = {codes[0], codes[1], codes[2]};
    for (int k = 3; k < 10; ++k) expected.push_back(Code(k, 3));
    EXPECT_EQ(name, expected);
    EXPECT_EQ(NameByte(*entry, 10), Code(17, 6));  // the eleventh slot's empty cell
    // Little-endian in w2 to w4.
    EXPECT_EQ(static_cast<u32>(entry->m_work[2]),
              codes[0] | codes[1] << 8 | codes[2] << 16 | static_cast<u32>(Code(3, 3)) << 24);

    log->Clear();
    // A single update puts the score into the table and starts the fade to dark; the entry then
    // only counts towards its end.
    Step();  // submitted
    EXPECT_EQ(entry->m_work[0], kNameClosing);
    ScoreRecord top;
    theWorld.m_records.GetRecord(0, top);
    EXPECT_EQ(top.score, 5000u);
    EXPECT_EQ(std::vector<u8>(top.name, top.name + 10), expected);
    EXPECT_EQ(Spawns(kTaskBrightnessFade),
              (std::vector<SpawnEntry>{{kListTask, 0, -255, kTaskBrightnessFade, 0xFFFFFFFFu, 0}}));

    // The first 255 updates after the submission must not raise the request; the 256th, just
    // below, does.
    for (int n = 1; n < 256; ++n) {
        Step();
        ASSERT_FALSE(theWorld.m_requests.Test(kReqDone)) << n;
    }
    Step();
    EXPECT_TRUE(theWorld.m_requests.Test(kReqDone));
    std::vector<u32> tempos;
    // 128 down to 2 in steps of two is 64 tempo changes. The tempo never reaches 0, and ten more
    // updates add none.
    for (u32 t = 128; t >= 2; t -= 2) tempos.push_back(t);
    EXPECT_EQ(devices.tempos, tempos);
    Step(10);
    EXPECT_EQ(devices.tempos.size(), 64u);
    // Raising kReqDone does not end the entry; it stays alive until something else removes it.
    EXPECT_EQ(entry->m_alive, 1);
}

TEST_F(NameEntryTest, LetterSlotsWithoutTheirOwnerOrOutsideTheName) {
    COverlayTask* entry = Add(kOverlayNameEntry);
    Step();
    // A slot past the buffer writes nothing when the letters are written.
    const LetterSlotOwner far{entry->Handle(), 12};
    COverlayTask* extra =
        theWorld.m_overlayList.Add(MakeSpawnRecord(0, 0, kOverlayLetterSlot, &far));
    // Gives the extra slot a cell of its own, code 9, which would show up in the name if index 12
    // were written.
    extra->m_sprite->src = RECT{24, 24, 47, 47};
    // Sets the state by hand in place of a press on the end cell; the slots act on their owner's
    // state alone.
    entry->m_work[0] = kNameChosen;
    Step();
    EXPECT_EQ(extra->m_alive, 1);
    // Slot 0 shows the cell under the cursor at (0, 0), the others are empty.
    EXPECT_EQ(NameByte(*entry, 0), Code(0, 3));
    for (int i = 1; i < 11; ++i) EXPECT_EQ(NameByte(*entry, i), Code(17, 6)) << i;
    // Byte 11 has no slot, so it keeps its 0. Index 12 lies just past the twelve bytes of w2 to
    // w4.
    EXPECT_EQ(NameByte(*entry, 11), 0);
    // The slots end with their owner; one given another overlay has none.
    const LetterSlotOwner wrong{extra->Handle(), 0};
    const COverlayTask* stray =
        theWorld.m_overlayList.Add(MakeSpawnRecord(0, 0, kOverlayLetterSlot, &wrong));
    // The owner's handle is looked up on each update, so one step after its death the slots are
    // gone. The stray slot goes too: the handle it was given is alive but belongs to another
    // letter slot, not to a name entry.
    entry->m_alive = 0;
    Step();
    EXPECT_TRUE(OverlaysOf(kOverlayLetterSlot).empty());
    EXPECT_EQ(stray->m_alive, 0);
}

// ---- warning markers ----

TEST_F(ResultOverlayTest, WarningMarkersOpenCloseAndComeInThrees) {
    struct Case {
        u32 param;
        int sounds;
    };
    // Param 1 is the second marker of a row, added on its own here. It makes no sound, as with -1.
    for (const Case c : {Case{0, 1}, Case{0xFFFFFFFFu, 0}, Case{1, 0}}) {
        MakeFreshWorld();
        trace.clear();
        // Set again for each case, so that the sounds of the fresh world are collected in the
        // emptied trace.
        theCallTrace = &trace;
        const COverlayTask* first = Add(kOverlayWarning, 100, 200, c.param);
        std::vector<const COverlayTask*> markers = {first};
        for (int n = 1; n <= 16; ++n) {
            Step();
            // The marker opens to the right by 3 pixels an update, from 195 to 240 on the
            // sixteenth, when all 48 pixels show. It is centred on x, so its left edge stays at
            // 100 - 24 = 76.
            EXPECT_EQ(first->m_sprite->src.right, 192 + 3 * n) << n;
            EXPECT_EQ(first->m_sprite->src.left, 192);
            EXPECT_EQ(first->m_sprite->destX, 76);
        }
        EXPECT_EQ(OverlaysOf(kOverlayWarning).size(), 1u);
        Step();  // update 17 (its sixteenth from 0) adds the next
        std::vector<COverlayTask*> now = OverlaysOf(kOverlayWarning);
        ASSERT_EQ(now.size(), 2u);
        // It closes from the left: source and place move together by 3, so the right edge stays
        // where it is while the picture narrows.
        EXPECT_EQ(first->m_sprite->src.left, 195);
        EXPECT_EQ(first->m_sprite->destX, 79);
        for (int n = 18; n <= 31; ++n) Step();
        EXPECT_EQ(first->m_alive, 1);
        // Only 3 of the 48 pixels are left, 237 to 240. Update 32 would leave none, and the marker
        // ends there.
        EXPECT_EQ(first->m_sprite->src.left, 192 + 3 * 15);
        Step();  // update 32
        EXPECT_EQ(first->m_alive, 0);
        // Long enough for the markers that follow to open and close as well, so the sound count
        // covers the whole row: with param 0 only the first is heard.
        for (int n = 0; n < 40; ++n) Step();
        int sounds = 0;
        for (const std::string& s : trace) sounds += s == "sound 18 -3520" ? 1 : 0;
        EXPECT_EQ(sounds, c.sounds) << c.param;
        EXPECT_EQ(Sounds().size(), static_cast<std::size_t>(c.sounds)) << c.param;
    }
}

TEST_F(ResultOverlayTest, ThreeMarkersInARowAlternateTheirPictures) {
    log->Clear();
    Add(kOverlayWarning, 300, 100, 0);
    for (int n = 0; n < 100; ++n) Step();
    const std::vector<SpawnEntry> markers = Spawns(kOverlayWarning);
    // A hundred updates leave room for more, so the third marker adds no other. Each one hands on
    // the same place, with param one higher.
    ASSERT_EQ(markers.size(), 3u);
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(markers[i], (SpawnEntry{kListOverlay, 300, 100, kOverlayWarning, i, 0}));
    for (u32 i = 0; i < 3; ++i) {
        const COverlayTask* m = Add(kOverlayWarning, 300, 100, i);
        // The middle marker takes its picture from the upper row and the other two from the row at
        // 48.
        EXPECT_EQ(m->m_sprite->src.top, i == 1 ? 0 : 48) << i;
    }
}

// ---- fade out and record snapshots ----

TEST_F(ResultOverlayTest, StartFadeOutAddsItsFadeAndLocksTheInput) {
    log->Clear();
    // Two things must come together: the fade is added and the input is locked, so nothing can be
    // pressed while the picture darkens.
    StartFadeOut();
    EXPECT_EQ(Spawns(), (std::vector<SpawnEntry>{
                            {kListTask, 0, -255, kTaskBrightnessFade, static_cast<u32>(-8), 0}}));
    EXPECT_EQ(theWorld.m_input.m_locked, 1);
}

class RecordSnapshotTest : public ResultOverlayTest {
  protected:
    // A record whose snapshot shows one sprite of slot 3 at x.
    static void GiveSnapshot(CRecordTable& table, i32 row, i32 x) {
        // The x is the only thing that differs between snapshots, so the x of a restored piece
        // tells which table it came from.
        SnapshotBuilder b;
        SnapshotSpriteRecord s;
        s.slot = 3;
        s.left = 0;
        s.top = 0;
        s.right = 16;
        s.bottom = 16;
        s.destX = x;
        s.destY = 50;
        b.Add(s);
        const std::vector<u8> blob = b.Build();
        ScoreRecord& r = table.GameRecord(table.m_variant, row);
        // The record gets a copy of its own because blob ends with this function. Pointer and size
        // must be set together.
        r.snapshot = CopySnapshotBlob(blob.data(), static_cast<u32>(blob.size()));
        r.snapshotSize = static_cast<u32>(blob.size());
    }
    // The x of every still effect in the effect list.
    static std::vector<i32> Stills() {
        // Other effects are passed over; the tests compare this list with the full count to find
        // any that were left behind.
        std::vector<i32> xs;
        for (CGameObject* o = theWorld.m_effectList.Head(); o != nullptr; o = o->m_next)
            if (o->m_typeId == kEffectStillPiece) xs.push_back(o->m_sprite->destX);
        return xs;
    }
};

TEST_F(RecordSnapshotTest, BothFormsRestoreTheirTablesRecord) {
    GiveSnapshot(theWorld.m_records, 2, 111);
    GiveSnapshot(theWorld.m_netRecords, 2, 222);
    // An effect from before the call. It must be gone afterwards, even when the row has no
    // snapshot or does not exist, since the count is compared with the still pieces alone.
    theWorld.m_effectList.Add(MakeSpawnRecord(5, 5, kEffectExplosion));
    struct Case {
        const char* name;
        u8 net;
        bool frontEnd;
        i32 row;
        std::vector<i32> stills;
    };
    const Case cases[] = {
        {"browser, own", 0, false, 2, {111}},        {"browser, net", 1, false, 2, {222}},
        {"front end, net shown", 1, true, 2, {111}}, {"no snapshot", 0, false, 3, {}},
        {"out of range", 0, false, 99, {}},
    };
    for (const Case& c : cases) {
        // The flag picks the table only for the form that is given no table. In the third case it
        // is set, yet the table passed in is used and 111 comes back.
        theWorld.m_showNetRecords = c.net;
        theWorld.m_screen.LoadSlot(13, 0);
        theWorld.m_requests.Assign(0);
        const bool ok = c.frontEnd
                            ? ShowRecordSnapshot(theWorld.m_records, c.row, kNameEntryPicture)
                            : ShowRecordSnapshot(c.row, kNameEntryPicture);
        // A row without a snapshot, or one out of range, still counts as success: the list is
        // emptied, the picture is loaded and no request is raised.
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(Stills(), c.stills) << c.name;
        EXPECT_EQ(theWorld.m_effectList.Count(), static_cast<i32>(c.stills.size())) << c.name;
        EXPECT_EQ(theWorld.m_screen.SlotPictureId(13), kNameEntryPicture) << c.name;
        EXPECT_EQ(theWorld.m_requests.m_bits, 0u) << c.name;
    }
    const ErrorCapture errors;
    // The last case left the flag at 0, so this reads the own table and brings back 111. Only the
    // picture fails, which makes the result false and raises the request without undoing the
    // restored piece.
    EXPECT_FALSE(ShowRecordSnapshot(2, 200));  // no such picture file
    EXPECT_TRUE(theWorld.m_requests.Test(kReqPictureFailed));
    EXPECT_EQ(Stills(), (std::vector<i32>{111}));  // what was restored stays
}

}  // namespace
