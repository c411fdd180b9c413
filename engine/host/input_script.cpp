/*
 * Turns script text into events and plays them into a HeadlessInput frame by frame. Load hands a
 * file's text to Parse, which checks every line before passing the events to Add. Add keeps the
 * waiting events in frame order, and Apply works through them. Both rely on m_next, the index of
 * the first event not yet applied, which never moves back.
 */
#include "engine/host/input_script.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace host {

namespace {

// The whole word must be the number: from_chars stops at the x of "4x", so the end test refuses
// it. It also refuses a minus sign for an unsigned type and a value too large for T.
template <typename T>
bool ReadNumber(const std::string& word, T& out) {
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, out);
    return result.ec == std::errc() && result.ptr == end;
}

bool ReadDirection(const std::string& word, bool& down) {
    if (word == "down") {
        down = true;
        return true;
    }
    if (word == "up") {
        down = false;
        return true;
    }
    return false;
}

// One line's event; the reason when it is malformed.
bool ParseLine(const std::string& line, InputEvent& event, std::string& reason) {
    std::istringstream in(line);
    std::vector<std::string> words;
    // Splitting at white space also drops a carriage return at the end of the line.
    for (std::string word; in >> word;) words.push_back(word);
    if (words.size() < 2 || !ReadNumber(words[0], event.frame)) {
        reason = "expected <frame> key|mouse|button ...";
        return false;
    }
    const std::string& kind = words[1];
    if (kind == "key" || kind == "button") {
        event.kind = kind == "key" ? InputEvent::kKey : InputEvent::kButton;
        // The highest indexes of HeadlessInput's key and mouse button arrays. Checking here means
        // that Apply's cast to u8 loses nothing for parsed events.
        const i32 limit = kind == "key" ? 255 : 3;
        if (words.size() != 4 || !ReadNumber(words[2], event.a) || event.a < 0 || event.a > limit ||
            !ReadDirection(words[3], event.down)) {
            reason = kind == "key" ? "expected key <scan code 0..255> down|up"
                                   : "expected button <0..3> down|up";
            return false;
        }
        return true;
    }
    if (kind == "mouse") {
        event.kind = InputEvent::kMouse;
        if (words.size() != 4 || !ReadNumber(words[2], event.a) || !ReadNumber(words[3], event.b)) {
            reason = "expected mouse <dx> <dy>";
            return false;
        }
        return true;
    }
    reason = "unknown event '" + kind + "'";
    return false;
}

}  // namespace

bool InputScript::Parse(const std::string& text, std::string& error) {
    // Events gather here until the whole text has parsed, so a bad line leaves the script as it
    // was.
    std::vector<InputEvent> events;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Counted before the skip below, so reported numbers match the lines of the text.
        ++number;
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        InputEvent event;
        std::string reason;
        if (!ParseLine(line, event, reason)) {
            error = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
        events.push_back(event);
    }
    for (const InputEvent& e : events) Add(e);
    return true;
}

bool InputScript::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), error);
}

// The search starts at m_next, so applied events stay put and an event for a frame already passed
// still runs at the next Apply. With frames 5, 5 and 8 waiting, a new event for 5 goes just before
// the 8.
void InputScript::Add(const InputEvent& event) {
    // Kept in frame order; an event goes after those of its own frame.
    const auto at = std::upper_bound(
        m_events.begin() + static_cast<std::ptrdiff_t>(m_next), m_events.end(), event,
        [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
    m_events.insert(at, event);
}

void InputScript::Apply(u64 frame, HeadlessInput& input) {
    // A key that goes down and up within one call ends released, so a read afterwards does not see
    // the press.
    for (; m_next < m_events.size() && m_events[m_next].frame <= frame; ++m_next) {
        const InputEvent& e = m_events[m_next];
        switch (e.kind) {
            case InputEvent::kKey:
                input.SetKey(static_cast<u8>(e.a), e.down);
                break;
            case InputEvent::kMouse:
                input.MoveMouse(e.a, e.b);
                break;
            case InputEvent::kButton:
                input.SetMouseButton(e.a, e.down);
                break;
        }
    }
}

}  // namespace host
