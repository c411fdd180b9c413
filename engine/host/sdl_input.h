#pragma once
// Keyboard, relative mouse and the first joystick through SDL.
#include <SDL.h>

#include "engine/host/host.h"

namespace host {

class SdlInput : public Input {
public:
    SdlInput() = default;
    ~SdlInput() override = default;
    bool ReadKeyboard(u8* state256) override;
    bool ReadMouse(i32* dx, i32* dy, u8* buttons4) override;
    bool JoystickPresent() override { return false; }
    bool ReadJoystick(i32* x, i32* y, u8* buttons16) override;
    // Events the host passes on (focus, devices added and removed).
    void HandleEvent(const SDL_Event& event);
};

}  // namespace host
