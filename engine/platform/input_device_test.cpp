/*
 * Drives CInputDevice one frame at a time against a headless host whose keys, buttons and axes the
 * tests set by hand. Each Frame call is one Poll, so the previous-frame state carries from call to
 * call, and many case tables release everything and run a frame before the one they check. The
 * expected movements follow from the rows of kInputModeTable. Circle tests use a second fixture
 * that builds the math tables first, and the last tests work on a device of their own to cover
 * opening, closing and axis scaling.
 */
#include "engine/platform/input_device.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/error_box.h"
#include "engine/base/math_tables.h"
#include "engine/host/headless_host.h"

namespace {

// Opens every device on a fresh host, with mouse buttons 0 and 1 and joystick buttons 0, 1 and 2
// mapped. The mode stays all zero until a test loads a row, so until then neither keys nor mouse
// move the cursor.
class InputDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto h = std::make_unique<host::HeadlessHost>();
        // The raw pointer is taken before the host is moved into SetHost; the tests change the
        // host's input through it.
        m_host = h.get();
        host::SetHost(std::move(h));
        // Must follow SetHost, because Create stores a pointer to the input of whichever host is
        // current.
        ASSERT_TRUE(m_device.Create());
        ASSERT_TRUE(m_device.InitMouse(0, 1));
        ASSERT_TRUE(m_device.InitKeyboard());
        ASSERT_TRUE(m_device.InitJoystick());
        m_device.SetJoystickButtons(0, 1, 2);
    }
    void TearDown() override {
        // Lets go of the old host's input before that host is replaced.
        m_device.Shutdown();
        host::SetHost(std::make_unique<host::HeadlessHost>());
    }

    host::HeadlessInput& In() { return m_host->m_input; }
    PadState Frame(const POINT* anchor = nullptr, const PadState* replay = nullptr) {
        PadState pad;
        m_device.Poll(&pad, anchor, replay);
        return pad;
    }
    // One frame with exactly these keys down (and nothing else of the keyboard).
    PadState FrameWithKeys(std::initializer_list<u8> scans, const POINT* anchor = nullptr) {
        // Clears the keyboard alone; mouse and joystick keep what the test gave them.
        In().m_keys.fill(0);
        for (u8 s : scans) In().SetKey(s, true);
        return Frame(anchor);
    }

    host::HeadlessHost* m_host = nullptr;
    CInputDevice m_device;
};

// Button 3 (Z, B or its joystick button) presses both buttons together one
// frame late and releases them together.
TEST_F(InputDeviceTest, ButtonThreePressesBothButtonsOneFrameLate) {
    struct Source {
        const char* name;
        void (*press)(host::HeadlessInput&, bool);
    };
    const Source sources[] = {
        {"Z", [](host::HeadlessInput& in, bool d) { in.SetKey(kScanZ, d); }},
        {"B", [](host::HeadlessInput& in, bool d) { in.SetKey(kScanB, d); }},
        {"joystick 2", [](host::HeadlessInput& in, bool d) { in.SetJoyButton(2, d); }},
    };
    // Needed for the third source: joystick button 2 is button 3 in the fixture's mapping.
    In().m_joystickPresent = true;
    for (const Source& src : sources) {
        SCOPED_TRACE(src.name);
        src.press(In(), true);
        // Button 3 is down, but the previous frame's value is still 0, and both buttons take that
        // value.
        PadState f1 = Frame();
        EXPECT_EQ(f1.button1 | f1.button2 | f1.pressed1 | f1.pressed2, 0);
        PadState f2 = Frame();
        EXPECT_TRUE(f2.button1 && f2.button2 && f2.pressed1 && f2.pressed2);
        PadState f3 = Frame();
        EXPECT_TRUE(f3.button1 && f3.button2);
        EXPECT_EQ(f3.pressed1 | f3.pressed2 | f3.released1 | f3.released2, 0);
        src.press(In(), false);
        // The release has no delay: with button 3 up the override is skipped, and both buttons
        // read their own sources, which are up.
        PadState f4 = Frame();
        EXPECT_EQ(f4.button1 | f4.button2, 0);
        EXPECT_TRUE(f4.released1 && f4.released2);
        // Also lets the release edges pass, so the next source starts from a quiet state.
        PadState f5 = Frame();
        EXPECT_EQ(f5.released1 | f5.released2, 0);
    }
}

TEST_F(InputDeviceTest, ButtonThreeHidesButtonOneOnItsFirstFrame) {
    In().SetKey(kScanC, true);
    PadState f1 = Frame();
    EXPECT_TRUE(f1.button1 && f1.pressed1);
    In().SetKey(kScanZ, true);  // button 3 joins: both read as the previous button 3
    PadState f2 = Frame();
    // C is still held here, yet button 1 takes the previous button 3, which is 0, and that makes a
    // release edge.
    EXPECT_EQ(f2.button1, 0);
    EXPECT_EQ(f2.released1, 1);
    PadState f3 = Frame();
    // The previous button 3 is now 1, so both buttons go down together and button 1 gets its
    // second press edge.
    EXPECT_TRUE(f3.pressed1 && f3.pressed2);
}

// Each case presses at most one key, one mouse button and one joystick button under its own
// mapping. Mappings past the last button, such as mouse 4 or joystick 16, must read as up rather
// than fall back to a default.
TEST_F(InputDeviceTest, ButtonSources) {
    struct Case {
        const char* name;
        i32 mouse1, mouse2, joy1, joy2;
        int key;  // scan code or -1
        int mouseButton;  // or -1
        int joyButton;  // or -1
        u8 want1, want2;
    };
    const Case cases[] = {
        {"C", 0, 1, 0, 1, kScanC, -1, -1, 1, 0},
        {"X", 0, 1, 0, 1, kScanX, -1, -1, 0, 1},
        {"V", 0, 1, 0, 1, kScanV, -1, -1, 0, 1},
        {"left mouse", 0, 1, 0, 1, -1, 0, -1, 1, 0},
        {"right mouse", 0, 1, 0, 1, -1, 1, -1, 0, 1},
        {"swapped mouse", 1, 0, 0, 1, -1, 0, -1, 0, 1},
        {"extra mouse button", 3, 2, 0, 1, -1, 3, -1, 1, 0},
        {"negative mouse maps give the defaults", -5, -1, 0, 1, -1, 1, -1, 0, 1},
        {"mouse map beyond the buttons", 4, 200, 0, 1, -1, 0, -1, 0, 0},
        {"joystick 0", 0, 1, 0, 1, -1, -1, 0, 1, 0},
        {"joystick mapped 7 to button 2", 0, 1, 3, 7, -1, -1, 7, 0, 1},
        {"joystick map beyond the buttons", 0, 1, 16, 99, -1, -1, 15, 0, 0},
        {"negative joystick maps give the defaults", 0, 1, -1, -3, -1, -1, 1, 0, 1},
    };
    In().m_joystickPresent = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // InitMouse is what sets the mouse mapping, so it runs again for each case.
        ASSERT_TRUE(m_device.InitMouse(c.mouse1, c.mouse2));
        // Button 3 stays on joystick button 2, which no case presses, so its one-frame delay does
        // not enter the results.
        m_device.SetJoystickButtons(c.joy1, c.joy2, 2);
        In().ReleaseAll();
        // A frame with everything up clears the previous buttons. Without it a button held over
        // from the last case would give no press edge.
        Frame();
        if (c.key >= 0) In().SetKey(static_cast<u8>(c.key), true);
        if (c.mouseButton >= 0) In().SetMouseButton(c.mouseButton, true);
        if (c.joyButton >= 0) In().SetJoyButton(c.joyButton, true);
        PadState p = Frame();
        EXPECT_EQ(p.button1, c.want1);
        // On the first frame of a press the edge equals the held state, so one expected value
        // serves both.
        EXPECT_EQ(p.pressed1, c.want1);
        EXPECT_EQ(p.button2, c.want2);
        EXPECT_EQ(p.pressed2, c.want2);
    }
}

TEST_F(InputDeviceTest, KeyIsReportedOnceAndAgainOnlyAfterAFrameWithoutKeys) {
    EXPECT_EQ(FrameWithKeys({kScanSpace}).key, kKeySpace);
    EXPECT_EQ(FrameWithKeys({kScanSpace}).key, 0);
    // Space still wins the table over Escape, but the frame before already had a key, so nothing
    // is reported.
    EXPECT_EQ(FrameWithKeys({kScanSpace, kScanEscape}).key, 0);
    // Escape takes over without a gap and is not reported; the empty frame that follows is what
    // allows the next report.
    EXPECT_EQ(FrameWithKeys({kScanEscape}).key, 0);
    EXPECT_EQ(FrameWithKeys({}).key, 0);
    EXPECT_EQ(FrameWithKeys({kScanEscape}).key, kKeyEscape);
    // Only the key table's keys count: holding another key does not stop a report.
    EXPECT_EQ(FrameWithKeys({0x1E}).key, 0);
    // 0x1E is not in kKeyTable, so the previous key stayed 0 and Tab counts as new.
    EXPECT_EQ(FrameWithKeys({0x1E, kScanTab}).key, kKeyTab);
}

// With several keys down the latest entry in kKeyTable decides, whatever order they were set in.
// F10 has a scan code but no table entry, so it gives 0.
TEST_F(InputDeviceTest, KeyPrecedence) {
    struct Case {
        const char* name;
        std::vector<u8> keys;
        std::vector<int> joyButtons;
        u8 want;
    };
    const std::vector<Case> cases = {
        {"P", {kScanP}, {}, kKeyPause},
        {"Pause", {kScanPause}, {}, kKeyPause},
        {"Print Screen", {kScanPrintScreen}, {}, kKeyPrintScreen},
        {"F1", {kScanF1}, {}, kKeyF1},
        {"F9", {67}, {}, kKeyF9},
        {"F10 is no key of the game", {kScanF10}, {}, 0},
        {"F11", {kScanF11}, {}, kKeyF11},
        {"later pairs win", {kScanEscape, kScanTab, kScanSpace}, {}, kKeyTab},
        {"F12 beats all", {kScanF12, kScanF1, kScanEscape}, {}, kKeyF12},
        {"joystick button", {}, {4}, kKeyJoyButton0 + 4},
        {"highest joystick button wins", {}, {0, 15, 9}, kKeyJoyButton0 + 15},
        {"any key beats a joystick button", {kScanEscape}, {15}, kKeyEscape},
    };
    In().m_joystickPresent = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        In().ReleaseAll();
        // Brings the previous key back to 0; otherwise the case's key would be suppressed as held.
        Frame();
        for (u8 k : c.keys) In().SetKey(k, true);
        for (int b : c.joyButtons) In().SetJoyButton(b, true);
        EXPECT_EQ(Frame().key, c.want);
    }
}

// The wanted steps are the row's speed, with half of it added when one axis is at rest: row 15
// gives 5 + 2 = 7 alone and 5 on each axis diagonally. The alternative speed is chosen before the
// boost, so row 19 gives 7 + 3 = 10.
TEST_F(InputDeviceTest, KeyAndJoystickMovementRows) {
    struct Case {
        const char* name;
        int row;
        bool alt;
        std::vector<u8> keys;
        i32 joyX, joyY;
        i32 wantDx, wantDy;
    };
    // For the joystick cases only the sign after scaling matters. Raw 17000 scales to 37 and gives
    // a full step of 5, while 16000 is inside the dead zone. Raw -24000 scales to -464, and with
    // Right held the sum of 536 still moves right by 7.
    const std::vector<Case> cases = {
        {"row 15 right alone is boosted", 15, false, {kScanRight}, 0, 0, 7, 0},
        {"row 15 right and down", 15, false, {kScanRight, kScanDown}, 0, 0, 5, 5},
        {"row 15 up and left", 15, false, {kScanUp, kScanLeft}, 0, 0, -5, -5},
        {"row 15 left beats right", 15, false, {kScanLeft, kScanRight}, 0, 0, -7, 0},
        {"row 15 up beats down", 15, false, {kScanDown, kScanUp}, 0, 0, 0, -7},
        {"row 15 alternative speed", 15, true, {kScanRight}, 0, 0, 9, 0},
        {"row 17 has no alternative speed", 17, true, {kScanDown}, 0, 0, 0, 6},
        {"row 16 diagonal", 16, false, {kScanLeft, kScanDown}, 0, 0, -9, 9},
        {"row 22", 22, false, {kScanLeft}, 0, 0, -3, 0},
        {"row 6 without boost", 6, false, {kScanRight}, 0, 0, 4, 0},
        {"row 1 one step of 54", 1, false, {kScanRight}, 0, 0, 54, 0},
        {"row 2 one step of 49", 2, false, {kScanDown}, 0, 0, 0, 49},
        {"row 4 one step of 100", 4, false, {kScanLeft}, 0, 0, -100, 0},
        {"row 5 one step of 128", 5, false, {kScanUp}, 0, 0, 0, -128},
        {"row 18 boosted 2", 18, true, {kScanRight}, 0, 0, 3, 0},
        {"row 19 boosted 6", 19, false, {kScanLeft}, 0, 0, -9, 0},
        {"row 19 alternative speed", 19, true, {kScanLeft}, 0, 0, -10, 0},
        {"row 20 boosted 4", 20, false, {kScanDown}, 0, 0, 0, 6},
        {"row 21 diagonal", 21, true, {kScanUp, kScanLeft}, 0, 0, -4, -4},
        {"mouse row 13 ignores keys", 13, false, {kScanLeft}, 0, 0, 0, 0},
        {"mouse rows ignore keys", 9, false, {kScanRight}, 0, 0, 0, 0},
        {"joystick right", 15, false, {}, 32767, 0, 7, 0},
        {"joystick inside the dead zone", 15, false, {}, 16000, -16000, 0, 0},
        {"joystick just out of the dead zone", 15, false, {}, 17000, -17000, 5, -5},
        {"joystick left cancels Right", 15, false, {kScanRight}, -32768, 0, 0, 0},
        {"joystick half left and Right", 15, false, {kScanRight}, -24000, 0, 7, 0},
    };
    In().m_joystickPresent = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The start lies far enough from the edges that the clip cuts none of the steps below.
        m_device.SetMode(c.row, 300, 200, c.alt);
        In().ReleaseAll();
        Frame();  // a frame without movement, so one-step rows may move
        for (u8 k : c.keys) In().SetKey(k, true);
        In().m_joyX = c.joyX;
        In().m_joyY = c.joyY;
        PadState p = Frame();
        EXPECT_EQ(p.dx, c.wantDx);
        EXPECT_EQ(p.dy, c.wantDy);
        EXPECT_EQ(p.cursorX, 300 + c.wantDx);
        EXPECT_EQ(p.cursorY, 200 + c.wantDy);
        // The device's own cursor has to match the record, because the next frame starts from it.
        EXPECT_EQ(m_device.m_cursorX, 300 + c.wantDx);
        EXPECT_EQ(m_device.m_cursorY, 200 + c.wantDy);
    }
}

// Rows 0 and 3 have oneStep set and row 6 does not, so the same key pattern gives single steps in
// two cases and a step on every held frame in the third.
TEST_F(InputDeviceTest, OneStepRowsMoveOncePerPress) {
    struct Case {
        int row;
        std::vector<i32> want;  // dx on each frame: 4 held, 1 released, 2 held
    };
    const Case cases[] = {
        {0, {128, 0, 0, 0, 0, 128, 0}},
        {3, {214, 0, 0, 0, 0, 214, 0}},
        {6, {4, 4, 4, 4, 0, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        m_device.SetMode(c.row, 0, 100, false);
        In().ReleaseAll();
        Frame();
        std::vector<i32> got;
        for (int i = 0; i < 7; ++i) {
            // Frame 4 is the one with the key up. It clears the moved flag, which lets frame 5
            // step again.
            In().SetKey(kScanRight, i != 4);
            got.push_back(Frame().dx);
        }
        EXPECT_EQ(got, c.want);
    }
}

TEST_F(InputDeviceTest, OneStepCarriesAcrossModes) {
    m_device.SetMode(6, 100, 100, false);
    In().SetKey(kScanDown, true);
    EXPECT_EQ(Frame().dy, 4);
    // SetMode changes the row and cursor but not m_prevMoved, so Down must come up before row 1
    // will take its step of 49.
    m_device.SetMode(1, 100, 100, false);  // a held direction moved on the last frame
    EXPECT_EQ(Frame().dy, 0);
}

// Each edge case starts closer to the edge than one step, so the movement is cut short: in row 6,
// 638 + 4 would be 642 and stops at 640. In row 15 the boosted step from 616 would reach 623 and
// stops at 620.
TEST_F(InputDeviceTest, ClipIsInclusive) {
    struct Case {
        const char* name;
        int row;
        i32 x, y;
        std::vector<u8> keys;
        i32 wantX, wantY;
    };
    const std::vector<Case> cases = {
        {"whole screen right edge", 6, 638, 100, {kScanRight}, 640, 100},
        {"whole screen bottom edge", 6, 100, 479, {kScanDown}, 100, 480},
        {"whole screen top left", 6, 2, 1, {kScanLeft, kScanUp}, 0, 0},
        {"inner right edge", 15, 616, 100, {kScanRight}, 620, 100},
        {"inner top left", 15, 22, 21, {kScanLeft, kScanUp}, 20, 20},
        {"row 16 has the whole screen", 16, 100, 470, {kScanDown}, 100, 480},
        {"row 23 right and bottom", 23, 446, 398, {kScanRight, kScanDown}, 448, 400},
        {"row 23 top left", 23, 2, 3, {kScanLeft, kScanUp}, 0, 0},
        {"outside is pulled in", 15, 700, 0, {}, 620, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_device.SetMode(c.row, c.x, c.y, false);
        In().ReleaseAll();
        // Cleared by hand because an extra Frame here would already pull the outside cursor in,
        // and the checked frame would then show no movement.
        m_device.m_prevMoved = 0;
        for (u8 k : c.keys) In().SetKey(k, true);
        PadState p = Frame();
        EXPECT_EQ(p.cursorX, c.wantX);
        EXPECT_EQ(p.cursorY, c.wantY);
        // The reported movement is what the clip left. For the cursor placed at (700, 0) it is
        // (-80, 20) with no key down.
        EXPECT_EQ(p.dx, c.wantX - c.x);
        EXPECT_EQ(p.dy, c.wantY - c.y);
    }
}

// Checks the loaded row and clip directly, without running a frame.
TEST_F(InputDeviceTest, LoadModeSetsSpeedRadiusAndClip) {
    m_device.LoadMode(11, true);
    // Row 11 has radius 40 and altSpeed 48; choosing the alternative sets both radius and speed to
    // 48.
    EXPECT_EQ(m_device.m_mode.radius, 48);
    EXPECT_EQ(m_device.m_mode.speed, 48);
    EXPECT_EQ(m_device.m_clip, (RECT{20, 20, 620, 460}));
    m_device.LoadMode(9, true);  // no alternative speed: unchanged
    EXPECT_EQ(m_device.m_mode.radius, 28);
    m_device.LoadMode(8, false);
    EXPECT_EQ(m_device.m_mode.mouseShift, 2);
    EXPECT_EQ(m_device.m_clip, (RECT{0, 0, 640, 480}));
    // The circles of the other mouse-steering rows, with and without their
    // alternative.
    struct Circle {
        int row;
        bool alt;
        u16 radius;
    };
    // Rows 13 and 14 have an altSpeed equal to their radius, so both choices give the same circle.
    // Row 10 has none and keeps 16.
    for (const Circle c : {Circle{10, true, 16}, Circle{12, false, 40}, Circle{12, true, 48}, Circle{13, true, 32},
                           Circle{14, false, 12}, Circle{14, true, 12}}) {
        m_device.LoadMode(c.row, c.alt);
        EXPECT_EQ(m_device.m_mode.radius, c.radius) << c.row;
        EXPECT_EQ(m_device.m_mode.keyMove, 0) << c.row;
        EXPECT_EQ(m_device.m_clip, (RECT{20, 20, 620, 460})) << c.row;
    }
    m_device.LoadMode(23, false);
    EXPECT_EQ(m_device.m_clip, (RECT{0, 0, 448, 400}));
    // Rows outside the table leave the mode as it was.
    for (int row : {-1, 24, 1000}) {
        m_device.LoadMode(row, false);
        // The 5 is the radius of row 23, loaded just before, and shows that a bad row changes
        // neither mode nor clip.
        EXPECT_EQ(m_device.m_mode.radius, 5);
        EXPECT_EQ(m_device.m_clip, (RECT{0, 0, 448, 400}));
    }
}

// Adds the math tables to the device setup, for tests where the cursor leaves the circle and
// ReadDevices calls InverseLength.
class InputCircleTest : public InputDeviceTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(BuildMathTables());
        InputDeviceTest::SetUp();
    }
};

TEST_F(InputCircleTest, MouseSteeringHoldsTheCursorOnTheCircle) {
    const POINT anchor{100, 100};
    m_device.SetMode(7, 100, 100, false);
    In().MoveMouse(100, 0);
    PadState p = Frame(&anchor);
    // Row 7 has radius 32, but the integer scaling puts the cursor at 31 from the anchor, not at
    // 32.
    EXPECT_EQ(p.cursorX, 131);
    EXPECT_EQ(p.cursorY, 100);
    EXPECT_EQ(p.dx, 31);
    // Inside the circle the mouse moves the cursor freely.
    In().MoveMouse(-40, 5);
    p = Frame(&anchor);
    // From 131 the mouse leads to 91, 105, an offset of (-9, 5). Its squared length of 106 is well
    // under 32 * 32 = 1024, so the movement is kept whole.
    EXPECT_EQ(p.cursorX, 91);
    EXPECT_EQ(p.cursorY, 105);
    // Without an anchor there is no circle.
    In().MoveMouse(100, 0);
    p = Frame();
    EXPECT_EQ(p.cursorX, 191);
}

TEST_F(InputCircleTest, HugeMouseMovementIsHeldBeforeTheCircle) {
    const POINT anchor{320, 240};
    // Starts from the centre each time and moves both axes by the same amount, so results differ
    // only through d.
    auto landing = [&](i32 d) {
        m_device.SetMode(11, 320, 240, false);
        In().m_mouseDx = d;
        In().m_mouseDy = d;
        PadState p = Frame(&anchor);
        return std::pair{p.cursorX, p.cursorY};
    };
    const auto right = landing(kMouseMoveLimit);
    const auto left = landing(-kMouseMoveLimit);
    EXPECT_GT(right.first, 320);
    EXPECT_GT(right.second, 240);
    // The limit of 4096 is 1 << 12, so the shift by 12 in the circle step divides evenly. Rounding
    // cannot differ between the two signs, and left mirrors right exactly.
    EXPECT_EQ(left.first - 320, 320 - right.first);
    EXPECT_EQ(left.second - 240, 240 - right.second);
    // Values beyond the limit have to land on the same point as the limit itself, since the clamp
    // comes before the shift and the circle.
    EXPECT_EQ(landing(INT_MAX), right);
    EXPECT_EQ(landing(5000), right);
    EXPECT_EQ(landing(INT_MIN), left);
}

TEST_F(InputCircleTest, AlternativeRadiusAlsoHoldsKeySteering) {
    // Row 15 with its alternative speed has a circle of 6 around the ship;
    // the cursor is first brought back to it, then the key step is added.
    const POINT anchor{100, 100};
    m_device.SetMode(15, 100, 100, true);
    In().SetKey(kScanRight, true);
    // The cursor starts on the anchor, inside the circle, so nothing is pulled back and the
    // boosted step 6 + 3 = 9 is added whole.
    EXPECT_EQ(Frame(&anchor).cursorX, 109);
    const i32 k9 = InverseLength(9, 0);
    // The cursor now stands 9 from the anchor, outside the radius of 6. The expected value repeats
    // the circle formula for that offset and then adds the key step.
    const i32 second = 100 + ((6 * k9 * 9) >> 12) + 9;
    EXPECT_EQ(Frame(&anchor).cursorX, second);
    const i32 r = second - 100;
    // The third frame starts from wherever the second ended, so its offset is worked out from that
    // result.
    EXPECT_EQ(Frame(&anchor).cursorX, 100 + ((6 * InverseLength(r, 0) * r) >> 12) + 9);
    // The same row without the alternative speed has no circle.
    m_device.SetMode(15, 100, 100, false);
    // Without the alternative speed the radius is 0 and the boosted step is 7, so the held key
    // walks away from the anchor unhindered.
    std::vector<i32> xs;
    for (int i = 0; i < 3; ++i) xs.push_back(Frame(&anchor).cursorX);
    EXPECT_EQ(xs, (std::vector<i32>{107, 114, 121}));
}

TEST_F(InputDeviceTest, MouseMovementShiftAndClamp) {
    m_device.SetMode(8, 300, 200, false);
    In().MoveMouse(3, -2);
    PadState p = Frame();
    // Row 8 shifts mouse counts left by 2: 3 becomes 12 and -2 becomes -8.
    EXPECT_EQ(p.dx, 12);
    EXPECT_EQ(p.dy, -8);
    m_device.SetMode(15, 300, 200, false);  // key rows ignore the mouse
    In().MoveMouse(50, 50);
    EXPECT_EQ(Frame().dx, 0);
    m_device.SetMode(8, 300, 200, false);
    // The extremes are first held to 4096 each way, so the shift gives 16384 at most, and the clip
    // then stops the cursor at the screen edges.
    In().m_mouseDx = INT_MIN;
    In().m_mouseDy = INT_MAX;
    p = Frame();
    EXPECT_EQ(p.cursorX, 0);
    EXPECT_EQ(p.cursorY, 480);
    // Summed movement is taken once.
    EXPECT_EQ(Frame().dx, 0);
}

// The keys and the mouse button stay down throughout; only the lock changes between frames.
TEST_F(InputDeviceTest, LockingGivesOneReleaseEdgeAndStopsTheCursor) {
    m_device.SetMode(6, 100, 100, false);
    In().SetKey(kScanC, true);
    In().SetMouseButton(1, true);
    In().SetKey(kScanRight, true);
    PadState p = Frame();
    ASSERT_TRUE(p.pressed1 && p.pressed2);
    m_device.SetLocked(true);
    p = Frame();
    EXPECT_EQ(p.button1 | p.button2, 0);
    // A locked frame reads both buttons as up, which against the previous held frame gives a
    // release edge. The frames after it compare up with up and give none.
    EXPECT_TRUE(p.released1 && p.released2);
    EXPECT_EQ(p.dx, 0);
    for (int i = 0; i < 3; ++i) {
        p = Frame();
        EXPECT_EQ(p.button1 | p.button2 | p.released1 | p.released2 | p.pressed1 | p.pressed2, 0);
        EXPECT_EQ(p.dx, 0);
        EXPECT_EQ(p.cursorX, 104);
    }
    m_device.SetLocked(false);
    p = Frame();
    // The previous buttons were stored as up during the lock, so buttons still held count as newly
    // pressed. Row 6 is not a one-step row, so the held Right moves the cursor at once.
    EXPECT_TRUE(p.pressed1 && p.pressed2);
    EXPECT_EQ(p.dx, 4);
}

TEST_F(InputDeviceTest, ReplayMovementReplacesTheDevicesButNotTheButtons) {
    m_device.SetMode(6, 100, 100, false);
    In().SetKey(kScanRight, true);
    In().SetMouseButton(0, true);
    In().MoveMouse(7, 7);
    PadState replay;
    replay.dx = -3;
    replay.dy = 2;
    replay.button1 = 0;
    // Set against the real devices on purpose: the live mouse button has to win and this one must
    // not appear in the result.
    replay.button2 = 1;
    PadState p = Frame(nullptr, &replay);
    EXPECT_EQ(p.dx, -3);
    EXPECT_EQ(p.dy, 2);
    // 100 - 3; the held Right and the mouse movement of 7 add nothing.
    EXPECT_EQ(p.cursorX, 97);
    EXPECT_EQ(p.cursorY, 102);
    EXPECT_TRUE(p.button1 && p.pressed1);
    EXPECT_EQ(p.button2, 0);
    // A replayed movement is not held to the clip.
    m_device.SetCursor(639, 479);
    replay.dx = 5;
    replay.dy = 5;
    p = Frame(nullptr, &replay);
    // 639 + 5 passes the screen edge at 640 and is kept.
    EXPECT_EQ(p.cursorX, 644);
    EXPECT_EQ(p.cursorY, 484);
}

TEST_F(InputDeviceTest, LostDevicesGiveANeutralFrame) {
    m_device.SetMode(6, 100, 100, false);
    In().m_joystickPresent = true;
    In().SetKey(kScanC, true);
    // Joystick button 1 is mapped to button 2, so the loss is checked for the keyboard and the
    // joystick together.
    In().SetJoyButton(1, true);
    In().SetKey(kScanRight, true);
    In().SetKey(kScanEscape, true);
    PadState p = Frame();
    ASSERT_TRUE(p.button1 && p.button2);
    ASSERT_EQ(p.key, kKeyEscape);
    In().m_lost = true;
    p = Frame();
    // A failed read stores empty buttons and key as the previous state, which is why everything
    // still held counts as new when the devices return.
    EXPECT_EQ(p.button1 | p.button2 | p.key, 0);
    EXPECT_TRUE(p.released1 && p.released2);
    EXPECT_EQ(p.dx, 0);
    In().m_lost = false;
    p = Frame();  // Escape still held: a new report after the empty frame
    EXPECT_EQ(p.key, kKeyEscape);
    EXPECT_TRUE(p.pressed1 && p.pressed2);
}

TEST_F(InputDeviceTest, JoystickPluggedInLaterIsRead) {
    // The button is down while no joystick is present, so it must not reach button 1 until the
    // flag below is set.
    In().SetJoyButton(0, true);
    EXPECT_EQ(Frame().button1, 0);
    char name[32];
    m_device.JoystickName(name, sizeof name);
    EXPECT_STREQ(name, "NoBinding.");
    // No Init call is repeated: InitJoystick stored the service even though no joystick was
    // attached.
    In().m_joystickPresent = true;
    EXPECT_EQ(Frame().button1, 1);
    m_device.JoystickName(name, sizeof name);
    EXPECT_STRNE(name, "NoBinding.");
    char tiny[4];
    In().m_joystickPresent = false;
    m_device.JoystickName(tiny, sizeof tiny);
    // Four bytes hold three letters and the terminator.
    EXPECT_STREQ(tiny, "NoB");
}

// Covers the pause loop's read and the handover of the last key between PollKeys and Poll.
TEST_F(InputDeviceTest, PollKeysWritesOnlyTheKey) {
    Frame();
    PadState pad;
    // These marks would be overwritten if PollKeys filled in more than the key.
    pad.button1 = 9;
    pad.dx = 77;
    pad.cursorX = 5;
    In().SetKey(kScanF12, true);
    // C and joystick button 3 are held as well; neither may show in the record or change the key.
    In().SetKey(kScanC, true);
    In().SetJoyButton(3, true);
    In().m_joystickPresent = true;
    std::vector<u8> keys;
    for (int i = 0; i < 3; ++i) {
        m_device.PollKeys(&pad);
        keys.push_back(pad.key);
    }
    // Held F12 is reported once, like every key.
    EXPECT_EQ(keys, (std::vector<u8>{kKeyF12, 0, 0}));
    EXPECT_EQ(pad.button1, 9);
    EXPECT_EQ(pad.dx, 77);
    EXPECT_EQ(pad.cursorX, 5);
    // Joystick buttons are not keys of the pause loop.
    In().SetKey(kScanF12, false);
    m_device.PollKeys(&pad);
    m_device.PollKeys(&pad);
    // Joystick button 3 is still down here, but PollKeys looks at the keyboard table alone.
    EXPECT_EQ(pad.key, 0);
    // The pause loop's last key carries into the next frame.
    In().SetKey(kScanSpace, true);
    m_device.PollKeys(&pad);
    EXPECT_EQ(pad.key, kKeySpace);
    // Poll reads the same held Space, finds it already stored by PollKeys and reports nothing.
    EXPECT_EQ(Frame().key, 0);
}

// Create is not called, so the service pointer is null and each Init has to fail with its own
// message.
TEST(InputDeviceSetUp, OpeningWithoutTheServiceFails) {
    std::vector<std::string> texts;
    // The sink writes into the local texts, so the old sink is put back before the test ends.
    ErrorSink old = SetErrorSink([&](const std::string& t) { texts.push_back(t); });
    CInputDevice device;
    EXPECT_FALSE(device.InitMouse(0, 1));
    EXPECT_FALSE(device.InitKeyboard());
    EXPECT_FALSE(device.InitJoystick());
    SetErrorSink(old);
    EXPECT_EQ(texts, (std::vector<std::string>{"Could not create MouseDevice!", "Could not create KeyBoardDevice!",
                                               "Failed EnumDevices of JoyStick."}));
    // Without devices a poll is a neutral frame.
    PadState pad;
    // Every device pointer is null here, so the reads are skipped and the cleared buffers are
    // used.
    device.Poll(&pad, nullptr, nullptr);
    EXPECT_EQ(pad.button1 | pad.key, 0);
    EXPECT_EQ(pad.dx, 0);
}

TEST(InputDeviceSetUp, ShutdownReleasesEverything) {
    CInputDevice device;
    ASSERT_TRUE(device.Create());
    ASSERT_TRUE(device.InitMouse(-1, -1));
    // Negative settings give mouse buttons 0 and 1, the same as the defaults.
    EXPECT_EQ(device.m_buttonMap[0], 0);
    EXPECT_EQ(device.m_buttonMap[1], 1);
    EXPECT_EQ(device.m_clip, (RECT{0, 0, 640, 480}));
    ASSERT_TRUE(device.InitKeyboard());
    ASSERT_TRUE(device.InitJoystick());
    device.Shutdown();
    EXPECT_EQ(device.m_mouse, nullptr);
    EXPECT_EQ(device.m_keyboard, nullptr);
    EXPECT_EQ(device.m_joystick, nullptr);
    EXPECT_EQ(device.m_directInput, nullptr);
    device.Shutdown();  // twice is harmless
}

// Raw 16384 is one past the dead zone but still gives 0, since 1 * 1000 / 16384 rounds down; 16400
// is the first raw value to give 1. Values out of range, such as 1 << 20, are clamped before
// scaling.
TEST(JoystickAxis, ScaledWithADeadMiddle) {
    struct Case {
        i32 raw, want;
    };
    const Case cases[] = {
        {0, 0},        {16383, 0},     {-16383, 0},     {16384, 0},  {32767, 1000},
        {-32768, -1000}, {-32767, -1000}, {24575, 500}, {-24575, -500}, {1 << 20, 1000},
    };
    for (const Case& c : cases) EXPECT_EQ(ScaleJoystickAxis(c.raw), c.want) << c.raw;
}

}  // namespace
