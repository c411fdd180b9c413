// Families 0x53 to 0x5c. Each set-up fills the routine, work words and sprite
// of its kind; the routines follow. A routine's end test comes after the
// update's work, in the same update. A reference to another object is a
// handle: one that no longer resolves, or resolves to a dead object, ends the
// overlay at once without reading it. Random draws happen in the order
// written, one per statement.
#include "flow/overlays/overlay_tasks.h"

#include <algorithm>

#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/overlays/overlay_list.h"
#include "flow/script/script_player.h"
#include "flow/tasks/task_family61.h"
#include "world/bands/color_bands.h"
#include "world/effects/effect_family48.h"
#include "world/effects/effect_family49.h"
#include "world/objects/object_handles.h"

namespace {

// ---- small helpers ----

Sprite& SpriteOf(CGameObject* o) { return *o->m_sprite; }

// A missing sprite is tolerated, so a routine can move its object's own position and call this
// without testing for one.
void SetDestination(CGameObject& o, i32 x, i32 y) {
    if (o.m_sprite == nullptr) return;
    o.m_sprite->destX = x;
    o.m_sprite->destY = y;
}

void SetSource(CGameObject& o, i32 left, i32 top, i32 right, i32 bottom) {
    if (o.m_sprite != nullptr) MakeRect(&o.m_sprite->src, left, top, right, bottom);
}

// The sprite of a task that fills the back buffer or only drives others:
// never drawn.
void SetCarrier(CGameObject& o) { SetSprite(o, 0, 0, 0, 1, 1, 0, 0, false); }

// Work words are signed, so a handle is kept as the same 32 bits in an i32; LivingObjectOf and
// LivingEnemyOf cast it back to u32 before they look it up.
i32 HandleWord(const CGameObject& o) { return static_cast<i32>(o.Handle()); }

CGameObject* LivingObjectOf(i32 handle) {
    CGameObject* o = ResolveObject(static_cast<u32>(handle));
    return o != nullptr && o->m_alive != 0 ? o : nullptr;
}

void AddEffect(i32 x, i32 y, TypeId kind, u32 param) {
    theWorld.m_effectList.Add(MakeSpawnRecord(x, y, kind, param));
}

void AddOverlay(i32 x, i32 y, TypeId kind, u32 param) {
    theWorld.m_overlayList.Add(MakeSpawnRecord(x, y, kind, param));
}

// The upper bound is applied last, so it wins if the two bounds are ever given crossed.
i32 Clamp(i32 v, i32 low, i32 high) { return std::min(std::max(v, low), high); }

// Negation goes through the wrapping helper because the lowest i32 has no positive counterpart and
// plain negation of it would be undefined.
i32 Abs(i32 v) { return v < 0 ? WrapNeg(v) : v; }

bool SceneryScrolls() { return theWorld.m_progress.Test(kProgSceneryScroll); }

// ---- banner letters ----

constexpr int kLetterIndex = 0, kLetterSourceX = 1, kLetterClock = 2, kLetterHold = 3,
              kLetterSpeed = 4;
constexpr i32 kLetterCount = 6;
constexpr i32 kLetterTopSpeed = 16;
constexpr i32 kLetterHoldFrames = 128;
constexpr i32 kLetterSpawnFrame = 8;
constexpr i32 kLetterGap = 3;  // the invisible letter

void SetUpBannerLetter(COverlayTask& t, const SpawnRecord& r) {
    const u32 i = r.Word();
    // The parameter is compared unsigned, so a negative number passed as a word is also refused,
    // and the array of letters can't be indexed from below.
    if (i >= static_cast<u32>(kLetterCount)) return;  // no such letter: no set-up
    const i32 index = static_cast<i32>(i);
    // The gap has no picture of its own, so letters after it read one cell further left: index 3
    // and index 4 both give 192, and index 5 gives 256.
    const i32 sourceX = 64 * index - (index >= 4 ? 64 : 0);
    t.m_update = &UpdateBannerLetter;
    t.m_work[kLetterIndex] = index;
    t.m_work[kLetterSourceX] = sourceX;
    t.m_work[kLetterClock] = 0;
    t.m_work[kLetterHold] = 0;
    t.m_work[kLetterSpeed] = kLetterTopSpeed;
    // Letters start with their 64-pixel cell just left of the screen; the gap is a full task with
    // a hidden sprite, so it keeps the chain's timing and spacing.
    SetSprite(t, 13, sourceX, 0, sourceX + 63, 63, -64, 208, index != kLetterGap);
}

// ---- the rider piece, the slide, the sweep, the reveal line ----

constexpr int kRiderParent = 0, kRiderOffsetY = 1;
// The parent controller's words: its step in x and its line in y.
constexpr int kParentStepX = 2, kParentY = 4;

void SetUpRiderPiece(COverlayTask& t, const SpawnRecord& r) {
    t.m_update = &UpdateRiderPiece;
    t.m_work[kRiderParent] = r.SignedWord();
    const i32 draw = NextRandom();
    // For a draw that is not negative this gives -16 to 15, a fixed height offset the piece keeps
    // against its controller's line.
    t.m_work[kRiderOffsetY] = draw % 32 - 16;
    SetSprite(t, 2, 384, 96, 479, 191, t.m_x, t.m_y);
}

void SetUpBannerSlide(COverlayTask& t) {
    t.m_update = &UpdateBannerSlide;
    // The record's position is the centre of the 384 by 64 banner, so half of each is taken off to
    // get the top left corner.
    SetSprite(t, 13, 0, 0, 383, 63, WrapSub(t.m_x, 192), WrapSub(t.m_y, 32));
}

constexpr int kSweepStart = 0, kSweepWidth = 1;

void SetUpBannerSweep(COverlayTask& t) {
    t.m_update = &UpdateBannerSweep;
    // With width 16 a start of -15 leaves just the last column of the window on the banner: it
    // covers -15 to 0, which clips to column 0.
    t.m_work[kSweepStart] = -15;
    t.m_work[kSweepWidth] = 16;
    SetSprite(t, 13, 0, 0, 0, 63, 128, 208);
}

void SetUpRevealLine(COverlayTask& t) {
    t.m_update = &CGameObject::UpdateCountdown;
    t.m_work[0] = 128;
    SetSprite(t, 13, 0, t.m_y, 383, WrapAdd(t.m_y, 1), 128, WrapAdd(t.m_y, 208));
}

// ---- fills: the colour wipe and the curtain ----

constexpr int kWipePosition = 0, kWipeSpeed = 1, kWipeWidth = 2, kWipeColour = 3;

void SetUpColorWipe(COverlayTask& t, const SpawnRecord& r) {
    t.m_update = &UpdateColorWipe;
    t.m_work[kWipeSpeed] = r.x;
    t.m_work[kWipeWidth] = r.y;
    t.m_work[kWipeColour] = r.SignedWord();
    // The start depends on the direction: a wipe moving right begins with its right edge at 0, one
    // moving left with its left edge at 640. Speed 0 takes the second case, stays at 640 and so
    // ends on its first update with nothing filled.
    t.m_work[kWipePosition] = r.x > 0 ? WrapNeg(r.y) : 640;
    SetCarrier(t);
}

constexpr int kUnfoldClock = 0, kUnfoldLeft = 1, kUnfoldRight = 2, kUnfoldShift = 3;

void SetUpBannerUnfold(COverlayTask& t) {
    t.m_update = &UpdateBannerUnfold;
    t.m_work[kUnfoldClock] = 0;
    SetSprite(t, 13, 0, 0, 0, 63, 320, 208);
}

void SetUpCurtainFall(COverlayTask& t) {
    t.m_update = &UpdateCurtainFall;
    // Word 0 is the curtain's lower edge in 1/64 of a line.
    t.m_work[0] = 0;
    SetCarrier(t);
}

// A full-width fill of lines top to bottom - 1 of the back buffer.
void FillLines(i32 top, i32 bottom, i32 colour) {
    const RECT r{0, top, 640, bottom};
    theWorld.m_screen.FillRect(0, &r, colour);
}

// ---- horizon bands ----

constexpr int kHorizonOffset = 0, kHorizonHeight = 1;

void SetUpHorizonBands(COverlayTask& t) {
    t.m_update = &UpdateHorizonBands;
    t.m_work[kHorizonOffset] = 500;
    t.m_work[kHorizonHeight] = 0;
    SetCarrier(t);
}

// ---- the warp camera ----

void SetUpWarpCamera(COverlayTask& t) {
    t.m_update = &UpdateWarpCamera;
    t.m_work[kWarpFrame] = 0;
    t.m_work[kWarpLayer1X] = 0;
    t.m_work[kWarpLayer1Y] = 32;
    t.m_work[kWarpLayer2X] = 0;
    t.m_work[kWarpLayer2Y] = 24;
    SetCarrier(t);
    const u32 self = t.Handle();
    // The camera's words are filled before the stars are added, and each star carries the camera's
    // handle so that it can find those words.
    for (int i = 0; i < kWarpStarCount; ++i) AddEffect(0, 0, kEffectWarpStar, self);
    for (int i = 0; i < kWarpStar2Count; ++i) AddEffect(0, 0, kEffectWarpStar2, self);
}

// ---- interlaced lines ----

constexpr int kLineClock = 0, kLineOffset = 1, kLineNumber = 2;
constexpr i32 kAllLines = -1;
constexpr i32 kBannerLines = 64;

bool IsOddLine(i32 p) { return (p & 1) != 0; }

// Where a line of offset stands: both kinds rest at x 159.
void PlaceLine(CGameObject& o) {
    // Easing stops at a different offset for each side: even lines come up from -480 and stop at
    // -4, odd lines come down from 480 and stop at 3. The constants 3 and -4 cancel that
    // difference, so -4 + 3 and 3 - 4 both give -1, and -1 + 320 - 160 is 159.
    const i32 p = o.m_work[kLineNumber];
    o.m_x = WrapAdd(WrapAdd(o.m_work[kLineOffset], IsOddLine(p) ? -4 : 3), 320);
    o.m_y = WrapAdd(p, 208);
    SetDestination(o, WrapSub(o.m_x, 160), o.m_y);
}

void SetUpInterlacedLine(COverlayTask& t, const SpawnRecord& r) {
    const i32 p = r.SignedWord();
    t.m_update = &UpdateInterlacedLine;
    t.m_work[kLineNumber] = p;
    // The clock starts below zero as a delay: the routine moves the line once the clock is above
    // 0, so line p first moves on its update 2p + 1.
    t.m_work[kLineClock] = WrapMul(-2, p);
    t.m_work[kLineOffset] = IsOddLine(p) ? 480 : -480;
    if (p == kAllLines) {
        // Adds the lines, never drawn.
        SetSprite(t, 13, 0, p, 319, WrapAdd(p, 1), 0, 0, false);
        return;
    }
    SetSprite(t, 13, 0, p, 319, WrapAdd(p, 1), 0, 0);
    // Drawn where it starts, off screen, until its delay has passed.
    const i32 x = t.m_x, y = t.m_y;
    // PlaceLine also writes the object's position. The sprite must take the line's starting place,
    // but m_x and m_y go back to what they were and change with the first update.
    PlaceLine(t);
    t.m_x = x;
    t.m_y = y;
}

// ---- scenery column and hold ----

void SetUpSceneryColumn(COverlayTask& t) {
    t.m_update = &UpdateSceneryColumn;
    // The start must stay a whole number of 16-pixel steps from -120, because the routine tests
    // for that exact value: 760 - 55 * 16 = -120.
    SetSprite(t, 2, 120, 0, 239, 479, 760, 0);
    for (int i = 0; i < kSceneryPieceCount; ++i) AddEffect(0, 0, kEffectFarScenery, 0);
}

void SetUpSceneryHold(COverlayTask& t) {
    t.m_update = &UpdateSceneryHold;
    SetCarrier(t);
    // The hold is taken here and given back by the routine when the scrolling stops. Removing the
    // task in any other way leaves the bit set.
    theWorld.m_script.m_holds.Set(kHoldScenery);
}

// ---- still picture, thrown piece, mirror ----

void SetUpStillPicture(COverlayTask& t) {
    t.m_update = &CGameObject::UpdateCountdown;
    t.m_work[0] = -1;
    SetSprite(t, 2, 0, 0, 179, 199, WrapSub(t.m_x, 90), WrapSub(t.m_y, 100));
}

constexpr int kThrownX = 0, kThrownY = 1, kThrownVx = 2, kThrownVy = 3;

void SetUpThrownPiece(COverlayTask& t) {
    t.m_update = &UpdateThrownPiece;
    // Position and speed are kept in 1/256 pixel, so that the fractions of slow movement add up
    // instead of being lost.
    t.m_work[kThrownX] = Shl(t.m_x, 8);
    t.m_work[kThrownY] = Shl(t.m_y, 8);
    const i32 vx = NextRandom();
    // The mask gives 0 to 1023, so the piece drifts left by less than 4 pixels an update, or not
    // at all.
    t.m_work[kThrownVx] = WrapNeg(vx & 1023);
    const i32 vy = NextRandom();
    // For a draw that is not negative the speed lies between -512 and -1534, that is 2 to almost 6
    // pixels upwards an update before gravity acts.
    t.m_work[kThrownVy] = WrapSub(-512, vy % 1023);
    SetSprite(t, 2, 192, 144, 239, 191, WrapSub(t.m_x, 24), WrapSub(t.m_y, 24));
}

constexpr int kMirrorEnemy = 0;

CGameObject* LivingEnemyOf(i32 handle) {
    CGameObject* o = ResolveObjectIn(static_cast<u32>(handle), kListEnemy);
    return o != nullptr && o->m_alive != 0 ? o : nullptr;
}

void SetUpSpriteMirror(COverlayTask& t, const SpawnRecord& r) {
    const CGameObject* enemy = LivingEnemyOf(r.SignedWord());
    // On failure the base routine is left in place, so nothing later reads the mirror's work word,
    // which has not been set.
    if (enemy == nullptr || enemy->m_sprite == nullptr || t.m_sprite == nullptr) {
        SetCarrier(t);  // nothing to show: ends at once
        return;
    }
    t.m_update = &UpdateSpriteMirror;
    t.m_work[kMirrorEnemy] = HandleWord(*enemy);
    t.m_size = enemy->m_size;
    Sprite& s = *t.m_sprite;
    // The slot and the size are taken once here; the routine refreshes the source rectangle and
    // the position but leaves these two alone.
    s.slot = enemy->m_sprite->slot;
    s.src = enemy->m_sprite->src;
    s.destX = enemy->m_sprite->destX;
    s.destY = enemy->m_sprite->destY;
    s.visible = 1;
}

}  // namespace

// Kinds that need just a position read it from the task. The record is passed on where its
// parameter matters, and to the colour wipe, which reads the record's x and y as speed and width.
void InitOverlayTask(COverlayTask& task, const SpawnRecord& record) {
    switch (task.m_typeId) {
        case kOverlayBannerLetter:
            SetUpBannerLetter(task, record);
            break;
        case kOverlayBannerPiece:
            SetUpRiderPiece(task, record);
            break;
        case kOverlayBannerSlide:
            SetUpBannerSlide(task);
            break;
        case kOverlayBannerSweep:
            SetUpBannerSweep(task);
            break;
        case kOverlayRevealLine:
            SetUpRevealLine(task);
            break;
        case kOverlayColorWipe:
            SetUpColorWipe(task, record);
            break;
        case kOverlayBannerUnfold:
            SetUpBannerUnfold(task);
            break;
        case kOverlayCurtainFall:
            SetUpCurtainFall(task);
            break;
        case kOverlayHorizonBands:
            SetUpHorizonBands(task);
            break;
        case kOverlayWarpCamera:
            SetUpWarpCamera(task);
            break;
        case kOverlayInterlacedLine:
            SetUpInterlacedLine(task, record);
            break;
        case kOverlaySceneryColumn:
            SetUpSceneryColumn(task);
            break;
        case kOverlaySceneryHold:
            SetUpSceneryHold(task);
            break;
        case kOverlayStillPicture:
            SetUpStillPicture(task);
            break;
        case kOverlayThrownPiece:
            SetUpThrownPiece(task);
            break;
        case kOverlaySpriteMirror:
            SetUpSpriteMirror(task, record);
            break;
        default:
            break;
    }
}

bool UpdateBannerLetter(CGameObject* self) {
    i32* w = self->m_work;
    Sprite& s = SpriteOf(self);
    const i32 index = w[kLetterIndex];
    w[kLetterClock] = WrapAdd(w[kLetterClock], 1);
    // Each letter adds the next, and the last one adds none, which ends the chain. The new letter
    // runs in the same pass, so neighbours are 7 updates apart, not 8.
    if (w[kLetterClock] == kLetterSpawnFrame && index != kLetterCount - 1)
        AddOverlay(0, 0, kOverlayBannerLetter, static_cast<u32>(index + 1));
    // The letter runs at full speed until it has passed 64 * index, then loses 1 a frame. Letter 0
    // reaches 16 at speed 16 and coasts 15 + 14 + ... + 1 = 120 further, so it rests at 136. The
    // hold counter includes the braking; from its 128th count the speed grows again up to the top
    // speed.
    if (s.destX > 64 * index) {
        w[kLetterHold] = WrapAdd(w[kLetterHold], 1);
        if (w[kLetterHold] < kLetterHoldFrames)
            w[kLetterSpeed] = std::max(w[kLetterSpeed] - 1, 0);
        else
            w[kLetterSpeed] = std::min(w[kLetterSpeed] + 1, kLetterTopSpeed);
    }
    s.destX = WrapAdd(s.destX, w[kLetterSpeed]);
    return s.destX < 664;
}

bool UpdateRiderPiece(CGameObject* self) {
    const CGameObject* parent = LivingObjectOf(self->m_work[kRiderParent]);
    if (parent == nullptr) return false;
    // The two axes work differently: x adds up the controller's step on top of the piece's own
    // start, while y is taken afresh from the controller's line, so a jump of that line moves the
    // piece at once.
    self->m_x = WrapAdd(self->m_x, parent->m_work[kParentStepX]);
    self->m_y = WrapAdd(parent->m_work[kParentY], self->m_work[kRiderOffsetY]);
    SetDestination(*self, self->m_x, self->m_y);
    return self->m_x > -144 && self->m_x < 784;
}

bool UpdateBannerSlide(CGameObject* self) {
    Sprite& s = SpriteOf(self);
    s.destX = WrapSub(s.destX, 15);
    return s.destX > -384;
}

bool UpdateBannerSweep(CGameObject* self) {
    i32* w = self->m_work;
    // The window is clipped to the banner's columns 0 to 383, and the destination moves with the
    // clipped left edge, so the visible columns stay in their banner places while the light passes
    // over them.
    const i32 left = std::max(w[kSweepStart], 0);
    const i32 right = std::min(WrapSub(WrapAdd(w[kSweepStart], w[kSweepWidth]), 1), 383);
    SetSource(*self, left, 0, right, 63);
    SetDestination(*self, WrapAdd(left, 128), 208);
    // The step is a quarter of the width, so later passes are both wider and faster: width 16
    // moves 4 a frame and takes 100 updates, width 32 moves 8 and takes 52. The next start, 1 -
    // width, again shows column 0 first.
    w[kSweepStart] = WrapAdd(w[kSweepStart], w[kSweepWidth] >> 2);
    if (w[kSweepStart] >= 384) {
        w[kSweepWidth] = WrapAdd(w[kSweepWidth], 16);
        w[kSweepStart] = WrapSub(1, w[kSweepWidth]);
    }
    return w[kSweepWidth] < 256;
}

bool UpdateColorWipe(CGameObject* self) {
    i32* w = self->m_work;
    w[kWipePosition] = WrapAdd(w[kWipePosition], w[kWipeSpeed]);
    // Both edges are clamped separately, so a band wholly off either side collapses to an empty
    // one, and that is the end test. With speed 160 and width 100 the fifth update stands at 700
    // and both edges become 640.
    const i32 left = Clamp(w[kWipePosition], 0, 640);
    const i32 right = Clamp(WrapAdd(w[kWipePosition], w[kWipeWidth]), 0, 640);
    const RECT r{left, 0, right, 480};
    theWorld.m_screen.FillRect(0, &r, w[kWipeColour]);
    return left != right;
}

bool UpdateBannerUnfold(CGameObject* self) {
    i32* w = self->m_work;
    const i32 t = WrapAdd(w[kUnfoldClock], 1);
    w[kUnfoldClock] = t;
    // Up to update 96 the right edge of the window grows by 4 columns, afterwards the left edge
    // follows at the same rate. The destination shifts by 2 a frame, so the shown part stays
    // centred on x 320: at 48 it is about 192 wide and starts at 224.
    const i32 left = t < 96 ? 0 : WrapSub(WrapMul(4, t), 384);
    const i32 right = t < 96 ? WrapMul(4, t) : 383;
    w[kUnfoldLeft] = left;
    w[kUnfoldRight] = right;
    w[kUnfoldShift] = WrapMul(2, Abs(WrapSub(96, t)));
    SetSource(*self, left, 0, right, 63);
    SetDestination(*self, WrapAdd(w[kUnfoldShift], 128), 208);
    return t < 192;
}

bool UpdateCurtainFall(CGameObject* self) {
    i32* w = self->m_work;
    w[0] = WrapAdd(w[0], 136);
    const i32 e = w[0] >> 6;
    FillLines(e - 1, e, 72);
    FillLines(e - 2, e - 1, 36);
    FillLines(e - 4, e - 2, 42);
    FillLines(e - 6, e - 4, 84);
    FillLines(0, e - 6, 120);
    return w[0] < 17408;
}

bool UpdateHorizonBands(CGameObject* self) {
    i32* w = self->m_work;
    w[kHorizonOffset] = WrapSub(w[kHorizonOffset], 2);
    w[kHorizonHeight] = WrapAdd(w[kHorizonHeight], 6);
    // One band changes: colour 205 gains 6 lines an update while the offset drops by 2. From 500
    // down to 270 takes 115 updates, so its height peaks at 690, well inside an i16.
    const ColorBand bands[13] = {
        {120, 0, 770}, {84, 0, 2},  {42, 0, 2},
        {36, 0, 1},    {72, 0, 1},  {150, 0, 2},
        {193, 0, 2},   {199, 0, 1}, {205, 0, static_cast<i16>(w[kHorizonHeight])},
        {211, 0, 1},   {212, 0, 2}, {213, 0, 2},
        {214, 0, 500},
    };
    theWorld.m_bands.SetBands(bands, 13, 0, w[kHorizonOffset]);
    return w[kHorizonOffset] > 270;
}

namespace {

// Both layers drift at radius r in direction a.
void SetPolarDrift(i32* w, i32 a, i32 r) {
    // The shift by 8 reads the table's sine and cosine as 1/256 units, which turns the radius into
    // whole pixels, rounded down.
    const i32 x = WrapMul(CosTenths(a), r) >> 8;
    const i32 y = WrapMul(SinTenths(a), r) >> 8;
    w[kWarpLayer1X] = w[kWarpLayer2X] = x;
    w[kWarpLayer1Y] = w[kWarpLayer2Y] = y;
}

void AddFade(i32 from, i32 to, i32 step) {
    // The fade's start and goal travel in the record's x and y, and the step in its parameter,
    // where a negative step keeps its bits through the cast.
    theWorld.m_taskList.Add(MakeSpawnRecord(from, to, kTaskBrightnessFade, static_cast<u32>(step)));
}

}  // namespace

bool UpdateWarpCamera(CGameObject* self) {
    i32* w = self->m_work;
    const u32 me = self->Handle();
    // The new frame number lives in t until the end of the update. Effects added below still find
    // the previous frame in the camera's word if they look during their set-up.
    i32 t = WrapAdd(w[kWarpFrame], 1);
    if (t <= 120) {
        w[kWarpLayer1Y] = w[kWarpLayer2Y] = 64;
    } else if (t <= 288) {
        // The radius grows by 2 a frame while the angle turns by 1.4 degrees: 66 at 88.0 degrees
        // on frame 121, 400 at 321.8 degrees on frame 288.
        SetPolarDrift(w, 14 * t - 814, 2 * t - 176);
    } else if (t <= 488) {
        if (t == 289) {
            AddEffect(-1845, 1440, kEffectOrbiterShown, me);
            AddEffect(-1845, 1440, kEffectLongRider, me);
            AddEffect(-1845, 1440, kEffectOrbiter, me);
        }
        // The heading is now fixed at 331.1 degrees and the speed runs down from 398 to 0 at frame
        // 488; the next branch picks it up again from 1.
        SetPolarDrift(w, 3311, 976 - 2 * t);
    } else if (t <= 594) {
        SetPolarDrift(w, 3311, t - 488);
    } else if (t <= 741) {
        SetPolarDrift(w, 14 * t - 5175, 2 * t - 1082);
    } else if (t <= 900) {
        if (t == 742) AddEffect(2720, 240, kEffectShortRider, me);
        if (t == 860) AddFade(0, 255, 8);
        w[kWarpLayer1X] = w[kWarpLayer2X] = 2 * t - 1882;
        w[kWarpLayer1Y] = w[kWarpLayer2Y] = 0;
    } else if (t <= 960) {
        w[kWarpLayer1X] = w[kWarpLayer1Y] = w[kWarpLayer2X] = w[kWarpLayer2Y] = 0;
        if (t == 960) AddFade(255, 0, -16);
    } else if (t <= 2000) {
        // The angle is 0 at frame 960 and gains half a degree a frame, so a full turn takes 720
        // frames.
        const i32 a = 5 * t - 4800;
        const i32 c = CosTenths(a), s = SinTenths(a);
        w[kWarpLayer1X] = WrapNeg((c * 160) >> 8);
        w[kWarpLayer1Y] = (s * 160) >> 8;
        w[kWarpLayer2X] = WrapNeg((c * 120) >> 8);
        w[kWarpLayer2Y] = (s * 120) >> 8;
        // Frame 1681 is stored as 961. The angles of the two are one whole turn apart, so the
        // drift has no jump, and the camera circles until the scenery scrolls.
        if (t > 1680) t -= 720;
        // This comes after the loop's step back so that it overrides it, and after the drift is
        // computed. Storing 2000 makes the next frame 2001, which leaves the circle for good, and
        // no later branch writes the drift words, so the last heading is held.
        if (SceneryScrolls()) t = 2000;
    } else if (t >= 2091 && t <= 2234) {
        // The 144 frames hold 36 of each remainder: 36 stars of the first kind, 72 of the second,
        // and none when the remainder is 3.
        const i32 phase = t % 4;
        if (phase == 0) AddEffect(0, 0, kEffectRingStar, me);
        if (phase == 1 || phase == 2) AddEffect(0, 0, kEffectRingStar2, me);
    } else if (t >= 2266) {
        w[kWarpFrame] = t;
        // Clearing the flag is what ends the scenery column and the scenery hold, which both test
        // it in their own updates.
        theWorld.m_progress.Clear(kProgSceneryScroll);
        return false;
    }
    w[kWarpFrame] = t;
    return true;
}

bool UpdateInterlacedLine(CGameObject* self) {
    i32* w = self->m_work;
    const i32 p = w[kLineNumber];
    if (p == kAllLines) {
        for (i32 line = 0; line < kBannerLines; ++line)
            AddOverlay(0, 0, kOverlayInterlacedLine, static_cast<u32>(line));
        return false;
    }
    const bool odd = IsOddLine(p);
    const i32 t = WrapAdd(w[kLineClock], 1);
    w[kLineClock] = t;
    i32& offset = w[kLineOffset];
    // At rest the eighth part is 0, so the extra 1 is what gets the line moving again. Even lines
    // go on to the right and odd lines to the left, each leaving on the side opposite to the one
    // it came from, faster the further out it is.
    if (t > 90)
        offset = WrapAdd(WrapAdd(offset, WrapAdd(offset, 4) >> 3), odd ? -1 : 1);
    else if (t > 0)
        offset = WrapSub(offset, WrapAdd(offset, 4) >> 3);
    PlaceLine(*self);
    return Abs(offset) <= 480;
}

bool UpdateSceneryColumn(CGameObject* self) {
    Sprite& s = SpriteOf(self);
    // The jump back takes an update of its own, so a full round is 56 updates.
    if (s.destX == -120) {
        s.destX = 760;
        s.destY = 0;
    } else {
        s.destX = WrapSub(s.destX, 16);
    }
    return SceneryScrolls();
}

bool UpdateSceneryHold(CGameObject*) {
    if (SceneryScrolls()) return true;
    theWorld.m_script.m_holds.Clear(kHoldScenery);
    return false;
}

bool UpdateThrownPiece(CGameObject* self) {
    i32* w = self->m_work;
    // Gravity adds a quarter pixel an update to the speed, and it is added before the speed moves
    // the piece, so the first step already includes it.
    w[kThrownVy] = WrapAdd(w[kThrownVy], 64);
    w[kThrownX] = WrapAdd(w[kThrownX], w[kThrownVx]);
    w[kThrownY] = WrapAdd(w[kThrownY], w[kThrownVy]);
    self->m_x = w[kThrownX] >> 8;
    self->m_y = w[kThrownY] >> 8;
    SetDestination(*self, WrapSub(self->m_x, 24), WrapSub(self->m_y, 24));
    return self->IsOnScreen(24);
}

bool UpdateSpriteMirror(CGameObject* self) {
    // The handle is resolved again in each update because the enemy may have died or been freed
    // since the last one; no pointer to it is kept.
    const CGameObject* enemy = LivingEnemyOf(self->m_work[kMirrorEnemy]);
    if (enemy == nullptr) return false;
    Sprite& s = SpriteOf(self);
    s.src = enemy->m_sprite->src;
    s.destX = enemy->m_sprite->destX;
    s.destY = enemy->m_sprite->destY;
    return true;
}
