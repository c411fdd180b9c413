// The options menu's task: its pages, every row under both buttons, the
// joystick codes, the sound test, the states and the jingle; the palette
// entry ramp.
#include "flow/tasks/options_menu.h"

#include "flow/overlays/overlay_family5f.h"
#include "flow/tasks/front_end_scenes.h"
#include "flow/tasks/task_family61.h"
#include "tests/support/task_fixture.h"

namespace {

using namespace options_menu;

// Drives the options task straight through its update function and compares its work words, the
// option and setting bits, the spawn log and the device trace with expected values. SetUp makes
// one task on default options and settings. Choosing places it on a row without running the
// opening states, PressOn adds one update with a button down, and Page gives the spawns a page
// build must produce. Work words and theWorld carry over between the cases of one test, so each
// loop sets again what its checks depend on.
class OptionsMenuTest : public TaskTest {
  protected:
    // The defaults go in before the task is added, so its start already sees them. The log is
    // cleared last, so that making the task leaves nothing in the spawns a test compares.
    void SetUp() override {
        TaskTest::SetUp();
        theWorld.m_options.Assign(kDefaultOptions);
        theWorld.m_settings.Assign(kDefaultSettings);
        task = AddTask(kTaskOptionsMenu);
        log->Clear();
    }
    // Calls the update directly instead of running the task list; false means the task has ended.
    bool Step() { return task->m_update(task); }
    // Puts the cursor on a row of the current page.
    void Cursor(i32 row) { theWorld.m_pad.cursorY = 54 * (row % 9) + 10; }
    // Any value other than 1 or 2 releases both buttons, which is how PressOn uses Press(0).
    void Press(int button) {
        theWorld.m_pad.pressed1 = button == 1 ? 1 : 0;
        theWorld.m_pad.pressed2 = button == 2 ? 1 : 0;
    }
    // The menu choosing, on the page of row, with the cursor on it.
    void Choosing(i32 row) {
        // State 2 is the one that takes input. Setting kRow to the cursor's row as well keeps the
        // move itself from sounding the jingle.
        task->m_work[kState] = 2;
        task->m_work[kPage] = row / 9;
        Cursor(row);
        task->m_work[kRow] = row;
    }
    // A press of button on row; what the task asked for is in the trace.
    void PressOn(i32 row, int button) {
        // The trace is emptied just before the single update, so counts taken afterwards belong to
        // this press alone. The button is released at the end, or a later Step would act on it
        // again.
        Choosing(row);
        trace.clear();
        Press(button);
        Step();
        Press(0);
    }
    int Count(const std::string& s) const {
        return static_cast<int>(std::count(trace.begin(), trace.end(), s));
    }
    // Order matters, because the result is compared as a whole vector with the logged spawns. The
    // sound test adds its two digits on page 1 only.
    static std::vector<SpawnEntry> Page(bool soundTest, i32 page, i32 handle) {
        auto p = [](i32 x, i32 y, TypeId id, i32 param) {
            return SpawnEntry{kListOverlay, x, y, id, static_cast<u32>(param), 0};
        };
        std::vector<SpawnEntry> e = {p(0, 0, kOverlayOptionHelp, -1),
                                     p(0, 0, kOverlayOptionHelp, 9 * page)};
        for (i32 i = 0; i < 9; ++i) e.push_back(p(0, 0, kOverlayOptionLabel, 9 * page + i));
        // With h 0 the param is a bit mask of the settings; with the task's handle it is the index
        // of one of the task's words, kPort or kTitle.
        auto digits = [&](i32 h, i32 y, i32 param) {
            e.push_back(p(h, y, kOverlayOptionTensDigit, param));
            e.push_back(p(h, y, kOverlayOptionOnesDigit, param));
        };
        if (page == 0) {
            e.push_back(p(96, 0, kOverlayOptionLamp, 0x200));
            e.push_back(p(160, 0, kOverlayOptionLamp, 4));
            e.push_back(p(192, 0, kOverlayOptionLamp, 0x400));
            e.push_back(p(128, 320, kOverlayOptionSelector, 0x18));
            // A row's offset is 96 + 32 * (row % 9): rows 4, 5 and 6 give 224, 256 and 288. Lamps
            // and selectors carry the same offset as their first number, so row 3 has 192.
            digits(0, 224, 0xF);
            digits(0, 256, 0xF0);
            digits(0, 288, 0xF00);
        } else {
            digits(handle, 96, kPort);
            // Bits 25 to 31 hold the brightness and, in the next line, bits 18 to 24 the contrast.
            digits(0, 128, static_cast<i32>(0xFE000000u));
            digits(0, 160, 0x01FC0000);
            e.push_back(p(192, 64, kOverlayOptionLamp, 0x40));
            e.push_back(p(224, 128, kOverlayOptionLamp, 0x20));
            e.push_back(p(256, 0, kOverlayOptionLamp, 0x800));
            e.push_back(p(288, 352, kOverlayOptionSelector, 0x3000));
            if (soundTest) digits(handle, 320, kTitle);
        }
        return e;
    }

    CSystemTask* task = nullptr;
};

TEST_F(OptionsMenuTest, BothPagesWithAndWithoutTheSoundTest) {
    for (const bool soundTest : {false, true})
        for (i32 page = 0; page < 2; ++page) {
            SCOPED_TRACE(testing::Message() << soundTest << " page " << page);
            theWorld.m_options.SetTo(kOptSoundTest, soundTest ? 1 : 0);
            // A leftover piece that the build has to clear. Were it kept, the list's count would
            // be one above the number of logged spawns.
            theWorld.m_overlayList.Add(MakeSpawnRecord(0, 0, kOverlayOptionHelp, 0));
            log->Clear();
            BuildOptionsPage(task, page);
            EXPECT_EQ(Spawns(), Page(soundTest, page, static_cast<i32>(task->Handle())));
            EXPECT_EQ(theWorld.m_overlayList.Count(), static_cast<i32>(Spawns().size()));
        }
}

TEST_F(OptionsMenuTest, TheStatesFromTheFadeInToTheLeaving) {
    Cursor(0);
    Step();
    EXPECT_EQ(task->m_work[kState], 1);
    const std::vector<SpawnEntry> fades = Spawns(kTaskBrightnessFade);
    EXPECT_EQ(fades, (std::vector<SpawnEntry>{{kListTask, -255, 0, kTaskBrightnessFade, 8, 0}}));
    // The fade runs from -255 in steps of 8, which takes 32 steps to reach 0. The menu stays in
    // state 1 for these 32 updates and starts choosing on the next.
    for (int i = 0; i < 32; ++i) Step();
    EXPECT_EQ(task->m_work[kState], 1);
    Step();
    EXPECT_EQ(task->m_work[kState], 2);

    // Row 8 leaves: palette 1, the fade out, done 32 frames later.
    log->Clear();
    PressOn(8, 1);
    EXPECT_EQ(task->m_work[kState], 3);
    EXPECT_EQ(Count("screen.SetPalette"), 1);
    EXPECT_EQ(Spawns(kTaskBrightnessFade).size(), 1u);
    EXPECT_TRUE(theWorld.m_input.m_locked);
    int updates = 0;
    while (Step()) ++updates;
    // Counts only the updates that return true; the 34th call returns false and ends the task.
    EXPECT_EQ(updates, 33);
    EXPECT_EQ(theWorld.m_requests.m_bits, kReqDone);
}

TEST_F(OptionsMenuTest, EveryRowUnderBothButtons) {
    struct Case {
        i32 row;
        int button;
        u32 options;   // before
        u32 settings;  // before
        u32 optionsAfter;
        u32 settingsAfter;
    };
    // These bits start clear, so each case names its full option word before and after.
    const u32 o = kDefaultOptions & ~(kOptSoundMode | kOptCacheMode | kOptSoundTest);
    const u32 s = kDefaultSettings;
    auto bright = [s](u32 v) { return (s & ~kSetBrightness) | (v << 25); };
    auto contrast = [s](u32 v) { return (s & ~kSetContrast) | (v << 18); };
    // Rows 1 and 15 step a two-bit field through three values, 0, the low bit, both bits, then 0
    // again; the high bit alone also goes to 0. Either button steps the same way. Rows 10 and 11
    // count up with button 1 and down with button 2 within 0 to 99. Their seven-bit fields can
    // hold more: 100 goes up to 0, and 127 goes down to 99. Rows 4 to 6 change no bits on a press,
    // yet still sound the jingle.
    const Case cases[] = {
        {0, 1, o, s, o | kOptCaptureShield, s},
        {0, 2, o | kOptCaptureShield, s, o, s},
        {1, 1, o, s, o | 0x8, s},
        {1, 2, o | 0x8, s, o | 0x18, s},
        {1, 1, o | 0x18, s, o, s},
        {1, 1, o | 0x10, s, o, s},
        {2, 1, o & ~kOptMusic, s, o | kOptMusic, s},
        {2, 2, o | kOptMusic, s, o & ~kOptMusic, s},
        {3, 1, o ^ kOptShowPictures, s, o, s},
        {4, 1, o, s, o, s},
        {5, 2, o, s, o, s},
        {6, 1, o, s, o, s},
        {10, 1, o, bright(50), o, bright(51)},
        {10, 1, o, bright(99), o, bright(0)},
        {10, 2, o, bright(0), o, bright(99)},
        {10, 1, o, bright(100), o, bright(0)},
        {10, 2, o, bright(127), o, bright(99)},
        {11, 1, o, contrast(99), o, contrast(0)},
        {11, 2, o, contrast(0), o, contrast(99)},
        {11, 2, o, contrast(40), o, contrast(39)},
        {12, 1, o & ~kOptRemap, s, o | kOptRemap, s},
        {13, 2, o | kOptPageFlip, s, o & ~kOptPageFlip, s},
        {14, 1, o ^ kOptBlink, s, o, s},
        {15, 1, o, s, o | 0x1000, s},
        {15, 2, o | 0x1000, s, o | 0x3000, s},
        {15, 1, o | 0x3000, s, o, s},
        {15, 1, o | 0x2000, s, o, s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " button " << c.button);
        theWorld.m_options.Assign(c.options);
        theWorld.m_settings.Assign(c.settings);
        PressOn(c.row, c.button);
        EXPECT_EQ(theWorld.m_options.m_bits, c.optionsAfter);
        EXPECT_EQ(theWorld.m_settings.m_bits, c.settingsAfter);
        EXPECT_EQ(task->m_work[kState], 2);
        EXPECT_EQ(Count("sound.JingleStep"), 1) << "a press is a change";
        const bool fade = c.row == 10 || c.row == 11;
        EXPECT_EQ(devices.fadeLevels.size(), fade ? 1u : 0u);
        if (fade) {
            // A value v is sent as 4v - 200, so 50 gives 0 and 51 gives 4. A change to either row
            // sends both the brightness and the contrast.
            EXPECT_EQ(devices.fadeLevels[0],
                      static_cast<i32>(theWorld.m_settings.GetField(kSetBrightness)) * 4 - 200);
            EXPECT_EQ(devices.contrasts[0],
                      static_cast<i32>(theWorld.m_settings.GetField(kSetContrast)) * 4 - 200);
        }
        devices.fadeLevels.clear();
        devices.contrasts.clear();
    }
}

TEST_F(OptionsMenuTest, PageTurnsAndLeavingWithAndWithoutTheSoundTest) {
    struct Case {
        bool soundTest;
        i32 row;
        int state;
        i32 page;
    };
    // Without the sound test, row 16 turns the page and row 17 leaves. With it, row 16 belongs to
    // the sound test, row 17 turns back to page 0, and leaving is by row 8 there.
    const Case cases[] = {{false, 7, 5, 1}, {true, 7, 5, 1},   {false, 16, 5, 0},
                          {true, 17, 5, 0}, {false, 17, 3, 1}, {true, 8, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.soundTest << " row " << c.row);
        theWorld.m_options.SetTo(kOptSoundTest, c.soundTest ? 1 : 0);
        theWorld.m_input.SetCursor(100, 300);
        PressOn(c.row, 2);
        EXPECT_EQ(task->m_work[kState], c.state);
        EXPECT_EQ(task->m_work[kPage], c.page);
        if (c.state == 5) {
            // The page is built on the next update, without a fade or the jingle.
            log->Clear();
            trace.clear();
            // State 5 lasts one update and goes straight to 2, skipping the wait of state 1. The
            // first label's param, 9 * page, shows which page was built.
            Step();
            EXPECT_EQ(task->m_work[kState], 2);
            EXPECT_TRUE(Spawns(kTaskBrightnessFade).empty());
            EXPECT_EQ(Count("sound.JingleStep"), 0);
            EXPECT_FALSE(Spawns(kOverlayOptionLabel).empty());
            EXPECT_EQ(static_cast<i32>(Spawns(kOverlayOptionLabel)[0].param), 9 * c.page);
        }
    }
}

TEST_F(OptionsMenuTest, TheMusicPortRow) {
    // Port cycles by count.
    struct Case {
        u32 count;
        std::vector<i32> cycle;
    };
    // Each neighbouring pair is one check: {50, 0, 1, 50} tests 50 to 0, 0 to 1 and 1 to 50.
    const Case cases[] = {
        {0, {50, 50}}, {2, {50, 0, 1, 50}}, {2, {60, 50}}, {5, {4, 50}}, {2, {-3, 50}}};
    for (const Case& c : cases)
        for (std::size_t i = 0; i + 1 < c.cycle.size(); ++i)
            EXPECT_EQ(NextMusicPort(c.cycle[i], c.count), c.cycle[i + 1])
                << c.count << ": " << c.cycle[i];

    // Through the row, without a MIDI port: a stored 60 becomes CD audio.
    task->m_work[kPort] = 60;
    // Button 2 only moves the port held in the task's word; button 1 below stores that word in the
    // settings, replacing the 3.
    PressOn(9, 2);
    EXPECT_EQ(task->m_work[kPort], 50);
    PressOn(9, 2);
    EXPECT_EQ(task->m_work[kPort], 50);
    theWorld.m_settings.SetField(kSetMusicPort, 3);
    PressOn(9, 1);
    EXPECT_EQ(theWorld.m_settings.GetField(kSetMusicPort), 50u);
}

TEST_F(OptionsMenuTest, JoystickCodesSetTheButtonsOfTheirRow) {
    struct Case {
        i32 row;
        u8 code;
        u32 settings;
    };
    // The low twelve bits are cleared so that a case shows exactly which of them a code sets.
    const u32 s = kDefaultSettings & ~0xFFFu;
    // Codes 32 to 47 stand for 0 to 15, put into four bits at shift 0, 4 or 8 for rows 4, 5 and 6.
    // Code 47 on row 5 gives 15 << 4 = 0xF0. Codes 31 and 48 lie just outside the range, and row 3
    // takes none.
    const Case cases[] = {{4, 32 + 7, s | 0x7}, {5, 47, s | 0xF0}, {6, 33, s | 0x100},
                          {3, 40, s},           {4, 31, s},        {4, 48, s}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " code " << int(c.code));
        theWorld.m_settings.Assign(s);
        Choosing(c.row);
        theWorld.m_pad.key = c.code;
        trace.clear();
        Step();
        theWorld.m_pad.key = 0;
        EXPECT_EQ(theWorld.m_settings.m_bits, c.settings);
        EXPECT_EQ(Count("sound.JingleStep"), 0);
    }
}

TEST_F(OptionsMenuTest, TheSoundTest) {
    // Without the sound test no row plays music.
    PressOn(2, 1);
    PressOn(9, 1);
    EXPECT_TRUE(devices.songs.empty());

    theWorld.m_options.Set(kOptSoundTest);
    for (i32 title = 0; title < kTitles; ++title) {
        devices.songs.clear();
        task->m_work[kTitle] = title;
        PressOn(16, 1);
        // Bit 16 of the value sent is set for every title except 9 and 10, which send the bare
        // song number.
        const u32 loop = title == 9 || title == 10 ? 0 : 1;
        EXPECT_EQ(devices.songs, (std::vector<u32>{(loop << 16) | kSoundTestTitles[title].song}))
            << kSoundTestTitles[title].name;
    }
    devices.songs.clear();
    task->m_work[kTitle] = 11;
    // Button 2 steps the title without playing it, and wraps from 12, the last, to 0.
    PressOn(16, 2);
    EXPECT_EQ(task->m_work[kTitle], 12);
    PressOn(16, 2);
    EXPECT_EQ(task->m_work[kTitle], 0);
    EXPECT_TRUE(devices.songs.empty());
    // Row 2 sent no song at the start of this test; with the sound test on, changing it sends one.
    PressOn(2, 2);
    EXPECT_EQ(devices.songs.size(), 1u);
    EXPECT_STREQ(kSoundTestTitles[12].name, "NameEntry");
    EXPECT_STREQ(kSoundTestTitles[0].name, "PlayerSelect");
}

TEST_F(OptionsMenuTest, TheJingleFollowsTheRow) {
    Choosing(3);
    trace.clear();
    Step();
    Step();
    EXPECT_EQ(Count("sound.JingleStep"), 0);
    Cursor(4);
    Step();
    EXPECT_EQ(Count("sound.JingleStep"), 1);
    Step();
    EXPECT_EQ(Count("sound.JingleStep"), 1);
    // The update stores the new row here, which is why the second update on row 4 is silent.
    EXPECT_EQ(task->m_work[kRow], 4);
}

TEST_F(OptionsMenuTest, TheRampOfEntry218) {
    struct Case {
        i32 from, to, step;
        std::vector<int> updates;  // 1: lives on, 0: ends
        i32 last;
    };
    // The sign of the step picks the test for arrival. From 0 by 4 the amount is 4, 8, then 12,
    // which is cut to 10 and ends the ramp. From 20 to 10 by 3 the first update is already past
    // the target, so it ends at 10. A step of 0 does not end the ramp, even when it starts on its
    // target.
    const Case cases[] = {
        {0, 10, 4, {1, 1, 0}, 10}, {10, -5, -6, {1, 1, 0}, -5},
        {20, 10, 3, {0}, 10},  // the wrong side: clamped at once
        {0, 10, -3, {0}, 10},  // the other wrong side
        {5, 5, 0, {1, 1, 1}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " by " << c.step);
        // A negative step travels as an unsigned param and has to be read back as signed.
        CSystemTask* ramp = AddTask(kTaskEntry218Ramp, c.from, c.to, static_cast<u32>(c.step));
        for (int expected : c.updates) EXPECT_EQ(ramp->m_update(ramp), expected != 0);
        EXPECT_EQ(ramp->m_work[0], c.last);
    }
}

}  // namespace
