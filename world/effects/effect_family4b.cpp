// Family 0x4b: trial-stage pieces and the bonus banner.
#include "world/effects/effect_family4b.h"

#include "world/effects/effect_kit.h"

using namespace effect_kit;

namespace {

// A packed piece: the source and destination of the record's halves.
void SetPackedSprite(CEffect& e, const SpawnRecord& r, i32 slot) {
    const i32 left = LowHalf(r.y);
    const i32 top = HighHalf(r.y);
    const i32 width = LowHalf(r.SignedWord());
    const i32 height = HighHalf(r.SignedWord());
    SetSprite(e, slot, left, top, left + width, top + height, LowHalf(r.x), HighHalf(r.x));
}

void SetUpScrollUpPiece(CEffect& e, const SpawnRecord& r) {
    e.m_update = &UpdateScrollUpPiece;
    const i32 height = HighHalf(r.SignedWord());
    i32 wait = height == 192 ? 60 : 0;
    // A negative wait: this piece scrolls at once, as with 0.
    if (HighHalf(r.y) == 352) wait = static_cast<i32>(0x800000C0u);
    e.m_work[0] = wait;
    SetPackedSprite(e, r, wait == 60 ? 0 : 1);
}

}  // namespace

void InitEffectFamily4b(CEffect& e, const SpawnRecord& record) {
    e.m_life = 1;
    switch (e.m_typeId) {
        case kEffectTrialStill:
            SetCountdown(e, -1);
            SetPackedSprite(e, record, 0);
            break;
        case kEffectBonusBanner:
            e.m_update = &UpdateBonusTargetBanner;
            e.m_work[0] = 0;
            SetSprite(e, 0, 160, 208, 191, 239, e.m_x, e.m_y);
            theWorld.m_bonusFlags.Set(kBonusBannerShown);
            break;
        case kEffectScrollUpPiece:
            SetUpScrollUpPiece(e, record);
            break;
        default:
            break;
    }
}

bool UpdateBonusTargetBanner(CGameObject* self) {
    i32* w = self->m_work;
    w[0] = WrapAdd(w[0], 1);
    if (w[0] % 32 == 0) MoveSourceRight(*self, 32);
    if (w[0] == 159) {
        theWorld.m_bonusFlags.Clear(kBonusBannerShown);
        return false;
    }
    return true;
}

// w0 the wait; then up a line an update until wholly above the screen.
bool UpdateScrollUpPiece(CGameObject* self) {
    i32* w = self->m_work;
    w[0] = WrapSub(w[0], 1);
    if (w[0] > 0) return true;
    Sprite& s = SpriteOf(self);
    s.destY = WrapSub(s.destY, 1);
    return WrapAdd(s.destY, WrapSub(s.src.bottom, s.src.top)) > 0;
}
