// The options menu: two pages of rows under the cursor, each row's piece
// showing its option, a press of either button changing it; the sound test's
// titles on the second page once it is unlocked. And the small ramp of
// palette entry 218.
#include "flow/tasks/options_menu.h"

#include <cstdio>

#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/data/data_file.h"
#include "flow/overlays/fade_and_snapshot.h"
#include "flow/overlays/overlay_family5f.h"
#include "flow/script/stage_devices.h"
#include "flow/tasks/front_end_scenes.h"
#include "flow/tasks/task_family61.h"
#include "flow/tasks/task_list.h"
#include "world/objects/call_trace.h"

using namespace options_menu;

// The position in this table is the title number kept in w[kTitle], and kOnceTitleA and
// kOnceTitleB compare against that position, not the song number, so reordering or inserting
// entries changes which titles play once.
const SoundTestTitle kSoundTestTitles[kTitles] = {
    {"PlayerSelect", 7}, {"Stage1", 8},  {"Stage2", 9},   {"Stage3", 10}, {"Stage4", 11},
    {"Stage5", 12},      {"Stage6", 13}, {"Stage7", 14},  {"Boss1", 1},   {"Boss2", 2},
    {"LastBoss", 4},     {"Ending", 3},  {"NameEntry", 6}};

namespace {

// Measured in cursor units, not screen lines: cursorY 0 to 53 is the first row, 54 to 107 the
// second. ScreenY spaces the drawn rows separately.
constexpr i32 kRowPitch = 54;
constexpr i32 kRowsPerPage = 9;
constexpr i32 kStateFrames = 32;
constexpr i32 kFirstJoystickCode = 32;
constexpr i32 kLastJoystickCode = 47;
constexpr i32 kPercentTop = 99;
// Titles 9 and 10 play once.
constexpr i32 kOnceTitleA = 9;
constexpr i32 kOnceTitleB = 10;

constexpr i32 kTextX = 104;
constexpr i32 kTextY = 432;
constexpr i32 kTextSize = 16;
constexpr i32 kTextInk = 217;
constexpr i32 kTextPaper = 180;

// Order matters: the two timed states, kFadeIn and kLeaving, advance by adding 1, so kChoose must
// follow the first and kDone the second.
enum State { kBuild = 0, kFadeIn = 1, kChoose = 2, kLeaving = 3, kDone = 4, kPageTurn = 5 };

i32 ScreenY(i32 line) { return 96 + 32 * line; }

// The meaning of x and y depends on the kind: lamps and selectors get their screen line in x,
// digit pairs get a task handle in x and the line in y.
void AddPiece(i32 x, i32 y, TypeId kind, i32 param) {
    theWorld.m_overlayList.Add(MakeSpawnRecord(x, y, kind, static_cast<u32>(param)));
}

// Callers pass handle 0 with a settings mask, or the menu task's handle with the index of one of
// its work slots, for values that live in the task.
void AddDigits(i32 handle, i32 y, i32 param) {
    AddPiece(handle, y, kOverlayOptionTensDigit, param);
    AddPiece(handle, y, kOverlayOptionOnesDigit, param);
}

void Toggle(u32 mask) {
    CBitFlags& o = theWorld.m_options;
    o.SetTo(mask, o.Test(mask) ? 0 : 1);
}

// A two-bit selector: 0 -> 1 -> 3 -> 0, and 2 -> 0.
void CycleSelector(u32 mask) {
    CBitFlags& o = theWorld.m_options;
    const u32 v = o.GetField(mask);
    o.SetField(mask, v == 0 ? 1u : v == 1 ? 3u : 0u);
}

// A 0..99 field: up from 99 (or above) gives 0, down from 0 (or above 99) gives 99.
void StepPercent(u32 mask, bool up) {
    CBitFlags& s = theWorld.m_settings;
    i32 v = static_cast<i32>(s.GetField(mask)) + (up ? 1 : -1);
    if (up) {
        if (v > kPercentTop) v = 0;
    } else if (v < 0 || v > kPercentTop) {
        v = kPercentTop;
    }
    s.SetField(mask, static_cast<u32>(v));
}

// Maps the stored 0..99 onto -200..196 in steps of 4, so 50 is the neutral 0.
i32 Brightness() {
    return static_cast<i32>(theWorld.m_settings.GetField(kSetBrightness)) * 4 - 200;
}
i32 Contrast() { return static_cast<i32>(theWorld.m_settings.GetField(kSetContrast)) * 4 - 200; }

// Only requests the turn: the pieces of the new page are built by the next update, in kPageTurn.
// The cursor goes back to the top because the row is computed from it.
void TurnPage(i32* w) {
    w[kPage] = 1 - w[kPage];
    w[kState] = kPageTurn;
    theWorld.m_input.SetCursor(0, 0);
}

void Leave(i32* w) {
    CGameWorld& world = theWorld;
    TraceCall("screen.SetPalette");
    world.m_screen.SetPalette(1, Brightness(), Contrast(), 0);
    w[kState] = kLeaving;
    StartFadeOut();
}

// What is left to do after a row has acted. Choose carries these out once ActOnRow has stored the
// new values, so the song and the fade level use the changed settings.
struct Effects {
    bool music = false;
    bool fade = false;
};

// Most rows treat both buttons alike; rows 9, 10, 11 and 16 tell them apart. The last two rows
// shift with the sound test: locked, 16 turns the page and 17 leaves; unlocked, 16 is the sound
// test and 17 turns the page, leaving row 8 of the first page as the way out.
Effects ActOnRow(i32* w, i32 row, bool button1) {
    CGameWorld& world = theWorld;
    CBitFlags& o = world.m_options;
    const bool soundTest = o.Test(kOptSoundTest);
    Effects e;
    switch (row) {
        case 0:
            Toggle(kOptCaptureShield);
            break;
        case 1:
            CycleSelector(kOptSoundMode);
            world.m_sound.SetSwitches(o.Test(kOptStereo) ? 1 : 0, o.Test(kOptSoundOn) ? 1 : 0);
            break;
        case 2:
            Toggle(kOptMusic);
            world.m_music.SetEnabled(o.Test(kOptMusic) ? 1 : 0);
            e.music = true;
            break;
        case 3:
            Toggle(kOptShowPictures);
            break;
        case 7:
            TurnPage(w);
            break;
        case 8:
            Leave(w);
            break;
        case 9:
            // Button 1 commits the port on show: it is stored, the music stopped, and the stored
            // field selected. Button 2 merely steps w[kPort], so browsing ports changes neither
            // the settings nor the playing music.
            if (button1) {
                world.m_settings.SetField(kSetMusicPort, static_cast<u32>(w[kPort]));
                world.m_music.Stop();
                world.m_music.SelectPort(world.m_settings.GetField(kSetMusicPort));
                e.music = true;
            } else {
                w[kPort] = NextMusicPort(w[kPort], world.m_music.PortCount());
            }
            break;
        case 10:
            StepPercent(kSetBrightness, button1);
            e.fade = true;
            break;
        case 11:
            StepPercent(kSetContrast, button1);
            e.fade = true;
            break;
        case 12:
            Toggle(kOptRemap);
            world.m_screen.SetRemap(o.Test(kOptRemap));
            break;
        case 13:
            Toggle(kOptPageFlip);
            world.m_screen.SetPageFlip(o.Test(kOptPageFlip));
            break;
        case 14:
            Toggle(kOptBlink);
            break;
        case 15:
            CycleSelector(kOptCacheMode);
            CDataFile::EnableCache(o.Test(kOptFileCache) ? 1 : 0);
            break;
        case 16:
            if (!soundTest) {
                TurnPage(w);
            } else if (button1) {
                e.music = true;
            } else {
                // Stepping past the last title wraps to 0 and starts no song; button 1 does that.
                w[kTitle] = w[kTitle] >= kTitles - 1 ? 0 : w[kTitle] + 1;
            }
            break;
        case 17:
            if (soundTest)
                TurnPage(w);
            else
                Leave(w);
            break;
        default:  // rows 4-6: a joystick button sets them
            break;
    }
    return e;
}

// Runs after the press has been handled, so a port or title stepped in this update is already the
// one drawn. Rows other than 9 and an unlocked 16 draw nothing.
void DrawRowText(const i32* w, i32 row) {
    CGameWorld& world = theWorld;
    char text[256] = {};
    if (row == 9) {
        world.m_music.PortName(static_cast<u32>(w[kPort]), text);
    } else if (row == 16 && world.m_options.Test(kOptSoundTest) && w[kTitle] >= 0 &&
               w[kTitle] < kTitles) {
        std::snprintf(text, sizeof text, "%s", kSoundTestTitles[w[kTitle]].name);
    } else {
        return;
    }
    world.m_screen.DrawText(0, kTextX, kTextY, text, kTextSize, kTextInk, kTextPaper);
}

// The choosing state; true when a button was pressed.
bool Choose(i32* w, i32 row) {
    CGameWorld& world = theWorld;
    const i32 code = world.m_pad.key;
    if (code >= kFirstJoystickCode && code <= kLastJoystickCode) {
        // Codes 32..47 become button numbers 0..15, so code 35 on row 4 stores 3. Nothing stops
        // two rows from holding the same number.
        const u32 n = static_cast<u32>(code - kFirstJoystickCode);
        CBitFlags& s = world.m_settings;
        if (row == 4) s.SetField(kSetJoyButton1, n);
        if (row == 5) s.SetField(kSetJoyButton2, n);
        if (row == 6) s.SetField(kSetJoyButton3, n);
        // All three are passed together, since one call sets the whole assignment; on a row other
        // than 4 to 6 it repeats the stored values.
        world.m_input.SetJoystickButtons(static_cast<i32>(s.GetField(kSetJoyButton1)),
                                         static_cast<i32>(s.GetField(kSetJoyButton2)),
                                         static_cast<i32>(s.GetField(kSetJoyButton3)));
    }
    // If both buttons go down in the same update, button 1 wins.
    const bool button1 = world.m_pad.pressed1 != 0;
    const bool pressed = button1 || world.m_pad.pressed2 != 0;
    if (pressed) {
        const Effects e = ActOnRow(w, row, button1);
        // Without the unlocked sound test a music effect starts no song here. The range test
        // guards the table lookup.
        if (e.music && world.m_options.Test(kOptSoundTest) && w[kTitle] >= 0 &&
            w[kTitle] < kTitles) {
            const bool once = w[kTitle] == kOnceTitleA || w[kTitle] == kOnceTitleB;
            TheStageDevices().PlaySong(once ? 0 : 1, kSoundTestTitles[w[kTitle]].song);
        }
        if (e.fade) TheStageDevices().SetFadeLevel(Brightness(), Contrast());
    }
    DrawRowText(w, row);
    return pressed;
}

}  // namespace

// Cycles from the CD port through 0 to count - 1 and back: with two ports, CD, 0, 1, CD. With a
// count of 0, or a port beyond the count, the result is the CD port.
i32 NextMusicPort(i32 port, u32 count) {
    const i32 next = port == kCdPort ? 0 : port + 1;
    if (next != kCdPort && (next < 0 || static_cast<u32>(next) >= count)) return kCdPort;
    return next;
}

void InitOptionsMenu(CSystemTask& task, const SpawnRecord&) {
    i32* w = task.m_work;
    w[kState] = kBuild;
    w[kRow] = 0;
    w[kFrames] = 0;
    w[kTitle] = 0;
    // Starts from the saved port, so the second page opens on the one in the settings.
    w[kPort] = static_cast<i32>(theWorld.m_settings.GetField(kSetMusicPort));
    w[kPage] = 0;
    task.m_update = &UpdateOptionsMenu;
}

void BuildOptionsPage(CGameObject* task, i32 page) {
    CGameWorld& world = theWorld;
    // Empties the whole overlay list, or the pieces of the previous page would stay under the new
    // ones.
    world.m_overlayList.Clear();
    AddPiece(0, 0, kOverlayOptionHelp, -1);
    const i32 handle = static_cast<i32>(task->Handle());
    if (page == 0) {
        AddPiece(0, 0, kOverlayOptionHelp, 0);
        for (i32 i = 0; i < kRowsPerPage; ++i) AddPiece(0, 0, kOverlayOptionLabel, i);
        AddPiece(ScreenY(0), 0, kOverlayOptionLamp, static_cast<i32>(kOptCaptureShield));
        AddPiece(ScreenY(2), 0, kOverlayOptionLamp, static_cast<i32>(kOptMusic));
        AddPiece(ScreenY(3), 0, kOverlayOptionLamp, static_cast<i32>(kOptShowPictures));
        AddPiece(ScreenY(1), 320, kOverlayOptionSelector, static_cast<i32>(kOptSoundMode));
        AddDigits(0, ScreenY(4), static_cast<i32>(kSetJoyButton1));
        AddDigits(0, ScreenY(5), static_cast<i32>(kSetJoyButton2));
        AddDigits(0, ScreenY(6), static_cast<i32>(kSetJoyButton3));
        return;
    }
    AddPiece(0, 0, kOverlayOptionHelp, kRowsPerPage);
    for (i32 i = kRowsPerPage; i < 2 * kRowsPerPage; ++i) AddPiece(0, 0, kOverlayOptionLabel, i);
    // The port on show may differ from the saved one until button 1 commits it, so the digits are
    // pointed at the task's slot rather than at the settings.
    AddDigits(handle, ScreenY(0), kPort);
    AddDigits(0, ScreenY(1), static_cast<i32>(kSetBrightness));
    AddDigits(0, ScreenY(2), static_cast<i32>(kSetContrast));
    AddPiece(ScreenY(3), 64, kOverlayOptionLamp, static_cast<i32>(kOptRemap));
    AddPiece(ScreenY(4), 128, kOverlayOptionLamp, static_cast<i32>(kOptPageFlip));
    AddPiece(ScreenY(5), 0, kOverlayOptionLamp, static_cast<i32>(kOptBlink));
    AddPiece(ScreenY(6), 352, kOverlayOptionSelector, static_cast<i32>(kOptCacheMode));
    if (world.m_options.Test(kOptSoundTest)) AddDigits(handle, ScreenY(7), kTitle);
}

// Returns false once, from kDone, after raising the request; every other path returns true.
bool UpdateOptionsMenu(CGameObject* self) {
    CGameWorld& world = theWorld;
    i32* w = self->m_work;
    // The page offsets the row: cursorY 120 on page 1 gives 2 + 9 = row 11.
    const i32 row = world.m_pad.cursorY / kRowPitch + kRowsPerPage * w[kPage];
    const bool changed = row != w[kRow];
    const i32 state = w[kState];
    bool pressed = false;
    switch (state) {
        case kBuild:
            BuildOptionsPage(self, w[kPage]);
            world.m_taskList.Add(MakeSpawnRecord(-255, 0, kTaskBrightnessFade, 8));
            w[kState] = kFadeIn;
            break;
        case kFadeIn:
        case kLeaving:
            // The counter restarts at 0 on entry, so the state holds for 32 updates and moves on
            // in the next.
            if (w[kFrames] >= kStateFrames) w[kState] = state + 1;
            break;
        case kChoose:
            pressed = Choose(w, row);
            break;
        case kDone:
            world.m_requests.Set(kReqDone);
            return false;
        case kPageTurn:
            BuildOptionsPage(self, w[kPage]);
            w[kState] = kChoose;
            // Returns before the bookkeeping below, so w[kRow] still holds the row from before the
            // turn and the next update compares against that.
            return true;
        default:
            return true;
    }
    // A press sounds even on a row where it changes nothing, and moving the cursor sounds during
    // the fades too.
    if (changed || pressed) {
        TraceCall("sound.JingleStep");
        world.m_sound.PlayJingleStep(0);
    }
    // Compares with the state read before the switch, so a change made anywhere in this update,
    // including inside ActOnRow, restarts the count.
    w[kFrames] = w[kState] != state ? 0 : w[kFrames] + 1;
    w[kRow] = row;
    return true;
}

// The record carries start, end and signed step; the sign of the step must match the direction,
// otherwise the first update jumps straight to the end.
void InitEntry218Ramp(CSystemTask& task, const SpawnRecord& record) {
    task.m_work[0] = record.x;
    task.m_work[1] = record.y;
    task.m_work[2] = record.SignedWord();
    task.m_update = &UpdateEntry218Ramp;
}

bool UpdateEntry218Ramp(CGameObject* self) {
    i32* w = self->m_work;
    const i32 step = w[2];
    // Added as unsigned so that an overflow wraps instead of being undefined.
    i32 current = static_cast<i32>(static_cast<u32>(w[0]) + static_cast<u32>(step));
    if (step < 0 && current < w[1]) current = w[1];
    if (step > 0 && current > w[1]) current = w[1];
    w[0] = current;
    // Sent after clamping and before the end test, so the end value is applied too. From 0 to 10
    // by 4 this sends 4, 8, 10 and then finishes; the start value itself is not sent.
    theWorld.m_screen.SetEntry218Shift(current);
    // A step of 0 never reaches its end.
    return step == 0 || current != w[1];
}
