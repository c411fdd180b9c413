// Family 0x44: falling and drifting pieces.
#include "world/effects/effect_family44.h"

#include "world/effects/effect_kit.h"

using namespace effect_kit;

// Sets up pieces that fall or drift and moves them until their update routine returns false at a
// lower limit. A falling piece takes its two random draws in a fixed order, sideways step first.
void InitEffectFamily44(CEffect& e, const SpawnRecord&) {
    e.m_life = 1;
    switch (e.m_typeId) {
        case kEffectFallingPiece: {
            e.m_update = &UpdateFallingPiece;
            e.m_work[0] = RandMod(16) - 8;
            // The first speed is -24 to -9, so the piece rises before it falls. From -24 the first
            // move is -23 and the 24th is 0.
            e.m_work[1] = RandMod(16) - 24;
            SetSprite(e, 2, 336, 192, 383, 239, WrapSub(e.m_x, 24), WrapSub(e.m_y, 24));
            break;
        }
        case kEffectDriftingPiece:
            e.m_update = &UpdateDriftingPiece;
            SetSprite(e, 2, 448, 192, 479, 223, WrapSub(e.m_x, 16), WrapSub(e.m_y, 16));
            break;
        default:
            break;
    }
}

// w0 the horizontal step, w1 the falling speed.
bool UpdateFallingPiece(CGameObject* self) {
    i32* w = self->m_work;
    self->m_x = WrapAdd(self->m_x, w[0]);
    w[1] = WrapAdd(w[1], 1);
    self->m_y = WrapAdd(self->m_y, w[1]);
    MoveDestination(*self, w[0], w[1]);
    return self->m_y < 504;
}

bool UpdateDriftingPiece(CGameObject* self) {
    MoveDestination(*self, -4, 8);
    return SpriteOf(self).destY < 496;
}
