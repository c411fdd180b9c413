// Family 0x48: the warp scene. A star or rider whose parent no longer
// resolves, or is dead, ends at once.
#include "world/effects/effect_family48.h"

#include "engine/base/math_tables.h"
#include "world/effects/effect_family49.h"
#include "world/effects/effect_kit.h"

using namespace effect_kit;

namespace {

// Star words: w0 the twinkle clock, w1 its delay, w2 the twinkle step, w3
// and w4 the position, w5 the parent.
constexpr int kTwinkleClock = 0, kTwinkleDelay = 1, kTwinkleStep = 2, kStarX = 3, kStarY = 4,
              kStarParent = 5;
// Rider words: w0 the clock, w1 and w2 the position, w3 the parent, w4 shown always.
constexpr int kRiderClock = 0, kRiderX = 1, kRiderY = 2, kRiderParent = 3, kShownAlways = 4;
// Turret words: w0 the object, w1 the clock, w2 still armed (a seeker clears it).
constexpr int kTurretObject = 0, kTurretClock = 1, kTurretArmed = 2;

// A coordinate of a star is kept within this range.
constexpr i32 kStarLow = -3072;
constexpr i32 kStarHigh = 13312;
constexpr i32 kStarWrap = 16384;

// Both limits count as inside, as they do for the wrap in UpdateStar.
bool OutsideStarRange(i32 v) { return v < kStarLow || v > kStarHigh; }

// The four draws come in a fixed order: delay, step, x, y. Another order would give the same
// random sequence different stars.
void SetUpWarpStar(CEffect& e, const SpawnRecord& r, i32 delayMask, i32 delayBase) {
    e.m_update = e.m_typeId == kEffectWarpStar ? &UpdateWarpStar : &UpdateWarpStar2;
    const i32 delay = NextRandom();
    e.m_work[kTwinkleDelay] = (delay & delayMask) + delayBase;
    const i32 step = NextRandom();
    e.m_work[kTwinkleStep] = (step & 1) != 0 ? -24 : 24;
    const i32 x = NextRandom();
    // This gives -192 to 831 pixels, or -3072 to 13296 in sixteenths, within the field.
    e.m_work[kStarX] = WrapMul((x & 0x3FF) - 192, 16);
    const i32 y = NextRandom();
    // The lowest value is -272 x 16 = -4352, below kStarLow. With no drift the first update wraps
    // such a star to 12032 and shows it.
    e.m_work[kStarY] = WrapMul((y & 0x3FF) - 272, 16);
    e.m_work[kStarParent] = r.SignedWord();
    // A draw of 255 gives -272 + 256 = -16 and a shown star; 256 gives 0 and a hidden one. A
    // hidden star stays so until it wraps in UpdateStar.
    const bool visible = WrapAdd(e.m_work[kStarY], 256) < 0;
    if (e.m_typeId == kEffectWarpStar) {
        SetSprite(e, 2, 24, 120, 39, 135, -16, -16, visible);
    } else {
        SetSprite(e, 2, 0, 120, 11, 131, -12, -12, visible);
    }
}

// Sets the words that all riders share; the caller still has to set the sprite, and for an orbiter
// also w4.
void SetUpRider(CEffect& e, const SpawnRecord& r, UpdateRoutine routine) {
    e.m_update = routine;
    e.m_work[kRiderClock] = 0;
    e.m_work[kRiderX] = WrapMul(e.m_x, 16);
    e.m_work[kRiderY] = WrapMul(e.m_y, 16);
    e.m_work[kRiderParent] = r.SignedWord();
}

void SetUpShortSpark(CEffect& e, const SpawnRecord& r) {
    const i32 sx = r.x;
    const i32 sy = r.y;
    e.m_update = &UpdateShortSpark;
    // The record's x and y are a step here, not a place. With the ship at 320 and a step of 4 the
    // spark starts at 256, and sixteen steps bring it to 320.
    e.m_x = WrapSub(theWorld.m_playerX, WrapMul(16, sx));
    e.m_y = WrapSub(theWorld.m_playerY, WrapMul(16, sy));
    e.m_size = 24;
    e.m_work[0] = 0;
    e.m_work[1] = sx;
    e.m_work[2] = sy;
    SetSprite(e, 2, 384, 192, 431, 239, WrapSub(e.m_x, 24), WrapSub(e.m_y, 24));
}

void SetUpSparkTurret(CEffect& e, const SpawnRecord& r) {
    e.m_update = &UpdateSparkTurret;
    e.m_size = 24;
    e.m_hittable = 1;
    e.m_work[kTurretObject] = r.SignedWord();
    e.m_work[kTurretClock] = 0;
    e.m_work[kTurretArmed] = 1;
    SetSprite(e, 2, 384, 144, 431, 191, WrapSub(e.m_x, 24), WrapSub(e.m_y, 24), false);
}

// The outward shift of the warp by kind.
int WarpShift(TypeId kind) {
    switch (kind) {
        case kEffectWarpStar:
            return 6;
        case kEffectWarpStar2:
        case kEffectRingStar:
            return 5;
        default:
            return 4;
    }
}

// driftWord is the index of the x drift in the parent's words, and the y drift is the word after
// it. Without a living parent it returns before any word changes.
bool UpdateStar(CGameObject* self, int driftWord) {
    i32* w = self->m_work;
    const CGameObject* parent = LivingObjectOf(w[kStarParent]);
    if (parent == nullptr) return false;
    Sprite& s = SpriteOf(self);

    // 1. The twinkle: once the delay is over the cell steps every update.
    w[kTwinkleClock] = WrapAdd(w[kTwinkleClock], 1);
    if (w[kTwinkleClock] > w[kTwinkleDelay]) {
        MoveSourceDown(*self, w[kTwinkleStep]);
        // The cell starts at 120 and moves by 24, so it lands exactly on 0 and 216. A start or
        // step that missed them would run past both ends.
        if (s.src.top == 0 || s.src.top == 216) w[kTwinkleStep] = WrapNeg(w[kTwinkleStep]);
    }

    const i32 frame = parent->m_work[0];
    bool alive = true;
    if (frame < kWarpStartFrame) {
        // 2. The drift of its layer, wrapping round the field.
        w[kStarX] = WrapAdd(w[kStarX], parent->m_work[driftWord]);
        w[kStarY] = WrapAdd(w[kStarY], parent->m_work[driftWord + 1]);
        for (int k : {kStarX, kStarY}) {
            // kStarWrap equals kStarHigh - kStarLow, so a star comes back just inside the opposite
            // edge: 13316 becomes -3068. The wrap also shows a star that began hidden, and nothing
            // here hides it again.
            if (w[k] < kStarLow) {
                w[k] = WrapAdd(w[k], kStarWrap);
                s.visible = 1;
            } else if (w[k] > kStarHigh) {
                w[k] = WrapSub(w[k], kStarWrap);
                s.visible = 1;
            }
        }
    } else {
        // 3. The warp: outward from the centre, faster the farther out.
        const int shift = WarpShift(self->m_typeId);
        // The shift rounds down, so the two sides differ near the centre. With a shift of 6 an
        // offset of 640 gives 10 and one of 63 gives 0, but -1 gives -1.
        const i32 dx = Sar(WrapSub(w[kStarX], 5105), shift);
        const i32 dy = Sar(WrapSub(w[kStarY], 3825), shift);
        // A star with no step on either axis would stand still for the whole warp. One pixel down
        // and right each update takes it out to where the shift gives a step.
        if (dx == 0 && dy == 0) {
            w[kStarX] = WrapAdd(w[kStarX], 16);
            w[kStarY] = WrapAdd(w[kStarY], 16);
        } else {
            w[kStarX] = WrapAdd(w[kStarX], dx);
            w[kStarY] = WrapAdd(w[kStarY], dy);
        }
        // The warp does not wrap: a star that leaves the field ends. Its position and sprite are
        // still brought up to date below on that last update.
        alive =
            !OutsideStarRange(w[kStarX]) && !OutsideStarRange(w[kStarY]) && frame < kWarpEndFrame;
    }

    // 4. The sprite at the position.
    self->m_x = Sar(w[kStarX], 4);
    self->m_y = Sar(w[kStarY], 4);
    SetDestination(*self, self->m_x, self->m_y);
    return alive;
}

// offset is half the sprite's size, which centres it on the position. The clock starts at 0 and is
// counted before the test, so the call numbered lifetime returns false.
bool UpdateRider(CGameObject* self, i32 offset, i32 lifetime) {
    i32* w = self->m_work;
    const CGameObject* parent = LivingObjectOf(w[kRiderParent]);
    if (parent == nullptr) return false;
    w[kRiderX] = WrapAdd(w[kRiderX], parent->m_work[3]);
    w[kRiderY] = WrapAdd(w[kRiderY], parent->m_work[4]);
    self->m_x = Sar(w[kRiderX], 4);
    self->m_y = Sar(w[kRiderY], 4);
    SetDestination(*self, WrapSub(self->m_x, offset), WrapSub(self->m_y, offset));
    w[kRiderClock] = WrapAdd(w[kRiderClock], 1);
    return w[kRiderClock] != lifetime;
}

}  // namespace

void InitEffectFamily48(CEffect& e, const SpawnRecord& record) {
    e.m_life = 1;
    switch (e.m_typeId) {
        case kEffectWarpStar:
            // The mask and base give a delay of 8, 16, 24 or 32 updates.
            SetUpWarpStar(e, record, 0x18, 8);
            break;
        case kEffectWarpStar2:
            // The mask and base give a delay of 16, 32, 48 or 64 updates.
            SetUpWarpStar(e, record, 0x30, 16);
            break;
        case kEffectLongRider:
            SetUpRider(e, record, &UpdateLongRider);
            SetSprite(e, 2, 48, 0, 287, 239, WrapSub(e.m_x, 120), WrapSub(e.m_y, 120));
            break;
        case kEffectOrbiter:
        case kEffectOrbiterShown:
            SetUpRider(e, record, &UpdateOrbiter);
            // SetUpRider leaves this word alone, and UpdateOrbiter reads it to decide whether the
            // sprite may blink.
            e.m_work[kShownAlways] = e.m_typeId == kEffectOrbiterShown ? 1 : 0;
            SetSprite(e, 2, 288, 144, 383, 239, WrapSub(e.m_x, 48), WrapSub(e.m_y, 48));
            break;
        case kEffectShortRider:
            SetUpRider(e, record, &UpdateShortRider);
            SetSprite(e, 2, 288, 0, 431, 143, WrapSub(e.m_x, 72), WrapSub(e.m_y, 72));
            break;
        case kEffectShortSpark:
            SetUpShortSpark(e, record);
            break;
        case kEffectSparkTurret:
            SetUpSparkTurret(e, record);
            break;
        default:
            break;
    }
}

bool UpdateWarpStar(CGameObject* self) { return UpdateStar(self, 1); }
bool UpdateWarpStar2(CGameObject* self) { return UpdateStar(self, 3); }

bool UpdateLongRider(CGameObject* self) { return UpdateRider(self, 120, 400); }
bool UpdateShortRider(CGameObject* self) { return UpdateRider(self, 72, 170); }

// Moves the centre in w1 and w2 by the parent's second drift, then adds the orbit to m_x and m_y
// alone. Were the orbit written back to the words, it would pile up from update to update.
bool UpdateOrbiter(CGameObject* self) {
    i32* w = self->m_work;
    const CGameObject* parent = LivingObjectOf(w[kRiderParent]);
    if (parent == nullptr) return false;
    const i32 c = w[kRiderClock];
    w[kRiderX] = WrapAdd(w[kRiderX], parent->m_work[3]);
    w[kRiderY] = WrapAdd(w[kRiderY], parent->m_work[4]);
    // The angle grows by 20 tenths of a degree an update, one turn in 180. At c = 0 the cosine of
    // 255 times 11 is 2805 sixteenths, about 175 pixels to the right.
    self->m_x = Sar(WrapAdd(WrapMul(CosTenths(WrapMul(20, c)), 11), w[kRiderX]), 4);
    // The factor 3 makes the orbit flat, about 48 pixels up and down. The 150 updates put the sine
    // 300 degrees ahead, which tilts the path.
    self->m_y = Sar(WrapAdd(w[kRiderY], WrapMul(SinTenths(WrapMul(20, WrapAdd(c, 150))), 3)), 4);
    // c is the clock before it is counted, so updates 1 to 90 show the sprite and 91 to 180 hide
    // it.
    SpriteOf(self).visible = w[kShownAlways] != 0 || c % 180 < 90 ? 1 : 0;
    SetDestination(*self, WrapSub(self->m_x, 48), WrapSub(self->m_y, 48));
    w[kRiderClock] = WrapAdd(c, 1);
    return w[kRiderClock] != 400;
}

// w0 the clock, w1 and w2 the step: sixteen steps from where the ship will
// be back onto the point where it was at the spark's birth.
bool UpdateShortSpark(CGameObject* self) {
    i32* w = self->m_work;
    self->m_x = WrapAdd(self->m_x, w[1]);
    self->m_y = WrapAdd(self->m_y, w[2]);
    w[0] = WrapAdd(w[0], 1);
    SetDestination(*self, WrapSub(self->m_x, 24), WrapSub(self->m_y, 24));
    return w[0] != 16;
}

bool UpdateSparkTurret(CGameObject* self) {
    i32* w = self->m_work;
    const i32 t = w[kTurretClock] = WrapAdd(w[kTurretClock], 1);
    // The sparks added at t = 1 take their first update in the same walk, so they end as the
    // turret appears at t = 16.
    if (t > 15) SpriteOf(self).visible = 1;
    const CGameObject* object = LivingObjectOf(w[kTurretObject]);
    // The loss of the object does not end the turret here; it runs on to t = 40 and ends there
    // without a shot.
    if (object == nullptr) w[kTurretObject] = 0;
    if (t == 1) {
        constexpr POINT kSteps[4] = {{4, 4}, {4, -4}, {-4, 4}, {-4, -4}};
        for (const POINT& step : kSteps) AddEffect(step.x, step.y, kEffectShortSpark);
    }
    if (t == 40) {
        // This comes before the sound and the shot, since the shot starts from the object's
        // position.
        if (object == nullptr) return false;
        PlayEffectSound(7, PanOf(self->m_x));
        // The shot carries the turret's own handle, through which the seeker can reach it and
        // clear w2.
        theWorld.m_enemyShotList.Add(MakeSpawnRecord(object->m_x, object->m_y, kShotTurretSeeker,
                                                     static_cast<u32>(HandleWord(*self))));
    }
    // The clock limit ends the turret on its 600th update if nothing clears w2 before then.
    return w[kTurretArmed] == 1 && w[kTurretClock] < 600;
}
