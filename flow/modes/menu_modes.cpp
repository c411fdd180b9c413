// The front end's modes: boot screen, opening, title, records, options,
// practice select and character select. Each is one frame loop around one
// scene object, a system task or an overlay, that does the scene's work and
// ends the mode through a request bit. Enter follows the shape every mode
// shares: palette, slots (each with colour key 0), input row, sounds, the
// world reset, the scene object, the frame timer; Leave stops what the mode
// started, shows two black frames (the boot screen aside), releases the
// slots and picks the next mode.
#include <cstdlib>

#include "enemies/collision_judge.h"
#include "engine/app/game_world.h"
#include "engine/app/main_frame.h"
#include "engine/base/random.h"
#include "engine/data/environment.h"
#include "flow/overlays/overlay_family5f.h"
#include "flow/tasks/front_end_scenes.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_family4f.h"
#include "world/objects/call_trace.h"
#include "world/snapshots/screen_snapshot.h"
#include "world/world_frame.h"

namespace {

constexpr u16 kOpeningFps = 62;
constexpr u32 kSelectSong = 7;

// One slot of a scene: a picture loaded into it, or (picture 0) a blank one.
struct SceneSlot {
    i32 slot;
    u32 picture;
    i32 width;
    i32 height;
};

constexpr SceneSlot kBootSlots[] = {{13, 9, 0, 0}, {2, 0, 640, 480}};
constexpr SceneSlot kOpeningSlots[] = {
    {3, 0, 480, 180},  {4, 0, 256, 256}, {5, 0, 656, 496},  {6, 0, 656, 496},  {7, 0, 240, 240},
    {8, 0, 240, 240},  {9, 0, 240, 240}, {10, 0, 240, 240}, {11, 0, 640, 480}, {12, 0, 640, 480},
    {13, 0, 640, 480}, {2, 0, 640, 480}, {0, 0, 640, 480},
};
constexpr SceneSlot kTitleSlots[] = {{13, 10, 0, 0}};
constexpr SceneSlot kOptionsSlots[] = {{0, 11, 0, 0}, {1, 12, 0, 0}, {2, 13, 0, 0}};
constexpr SceneSlot kPracticeSlots[] = {{13, 43, 0, 0}};
constexpr SceneSlot kPlayerSelectSlots[] = {
    {0, 7, 0, 0}, {1, 8, 0, 0}, {2, 32, 0, 0}, {3, 179, 0, 0}, {4, 180, 0, 0}, {5, 0, 640, 480},
};

// The options backdrop: 7 columns by 8 rows of tiles, 120 x 80 apart.
constexpr i32 kBackdropColumns = 7;
constexpr i32 kBackdropRows = 8;
constexpr i32 kBackdropStepX = 120;
constexpr i32 kBackdropStepY = 80;

// A failure raises kReqPictureFailed; the slots after it are still made, as
// each call stands on its own.
template <std::size_t N>
void MakeSlots(const SceneSlot (&slots)[N]) {
    CScreen& screen = theWorld.m_screen;
    for (const SceneSlot& s : slots) {
        TraceCall(s.picture != 0 ? "screen.LoadSlot" : "screen.CreateSlot");
        const bool made = s.picture != 0 ? screen.LoadSlot(s.slot, s.picture)
                                         : screen.CreateSlot(s.slot, s.width, s.height);
        if (!made || !screen.SetColorKey(s.slot, 0)) theWorld.m_requests.Set(kReqPictureFailed);
    }
}

void SetInputRow(i32 row, i32 x, i32 y) {
    theWorld.m_input.SetMode(row, x, y, false);
    theWorld.m_input.SetLocked(false);
}

void ResetScene() {
    TraceCall("world.ResetWorld");
    ResetWorld(0, 0, 0, 0);
}

void AddTask(TypeId id, i32 param) {
    theWorld.m_taskList.Add(MakeSpawnRecord(0, 0, id, static_cast<u32>(param)));
}

void AddOverlay(TypeId id) { theWorld.m_overlayList.Add(MakeSpawnRecord(0, 0, id, 0)); }

bool NoRequest() { return theWorld.m_requests.m_bits == 0; }

void Poll() {
    TraceCall("input.Poll");
    theWorld.m_input.Poll(&theWorld.m_pad, nullptr, nullptr);
}

void SystemKey() {
    TraceCall("world.HandleSystemKey");
    HandleSystemKey(theWorld.m_pad.key);
}

void DrawBands() {
    TraceCall("bands.Draw");
    theWorld.m_bands.Draw();
}

void MenuWorld() {
    TraceCall("world.UpdateMenuWorld");
    UpdateMenuWorld();
}

void StopMusic() {
    TraceCall("music.Stop");
    theWorld.m_music.Stop();
}

// What every menu mode but the boot screen does last: the timer stops, two
// black frames are shown, the slots go and the next mode is chosen.
void LeaveMenuMode(CMainFrame& frame) {
    frame.StopFrameTimer();
    frame.ShowBlackFrames();
    frame.ReleaseSlots();
    frame.m_mode = CMainFrame::NextModeAfter(frame.m_mode);
}

}  // namespace

// ---- boot screen ----

bool CMainFrame::EnterBoot() {
    CGameWorld& w = theWorld;
    SetScenePalette(1, 0);
    MakeSlots(kBootSlots);
    SetInputRow(0, 0, 0);
    ResetScene();
    AddTask(kTaskBootScreen, w.m_options.Test(kOptPreload) ? 1 : 0);
    StartFrameTimer();
    return NoRequest();
}

bool CMainFrame::StepBoot() {
    // Two waits to a step: the scene runs at 30 steps a second.
    for (int i = 0; i < 2; ++i) {
        TraceCall("frame.WaitFrame");
        WaitFrame();
    }
    TraceCall("frame.PresentFrame");
    PresentFrame();
    Poll();
    PutCursorBack();
    SystemKey();
    DrawBands();
    MenuWorld();
    return NoRequest();
}

void CMainFrame::LeaveBoot() {
    StopFrameTimer();
    ReleaseSlots();
    m_mode = NextModeAfter(m_mode);
}

// ---- opening ----

bool CMainFrame::EnterOpening() {
    SetScenePalette(1, -256);
    MakeSlots(kOpeningSlots);
    SetInputRow(0, 0, 0);
    // The reset closes any movie, so the movie opens after it.
    ResetScene();
    const bool fullScreen =
        GetEnvironmentValue(kEnvChangeDisplay.name, kEnvChangeDisplay.defaultValue) != 0;
    const bool fromFile = fullScreen && GetEnvironmentValue(kEnvOpeningMovie.name,
                                                            kEnvOpeningMovie.defaultValue) == 0;
    TraceCall(fromFile ? "movie.OpenFile" : "movie.OpenResource");
    if (!theWorld.m_movie.Open(!fromFile)) theWorld.m_requests.Set(kReqMovieFailed);
    AddTask(kTaskOpening, 0);
    StartFrameTimer(kOpeningFps);
    return NoRequest();
}

bool CMainFrame::StepOpening() {
    CGameWorld& w = theWorld;
    TraceCall("frame.WaitFrame");
    WaitFrame();
    TraceCall("frame.PresentFrame");
    PresentFrame();
    Poll();
    // Either button skips the opening.
    if (w.m_pad.pressed1 != 0 || w.m_pad.pressed2 != 0) w.m_requests.Set(kReqDone);
    PutCursorBack();
    SystemKey();
    DrawBands();
    MenuWorld();
    w.m_frameCount += 1;
    return NoRequest();
}

void CMainFrame::LeaveOpening() {
    StopMusic();
    LeaveMenuMode(*this);
}

// ---- title, records and options: the menu step ----

namespace {

// One frame of a menu mode; the practice select draws the bands before its
// input instead of after it.
bool MenuStep(CMainFrame& frame, bool bandsFirst) {
    TraceCall("frame.WaitFrame");
    frame.WaitFrame();
    TraceCall("frame.PresentFrame");
    frame.PresentFrame();
    if (bandsFirst) DrawBands();
    Poll();
    frame.PutCursorBack();
    SystemKey();
    if (!bandsFirst) DrawBands();
    MenuWorld();
    return NoRequest();
}

}  // namespace

bool CMainFrame::EnterTitle() {
    SetScenePalette(2, -256);
    MakeSlots(kTitleSlots);
    SetInputRow(0, 0, 0);
    LoadModeSounds(kModeTitle);
    ResetScene();
    AddOverlay(kOverlayTitleMenu);
    StartFrameTimer();
    return NoRequest();
}

bool CMainFrame::StepTitle() { return MenuStep(*this, false); }

void CMainFrame::LeaveTitle() { LeaveMenuMode(*this); }

bool CMainFrame::EnterRecords() {
    CGameWorld& w = theWorld;
    SetScenePalette(2, -256);
    SetInputRow(2, 320, 0);
    LoadModeSounds(kModeRecords);
    ResetScene();
    w.m_showNetRecords = 0;
    AddTask(kTaskRecordBrowser, -1);
    StartFrameTimer();
    return NoRequest();
}

bool CMainFrame::StepRecords() { return MenuStep(*this, false); }

void CMainFrame::LeaveRecords() {
    StopFrameTimer();
    ShowBlackFrames();
    theWorld.m_showNetRecords = 0;
    ReleaseSlots();
    m_mode = NextModeAfter(m_mode);
}

bool CMainFrame::EnterOptions() {
    CGameWorld& w = theWorld;
    // The options menu shows the palette as it is: brightness and contrast
    // are what it sets.
    TraceCall("screen.SetPalette");
    if (!w.m_screen.SetPalette(2, 0, 0, -256)) w.m_requests.Set(kReqPictureFailed);
    MakeSlots(kOptionsSlots);
    SetInputRow(1, 0, 0);
    ResetScene();
    AddTask(kTaskOptionsMenu, 0);
    // The backdrop: every tile of this visit scrolls the same way.
    const u32 variant = NextRandom() & 3u;
    for (i32 column = 0; column < kBackdropColumns; ++column)
        for (i32 row = 0; row < kBackdropRows; ++row)
            w.m_effectList.Add(MakeSpawnRecord(column * kBackdropStepX, row * kBackdropStepY,
                                               kEffectTileScroll, variant));
    StartFrameTimer();
    return NoRequest();
}

bool CMainFrame::StepOptions() { return MenuStep(*this, false); }

void CMainFrame::LeaveOptions() {
    StopMusic();
    LeaveMenuMode(*this);
}

// ---- practice select ----

bool CMainFrame::EnterPracticeSelect() {
    CGameWorld& w = theWorld;
    SetScenePalette(2, -256);
    MakeSlots(kPracticeSlots);
    SetInputRow(4, 320, 240);
    w.m_selection = 0;
    ResetScene();
    AddOverlay(kOverlayPracticeSelect);
    // The best run of the first practice stage as the background; the
    // overlay shows the others as the stage changes.
    ScoreRecord record;
    w.m_records.GetRecord(0, record);
    TraceCall("snapshot.Restore");
    if (record.snapshot)
        CScreenSnapshot::Restore(record.snapshot.get(), record.snapshotSize, kEffectStillPiece);
    StartFrameTimer();
    return NoRequest();
}

bool CMainFrame::StepPracticeSelect() { return MenuStep(*this, true); }

void CMainFrame::LeavePracticeSelect() { LeaveMenuMode(*this); }

// ---- character select ----

bool CMainFrame::EnterPlayerSelect() {
    CGameWorld& w = theWorld;
    w.m_frameCount = 0;
    SetScenePalette(1, -255);
    MakeSlots(kPlayerSelectSlots);
    SetInputRow(3, 0, 0);
    LoadModeSounds(kModePlayerSelect);
    TraceCall("music.PlaySong");
    w.m_music.PlaySong(1, kSelectSong);
    ResetScene();
    w.m_score.SetStage(1);
    AddTask(kTaskPlayerSelect, 0);
    StartFrameTimer();
    return NoRequest();
}

bool CMainFrame::StepPlayerSelect() {
    CGameWorld& w = theWorld;
    TraceCall("frame.WaitFrame");
    WaitFrame();
    TraceCall("frame.PresentFrame");
    PresentFrame();
    Poll();
    PutCursorBack();
    SystemKey();
    w.m_frameCount += 1;
    DrawBands();
    // The demonstration ships' shots hit the demonstration targets.
    TraceCall("judge.SweepPlayerShotsVsEnemies");
    CCollisionJudge::SweepPlayerShotsVsEnemies(&w.m_playerShotList, &w.m_enemyList);
    TraceCall("world.UpdateWorld");
    UpdateWorld();
    TraceCall("world.DrawWorld");
    DrawWorld(false);
    return NoRequest();
}

void CMainFrame::LeavePlayerSelect() {
    StopMusic();
    LeaveMenuMode(*this);
}
