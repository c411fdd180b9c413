/*
 * Runs the frame against logging fake devices and a headless host, so start-up order, shut-down
 * order and frame times can be checked without a display. The first group calls StartUp and
 * compares the device log, the captured messages and the words in theWorld. The second group skips
 * StartUp, puts small modes into the table and calls the mode driver directly, which returns only
 * when the modes have ended. Since theWorld is global and outlives each test, the fixture resets
 * the members that the tests read.
 */
#include "engine/app/main_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/app/game_world.h"
#include "engine/base/error_box.h"
#include "engine/host/headless_host.h"
#include "tests/support/fake_frame_devices.h"
#include "tests/support/screen_fixture.h"

namespace {

// Each test gets a frame with its window already created but not started up. The window matters:
// DestroyWindow does nothing on a frame that never had one.
class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = std::make_unique<host::HeadlessHost>();
        // SetHost takes the ownership, so a plain pointer is kept to reach the clock and the
        // pending events of the headless host.
        m_host = made.get();
        host::SetHost(std::move(made));
        theWorld.m_options.Assign(0);
        theWorld.m_settings.Assign(0);
        theWorld.m_requests.Assign(0);
        theWorld.m_sightVisible = 0;
        theWorld.m_showSpeed = 0;
        // Starts at 1, unlike its neighbours, so that the 0 expected after StartUp shows that
        // StartUp cleared it.
        theWorld.m_showNetRecords = 1;
        m_frame = std::make_unique<CMainFrame>(&m_devices);
        ASSERT_TRUE(m_frame->CreateMainWindow("kolvaren"));
    }
    void TearDown() override {
        // The timer belongs to theWorld and would carry on into the next test, so it is shut down
        // here, while the host is still in place.
        theWorld.m_timer.Shutdown();
        m_frame.reset();
        host::SetHost(nullptr);
    }
    // A new frame over fresh devices of which the named call fails; no
    // messages yet.
    void NewFrameWithFailing(const char* failing) {
        // Assigned in place, so the address stays the same and the old frame's reference remains
        // valid until that frame is replaced below.
        m_devices = FakeDevices{};
        m_messages.clear();
        m_devices.failing = failing;
        // The old frame goes without DestroyWindow, and its destructor calls no device, so the
        // fresh log holds nothing from it.
        m_frame = std::make_unique<CMainFrame>(&m_devices);
        ASSERT_TRUE(m_frame->CreateMainWindow("kolvaren"));
    }
    // The default settings word with the four fields that start-up may change replaced; the
    // joystick defaults are the buttons 0, 1 and 2.
    static u32 Settings(u32 port, u32 joy1 = 0, u32 joy2 = 1, u32 joy3 = 2) {
        CBitFlags s;
        s.Assign(kDefaultSettings);
        s.SetField(kSetMusicPort, port);
        s.SetField(kSetJoyButton1, joy1);
        s.SetField(kSetJoyButton2, joy2);
        s.SetField(kSetJoyButton3, joy3);
        return s.m_bits;
    }

    host::HeadlessHost* m_host = nullptr;
    // Declared before m_frame, which refers to it, so the frame is destroyed first.
    FakeDevices m_devices;
    std::unique_ptr<CMainFrame> m_frame;
    ErrorCapture m_errors;
    // Another name for the list inside m_errors: clearing it forgets the messages captured so far.
    std::vector<std::string>& m_messages = m_errors.m_texts;
};

// The whole log is compared, so an extra, missing or moved call fails the test. Entries carry
// their arguments: "InitTimer 4" is the period in milliseconds, and the two record loads differ in
// their stateFile argument, false for "net" and true for "state".
TEST_F(MainFrameTest, StartUpRunsItsStepsInOrder) {
    ASSERT_EQ(m_frame->StartUp(), 1);
    const std::vector<std::string> expected = {
        "BuildMathTables", "LoadEnvironment", "LoadRom", "LoadRecords net", "LoadRecords state", "EnableCache 1",
        "InitTimer 4", "CreateInput", "InitMouse 0 1", "InitKeyboard", "InitJoystick", "SetJoystickButtons 0 1 2",
        "PollInput", "PollInput", "PollInput", "InitSound", "SetSoundSwitches 1 1", "ResetJingle", "InitMusic",
        "MusicPortCount", "SelectMusicPort 0", "SetMusicEnabled 1", "SetCdTrackList", "InitScreen 1",
        "SetPageFlip 0", "SetRemap 0", "ShowCursor 0"};
    EXPECT_EQ(m_devices.log, expected);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(m_frame->m_mode, kModeBoot);
    EXPECT_EQ(m_frame->m_activeState, 0);
    // SetUp cleared both words, so the defaults found here were brought in by the record load.
    EXPECT_EQ(theWorld.m_options.m_bits, kDefaultOptions);
    EXPECT_EQ(theWorld.m_settings.m_bits, kDefaultSettings);
    EXPECT_EQ(theWorld.m_sightVisible, 1);
    EXPECT_EQ(theWorld.m_showSpeed, 0);
    EXPECT_EQ(theWorld.m_showNetRecords, 0);
}

// Each case stores a settings word, adds a settings text and checks what start-up makes of the
// two. In "cd after reset" the stored 3 becomes 0 and then 50, the CD's number, which shows the
// order of the two keys. In "joy 0 keeps stored" the stored 7, 1, 2 meets 0, 5, 9 and gives 7, 5,
// 9.
TEST_F(MainFrameTest, SettingsTextOverridesTheStoredWords) {
    struct Case {
        const char* name;
        const char* environment;
        u32 storedSettings;
        u32 portCount;
        u32 port;          // the music port after start-up
        const char* joy;   // the joystick buttons handed to the input
        bool soundOpened;  // sound and music were asked to open
    };
    // The port count decides the fallback: 3 of five ports is kept, 4 of four ports is one too
    // many and becomes 0, and 50 survives a count of 2 because the CD is not counted. With SND=0
    // the count is never asked for and taken as 0, so port 1 becomes 0 too.
    const Case cases[] = {
        {"cd after reset", "RSTMIDPORT=1\nPLAYCDDA=1", Settings(3), 5, 50, "0 1 2", true},
        {"reset", "RSTMIDPORT=1", Settings(3), 5, 0, "0 1 2", true},
        {"stored port kept", "", Settings(3), 5, 3, "0 1 2", true},
        {"stored cd kept", "", Settings(50), 2, 50, "0 1 2", true},
        {"port beyond count", "", Settings(4), 4, 0, "0 1 2", true},
        {"joy 0 keeps stored", "JOY1=0 JOY2=5 JOY3=9", Settings(0, 7, 1, 2), 2, 0, "7 5 9", true},
        {"no sound", "SND=0", Settings(1), 4, 0, "0 1 2", false},
        {"no sound keeps cd", "SND=0", Settings(50), 4, 50, "0 1 2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_devices = FakeDevices{};
        m_messages.clear();
        m_devices.environment = c.environment;
        m_devices.storedSettings = c.storedSettings;
        m_devices.portCount = c.portCount;
        m_frame = std::make_unique<CMainFrame>(&m_devices);
        ASSERT_TRUE(m_frame->CreateMainWindow("kolvaren"));
        ASSERT_EQ(m_frame->StartUp(), 1);
        // Checked in theWorld as well as in the log, because this word is what the shut-down
        // saves.
        EXPECT_EQ(theWorld.m_settings.GetField(kSetMusicPort), c.port);
        EXPECT_TRUE(m_devices.Logged(std::string("SetJoystickButtons ") + c.joy));
        EXPECT_EQ(m_devices.Logged("InitSound"), c.soundOpened);
        EXPECT_EQ(m_devices.Logged("InitMusic"), c.soundOpened);
        if (c.soundOpened)
            EXPECT_TRUE(m_devices.Logged("SelectMusicPort " + std::to_string(c.port)));
        else
            EXPECT_FALSE(m_devices.LoggedPrefix("SelectMusicPort"));
        // Sound switched off by the settings text is a choice and not a failure, so no notice may
        // appear.
        EXPECT_TRUE(m_messages.empty());
    }
}

// Covers the switches that end as plain on or off values. SHOWTMSP=3 is expected as 1, since
// start-up keeps only whether the number is zero.
TEST_F(MainFrameTest, SettingsTextSwitches) {
    struct Case {
        const char* environment;
        u32 storedOptions;
        bool cache;
        u8 sight;
        u8 speed;
        bool fullScreen;
    };
    // With the cache bit missing from the stored word, a cache that is on can only come from
    // OPMOVIE=0. The opposite case stores the bit and shows that OPMOVIE=1 does not clear it.
    const u32 noCache = kDefaultOptions & ~kOptFileCache;
    const Case cases[] = {
        {"", noCache, false, 1, 0, true},
        {"OPMOVIE=0", noCache, true, 1, 0, true},
        {"OPMOVIE=1", kDefaultOptions, true, 1, 0, true},
        {"SCOPEVISIBLE=0 SHOWTMSP=3 CHANGEDISPLAY=0", kDefaultOptions, true, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        m_devices = FakeDevices{};
        m_devices.environment = c.environment;
        m_devices.storedOptions = c.storedOptions;
        m_frame = std::make_unique<CMainFrame>(&m_devices);
        ASSERT_TRUE(m_frame->CreateMainWindow("kolvaren"));
        ASSERT_EQ(m_frame->StartUp(), 1);
        // The option bit and the device call are checked apart, because start-up changes the bit
        // first and then passes it on.
        EXPECT_EQ(theWorld.m_options.Test(kOptFileCache), c.cache);
        EXPECT_TRUE(m_devices.Logged("EnableCache " + std::to_string(c.cache)));
        EXPECT_EQ(theWorld.m_sightVisible, c.sight);
        EXPECT_EQ(theWorld.m_showSpeed, c.speed);
        EXPECT_TRUE(m_devices.Logged("InitScreen " + std::to_string(c.fullScreen)));
    }
}

TEST_F(MainFrameTest, OptionWordDrivesSoundMusicAndScreenSwitches) {
    // Leaves out the stereo and music bits, so the log must show 0 for those two and 1 for the
    // three switches that are stored.
    m_devices.storedOptions = kOptSoundOn | kOptPageFlip | kOptRemap;
    ASSERT_EQ(m_frame->StartUp(), 1);
    EXPECT_TRUE(m_devices.Logged("SetSoundSwitches 0 1"));
    EXPECT_TRUE(m_devices.Logged("SetMusicEnabled 0"));
    EXPECT_TRUE(m_devices.Logged("SetPageFlip 1"));
    EXPECT_TRUE(m_devices.Logged("SetRemap 1"));
}

// Songs that the text does not name get track n + 1, so song 1 plays track 2, while songs 3 and 16
// take the given 7 and 2.
TEST_F(MainFrameTest, CdTrackListComesFromTheSettingsText) {
    m_devices.environment = "CDLIST03=7\nCDLIST16=2";
    ASSERT_EQ(m_frame->StartUp(), 1);
    for (int n = 1; n <= 16; ++n) {
        const int expected = n == 3 ? 7 : n == 16 ? 2 : n + 1;
        EXPECT_EQ(m_devices.cdList[n - 1], expected) << "song " << n;
    }
    // Start-up fills sixteen of the seventeen slots, and the last must arrive as 0.
    EXPECT_EQ(m_devices.cdList[16], 0);
}

// The released list names what had really been opened before the failure, while all eight
// shut-down calls are made each time. When CreateInput fails, for example, only the timer and the
// ROM are released; when InitScreen fails the screen is missing from the list but music, sound and
// input are there.
TEST_F(MainFrameTest, FatalStepShowsOneMessageRunsNothingLaterAndShutsDownInOrder) {
    struct Case {
        const char* failing;
        const char* message;
        std::vector<std::string> released;  // in shut-down order
    };
    const Case cases[] = {
        {"BuildMathTables", "数列関数定義エラー", {}},
        {"LoadRom", "ROM読み込みエラー", {}},
        {"InitTimer", "device failed: InitTimer 4", {"rom"}},
        {"CreateInput", "device failed: CreateInput", {"timer", "rom"}},
        {"InitMouse", "device failed: InitMouse 0 1", {"timer", "input", "rom"}},
        {"InitKeyboard", "device failed: InitKeyboard", {"timer", "input", "rom"}},
        {"InitJoystick", "device failed: InitJoystick", {"timer", "input", "rom"}},
        {"InitScreen", "device failed: InitScreen 1", {"timer", "music", "sound", "input", "rom"}},
    };
    const std::vector<std::string> shutDown = {"SaveRecords",    "ShutdownTimer", "ShutdownMusic",
                                               "ShutdownScreen", "ShutdownSound", "ShutdownInput",
                                               "FreeCache",      "FreeRom"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        NewFrameWithFailing(c.failing);
        EXPECT_EQ(m_frame->StartUp(), 0);
        EXPECT_EQ(m_messages, std::vector<std::string>{c.message});
        ASSERT_FALSE(m_devices.log.empty());
        // Cuts the arguments off the last entry, so "InitTimer 4" compares as "InitTimer". An
        // entry without a space is kept whole, because substr takes npos as the full length.
        EXPECT_EQ(m_devices.log.back().substr(0, m_devices.log.back().find(' ')), c.failing);
        // StartUp sets the boot mode only at its end, so a failed one leaves the initial value.
        EXPECT_EQ(m_frame->m_mode, kModeExit);
        EXPECT_FALSE(m_frame->DispatchPosted());  // the mode driver was not posted

        // Marks where the start-up part of the log ends, so the tail holds the shut-down calls
        // alone. A second shut-down by the repeated DestroyWindow would make the tail too long.
        const std::size_t before = m_devices.log.size();
        m_frame->DestroyWindow();
        m_frame->DestroyWindow();  // once only
        EXPECT_TRUE(m_frame->IsDestroyed());
        const std::vector<std::string> tail(m_devices.log.begin() + static_cast<std::ptrdiff_t>(before),
                                            m_devices.log.end());
        EXPECT_EQ(tail, shutDown);
        EXPECT_EQ(m_devices.released, c.released);
    }
}

// These three failures must not stop the start-up. A failed InitSound still lets the music open
// and select its port, so sound and music are independent here.
TEST_F(MainFrameTest, SoundAndMusicFailuresOnlyShowANotice) {
    const std::string noSound = "サウンドデバイスに接続できませんでした\n音声は出力されません";
    const std::string noMidi = "ＭＩＤＩデバイスに接続できませんでした\n音楽は出力されません";
    struct Case {
        const char* failing;
        std::string message;
        bool selectTried;
    };
    const Case cases[] = {
        {"InitSound", noSound, true},
        {"InitMusic", noMidi, false},  // one notice, and no port is selected
        {"SelectMusicPort", noMidi, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        NewFrameWithFailing(c.failing);
        EXPECT_EQ(m_frame->StartUp(), 1);
        EXPECT_EQ(m_messages, std::vector<std::string>{c.message});
        EXPECT_EQ(m_devices.LoggedPrefix("SelectMusicPort"), c.selectTried);
        // Hiding the cursor is the last device call of StartUp, so its entry shows that the
        // start-up ran to the end.
        EXPECT_TRUE(m_devices.Logged("ShowCursor 0"));
    }
}

// Both words must reach the record table complete: first unchanged defaults, then values that came
// from the settings text and from play.
TEST_F(MainFrameTest, ShutDownHandsTheWholeWordsToTheRecordTable) {
    ASSERT_EQ(m_frame->StartUp(), 1);
    m_frame->DestroyWindow();
    ASSERT_TRUE(m_devices.saved);
    EXPECT_EQ(m_devices.savedHeader.options, kDefaultOptions);
    EXPECT_EQ(m_devices.savedHeader.settings, kDefaultSettings);
    // OnDestroy builds a new header instead of keeping the loaded one, so the magic has to come
    // from MakeDefaultHeader.
    EXPECT_EQ(std::memcmp(m_devices.savedHeader.magic, "KRCD", 4), 0);

    m_devices = FakeDevices{};
    m_frame = std::make_unique<CMainFrame>(&m_devices);
    ASSERT_TRUE(m_frame->CreateMainWindow("kolvaren"));
    // Early enough, because the frame reads the settings text in StartUp and not in its
    // constructor.
    m_devices.environment = "PLAYCDDA=1";
    ASSERT_EQ(m_frame->StartUp(), 1);
    theWorld.m_options.Set(kOptExtraSet | kOptPractice);
    m_frame->DestroyWindow();
    EXPECT_EQ(m_devices.savedHeader.options, kDefaultOptions | kOptExtraSet | kOptPractice);
    // The CD port came only from the settings text, yet it is saved, since start-up writes such
    // overrides into the settings word.
    EXPECT_EQ(m_devices.savedHeader.settings, Settings(50));
}

// ---- the mode driver and the frame wait ----

class ModeDriverTest : public MainFrameTest {
protected:
    void SetUp() override {
        MainFrameTest::SetUp();
        // These tests never call StartUp, so the timer is started up here, with the same 4 ms
        // period that StartUp asks for.
        ASSERT_TRUE(theWorld.m_timer.Init(4));
    }
    // A mode that starts the timer, waits for count frames (or until a
    // request) and leaves to next.
    ModeHandlers WaitingMode(int count, i32 next, std::vector<u64>* frameTimes = nullptr) {
        // Shared by the enter and step handlers and by each copy of them, so the count stays one
        // number when the handlers are copied into the table.
        auto steps = std::make_shared<int>(0);
        ModeHandlers m;
        m.enter = [steps](CMainFrame&) {
            *steps = 0;
            return theWorld.m_timer.Start(0);
        };
        m.step = [this, steps, count, frameTimes](CMainFrame& frame) {
            frame.WaitFrame();
            // Reads m_host through the fixture at the time of the call, so a test that swaps the
            // host later still gets the right clock.
            if (frameTimes != nullptr) frameTimes->push_back(m_host->NowMicros() / 1000);
            ++*steps;
            // Test(0) holds while no request bit is set, so a close ends the mode after the frame
            // in which it arrived.
            return theWorld.m_requests.Test(0) && *steps < count;
        };
        m.leave = [next](CMainFrame& frame) {
            // The mode that started the timer stops it, and then names its successor through
            // m_mode.
            theWorld.m_timer.Stop();
            frame.m_mode = next;
        };
        return m;
    }
};

// Two modes log their calls together with what the driver prepared for them. The first leaves with
// a request and two option bits set; the second Enter must then see the requests cleared and the
// variant and practice values taken from those bits.
TEST_F(ModeDriverTest, EnterStepLeaveRules) {
    std::vector<std::string> calls;
    auto mode = [&calls](const std::string& name, bool enterResult, int steps, i32 next, u32 leaveBits) {
        auto left = std::make_shared<int>(steps);
        ModeHandlers m;
        m.enter = [&calls, name, enterResult, left, steps](CMainFrame&) {
            calls.push_back("enter " + name + " requests " + std::to_string(theWorld.m_requests.m_bits) +
                            " variant " + std::to_string(theWorld.m_records.m_variant) + " practice " +
                            std::to_string(theWorld.m_records.m_practice));
            *left = steps;
            return enterResult;
        };
        m.step = [&calls, name, left](CMainFrame&) {
            calls.push_back("step " + name);
            // A step that returns false ends the mode but has still run: with 3 steps the results
            // are true, true, false, which gives three log entries.
            return --*left > 0;
        };
        m.leave = [&calls, name, next, leaveBits](CMainFrame& frame) {
            calls.push_back("leave " + name);
            theWorld.m_requests.Set(leaveBits);
            theWorld.m_options.Set(kOptKeyControl | kOptPractice);
            frame.m_mode = next;
        };
        return m;
    };
    // Replaces the boot and title handlers that the constructor installed.
    m_frame->SetModeHandlers(1, mode("boot", true, 3, 3, kReqDone));
    m_frame->SetModeHandlers(3, mode("title", false, 5, 0, 0));
    theWorld.m_options.Assign(0);
    m_frame->m_mode = 1;
    EXPECT_EQ(m_frame->OnRunModes(0, 0), 0);
    const std::vector<std::string> expected = {
        "enter boot requests 0 variant 0 practice 0", "step boot", "step boot", "step boot", "leave boot",
        // the failed Enter runs no Step, but Leave runs
        "enter title requests 0 variant 1 practice 1", "leave title"};
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(m_messages.empty());
    // The driver's end posts the close, and the close with no mode destroys.
    EXPECT_FALSE(m_frame->IsDestroyed());
    // The posted close finds m_mode at 0, left there by the title's Leave, so OnClose destroys the
    // window instead of raising a request.
    EXPECT_TRUE(m_frame->DispatchPosted());
    EXPECT_TRUE(m_frame->IsDestroyed());
    EXPECT_TRUE(m_devices.Logged("SaveRecords"));
}

// Mixes numbers inside the table that have no handlers, such as 7 and 16, with 300 and -1, which
// lie outside it and for which Handlers gives null. Each must end with one message and a posted
// close.
TEST_F(ModeDriverTest, ModesWithoutHandlersEndTheProgram) {
    for (i32 mode : {i32{kModeFatal}, 7, 16, 254, 300, -1}) {
        SCOPED_TRACE(mode);
        m_messages.clear();
        m_frame = std::make_unique<CMainFrame>(&m_devices);
        ASSERT_TRUE(m_frame->CreateMainWindow("kolvaren"));
        m_frame->m_mode = mode;
        m_frame->OnRunModes(0, 0);
        EXPECT_EQ(m_frame->m_mode, kModeExit);
        EXPECT_EQ(m_messages, std::vector<std::string>{"This program will be closed."});
        EXPECT_TRUE(m_frame->DispatchPosted());
        EXPECT_TRUE(m_frame->IsDestroyed());
    }
}

// The count of 1000 is far out of reach, so only the close can end this mode.
TEST_F(ModeDriverTest, CloseDuringAModeOnlyRaisesTheRequest) {
    ModeHandlers m = WaitingMode(1000, kModeExit);
    u32 seen = 0;
    // Keeps the original step so that the replacement can wrap it. The wrapper captures locals by
    // reference, which holds because OnRunModes returns before they go.
    auto step = m.step;
    m.step = [&](CMainFrame& frame) {
        // Three finished waits mean that the fourth is about to begin; the host delivers the close
        // while that wait pumps events, hence the 4 frames expected below.
        if (frame.FramesWaited() == 3) m_host->m_pendingClose = true;
        const bool more = step(frame);
        seen = theWorld.m_requests.m_bits;
        EXPECT_FALSE(frame.IsDestroyed());
        return more;
    };
    m_frame->SetModeHandlers(1, m);
    m_frame->m_mode = 1;
    m_frame->OnRunModes(0, 0);
    EXPECT_EQ(seen, kReqClose);
    EXPECT_EQ(m_frame->FramesWaited(), 4u);
    EXPECT_FALSE(m_frame->IsDestroyed());
    EXPECT_TRUE(m_frame->DispatchPosted());
    EXPECT_TRUE(m_frame->IsDestroyed());
}

// At 60 frames a second frame n is due after n * 1000 / 60 ms, cut to whole milliseconds: 16, 33,
// 50 and so on. Computed from the start, the remainders do not add up, and the sixth frame is due
// at exactly 100.
TEST_F(ModeDriverTest, FramesArriveAtTheirDueTimes) {
    std::vector<u64> times;
    m_frame->SetModeHandlers(1, WaitingMode(6, kModeExit, &times));
    m_frame->m_mode = 1;
    const u64 start = m_host->NowMicros() / 1000;
    m_frame->OnRunModes(0, 0);
    ASSERT_EQ(times.size(), 6u);
    const u64 due[] = {16, 33, 50, 66, 83, 100};
    for (std::size_t i = 0; i < times.size(); ++i) {
        // The game time moves in 4 ms ticks and may stand up to 3 ms past.
        EXPECT_GE(times[i] - start, due[i]) << i;
        // The upper limit allows for the tick: a frame due at 33 may be seen only at 36.
        EXPECT_LE(times[i] - start, due[i] + 3) << i;
    }
}

// A host whose window loses the focus at one time and gets it back later.
class FocusHost : public host::HeadlessHost {
public:
    u64 loseAt = 0;
    // Zero means that the focus never comes back.
    u64 regainAt = 0;
    bool closeWhileInactive = false;
    void PumpEvents(host::EventHandler& handler) override {
        const u64 ms = m_now / 1000;
        // The two flags let each change of focus be reported once, although the pump runs again
        // and again.
        if (!m_lost && ms >= loseAt) {
            m_lost = true;
            handler.OnActivate(false);
            // Sent in the same pump as the loss of focus, so the close arrives when the frame is
            // already frozen.
            if (closeWhileInactive) handler.OnClose();
        }
        if (m_lost && !m_back && regainAt != 0 && ms >= regainAt) {
            m_back = true;
            handler.OnActivate(true);
        }
        HeadlessHost::PumpEvents(handler);
    }

private:
    bool m_lost = false;
    bool m_back = false;
};

TEST_F(ModeDriverTest, InactiveWindowFreezesAndResumesWithoutABurst) {
    auto made = std::make_unique<FocusHost>();
    FocusHost* focus = made.get();
    focus->loseAt = 40;
    focus->regainAt = 1000;
    // The fixture's pointer has to follow, because SetHost replaces the host it pointed to.
    m_host = focus;
    host::SetHost(std::move(made));
    // SetUp prepared the timer under the earlier host, so this is repeated for the new one.
    ASSERT_TRUE(theWorld.m_timer.Init(4));
    std::vector<u64> times;
    m_frame->SetModeHandlers(1, WaitingMode(6, kModeExit, &times));
    m_frame->m_mode = 1;
    m_frame->OnRunModes(0, 0);
    ASSERT_EQ(times.size(), 6u);
    // Frames 1 and 2 before the focus went; frame 3 only after it came back
    // and the surfaces were restored; then one frame time apart again.
    EXPECT_LT(times[1], 40u);
    EXPECT_GE(times[2], 1000u);
    EXPECT_TRUE(m_devices.Logged("RestoreSurfaces"));
    // Some 57 frame times pass while the window is inactive, and none may be made up for. A frame
    // of 16.7 ms seen in 4 ms ticks gives gaps of about 16 or 20, which the limits of 12 and 20
    // allow.
    for (std::size_t i = 3; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 12u) << i;
        EXPECT_LE(times[i] - times[i - 1], 20u) << i;
    }
    EXPECT_EQ(m_frame->m_activeState, 0);
}

// The frame loses the focus at 20 ms and gets the close with it. The wait must give up although
// the window is still frozen, so m_activeState stays 1.
TEST_F(ModeDriverTest, CloseEndsTheWaitEvenWhileInactive) {
    auto made = std::make_unique<FocusHost>();
    FocusHost* focus = made.get();
    focus->loseAt = 20;
    focus->closeWhileInactive = true;
    focus->regainAt = 5000;  // long after the close should have ended the wait
    m_host = focus;
    host::SetHost(std::move(made));
    ASSERT_TRUE(theWorld.m_timer.Init(4));
    m_frame->SetModeHandlers(1, WaitingMode(1000, kModeExit));
    m_frame->m_mode = 1;
    m_frame->OnRunModes(0, 0);
    EXPECT_EQ(m_frame->m_activeState, 1);
    EXPECT_EQ(theWorld.m_requests.m_bits, kReqClose);
    // The clock is in microseconds: ending before one second shows that the wait did not hold out
    // until the focus returns at 5000 ms.
    EXPECT_LT(m_host->NowMicros(), 1000000u);
}

TEST_F(ModeDriverTest, CdTrackEndReachesTheMusicPlayer) {
    m_frame->SetModeHandlers(1, WaitingMode(3, kModeExit));
    // Queued before a mode runs; the pump inside the first waits delivers it, and it reaches the
    // devices through OnCdTrackEnd and OnMciNotify with its token unchanged.
    m_host->PostCdTrackEnd(7);
    m_frame->m_mode = 1;
    m_frame->OnRunModes(0, 0);
    EXPECT_TRUE(m_devices.Logged("OnCdNotify 7"));
    m_frame->OnMciNotify(kMciNotifySuccessful + 1, 8);  // not a successful end: ignored
    EXPECT_FALSE(m_devices.Logged("OnCdNotify 8"));
}

// The fifth wait raises the request itself, with no close from the host, and the step that made
// this wait then ends the mode, so the count stops at exactly 5.
TEST_F(ModeDriverTest, FrameLimitRaisesACloseRequest) {
    m_frame->SetFrameLimit(5);
    m_frame->SetModeHandlers(1, WaitingMode(1000, kModeExit));
    m_frame->m_mode = 1;
    m_frame->OnRunModes(0, 0);
    EXPECT_EQ(m_frame->FramesWaited(), 5u);
    EXPECT_EQ(theWorld.m_requests.m_bits, kReqClose);
}

}  // namespace
