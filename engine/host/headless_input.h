#pragma once
// Input without devices: raw states fed from a script by tests and by the
// headless program.
#include <array>

#include "engine/host/host.h"

namespace host {

class HeadlessInput : public Input {
  public:
    bool ReadKeyboard(u8* state256) override;
    bool ReadMouse(i32* dx, i32* dy, u8* buttons4) override;
    bool JoystickPresent() override { return m_joystickPresent; }
    bool ReadJoystick(i32* x, i32* y, u8* buttons16) override;

    // Script helpers: a key by its scan code, movement added to the sum, a
    // mouse or joystick button by number, and everything released.
    void SetKey(u8 scanCode, bool down) { m_keys[scanCode] = down ? 0x80 : 0; }
    void MoveMouse(i32 dx, i32 dy) {
        m_mouseDx += dx;
        m_mouseDy += dy;
    }
    void SetMouseButton(int n, bool down) { m_mouseButtons.at(n) = down ? 0x80 : 0; }
    void SetJoyButton(int n, bool down) { m_joyButtons.at(n) = down ? 0x80 : 0; }
    void ReleaseAll();

    bool m_lost = false;
    std::array<u8, 256> m_keys{};
    i32 m_mouseDx = 0;  // summed movement, cleared by each read
    i32 m_mouseDy = 0;
    std::array<u8, 4> m_mouseButtons{};
    bool m_joystickPresent = false;
    i32 m_joyX = 0;
    i32 m_joyY = 0;
    std::array<u8, 16> m_joyButtons{};
};

}  // namespace host
