// Family 0x4d: the blinking mark and the ring star field. The generator adds
// its 360 stars at the list's tail, so they take their first update in the
// same walk; a centre comes before its followers, which read its words.
#include "world/effects/effect_family4d.h"

#include "engine/base/math_tables.h"
#include "world/effects/effect_kit.h"

using namespace effect_kit;

namespace {

constexpr int kParent = 0, kPolar = 1, kCentre = 2, kTurn = 3, kOffset = 4, kPhase = 5;

void AddRings() {
    i32 sign = 1;
    for (i32 r = 80; r <= 720; r += 80) {
        const i32 step = 36000 / r;
        for (i32 a = step; a <= 900; a += step) {
            CEffect* centre = AddEffect(sign * r, a, kEffectRingStarField, 0);
            const u32 handle = centre != nullptr ? centre->Handle() : 0;
            if (handle == 0) continue;  // a centre nothing can refer to has no followers
            for (i32 j = 2; j >= 0; --j) AddEffect(j, 0, kEffectRingStarField, handle);
        }
        sign = -sign;
    }
}

// Turns (ox, oy) by quarter turns for follower j: 0 a quarter, 1 a half, 2 three quarters.
POINT Turned(i32 ox, i32 oy, i32 j) {
    switch (j) {
        case 0:
            return POINT{oy, WrapNeg(ox)};
        case 1:
            return POINT{WrapNeg(ox), WrapNeg(oy)};
        case 2:
            return POINT{WrapNeg(oy), ox};
        default:
            return POINT{ox, oy};
    }
}

}  // namespace

void InitEffectFamily4d(CEffect& e, const SpawnRecord& record) {
    e.m_life = 1;
    switch (e.m_typeId) {
        case kEffectBlinkMark:
            SetStrip(e, 15, 1, true);
            SetSprite(e, 2, 192, 96, 239, 143, WrapSub(e.m_x, 24), WrapSub(e.m_y, 24));
            break;
        case kEffectRingStarField:
            e.m_update = &UpdateRingStarField;
            e.m_work[kParent] = record.SignedWord();
            e.m_work[kPolar] = PackHalves(record.x, record.y);
            e.m_work[kTurn] = record.x != 0 ? 2400 / record.x : 0;
            SetSprite(e, 2, 240, 448, 303, 511, 0, 0);
            break;
        default:
            break;
    }
}

// A star whose param is a reference is a follower: when the reference no
// longer names a living centre, it ends at once.
bool UpdateRingStarField(CGameObject* self) {
    i32* w = self->m_work;
    w[kPhase] = WrapAdd(w[kPhase], 4);
    i32 centre = 0;
    i32 ox = 0;
    i32 oy = 0;
    if (w[kParent] != 0) {
        const CGameObject* parent = LivingObjectOf(w[kParent]);
        if (parent == nullptr) return false;
        centre = parent->m_work[kCentre];
        const POINT turned = Turned(LowHalf(parent->m_work[kOffset]),
                                    HighHalf(parent->m_work[kOffset]), LowHalf(w[kPolar]));
        ox = turned.x;
        oy = turned.y;
    } else if (w[kPolar] == 0) {
        AddRings();
        return false;
    } else {
        const i32 r = LowHalf(w[kPolar]);
        i32 a = HighHalf(w[kPolar]);
        ox = Sar(WrapMul(CosTenths(a), r), 8);
        oy = Sar(WrapMul(SinTenths(a), r), 8);
        w[kOffset] = PackHalves(ox, oy);
        ox = LowHalf(w[kOffset]);
        oy = HighHalf(w[kOffset]);
        a = LowHalf(WrapAdd(a, w[kTurn]));
        while (a >= 3600) a -= 3600;
        while (a < 0) a += 3600;
        w[kPolar] = PackHalves(r, a);
        w[kCentre] =
            PackHalves(WrapAdd(CosTenths(w[kPhase]), 288), WrapAdd(SinTenths(w[kPhase]), 208));
        centre = w[kCentre];
    }
    SetDestination(*self, LowHalf(WrapAdd(LowHalf(centre), ox)),
                   LowHalf(WrapAdd(HighHalf(centre), oy)));
    return theWorld.m_progress.Test(kProgStarField);
}
