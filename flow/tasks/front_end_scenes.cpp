// The front end's scenes (family 0x6f). Each set-up repeats the start words
// of its kind; the routines follow in kind order. Every scene reads the
// frame's pad and the option word and ends its mode through m_requests; none
// draws a random number.
#include "flow/tasks/front_end_scenes.h"

#include <cstdio>
#include <cstring>

#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/data/data_file.h"
#include "engine/data/resource_rom.h"
#include "engine/platform/picture_paths.h"
#include "flow/overlays/fade_and_snapshot.h"
#include "flow/overlays/overlay_family5f.h"
#include "flow/overlays/overlay_list.h"
#include "flow/tasks/front_end_text.h"
#include "flow/tasks/options_menu.h"
#include "flow/tasks/task_family61.h"
#include "flow/tasks/task_list.h"
#include "player/player_units.h"
#include "world/effects/effect_family4f.h"
#include "world/objects/call_trace.h"

namespace {

using namespace front_end_text;

// ---- boot screen ----
constexpr int kBootStep = 0, kBootColour = 1, kBootPreload = 2;
constexpr i32 kBootLastStep = 290;
constexpr i32 kBootFkeyY = 432;
constexpr i32 kBootTextSize = 16;
constexpr i32 kBootInk = 217;
constexpr i32 kBootPaper = 211;
struct FkeyLabel {
    i32 x;
    const char* text;
};
constexpr FkeyLabel kFkeyLine[] = {
    {32, "color"}, {147, "auto"}, {262, "goto"}, {377, "list"}, {492, "run"}};

// ---- loading ----
constexpr int kLoadId = 0;
// String ids 0 to 243 are tried, one per update; the update with id 244 only draws the full count
// and ends.
constexpr i32 kLoadStrings = 244;

// ---- record browser ----
constexpr int kBrowseState = 0, kBrowseFrames = 1, kBrowseRow = 2, kBrowseChoice = 3;
// Cursor pixels per list row, and also how far the cursor must move sideways from 320 to change
// the list.
constexpr i32 kRowPitch = 49;
constexpr i32 kListModes = 8;
constexpr u32 kFontPicture = 15;

// ---- player select ----
constexpr int kSelectState = 0, kSelectFrames = 1, kSelectColumn = 2;
constexpr i32 kColumnWidth = 161;
constexpr i32 kFadeFrames = 16;

// ---- text scroller ----
constexpr int kScrollStarted = 0, kScrollPos = 1, kScrollTarget = 2;
constexpr i32 kScreenColumns = 80;
constexpr i32 kScrollSlot = 5;

void AddOverlay(TypeId id, u32 param = 0) {
    theWorld.m_overlayList.Add(MakeSpawnRecord(0, 0, id, param));
}

void AddFade(i32 from, i32 to, i32 step) {
    theWorld.m_taskList.Add(MakeSpawnRecord(from, to, kTaskBrightnessFade, static_cast<u32>(step)));
}

// A text cell: n font cells from c at (x, y) with blink mode `mode`.
void AddTextCell(i32 x, i32 y, u32 cell, u32 count, i32 mode) {
    // Two 16-bit halves share each word. x is masked so that a negative x cannot spill into y: x =
    // 24, y = 2 packs to 0x00020018.
    const i32 at = static_cast<i32>((static_cast<u32>(y) << 16) | (static_cast<u32>(x) & 0xFFFFu));
    const i32 run = static_cast<i32>((count << 16) | (cell & 0xFFFFu));
    theWorld.m_overlayList.Add(MakeSpawnRecord(at, run, kOverlayTextCell, static_cast<u32>(mode)));
}

bool EndsWith(const char* text, const char* tail) {
    const std::size_t n = std::strlen(text), m = std::strlen(tail);
    return n >= m && std::memcmp(text + n - m, tail, m) == 0;
}

// C++'s % keeps the sign of v, hence the second step: -1 gives -1, then 79.
i32 Mod80(i32 v) { return ((v % kScreenColumns) + kScreenColumns) % kScreenColumns; }

}  // namespace

// Player select and the text scroller set no work words here, so both count on m_work starting at
// zero: state 0, position 0, not started.
void InitFrontEndScene(CSystemTask& t, const SpawnRecord& record) {
    CGameWorld& w = theWorld;
    switch (t.m_typeId) {
        case kTaskBootScreen:
            t.m_update = &UpdateBootScreen;
            t.m_work[kBootStep] = 0;
            t.m_work[kBootColour] = 180;
            t.m_work[kBootPreload] = record.SignedWord();
            break;
        case kTaskLoading:
            t.m_update = &UpdateLoading;
            t.m_work[kLoadId] = 0;
            t.m_work[1] = record.SignedWord();
            break;
        case kTaskRecordBrowser:
            t.m_update = &UpdateRecordBrowser;
            // -1 starts with a fade in; 0 builds the list at once, as when one browser replaces
            // another.
            t.m_work[kBrowseState] = record.SignedWord();
            t.m_work[kBrowseFrames] = 0;
            t.m_work[kBrowseRow] = w.m_pad.cursorY / kRowPitch;
            t.m_work[kBrowseChoice] = 0;
            break;
        case kTaskPlayerSelect:
            t.m_update = &UpdatePlayerSelect;
            w.m_options.SetField(kOptCharacter, 0);
            break;
        case kTaskTextScroller:
            t.m_update = &UpdateTextScroller;
            w.m_options.SetField(kOptCharacter, 0);
            break;
        case kTaskOptionsMenu:
            InitOptionsMenu(t, record);
            break;
        case kTaskEntry218Ramp:
            InitEntry218Ramp(t, record);
            break;
        default:  // the timed scenes are set up apart
            break;
    }
}

// Draws the digits from right to left, x being the place of the last one. Digit d is cell 8 * d +
// 1, so 105 at x = 216 puts cell 41 at 216, cell 1 at 192 and cell 9 at 168. The test comes last
// so that 0 still draws one digit.
void DrawNumberCells(u32 value, i32 x, i32 y, i32 mode) {
    do {
        AddTextCell(x, y, 8 * (value % 10) + 1, 1, mode);
        value /= 10;
        x -= 24;
    } while (value != 0);
}

// Copies one 8x8 quarter of a 16x16 glyph from slot 4. The code's low four bits pick the glyph
// column, the high four its row, and the parity of column and row picks the quarter: code 0x41 at
// column 3, row 2 reads from (24, 64). With pictures off a blank is still copied, so old cells are
// overwritten.
void DrawTextQuadrant(i32 column, i32 row, i32 code, i32 destinationSlot) {
    if (!theWorld.m_options.Test(kOptShowPictures)) code = kTextCodeBlank;
    const i32 left = 16 * (code & 15) + 8 * (column & 1);
    const i32 top = (code & 0xF0) + 8 * (row & 1);
    const RECT source = {left, top, left + 8, top + 8};
    const POINT at = {8 * column, 8 * row};
    theWorld.m_screen.CopySlotToSlot(destinationSlot, &at, 4, &source);
}

// A missing map or an index outside it reads as blank. The check covers the whole map, not a
// single row, so a column past a row's end would read from the next row.
u8 TextMapCode(const u8* map, u32 size, i64 index) {
    if (map == nullptr || index < 0 || index >= static_cast<i64>(size)) return kTextCodeBlank;
    return map[index];
}

// The step is raised before use, so the first update is step 1. The scene ends at step 290, or
// earlier on a press of button 1, and returns false once it has handed over.
bool UpdateBootScreen(CGameObject* self) {
    CGameWorld& w = theWorld;
    i32* work = self->m_work;
    const i32 step = ++work[kBootStep];
    if (step == 30) AddOverlay(kOverlayRisingLogo);
    if (step == 80) AddOverlay(kOverlayTypedLine, 0);
    if (step == 100) AddOverlay(kOverlayTypedLine, 1);
    if (step == 10) work[kBootColour] = 211;
    if (step == 165) work[kBootColour] = 181;
    if (step == 170) work[kBootColour] = 211;
    if (step == kBootLastStep) work[kBootColour] = 180;
    // The clear must come before the text, which it would otherwise wipe; the colour holds until a
    // later step changes it.
    w.m_screen.Clear(work[kBootColour]);
    const bool lines = step >= 230 && step <= 289;
    // The key line shows for the single step 200, vanishes, then returns with the three text lines
    // for steps 230 to 289.
    if (step == 200 || lines) {
        for (const FkeyLabel& label : kFkeyLine)
            w.m_screen.DrawText(0, label.x, kBootFkeyY, label.text, kBootTextSize, kBootInk,
                                kBootPaper);
    }
    if (lines) {
        w.m_screen.DrawText(0, 32, 32, kBootVersionLine, kBootTextSize, kBootInk, kBootPaper);
        w.m_screen.DrawText(0, 32, 48, kBootMakerLine, kBootTextSize, kBootInk, kBootPaper);
        w.m_screen.DrawText(0, 32, 64, kBootFreeLine, kBootTextSize, kBootInk, kBootPaper);
    }
    if (w.m_pad.pressed1 == 0 && step != kBootLastStep) return true;
    // A zero word ends the mode here. Otherwise the loading task takes over with the same word and
    // raises the request itself.
    if (work[kBootPreload] == 0)
        w.m_requests.Set(kReqDone);
    else
        w.m_taskList.Add(MakeSpawnRecord(0, 0, kTaskLoading, static_cast<u32>(work[kBootPreload])));
    return false;
}

bool UpdateLoading(CGameObject* self) {
    CGameWorld& w = theWorld;
    i32* work = self->m_work;
    const i32 id = work[kLoadId];
    if (id < kLoadStrings) {
        char path[257];
        // Missing or empty strings, other endings and files that fail to open are passed over
        // without an error; the counter advances all the same.
        if (LoadResourceString(static_cast<u32>(id), path, sizeof path) && path[0] != '\0' &&
            (EndsWith(path, ".kgd") || EndsWith(path, ".bmp"))) {
            // With the whole-file cache on, opening reads the file into it.
            TraceCall("loading.Open");
            CDataFile file;
            if (file.Open(path, CDataFile::kRead)) file.Close();
        }
    }
    w.m_screen.Clear(180);
    char text[40];
    std::snprintf(text, sizeof text, "Now Loading...%3d/%3d", static_cast<int>(id),
                  static_cast<int>(kLoadStrings));
    w.m_screen.DrawText(0, 0, 0, text, 32, 217, 180);
    work[kLoadId] = id + 1;
    if (work[kLoadId] >= kLoadStrings + 1) w.m_requests.Set(kReqDone);
    return true;
}

namespace {

struct ListMode {
    u8 keyControl;
    u8 practice;
    u8 net;
};

ListMode CurrentListMode() {
    const CGameWorld& w = theWorld;
    return {static_cast<u8>(w.m_options.Test(kOptKeyControl) ? 1 : 0),
            static_cast<u8>(w.m_options.Test(kOptPractice) ? 1 : 0),
            static_cast<u8>(w.m_showNetRecords != 0 ? 1 : 0)};
}

// Selects the list before handing out the shared table, so a caller gets the records of its own
// mode whatever was selected before.
CRecordTable& ListTable(const ListMode& mode) {
    CRecordTable& table = mode.net != 0 ? theWorld.m_netRecords : theWorld.m_records;
    table.SetMode(mode.keyControl, mode.practice);
    return table;
}

// Practice lists one row per stage reached, held within 1 to 8: 0 gives 1 row and 12 gives 8. The
// result is never 0, so the last row is always a valid index.
i32 RowCount(const ListMode& mode) {
    if (mode.practice == 0) return 8;
    const i32 reached = static_cast<i32>(theWorld.m_options.GetField(kOptStageReached));
    return reached < 1 ? 1 : reached > 8 ? 8 : reached;
}

// Clears the whole overlay list first, so anything that must stay on screen has to be added after
// this call.
void BuildBrowser(const ListMode& mode, i32 row, i32 rows) {
    CGameWorld& w = theWorld;
    w.m_overlayList.Clear();
    for (const auto& run : kBrowserRuns) {
        if (run[0] == 0) break;
        AddTextCell(8 * run[0], 8 * run[1], run[2], run[3], 0);
    }
    const u8* title = mode.net != 0 ? kNetListTitle : kLocalListTitle;
    for (i32 i = 0, x = mode.net != 0 ? 352 : 424; title[i] != 0; ++i, x += 24)
        AddTextCell(x, 0, title[i], 1, 1);
    if (mode.practice == 0) AddTextCell(328, 384, 64, 3, 0);
    ShowRecordSnapshot(row, kFontPicture);
    const CRecordTable& table = ListTable(mode);
    for (i32 i = 0; i < rows; ++i) {
        ScoreRecord record;
        table.GetRecord(i, record);
        const i32 y = 96 + 32 * i;
        // Cell 1 is the digit 0, set just right of the score's last digit: a stored score of 1234
        // reads as 12340. Mode 16 + i marks all cells of row i.
        AddTextCell(240, y, 1, 1, 16 + i);
        DrawNumberCells(record.score, 216, y, 16 + i);
        for (i32 k = 0; k < 10; ++k) AddTextCell(320 + 24 * k, y, record.name[k], 1, 16 + i);
    }
    // The labels come in pairs, one pair for each mix of the two flags. Practice without key
    // control gives pair 2, so labels 4 and 5 get blink mode 1.
    const i32 pair = mode.keyControl + 2 * mode.practice;
    for (i32 k = 0; k < 8; ++k) {
        const auto& label = kBrowserListLabels[k];
        AddTextCell(4 * label[0], 32, label[1], label[2], k / 2 == pair ? 1 : 0);
    }
}

// The time words follow the order of struct tm, seconds first, with years counted from 1900 and
// months from 0; hence the two offsets.
void DrawRecordDetail(const ScoreRecord& r) {
    DrawNumberCells(r.misses, 168, 384, 2);
    DrawNumberCells(r.shotRate, 216, 416, 2);
    DrawNumberCells(r.laserRate, 216, 448, 2);
    DrawNumberCells(r.stage, 424, 384, 2);
    DrawNumberCells(static_cast<u32>(r.time[5]) + 1900u, 400, 416, 2);
    DrawNumberCells(static_cast<u32>(r.time[4]) + 1u, 472, 416, 2);
    DrawNumberCells(static_cast<u32>(r.time[3]), 544, 416, 2);
    DrawNumberCells(static_cast<u32>(r.time[2]), 400, 448, 2);
    DrawNumberCells(static_cast<u32>(r.time[1]), 472, 448, 2);
    DrawNumberCells(static_cast<u32>(r.time[0]), 544, 448, 2);
    AddTextCell(544, 384, 8u * r.character + 89u, 1, 2);
}

}  // namespace

// State -1 fades in and builds, 0 only builds, 1 waits, 2 takes input, 3 waits for the fade out
// and 4 raises the request. It returns false when it is done or has added its successor.
bool UpdateRecordBrowser(CGameObject* self) {
    CGameWorld& w = theWorld;
    i32* work = self->m_work;
    const ListMode mode = CurrentListMode();
    const i32 rows = RowCount(mode);

    i32 row = w.m_pad.cursorY / kRowPitch;
    // Puts the cursor back in the middle of the last row: with 3 rows, y = 200 gives row 4, which
    // becomes row 2 with y = 122.
    if (row >= rows) {
        row = rows - 1;
        w.m_input.SetCursor(320, kRowPitch * row + 24);
    }
    bool changed = row != work[kBrowseRow];
    const i32 stateBefore = work[kBrowseState];

    switch (work[kBrowseState]) {
        case -1:
            AddFade(-255, 0, 8);
            [[fallthrough]];
        case 0:
            BuildBrowser(mode, row, rows);
            // Adding 2 sends -1 to the wait in state 1, but 0 straight to input in state 2.
            work[kBrowseState] += 2;
            break;
        case 1:
        case 3:
            // The fade in covers 255 levels in steps of 8, which takes 32 steps; the wait outlasts
            // it.
            if (work[kBrowseFrames] > 32) work[kBrowseState] += 1;
            break;
        case 2:
            if (w.m_pad.pressed1 != 0 || w.m_pad.pressed2 != 0) {
                work[kBrowseState] = 3;
                // Only button 1 on a local list picks a replay. Button 2 alone, or any press on a
                // net list, leaves -1, which means leave without one.
                work[kBrowseChoice] = w.m_pad.pressed1 != 0 && mode.net == 0 ? row : -1;
                StartFadeOut();
                changed = true;
            } else if (w.m_pad.cursorX - 320 >= kRowPitch || 320 - w.m_pad.cursorX >= kRowPitch) {
                // A push wins only without a press: the fade out has begun.
                i32 next = mode.keyControl + 2 * mode.practice + 4 * mode.net +
                           (w.m_pad.cursorX >= 320 ? 1 : -1);
                // The list number holds key control in bit 0, practice in bit 1 and net in bit 2.
                // Adding 8 first keeps it positive: a push left from 0 gives 7, all three set.
                next = (next + kListModes) % kListModes;
                const u8 keyControl = static_cast<u8>(next & 1),
                         practice = static_cast<u8>((next >> 1) & 1);
                w.m_records.SetMode(keyControl, practice);
                w.m_netRecords.SetMode(keyControl, practice);
                w.m_options.SetTo(kOptKeyControl, keyControl);
                w.m_options.SetTo(kOptPractice, practice);
                w.m_showNetRecords = static_cast<u8>((next >> 2) & 1);
                // Centring x ends the push; otherwise the next browser would see it again and move
                // on another list.
                w.m_input.SetCursor(320, kRowPitch * row + 24);
                w.m_taskList.Add(MakeSpawnRecord(0, 0, kTaskRecordBrowser, 0));
                return false;
            }
            break;
        case 4: {
            const i32 choice = work[kBrowseChoice];
            // Load runs only for a chosen row, and if it fails the mode ends as if nothing had
            // been chosen.
            if (choice >= 0 && w.m_replay.Load(choice, mode.practice != 0, mode.keyControl != 0))
                w.m_requests.Set(kReqPlayReplay);
            else
                w.m_requests.Set(kReqDone);
            w.m_selection = static_cast<u32>(choice);
            return false;
        }
        default:
            break;
    }

    // Must follow the switch, since building the list clears the overlays and would take these
    // cells with it.
    ScoreRecord record;
    ListTable(mode).GetRecord(row, record);
    DrawRecordDetail(record);
    if (changed) {
        w.m_sound.PlayJingleStep(0);
        ShowRecordSnapshot(row, kFontPicture);
    }
    // Counts updates spent in the present state and restarts at 0 on a change, which is what the
    // waits above measure.
    work[kBrowseFrames] = work[kBrowseState] == stateBefore ? work[kBrowseFrames] + 1 : 0;
    work[kBrowseRow] = row;
    return true;
}

// State 0 sets up, 1 waits for the fade in and 2 takes input. Button 1 leads through 3 to 4
// (done), button 2 alone through 5 to 6 (back). Buttons are read only in state 2, so a later press
// cannot alter the outcome.
bool UpdatePlayerSelect(CGameObject* self) {
    CGameWorld& w = theWorld;
    i32* work = self->m_work;
    i32 column = w.m_pad.cursorX / kColumnWidth;
    // Column 3 begins at x = 483. Without the fourth character the cursor is set back to 480,
    // which falls in column 2.
    if (!w.m_options.Test(kOptFourthCharacter) && column == 3) {
        column = 2;
        w.m_input.SetCursor(480, 240);
    }
    const bool changed = column != work[kSelectColumn];
    work[kSelectColumn] = column;
    const i32 stateBefore = work[kSelectState];

    switch (work[kSelectState]) {
        case 0:
            w.m_playerList.Add(MakeSpawnRecord(160, 120, kSelectDemo, 0));
            AddFade(-255, 0, kFadeFrames);
            w.m_taskList.Add(MakeSpawnRecord(0, 0, kTaskTextScroller, 0));
            AddOverlay(kOverlayPlayerCaption);
            for (u32 p = 0; p < 3; ++p) AddOverlay(kOverlayPlayerLabel, p);
            AddOverlay(kOverlayPlayerPicture, w.m_options.Test(kOptKeyControl) ? 1 : 0);
            work[kSelectState] = 1;
            break;
        case 1:
        case 3:
        case 5:
            // 255 levels in steps of 16 take 16 steps, the same as this wait.
            if (work[kSelectFrames] >= kFadeFrames) work[kSelectState] += 1;
            break;
        case 2:
            if (changed) {
                // Set before the new demo is added: the spawn record carries no character. The
                // text scroller takes its target from this option too.
                w.m_options.SetField(kOptCharacter, static_cast<u32>(column));
                w.m_playerList.Add(MakeSpawnRecord(160, 120, kSelectDemo, 0));
            }
            if (w.m_pad.pressed1 != 0 || w.m_pad.pressed2 != 0) {
                work[kSelectState] = w.m_pad.pressed1 != 0 ? 3 : 5;
                w.m_input.SetLocked(true);
                AddFade(0, -255, -kFadeFrames);
            }
            break;
        case 4:
            w.m_requests.Set(kReqDone);
            break;
        case 6:
            w.m_requests.Set(kReqBack);
            break;
        default:
            break;
    }
    work[kSelectFrames] = work[kSelectState] == stateBefore ? work[kSelectFrames] + 1 : 0;
    return true;
}

// The slot serves as a ring of 80 columns, map column c being kept in slot column c mod 80. The
// first update fills it from map columns 0 to 79; later ones redraw only the columns that come
// into view.
bool UpdateTextScroller(CGameObject* self) {
    CGameWorld& w = theWorld;
    i32* work = self->m_work;
    const u8* map = CResourceRom::GetData(kTextScreenEntry);
    const u32 size = CResourceRom::GetSize(kTextScreenEntry);
    if (work[kScrollStarted] == 0) {
        for (i32 r = 0; r < kTextScreenRows; ++r)
            for (i32 c = 0; c < kScreenColumns; ++c)
                DrawTextQuadrant(
                    c, r, TextMapCode(map, size, static_cast<i64>(kTextScreenColumns) * r + c),
                    kScrollSlot);
        w.m_effectList.Add(MakeSpawnRecord(0, 0, kEffectPageScroll, 1));
        w.m_effectList.Add(MakeSpawnRecord(0, 0, kEffectPageScroll, 0));
        work[kScrollStarted] = -1;
        return true;
    }
    i32 pos = work[kScrollPos];
    const i32 target = work[kScrollTarget];
    if (pos != target) {
        const i32 distance = pos > target ? pos - target : target - pos;
        // Moves fast when far and slows near the target: a distance of 80 gives 12 columns, and 8
        // gives 2. Targets are multiples of 80 and the step count is always even, so the distance
        // stays even and the loop cannot overshoot. An odd distance of 1 would.
        const i32 steps = ((distance >> 3) & ~1) + 2;
        for (i32 s = 0; s < steps; ++s) {
            if (target > pos) {
                // Moving right, the column that leaves on the left gives its place to the one
                // entering at pos + 80: from pos = 81, slot column 1 takes map column 161.
                for (i32 r = 0; r < kTextScreenRows; ++r)
                    DrawTextQuadrant(
                        Mod80(pos), r,
                        TextMapCode(map, size, static_cast<i64>(kTextScreenColumns) * r + pos + 80),
                        kScrollSlot);
                pos += 1;
            } else {
                // Moving left, map column pos - 1 replaces pos + 79, which shares its slot column:
                // from pos = 80, slot column 79 takes map column 79.
                for (i32 r = 0; r < kTextScreenRows; ++r)
                    DrawTextQuadrant(
                        Mod80(pos - 1), r,
                        TextMapCode(map, size, static_cast<i64>(kTextScreenColumns) * r + pos - 1),
                        kScrollSlot);
                pos -= 1;
            }
        }
    }
    work[kScrollPos] = pos;
    // Read after the move, so a new character starts the scroll on the next update; character 2
    // gives column 160.
    work[kScrollTarget] = static_cast<i32>(w.m_options.GetField(kOptCharacter)) * kScreenColumns;
    return true;
}
