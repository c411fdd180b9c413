// Family 0x42: scenery of the stage scripts. Inside an update the order is
// the counter, the tests on it, the moves, and the end test last.
#include "world/effects/effect_family42.h"

#include "world/effects/effect_kit.h"

using namespace effect_kit;

namespace {

// Swaying piece: w0 the clock, w1 the vertical speed, w2 the horizontal
// speed, w3 the pattern, w4 a vertical drift.
constexpr int kClock = 0, kRise = 1, kSway = 2, kPattern = 3, kDrift = 4;
// Launcher: w0 the wait, w1 and w2 the speeds in 1/16 pixel, w3 launched.
constexpr int kWait = 0, kSpeedX = 1, kSpeedY = 2, kLaunched = 3;
constexpr i32 kLauncherWait = 640;

// The climb of a rising piece: from each time on, its vertical speed.
struct RiseStep {
    i32 from;
    i32 speed;
};
constexpr RiseStep kSwayRise[] = {{65, -4}, {113, -3}, {161, -2}, {209, -1}, {257, 0}};
constexpr RiseStep kRisingPieceRise[] = {{65, -4}, {113, -3}, {161, -2}, {209, -1},
                                         {257, 0}, {420, -1}, {450, 0}};

template <std::size_t N>
i32 RiseAt(const RiseStep (&steps)[N], i32 t, i32 before) {
    i32 speed = before;
    for (const RiseStep& s : steps) {
        if (t >= s.from) speed = s.speed;
    }
    return speed;
}

// Spark sizes and sources by param.
constexpr i32 kSparkSize[5] = {12, 18, 24, 36, 54};
constexpr RECT kSparkSource[5] = {
    {0, 120, 23, 143},    {24, 120, 59, 155}, {60, 120, 107, 167},
    {108, 120, 179, 191}, {0, 168, 107, 275},
};

void SetUpSwayingPiece(CEffect& e, const SpawnRecord& r) {
    e.m_update = &UpdateSwayingPiece;
    e.m_work[kClock] = r.SignedWord();
    e.m_work[kPattern] = r.SignedWord();
    SetSprite(e, 2, 0, 0, 23, 23, WrapSub(e.m_x, 12), WrapSub(e.m_y, 12));
}

void SetUpClimbingLauncher(CEffect& e) {
    e.m_update = &UpdateClimbingLauncher;
    e.m_work[kSpeedX] = -72;
    e.m_work[kSpeedY] = 144;
    SetSprite(e, 2, 0, 24, 95, 119, WrapSub(e.m_x, 48), WrapSub(e.m_y, 48));
}

void SetUpBurstingPiece(CEffect& e, const SpawnRecord& r) {
    e.m_update = &UpdateBurstingPiece;
    e.m_work[1] = -1;
    e.m_work[2] = -1;
    e.m_work[4] = r.SignedWord();
    SetSprite(e, 2, 96, 24, 191, 119, WrapSub(e.m_x, 48), WrapSub(e.m_y, 48));
}

void SetUpAcceleratingSpark(CEffect& e, const SpawnRecord& r) {
    const u32 p = r.Word();
    if (p > 4) return;  // no such size: no set-up
    const i32 k = static_cast<i32>(p) + 1;
    const i32 size = kSparkSize[p];
    const RECT& s = kSparkSource[p];
    e.m_update = &UpdateAcceleratingSpark;
    e.m_size = size;
    e.m_work[0] = k;
    e.m_work[3] = k;
    SetSprite(e, 2, s.left, s.top, s.right, s.bottom, WrapSub(e.m_x, size), WrapSub(e.m_y, size));
}

void SetUpRisingPiece(CEffect& e) {
    e.m_update = &UpdateRisingPiece;
    SetShipSprite(e, 0, WrapSub(e.m_x, 24), WrapSub(e.m_y, 24));
}

}  // namespace

void InitEffectFamily42(CEffect& e, const SpawnRecord& record) {
    e.m_life = 1;
    switch (e.m_typeId) {
        case kEffectSwayingPiece:
            SetUpSwayingPiece(e, record);
            break;
        case kEffectClimbingLauncher:
            SetUpClimbingLauncher(e);
            break;
        case kEffectBurstingPiece:
            SetUpBurstingPiece(e, record);
            break;
        case kEffectAcceleratingSpark:
            SetUpAcceleratingSpark(e, record);
            break;
        case kEffectRisingPiece:
            SetUpRisingPiece(e);
            break;
        default:
            break;
    }
}

bool UpdateSwayingPiece(CGameObject* self) {
    i32* w = self->m_work;
    const i32 t = w[kClock] = WrapAdd(w[kClock], 1);
    const i32 pattern = w[kPattern];
    bool ends = false;
    if (t < 258) {
        w[kRise] = RiseAt(kSwayRise, t, 0);
        if (pattern == 0) {
            w[kSway] = (t & 64) != 0 ? 1 : -1;
        } else if (pattern == 1) {
            w[kSway] = (t & 32) != 0 ? -1 : 1;
        } else if (pattern == 4) {
            if (t == 45) {
                w[kDrift] = -1;
                w[kSway] = 1;
            }
            if (t >= 251) {
                w[kDrift] = 0;
                w[kSway] = 0;
                MoveSourceRight(*self, 24);
            }
            ends = t == 255;
        }
    } else {
        w[kSway] = (pattern & 1) != 0 ? 2 : -2;
    }
    MoveDestination(*self, w[kSway], WrapAdd(w[kDrift], w[kRise]));
    if (t >= 296) MoveSourceRight(*self, 24);
    return !ends && t != 300;
}

// The sparks start at the destination as it stands before this update's move;
// the off-screen end applies once the sparks are out.
bool UpdateClimbingLauncher(CGameObject* self) {
    i32* w = self->m_work;
    if (w[kWait] < kLauncherWait) {
        w[kWait] += 1;
        return true;
    }
    if (w[kLaunched] == 0) {
        w[kSpeedX] = WrapAdd(w[kSpeedX], 1);
        w[kSpeedY] = WrapSub(w[kSpeedY], 2);
        if (w[kSpeedX] == 0) {
            const Sprite& s = SpriteOf(self);
            for (u32 p = 0; p < 5; ++p)
                AddEffect(WrapAdd(s.destX, 48), WrapAdd(s.destY, 48), kEffectAcceleratingSpark, p);
            w[kLaunched] = 1;
        }
    } else {
        w[kSpeedX] = WrapSub(w[kSpeedX], 2);
        w[kSpeedY] = WrapSub(w[kSpeedY], 1);
    }
    MoveDestination(*self, Sar(w[kSpeedX], 4), Sar(w[kSpeedY], 4));
    return w[kLaunched] == 0 || self->IsSpriteOnScreen();
}

// w0 the clock, w1 and w2 the step, w4 the param. A param other than 0, 1
// and 2 ends on the first update.
bool UpdateBurstingPiece(CGameObject* self) {
    i32* w = self->m_work;
    const Sprite& s = SpriteOf(self);
    switch (w[4]) {
        case 0: {
            const i32 t = w[0] = WrapAdd(w[0], 1);
            if (t > 49) {
                w[2] = 0;
                if (t % 21 == 0) w[1] = WrapSub(w[1], 1);
            }
            MoveDestination(*self, w[1], w[2]);
            return s.destX >= -96;
        }
        case 1:
            for (int n = 0; n < 200; ++n) {
                const i32 a = RandMod(880);
                const i32 b = RandMod(960);
                AddEffect(WrapAdd(WrapAdd(a, b), 24), WrapMul(WrapSub(-24, b), 2),
                          kEffectBurstingPiece, 2);
            }
            return false;
        case 2:
            MoveDestination(*self, -16, 32);
            return s.destY <= 480;
        default:
            return false;
    }
}

// w1 the clock c, w2 the speed, w3 the spread k.
bool UpdateAcceleratingSpark(CGameObject* self) {
    i32* w = self->m_work;
    const i32 c = w[1] = WrapAdd(w[1], 1);
    w[2] = WrapSub(w[2], 1);
    self->m_x = WrapAdd(self->m_x, Sar(w[2], 3));
    self->m_y = WrapAdd(self->m_y, Sar(w[2], 4));
    const i32 k = w[3];
    const i32 size = self->m_size;
    SetDestination(*self, WrapAdd(WrapSub(self->m_x, size), WrapMul(WrapMul(2, k), c)),
                   WrapAdd(WrapSub(self->m_y, size), WrapMul(k, c)));
    const Sprite& s = SpriteOf(self);
    return WrapAdd(s.destX, WrapSub(s.src.right, s.src.left)) > 0;
}

bool UpdateRisingPiece(CGameObject* self) {
    i32* w = self->m_work;
    const i32 t = w[0] = WrapAdd(w[0], 1);
    w[1] = RiseAt(kRisingPieceRise, t, w[1]);
    MoveDestination(*self, 0, w[1]);
    return t != 921;
}
