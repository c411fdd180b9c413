// Family 0x5f: the front end's overlays. Every set-up leaves its sprite
// visible unless it says hidden. The pieces read the frame's input record
// (m_pad), the option and settings words and m_selection (the practice stage
// index in the low half, the sub-option in the high half); only the title
// menu and the practice select write requests.
#include "flow/overlays/overlay_family5f.h"

#include <cstdlib>

#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/overlays/fade_and_snapshot.h"
#include "flow/overlays/overlay_list.h"
#include "flow/records/record_table.h"
#include "flow/script/stage_devices.h"
#include "flow/tasks/task_family61.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_family4f.h"
#include "world/objects/call_trace.h"
#include "world/objects/object_handles.h"
#include "world/snapshots/screen_snapshot.h"

// Sets up and runs the front end's overlays. InitOverlayFamily5F picks a set-up by type id; the
// set-up stores the update routine, unpacks the spawn record into m_work and places the sprite.
// From then on the update decides what is shown and ends the piece by returning false. The meaning
// of an m_work index is private to a piece, so a set-up and its update must change together.
// Pieces meet through shared state: title items read the menu through its handle, and the practice
// companions follow the m_selection that the practice select writes.
const u8 kOptionHelpRows[kHelpRows] = {0,  129, 3,  132, 134, 136, 138, 12, 13,
                                       14, 15,  16, 145, 147, 149, 151, 25, 12};

namespace {

// ---- small helpers ----

// Halves and bytes of a packed record word.
i32 SignedHigh(i32 w) { return HighHalf(w); }
i32 SignedLow(i32 w) { return LowHalf(w); }
i32 UnsignedLow(i32 w) { return static_cast<i32>(static_cast<u32>(w) & 0xFFFFu); }
// The shift is done unsigned and the narrowing brings the sign back: byte 2 of 0x00FE0000 is 0xFE,
// which gives -2.
i32 SignedByte(i32 w, int n) { return static_cast<i8>(static_cast<u32>(w) >> (8 * n)); }

// Precondition: the object has a sprite. SetSource and Show test for one and do nothing without
// it.
Sprite& SpriteOf(CGameObject* o) { return *o->m_sprite; }

void SetSource(CGameObject& o, i32 left, i32 top, i32 right, i32 bottom) {
    if (o.m_sprite != nullptr) MakeRect(&o.m_sprite->src, left, top, right, bottom);
}

void Show(CGameObject& o, bool on) {
    if (o.m_sprite != nullptr) o.m_sprite->visible = on ? 1 : 0;
}

i32 Character() { return static_cast<i32>(theWorld.m_options.GetField(kOptCharacter)); }

// The practice stage index and sub-option of m_selection.
i32 StageIndex() { return LowHalf(static_cast<i32>(theWorld.m_selection)); }
i32 SubOption() { return HighHalf(static_cast<i32>(theWorld.m_selection)); }
// Both halves are written at once, so a caller that changes one must pass the other's present
// value along.
void SetSelection(i32 index, i32 subOption) {
    theWorld.m_selection = static_cast<u32>(PackHalves(index, subOption));
}

// The fade is a task of its own: its start and end levels travel in the record's x and y, its step
// in the parameter word, where the cast keeps a negative step's bits.
void AddFade(i32 from, i32 to, i32 step) {
    theWorld.m_taskList.Add(MakeSpawnRecord(from, to, kTaskBrightnessFade, static_cast<u32>(step)));
}

// The front end's pieces show the player's own records whatever table the
// browser shows.
void ShowOwnRecordSnapshot(i32 row, u32 pictureId) {
    ShowRecordSnapshot(theWorld.m_records, row, pictureId);
}

void PlayMenuJingle() {
    TraceCall("sound.PlayJingleStep");
    theWorld.m_sound.PlayJingleStep(0);
}

// Steps an index by one and wraps it into 0..count-1 (0 when count is 0).
i32 WrapStep(i32 index, i32 step, i32 count) {
    i32 n = index + step;
    // The order of the two tests matters. With count 5, index 0 stepped by -1 gives 4, and 4
    // stepped by 1 gives 0. With count 0 the first test yields -1, which the second turns into 0.
    if (n < 0) n = count - 1;
    if (n >= count || n < 0) n = 0;
    return n;
}

// ---- the boot screen ----

bool ButtonOnePressed() { return theWorld.m_pad.pressed1 != 0; }

void SetUpRisingLogo(COverlayTask& t) {
    t.m_update = &UpdateRisingLogo;
    SetSprite(t, 13, 0, 0, 529, 4, 55, 276);
}

void SetUpTypedLine(COverlayTask& t, const SpawnRecord& r) {
    t.m_update = &UpdateTypedLine;
    // The second line starts its count at 20, so it lasts 50 updates where the first lasts 70;
    // added 20 updates after the first, it ends together with it.
    const i32 p = r.Word() != 0 ? 1 : 0;
    t.m_work[0] = 20 * p;
    SetSprite(t, 13, 70, 200 + 20 * p, 90, 220 + 20 * p, 125, 280 + 20 * p);
}

// ---- the title menu ----

namespace title {
// Work words of the menu. kItem holds 0 to 7, where bit 4 is the page and the low two bits are the
// row. kChoice is separate because kItem goes on following the cursor while the screen fades out.
constexpr int kState = 0, kItem = 1, kTimer = 2, kChoice = 3;
// Work words of one menu item: the menu's handle, the item's own number and the blink counter.
constexpr int kMenu = 0, kPiece = 1, kBlink = 2;
constexpr i32 kIdleFrames = 600;
constexpr i32 kFadeFrames = 32;
constexpr u32 kKeptRequests = 0x14B;  // failures and the close of the same frame

// The width is the distance to the right edge, one less than the pixel count: 160 + 223 gives a
// right edge of 383.
struct ItemRow {
    i32 left, width, destX;
};
// Entries 0 to 3 are the first page, 4 to 7 the second. Entries k and k + 4 share a source row, so
// their columns must not overlap.
constexpr ItemRow kItems[8] = {
    {0, 127, 256},   {0, 63, 288},   {0, 63, 288},   {0, 63, 288},
    {160, 223, 176}, {96, 287, 176}, {96, 223, 176}, {96, 287, 176},
};
// Indexed by item. The four items of the second page make the same request; what sets them apart
// is the two option bits that state 4 of the menu writes from the item number.
constexpr u32 kChoiceRequests[8] = {kReqDemo,         kReqRecords,      kReqOptions,
                                    kReqQuit,         kReqPlayerSelect, kReqPlayerSelect,
                                    kReqPlayerSelect, kReqPlayerSelect};
}  // namespace title

// The work words are left as they come. The update counts on a zero kState to run its opening
// step.
void SetUpTitleMenu(COverlayTask& t) {
    t.m_update = &UpdateTitleMenu;
    SetSprite(t, 13, 0, 0, 383, 127, 128, 80);
}

void SetUpTitleMenuItem(COverlayTask& t, const SpawnRecord& r) {
    using namespace title;
    t.m_update = &UpdateTitleMenuItem;
    t.m_work[kMenu] = r.SignedWord();
    // The menu passes the item number in x and 0 in y; the mask keeps the index inside kItems.
    const i32 k = WrapAdd(r.x, r.y) & 7;
    t.m_work[kPiece] = k;
    const ItemRow& row = kItems[k];
    // Source rows lie 40 pixels apart and screen rows 48. Item 5 is row 1: source 176 to 207,
    // drawn at y 328.
    const i32 top = 40 * (k & 3) + 136;
    SetSprite(t, 13, row.left, top, row.left + row.width, top + 31, row.destX, 48 * (k & 3) + 280);
}

// ---- the options pieces ----

i32 OptionsCursorRow() { return theWorld.m_pad.cursorY / 54; }

void SetUpOptionHelp(COverlayTask& t, const SpawnRecord& r) {
    const i32 param = r.SignedWord();
    t.m_work[0] = param;
    // A parameter of 0 or more is the base row that the update adds to the cursor's row, and the
    // empty source lasts until that first update. A negative one makes a fixed picture run by the
    // base countdown, with the parameter in m_work[0].
    if (param >= 0) {
        t.m_update = &UpdateOptionHelpLine;
        SetSprite(t, 2, 0, 0, 0, 0, 128, 400);
    } else {
        t.m_update = &CGameObject::UpdateCountdown;
        SetSprite(t, 2, 0, 624, 383, 695, 12, 12);
    }
}

namespace label {
constexpr int kRow = 0, kCounter = 1, kTop = 2, kLeft = 3;
}

void SetUpOptionLabel(COverlayTask& t, const SpawnRecord& r) {
    using namespace label;
    t.m_update = &UpdateOptionLabel;
    const i32 param = r.SignedWord();
    // Labels lie in columns of nine: parameter 16 is column 1, row 7.
    const i32 row = param % 9;
    const i32 column = param / 9;
    t.m_work[kRow] = row;
    t.m_work[kTop] = 32 * row;
    t.m_work[kLeft] = WrapMul(128, column);
    i32 left = t.m_work[kLeft];
    // Without the sound test, labels 16 and 17 take the column to the left, which makes them
    // labels 7 and 8. UpdateOptionHelpLine maps its rows the same way, so the two must stay in
    // step.
    if (param >= 16 && !theWorld.m_options.Test(kOptSoundTest)) left = WrapSub(left, 128);
    SetSprite(t, 1, left, 32 * row, WrapAdd(left, 127), 32 * row + 31, 136, 32 * row + 96);
}

void SetUpOptionLamp(COverlayTask& t, const SpawnRecord& r) {
    t.m_update = &UpdateOptionLamp;
    t.m_work[0] = r.SignedWord();
    // The record's x is the lamp's screen y, while its y is the source top of the lit picture. The
    // sprite starts hidden because its top and bottom edges are filled in by the first update.
    t.m_work[1] = r.y;
    SetSprite(t, 1, 256, 0, 319, 0, 408, r.x, false);
}

void SetUpOptionDigit(COverlayTask& t, const SpawnRecord& r, bool ones) {
    t.m_update = ones ? &UpdateOptionOnesDigit : &UpdateOptionTensDigit;
    t.m_work[0] = r.SignedWord();
    // The record's x carries a task handle, or 0 to read the settings; the parameter is then a
    // work word index or a settings mask. DigitValue sorts the two cases out.
    t.m_work[1] = r.x;
    SetSprite(t, 1, 0, 0, 0, 0, ones ? 440 : 408, r.y, false);
}

void SetUpOptionSelector(COverlayTask& t, const SpawnRecord& r) {
    t.m_update = &UpdateOptionSelector;
    t.m_work[0] = r.SignedWord();
    // The source row is fixed here, and the update fills in just the left and right edges, so the
    // sprite stays hidden until then.
    SetSprite(t, 1, 0, r.y, 0, WrapAdd(r.y, 32), 392, r.x, false);
}

// The value a digit piece shows: the task's work word when its handle
// resolves to a system task and the index names a word, else the settings
// field under the mask.
i32 DigitValue(const CGameObject& piece) {
    const u32 handle = static_cast<u32>(piece.m_work[1]);
    const i32 word = piece.m_work[0];
    if (handle != 0) {
        const CGameObject* task = ResolveObjectIn(handle, kListTask);
        // The range test guards the six work words. When it fails, or the handle no longer
        // resolves, the same number is used below as a settings mask.
        if (task != nullptr && word >= 0 && word < 6) return task->m_work[word];
    }
    return static_cast<i32>(theWorld.m_settings.GetField(static_cast<u32>(word)));
}

void ShowDigit(CGameObject& piece, i32 digit) {
    // Digits are 32-pixel cells side by side in one row: 7 takes 224 to 255.
    const i32 left = WrapMul(32, digit);
    SetSource(piece, left, 288, WrapAdd(left, 31), 319);
    Show(piece, true);
}

// ---- the slide show and the scrolling line ----

namespace slides {
constexpr int kFrame = 0, kLevel = 1, kStep = 2;
// The first two stand in a key frame's row: keep the present picture, or clear it. The third
// stands in sourceX, where it asks for the full 384-pixel logo instead of a 128-pixel part.
constexpr i32 kNoRow = -1, kClear = -2, kWholeLogo = -1;
constexpr i32 kDoneFrame = 308;

struct KeyFrame {
    i32 frame, row;
    bool sound;
    i32 sourceX, destX, fadeStep;
};
// The steps are tuned to the frame gaps. From -256, 16 updates of 16 reach 0 and 32 of 8 reach
// 256; then 16 of -16 and 32 of -8 lead back to -256 at frame 95. The next cycle climbs to 256 and
// drops to 0 by frame 159, and step 0 holds it there until 208. Moving a frame without its step
// shifts the levels that follow.
constexpr KeyFrame kKeyFrames[11] = {
    {0, 3, false, 0, 256, 16},          {16, kNoRow, true, 0, 256, 8},
    {48, 2, false, 128, 256, -16},      {64, kNoRow, true, 128, 256, -8},
    {96, 1, false, 256, 256, 16},       {112, kNoRow, true, 256, 256, 8},
    {144, kClear, false, 0, 128, -16},  {160, kNoRow, true, 0, 128, 0},
    {176, kNoRow, true, 128, 256, 0},   {192, kNoRow, true, 256, 384, 0},
    {208, 0, true, kWholeLogo, 128, 4},
};
}  // namespace slides

void SetUpTitleSlideShow(COverlayTask& t) {
    t.m_update = &UpdateTitleSlideShow;
    t.m_work[slides::kLevel] = -256;
    SetSprite(t, 13, 0, 0, 1, 1, 0, 0);
}

void SetUpScrollingLine(COverlayTask& t, const SpawnRecord& r) {
    t.m_update = &UpdateScrollingLine;
    t.m_work[0] = r.SignedWord();
    SetSprite(t, 13, 0, r.y, 543, WrapAdd(r.y, 31), 48, 480);
}

void SetUpCentredPicture(COverlayTask& t, const SpawnRecord& r) {
    t.m_update = &CGameObject::UpdateCountdown;
    t.m_work[0] = r.SignedWord();
    // x holds the source left and top, y the width and height, both as distances to the last
    // pixel. The height keeps 12 bits. A width of 255 puts the picture at x 320 - 127 = 193.
    const i32 left = SignedHigh(r.x);
    const i32 top = UnsignedLow(r.x);
    const i32 width = SignedHigh(r.y);
    const i32 height = r.y & 0xFFF;
    SetSprite(t, 13, left, top, left + width, top + height, 320 - (width >> 1),
              240 - (height >> 1));
}

// ---- the practice select ----

namespace practice {
constexpr int kState = 0, kCountdown = 2;
// The companions' history of the stage index, oldest first.
constexpr int kThreeBack = 0, kTwoBack = 1, kOneBack = 2, kScroll = 3;
constexpr i32 kSpecialIndex = 8;
constexpr i32 kStepDistance = 80;
constexpr i32 kSubOptionHeight = 384;  // in 1/8 pixel: 48 pixels
}  // namespace practice

void SetUpPracticeSelect(COverlayTask& t) {
    t.m_update = &UpdatePracticeSelect;
    SetSprite(t, 13, 0, 0, 0, 0, 224, 208);
}

void SetUpPracticeCompanion(COverlayTask& t) {
    using namespace practice;
    switch (t.m_typeId) {
        case kOverlayPracticeStageNumber:
            t.m_update = &UpdatePracticeStageNumber;
            SetSprite(t, 13, 0, 0, 0, 0, 288, 208);
            break;
        case kOverlayPracticeStageCaption:
            t.m_update = &UpdatePracticeStageCaption;
            SetSprite(t, 13, 0, 256, 143, 303, 24, 24);
            break;
        default:
            t.m_update = &UpdatePracticeSubOption;
            // The scroll starts on the chosen sub-option's row, so the caption stands still when
            // the screen opens.
            t.m_work[kScroll] = WrapMul(SubOption(), kSubOptionHeight);
            SetSprite(t, 13, 0, 0, 0, 0, 192, 24);
            break;
    }
}

// Stages that may be practised: those reached, and the special runs once an
// ending was seen.
i32 PracticeCount() {
    const CBitFlags& o = theWorld.m_options;
    const i32 reached = static_cast<i32>(o.GetField(kOptStageReached));
    // With 8 stages reached and a clear grade the count is 9, which opens index 8, the special
    // index.
    return o.GetField(kOptClearGrade) != 0 ? reached + 1 : reached;
}

i32 PracticeSubCount(i32 index) {
    const CBitFlags& o = theWorld.m_options;
    if (index < practice::kSpecialIndex) return o.Test(kOptExtraSet) ? 5 : 4;
    const i32 grade = static_cast<i32>(o.GetField(kOptClearGrade));
    // The special index offers as many sub-options as the clear grade, up to 4. A grade of 0 gives
    // 0, which WrapStep accepts.
    return grade < 4 ? grade : 4;
}

// The end of a companion's update: one more index in the history.
void PushIndexHistory(CGameObject& o) {
    using namespace practice;
    // Oldest first, or a newer value would be overwritten before it moved on. An index pushed here
    // is read as kTwoBack on the second update after and as kThreeBack on the third. The practice
    // select takes as long from a choice, through state 7 and its countdown of 2, to changing its
    // own picture.
    o.m_work[kThreeBack] = o.m_work[kTwoBack];
    o.m_work[kTwoBack] = o.m_work[kOneBack];
    o.m_work[kOneBack] = StageIndex();
}

// ---- the flash piece, the text cells and the select captions ----

void SetUpFlashPiece(COverlayTask& t, const SpawnRecord& r) {
    t.m_update = &UpdateFlashPiece;
    const i32 param = r.SignedWord();
    t.m_work[0] = 512;
    // The parameter packs three things: the width in the high half, the height in the low 12 bits,
    // and between them four bits of which any one turns the screen flash on.
    t.m_work[1] = param & 0xF000;
    const i32 left = SignedHigh(r.y);
    const i32 top = UnsignedLow(r.y);
    const i32 width = SignedHigh(param);
    const i32 height = param & 0xFFF;
    SetSprite(t, 0, left, top, left + width, top + height, SignedHigh(r.x), UnsignedLow(r.x));
}

void SetUpTwinkleBurst(COverlayTask& t) {
    t.m_update = &UpdateTwinkleBurst;
    SetSprite(t, 13, 0, 0, 0, 0, 0, 0, false);
}

namespace cell {
constexpr int kLeft = 0, kTop = 1, kMode = 2, kCounter = 3;
}

void SetUpTextCell(COverlayTask& t, const SpawnRecord& r) {
    using namespace cell;
    t.m_update = &UpdateTextCell;
    const i32 c = SignedLow(r.y);
    const i32 n = SignedHigh(r.y);
    // Cells are 24 pixels square and numbered down columns of eight. Cell 19 is column 2, row 3,
    // so left is 48 and top 72; with n = 2 the source runs to 95 in both directions.
    t.m_work[kLeft] = 24 * (c >> 3);
    t.m_work[kTop] = 24 * (c & 7);
    t.m_work[kMode] = r.SignedWord();
    SetSprite(t, 13, t.m_work[kLeft], t.m_work[kTop], t.m_work[kLeft] + 24 * n - 1,
              t.m_work[kTop] + 23, SignedLow(r.x), SignedHigh(r.x));
}

void SetUpPlayerCaption(COverlayTask& t) {
    t.m_update = &UpdatePlayerCaption;
    SetSprite(t, 3, 0, 240, 191, 287, 448, 0);
}

void SetUpPlayerLabel(COverlayTask& t, const SpawnRecord& r) {
    t.m_update = &UpdatePlayerLabel;
    const i32 p = r.SignedWord();
    t.m_work[0] = p;
    // Labels step 48 rows in the source and go down a diagonal on screen: label 2 has top 192 and
    // stands at (360, 408).
    const i32 top = WrapAdd(WrapMul(48, p), 96);
    SetSprite(t, 3, 0, top, 239, WrapAdd(top, 47), WrapAdd(WrapMul(160, p), 40),
              WrapAdd(WrapMul(72, p), 264));
}

void SetUpPlayerPicture(COverlayTask& t, const SpawnRecord& r) {
    t.m_update = &CGameObject::UpdateCountdown;
    t.m_work[0] = -1;
    const i32 top = WrapMul(48, r.SignedWord());
    SetSprite(t, 3, 0, top, 143, WrapAdd(top, 47), 0, 0);
}

// ---- the scene pieces and the record quarters ----

namespace scene {
constexpr int kPhase = 0, kTarget = 1, kFrame = 2, kSpeed = 3, kRest = 4;
constexpr i32 kRestFrames = 90;
constexpr i32 kTopSpeed = 12;
// The braking distance from full speed: 12 + 11 + ... + 1 = 78. It must change along with
// kTopSpeed.
constexpr i32 kOvershoot = 78;
}  // namespace scene

void SetUpScenePiece(COverlayTask& t, const SpawnRecord& r) {
    using namespace scene;
    t.m_update = &UpdateScenePiece;
    const i32 param = r.SignedWord();
    // The low half picks the movement in UpdateScenePiece, the high half is the coordinate it
    // heads for.
    t.m_work[kPhase] = SignedLow(param);
    t.m_work[kTarget] = SignedHigh(param);
    // The four bytes are left, top, width and height in units of 16 pixels.
    const i32 b0 = SignedByte(r.y, 0), b1 = SignedByte(r.y, 1);
    const i32 b2 = SignedByte(r.y, 2), b3 = SignedByte(r.y, 3);
    i32 slot = 0;
    i32 top = 16 * b1;
    i32 bottom = 16 * (b1 + b3) - 1;
    // Rows from 30 on (30 * 16 = 480) are found in slot 1, as if its picture lay below that of
    // slot 0. A top of 32 with height 4 becomes 32 to 95 in slot 1.
    if (b1 >= 30) {
        slot = 1;
        top -= 480;
        bottom -= 480;
    }
    SetSprite(t, slot, 16 * b0, top, 16 * (b0 + b2) - 1, bottom, SignedLow(r.x), SignedHigh(r.x));
}

void SetUpRecordQuarter(COverlayTask& t, const SpawnRecord& r) {
    t.m_update = &UpdateRecordQuarter;
    // The quarter's number, 1 to 4. The update sets it to 0 once the picture is made.
    t.m_work[0] = r.SignedWord();
    SetSprite(t, 13, 0, 0, 0, 0, 0, 0, false);
}

}  // namespace

// The type id must be in place before this runs. The three practice companions share a set-up that
// tells them apart by type again, and a kind not listed leaves the task as it came.
void InitOverlayFamily5F(COverlayTask& task, const SpawnRecord& record) {
    switch (task.m_typeId) {
        case kOverlayRisingLogo:
            SetUpRisingLogo(task);
            break;
        case kOverlayTypedLine:
            SetUpTypedLine(task, record);
            break;
        case kOverlayTitleMenu:
            SetUpTitleMenu(task);
            break;
        case kOverlayTitleMenuItem:
            SetUpTitleMenuItem(task, record);
            break;
        case kOverlayOptionHelp:
            SetUpOptionHelp(task, record);
            break;
        case kOverlayOptionLabel:
            SetUpOptionLabel(task, record);
            break;
        case kOverlayOptionLamp:
            SetUpOptionLamp(task, record);
            break;
        case kOverlayOptionOnesDigit:
            SetUpOptionDigit(task, record, true);
            break;
        case kOverlayOptionTensDigit:
            SetUpOptionDigit(task, record, false);
            break;
        case kOverlayOptionSelector:
            SetUpOptionSelector(task, record);
            break;
        case kOverlayTitleSlideShow:
            SetUpTitleSlideShow(task);
            break;
        case kOverlayScrollingLine:
            SetUpScrollingLine(task, record);
            break;
        case kOverlayCentredPicture:
            SetUpCentredPicture(task, record);
            break;
        case kOverlayPracticeSelect:
            SetUpPracticeSelect(task);
            break;
        case kOverlayPracticeStageNumber:
        case kOverlayPracticeStageCaption:
        case kOverlayPracticeSubOption:
            SetUpPracticeCompanion(task);
            break;
        case kOverlayFlashPiece:
            SetUpFlashPiece(task, record);
            break;
        case kOverlayTwinkleBurst:
            SetUpTwinkleBurst(task);
            break;
        case kOverlayTextCell:
            SetUpTextCell(task, record);
            break;
        case kOverlayPlayerCaption:
            SetUpPlayerCaption(task);
            break;
        case kOverlayPlayerLabel:
            SetUpPlayerLabel(task, record);
            break;
        case kOverlayPlayerPicture:
            SetUpPlayerPicture(task, record);
            break;
        case kOverlayScenePiece:
            SetUpScenePiece(task, record);
            break;
        case kOverlayRecordQuarter:
            SetUpRecordQuarter(task, record);
            break;
        default:
            break;
    }
}

// ---- the boot screen ----

// The picture grows upward over a fixed bottom line.
bool UpdateRisingLogo(CGameObject* self) {
    Sprite& s = SpriteOf(self);
    // The bottom edge goes from 4 to 199 in 39 steps of 5 while destY falls from 276 to 81. Both
    // must move by the same amount, or the lower edge at 280 would drift.
    if (s.src.bottom < 199) {
        s.src.bottom += 5;
        s.destY -= 5;
    }
    self->m_work[0] = WrapAdd(self->m_work[0], 1);
    return self->m_work[0] < 120 && !ButtonOnePressed();
}

bool UpdateTypedLine(CGameObject* self) {
    Sprite& s = SpriteOf(self);
    // The line is uncovered 20 pixels at a time, from 90 to 510 in 21 updates.
    if (s.src.right < 510) s.src.right += 20;
    self->m_work[0] = WrapAdd(self->m_work[0], 1);
    // Equality is enough, since the count starts at 0 or 20 and goes up by one.
    return self->m_work[0] != 70 && !ButtonOnePressed();
}

// ---- the title menu ----

bool UpdateTitleMenu(CGameObject* self) {
    using namespace title;
    CGameWorld& w = theWorld;
    i32* m = self->m_work;
    // Kept so that the end of the update can tell whether the state has changed.
    const i32 state = m[kState];
    // The page bit comes from the last update, the row from the cursor in bands of 128 pixels. A
    // change of page is therefore made by changing item below.
    i32 item = (m[kItem] & 4) + (w.m_pad.cursorY >> 7);
    switch (state) {
        case 0: {
            const u32 menu = self->Handle();
            for (i32 k = 0; k < 8; ++k)
                w.m_overlayList.Add(MakeSpawnRecord(k, 0, kOverlayTitleMenuItem, menu));
            AddFade(-255, 0, 8);
            m[kState] = 1;
            ShowOwnRecordSnapshot(0, 10);
            break;
        }
        case 1:
        case 3:
            // States 1 and 3 wait out the fade in and the fade out, then pass to 2 and 4.
            if (m[kTimer] == kFadeFrames) m[kState] = state + 1;
            break;
        case 2:
            if (w.m_pad.pressed1 != 0) {
                // Item 0 opens the second page rather than leaving the menu. The entry that
                // matches the saved options is preselected: practice adds 2, key control adds 1.
                if (item == 0) {
                    item = 4;
                    if (w.m_options.Test(kOptPractice)) item += 2;
                    if (w.m_options.Test(kOptKeyControl)) item += 1;
                    // Puts the cursor in the middle of the item's band: item 5 gives y 192, which
                    // the next update reads as row 1 of the second page.
                    w.m_input.SetCursor(0, 128 * item - 448);
                } else {
                    m[kState] = 3;
                    m[kTimer] = 0;
                    m[kChoice] = item;
                    StartFadeOut();
                    PlayMenuJingle();
                }
            } else if (w.m_pad.pressed2 != 0 && (item & 4) != 0) {
                item = 0;
                w.m_input.SetCursor(0, 0);
            } else if (m[kTimer] > kIdleFrames) {
                m[kState] = 3;
                m[kChoice] = 0;
                StartFadeOut();
            }
            if (item != m[kItem]) {
                // Covers a cursor move and a change of page alike, and restarts the idle time.
                PlayMenuJingle();
                m[kTimer] = 0;
            }
            break;
        case 4: {
            const i32 choice = m[kChoice] & 7;
            if (choice >= 4) {
                w.m_options.SetTo(kOptPractice, (choice & 2) != 0 ? 1 : 0);
                w.m_options.SetTo(kOptKeyControl, (choice & 1) != 0 ? 1 : 0);
            }
            // Assigned, not added, so that an Esc of this frame gives way to
            // the choice; failures and a close of the frame stay.
            w.m_requests.Assign((w.m_requests.m_bits & kKeptRequests) | kChoiceRequests[choice]);
            return false;
        }
        default:
            break;
    }
    m[kItem] = item;
    // A change of state starts the timer anew, which the waits of states 1 and 3 depend on.
    m[kTimer] = m[kState] != state ? 0 : WrapAdd(m[kTimer], 1);
    return true;
}

// Shown while the menu's item is on the item's page; the menu's item blinks
// 32 frames hidden, 32 shown.
bool UpdateTitleMenuItem(CGameObject* self) {
    using namespace title;
    const CGameObject* menu = ResolveObjectIn(static_cast<u32>(self->m_work[kMenu]), kListOverlay);
    // Without its menu an item has nothing to follow, so it ends.
    if (menu == nullptr) return false;
    const i32 current = menu->m_work[title::kItem];
    const i32 k = self->m_work[kPiece];
    const i32 counter = self->m_work[kBlink];
    self->m_work[kBlink] = WrapAdd(counter, 1);
    // Bit 4 is the page, so items of the other page stay hidden.
    bool shown = (current & 4) == (k & 4);
    if (current == k && (counter & 32) == 0) shown = false;
    Show(*self, shown);
    return menu->m_alive != 0;
}

// ---- the options pieces ----

bool UpdateOptionHelpLine(CGameObject* self) {
    i32 r = OptionsCursorRow() + self->m_work[0];
    if (!theWorld.m_options.Test(kOptSoundTest)) {
        // With the sound test off, these rows hold the labels of rows 7 and 8, so they take that
        // help text too.
        if (r == 16) r = 7;
        if (r == 17) r = 8;
    }
    if (r < 0 || r >= kHelpRows) {
        Show(*self, false);
        return true;
    }
    // The low seven bits are the text row, 24 pixels high, and bit 128 marks a text of two rows.
    // Entry 129 is row 1 doubled, source 24 to 71; entry 3 is 72 to 95.
    const i32 v = kOptionHelpRows[r];
    const i32 top = 24 * (v & 127);
    SetSource(*self, 0, top, 383, top + ((v & 128) != 0 ? 47 : 23));
    Show(*self, true);
    return true;
}

// The label under the cursor blinks 16 frames off, 16 on.
bool UpdateOptionLabel(CGameObject* self) {
    using namespace label;
    self->m_work[kCounter] = WrapAdd(self->m_work[kCounter], 1);
    const bool blinkOff =
        (self->m_work[kCounter] & 16) == 0 && OptionsCursorRow() == self->m_work[kRow];
    Show(*self, !blinkOff);
    return true;
}

bool UpdateOptionLamp(CGameObject* self) {
    const bool on = theWorld.m_options.Test(static_cast<u32>(self->m_work[0]));
    // The unlit picture lies 32 pixels below the lit one.
    const i32 top = on ? self->m_work[1] : WrapAdd(self->m_work[1], 32);
    Sprite& s = SpriteOf(self);
    s.src.top = top;
    s.src.bottom = WrapAdd(top, 31);
    Show(*self, true);
    return true;
}

bool UpdateOptionOnesDigit(CGameObject* self) {
    ShowDigit(*self, DigitValue(*self) % 10);
    return true;
}

bool UpdateOptionTensDigit(CGameObject* self) {
    // Expects a value of 0 to 99: 47 gives 4 here and 7 in the ones piece.
    ShowDigit(*self, DigitValue(*self) / 10);
    return true;
}

bool UpdateOptionSelector(CGameObject* self) {
    static constexpr i32 kLefts[4] = {0, 96, 0, 192};
    // The mask keeps the index inside kLefts. Values 0 and 2 share the first picture.
    const u32 v = theWorld.m_options.GetField(static_cast<u32>(self->m_work[0])) & 3;
    Sprite& s = SpriteOf(self);
    s.src.left = kLefts[v];
    s.src.right = kLefts[v] + 95;
    Show(*self, true);
    return true;
}

// ---- the slide show and the scrolling line ----

bool UpdateTitleSlideShow(CGameObject* self) {
    using namespace slides;
    CGameWorld& w = theWorld;
    i32* m = self->m_work;
    for (const KeyFrame& k : kKeyFrames) {
        // Key frames match exactly, so between them the picture stays and the last fade step goes
        // on being applied.
        if (k.frame != m[kFrame]) continue;
        if (k.row == kClear) {
            w.m_effectList.Clear();
            w.m_bands.Reset();
        } else if (k.row != kNoRow) {
            ShowOwnRecordSnapshot(k.row, 10);
        }
        if (k.sound) PlayEffectSound(0, 0);
        if (k.sourceX == kWholeLogo)
            SetSource(*self, 0, 0, 383, 127);
        else
            SetSource(*self, k.sourceX, 0, k.sourceX + 127, 127);
        self->m_sprite->destX = k.destX;
        self->m_sprite->destY = 176;
        m[kStep] = k.fadeStep;
    }
    m[kLevel] = WrapAdd(m[kLevel], m[kStep]);
    TheStageDevices().SetFadeLevel(m[kLevel], 0);
    // Equality makes the request once. The slide show does not end itself.
    if (m[kFrame] == kDoneFrame) w.m_requests.Set(kReqDone);
    m[kFrame] = WrapAdd(m[kFrame], 1);
    return true;
}

bool UpdateScrollingLine(CGameObject* self) {
    Sprite& s = SpriteOf(self);
    s.destY = WrapSub(s.destY, 1);
    // From 480 the line climbs one pixel an update and ends on the 504th, at -24.
    return s.destY > -24;
}

// ---- the practice select ----

bool UpdatePracticeSelect(CGameObject* self) {
    using namespace practice;
    CGameWorld& w = theWorld;
    i32* m = self->m_work;
    // Counts down in every state, but matters just to those that set it beforehand and then test
    // countedDown.
    m[kCountdown] = WrapSub(m[kCountdown], 1);
    const bool countedDown = m[kCountdown] <= 0;
    switch (m[kState]) {
        case 0:
            w.m_overlayList.Add(MakeSpawnRecord(0, 0, kOverlayPracticeStageNumber));
            w.m_overlayList.Add(MakeSpawnRecord(0, 0, kOverlayPracticeStageCaption));
            w.m_overlayList.Add(MakeSpawnRecord(0, 0, kOverlayPracticeSubOption));
            [[fallthrough]];
        case 7:
            // The screen is held dark while the stage changes; state 8 restores the new picture
            // two updates later and fades in from there.
            AddFade(-255, -255, 0);
            m[kCountdown] = 2;
            m[kState] = 8;
            break;
        case 8: {
            if (!countedDown) break;
            const i32 index = StageIndex();
            ShowOwnRecordSnapshot(index, 181);
            AddFade(-255, 0, 16);
            m[kCountdown] = 16;
            m[kState] = 1;
            // Indices 0 to 6 share one caption, since the stage number piece beside it tells them
            // apart; 7 and 8 have their own.
            const i32 top = index < 7 ? 64 : index == 7 ? 128 : 192;
            SetSource(*self, 0, top, 191, top + 63);
            break;
        }
        case 1:
        case 3:
        case 5:
            if (!countedDown) break;
            // The cursor is used as a stick measured from the centre, so movement made during the
            // fade is dropped before state 2 or an exit follows.
            w.m_input.SetCursor(320, 240);
            m[kState] += 1;
            break;
        case 2: {
            const i32 index = StageIndex();
            const PadState& pad = w.m_pad;
            // Sideways is tested first, so a diagonal push changes the stage. Exactly 80 pixels is
            // not yet a step.
            if (std::abs(pad.cursorX - 320) > kStepDistance) {
                const i32 next = WrapStep(index, pad.cursorX >= 320 ? 1 : -1, PracticeCount());
                // The special index has its own count of sub-options, so it starts at 0; the other
                // stages keep the present one.
                SetSelection(next, next == kSpecialIndex ? 0 : SubOption());
                m[kState] = 7;
            } else if (std::abs(pad.cursorY - 240) > kStepDistance) {
                const i32 step = pad.cursorY < 160 ? -1 : pad.cursorY > 320 ? 1 : 0;
                SetSelection(index, WrapStep(SubOption(), step, PracticeSubCount(index)));
                // A new sub-option needs no new picture, so the state stays 2 and the cursor alone
                // is centred again, or the next update would step once more.
                w.m_input.SetCursor(320, 240);
            } else if (pad.pressed1 != 0) {
                // State 3 leads to 4, which reports done; state 5 below leads to 6, which reports
                // back. Both wait out the fade first.
                m[kState] = 3;
                AddFade(0, -255, -16);
                m[kCountdown] = 16;
            } else if (pad.pressed2 != 0) {
                m[kState] = 5;
                AddFade(0, -255, -16);
                m[kCountdown] = 16;
            }
            break;
        }
        case 4:
            w.m_requests.Set(kReqDone);
            break;
        case 6:
            w.m_requests.Set(kReqBack);
            break;
        default:
            break;
    }
    return true;
}

bool UpdatePracticeStageNumber(CGameObject* self) {
    using namespace practice;
    // The cell is chosen one update before the visibility test sees the same index, so the new
    // number is in place when the piece appears.
    const i32 shown = self->m_work[kTwoBack];
    SetSource(*self, 64 * shown, 0, 64 * shown + 63, 63);
    Show(*self, self->m_work[kThreeBack] < 7);
    PushIndexHistory(*self);
    return true;
}

bool UpdatePracticeStageCaption(CGameObject* self) {
    using namespace practice;
    Show(*self, self->m_work[kThreeBack] < 8);
    PushIndexHistory(*self);
    return true;
}

// The sub-option's caption scrolls towards its row by an eighth of the way.
bool UpdatePracticeSubOption(CGameObject* self) {
    using namespace practice;
    i32* m = self->m_work;
    const i32 distance = WrapSub(WrapMul(SubOption(), kSubOptionHeight), m[kScroll]);
    // The 7 rounds the step up, so the scroll arrives exactly from below: a distance of 1 still
    // moves 1, and 384 moves 48 first. From above it stops up to 7 units past the target, which
    // the division by 8 below hides.
    m[kScroll] = WrapAdd(m[kScroll], WrapAdd(distance, 7) >> 3);
    // True for the one update before the special column is shown, so that its caption starts at
    // the top instead of scrolling in.
    if (m[kTwoBack] >= kSpecialIndex && m[kThreeBack] < kSpecialIndex) m[kScroll] = 0;
    const i32 top = m[kScroll] / 8 + 64;
    if (m[kThreeBack] >= kSpecialIndex) {
        SetSource(*self, 288, top, 431, top + 47);
        self->m_sprite->destX = 24;
    } else {
        SetSource(*self, 192, top, 287, top + 47);
        self->m_sprite->destX = 192;
    }
    PushIndexHistory(*self);
    return true;
}

// ---- the flash piece, the twinkles, the text cells and the captions ----

bool UpdateFlashPiece(CGameObject* self) {
    i32* m = self->m_work;
    // 32 updates of 16 take the count from 512 to 0, and with the flash on the screen level from
    // 240 to -256. After that the piece shows slot 1.
    if (m[0] != 0) {
        m[0] = WrapSub(m[0], 16);
        if (m[1] != 0) theWorld.m_screen.SetFlash(m[0] - 256);
    }
    if (m[0] == 0) SpriteOf(self).slot = 1;
    return theWorld.m_progress.Test(kProgFront1);
}

bool UpdateTwinkleBurst(CGameObject*) {
    for (int i = 0; i < 160; ++i)
        theWorld.m_effectList.Add(MakeSpawnRecord(0, 0, kEffectDriftingTwinkle, 0));
    for (int i = 0; i < 80; ++i)
        theWorld.m_effectList.Add(MakeSpawnRecord(0, 0, kEffectDriftingTwinkle, 1));
    return false;
}

bool UpdateTextCell(CGameObject* self) {
    using namespace cell;
    i32* m = self->m_work;
    m[kCounter] = WrapAdd(m[kCounter], 1);
    // Rows here are 49 pixels high. A mode of kTextCellBlinkOnRow + 2 blinks while the cursor is
    // on row 2 and is steadily shown otherwise.
    const i32 row = theWorld.m_pad.cursorY / 49;
    const i32 mode = m[kMode];
    bool shown = true;
    if (mode == kTextCellBlink)
        shown = (m[kCounter] & 8) != 0;
    else if (mode == WrapAdd(kTextCellBlinkOnRow, row))
        shown = (m[kCounter] & 16) != 0;
    Show(*self, shown);
    return mode != kTextCellOneFrame;
}

bool UpdatePlayerCaption(CGameObject* self) {
    // Captions follow the labels in the picture: character 0 starts at 240.
    const i32 top = 48 * (Character() + 5);
    SetSource(*self, 0, top, 239, top + 47);
    return true;
}

// The selected character's label blinks 16 frames off, 16 on; every label
// is hidden while the fourth character is selected.
bool UpdatePlayerLabel(CGameObject* self) {
    const i32 counter = self->m_work[1];
    self->m_work[1] = WrapAdd(counter, 1);
    const i32 selected = Character();
    if ((counter & 16) == 0 && self->m_work[0] == selected)
        Show(*self, false);
    else
        Show(*self, selected != 3);
    return true;
}

// ---- the scene pieces ----

namespace {

// Phases 4 and 5: in at full speed, slowing to a stop at the target, a rest,
// then out at full speed; dir 1 comes from the left, -1 from the right.
void GlideAndRest(CGameObject& o, i32 dir, bool first) {
    using namespace scene;
    i32* m = o.m_work;
    Sprite& s = SpriteOf(&o);
    // Done in the first update because the set-up does not act on the phase. The target is moved
    // back by the braking distance once; doing it again would shift the stop.
    if (first) {
        m[kSpeed] = dir * kTopSpeed;
        m[kTarget] = WrapSub(m[kTarget], dir * kOvershoot);
    }
    // Once the rest is over the piece is still past its target, so this case must come before the
    // braking one, which would take back the speed just gained.
    const bool leaving = m[kRest] >= kRestFrames && dir * m[kSpeed] < kTopSpeed;
    // A piece exactly on the shifted target is not past it: it moves 12 more, then 11 + 10 + ... +
    // 1 = 66, and stops 78 on, at the target first given. One that steps over the shifted target
    // stops up to 11 pixels short.
    const bool past = dir > 0 ? s.destX > m[kTarget] : s.destX < m[kTarget];
    if (leaving)
        m[kSpeed] += dir;
    else if (past && m[kSpeed] != 0)
        m[kSpeed] -= dir;
    // Counts the update in which the speed reaches 0 as the first of the rest.
    if (m[kSpeed] == 0) m[kRest] = WrapAdd(m[kRest], 1);
    s.destX = WrapAdd(s.destX, m[kSpeed]);
}

}  // namespace

bool UpdateScenePiece(CGameObject* self) {
    using namespace scene;
    if (!theWorld.m_progress.Test(kProgFront2)) return false;
    i32* m = self->m_work;
    Sprite& s = SpriteOf(self);
    const bool first = m[kFrame] == 0;
    m[kFrame] = WrapAdd(m[kFrame], 1);
    const i32 centreX = WrapAdd(s.destX, (s.src.right - s.src.left + 1) / 2);
    switch (m[kPhase]) {
        case 0:
            s.destY = WrapSub(s.destY, 2);
            return s.destY >= -32;
        case 1:
            // The side the piece starts on fixes its direction for good: up and left, or down and
            // right.
            if (first) m[kSpeed] = s.destX >= m[kTarget] ? -6 : 6;
            // Arrival is tested for equality, so the start must lie a multiple of 6 from the
            // target: 300 to 240 takes ten moves. Going up and left the piece stays there, going
            // down and right it ends.
            if (s.destX == m[kTarget]) return m[kSpeed] < 0;
            s.destX = WrapAdd(s.destX, m[kSpeed]);
            s.destY = WrapAdd(s.destY, m[kSpeed]);
            break;
        case 2:
            // Sideways first until the centre reaches 160, then up to the target. Phase 3 is the
            // mirror image, to 480 and down.
            if (centreX > 160)
                s.destX = WrapSub(s.destX, 6);
            else if (s.destY > m[kTarget])
                s.destY = WrapSub(s.destY, 4);
            break;
        case 3:
            if (centreX < 480)
                s.destX = WrapAdd(s.destX, 6);
            else if (s.destY < m[kTarget])
                s.destY = WrapAdd(s.destY, 4);
            break;
        case 4:
            GlideAndRest(*self, 1, first);
            break;
        case 5:
            GlideAndRest(*self, -1, first);
            break;
        default:
            break;
    }
    return true;
}

// ---- the record quarters ----

// A quarter (or, for 4, the whole) of a record's screen, scaled into slot 13.
bool UpdateRecordQuarter(CGameObject* self) {
    CGameWorld& w = theWorld;
    if (!w.m_progress.Test(kProgFront3)) return false;
    i32 q = self->m_work[0];
    // Already made; the piece just stays on screen until the progress bit is cleared.
    if (q == 0) return true;
    RECT target;
    MakeRect(&target, 0, 0, q == 4 ? 639 : 319, q == 4 ? 479 : 239);
    if (q < 1 || q > 4) q = 1;

    ScoreRecord record;
    // Quarters 1 to 4 show records 1, 3, 5 and 7.
    w.m_records.GetRecord(2 * q - 1, record);
    CScreenSnapshot::Restore(record.snapshot.get(), record.snapshotSize, kEffectStillPiece);
    // The record is drawn to the back buffer now because the copy below reads that buffer; it has
    // to come before the slots are released and loaded anew.
    w.m_bands.Draw();
    w.m_effectList.Draw();

    CScreen& screen = w.m_screen;
    screen.ReleaseAllSlots();
    // Every step is tried, so that slot 13 exists for the copy whatever failed.
    bool ok = screen.LoadSlot(0, 228);
    ok = screen.LoadSlot(1, 229) && ok;
    ok = screen.CreateSlot(13, 640, 480) && ok;
    for (const i32 slot : {0, 1, 13}) ok = screen.SetColorKey(slot, 0) && ok;
    if (!ok) w.m_requests.Set(kReqPictureFailed);

    RECT whole;
    MakeRect(&whole, 0, 0, 639, 479);
    // The full 640 by 480 screen is squeezed into 320 by 240, or copied at full size when q is 4.
    screen.CopyBackToSlot(13, &target, &whole);

    // The restored pieces have served their purpose; left in the lists, they would be drawn again
    // as part of the scene.
    w.m_effectList.Clear();
    w.m_bands.Reset();
    w.m_bands.Draw();

    static constexpr POINT kDest[4] = {{320, 120}, {0, 120}, {160, 0}, {0, 0}};
    const POINT dest = kDest[q - 1];
    if (q == 4)
        SetSprite(*self, 13, 0, 0, 639, 479, dest.x, dest.y);
    else
        SetSprite(*self, 13, 0, 0, 319, 239, dest.x, dest.y);
    // Zero marks the picture as made, so the loading and copying run once.
    self->m_work[0] = 0;
    return true;
}
