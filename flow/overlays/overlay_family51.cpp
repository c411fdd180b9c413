// Family 0x51: the result overlays. They hold the stage script through the
// holds of m_script (the tally 0x4, the banner 0x10 and, once the game is
// over, 0x80). A letter slot's owner is a handle: one that no longer
// resolves, is dead or is no name entry ends the slot at once.
#include "flow/overlays/overlay_family51.h"

#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/overlays/overlay_list.h"
#include "flow/script/script_player.h"
#include "flow/script/stage_devices.h"
#include "flow/tasks/task_family61.h"
#include "world/effects/effect_family41.h"
#include "world/objects/call_trace.h"
#include "world/objects/object_handles.h"

namespace {

constexpr i32 kPictureSlot = 13;
constexpr i32 kGlyphCount = 15;

CBitFlags& Holds() { return theWorld.m_script.m_holds; }
bool Pressed1() { return theWorld.m_pad.pressed1 != 0; }
bool Pressed2() { return theWorld.m_pad.pressed2 != 0; }

// Loads a picture into slot 13 with colour key 0; a failure raises the request.
void LoadPicture(u32 id) {
    CScreen& screen = theWorld.m_screen;
    // The colour key is tried only on a slot that has loaded. The caller gets no result and goes
    // on with its set-up either way.
    if (!screen.LoadSlot(kPictureSlot, id) || !screen.SetColorKey(kPictureSlot, 0))
        theWorld.m_requests.Set(kReqPictureFailed);
}

void AddOverlay(i32 x, i32 y, TypeId kind, u32 param = 0) {
    theWorld.m_overlayList.Add(MakeSpawnRecord(x, y, kind, param));
}

void AddMusicFade(i32 from, i32 to, i32 step) {
    // The fade has no fields of its own in a spawn record: the start travels as x, the end as y
    // and the step as the parameter. A step of -8 is passed as 0xFFFFFFF8.
    theWorld.m_taskList.Add(MakeSpawnRecord(from, to, kTaskMusicFade, static_cast<u32>(step)));
}

// ---- stage tally ----

constexpr int kTallyShootLeft = 1, kTallyLaserLeft = 2, kTallyShootSum = 3, kTallyLaserSum = 4,
              kTallyStage = 5;
// What one unit of a rate adds to its sum: a rate of 75 counts up to 15000.
constexpr i32 kTallyStep = 200;

void SetUpStageTally(COverlayTask& t, const SpawnRecord& r) {
    // The picture has to be in slot 13 first, because the label and the rates below are painted
    // into that slot and a later load would replace them.
    LoadPicture(kTallyPicture);
    CScoreKeeper& score = theWorld.m_score;
    t.m_update = &UpdateStageTally;
    t.m_work[kTallyShootLeft] = score.GetStageShootRate();
    t.m_work[kTallyLaserLeft] = score.GetStageLaserRate();
    t.m_work[kTallyShootSum] = 0;
    t.m_work[kTallyLaserSum] = 0;
    t.m_work[kTallyStage] = r.SignedWord();
    const i32 stage = t.m_work[kTallyStage];
    SetSprite(t, kPictureSlot, 0, 0, 287, 263, 176, 108, stage != 0);
    // Both ways out of UpdateStageTally clear this hold again; a new way out must do the same or
    // the script stays held.
    Holds().Set(kHoldTally);
    // The stage's label over the label place of the picture.
    const i32 labelX = WrapSub(WrapMul(48, stage), 48);
    // The labels lie 48 apart in one row: stage 1 takes 0 to 47, stage 3 takes 96 to 143.
    const RECT label{labelX, 264, WrapSub(WrapMul(48, stage), 1), 308};
    const POINT at{48, 0};
    theWorld.m_screen.CopySlotToSlot(kPictureSlot, &at, kPictureSlot, &label);
    DrawTallyRate(t.m_work[kTallyShootLeft], 96);
    DrawTallyRate(t.m_work[kTallyLaserLeft], 192);
}

// ---- end banner ----

constexpr int kBannerClock = 0, kBannerCleared = 1;
constexpr i32 kEndCountLimit = 100;

void SetUpEndBanner(COverlayTask& t, const SpawnRecord& r) {
    LoadPicture(kEndBannerPicture);
    t.m_update = &UpdateEndBanner;
    t.m_work[kBannerClock] = 0;
    t.m_work[kBannerCleared] = r.SignedWord();
    // Game over uses the strip at the top of the picture, a cleared game the one at 160. The
    // sprite starts hidden and is shown by UpdateEndBanner at count 119.
    const i32 top = t.m_work[kBannerCleared] == 0 ? 0 : 160;
    SetSprite(t, kPictureSlot, 0, top, 255, top + 63, 192, 208, false);
    Holds().Set(kHoldEndBanner);
    CBitFlags& options = theWorld.m_options;
    const u32 count = options.GetField(kOptEndCount);
    // The count stops at 100 instead of growing further.
    if (count < kEndCountLimit) options.SetField(kOptEndCount, count + 1);
    theWorld.m_score.WriteFinalResults(t.m_work[kBannerCleared] != 0);
}

// ---- name entry ----

constexpr int kNameState = 0, kNameLetter = 1, kNameBuffer = 2, kNameCountdown = 2;
constexpr i32 kNameSong = 6;
constexpr i32 kNameInputRow = 6;
// These limits let the cursor just reach the last cell. UpdateLetterSlot rounds 407 to 408, and 95
// plus the table's 72 is 167, which rounds to 168: together the end cell.
constexpr i32 kCursorLimitX = 407;
constexpr i32 kCursorLimitY = 95;
// Three work words, 2 to 4, with four letters in each.
constexpr i32 kNameBufferBytes = 12;

void SetUpNameEntry(COverlayTask& t) {
    TheStageDevices().PlaySong(1, kNameSong);
    theWorld.m_input.LoadMode(kNameInputRow, false);
    LoadPicture(kNameEntryPicture);
    t.m_update = &UpdateNameEntry;
    // The spawn position is dropped. From here on x and y are the cursor's place inside the letter
    // table, and the sprite adds 92 and 228 to them.
    t.m_x = 0;
    t.m_y = 0;
    t.m_work[kNameState] = kNameStart;
    t.m_work[kNameLetter] = 0;
    SetSprite(t, 0, 192, 384, 239, 431, 92, 228);
}

void SetUpStill(COverlayTask& t, i32 left, i32 top, i32 right, i32 bottom) {
    t.m_update = &CGameObject::UpdateCountdown;
    t.m_work[0] = -1;
    SetSprite(t, kPictureSlot, left, top, right, bottom, t.m_x, t.m_y);
}

constexpr int kSlotOwner = 0, kSlotIndex = 1;
// The empty cell and the end cell of the letter picture.
constexpr i32 kEmptyCellX = 408, kEmptyCellY = 144;
constexpr i32 kEndCellX = 408, kEndCellY = 168;

void SetUpLetterSlot(COverlayTask& t, const SpawnRecord& r) {
    const LetterSlotOwner* pair = r.Pointer<LetterSlotOwner>();
    if (pair == nullptr) return;  // a plain number: no owner, no set-up
    t.m_update = &UpdateLetterSlot;
    // The pair is copied into the work words because UpdateNameEntry passes the address of a local
    // that is gone after the Add. The owner is kept as a handle and looked up anew at each update.
    t.m_work[kSlotOwner] = static_cast<i32>(pair->owner);
    t.m_work[kSlotIndex] = pair->index;
    SetSprite(t, kPictureSlot, kEmptyCellX, kEmptyCellY, kEmptyCellX + 23, kEmptyCellY + 23, t.m_x,
              t.m_y);
}

// The owner of a letter slot, while it lives.
COverlayTask* NameEntryOf(i32 handle) {
    COverlayTask* o = ResolveAs<COverlayTask>(static_cast<u32>(handle));
    if (o == nullptr || o->m_alive == 0 || o->m_typeId != kOverlayNameEntry) return nullptr;
    return o;
}

void SetNameByte(CGameObject& entry, i32 i, u8 value) {
    if (i < 0 || i >= kNameBufferBytes) return;
    // Letters are packed four to a word, lowest byte first: letter 5 goes to word 3 at shift 8.
    // The other three bytes of the word are kept, since other slots write them.
    const int shift = 8 * (i % 4);
    u32 word = static_cast<u32>(entry.m_work[kNameBuffer + i / 4]);
    word = (word & ~(0xFFu << shift)) | (static_cast<u32>(value) << shift);
    entry.m_work[kNameBuffer + i / 4] = static_cast<i32>(word);
}

// ---- warning marker ----

constexpr int kMarkerNumber = 0, kMarkerClock = 1;
constexpr i32 kMarkerSound = 18;
constexpr i32 kMarkerOpenUpdates = 16;
constexpr i32 kMarkerLastUpdate = 31;
constexpr i32 kMarkersInARow = 3;

void SetUpWarningMarker(COverlayTask& t, const SpawnRecord& r) {
    const i32 param = r.SignedWord();
    t.m_update = &UpdateWarningMarker;
    // A parameter of -1 starts the same row as 0 but silently, because the sound below tests the
    // parameter and not the stored number.
    t.m_work[kMarkerNumber] = param == -1 ? 0 : param;
    t.m_work[kMarkerClock] = 0;
    const i32 top = (t.m_work[kMarkerNumber] & 1) != 0 ? 0 : 48;
    // The source starts with no width, 192 to 192, and UpdateWarningMarker opens it.
    SetSprite(t, 0, 192, top, 192, top + 47, WrapSub(t.m_x, 24), WrapSub(t.m_y, 24));
    // Only the first marker of a row plays the sound; numbers 1 and 2 are silent. The second
    // argument is 0 at x 320, and x 100 gives -220 * 16 = -3520.
    if (param == 0) PlayEffectSound(kMarkerSound, WrapMul(WrapSub(t.m_x, 320), 16));
}

}  // namespace

// Chooses the set-up by kind. A kind without a case, or a letter slot without an owner pair, keeps
// the update it came with and ends at its first one.
void InitOverlayFamily51(COverlayTask& task, const SpawnRecord& record) {
    switch (task.m_typeId) {
        case kOverlayStageTally:
            SetUpStageTally(task, record);
            break;
        case kOverlayEndBanner:
            SetUpEndBanner(task, record);
            break;
        case kOverlayNameEntry:
            SetUpNameEntry(task);
            break;
        case kOverlayNameLabel:
            SetUpStill(task, 0, 48, 95, 71);
            break;
        case kOverlayLetterTable:
            SetUpStill(task, 0, 72, 431, 191);
            break;
        case kOverlayLetterSlot:
            SetUpLetterSlot(task, record);
            break;
        case kOverlayWarning:
            SetUpWarningMarker(task, record);
            break;
        default:
            break;
    }
}

// Copies one 24-unit cell from slot 0 into the picture in slot 13. Digits lie in the row at 336,
// so 7 starts at 168. In the row at 384, glyph 14 comes first at 0 and glyphs 10 to 13 follow at
// 24 to 96.
void DrawTallyGlyph(i32 glyph, i32 x, i32 y) {
    if (glyph < 0 || glyph >= kGlyphCount) return;  // no such cell
    i32 left = 0, top = 384;
    if (glyph <= 9) {
        left = 24 * glyph;
        top = 336;
    } else if (glyph <= 13) {
        left = 24 * (glyph - 9);
    }
    const RECT cell{left, top, left + 23, top + 23};
    const POINT at{x, y};
    theWorld.m_screen.CopySlotToSlot(kPictureSlot, &at, 0, &cell);
}

// Writes three fixed places, leading zero included: 85 becomes 0, 8, 5. The hundreds are not
// reduced to one digit, so the value has to lie between 0 and 999.
void DrawTallyRate(i32 value, i32 y) {
    DrawTallyGlyph(value % 10, 240, y);
    DrawTallyGlyph(value / 10 % 10, 192, y);
    DrawTallyGlyph(value / 100, 144, y);
}

// Writes from right to left, beginning with glyph 14. A non-zero digit is followed by a glyph for
// its place, and zeros are skipped. 200 reads 2, 12, 14 from the left; 15000 reads 10, 5, 13, 14.
void DrawTallyNumber(i32 value, i32 y) {
    // The length changes as the sum grows, so the whole strip is emptied first. It is filled with
    // 0, the colour key of the slot, which makes the emptied part transparent.
    const RECT clear{72, y, 287, WrapAdd(y, 23)};
    theWorld.m_screen.FillRect(kPictureSlot, &clear, 0);
    DrawTallyGlyph(14, 264, y);
    if (value == 0) {
        DrawTallyGlyph(0, 240, y);
        return;
    }
    i32 x = 240;
    // The lowest digit counts as place 1, not 0, so it is already followed by glyph 10.
    i32 k = 1;
    for (u32 v = static_cast<u32>(value); v != 0; v /= 10) {
        const i32 d = static_cast<i32>(v % 10);
        if (d != 0) {
            // Places run in groups of four. The first non-zero digit past a group writes glyph 13
            // and starts over: in 10000 the 1 arrives with k at 5, which becomes 1, and the row
            // reads 10, 13, 14.
            if (k > 3) {
                k -= 4;
                DrawTallyGlyph(13, x, y);
                x -= 24;
            }
            if (k != 0) {
                DrawTallyGlyph(9 + k, x, y);
                x -= 24;
                // A 1 in front of a place glyph is left out; at place 0 it is drawn like any other
                // digit.
                if (d != 1) {
                    DrawTallyGlyph(d, x, y);
                    x -= 24;
                }
            } else {
                DrawTallyGlyph(d, x, y);
                x -= 24;
            }
        }
        k += 1;
    }
}

// Each update moves one unit from each rate to its sum, so the sum plus 200 times what is left
// stays constant until the count ends. Stage 0 skips all this and finishes at once.
bool UpdateStageTally(CGameObject* self) {
    i32* w = self->m_work;
    if (w[kTallyStage] == 0) {
        theWorld.m_score.FinishStage();
        Holds().Clear(kHoldTally);
        return false;
    }
    if (w[kTallyShootLeft] > 0) {
        w[kTallyShootLeft] -= 1;
        w[kTallyShootSum] = WrapAdd(w[kTallyShootSum], kTallyStep);
    }
    if (w[kTallyLaserLeft] > 0) {
        w[kTallyLaserLeft] -= 1;
        w[kTallyLaserSum] = WrapAdd(w[kTallyLaserSum], kTallyStep);
    }
    if (Pressed1()) {
        // A press ends the tally only when both counts have run out. Before that it just completes
        // them: with 45 left and 6000 counted, it adds 9000 and shows 15000.
        if (w[kTallyShootLeft] == 0 && w[kTallyLaserLeft] == 0) {
            theWorld.m_score.FinishStage();
            Holds().Clear(kHoldTally);
            return false;
        }
        w[kTallyShootSum] = WrapAdd(w[kTallyShootSum], WrapMul(w[kTallyShootLeft], kTallyStep));
        w[kTallyLaserSum] = WrapAdd(w[kTallyLaserSum], WrapMul(w[kTallyLaserLeft], kTallyStep));
        w[kTallyShootLeft] = 0;
        w[kTallyLaserLeft] = 0;
    }
    DrawTallyNumber(w[kTallyShootSum], 144);
    DrawTallyNumber(w[kTallyLaserSum], 240);
    return true;
}

// Runs the banner by its clock: the continue question at 29, its answer at 34, the music fade at
// 49, the banner itself at 119 and, from 179 on, the wait for a press.
bool UpdateEndBanner(CGameObject* self) {
    CGameWorld& world = theWorld;
    i32* w = self->m_work;
    const i32 t = w[kBannerClock];
    // The clock moves on before the switch, so the case for 179 can set it back and be entered
    // again at the next update.
    w[kBannerClock] = WrapAdd(t, 1);
    const bool gameOver = w[kBannerCleared] == 0;
    switch (t) {
        case 29:
            if (world.m_lives.GetContinuesLeft() != 0 && gameOver) world.m_continuePrompt = 1;
            break;
        case 34:
            // Lives again: the question was answered yes and play goes on.
            if (world.m_lives.GetLives() != 0 && gameOver) {
                Holds().Clear(kHoldEndBanner);
                return false;
            }
            break;
        case 49:
            if (gameOver) AddMusicFade(127, 0, -8);
            break;
        case 119: {
            const CBitFlags& settings = world.m_settings;
            const i32 brightness = static_cast<i32>(settings.GetField(kSetBrightness)) * 4 - 200;
            const i32 contrast = static_cast<i32>(settings.GetField(kSetContrast)) * 4 - 200;
            TraceCall("screen.SetPalette");
            world.m_screen.SetPalette(1, brightness, contrast, 0);
            self->m_sprite->visible = 1;
            world.m_playerList.Clear();
            world.m_playerShotList.Clear();
            break;
        }
        case 179: {
            if (!Pressed1()) {
                w[kBannerClock] = 179;  // waits here for a press
                break;
            }
            // A replay asks for the name whatever its score, while a played game needs a record
            // score without a continue. The character and progress tests in front apply to both.
            const bool nameWanted =
                world.m_options.GetField(kOptCharacter) != 3 &&
                !world.m_progress.Test(kProgNoNameEntry) &&
                (world.m_replaying != 0 ||
                 (world.m_score.IsRecordScore() && world.m_lives.GetContinuesUsed() == 0));
            if (nameWanted)
                AddOverlay(0, 0, kOverlayNameEntry);
            else
                world.m_requests.Set(kReqDone);
            // One hold replaces the other within the same call, so the script cannot run on
            // between the banner and the end of the game.
            Holds().Clear(kHoldEndBanner);
            Holds().Set(kHoldGameOver);
            return false;
        }
        default:
            break;
    }
    return true;
}

// Walks through start, choosing, chosen, submit and closing. The step from choosing to chosen is
// made by UpdateLetterSlot, which writes into this task's work words. The result is true in every
// state, so the slots keep finding their owner.
bool UpdateNameEntry(CGameObject* self) {
    CGameWorld& world = theWorld;
    i32* w = self->m_work;
    switch (w[kNameState]) {
        case kNameStart: {
            AddMusicFade(0, 127, 127);
            AddOverlay(140, 192, kOverlayNameLabel);
            AddOverlay(104, 240, kOverlayLetterTable);
            for (i32 i = 0; i < kLetterSlots; ++i) {
                const LetterSlotOwner pair{self->Handle(), i};
                world.m_overlayList.Add(
                    MakeSpawnRecord(260 + 24 * i, 192, kOverlayLetterSlot, &pair));
            }
            w[kNameState] = kNameChoosing;
            break;
        }
        case kNameChoosing: {
            // The entry is updated before its slots. By the time they see the same press, the
            // letter just chosen is no longer the current one and stays where its slot last showed
            // it.
            if (Pressed1() && w[kNameLetter] < kNameLength) w[kNameLetter] += 1;
            if (Pressed2() && w[kNameLetter] > 0) w[kNameLetter] -= 1;
            i32 x = world.m_pad.cursorX;
            i32 y = world.m_pad.cursorY;
            if (x > kCursorLimitX || y > kCursorLimitY) {
                if (x > kCursorLimitX) x = kCursorLimitX;
                if (y > kCursorLimitY) y = kCursorLimitY;
                // The clamped position is written back to the input too; otherwise the pad would
                // stay beyond the edge.
                world.m_input.SetCursor(x, y);
            }
            self->m_x = x;
            self->m_y = y;
            self->m_sprite->destX = WrapAdd(x, 92);
            self->m_sprite->destY = WrapAdd(y, 228);
            break;
        }
        case kNameChosen:
            self->m_sprite->visible = 0;
            // These words are the name buffer; a letter that no slot writes reads as 0.
            w[2] = w[3] = w[4] = 0;
            w[kNameState] = kNameSubmit;  // the slots write their letters in this frame
            break;
        case kNameSubmit: {
            u8 name[kNameLength];
            for (i32 i = 0; i < kNameLength; ++i) name[i] = NameByte(*self, i);
            world.m_score.SubmitRecord(name);
            theWorld.m_taskList.Add(
                MakeSpawnRecord(0, -255, kTaskBrightnessFade, static_cast<u32>(-1)));
            // The countdown shares word 2 with the first four letters, so it may be set only after
            // the name has been copied out and submitted.
            w[kNameCountdown] = 256;
            w[kNameState] = kNameClosing;
            break;
        }
        case kNameClosing:
            // The screen and the music wind down; the game ends when the count is out.
            if (w[kNameCountdown] <= 0) break;
            // The tempo falls by 2 every fourth update, from 128 at a count of 256 down to 2 at a
            // count of 4.
            if (w[kNameCountdown] % 4 == 0)
                TheStageDevices().SetTempo(static_cast<u32>(w[kNameCountdown] / 2));
            w[kNameCountdown] -= 1;
            // Raised once, on the update that brings the count to 0; later updates leave at the
            // test above.
            if (w[kNameCountdown] == 0) world.m_requests.Set(kReqDone);
            break;
        default:
            break;
    }
    return true;
}

// The source rectangle itself stores the letter. Slots after the current one show the empty cell,
// the current one follows the cursor, and earlier ones keep what they have.
bool UpdateLetterSlot(CGameObject* self) {
    CGameObject* owner = NameEntryOf(self->m_work[kSlotOwner]);
    if (owner == nullptr) return false;
    const i32 index = self->m_work[kSlotIndex];
    RECT& src = self->m_sprite->src;
    i32 sx = src.left, sy = src.top;
    i32* ow = owner->m_work;
    if (ow[kNameState] == kNameChoosing) {
        if (ow[kNameLetter] < index) {
            sx = kEmptyCellX;
            sy = kEmptyCellY;
        } else if (ow[kNameLetter] == index) {
            sx = owner->m_x;
            // The letter table starts at 72 in the picture, so the cursor's y is moved down by
            // that much.
            sy = WrapAdd(owner->m_y, 72);
        }
        if (Pressed1()) {
            // Rounds to the nearest cell: 100 gives 96, 110 gives 120.
            sx = (sx + 12) / 24 * 24;
            sy = (sy + 12) / 24 * 24;
            if (sx == kEndCellX && sy == kEndCellY) {
                sx = kEmptyCellX;
                sy = kEmptyCellY;
                // Slots updated later in this pass already see the new state and keep their cells.
                ow[kNameState] = kNameChosen;
                ow[kNameLetter] = kLetterSlots;
            }
        }
    } else if (ow[kNameState] == kNameSubmit) {
        // The code of a letter is its column times 8 plus its row. The cell at 96, 120 is column
        // 4, row 5 and gives 37; the empty cell gives 17 * 8 + 6 = 142. The rows stay below 8, so
        // no two cells share a code.
        SetNameByte(*owner, index, static_cast<u8>(sx / 24 * 8 + sy / 24));
    }
    MakeRect(&src, sx, sy, sx + 23, sy + 23);
    return true;
}

// Opens the marker to the right for 16 updates, 3 at a time up to a width of 48, then closes it
// from the left. The sprite moves along with the left edge, so the right edge stands still.
bool UpdateWarningMarker(CGameObject* self) {
    i32* w = self->m_work;
    const i32 n = w[kMarkerClock];
    Sprite& s = *self->m_sprite;
    if (n < kMarkerOpenUpdates) {
        s.src.right += 3;
    } else {
        s.src.left += 3;
        s.destX = WrapAdd(s.destX, 3);
    }
    // The next marker starts as this one begins to close. Numbers 0 and 1 each add a successor and
    // number 2 does not, so a row has three.
    if (n == kMarkerOpenUpdates && w[kMarkerNumber] < kMarkersInARow - 1)
        AddOverlay(self->m_x, self->m_y, kOverlayWarning, static_cast<u32>(w[kMarkerNumber] + 1));
    w[kMarkerClock] = n + 1;
    // The clock runs from 0 to 31, which makes 32 updates.
    return n < kMarkerLastUpdate;
}

// Reads a letter from the place SetNameByte gives it; an index outside the buffer reads as 0.
u8 NameByte(const CGameObject& entry, i32 i) {
    if (i < 0 || i >= kNameBufferBytes) return 0;
    return static_cast<u8>(static_cast<u32>(entry.m_work[kNameBuffer + i / 4]) >> (8 * (i % 4)));
}
