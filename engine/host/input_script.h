#pragma once
// Scripted input for the headless host: raw device events by frame, read
// from a text file for runs without a display. One event a line:
//     <frame> key <scan code> down|up
//     <frame> mouse <dx> <dy>
//     <frame> button <n> down|up
// Blank lines and lines starting with '#' are skipped. The frame is the
// number of the frame wait (from 0) after which the event takes effect,
// before the frame's input is read.
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "engine/host/headless_input.h"

namespace host {

struct InputEvent {
    enum Kind : u8 { kKey, kMouse, kButton };
    u64 frame = 0;
    Kind kind = kKey;
    i32 a = 0;  // scan code, dx or button number
    i32 b = 0;  // dy
    bool down = false;
};

class InputScript {
  public:
    // Reads the events of a text; false at the first malformed line, with
    // "line N: reason" in error (the events read so far are dropped).
    bool Parse(const std::string& text, std::string& error);
    // The same for a file; an unreadable file is an error too.
    bool Load(const std::string& path, std::string& error);
    void Add(const InputEvent& event);
    // Applies every event due by this frame that has not been applied, in
    // frame order and, within a frame, in the order given.
    void Apply(u64 frame, HeadlessInput& input);

    const std::vector<InputEvent>& Events() const { return m_events; }

  private:
    std::vector<InputEvent> m_events;
    std::size_t m_next = 0;
};

}  // namespace host
