/*
 * Runs one whole game mode on the headless host and theWorld. The constructor sets up a fresh
 * world, the host, the folder, the archive and the devices in that order, then a frame whose two
 * callbacks feed in the scripted input and collect the world digests. Enter, Run and Leave call
 * the handlers of the frame's current mode and share the ended flag. The world and the host are
 * global, so two rigs must not live at once: destroying one clears both under the other.
 */
#include "tests/support/game_mode_fixture.h"

#include <utility>

#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/platform/picture_paths.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/fixture_failure.h"
#include "tests/support/fresh_world_state.h"
#include "tests/support/front_end_data.h"
#include "tests/support/kgd_writer.h"
#include "tests/support/script_writer.h"
#include "world/objects/world_digest.h"

namespace fixtures {

namespace {

constexpr u16 kSampleEntries[] = {21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                                  31, 32, 33, 34, 35, 37, 38, 39, 40, 44};
constexpr u16 kFirstScript = 45;
constexpr u16 kLastScript = 76;

}  // namespace

std::vector<u8> GameModeRig::Sample() { return std::vector<u8>(32, 0); }

std::map<u16, std::vector<u8>> GameModeRig::DefaultEntries() {
    std::map<u16, std::vector<u8>> entries;
    for (const u16 id : kSampleEntries) entries[id] = Sample();
    for (u16 id = kFirstScript; id <= kLastScript; ++id)
        entries[id] = scriptfile::ScriptWriter().End(kDefaultScriptFrames).Bytes();
    return entries;
}

GameModeRig::GameModeRig(const std::map<u16, std::vector<u8>>& entries) {
    MakeFreshWorld();
    auto made = std::make_unique<host::HeadlessHost>();
    // Taken before the move: SetHost gets the ownership, while the rig still needs the headless
    // type to reach its input.
    m_host = made.get();
    host::SetHost(std::move(made));
    // The tables are the same every time and nothing changes them: built
    // once a process (a fuzz target makes a rig an input).
    static const bool tables = BuildMathTables();
    (void)tables;

    m_folder = std::make_unique<ScratchFolder>(ScratchFolder::kOnlySearchFolder);
    // Palette 2, the dimmed one, at half the brightness.
    m_folder->Write(ResourceString(1), MakeBmpPalette(GreyRamp(1)));
    m_folder->Write(ResourceString(2), MakeBmpPalette(GreyRamp(2)));
    m_entryBytes = DefaultEntries();
    // Lays the test's entries over the defaults and builds the archive before a device opens.
    SetEntries(entries);

    CGameWorld& w = theWorld;
    w.m_options.Assign(kDefaultOptions);
    w.m_settings.Assign(kDefaultSettings);
    w.m_screen.Init(nullptr, false);
    w.m_sound.Init();
    w.m_timer.Init(4);
    w.m_input.Create();
    w.m_input.InitMouse(-1, -1);
    w.m_input.InitKeyboard();
    w.m_input.InitJoystick();

    m_frame = std::make_unique<CMainFrame>(nullptr);
    // Both callbacks capture this, so the rig must outlive the frame and stay at its address.
    m_frame->m_onFrameWaited = [this](u64 wait) { m_script.Apply(wait, m_host->m_input); };
    m_frame->m_onLogicFrame = [this] { m_digests.push_back(WorldDigest()); };
}

// The frame goes first because its callbacks point into the rig; the devices shut down while the
// host is still installed, and the host goes last.
GameModeRig::~GameModeRig() {
    CGameWorld& w = theWorld;
    m_frame.reset();
    w.m_timer.Shutdown();
    w.m_music.Shutdown();
    w.m_sound.Shutdown();
    w.m_input.Shutdown();
    w.m_screen.Shutdown();
    MakeFreshWorld();
    m_entries.reset();
    m_folder.reset();
    host::SetHost(nullptr);
}

// Merges into the kept map, so entries from earlier calls survive, then rebuilds the archive from
// the whole map.
void GameModeRig::SetEntries(const std::map<u16, std::vector<u8>>& entries) {
    for (const auto& [id, bytes] : entries) m_entryBytes[id] = bytes;
    // Destroys the old archive before the new one is constructed; a plain assignment would do it
    // the other way round.
    m_entries.reset();
    m_entries = std::make_unique<ScopedResourceEntries>(m_entryBytes);
}

void GameModeRig::UseFrontEndData(const std::map<u16, std::vector<u8>>& except) {
    for (const FrontEndPicture& p : FrontEndPictures())
        m_folder->Write(ResourceString(p.id), FrontEndPictureFile(p.id));
    std::map<u16, std::vector<u8>> entries = FrontEndEntries();
    // Laid over the front end's entries first, so a test's bytes win for a shared id and the
    // archive is rebuilt only once.
    for (const auto& [id, bytes] : except) entries[id] = bytes;
    SetEntries(entries);
}

bool GameModeRig::WritePicture(u32 id, int width, int height, u8 fill) {
    return WritePicture(id, width, height, [fill](int, int) { return fill; });
}

bool GameModeRig::WritePicture(u32 id, int width, int height,
                               const std::function<u8(int x, int y)>& pixel) {
    const char* path = ResourceString(id);
    // An id without a path writes nothing.
    if (path == nullptr) return false;
    std::vector<u8> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(pixel(x, y));
    return m_folder->Write(path, MakeKgd(width, height, pixels));
}

void GameModeRig::Script(const std::string& text) {
    std::string error;
    host::InputScript parsed;
    // Parsed into a local script, so a faulty text adds none of its events to the rig's.
    if (!parsed.Parse(text, error)) {
        ReportFixtureFailure(("input script: " + error).c_str());
        return;
    }
    for (const host::InputEvent& e : parsed.Events()) m_script.Add(e);
}

void GameModeRig::At(u64 wait, const host::InputEvent& event) {
    host::InputEvent e = event;
    // The wait given here replaces whatever frame the event carried.
    e.frame = wait;
    m_script.Add(e);
}

void GameModeRig::KeyAt(u64 wait, u8 scanCode, bool down) {
    At(wait, {wait, host::InputEvent::kKey, scanCode, 0, down});
}

void GameModeRig::ButtonAt(u64 wait, int button, bool down) {
    At(wait, {wait, host::InputEvent::kButton, button, 0, down});
}

void GameModeRig::MouseAt(u64 wait, i32 dx, i32 dy) {
    At(wait, {wait, host::InputEvent::kMouse, dx, dy, false});
}

// TapKey(5, k) presses at wait 5 and releases at wait 6.
void GameModeRig::TapKey(u64 wait, u8 scanCode) {
    KeyAt(wait, scanCode, true);
    KeyAt(wait + 1, scanCode, false);
}

void GameModeRig::TapButton(u64 wait, int button) {
    ButtonAt(wait, button, true);
    ButtonAt(wait + 1, button, false);
}

bool GameModeRig::Enter(i32 mode) {
    CGameWorld& w = theWorld;
    m_frame->m_mode = mode;
    // Read from the options now, so a test must set key control and practice before Enter.
    w.m_records.SetMode(w.m_options.Test(kOptKeyControl) ? 1 : 0,
                        w.m_options.Test(kOptPractice) ? 1 : 0);
    w.m_requests.Assign(0);
    m_ended = false;
    const ModeHandlers* handlers = m_frame->Handlers(mode);
    if (handlers == nullptr || !handlers->enter) {
        ReportFixtureFailure(("mode " + std::to_string(mode) + " has no Enter").c_str());
        // Marks the mode as ended, so a following Run takes no steps.
        m_ended = true;
        return false;
    }
    const bool entered = handlers->enter(*m_frame);
    m_ended = !entered;
    return entered;
}

int GameModeRig::Run(int n) {
    // Looked up once: a step that changes m_mode does not switch handlers within this call.
    const ModeHandlers* handlers = m_frame->Handlers(m_frame->m_mode);
    int steps = 0;
    while (steps < n && !m_ended && handlers != nullptr && handlers->step) {
        ++steps;
        // The step that ends the mode is counted: if the third returns false, Run(10) gives 3 and
        // another Run gives 0.
        if (!handlers->step(*m_frame)) m_ended = true;
    }
    return steps;
}

void GameModeRig::Leave() {
    const ModeHandlers* handlers = m_frame->Handlers(m_frame->m_mode);
    if (handlers != nullptr && handlers->leave) handlers->leave(*m_frame);
}

// Leave runs even when Enter failed, and the mode is read after it, so a change made by the leave
// handler shows in the result.
i32 GameModeRig::RunMode(i32 mode, int maxFrames) {
    if (Enter(mode)) Run(maxFrames);
    Leave();
    return m_frame->m_mode;
}

}  // namespace fixtures
