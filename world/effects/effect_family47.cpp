// Family 0x47: the rising flag, alive while kProgFlagRise is set.
#include "world/effects/effect_family47.h"

#include "world/effects/effect_kit.h"

using namespace effect_kit;

void InitEffectFamily47(CEffect& e, const SpawnRecord& record) {
    e.m_life = 1;
    if (e.m_typeId != kEffectFlagRiser) return;
    e.m_update = &UpdateFlagRiser;
    e.m_work[0] = 0;
    e.m_work[1] = record.SignedWord();
    e.m_work[2] = 24;
    SetSprite(e, 2, 384, 192, 407, 215, WrapSub(e.m_x, 12), WrapSub(e.m_y, 12));
}

// w0 counts to w1, the updates a frame; w2 the step between the four cells,
// turning at the first (384) and the last (456).
bool UpdateFlagRiser(CGameObject* self) {
    i32* w = self->m_work;
    w[0] = WrapAdd(w[0], 1);
    if (w[0] == w[1]) {
        w[0] = 0;
        MoveSourceRight(*self, w[2]);
        const i32 left = SpriteOf(self).src.left;
        if (left == 384 || left == 456) w[2] = WrapNeg(w[2]);
    }
    MoveDestination(*self, 0, -2);
    return self->IsSpriteOnScreen() && theWorld.m_progress.Test(kProgFlagRise);
}
