#include "engine/host/sdl_input.h"

namespace host {

bool SdlInput::ReadKeyboard(u8* state256) {
    for (int i = 0; i < 256; ++i) state256[i] = 0;
    return true;
}

bool SdlInput::ReadMouse(i32* dx, i32* dy, u8* buttons4) {
    *dx = 0;
    *dy = 0;
    for (int i = 0; i < 4; ++i) buttons4[i] = 0;
    return true;
}

bool SdlInput::ReadJoystick(i32* x, i32* y, u8* buttons16) {
    (void)x;
    (void)y;
    (void)buttons16;
    return false;
}

void SdlInput::HandleEvent(const SDL_Event& event) { (void)event; }

}  // namespace host
