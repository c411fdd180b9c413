// Family 0x4a: the timed lines, shot sparks and debris, the final boss's end.
#include "world/effects/effect_family4a.h"

#include "world/effects/effect_family49.h"
#include "world/effects/effect_kit.h"

using namespace effect_kit;

namespace {

// Timed accelerator: w0 the time (negative until it starts), w1 the speed,
// w2 the acceleration, w3 the direction, w4 the clock.
constexpr int kTime = 0, kSpeed = 1, kAccel = 2, kDirection = 3, kClock = 4;
constexpr i32 kAcceleratorLifetime = 301;

// From each time on, the acceleration (negated for an odd direction).
struct AccelStep {
    i32 time;
    i32 accel;
};
constexpr AccelStep kAccelSteps[] = {{0, -1},  {24, 1},  {48, 1}, {68, -1},
                                     {88, -1}, {104, 1}, {120, 0}};

void SetUpTimedAccelerator(CEffect& e, const SpawnRecord& r) {
    const i32 part = r.x;
    if (part < 0 || part > 3) return;  // no such part: no set-up
    const i32 line = r.y;
    e.m_update = &UpdateTimedAccelerator;
    e.m_work[kTime] = (line & 1) != 0 ? WrapSub(line, 320) / 2 : WrapNeg(line / 2);
    e.m_work[kDirection] = line & 3;
    const i32 dir = e.m_work[kDirection];
    RECT src{};
    switch (part) {
        case 0:
            src = RECT{0, line, 271, WrapAdd(line, 1)};
            break;
        case 1:
            src = RECT{272, line, 367, WrapAdd(line, 1)};
            break;
        case 2:
            src = RECT{272, WrapAdd(line, 32), 367, WrapAdd(line, 33)};
            break;
        default:
            src = RECT{368, WrapSub(line, 50), 479, WrapSub(line, 49)};
            break;
    }
    i32 destX = (dir & 2) != 0 ? -136 : 728;
    if (part == 0) destX += 48;
    const i32 destY = (dir & 1) != 0 ? WrapSub(line, 352) : WrapAdd(line, 512);
    SetSprite(e, 2, src.left, src.top, src.right, src.bottom, destX, destY);
}

// The copy of the sprite of the object a handle names; a hidden sprite in
// slot 2 when none resolves.
void CopySpriteOf(CEffect& e, u32 handle) {
    const CGameObject* o = ResolveObject(handle);
    if (o == nullptr || o->m_sprite == nullptr) {
        SetSprite(e, 2, 0, 0, 0, 0, 0, 0, false);
        return;
    }
    const Sprite& s = *o->m_sprite;
    SetSprite(e, 2, s.src.left, s.src.top, s.src.right, s.src.bottom, s.destX, s.destY);
}

}  // namespace

void InitEffectFamily4a(CEffect& e, const SpawnRecord& record) {
    e.m_life = 1;
    switch (e.m_typeId) {
        case kEffectTimedAccelerator:
            SetUpTimedAccelerator(e, record);
            break;
        case kEffectShipBlink:
            SetStrip(e, 2, 4);
            SetShipSprite(e, 3, WrapSub(e.m_x, 24), WrapSub(e.m_y, 24));
            break;
        case kEffectShotSpark:
            SetStrip(e, 1, 9);
            SetSprite(e, 3, 96, 448, 111, 463, WrapSub(e.m_x, 8), WrapSub(e.m_y, 8));
            break;
        case kEffectTumblingDebris: {
            e.m_update = &UpdateTumblingDebris;
            e.m_work[0] = 0;
            const i32 vx = NextRandom();
            e.m_work[1] = (vx & 31) - 15;
            const i32 vy = NextRandom();
            e.m_work[2] = (vy & 31) - 15;
            SetSprite(e, 3, 96, 432, 111, 447, WrapSub(e.m_x, 8), WrapSub(e.m_y, 8));
            break;
        }
        case kEffectFinalBossDeath:
            // Without its boss the death still runs, on a hidden sprite.
            CopySpriteOf(e, record.Word());
            e.m_update = &UpdateBossDeath2;
            e.m_work[0] = 64;
            e.m_x = WrapSub(e.m_x, 24);
            break;
        case kEffectFinalBossStill:
            CopySpriteOf(e, record.Word());
            SetCountdown(e, 256);
            break;
        default:
            break;
    }
}

bool UpdateTimedAccelerator(CGameObject* self) {
    i32* w = self->m_work;
    const i32 dir = w[kDirection];
    const i32 dx = dir == 1 || dir == 2 ? WrapNeg(w[kSpeed]) : w[kSpeed];
    MoveDestination(*self, dx, w[kSpeed]);
    w[kSpeed] = WrapAdd(w[kSpeed], w[kAccel]);
    for (const AccelStep& step : kAccelSteps) {
        if (w[kTime] == step.time) w[kAccel] = (dir & 1) != 0 ? -step.accel : step.accel;
    }
    w[kTime] = WrapAdd(w[kTime], 1);
    w[kClock] = WrapAdd(w[kClock], 1);
    return w[kClock] != kAcceleratorLifetime;
}

// w0 the clock, w1 and w2 the step.
bool UpdateTumblingDebris(CGameObject* self) {
    i32* w = self->m_work;
    w[0] = WrapAdd(w[0], 1);
    if (w[0] >= 2) MoveSourceRight(*self, 16);
    self->m_x = WrapAdd(self->m_x, w[1]);
    self->m_y = WrapAdd(self->m_y, w[2]);
    SetDestination(*self, WrapSub(self->m_x, 8), WrapSub(self->m_y, 8));
    return SpriteOf(self).src.left < 240;
}
