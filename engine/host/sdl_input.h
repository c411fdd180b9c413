#pragma once
// Keyboard, relative mouse and the first joystick through SDL. The host's
// event pump hands every event to HandleEvent; the reads return the state
// those events built, so a key held across reads stays down and a repeat
// does nothing. A key or button that went down since the last read reads as
// down once even when it is up again: a tap shorter than a frame, whose press
// and release arrive between two reads, is not lost. Mouse movement is the sum of the motion
// events' relative counts (the host puts SDL's mouse into relative mode while the cursor is
// hidden). Without the focus every read reports the device as lost and all
// state is dropped.
#include <SDL.h>

#include <array>

#include "engine/host/host.h"

namespace host {

// The game's scan code for an SDL scancode (0: a key the game does not know).
u8 GameScanCode(SDL_Scancode code);

class SdlInput : public Input {
  public:
    // Starts SDL's joystick service and takes the first attached joystick.
    SdlInput();
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    bool ReadKeyboard(u8* state256) override;
    bool ReadMouse(i32* dx, i32* dy, u8* buttons4) override;
    bool JoystickPresent() override { return m_joystick != nullptr; }
    bool ReadJoystick(i32* x, i32* y, u8* buttons16) override;
    // Events the host passes on (keys, mouse, focus, joysticks added and removed).
    void HandleEvent(const SDL_Event& event);

    bool HasFocus() const { return m_focused; }

  private:
    void DropState();
    void OpenFirstJoystick();
    void CloseJoystick();

    bool m_joystickService = false;
    bool m_focused = true;
    std::array<u8, 256> m_keys{};
    std::array<u8, 256> m_keysPressed{};  // went down since the last read
    i32 m_mouseDx = 0;                    // summed since the last read
    i32 m_mouseDy = 0;
    std::array<u8, 4> m_mouseButtons{};
    std::array<u8, 4> m_buttonsPressed{};  // went down since the last read
    SDL_Joystick* m_joystick = nullptr;
    SDL_JoystickID m_joystickId = -1;
};

}  // namespace host
