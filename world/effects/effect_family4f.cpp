// Family 0x4f: scene pieces. Inside an update the order is the counter, the
// tests on it, the moves, and the end test last.
#include "world/effects/effect_family4f.h"

#include "engine/base/math_tables.h"
#include "world/effects/effect_kit.h"

using namespace effect_kit;

namespace {

// The three draws from NextRandom go to the height, x and delay in that order; reordering them
// would give a different star field from the same random sequence.
void SetUpDriftingTwinkle(CEffect& e, const SpawnRecord& r) {
    e.m_update = &UpdateDriftingTwinkle;
    e.m_work[0] = 390;
    const i32 y = NextRandom();
    e.m_y = (y & 0x3FF) - 16;
    // The height's lowest bit decides whether the frames first step down or up the sheet.
    e.m_work[1] = (e.m_y & 1) != 0 ? -24 : 24;
    const i32 x = NextRandom();
    e.m_work[2] = (x & 0x7FF) * 16;
    // x starts between 0 and 2047 pixels, up to twice the 1024-pixel span UpdateDriftingTwinkle
    // wraps to, so some stars take longer to come in from the right.
    e.m_work[3] = 192;
    const i32 delay = NextRandom();
    e.m_work[4] = (delay & 7) + 4;
    e.m_work[5] = 0;
    if (r.Word() != 0) {
        SetSprite(e, 2, 24, 120, 39, 135, -16, -16);
    } else {
        SetSprite(e, 2, 0, 120, 15, 135, -16, -16);
    }
}

// Set-up shared by two slides. A speed of 288 moves 288 / 8 = 36 sixteenths, 2.25 pixels, an
// update. The cruise of 390 updates covers 877.5 pixels, and losing 3 an update then takes 96
// more, so the slide ends on update 486.
void SetUpSlide(CEffect& e, UpdateRoutine routine) {
    e.m_update = routine;
    e.m_work[0] = 390;
    e.m_work[1] = WrapMul(16, e.m_x);
    e.m_work[2] = 288;
}

void SetUpCornerSlide(CEffect& e, const SpawnRecord& r) {
    const u32 param = r.Word();
    e.m_update = &UpdateCornerSlide;
    e.m_work[0] = static_cast<i32>(param);
    e.m_work[1] = 0;
    e.m_work[2] = WrapMul(4, e.m_x);
    e.m_work[3] = WrapMul(4, e.m_y);
    // A fast slide uses both low bits for its slot. A slow one uses just bit 0, so params 0 and 2
    // share slot 5 but still move in different directions.
    if ((param & kCornerSlideFast) != 0) {
        SetSprite(e, 7 + static_cast<i32>(param & 3), 0, 0, 240, 240, e.m_x, e.m_y);
    } else {
        SetSprite(e, 5 + static_cast<i32>(param & 1), 0, 0, 656, 496, e.m_x, e.m_y);
    }
}

// A step of v toward 0 (v not 0, step no larger than |v|).
i32 Toward0(i32 v, i32 step) { return v > 0 ? WrapSub(v, step) : v < 0 ? WrapAdd(v, step) : 0; }
// A component of 0 stays 0, so an axis at rest is not set moving when the slide speeds up again.
i32 AwayFrom0(i32 v, i32 step) { return v > 0 ? WrapAdd(v, step) : v < 0 ? WrapSub(v, step) : 0; }

// The slow opposite of a fast velocity component.
i32 SlowOpposite(i32 v, i32 slow) { return v > 0 ? -slow : v < 0 ? slow : 0; }

struct CornerVelocity {
    i32 x, y;
};
// First velocities in quarter pixels an update, indexed by the param's low two bits; entry 3
// stands still. The sizes outlast the 22 slowing steps, 268 - 22 * 12 = 4 and 201 - 22 * 9 = 3, so
// the sign survives for AwayFrom0 to speed the slide up the same way.
constexpr CornerVelocity kCornerVelocity[4] = {{-268, 0}, {268, -201}, {0, 201}, {0, 0}};

}  // namespace

// The effect must already hold its type and position, which the cases read. An unlisted type gets
// nothing but m_life.
void InitEffectFamily4f(CEffect& e, const SpawnRecord& record) {
    e.m_life = 1;
    switch (e.m_typeId) {
        case kEffectTileScroll: {
            e.m_update = &UpdateTileScroll;
            const u32 p = record.Word();
            e.m_work[2] = (p & 1) != 0 ? 1 : -1;
            e.m_work[3] = (p & 2) != 0 ? 1 : -1;
            SetSprite(e, 0, 0, 0, 120, 80, WrapSub(e.m_x, 60), WrapSub(e.m_y, 40));
            break;
        }
        case kEffectSpringPiece:
            e.m_update = &UpdateSpringPiece;
            // The piece springs from the player's position. The record's position serves just for
            // the first destination, which UpdateSpringPiece replaces on its first update.
            e.m_x = theWorld.m_playerX;
            e.m_y = theWorld.m_playerY;
            e.m_work[0] = WrapMul(32, e.m_y);
            e.m_work[1] = e.m_work[0];
            e.m_work[2] = 32;
            e.m_work[3] = 0;
            SetShipSprite(e, 0, WrapSub(record.x, 24), WrapSub(record.y, 24));
            break;
        case kEffectDriftingTwinkle:
            SetUpDriftingTwinkle(e, record);
            break;
        case kEffectDeceleratingSlide:
            SetUpSlide(e, &UpdateDeceleratingSlide);
            SetSprite(e, 2, 48, 0, 287, 239, WrapSub(e.m_x, 120), WrapSub(e.m_y, 120));
            break;
        case kEffectSpringSlide:
            e.m_update = &UpdateSpringSlide;
            e.m_work[0] = record.Word() == 2 ? 440 : 466;
            e.m_work[1] = 0;
            e.m_work[2] = 64;
            e.m_work[3] = record.SignedWord();
            SetShipSprite(e, 0, WrapSub(e.m_x, 24), WrapSub(e.m_y, 24));
            break;
        case kEffectWobblingSlide:
            SetUpSlide(e, &UpdateWobblingSlide);
            SetSprite(e, 2, 288, 144, 383, 239, WrapSub(e.m_x, 48), WrapSub(e.m_y, 48));
            break;
        case kEffectSinkingTitle:
            e.m_update = &UpdateSinkingTitle;
            // The source starts at 44 of its 72 lines; the offset of 36 is half the full height,
            // which UpdateSinkingTitle grows toward.
            SetSprite(e, 2, 108, 192, 179, 235, WrapSub(e.m_x, 36), WrapSub(e.m_y, 36));
            break;
        case kEffectStretchedZoom:
            e.m_update = &UpdateStretchedZoom;
            e.m_work[1] = WrapMul(16, e.m_x);
            e.m_work[2] = WrapMul(16, e.m_y);
            e.m_work[3] = 24;
            SetShipSprite(e, 0, WrapSub(e.m_x, 24), WrapSub(e.m_y, 24));
            break;
        case kEffectPageScroll:
            e.m_update = &UpdatePageScroll;
            e.m_work[0] = record.SignedWord();
            e.m_work[1] = 0;
            SetSprite(e, 5, 0, 0, 0, 0, 0, 0);
            break;
        case kEffectCornerSlide:
            SetUpCornerSlide(e, record);
            break;
        case kEffectEndingPicture:
            SetCountdown(e, -1);
            SetSprite(e, 3, 0, 0, 639, 479, 0, 0);
            break;
        default:
            break;
    }
}

// w0, w1 the offsets, w2, w3 their steps.
bool UpdateTileScroll(CGameObject* self) {
    i32* w = self->m_work;
    w[0] = WrapAdd(w[0], w[2]);
    w[1] = WrapAdd(w[1], w[3]);
    // One correction is enough because a step is 1 at most: -61 becomes 59, and 60 becomes -60.
    if (w[0] < -60) w[0] += 120;
    if (w[0] > 59) w[0] -= 120;
    if (w[1] < -40) w[1] += 80;
    if (w[1] > 39) w[1] -= 80;
    SetDestination(*self, WrapSub(WrapAdd(self->m_x, w[0]), 60),
                   WrapSub(WrapAdd(self->m_y, w[1]), 40));
    return true;
}

// w0 the rest height and w1 the height in 1/32 pixel, w2 the speed, w3 the clock.
bool UpdateSpringPiece(CGameObject* self) {
    i32* w = self->m_work;
    w[1] = WrapAdd(w[1], w[2]);
    w[3] = WrapAdd(w[3], 1);
    // The pull toward the rest height acts on every fourth update. From 32, the speed reaches 0
    // after 128 updates, 4 * (32 + ... + 1) = 2112 units or 66 pixels below the rest height.
    if ((w[3] & 3) == 0) w[2] = WrapAdd(w[2], w[1] > w[0] ? -1 : 1);
    self->m_y = Sar(w[1], 5);
    SetDestination(*self, WrapSub(self->m_x, 24), WrapSub(self->m_y, 24));
    return w[3] != 1750;
}

// w0 the cruise, w1 the twinkle step, w2 x in 1/16 pixel, w3 the speed, w4
// the twinkle delay, w5 its clock.
bool UpdateDriftingTwinkle(CGameObject* self) {
    i32* w = self->m_work;
    Sprite& s = SpriteOf(self);
    w[5] = WrapAdd(w[5], 1);
    if (w[5] > w[4]) {
        w[5] = 0;
        MoveSourceDown(*self, w[1]);
        // The top starts at 120 and moves by 24, so it lands exactly on 0 and 216, where the
        // frames turn back.
        if (s.src.top == 0 || s.src.top == 216) w[1] = WrapNeg(w[1]);
    }
    w[0] = WrapSub(w[0], 1);
    if (w[0] < 0) w[3] = WrapSub(w[3], 2);
    w[2] = WrapSub(w[2], Sar(w[3], 3));
    // 16384 is 1024 pixels: a star passing x = -16 comes back at 1007.
    if (w[2] < 0) w[2] = WrapAdd(w[2], 16384);
    self->m_x = WrapSub(Sar(w[2], 4), 16);
    SetDestination(*self, self->m_x, self->m_y);
    // Slowing by 2 from 192 takes 96 updates after the cruise, so the star ends on update 486, as
    // the slides do.
    return w[3] > 0;
}

// w0 the cruise, w1 x in 1/16 pixel, w2 the speed.
bool UpdateDeceleratingSlide(CGameObject* self) {
    i32* w = self->m_work;
    w[0] = WrapSub(w[0], 1);
    // After the cruise the speed drops before the move, so the update that brings it to 0 no
    // longer moves the piece.
    if (w[0] < 0) w[2] = WrapSub(w[2], 3);
    w[1] = WrapSub(w[1], Sar(w[2], 3));
    self->m_x = Sar(w[1], 4);
    SetDestination(*self, WrapSub(self->m_x, 120), WrapSub(self->m_y, 120));
    return w[2] > 0;
}

// w0 the time left, w1 the height in 1/128 pixel, w2 its speed, w3 the param.
bool UpdateSpringSlide(CGameObject* self) {
    i32* w = self->m_work;
    w[1] = WrapAdd(w[1], w[2]);
    w[2] = WrapAdd(w[2], self->m_y < 240 ? 1 : -1);
    self->m_y = WrapAdd(Sar(w[1], 7), 240);
    // The drift grows as time runs out: nothing at 125 left, 1 pixel at 124, 62 at 1.
    if (w[3] == 0 && w[0] < 126) self->m_x = WrapAdd(self->m_x, Sar(WrapSub(126, w[0]), 1));
    SetDestination(*self, WrapSub(self->m_x, 24), WrapAdd(Sar(w[1], 7), 216));
    // Testing the value before the decrement gives exactly the starting count of updates, 440 or
    // 466.
    const i32 was = w[0];
    w[0] = WrapSub(was, 1);
    return was != 1;
}

// w0 the cruise and also the wobble's clock, w1 x in 1/16 pixel, w2 the speed. The wobble goes
// into the destination alone, so it does not build up in m_x or m_y.
bool UpdateWobblingSlide(CGameObject* self) {
    i32* w = self->m_work;
    w[0] = WrapSub(w[0], 1);
    if (w[0] < 0) w[2] = WrapSub(w[2], 3);
    w[1] = WrapSub(w[1], Sar(w[2], 3));
    self->m_x = Sar(w[1], 4);
    // One degree an update across and half a degree down, so the vertical swing takes twice as
    // long. w0 runs from 389 to -96, so the angles passed here go beyond a full turn and below 0.
    const i32 wobbleX = Sar(WrapMul(CosTenths(WrapMul(10, w[0])), 3), 2);
    const i32 wobbleY = SinTenths(WrapMul(5, WrapAdd(w[0], 600))) / 3;
    SetDestination(*self, WrapSub(WrapAdd(self->m_x, wobbleX), 48),
                   WrapSub(WrapAdd(self->m_y, wobbleY), 48));
    return w[2] > 0;
}

// w0 the clock.
bool UpdateSinkingTitle(CGameObject* self) {
    i32* w = self->m_work;
    Sprite& s = SpriteOf(self);
    if (w[0] < 121) s.destY = WrapAdd(s.destY, 3);
    // On each 16th count the source gains a line at the bottom while the sprite moves up one, so
    // its lower edge holds and it grows upward. The source stops at 72 lines.
    if ((w[0] & 15) == 0) {
        s.destX = WrapSub(s.destX, 1);
        if (s.src.bottom != 263) s.src.bottom = WrapAdd(s.src.bottom, 1);
        s.destY = WrapSub(s.destY, 1);
    }
    w[0] = WrapAdd(w[0], 1);
    return w[0] != 310;
}

// w0 the clock, w1 and w2 the position in 1/16 pixel, w3 the half size, w4
// the phase: below 0 rising, above 0 the updates of the zoom left.
bool UpdateStretchedZoom(CGameObject* self) {
    i32* w = self->m_work;
    Sprite& s = SpriteOf(self);
    const i32 t = w[0] = WrapAdd(w[0], 1);
    if (t == 240) w[4] = -1;
    if (t == 360) w[4] = 0;
    // The phase is set before the tests below, so the zoom's first step runs in this same update,
    // with v = 59.
    if (t == 450) w[4] = 60;
    if (w[4] < 0) w[2] = WrapSub(w[2], 10);
    if (w[4] > 0) {
        // The sprite is hidden because the shrinking picture is drawn by hand below.
        s.visible = 0;
        const i32 v = w[4] = WrapSub(w[4], 1);
        w[1] = WrapAdd(w[1], WrapMul(3, v));
        // Across 3v and down about three quarters of v: at v = 59 that is 177 and 14 + 29 = 43
        // sixteenths.
        w[2] = WrapAdd(w[2], WrapAdd(Sar(v, 2), Sar(v, 1)));
        // The half size drops on even counts, from 24 to 23 at 450 and to 0 at 496, which ends the
        // effect before the phase runs out.
        if ((t & 1) == 0) w[3] = WrapSub(w[3], 1);
        const i32 h = w[3];
        const RECT dest{WrapSub(self->m_x, h), WrapSub(self->m_y, h),
                        WrapSub(WrapAdd(self->m_x, h), 1), WrapSub(WrapAdd(self->m_y, h), 1)};
        theWorld.m_screen.DrawStretchedKeyed(&dest, 0, &s.src);
    }
    self->m_x = Sar(w[1], 4);
    self->m_y = Sar(w[2], 4);
    SetDestination(*self, WrapSub(self->m_x, w[3]), WrapSub(self->m_y, w[3]));
    return w[3] > 0;
}

// w0 the half, w1 the scroll. A step that finds w1 at the target does not move.
bool UpdatePageScroll(CGameObject* self) {
    i32* w = self->m_work;
    const i32 target = 80 * Character();
    if (w[1] != target) {
        const i32 distance = w[1] > target ? w[1] - target : target - w[1];
        // An eighth of the distance, rounded down to even, plus 2: 80 away gives 12 steps, 1 away
        // gives 2. The scroll slows as it nears the target yet cannot stall short of it.
        const i32 steps = ((distance >> 3) & ~1) + 2;
        for (i32 n = 0; n < steps; ++n) {
            if (w[1] < target) {
                w[1] += 1;
            } else if (w[1] > target) {
                w[1] -= 1;
            }
        }
    }
    // 80 units make one page of 640 pixels, so p runs from 0 to 632. A jump of several characters
    // scrolls through the whole pages between.
    const i32 p = (w[1] % 80) * 8;
    if (w[0] != 0) {
        SetSprite(*self, 5, p, 0, 639, 479, 0, 0);
    } else {
        SetSprite(*self, 5, 0, 0, p - 1, 479, 639 - p, 0);
    }
    return true;
}

// w0 the param, w1 the clock, w2 and w3 the position and w4, w5 the velocity
// in quarter pixels.
bool UpdateCornerSlide(CGameObject* self) {
    i32* w = self->m_work;
    const u32 param = static_cast<u32>(w[0]);
    const bool fast = (param & kCornerSlideFast) != 0;
    const i32 t = w[1] = WrapAdd(w[1], 1);
    // The velocity is chosen on the first update, before the move, so that update already travels:
    // a fast param 0 moves 268 / 4 = 67 pixels left.
    if (t == 1) {
        const CornerVelocity& v = kCornerVelocity[param & 3];
        w[4] = fast ? v.x : SlowOpposite(v.x, 8);
        w[5] = fast ? v.y : SlowOpposite(v.y, 6);
    }
    w[2] = WrapAdd(w[2], w[4]);
    w[3] = WrapAdd(w[3], w[5]);
    // The speed changes after the move. Between updates 23 and 149 a fast slide coasts at what is
    // left, 4 quarter pixels across or 3 down; a slow slide keeps one speed throughout.
    if (fast) {
        if (t <= 22) {
            w[4] = Toward0(w[4], 12);
            w[5] = Toward0(w[5], 9);
        } else if (t >= 150) {
            w[4] = AwayFrom0(w[4], 12);
            w[5] = AwayFrom0(w[5], 9);
        }
    }
    SetDestination(*self, Sar(w[2], 2), Sar(w[3], 2));
    return t != 172;
}
