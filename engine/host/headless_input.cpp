/*
 * Copies the scripted state out to the caller. While m_lost is set, all three reads fail and leave
 * the caller's buffers and the summed movement untouched.
 */
#include "engine/host/headless_input.h"

#include <algorithm>

namespace host {

bool HeadlessInput::ReadKeyboard(u8* state256) {
    if (m_lost) return false;
    std::copy(m_keys.begin(), m_keys.end(), state256);
    return true;
}

bool HeadlessInput::ReadMouse(i32* dx, i32* dy, u8* buttons4) {
    if (m_lost) return false;
    *dx = m_mouseDx;
    *dy = m_mouseDy;
    // Keys, buttons and axes are held levels and stay; a second read straight after this one gets
    // 0 movement.
    m_mouseDx = 0;
    m_mouseDy = 0;
    std::copy(m_mouseButtons.begin(), m_mouseButtons.end(), buttons4);
    return true;
}

bool HeadlessInput::ReadJoystick(i32* x, i32* y, u8* buttons16) {
    if (m_lost || !m_joystickPresent) return false;
    *x = m_joyX;
    *y = m_joyY;
    std::copy(m_joyButtons.begin(), m_joyButtons.end(), buttons16);
    return true;
}

void HeadlessInput::ReleaseAll() {
    m_keys.fill(0);
    m_mouseDx = 0;
    m_mouseDy = 0;
    m_mouseButtons.fill(0);
    m_joyX = 0;
    m_joyY = 0;
    m_joyButtons.fill(0);
}

}  // namespace host
