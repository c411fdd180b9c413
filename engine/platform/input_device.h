#pragma once
// Mouse, keyboard and the first joystick folded into the frame's input
// record: two game buttons with their press and release edges, one key code
// and a cursor held inside a clip rectangle (and, when steering with the
// mouse, on a circle around an anchor). How the cursor moves is chosen per
// scene by a row of the input-mode table.
#include "engine/base/geometry.h"
#include "engine/base/types.h"

namespace host {
class Input;
}

// The input of one frame.
struct PadState {
    u8 button1 = 0;   // held: shot
    u8 button2 = 0;   // held: lock-on
    u8 pressed1 = 0;  // went down on this frame
    u8 pressed2 = 0;
    u8 released1 = 0;  // went up on this frame
    u8 released2 = 0;
    u8 key = 0;       // KeyCode of a key first down on this frame, else 0
    i32 cursorX = 0;  // the cursor after this frame's movement
    i32 cursorY = 0;
    i32 dx = 0;  // this frame's cursor movement
    i32 dy = 0;
};

// What the frame's key field holds.
enum KeyCode : u8 {
    kKeyNone = 0,
    kKeyEscape = 1,
    kKeyPause = 2,  // P or Pause
    kKeySpace = 3,
    kKeyPrintScreen = 4,
    kKeyTab = 5,
    kKeyF1 = 16,
    kKeyF2 = 17,
    kKeyF3 = 18,
    kKeyF4 = 19,
    kKeyF5 = 20,
    kKeyF6 = 21,
    kKeyF7 = 22,
    kKeyF8 = 23,
    kKeyF9 = 24,
    kKeyF11 = 26,
    kKeyF12 = 27,
    kKeyJoyButton0 = 32,  // 32 + n for joystick button n, n = 0..15
};

// Keyboard scan codes: the index of a key in the 256-byte keyboard state.
inline constexpr u8 kScanEscape = 1;
inline constexpr u8 kScanTab = 15;
inline constexpr u8 kScanP = 25;
inline constexpr u8 kScanZ = 44;
inline constexpr u8 kScanX = 45;
inline constexpr u8 kScanC = 46;
inline constexpr u8 kScanV = 47;
inline constexpr u8 kScanB = 48;
inline constexpr u8 kScanSpace = 57;
inline constexpr u8 kScanF1 = 59;  // F1..F10 are 59..68
inline constexpr u8 kScanF10 = 68;
inline constexpr u8 kScanF11 = 87;
inline constexpr u8 kScanF12 = 88;
inline constexpr u8 kScanPrintScreen = 183;
inline constexpr u8 kScanPause = 197;
inline constexpr u8 kScanUp = 200;
inline constexpr u8 kScanLeft = 203;
inline constexpr u8 kScanRight = 205;
inline constexpr u8 kScanDown = 208;

struct KeyTableEntry {
    u8 scanCode;
    u8 keyCode;
};
// Scan code to key code, in order of precedence (later entries win), ended
// by scan code 0.
extern const KeyTableEntry kKeyTable[18];

// One way the cursor behaves.
struct InputModeRow {
    u8 keyMove;  // keys and joystick move the cursor
    u8 mouseMove;
    u8 straightBoost;  // x1.5 speed when only one axis moves
    u8 oneStep;        // a held direction moves once
    u16 speed;         // pixels a frame for keys and joystick
    u16 mouseShift;    // mouse counts shifted left by this
    u16 radius;        // 0: no circle around the anchor
    u16 altSpeed;
    u16 innerClip;  // non-zero: clip (20, 20, 620, 460), else (0, 0, 640, 480)
};
inline constexpr int kInputModeCount = 24;
// Rows 0..6 menus and scenes, 7..14 mouse steering in play, 15..22 key or
// joystick steering in play, 23 one special scene clipped to (0, 0, 448, 400).
extern const InputModeRow kInputModeTable[kInputModeCount];

// The raw result of one device read.
struct InputSample {
    i32 dx = 0;
    i32 dy = 0;
    u8 button1 = 0;
    u8 button2 = 0;
    u8 button3 = 0;
    u8 key = 0;
    u8 moved = 0;
};

// Raw mouse movement is held to this many counts each way before use.
inline constexpr i32 kMouseMoveLimit = 4096;
// A raw joystick axis (-32768..32767) as -1000..1000, 0 inside the middle
// half of its travel.
i32 ScaleJoystickAxis(i32 raw);

class CInputDevice {
  public:
    CInputDevice() = default;
    CInputDevice(const CInputDevice&) = delete;
    CInputDevice& operator=(const CInputDevice&) = delete;
    // Releases nothing: the devices go in Shutdown.
    virtual ~CInputDevice();

    // Opens the input service of the host. False (with its message) on failure.
    bool Create();
    // Opens the mouse; the settings' mouse buttons for buttons 1 and 2
    // (negative: 0 and 1). Sets the clip to the whole screen.
    bool InitMouse(i32 mouseButton1, i32 mouseButton2);
    bool InitKeyboard();
    // Opens the joystick service; having no joystick is no failure, and a
    // joystick plugged in later is read from then on.
    bool InitJoystick();
    // Joystick buttons for buttons 1, 2 and 3 (negative: 0, 1 and 2).
    void SetJoystickButtons(i32 b1, i32 b2, i32 b3);

    // Takes a row of the mode table (an unknown row leaves the mode as it was).
    void LoadMode(i32 row, bool useAltSpeed);
    void SetMode(i32 row, i32 x, i32 y, bool useAltSpeed);
    void SetCursor(i32 x, i32 y);
    void SetLocked(bool on);

    // Reads the devices into the frame's record. The anchor is the centre of
    // the steering circle (null: no circle); a replay record, when given,
    // supplies the movement instead of the devices.
    void Poll(PadState* out, const POINT* anchor, const PadState* replay);
    // The pause loop's read: only out->key is written.
    void PollKeys(PadState* out);
    void Shutdown();
    // The joystick's name, or "NoBinding." without a joystick.
    void JoystickName(char* buffer, i32 length) const;

    // Reads the devices into one sample (step of Poll, open for tests).
    InputSample ReadDevices(const POINT* anchor);

    host::Input* m_directInput = nullptr;
    host::Input* m_mouse = nullptr;  // null when absent
    host::Input* m_keyboard = nullptr;
    host::Input* m_joystick = nullptr;
    i32 m_cursorX = 0;
    i32 m_cursorY = 0;
    u8 m_prevButton1 = 0;
    u8 m_prevButton2 = 0;
    u8 m_prevButton3 = 0;
    u8 m_prevKey = 0;
    u8 m_prevMoved = 0;
    RECT m_clip{};  // inclusive on all four sides
    u8 m_locked = 0;
    // Mouse buttons for buttons 1 and 2, joystick buttons for buttons 1, 2, 3.
    i32 m_buttonMap[5] = {0, 1, 0, 1, 2};
    InputModeRow m_mode{};
};
