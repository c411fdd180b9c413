/*
 * Reads the host's input service once a frame and turns it into buttons, edges, a key code and a
 * cursor movement. Create has to come first, since the Init calls share the service pointer it
 * stores; a device left null reads as untouched. ReadDevices builds a sample from the devices, the
 * loaded mode and the state of the previous frame without changing that state, and Poll then
 * derives the edges and stores the new state. PollKeys shares only the last key with Poll.
 */
#include "engine/platform/input_device.h"

#include <algorithm>
#include <cstring>

#include "engine/base/error_box.h"
#include "engine/base/math_tables.h"
#include "engine/base/wrap.h"
#include "engine/host/host.h"

const KeyTableEntry kKeyTable[18] = {
    {kScanEscape, kKeyEscape},
    {kScanP, kKeyPause},
    {kScanPause, kKeyPause},
    {kScanSpace, kKeySpace},
    {kScanPrintScreen, kKeyPrintScreen},
    {kScanTab, kKeyTab},
    {59, kKeyF1},
    {60, kKeyF2},
    {61, kKeyF3},
    {62, kKeyF4},
    {63, kKeyF5},
    {64, kKeyF6},
    {65, kKeyF7},
    {66, kKeyF8},
    {67, kKeyF9},
    {kScanF11, kKeyF11},
    {kScanF12, kKeyF12},
    {0, 0},
};

// LoadMode can put altSpeed into both speed and radius, so a row with radius 0 may still gain a
// circle: row 15 becomes speed 6, radius 6.
const InputModeRow kInputModeTable[kInputModeCount] = {
    // keyMove mouseMove boost oneStep speed shift radius altSpeed innerClip
    {1, 1, 0, 1, 128, 0, 0, 0, 0},  // 0
    {1, 1, 0, 1, 54, 0, 0, 0, 0},   // 1
    {1, 1, 0, 1, 49, 0, 0, 0, 0},   // 2
    {1, 1, 0, 1, 214, 0, 0, 0, 0},  // 3
    {1, 1, 0, 1, 100, 0, 0, 0, 0},  // 4
    {1, 1, 0, 1, 128, 0, 0, 0, 0},  // 5
    {1, 1, 0, 0, 4, 0, 0, 0, 0},    // 6
    {0, 1, 0, 0, 0, 0, 32, 40, 1},  // 7
    {0, 1, 0, 0, 0, 2, 0, 0, 0},    // 8
    {0, 1, 0, 0, 0, 0, 28, 0, 1},   // 9
    {0, 1, 0, 0, 0, 0, 16, 0, 1},   // 10
    {0, 1, 0, 0, 0, 0, 40, 48, 1},  // 11
    {0, 1, 0, 0, 0, 0, 40, 48, 1},  // 12
    {0, 1, 0, 0, 0, 0, 32, 32, 1},  // 13
    {0, 1, 0, 0, 0, 0, 12, 12, 1},  // 14
    {1, 0, 1, 0, 5, 0, 0, 6, 1},    // 15
    {1, 0, 1, 0, 9, 0, 0, 12, 0},   // 16
    {1, 0, 1, 0, 4, 0, 0, 0, 1},    // 17
    {1, 0, 1, 0, 2, 0, 0, 0, 1},    // 18
    {1, 0, 1, 0, 6, 0, 0, 7, 1},    // 19
    {1, 0, 1, 0, 4, 0, 0, 4, 1},    // 20
    {1, 0, 1, 0, 4, 0, 0, 4, 1},    // 21
    {1, 0, 1, 0, 2, 0, 0, 2, 1},    // 22
    {1, 1, 0, 0, 4, 0, 5, 0, 1},    // 23
};

namespace {

constexpr int kSpecialClipRow = 23;
constexpr i32 kAxisFull = 1000;
constexpr i32 kRawAxisMax = 32767;
constexpr i32 kRawDeadZone = kRawAxisMax / 2;

bool Down(u8 state) { return (state & 0x80) != 0; }

// A mapped button number reads as pressed only inside the device's range.
bool ButtonDown(const u8* buttons, int count, i32 index) {
    // The setters replace negative button numbers but set no upper limit, so the range is checked
    // here: a mouse button mapped to 200 reads as up.
    return index >= 0 && index < count && Down(buttons[index]);
}

// Keeps only the direction of value; a stick at 500 moves as fast as one at 1000.
i32 SignedStep(i32 value, i32 step) {
    if (value > 0) return step;
    if (value < 0) return -step;
    return 0;
}

// Finds the key of the frame in the keyboard state: later table entries win.
u8 TableKey(const u8* keys, u8 start) {
    // start is the answer when no table key is down. The loop does not stop at a hit, which is
    // what lets later entries win.
    u8 key = start;
    for (const KeyTableEntry* e = kKeyTable; e->scanCode != 0; ++e) {
        if (Down(keys[e->scanCode])) key = e->keyCode;
    }
    return key;
}

}  // namespace

// Movement is measured from the edge of the dead zone, so the output starts at 0 there: raw 24575
// gives (24575 - 16383) * 1000 / 16384 = 500. The clamp makes -32768 and -32767 both give -1000.
i32 ScaleJoystickAxis(i32 raw) {
    const i32 a = std::clamp(raw, -kRawAxisMax, kRawAxisMax);
    const i32 magnitude = a < 0 ? -a : a;
    if (magnitude <= kRawDeadZone) return 0;
    const i32 scaled = (magnitude - kRawDeadZone) * kAxisFull / (kRawAxisMax - kRawDeadZone);
    return a < 0 ? -scaled : scaled;
}

CInputDevice::~CInputDevice() = default;

// Stores a pointer to the current host's input service, which this class does not own.
bool CInputDevice::Create() {
    m_directInput = &host::GetHost().GetInput();
    return true;
}

bool CInputDevice::InitMouse(i32 mouseButton1, i32 mouseButton2) {
    if (m_directInput == nullptr) {
        ReportError("Could not create MouseDevice!");
        Shutdown();
        return false;
    }
    m_mouse = m_directInput;
    m_clip = RECT{0, 0, host::kScreenWidth, host::kScreenHeight};
    m_buttonMap[0] = mouseButton1 < 0 ? 0 : mouseButton1;
    m_buttonMap[1] = mouseButton2 < 0 ? 1 : mouseButton2;
    return true;
}

bool CInputDevice::InitKeyboard() {
    if (m_directInput == nullptr) {
        ReportError("Could not create KeyBoardDevice!");
        Shutdown();
        return false;
    }
    m_keyboard = m_directInput;
    return true;
}

bool CInputDevice::InitJoystick() {
    if (m_directInput == nullptr) {
        ReportError("Failed EnumDevices of JoyStick.");
        Shutdown();
        return false;
    }
    // The host hands out the first attached joystick whenever there is one,
    // so one plugged in after this call is read as well.
    m_joystick = m_directInput;
    return true;
}

void CInputDevice::SetJoystickButtons(i32 b1, i32 b2, i32 b3) {
    m_buttonMap[2] = b1 < 0 ? 0 : b1;
    m_buttonMap[3] = b2 < 0 ? 1 : b2;
    m_buttonMap[4] = b3 < 0 ? 2 : b3;
}

void CInputDevice::LoadMode(i32 row, bool useAltSpeed) {
    if (row < 0 || row >= kInputModeCount) return;
    m_mode = kInputModeTable[row];
    if (useAltSpeed && m_mode.altSpeed != 0) {
        // m_mode is a copy, so the table row keeps its own speed and radius.
        m_mode.speed = m_mode.altSpeed;
        m_mode.radius = m_mode.altSpeed;
    }
    if (m_mode.innerClip != 0) {
        m_clip = RECT{20, 20, 620, 460};
    } else {
        m_clip = RECT{0, 0, host::kScreenWidth, host::kScreenHeight};
    }
    // Has to follow the choice above: row 23 also sets innerClip and would otherwise keep the
    // inner clip.
    if (row == kSpecialClipRow) m_clip = RECT{0, 0, 448, 400};
}

// The position is not clipped here. The next ReadDevices pulls it in: x 700 in a row with the
// inner clip gives a movement of -80, to 620.
void CInputDevice::SetMode(i32 row, i32 x, i32 y, bool useAltSpeed) {
    LoadMode(row, useAltSpeed);
    SetCursor(x, y);
}

void CInputDevice::SetCursor(i32 x, i32 y) {
    m_cursorX = x;
    m_cursorY = y;
}

void CInputDevice::SetLocked(bool on) { m_locked = on ? 1 : 0; }

// The movement is built in a fixed order: mouse, circle, keys and joystick, clip, lock. Keys come
// after the circle, so a key step can leave the circle but not the clip.
InputSample CInputDevice::ReadDevices(const POINT* anchor) {
    InputSample s;

    // A lost device reads as all keys and buttons up and no movement; the
    // host takes it back by itself once the window has the focus again.
    u8 keys[256] = {};
    if (m_keyboard == nullptr || !m_keyboard->ReadKeyboard(keys)) std::memset(keys, 0, sizeof keys);

    i32 mouseX = 0;
    i32 mouseY = 0;
    u8 mouseButtons[4] = {};
    if (m_mouse == nullptr || !m_mouse->ReadMouse(&mouseX, &mouseY, mouseButtons)) {
        mouseX = 0;
        mouseY = 0;
        std::memset(mouseButtons, 0, sizeof mouseButtons);
    }
    // Limited before the shift, so with the table's largest shift of 2 the movement stays within
    // 4096 * 4 = 16384.
    mouseX = std::clamp(mouseX, -kMouseMoveLimit, kMouseMoveLimit);
    mouseY = std::clamp(mouseY, -kMouseMoveLimit, kMouseMoveLimit);

    i32 joyX = 0;
    i32 joyY = 0;
    u8 joyButtons[16] = {};
    if (m_joystick == nullptr || !m_joystick->ReadJoystick(&joyX, &joyY, joyButtons)) {
        joyX = 0;
        joyY = 0;
        std::memset(joyButtons, 0, sizeof joyButtons);
    } else {
        joyX = ScaleJoystickAxis(joyX);
        joyY = ScaleJoystickAxis(joyY);
    }

    s.button1 = (Down(keys[kScanC]) || ButtonDown(joyButtons, 16, m_buttonMap[2]) ||
                 ButtonDown(mouseButtons, 4, m_buttonMap[0]))
                    ? 1
                    : 0;
    s.button2 =
        (Down(keys[kScanX]) || Down(keys[kScanV]) || ButtonDown(joyButtons, 16, m_buttonMap[3]) ||
         ButtonDown(mouseButtons, 4, m_buttonMap[1]))
            ? 1
            : 0;
    s.button3 =
        (Down(keys[kScanZ]) || Down(keys[kScanB]) || ButtonDown(joyButtons, 16, m_buttonMap[4]))
            ? 1
            : 0;

    // Button 3 presses both buttons, one frame late and together.
    if (s.button3) {
        // On the first frame m_prevButton3 is 0, so a button 1 or 2 already held reads as up for
        // that frame. Poll then reports a release, followed by a press of both.
        s.button1 = m_prevButton3;
        s.button2 = m_prevButton3;
    }
    // Comes after the button 3 rule, so the lock hides that as well. button3 and key stay in the
    // sample, so Poll goes on tracking them while locked.
    if (m_locked) {
        s.button1 = 0;
        s.button2 = 0;
    }

    if (m_mode.mouseMove) {
        s.dx = Shl(mouseX, m_mode.mouseShift);
        s.dy = Shl(mouseY, m_mode.mouseShift);
    }
    if (m_mode.radius != 0 && anchor != nullptr) {
        // The offset from the anchor at which the mouse movement would leave the cursor.
        const i32 rx = WrapSub(WrapAdd(m_cursorX, s.dx), anchor->x);
        const i32 ry = WrapSub(WrapAdd(m_cursorY, s.dy), anchor->y);
        // Squared in 64 bits, because the square of a 32-bit offset may not fit 32 bits. A cursor
        // exactly on the circle is left alone.
        const i64 distance2 = i64{rx} * rx + i64{ry} * ry;
        const i64 radius = m_mode.radius;
        if (distance2 > radius * radius) {
            // k is a scaled reciprocal of the offset's length, and the shift by 12 takes the scale
            // out again. Whole numbers can land short of the radius: radius 32, offset (100, 0)
            // and k = 40 give 128000 >> 12 = 31.
            const i32 k = InverseLength(rx, ry);
            const i32 r = m_mode.radius;
            // Turns the point on the circle back into a movement from the present cursor, the form
            // the later steps expect.
            s.dx = WrapAdd(WrapSub(Sar(WrapMul(WrapMul(r, k), rx), 12), m_cursorX), anchor->x);
            s.dy = WrapAdd(WrapSub(Sar(WrapMul(WrapMul(r, k), ry), 12), m_cursorY), anchor->y);
        }
    }

    if (m_mode.keyMove) {
        i32 jx = joyX;
        i32 jy = joyY;
        // A key counts as a full stick deflection and is added to the stick: Right against a stick
        // held fully left gives 0, against a half-left stick it still gives right. Left beats
        // Right and Up beats Down.
        if (Down(keys[kScanLeft])) {
            jx -= kAxisFull;
        } else if (Down(keys[kScanRight])) {
            jx += kAxisFull;
        }
        if (Down(keys[kScanUp])) {
            jy -= kAxisFull;
        } else if (Down(keys[kScanDown])) {
            jy += kAxisFull;
        }
        i32 v = m_mode.speed;
        // Integer x1.5: speed 5 becomes 5 + 2 = 7.
        if (m_mode.straightBoost && (jx == 0 || jy == 0)) v += v >> 1;
        jx = SignedStep(jx, v);
        jy = SignedStep(jy, v);
        // Set even when the step below is withheld, so a one-step row stays quiet until a frame
        // with no direction at all. Changing from Right to Up without such a frame gives no step.
        s.moved = (jx != 0 || jy != 0) ? 1 : 0;
        if (!(m_mode.oneStep && m_prevMoved)) {
            s.dx = WrapAdd(s.dx, jx);
            s.dy = WrapAdd(s.dy, jy);
        }
    }

    // The clip is inclusive on all four sides.
    const i32 nx =
        std::clamp(WrapAdd(m_cursorX, s.dx), m_clip.left, std::max(m_clip.left, m_clip.right));
    // std::clamp needs its upper bound to be no less than its lower one; std::max ensures that
    // even for an inverted clip.
    const i32 ny =
        std::clamp(WrapAdd(m_cursorY, s.dy), m_clip.top, std::max(m_clip.top, m_clip.bottom));
    // Records the movement that is left after clipping, so dx and dy agree with the cursor
    // position.
    s.dx = WrapSub(nx, m_cursorX);
    s.dy = WrapSub(ny, m_cursorY);

    // Comes after the clip, so a locked cursor is not pulled in either.
    if (m_locked) {
        s.dx = 0;
        s.dy = 0;
    }

    // Joystick buttons give way to the highest one down, and any key in the
    // table to a joystick button.
    u8 key = 0;
    for (int n = 0; n < 16; ++n) {
        if (Down(joyButtons[n])) key = static_cast<u8>(kKeyJoyButton0 + n);
    }
    s.key = TableKey(keys, key);
    return s;
}

// The devices are read even during a replay, because buttons and key still come from them. Call it
// once a frame: each call takes the edges and moves the cursor.
void CInputDevice::Poll(PadState* out, const POINT* anchor, const PadState* replay) {
    const InputSample s = ReadDevices(anchor);
    // Chosen after ReadDevices has clipped its own movement, so the replayed one goes to the
    // cursor as recorded.
    const i32 dx = replay != nullptr ? replay->dx : s.dx;
    const i32 dy = replay != nullptr ? replay->dy : s.dy;

    out->button1 = s.button1;
    out->button2 = s.button2;
    // Edges compare with the previous frame, so they must be worked out before the m_prev fields
    // are overwritten below.
    out->pressed1 = (s.button1 && !m_prevButton1) ? 1 : 0;
    out->pressed2 = (s.button2 && !m_prevButton2) ? 1 : 0;
    out->released1 = (!s.button1 && m_prevButton1) ? 1 : 0;
    out->released2 = (!s.button2 && m_prevButton2) ? 1 : 0;
    out->cursorX = WrapAdd(m_cursorX, dx);
    out->cursorY = WrapAdd(m_cursorY, dy);
    out->dx = dx;
    out->dy = dy;
    // A key is reported only if the previous read had none; going from Space straight to Escape
    // reports nothing.
    out->key = m_prevKey == 0 ? s.key : 0;

    m_prevButton1 = s.button1;
    m_prevButton2 = s.button2;
    m_cursorX = WrapAdd(m_cursorX, dx);
    m_cursorY = WrapAdd(m_cursorY, dy);
    m_prevMoved = s.moved;
    m_prevButton3 = s.button3;
    // Stores the key that was read, not out->key. Storing the reported 0 would make a held key
    // report again every other frame.
    m_prevKey = s.key;
}

void CInputDevice::PollKeys(PadState* out) {
    u8 keys[256] = {};
    if (m_keyboard == nullptr || !m_keyboard->ReadKeyboard(keys)) std::memset(keys, 0, sizeof keys);
    // Starts from 0, so joystick buttons are left out and m_prevKey drops them. One still held
    // when Poll resumes can be reported as new.
    const u8 key = TableKey(keys, 0);
    out->key = m_prevKey == 0 ? key : 0;
    m_prevKey = key;
}

// Drops the borrowed pointers and keeps the cursor, mode, button map and previous state. Later
// reads give untouched devices until Create and the Init calls run again.
void CInputDevice::Shutdown() {
    m_mouse = nullptr;
    m_keyboard = nullptr;
    m_joystick = nullptr;
    m_directInput = nullptr;
}

void CInputDevice::JoystickName(char* buffer, i32 length) const {
    if (buffer == nullptr || length <= 0) return;
    const bool present = m_joystick != nullptr && m_joystick->JoystickPresent();
    const char* name = present ? "Joystick" : "NoBinding.";
    // Leaves room for the terminator: a buffer of 4 receives "NoB" and the zero byte.
    const size_t n = std::min(std::strlen(name), static_cast<size_t>(length - 1));
    std::memcpy(buffer, name, n);
    buffer[n] = '\0';
}
