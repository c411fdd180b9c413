// Family 0x46: the slow riser and three still pieces on countdowns.
#include "world/effects/effect_family46.h"

#include "world/effects/effect_kit.h"

using namespace effect_kit;

void InitEffectFamily46(CEffect& e, const SpawnRecord& record) {
    e.m_life = 1;
    switch (e.m_typeId) {
        case kEffectSlowRiser:
            e.m_update = &UpdateSlowRiser;
            SetSprite(e, 2, 288, 384, 479, 575, WrapSub(e.m_x, 96), WrapSub(e.m_y, 96));
            break;
        case kEffectHeldPiece:
            SetCountdown(e, record.SignedWord());
            SetSprite(e, 2, 240, 432, 287, 455, WrapSub(e.m_x, 24), WrapSub(e.m_y, 12));
            break;
        case kEffectFlashPiece: {
            const i32 top = record.SignedWord();
            SetCountdown(e, 1);
            SetSprite(e, 2, 432, top, 479, WrapAdd(top, 47), WrapSub(e.m_x, 24),
                      WrapSub(e.m_y, 24));
            break;
        }
        case kEffectBeamPiece:
            SetCountdown(e, 1);
            SetSprite(e, 2, 240, 504, 263, 527, WrapSub(e.m_x, 12), WrapSub(e.m_y, 12));
            break;
        default:
            break;
    }
}

// w0 the clock: up one line an update for 160 updates, then off to the
// upper left ever faster.
bool UpdateSlowRiser(CGameObject* self) {
    i32* w = self->m_work;
    const i32 t = w[0] = WrapAdd(w[0], 1);
    if (t <= 160) {
        MoveDestination(*self, 0, -1);
    } else {
        const i32 d = WrapSub(160, t);
        MoveDestination(*self, Sar(d, 1), d);
    }
    return SpriteOf(self).destY >= -160;
}
