// The shots the option pods fire, the trail and burst pieces they leave, and the final wave.
// A pod shot's param is an aim, a unit vector × 256 with x in the low half and y in the high
// half; a shot whose aim is (0, 0) gets life 0 and ends at once. The moving ones keep 8.8
// positions in the words of the gun shots and are drawn 8 pixels up and left of their position.
#include "engine/base/math_tables.h"
#include "flow/overlays/overlay_family5a.h"
#include "flow/overlays/overlay_list.h"
#include "player/player_common.h"
#include "player/player_shots.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_family4a.h"
#include "world/effects/effect_list.h"

using namespace player;

namespace {

// The bouncer's count of bounces; the trail piece's and burst piece's words.
constexpr int kBounces = 4;
constexpr int kTrailLifeLeft = 0, kTrailStep = 1, kTrailCool = 2;
// Words 0 and 1 hold the acceleration here, not the velocity, so the burst shot steps itself in
// UpdatePodBurstShot instead of calling MoveShot88. The position stays in words 2 and 3.
constexpr int kBurstAx = 0, kBurstAy = 1, kBurstFx = 2, kBurstFy = 3, kBurstVx = 4, kBurstVy = 5;
// Words 0 to 3 are taken by the velocity and position that MoveShot88 works on, so the piece's own
// counters start at word 4.
constexpr int kPieceAge = 4, kPieceCool = 5;
constexpr int kCurveBend = 4;
constexpr int kChargeDirX = 0, kChargeDirY = 1, kChargeOriginX = 2, kChargeOriginY = 3,
              kChargeAge = 4, kChargeSway = 5;
constexpr int kWavePhase = 0, kWaveSwell = 1;

// The bouncer lives until its fifth bounce.
constexpr i32 kLastBounce = 5;

// The sources of the two pictures of the pod shots.
constexpr RECT kRound{192, 192, 207, 207};
constexpr RECT kSmall{160, 192, 175, 207};

void Show(CPlayerShot& shot, const RECT& source) {
    SetSprite(shot, 1, source.left, source.top, source.right, source.bottom, WrapSub(shot.m_x, 8),
              WrapSub(shot.m_y, 8), true);
}

// The velocity aim × scale and the 8.8 position; life 1 unless the aim is (0, 0).
void AimedStart(CPlayerShot& shot, u32 aim, i32 scale) {
    // Writes through s land in the shot's work words: velocity in 0 and 1, position in 2 and 3.
    ShotWork s(shot);
    // Both halves of the aim are signed. As a unit aim is 256 long, scale is the speed in pixels a
    // frame: (181, -181) at scale 10 gives (1810, -1810), about 7 pixels a frame on each axis.
    s.m_vx = WrapMul(LowHalf(static_cast<i32>(aim)), scale);
    s.m_vy = WrapMul(HighHalf(static_cast<i32>(aim)), scale);
    s.m_fx = Shl(shot.m_x, 8);
    s.m_fy = Shl(shot.m_y, 8);
    shot.m_life = s.m_vx != 0 || s.m_vy != 0 ? 1 : 0;
}

void AddRing(const CGameObject* self) {
    theWorld.m_effectList.Add(MakeSpawnRecord(self->m_x, self->m_y, kEffectRing, 0u));
}

bool OddFrame() { return (theWorld.m_frameCount & 1) != 0; }

void InitPodShot(CPlayerShot& shot, u32 aim, i32 scale, UpdateRoutine routine) {
    shot.m_update = routine;
    shot.m_size = 12;
    shot.m_hittable = 1;
    AimedStart(shot, aim, scale);
    Show(shot, kRound);
}

void InitBouncer(CPlayerShot& shot, u32 aim) {
    PlayEffectSound(15, PanOf(shot.m_x));
    shot.m_update = &UpdatePodBouncer;
    shot.m_size = 8;
    // The bouncer itself is neither hittable nor visible; the trail pieces it drops each frame are
    // both.
    shot.m_hittable = 0;
    AimedStart(shot, aim, 12);
    shot.m_work[kBounces] = 0;
    SetSprite(shot, 1, 0, 0, 1, 1, 0, 0, false);
}

void InitTrailPiece(CPlayerShot& shot) {
    shot.m_update = &UpdateBounceTrail;
    shot.m_size = 8;
    shot.m_hittable = 1;
    // The piece swings back and forth for 75 updates; on the next one the count falls below 0 and
    // the run-out begins.
    shot.m_work[kTrailLifeLeft] = 75;
    shot.m_work[kTrailStep] = 16;
    shot.m_work[kTrailCool] = 0;
    shot.m_life = 1;
    Show(shot, kSmall);
}

void InitBurstShot(CPlayerShot& shot, u32 aim) {
    i32* w = shot.m_work;
    shot.m_update = &UpdatePodBurstShot;
    shot.m_size = 8;
    shot.m_hittable = 1;
    // The shift rounds down, so 181 gives 90 and -181 gives -91. An aim of (1, 0) also comes out
    // as no acceleration, and the shot then gets life 0.
    w[kBurstAx] = LowHalf(static_cast<i32>(aim)) >> 1;
    w[kBurstAy] = HighHalf(static_cast<i32>(aim)) >> 1;
    w[kBurstFx] = Shl(shot.m_x, 8);
    w[kBurstFy] = Shl(shot.m_y, 8);
    w[kBurstVx] = 0;
    w[kBurstVy] = 0;
    shot.m_life = w[kBurstAx] != 0 || w[kBurstAy] != 0 ? 1 : 0;
    Show(shot, kSmall);
}

void InitBurstPiece(CPlayerShot& shot, u32 index) {
    ShotWork s(shot);
    // 180 tenths is 18 degrees a piece, so indices 0 to 19 fill the circle; index 5 points at 90
    // degrees, straight down.
    const i32 a = WrapMul(static_cast<i32>(index), 180);
    shot.m_update = &UpdateBurstPiece;
    shot.m_size = 8;
    shot.m_hittable = 1;
    s.m_vx = WrapMul(CosTenths(a), 5) / 2;
    s.m_vy = WrapMul(SinTenths(a), 5) / 2;
    s.m_fx = Shl(shot.m_x, 8);
    s.m_fy = Shl(shot.m_y, 8);
    shot.m_work[kPieceAge] = 0;
    shot.m_work[kPieceCool] = 0;
    shot.m_life = 1;
    Show(shot, kSmall);
}

void InitCurveShot(CPlayerShot& shot, u32 aim) {
    InitPodShot(shot, aim, 6, &UpdatePodCurveShot);
    // The bend is half a pixel a frame, gained every frame. Positive y is down, so the two kinds
    // curve apart from the same aim.
    shot.m_work[kCurveBend] = shot.m_typeId == kPodCurveDown ? 128 : -128;
}

void InitChargeShot(CPlayerShot& shot, const SpawnRecord& record) {
    // The block is the caller's and is read only here. A plain number carries no direction: the
    // shot keeps the base routine and ends on its first update.
    const ChargeShotAim* block = record.Pointer<ChargeShotAim>();
    if (block == nullptr) return;
    i32* w = shot.m_work;
    shot.m_update = &UpdateChargeShot;
    w[kChargeDirX] = LowHalf(block->aim);
    w[kChargeDirY] = HighHalf(block->aim);
    // The start point is kept because each update works out the position afresh from it and the
    // age, not from the last position.
    w[kChargeOriginX] = shot.m_x;
    w[kChargeOriginY] = shot.m_y;
    w[kChargeAge] = 0;
    w[kChargeSway] = block->sway;
    shot.m_size = 8;
    shot.m_hittable = 1;
    shot.m_life = 3;
    Show(shot, kSmall);
}

void InitFinalWave(CPlayerShot& shot, u32 phase) {
    shot.m_update = &UpdateFinalWave;
    shot.m_size = 64;
    shot.m_hittable = 1;
    shot.m_work[kWavePhase] = static_cast<i32>(phase);
    shot.m_work[kWaveSwell] = 0;
    // The wave's life is tested only against 0, so -1 counts as alive.
    shot.m_life = -1;
    SetSprite(shot, 0, 0, 0, 1, 1, 0, 0, false);
}

// A shot set up with life 0 still moves, draws and spawns once, since the updates ask this last.
bool Lives(const CGameObject* self) { return self->IsOnScreen(8) && self->m_life != 0; }

}  // namespace

// Returns false, with the shot untouched, for a type that is not handled here.
bool InitPodOrWaveShot(CPlayerShot& shot, const SpawnRecord& record) {
    const u32 param = record.Word();
    switch (shot.m_typeId) {
        case kPodRapidShot:
            InitPodShot(shot, param, 10, &UpdatePodShotStraight);
            return true;
        case kPodBouncer:
            InitBouncer(shot, param);
            return true;
        case kBounceTrailPiece:
            InitTrailPiece(shot);
            return true;
        case kPodBurstShot:
            InitBurstShot(shot, param);
            return true;
        case kBurstPiece:
            InitBurstPiece(shot, param);
            return true;
        case kPodCurveDown:
        case kPodCurveUp:
            InitCurveShot(shot, param);
            return true;
        case kPodHomingShot:
            InitPodShot(shot, param, 8, &UpdatePodHomingShot);
            return true;
        case kChargeShot:
            InitChargeShot(shot, record);
            return true;
        case kFinalWave:
            InitFinalWave(shot, param);
            return true;
        default:
            return false;
    }
}

bool UpdatePodShotStraight(CGameObject* self) {
    MoveShot88(self);
    DrawAtOffset(*self, 8);
    return Lives(self);
}

bool UpdatePodBouncer(CGameObject* self) {
    ShotWork s(*self);
    i32& bounces = self->m_work[kBounces];
    MoveShot88(self);
    const i32 before = bounces;
    // The velocity sign is tested as well as the edge, so a shot still outside on the frame after
    // a bounce is not turned back out and counted again.
    if ((self->m_x < 0 && s.m_vx < 0) || (self->m_x >= 641 && s.m_vx >= 1)) {
        s.m_vx = WrapNeg(s.m_vx);
        bounces += 1;
    }
    // A corner can turn both axes in one frame. That counts two bounces but sounds once, and it
    // can take the count from 4 straight to 6, which is why the limit is tested with less-than.
    if ((self->m_y < 0 && s.m_vy < 0) || (self->m_y >= 481 && s.m_vy >= 1)) {
        s.m_vy = WrapNeg(s.m_vy);
        bounces += 1;
    }
    if (bounces != before && bounces < kLastBounce) PlayEffectSound(15, PanOf(self->m_x));
    // The trail comes on the last frame too.
    theWorld.m_playerShotList.Add(MakeSpawnRecord(self->m_x, self->m_y, kBounceTrailPiece, 120u));
    return bounces < kLastBounce && self->m_life != 0;
}

bool UpdateBounceTrail(CGameObject* self) {
    i32* w = self->m_work;
    w[kTrailLifeLeft] = WrapSub(w[kTrailLifeLeft], 1);
    w[kTrailCool] = WrapSub(w[kTrailCool], 1);
    ShiftSource(*self, w[kTrailStep]);
    const i32 left = SourceLeft(*self);
    // The picture runs 176, 192, 208, 192, 176, 160 and round again, turning at both ends.
    if (left == 160 || left == 208) w[kTrailStep] = WrapNeg(w[kTrailStep]);
    // This must follow the turn above. Once time is up it overrides the reversal at 208, so the
    // picture goes on through 224 to 240, where the piece ends; otherwise it would swing for ever.
    if (w[kTrailLifeLeft] < 0) w[kTrailStep] = 16;
    // A hit piece stays, and misses the collision tests of the next five frames.
    if (self->m_life == 0) {
        self->m_life = 1;
        w[kTrailCool] = 4;
    }
    // After a hit the count reads 4, 3, 2, 1, 0 on the frames that miss, and -1 makes the piece
    // hittable again. During the run-out it stays unhittable.
    self->m_hittable = w[kTrailLifeLeft] >= 0 && w[kTrailCool] < 0 ? 1 : 0;
    return SourceLeft(*self) != 240;
}

bool UpdatePodBurstShot(CGameObject* self) {
    i32* w = self->m_work;
    // Velocity grows before the position does. With aim (256, 0) the acceleration is 128, so the
    // position gains 128, then 256, then 384: half a pixel, one, one and a half.
    w[kBurstVx] = WrapAdd(w[kBurstVx], w[kBurstAx]);
    w[kBurstVy] = WrapAdd(w[kBurstVy], w[kBurstAy]);
    w[kBurstFx] = WrapAdd(w[kBurstFx], w[kBurstVx]);
    w[kBurstFy] = WrapAdd(w[kBurstFy], w[kBurstVy]);
    self->m_x = w[kBurstFx] >> 8;
    self->m_y = w[kBurstFy] >> 8;
    DrawAtOffset(*self, 8);
    if (OddFrame()) AddRing(self);
    return Lives(self);
}

bool UpdateBurstPiece(CGameObject* self) {
    i32* w = self->m_work;
    MoveShot88(self);
    if (self->m_life != 0) {
        // The count is tested before it drops. A hit sets 3; the next two updates lower it to 1,
        // and the third restores the flag. From its starting 0 it only goes negative, so an unhit
        // piece skips this.
        if (w[kPieceCool] == 1) self->m_hittable = 1;
        w[kPieceCool] = WrapSub(w[kPieceCool], 1);
    } else {
        // Hit (which cleared its hittable flag): it flies on and misses the next three frames.
        self->m_life = 1;
        w[kPieceCool] = 3;
    }
    w[kPieceAge] = WrapAdd(w[kPieceAge], 1);
    if ((w[kPieceAge] & 3) == 0) ShiftSource(*self, 16);
    DrawAtOffset(*self, 8);
    // Only age ends the piece, on its 24th update; a hit or leaving the screen does not.
    return w[kPieceAge] != 24;
}

bool UpdatePodCurveShot(CGameObject* self) {
    ShotWork s(*self);
    // Bending before the move makes the first frame curve too: after 4 frames from a level aim the
    // height has changed by 128 × (1 + 2 + 3 + 4) = 1280, which is 5 pixels.
    s.m_vy = WrapAdd(s.m_vy, self->m_work[kCurveBend]);
    MoveShot88(self);
    DrawAtOffset(*self, 8);
    return Lives(self);
}

bool UpdatePodHomingShot(CGameObject* self) {
    ShotWork s(*self);
    POINT best{};
    // With no target found the velocity is left alone and the shot flies straight on.
    if (theWorld.m_enemyList.FindNearestTarget(POINT{self->m_x, self->m_y}, best)) {
        const i32 dx = WrapSub(best.x, self->m_x);
        const i32 dy = WrapSub(best.y, self->m_y);
        const i32 length = InverseLength(dx, dy);
        // The pull towards the target is about 256, an eighth of the flight speed, so the shot
        // turns in an arc instead of snapping round.
        s.m_vx = WrapAdd(s.m_vx, WrapMul(length, dx) >> 4);
        s.m_vy = WrapAdd(s.m_vy, WrapMul(length, dy) >> 4);
        // Back to speed 2048, 8 pixels a frame.
        const i32 speed = InverseLength(s.m_vx, s.m_vy);
        s.m_vx = WrapMul(s.m_vx, speed) >> 1;
        s.m_vy = WrapMul(s.m_vy, speed) >> 1;
    }
    MoveShot88(self);
    DrawAtOffset(*self, 8);
    if (OddFrame()) AddRing(self);
    return Lives(self);
}

bool UpdateChargeShot(CGameObject* self) {
    i32* w = self->m_work;
    const i32 t = WrapAdd(w[kChargeAge], 1);
    w[kChargeAge] = t;
    const i32 sway = w[kChargeSway];
    // Distance along the aim, in pixels. A wider sway flies slower: sway 48 gives (224 - 48) × t /
    // 16, or 11 pixels a frame.
    const i32 along = WrapMul(WrapSub(224, sway < 0 ? WrapNeg(sway) : sway), t) >> 4;
    // The sideways offset follows a sine of 9 degrees a frame, a full swing in 40 frames. Opposite
    // sways make a pair that crosses over the aim line.
    i32 side = WrapAdd(WrapMul(SinTenths(WrapMul(90, t)), sway), 127) >> 8;
    // Widens the swing by half.
    side = WrapAdd(side, side >> 1);
    const i32 dx = w[kChargeDirX], dy = w[kChargeDirY];
    // Turns (along, side) into the aim's frame. For aim (256, 0), along goes to x and side to y;
    // the shift takes out the aim's 256.
    self->m_x = WrapAdd(w[kChargeOriginX], WrapSub(WrapMul(dx, along), WrapMul(dy, side)) >> 8);
    self->m_y = WrapAdd(w[kChargeOriginY], WrapAdd(WrapMul(dx, side), WrapMul(dy, along)) >> 8);
    AddRing(self);
    DrawAtOffset(*self, 8);
    return Lives(self);
}

bool UpdateFinalWave(CGameObject* self) {
    i32* w = self->m_work;
    // Phases 0 to 7 are 22.5 degrees apart; higher bits of the phase are dropped.
    const i32 a = WrapMul(w[kWavePhase] & 7, 225);
    // The swell runs 2, 4, ..., 16 and then stays 16.
    w[kWaveSwell] = WrapAdd(w[kWaveSwell], 1);
    i32 f = 16;
    if (w[kWaveSwell] < 16) {
        w[kWaveSwell] = WrapAdd(w[kWaveSwell], 1);
        f = w[kWaveSwell];
    }
    // The offset depends on the phase and swell alone, so after the eighth update the sparks run
    // level. Adding 63 rounds to the nearest pixel.
    const i32 d = WrapAdd(WrapMul(CosTenths(a), f), 63) >> 7;
    self->m_x = WrapAdd(self->m_x, 16);
    theWorld.m_overlayList.Add(
        MakeSpawnRecord(self->m_x, WrapSub(self->m_y, d), kOverlaySparkFrames, 0u));
    // Odd phases add a second spark mirrored below the wave's own height, which does not change.
    if ((w[kWavePhase] & 1) != 0) {
        theWorld.m_effectList.Add(
            MakeSpawnRecord(self->m_x, WrapAdd(self->m_y, d), kEffectShotSpark, 0u));
    }
    // The wave ends past the right edge: from x 0, at 16 pixels a frame, that is its 42nd update,
    // at x 672.
    return self->m_x < 664 && self->m_life != 0;
}
