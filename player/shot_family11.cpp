// Family 0x11: the thirty shots a captured enemy lets go when it is released or its shield is hit.
// Each first circles where it was let go for 60 frames (a child of a burst starts at once), leaving
// a trail effect every frame; the shot itself is never drawn, its trail is what is seen. Then each
// kind flies by its own rule, with t the frames since the circling ended (0 on the first).
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "player/player_common.h"
#include "player/player_shots.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_list.h"

using namespace player;

namespace {

// The work words of a family 0x11 shot. Words 2-5 are the circling's 8.8 position first; after it
// each kind uses them in its own way.
constexpr int kIndex = 0, kFlight = 1, kWork2 = 2, kWork3 = 3, kWork4 = 4, kWork5 = 5;

// A child of a burst carries this bit in its param.
constexpr u32 kChildBit = 0x1000;

// Off the field by more than the margin.
bool OffScreen(const CGameObject* self, i32 margin) { return !self->IsOnScreen(margin); }

// The point (cos, sin) × t / 43 from the centre, truncated toward zero.
void SpiralPosition(CGameObject* self, i32 t) {
    i32* w = self->m_work;
    const i32 a = WrapMul(WrapAdd(t, WrapMul(2, w[kIndex])), 30);
    self->m_x = WrapAdd(w[kWork2], WrapMul(CosTenths(a), t) / 43);
    self->m_y = WrapAdd(w[kWork3], WrapMul(SinTenths(a), t) / 43);
}

// The 8.8 position in words 2 and 3 moves by the velocity in words 4 and 5.
void MoveFamily11(CGameObject* self) {
    i32* w = self->m_work;
    w[kWork2] = WrapAdd(w[kWork2], w[kWork4]);
    w[kWork3] = WrapAdd(w[kWork3], w[kWork5]);
    self->m_x = w[kWork2] >> 8;
    self->m_y = w[kWork3] >> 8;
}

// The start velocity of the bounce and homing shots: speed 12 along 6 degrees per index.
void StartVelocity(CGameObject* self) {
    i32* w = self->m_work;
    const i32 a = WrapMul(60, w[kIndex]);
    w[kWork4] = WrapMul(CosTenths(a), 12);
    w[kWork5] = WrapMul(SinTenths(a), 12);
    self->m_hittable = 1;
}

}  // namespace

void InitShotFamily11(CPlayerShot& shot, const SpawnRecord& record) {
    i32* w = shot.m_work;
    const u32 param = record.Word();
    switch (shot.m_typeId) {
        case kShotSpiral:
            shot.m_update = &UpdateShotSpiral;
            break;
        case kShotBounce:
            shot.m_update = &UpdateShotBounce;
            break;
        case kShotSwingBurst:
            shot.m_update = &UpdateShotSwingBurst;
            break;
        case kShotFall:
            shot.m_update = &UpdateShotFall;
            break;
        case kShotHoming11:
            shot.m_update = &UpdateShotHoming11;
            break;
        case kShotWave:
            shot.m_update = &UpdateShotWave;
            break;
        default:
            return;  // a kind the family does not know ends at once
    }
    shot.m_size = 8;
    shot.m_hittable = 0;
    w[kIndex] = static_cast<i32>(param & 255);
    w[kFlight] = (param & kChildBit) != 0 ? -1 : -61;
    w[kWork2] = Shl(shot.m_x, 8);
    w[kWork3] = Shl(shot.m_y, 8);
    w[kWork4] = static_cast<i32>(param & kChildBit);
    shot.m_life = shot.m_typeId == kShotFall ? 2 : 1;
    SetSprite(shot, 0, 0, 0, 1, 1, shot.m_x, shot.m_y, false);
}

bool Family11PreStep(CGameObject* self) {
    i32* w = self->m_work;
    w[kFlight] = WrapAdd(w[kFlight], 1);
    theWorld.m_effectList.Add(MakeSpawnRecord(self->m_x, self->m_y, kEffectCancelSpark, 0u));
    if (w[kFlight] >= 0) return false;
    const i32 a = WrapMul(WrapAdd(w[kIndex], w[kFlight]), 60);
    w[kWork2] = WrapAdd(w[kWork2], WrapMul(CosTenths(a), 12));
    w[kWork3] = WrapAdd(w[kWork3], WrapMul(SinTenths(a), 12));
    self->m_x = w[kWork2] >> 8;
    self->m_y = w[kWork3] >> 8;
    return true;
}

bool UpdateShotSpiral(CGameObject* self) {
    if (Family11PreStep(self)) return true;
    i32* w = self->m_work;
    const i32 t = w[kFlight];
    if (t == 0) {
        w[kWork2] = self->m_x;
        w[kWork3] = self->m_y;
    }
    SpiralPosition(self, t);
    if (t >= 100 && OffScreen(self, 16)) self->m_life = 0;
    self->m_hittable = t > 8 ? 1 : 0;
    return self->m_life != 0;
}

bool UpdateShotBounce(CGameObject* self) {
    if (Family11PreStep(self)) return true;
    i32* w = self->m_work;
    const i32 t = w[kFlight];
    if (t == 0) StartVelocity(self);
    if (t < 150) {
        // The edges are tested at the position before this frame's move.
        bool bounced = false;
        if ((self->m_x < 0 && w[kWork4] < 0) || (self->m_x >= 641 && w[kWork4] >= 1)) {
            w[kWork4] = WrapNeg(w[kWork4]);
            bounced = true;
        }
        if ((self->m_y < 0 && w[kWork5] < 0) || (self->m_y >= 481 && w[kWork5] >= 1)) {
            w[kWork5] = WrapNeg(w[kWork5]);
            bounced = true;
        }
        if (bounced) PlayEffectSound(15, PanOf(self->m_x));
    }
    MoveFamily11(self);
    if (t >= 150 && OffScreen(self, 16)) self->m_life = 0;
    return self->m_life != 0;
}

bool UpdateShotSwingBurst(CGameObject* self) {
    if (Family11PreStep(self)) return true;
    i32* w = self->m_work;
    const i32 t = w[kFlight];
    if (t == 0) {
        self->m_hittable = 1;
        w[kWork2] = self->m_x;
        w[kWork3] = self->m_y;
    }
    SpiralPosition(self, t);
    // Hit: a shot of the first generation bursts into fifteen children.
    if (self->m_life == 0 && w[kWork4] == 0) {
        for (u32 k = 0; k < 15; ++k) {
            theWorld.m_playerShotList.Add(
                MakeSpawnRecord(self->m_x, self->m_y, kShotSwingBurst, 0x1100u + 4 * k));
        }
    }
    if (t >= 100 && OffScreen(self, 16)) self->m_life = 0;
    // Of the thirty let go, those with index bit 1 vanish as soon as they have circled.
    if ((w[kIndex] & 2) != 0) self->m_life = 0;
    return self->m_life != 0;
}

bool UpdateShotFall(CGameObject* self) {
    if (Family11PreStep(self)) return true;
    i32* w = self->m_work;
    const i32 t = w[kFlight];
    // Words: 2 the target column, 3 the horizontal speed, 4 the 8.8 height, 5 the fall step.
    if (t == 0) {
        w[kWork3] = 0;
        w[kWork2] = WrapAdd(self->m_x, WrapMul(WrapAdd(w[kIndex], 4), 10)) >> 1;
        w[kWork4] = Shl(self->m_y, 8);
        const i32 draw = NextRandom();
        w[kWork5] = (draw & 0xFFF) + 6144;
    }
    if (w[kWork3] != 0 || t == 0) {
        w[kWork3] = WrapAdd(w[kWork3], self->m_x < w[kWork2] ? 1 : -1);
        self->m_x = WrapAdd(self->m_x, w[kWork3]);
    }
    if (t == 60) {
        // Up and away first; now it comes down from above the field.
        self->m_hittable = 1;
        w[kWork5] = WrapNeg(w[kWork5] >> 1);
        const i32 draw = NextRandom();
        w[kWork4] = WrapMul(draw & 63, w[kWork5]);
    }
    w[kWork4] = WrapSub(w[kWork4], w[kWork5]);
    self->m_y = w[kWork4] >> 8;
    if (t >= 60 && self->m_y >= 497) self->m_life = 0;
    return self->m_life != 0;
}

bool UpdateShotHoming11(CGameObject* self) {
    if (Family11PreStep(self)) return true;
    i32* w = self->m_work;
    const i32 t = w[kFlight];
    if (t == 0) StartVelocity(self);
    POINT best{};
    if (t > 8 && t < 120 &&
        theWorld.m_enemyList.FindNearestTarget(POINT{self->m_x, self->m_y}, best)) {
        const i32 dx = WrapSub(best.x, self->m_x);
        const i32 dy = WrapSub(best.y, self->m_y);
        const i32 length = InverseLength(dx, dy);
        w[kWork4] = WrapAdd(w[kWork4], WrapMul(length, dx) >> 3);
        w[kWork5] = WrapAdd(w[kWork5], WrapMul(length, dy) >> 3);
        const i32 a = static_cast<i32>(AngleOf(w[kWork5], w[kWork4]));
        w[kWork4] = WrapMul(CosTenths(a), 12);
        w[kWork5] = WrapMul(SinTenths(a), 12);
    }
    MoveFamily11(self);
    if (t >= 60 && OffScreen(self, 16)) self->m_life = 0;
    return self->m_life != 0;
}

bool UpdateShotWave(CGameObject* self) {
    if (Family11PreStep(self)) return true;
    i32* w = self->m_work;
    const i32 t = w[kFlight];
    // Words: 2 the horizontal speed, 3 the 8.8 height, 4 the vertical speed, 5 the centre line.
    if (t == 0) {
        const i32 a = WrapMul(30, w[kIndex]);
        w[kWork2] = SinTenths(a) / 43 + 6;
        w[kWork3] = Shl(self->m_y, 8);
        w[kWork4] = Shl(CosTenths(a), 5);
        w[kWork5] = self->m_y;
        self->m_hittable = 1;
    }
    self->m_x = WrapAdd(self->m_x, w[kWork2]);
    w[kWork4] = WrapAdd(w[kWork4], self->m_y < w[kWork5] ? 512 : -512);
    w[kWork3] = WrapAdd(w[kWork3], w[kWork4]);
    self->m_y = w[kWork3] >> 8;
    if (self->m_x > 656) self->m_life = 0;
    return self->m_life != 0;
}
