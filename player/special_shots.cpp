// The player shots built by their whole TypeId: the barrier's pieces, drawn in front of the ship,
// and the trial ship's sweep shot. The barrier pieces keep 1/1024-pixel positions.
#include "player/capture.h"
#include "player/lock_on.h"
#include "player/player_common.h"
#include "player/player_shots.h"
#include "player/player_units.h"

using namespace player;

namespace {

// The barrier piece's work words.
constexpr int kPieceAge = 0, kPieceVx = 1, kPieceVy = 2, kPieceX = 3, kPieceY = 4, kPiecePace = 5;

void InitBarrierPiece(CPlayerShot& shot, const SpawnRecord& record) {
    i32* w = shot.m_work;
    // A piece thrown off the ship carries its drift; a plain one (or a number) stands still.
    const POINT* drift = record.Pointer<POINT>();
    shot.m_update = &UpdateBarrierPiece;
    shot.m_size = 1;
    shot.m_hittable = 0;
    w[kPieceAge] = 0;
    w[kPieceVx] = drift != nullptr ? drift->x : 0;
    w[kPieceVy] = drift != nullptr ? drift->y : 0;
    w[kPieceX] = Shl(shot.m_x, 10);
    w[kPieceY] = Shl(shot.m_y, 10);
    w[kPiecePace] = drift != nullptr ? 3 : 0;
    shot.m_life = -1;
    SetSprite(shot, 3, 0, 432, 15, 447, WrapSub(shot.m_x, 8), WrapSub(shot.m_y, 8), true);
}

void InitSweepShot(CPlayerShot& shot) {
    shot.m_update = &UpdateSweepShot;
    shot.m_size = 16;
    shot.m_hittable = 1;
    shot.m_life = 1;
    SetSprite(shot, 0, 192, 48, 221, 79, WrapAdd(shot.m_x, 64), shot.m_y, true);
    // One sweep shot at a time.
    theWorld.m_bonusFlags.Set(kBonusSweepOut);
}

// The captured enemy's orbit piece in front of the ship: six cells side by side, one a frame.
void InitOrbitPiece(CPlayerShot& shot) {
    i32* w = shot.m_work;
    shot.m_update = &CGameObject::UpdateStripAnimation;
    shot.m_size = 0;
    shot.m_hittable = 0;
    w[0] = 1;
    w[1] = 6;
    w[2] = 0;
    w[3] = 0;
    w[4] = 0;
    w[5] = 0;
    shot.m_life = -1;
    SetSprite(shot, 1, 160, 208, 175, 223, WrapSub(shot.m_x, 8), WrapSub(shot.m_y, 8), true);
}

}  // namespace

void InitSpecialShot(CPlayerShot& shot, const SpawnRecord& record) {
    switch (shot.m_typeId) {
        case kBarrierPiece:
            InitBarrierPiece(shot, record);
            break;
        case kSweepShot:
            InitSweepShot(shot);
            break;
        case kOrbitPiece:
            InitOrbitPiece(shot);
            break;
        case kLockOnSight:
        case kSelectDemoSight:
            InitLockOnSight(shot, record);
            break;
        case kCaptureBeam:
            InitCaptureBeam(shot, record);
            break;
        default:
            InitPodOrWaveShot(shot, record);
            break;
    }
}

bool UpdateBarrierPiece(CGameObject* self) {
    i32* w = self->m_work;
    w[kPieceX] = WrapAdd(w[kPieceX], w[kPieceVx]);
    w[kPieceY] = WrapAdd(w[kPieceY], w[kPieceVy]);
    self->m_x = w[kPieceX] >> 10;
    self->m_y = w[kPieceY] >> 10;
    // A plain piece shows five cells, one a frame; a thrown one steps every fourth frame.
    if (w[kPieceAge] != 0 && (w[kPieceAge] & w[kPiecePace]) == 0) ShiftSource(*self, 16);
    DrawAtOffset(*self, 8);
    w[kPieceAge] = WrapAdd(w[kPieceAge], 1);
    return SourceLeft(*self) != 80;
}

bool UpdateSweepShot(CGameObject* self) {
    CBitFlags& flags = theWorld.m_bonusFlags;
    // A shot that hit while the field waits ends at once, so that a target is not hit again and
    // again while it stands still.
    if (self->m_life == 0) {
        flags.Clear(kBonusSweepOut);
        return false;
    }
    if (flags.Test(kBonusHoldMask)) return true;
    self->m_x = WrapAdd(self->m_x, 7);
    if (Sprite* s = self->m_sprite) {
        s->destX = WrapAdd(s->destX, 7);
        // The picture is cut at the field's right edge, 512.
        s->src.right =
            self->m_x < 481 ? s->src.left + 32 : WrapAdd(WrapSub(s->src.left, self->m_x), 512);
    }
    const bool lives = self->m_x < 512 && self->m_life != 0;
    if (!lives) flags.Clear(kBonusSweepOut);
    return lives;
}
