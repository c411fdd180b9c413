/*
 * Feeds hand-made SDL events straight to host::SdlInput and checks what its reads return, so no
 * window is needed. The tests work in rounds of events followed by a read, and the order matters
 * because a read uses up the summed mouse movement and the presses since the last one. The
 * joystick test differs: it attaches virtual joysticks and drains SDL's own queue through Pump,
 * since SDL announces their coming and going there.
 */
#include "engine/host/sdl_input.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/platform/input_device.h"

namespace {

// Only the type, scancode and repeat flag are filled in; the keycode stays zero, so the tests hold
// only while the input works from scancodes.
SDL_Event KeyEvent(SDL_Scancode code, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event MotionEvent(i32 dx, i32 dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    // The absolute position stays zero, so only a handler that uses the relative counts can pass.
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}

SDL_Event ButtonEvent(u8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    return e;
}

SDL_Event FocusEvent(bool gained) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    // SDL reports focus as a subtype of the window event, so the handler has to look at
    // window.event as well as the type.
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
}

// Every key the game reacts to must be reachable from an SDL key, at the
// scan code the input device looks for.
TEST(SdlInput, GameKeysMapToTheScanCodesTheDeviceReads) {
    struct Case {
        SDL_Scancode sdl;
        u8 scan;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, kScanEscape},
        {SDL_SCANCODE_P, kScanP},
        {SDL_SCANCODE_PAUSE, kScanPause},
        {SDL_SCANCODE_SPACE, kScanSpace},
        {SDL_SCANCODE_PRINTSCREEN, kScanPrintScreen},
        {SDL_SCANCODE_TAB, kScanTab},
        {SDL_SCANCODE_F1, kScanF1},
        {SDL_SCANCODE_F10, kScanF10},
        {SDL_SCANCODE_F11, kScanF11},
        {SDL_SCANCODE_F12, kScanF12},
        {SDL_SCANCODE_C, kScanC},
        {SDL_SCANCODE_X, kScanX},
        {SDL_SCANCODE_V, kScanV},
        {SDL_SCANCODE_Z, kScanZ},
        {SDL_SCANCODE_B, kScanB},
        {SDL_SCANCODE_UP, kScanUp},
        {SDL_SCANCODE_DOWN, kScanDown},
        {SDL_SCANCODE_LEFT, kScanLeft},
        {SDL_SCANCODE_RIGHT, kScanRight},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::GameScanCode(c.sdl), c.scan) << SDL_GetScancodeName(c.sdl);
    // SDL numbers F1 to F9 in a row, and kKeyTable holds them in the same order from index 6: f =
    // 8 compares F9 with kKeyTable[14].
    for (int f = 0; f < 9; ++f) {
        const auto sdl = static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + f);
        EXPECT_EQ(host::GameScanCode(sdl), kKeyTable[6 + f].scanCode) << f;
    }
    EXPECT_EQ(host::GameScanCode(SDL_SCANCODE_UNKNOWN), 0);
    EXPECT_EQ(host::GameScanCode(SDL_SCANCODE_AUDIOPLAY), 0);
    // A value past the end of SDL's range must also give 0, not an index beyond a table.
    EXPECT_EQ(host::GameScanCode(static_cast<SDL_Scancode>(SDL_NUM_SCANCODES + 5)), 0);

    // No two ordinary keys share a scan code (the two backslash keys do, on purpose).
    std::array<int, 256> uses{};
    for (int i = 0; i < SDL_NUM_SCANCODES; ++i) {
        const u8 code = host::GameScanCode(static_cast<SDL_Scancode>(i));
        // 0 is left out of the count because all keys the game does not know share it.
        if (code != 0) ++uses[code];
    }
    for (int code = 1; code < 256; ++code) {
        // An unused code counts 0 and passes; only 0x2B may be reached from two keys.
        EXPECT_LE(uses[code], code == 0x2B ? 2 : 1) << code;
    }
}

TEST(SdlInput, KeysAndMouseFromEvents) {
    host::SdlInput in;
    std::array<u8, 256> keys{};
    in.HandleEvent(KeyEvent(SDL_SCANCODE_C, true));
    in.HandleEvent(KeyEvent(SDL_SCANCODE_RIGHT, true));
    // A key without a game scan code must not disturb the others or make the read fail.
    in.HandleEvent(KeyEvent(SDL_SCANCODE_AUDIOPLAY, true));
    ASSERT_TRUE(in.ReadKeyboard(keys.data()));
    EXPECT_EQ(keys[kScanC], 0x80);
    EXPECT_EQ(keys[kScanRight], 0x80);
    // A held key stays down across reads; a repeat changes nothing.
    in.HandleEvent(KeyEvent(SDL_SCANCODE_C, false));
    // C is up when this repeat arrives, so it must read 0: a repeat may not press a key again.
    // Right has had no event since the first read and still reads 0x80.
    in.HandleEvent(KeyEvent(SDL_SCANCODE_C, true, true));
    ASSERT_TRUE(in.ReadKeyboard(keys.data()));
    EXPECT_EQ(keys[kScanC], 0);
    EXPECT_EQ(keys[kScanRight], 0x80);

    i32 dx = 0;
    i32 dy = 0;
    std::array<u8, 4> buttons{};
    in.HandleEvent(MotionEvent(3, -4));
    in.HandleEvent(MotionEvent(10, 1));
    for (u8 b : {u8{SDL_BUTTON_RIGHT}, u8{SDL_BUTTON_X1}, u8{SDL_BUTTON_X2}})
        in.HandleEvent(ButtonEvent(b, true));
    ASSERT_TRUE(in.ReadMouse(&dx, &dy, buttons.data()));
    // 3 + 10 = 13 across and -4 + 1 = -3 down.
    EXPECT_EQ(dx, 13);
    EXPECT_EQ(dy, -3);
    // The order is left, right, middle, extra; X1 and X2 share the last slot.
    EXPECT_EQ(buttons, (std::array<u8, 4>{0, 0x80, 0, 0x80}));
    in.HandleEvent(ButtonEvent(SDL_BUTTON_RIGHT, false));
    in.HandleEvent(ButtonEvent(SDL_BUTTON_LEFT, true));
    in.HandleEvent(ButtonEvent(SDL_BUTTON_MIDDLE, true));
    ASSERT_TRUE(in.ReadMouse(&dx, &dy, buttons.data()));
    EXPECT_EQ(dx, 0);  // the sum is taken once
    EXPECT_EQ(dy, 0);
    // Right was released, left and middle went down, and the extra slot is still held from before
    // the first read.
    EXPECT_EQ(buttons, (std::array<u8, 4>{0x80, 0, 0x80, 0x80}));
}

// A press and release that both arrive between two reads still read as down
// once; the next read sees the key up again.
TEST(SdlInput, TapsBetweenTwoReadsAreSeenOnce) {
    host::SdlInput in;
    std::array<u8, 256> keys{};
    std::array<u8, 4> buttons{};
    i32 dx = 0;
    i32 dy = 0;
    in.HandleEvent(KeyEvent(SDL_SCANCODE_F12, true));
    in.HandleEvent(KeyEvent(SDL_SCANCODE_F12, false));
    in.HandleEvent(ButtonEvent(SDL_BUTTON_LEFT, true));
    in.HandleEvent(ButtonEvent(SDL_BUTTON_LEFT, false));
    ASSERT_TRUE(in.ReadKeyboard(keys.data()));
    ASSERT_TRUE(in.ReadMouse(&dx, &dy, buttons.data()));
    EXPECT_EQ(keys[kScanF12], 0x80);
    EXPECT_EQ(buttons[0], 0x80);
    ASSERT_TRUE(in.ReadKeyboard(keys.data()));
    ASSERT_TRUE(in.ReadMouse(&dx, &dy, buttons.data()));
    EXPECT_EQ(keys[kScanF12], 0);
    EXPECT_EQ(buttons[0], 0);

    // A tap is not kept across a loss of focus.
    in.HandleEvent(KeyEvent(SDL_SCANCODE_F12, true));
    in.HandleEvent(KeyEvent(SDL_SCANCODE_F12, false));
    // No read comes between the tap and the loss, so the press is still pending here and dropping
    // only the held keys would not be enough.
    in.HandleEvent(FocusEvent(false));
    in.HandleEvent(FocusEvent(true));
    ASSERT_TRUE(in.ReadKeyboard(keys.data()));
    EXPECT_EQ(keys[kScanF12], 0);
}

TEST(SdlInput, FocusLossDropsEverything) {
    host::SdlInput in;
    std::array<u8, 256> keys{};
    std::array<u8, 4> buttons{};
    std::array<u8, 16> joy{};
    i32 dx = 0;
    i32 dy = 0;
    in.HandleEvent(KeyEvent(SDL_SCANCODE_X, true));
    in.HandleEvent(ButtonEvent(SDL_BUTTON_LEFT, true));
    in.HandleEvent(MotionEvent(5, 5));
    in.HandleEvent(FocusEvent(false));
    EXPECT_FALSE(in.HasFocus());
    EXPECT_FALSE(in.ReadKeyboard(keys.data()));
    EXPECT_FALSE(in.ReadMouse(&dx, &dy, buttons.data()));
    EXPECT_FALSE(in.ReadJoystick(&dx, &dy, joy.data()));
    // Events that reach us without the focus are not kept.
    in.HandleEvent(KeyEvent(SDL_SCANCODE_Z, true));
    in.HandleEvent(MotionEvent(7, 7));
    in.HandleEvent(FocusEvent(true));
    ASSERT_TRUE(in.ReadKeyboard(keys.data()));
    // The whole array is compared: X from before the loss and Z from during it must both be gone.
    EXPECT_EQ(keys, (std::array<u8, 256>{}));
    ASSERT_TRUE(in.ReadMouse(&dx, &dy, buttons.data()));
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(buttons, (std::array<u8, 4>{}));
}

// Hands every queued SDL event to the input.
void Pump(host::SdlInput& in) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) in.HandleEvent(e);
}

TEST(SdlInput, JoystickPluggedInWhileRunning) {
    // Turns off SDL's HIDAPI joystick drivers; it has to come before the input is built, because
    // the constructor starts the joystick service.
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    host::SdlInput in;
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) GTEST_SKIP() << "no joystick service";
    // An attached joystick would be taken first, and the virtual one would then never be opened.
    if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a real joystick is attached";
    EXPECT_FALSE(in.JoystickPresent());
    i32 x = 0;
    i32 y = 0;
    std::array<u8, 16> buttons{};
    EXPECT_FALSE(in.ReadJoystick(&x, &y, buttons.data()));

    // Two axes, twenty buttons and no hat: more buttons than the 16 the read returns, so the
    // cut-off can be checked.
    const int first = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 20, 0);
    ASSERT_GE(first, 0) << SDL_GetError();
    Pump(in);
    ASSERT_TRUE(in.JoystickPresent());
    // SDL finds only joysticks that are already open by instance id, so a non-null result shows
    // the input opened this one. The handle belongs to the input and is not closed here.
    SDL_Joystick* pad = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(first));
    ASSERT_NE(pad, nullptr);
    // SDL applies virtual values at its next joystick update. Nothing pumps events before the
    // read, so the read has to bring the state up to date itself.
    SDL_JoystickSetVirtualAxis(pad, 0, -32768);
    SDL_JoystickSetVirtualAxis(pad, 1, 20000);
    SDL_JoystickSetVirtualButton(pad, 15, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(pad, 16, SDL_PRESSED);  // beyond the 16 the game reads
    ASSERT_TRUE(in.ReadJoystick(&x, &y, buttons.data()));
    EXPECT_EQ(x, -32768);
    EXPECT_EQ(y, 20000);
    std::array<u8, 16> want{};
    want[15] = 0x80;
    EXPECT_EQ(buttons, want);

    // A second joystick does not replace the first; when the first goes, the
    // second is taken.
    const int second = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 16, 0);
    ASSERT_GE(second, 0) << SDL_GetError();
    Pump(in);
    ASSERT_TRUE(in.ReadJoystick(&x, &y, buttons.data()));
    // The second joystick's axis rests at 0, so -32768 shows the first is still the one being
    // read.
    EXPECT_EQ(x, -32768);
    SDL_JoystickDetachVirtual(first);
    Pump(in);
    ASSERT_TRUE(in.JoystickPresent());
    ASSERT_TRUE(in.ReadJoystick(&x, &y, buttons.data()));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(buttons, (std::array<u8, 16>{}));
    // Device indices move down when a joystick goes, so the value in second is stale by now; the
    // last index is worked out from the count instead.
    SDL_JoystickDetachVirtual(SDL_NumJoysticks() - 1);
    Pump(in);
    EXPECT_FALSE(in.JoystickPresent());
    EXPECT_FALSE(in.ReadJoystick(&x, &y, buttons.data()));
}

}  // namespace
