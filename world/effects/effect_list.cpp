/*
 * Creates effects, gives each the set-up of its family, and scatters explosions and debris around
 * a point. Add notes the spawn and constructs the effect, whose constructor chooses the set-up by
 * the type's top byte, so the state is filled in before Add returns. The explosion helpers send
 * their records through the same Add. They also take their offsets from the shared random
 * sequence, so changing the number or order of their draws changes every later draw.
 */
#include "world/effects/effect_list.h"

#include "engine/app/game_world.h"
#include "world/objects/call_trace.h"
#include "engine/base/geometry.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_family42.h"
#include "world/effects/effect_family44.h"
#include "world/effects/effect_family46.h"
#include "world/effects/effect_family47.h"
#include "world/effects/effect_family48.h"
#include "world/effects/effect_family49.h"
#include "world/effects/effect_family4a.h"
#include "world/effects/effect_family4b.h"
#include "world/effects/effect_family4d.h"
#include "world/effects/effect_family4f.h"

namespace {

// Picks the family set-up by the top byte of the TypeId. Any other top byte,
// like a kind its family's set-up does not know, keeps the base routine and
// ends on its first update.
void SetUpEffectFamily(CEffect& effect, const SpawnRecord& record) {
    switch (TypeIdTopByte(effect.m_typeId)) {
        case 0x41:
            InitEffectFamily41(effect, record);
            break;
        case 0x42:
            InitEffectFamily42(effect, record);
            break;
        case 0x44:
            InitEffectFamily44(effect, record);
            break;
        case 0x46:
            InitEffectFamily46(effect, record);
            break;
        case 0x47:
            InitEffectFamily47(effect, record);
            break;
        case 0x48:
            InitEffectFamily48(effect, record);
            break;
        case 0x49:
            InitEffectFamily49(effect, record);
            break;
        case 0x4a:
            InitEffectFamily4a(effect, record);
            break;
        case 0x4b:
            InitEffectFamily4b(effect, record);
            break;
        case 0x4d:
            InitEffectFamily4d(effect, record);
            break;
        case 0x4f:
            InitEffectFamily4f(effect, record);
            break;
        default:
            break;
    }
}

// rand % (2 x radius) - radius.
i32 Scatter(i32 radius) {
    // The result runs from -radius to radius - 1: with radius 16 a draw of 37 gives 37 % 32 - 16 =
    // -11. A radius of 0 would divide by zero, which SpawnExplosionStep rules out first.
    const i32 draw = NextRandom();
    return WrapSub(draw % WrapMul(2, radius), radius);
}

// An explosion scattered within size of (x, y): two draws, the first for y.
void AddScatteredExplosion(CEffectList& list, i32 x, i32 y, i32 size) {
    // Must not be 0, as it is the divisor below. The callers pass a radius of at least 1 or a size
    // of at least 8.
    const i32 span = WrapMul(2, size);
    const i32 e = NextRandom() % span;
    const i32 f = NextRandom() % span;
    list.Add(MakeSpawnRecord(WrapSub(WrapAdd(x, f), size), WrapSub(WrapAdd(y, e), size),
                             kEffectExplosion));
}

// The middle of the 640-pixel screen gives 0 and the left side is negative: x = 100 gives -220 *
// 16 = -3520.
i32 PanOf(i32 x) { return WrapMul(WrapSub(x, 320), 16); }

}  // namespace

CEffect::CEffect(const SpawnRecord& record) : CGameObject(record, kList) {
    m_next = nullptr;
    SetUpEffectFamily(*this, record);
}

CEffect::~CEffect() {
    // Done on destruction, so a laser removed by clearing the list returns its counters as well.
    if (m_typeId == kEffectLockOnLaser) ReleaseLaserAccounting(*this);
}

CEffectList::CEffectList() : CObjectList(kListEffect, Link::kAtTail, false) {}

CEffectList::~CEffectList() = default;

void CEffectList::Update() { Walk(); }

CEffect* CEffectList::Add(const SpawnRecord& record) {
    NoteSpawn(ListNumber(), record);
    return Create<CEffect>(record);
}

void CEffectList::SpawnExplosionStep(i32 x, i32 y, i32 frame, i32 radius, bool withSound) {
    if (radius < 1) return;
    if ((frame & 1) != 0) {
        // Separate statements fix the order of the draws, which C++ would leave open among
        // function arguments.
        const i32 a = Scatter(radius);
        const i32 b = Scatter(radius);
        const i32 c = Scatter(radius);
        const i32 d = Scatter(radius);
        // A quarter of the two offsets' sum, rounded: a = 10 and c = 7 give (17 + 2) >> 2 = 4. As
        // a also places the debris, it tends to fly outwards.
        const POINT velocity{Sar(WrapAdd(WrapAdd(a, c), 2), 2), Sar(WrapAdd(WrapAdd(b, d), 2), 2)};
        Add(MakeSpawnRecord(WrapAdd(x, a), WrapAdd(y, b), kEffectDebris, &velocity));
    }
    // Frames 4, 12, 20 and so on. The debris, explosion and sound conditions never hold in the
    // same frame.
    if ((frame & 7) == 4) AddScatteredExplosion(*this, x, y, radius);
    if ((frame & 15) == 8 && withSound) PlayEffectSound(4, PanOf(x));
}

void CEffectList::SpawnExplosionBurst(i32 x, i32 y, i32 size, bool withSound) {
    // Size 20 gives 20 >> 3 = 2 explosions. Below 8 there are none, but the sound can still play.
    if (size >= 8) {
        for (i32 n = size >> 3; n > 0; --n) AddScatteredExplosion(*this, x, y, size);
    }
    if (withSound) PlayEffectSound(11, PanOf(x));
}
