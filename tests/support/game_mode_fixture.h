#pragma once
// A whole mode on the headless host: theWorld with its screen, sound, timer
// and input open on a fresh headless host, a CMainFrame on the world's own
// devices, a scratch folder (the only search folder) with palettes 1 and 2, a
// small resource archive (a sample for every sound slot of the play modes and
// short scripts for the sequences), scripted input by frame wait, and steps
// to enter a mode, run n of its frames and leave it. The world digest after
// every logic frame is kept.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/main_frame.h"
#include "engine/host/headless_host.h"
#include "engine/host/input_script.h"
#include "tests/support/record_writer.h"
#include "tests/support/scratch_folder.h"

namespace fixtures {

// The script every id of the archive holds unless the test gives its own:
// nothing but its end at this frame.
inline constexpr u16 kDefaultScriptFrames = 600;

class GameModeRig {
  public:
    // entries: archive entries put in place of (or beside) the defaults; an
    // empty vector makes the entry missing.
    explicit GameModeRig(const std::map<u16, std::vector<u8>>& entries = {});
    ~GameModeRig();
    GameModeRig(const GameModeRig&) = delete;
    GameModeRig& operator=(const GameModeRig&) = delete;

    // The default archive: samples for the slots, the scripts of every
    // sequence (ids 45..75, 80..99) ending at kDefaultScriptFrames.
    static std::map<u16, std::vector<u8>> DefaultEntries();
    // A sample entry's bytes (a short constant tone).
    static std::vector<u8> Sample();

    // Replaces archive entries (the others stay).
    void SetEntries(const std::map<u16, std::vector<u8>>& entries);
    // Writes a picture file for picture id (its path in the folder) of the
    // size, every pixel `fill`.
    bool WritePicture(u32 id, int width, int height, u8 fill);
    bool WritePicture(u32 id, int width, int height, const std::function<u8(int x, int y)>& pixel);

    // The front end's pictures, palettes and entries (front_end_data.h); the
    // archive entries given in `except` stay as they are.
    void UseFrontEndData(const std::map<u16, std::vector<u8>>& except = {});

    // Input events by frame wait (the number of the wait, from 0, after which
    // they take effect); `text` in the KOLVAREN_INPUT form.
    void Script(const std::string& text);
    void At(u64 wait, const host::InputEvent& event);
    void KeyAt(u64 wait, u8 scanCode, bool down);
    void ButtonAt(u64 wait, int button, bool down);
    void MouseAt(u64 wait, i32 dx, i32 dy);
    // A key pressed at one wait and released at the next.
    void TapKey(u64 wait, u8 scanCode);
    void TapButton(u64 wait, int button);

    // What the mode driver does for one mode, in pieces: the record table's
    // mode and cleared requests, then Enter; Step; Leave.
    bool Enter(i32 mode);
    // Runs up to n Steps; stops after the first that returns false. The
    // number of Steps run.
    int Run(int n);
    // True once a Step returned false (the mode has ended).
    bool Ended() const { return m_ended; }
    void Leave();
    // Enter, up to maxFrames Steps, Leave; the next mode.
    i32 RunMode(i32 mode, int maxFrames);

    CMainFrame& Frame() { return *m_frame; }
    host::HeadlessHost& Host() { return *m_host; }
    host::HeadlessInput& Input() { return m_host->m_input; }
    ScratchFolder& Folder() { return *m_folder; }
    // The world digest after each logic frame since the rig was made.
    const std::vector<u64>& Digests() const { return m_digests; }

  private:
    host::HeadlessHost* m_host = nullptr;
    std::unique_ptr<ScratchFolder> m_folder;
    std::map<u16, std::vector<u8>> m_entryBytes;
    std::unique_ptr<ScopedResourceEntries> m_entries;
    std::unique_ptr<CMainFrame> m_frame;
    host::InputScript m_script;
    std::vector<u64> m_digests;
    bool m_ended = false;
};

}  // namespace fixtures
