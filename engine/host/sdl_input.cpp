/*
 * Turns SDL's input into the byte arrays and motion sums that the game polls. HandleEvent keeps
 * what is held now, what was pressed since the last read, and the summed mouse motion;
 * ReadKeyboard and ReadMouse hand these over and clear the presses and the motion. The joystick
 * goes another way: events open and close it, while its axes and buttons are fetched at the read.
 * Without focus, key and mouse events are dropped and the reads return false. Nothing here takes a
 * lock, so events and reads belong on one thread.
 */
#include "engine/host/sdl_input.h"

#include <algorithm>

namespace host {

namespace {

// One row of the key list. Two SDL keys may share a game code, as both backslash keys do with
// 0x2B, so the list cannot be turned round to find the SDL key.
struct ScanPair {
    SDL_Scancode sdl;
    u8 game;
};

// SDL's scancodes (USB usage numbers) to the game's keyboard scan codes (the
// classic PC set-1 numbers, with 0x80 added for the extended keys).
constexpr ScanPair kScanPairs[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_F13, 0x64},
    {SDL_SCANCODE_F14, 0x65},
    {SDL_SCANCODE_F15, 0x66},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70},  // katakana / hiragana
    {SDL_SCANCODE_INTERNATIONAL1, 0x73},  // ro
    {SDL_SCANCODE_INTERNATIONAL4, 0x79},  // convert
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B},  // no convert
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D},  // yen
    {SDL_SCANCODE_KP_EQUALS, 0x8D},
    {SDL_SCANCODE_KP_ENTER, 0x9C},
    {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7},
    {SDL_SCANCODE_RALT, 0xB8},
    {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7},
    {SDL_SCANCODE_UP, 0xC8},
    {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD},
    {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0},
    {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB},
    {SDL_SCANCODE_RGUI, 0xDC},
    {SDL_SCANCODE_APPLICATION, 0xDD},
};

// Spreads the list into an array indexed by SDL scancode, making a lookup one read instead of a
// search. Keys not in the list stay 0, which no row uses, so 0 can mean "no game key".
struct ScanTable {
    std::array<u8, SDL_NUM_SCANCODES> codes{};
    constexpr ScanTable() {
        for (const ScanPair& p : kScanPairs) codes[p.sdl] = p.game;
    }
};
// Being constexpr, the table is filled at compile time and is ready before any constructor runs.
constexpr ScanTable kScanTable;

// Mouse buttons in the game's order: 0 left, 1 right, 2 middle, 3 the first extra.
int GameMouseButton(u8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_X1:
            return 3;
        default:
            // Further buttons have no place in the game's four; HandleEvent skips a negative index
            // instead of writing outside the arrays.
            return -1;
    }
}

// ReadJoystick writes exactly this many bytes, whatever the device has.
constexpr int kJoystickButtons = 16;

}  // namespace

// The range check comes first because the code is used directly as an array index. Both an unknown
// key and one out of range give 0.
u8 GameScanCode(SDL_Scancode code) {
    if (code < 0 || code >= SDL_NUM_SCANCODES) return 0;
    return kScanTable.codes[code];
}

// A failed start is not an error: m_joystickService stays false, no joystick is opened, and
// keyboard and mouse work as usual. A successful start is paired with one quit in the destructor.
SdlInput::SdlInput() {
    m_joystickService = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    if (m_joystickService) OpenFirstJoystick();
}

SdlInput::~SdlInput() {
    // After SDL_Quit the joystick is gone already and must not be touched.
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0) return;
    // The joystick has to be closed while its subsystem still runs, so this comes before the quit.
    CloseJoystick();
    if (m_joystickService) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

// Forgets held keys and buttons, presses not yet read, and motion. The joystick needs nothing
// here, as its state is not stored.
void SdlInput::DropState() {
    m_keys.fill(0);
    m_keysPressed.fill(0);
    m_mouseButtons.fill(0);
    m_buttonsPressed.fill(0);
    m_mouseDx = 0;
    m_mouseDy = 0;
}

// Takes the first device that opens and passes over those that fail. With one open already it does
// nothing, so a call for every added device is harmless.
void SdlInput::OpenFirstJoystick() {
    if (!m_joystickService || m_joystick != nullptr) return;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        m_joystick = SDL_JoystickOpen(i);
        if (m_joystick != nullptr) {
            // The index i may shift as devices come and go; the instance id stays with this
            // device, and removal events carry that id.
            m_joystickId = SDL_JoystickInstanceID(m_joystick);
            return;
        }
    }
}

// Works with no joystick open too. The id goes back to -1, which SDL gives to no device.
void SdlInput::CloseJoystick() {
    if (m_joystick != nullptr) SDL_JoystickClose(m_joystick);
    m_joystick = nullptr;
    m_joystickId = -1;
}

void SdlInput::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is dropped: a held key is already marked, and a repeat would count as a
            // new press after a read.
            if (!m_focused || event.key.repeat != 0) break;
            const u8 code = GameScanCode(event.key.keysym.scancode);
            if (code == 0) break;
            const bool down = event.type == SDL_KEYDOWN;
            // The high bit marks a key as down. A release clears it here but leaves m_keysPressed
            // alone, so a quick tap survives until the next read.
            m_keys[code] = down ? 0x80 : 0;
            if (down) m_keysPressed[code] = 0x80;
            break;
        }
        case SDL_MOUSEMOTION:
            if (!m_focused) break;
            // The limit keeps the sum from overflowing when nobody reads for long: at 1048570 a
            // motion of 20 leaves 1048576.
            m_mouseDx = std::clamp(m_mouseDx + event.motion.xrel, -0x100000, 0x100000);
            m_mouseDy = std::clamp(m_mouseDy + event.motion.yrel, -0x100000, 0x100000);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (!m_focused) break;
            const int b = GameMouseButton(event.button.button);
            if (b < 0) break;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // Held state and press are kept apart as for the keys, so a click shorter than a frame
            // is still seen.
            m_mouseButtons[b] = down ? 0x80 : 0;
            if (down) m_buttonsPressed[b] = 0x80;
            break;
        }
        case SDL_WINDOWEVENT:
            // Releases that happen while another window has the focus are ignored above, so a key
            // held at the switch would stay down without this clearing.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                m_focused = false;
                DropState();
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                m_focused = true;
                DropState();
            }
            break;
        case SDL_JOYDEVICEADDED:
            // Has an effect only when no joystick is open; the one in use is never replaced by a
            // newcomer.
            OpenFirstJoystick();
            break;
        case SDL_JOYDEVICEREMOVED:
            // Removal of some other device leaves the open one alone. When it is ours, another
            // attached joystick takes over at once.
            if (m_joystick != nullptr && event.jdevice.which == m_joystickId) {
                CloseJoystick();
                OpenFirstJoystick();
            }
            break;
        default:
            break;
    }
}

// Gives each key as held or pressed since the last read. A key tapped between two reads shows 0x80
// in the first and 0 in the next. On false, state256 is left untouched and the presses are kept.
bool SdlInput::ReadKeyboard(u8* state256) {
    if (!m_focused) return false;
    for (std::size_t i = 0; i < m_keys.size(); ++i) state256[i] = m_keys[i] | m_keysPressed[i];
    m_keysPressed.fill(0);
    return true;
}

bool SdlInput::ReadMouse(i32* dx, i32* dy, u8* buttons4) {
    if (!m_focused) return false;
    *dx = m_mouseDx;
    *dy = m_mouseDy;
    // Motion is handed out once: after sums of 3 and 4, reads give 7 and then 0 if the mouse
    // rests.
    m_mouseDx = 0;
    m_mouseDy = 0;
    for (std::size_t i = 0; i < m_mouseButtons.size(); ++i)
        buttons4[i] = m_mouseButtons[i] | m_buttonsPressed[i];
    m_buttonsPressed.fill(0);
    return true;
}

// Needs both focus and an open joystick; otherwise it returns false and writes nothing.
bool SdlInput::ReadJoystick(i32* x, i32* y, u8* buttons16) {
    if (!m_focused || m_joystick == nullptr) return false;
    // Refreshes SDL's view of the device, so the values are current even if events were not pumped
    // lately. No presses are remembered here, unlike for keys and mouse.
    SDL_JoystickUpdate();
    const int axes = SDL_JoystickNumAxes(m_joystick);
    *x = axes > 0 ? SDL_JoystickGetAxis(m_joystick, 0) : 0;
    *y = axes > 1 ? SDL_JoystickGetAxis(m_joystick, 1) : 0;
    const int buttons = SDL_JoystickNumButtons(m_joystick);
    // Fills all 16 places: a pad with 10 buttons gives 0 for 10 to 15, and buttons beyond the
    // sixteenth are left out.
    for (int i = 0; i < kJoystickButtons; ++i) {
        buttons16[i] = (i < buttons && SDL_JoystickGetButton(m_joystick, i) != 0) ? 0x80 : 0;
    }
    return true;
}

}  // namespace host
