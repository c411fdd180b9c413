// Group 0x31: the enemy bullets. Each set-up plays the kind's fire sound,
// then fills the routine, size, work words, life and sprite; the routines
// follow. Random draws happen in the order written, one per statement.
//
// Life: most moving bullets start with |vx| + |vy|, the rest with 1; the
// collision judge sets it to 0 when a bullet is consumed and Cancel does the
// same. The routines test it by the rule of the enemy class (enemy_list.h);
// mines, walls, circling heads and trails, beams and bouncing bullets ignore it.
#include "enemies/shot_family31.h"

#include "enemies/enemy_shot_list.h"
#include "enemies/shot_sprites.h"
#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "world/effects/effect_family41.h"

using namespace shots;

namespace {

// Work words of the bullets that fly in a straight line.
constexpr int kVx = 0, kVy = 1, kPosX = 2, kPosY = 3, kCount = 4;

// The new bullet takes the position given at the time of the call, so whether a routine calls this
// before or after its move decides where the trail lies.
void AddShot(i32 x, i32 y, TypeId kind, u32 param = 0) {
    theWorld.m_enemyShotList.Add(MakeSpawnRecord(x, y, kind, param));
}

// Velocity and position in 1/256 pixel; life |vx| + |vy|.
void SetUpMoving(CEnemyShot& e, const SpawnRecord& record) {
    const POINT v = PairOf(record);
    i32* w = e.m_work;
    w[kVx] = v.x;
    w[kVy] = v.y;
    w[kPosX] = Shl(e.m_x, 8);
    w[kPosY] = Shl(e.m_y, 8);
    w[kCount] = 0;
    // A velocity of (0, 0) gives life 0, and the routines that test life then end the bullet on
    // its first update.
    e.m_life = WrapAdd(WrapAbs(v.x), WrapAbs(v.y));
}

// 16 pixels a frame, never to the right, at least 45 degrees off the vertical.
POINT LanceVelocity(i32 x, i32 y) {
    i32 dx = WrapSub(theWorld.m_playerX, x);
    const i32 dy = WrapSub(theWorld.m_playerY, y);
    // A ship to the right, or one too steeply above or below, is replaced by a 45 degree line to
    // the left. With the ship 10 left and 50 below, dx goes from -10 to -50 while dy stays 50. The
    // new dx is taken from dy, so the direction keeps its up or down sense.
    if (dx > 0 || WrapAbs(dx) < WrapAbs(dy)) dx = WrapNeg(WrapAbs(dy));
    // k times the length of (dx, dy) comes to about 4096. Shifted down by 6 this leaves 64 quarter
    // pixels, the 16 pixels a frame, and the caller must keep its position in quarter pixels to
    // match.
    const i32 k = InverseLength(dx, dy);
    return POINT{Sar(WrapMul(k, dx), 6), Sar(WrapMul(k, dy), 6)};
}

// 20 pixels a frame in 1/16 pixel, along the given direction or at the ship.
POINT BeamVelocity(const SpawnRecord& record, i32 x, i32 y) {
    // The direction may have any length, as it is scaled below. Without one the beam is aimed
    // once, at where the ship is now; the head does not turn later.
    const POINT* direction = record.Pointer<POINT>();
    const POINT d = direction != nullptr
                        ? *direction
                        : POINT{WrapSub(theWorld.m_playerX, x), WrapSub(theWorld.m_playerY, y)};
    const i32 k = InverseLength(d.x, d.y);
    // About 4096 * 320 >> 12, so 320 sixteenths of a pixel or 20 pixels along the line.
    return POINT{Sar(WrapMul(WrapMul(k, d.x), 320), 12), Sar(WrapMul(WrapMul(k, d.y), 320), 12)};
}

void Sound(int slot, const SpawnRecord& record) { PlayEffectSound(slot, PanOf(record.x)); }

// Word 0 is the handle of the object to chase, words 1 and 2 the speeds across and down in half
// pixels. For draws that are not negative it starts to the right at 41 to 64, about 20 to 32
// pixels a frame, and drifts up or down by at most 16. Steering starts from these values in
// UpdateSeekerBullet.
void SetUpSeeker(CEnemyShot& e, const SpawnRecord& record) {
    e.m_update = &UpdateSeekerBullet;
    e.m_size = 16;
    e.m_hittable = 1;
    e.m_work[0] = record.SignedWord();
    const i32 r1 = NextRandom();
    e.m_work[1] = 64 - r1 % 24;
    const i32 r2 = NextRandom();
    e.m_work[2] = r2 % 64 - 32;
    e.m_life = 1;
    SetCell(e, 2, 320, 288, 351, 319, 16);
}

// The head is unseen and can't be hit; it steers, and the trail bullets it drops each frame are
// what the player meets. Position and speed are in half pixels. A record without start data falls
// back to a default CirclingStart.
void SetUpCirclingHead(CEnemyShot& e, const SpawnRecord& record) {
    const CirclingStart* start = record.Pointer<CirclingStart>();
    const CirclingStart s = start != nullptr ? *start : CirclingStart{};
    Sound(15, record);
    e.m_update = &UpdateCirclingHead;
    e.m_size = 1;
    e.m_hittable = 0;
    i32* w = e.m_work;
    w[0] = 0;
    w[1] = Shl(e.m_x, 1);
    w[2] = Shl(e.m_y, 1);
    w[3] = s.vx;
    w[4] = s.vy;
    w[5] = s.mode;
    e.m_life = 1;
    SetInvisible(e, 2);
}

}  // namespace

// Sets the common defaults first, then lets each kind override them. Several kinds leave their
// counter words alone here and so rely on the work words being zero at the start; a routine that
// counts from another value must set it in its case.
void InitEnemyShotFamily31(CEnemyShot& e, const SpawnRecord& record) {
    i32* w = e.m_work;
    const i32 x = e.m_x;
    const i32 y = e.m_y;
    const i32 p = record.SignedWord();
    e.m_hittable = 1;
    e.m_life = 1;
    switch (e.m_typeId) {
        case kBulletStraight:
        case kBulletStraightSmall:
            Sound(2, record);
            e.m_update = &UpdateStraightBullet;
            // Both kinds share routine, speed handling and picture; the small one differs in its
            // hit size of 1 against 10.
            e.m_size = e.m_typeId == kBulletStraight ? 10 : 1;
            SetUpMoving(e, record);
            SetCell(e, 0, 216, 360, 239, 383, 12);
            break;
        case kBulletStreak:
            Sound(10, record);
            e.m_update = &UpdateStreakBullet;
            e.m_size = 12;
            SetUpMoving(e, record);
            SetCell(e, 0, 0, 504, 23, 527, 12);
            break;
        case kBulletAfterimage:
            e.m_update = &UpdateBulletAfterimage;
            e.m_size = 12;
            SetCell(e, 0, 0, 504, 23, 527, 12);
            break;
        case kBulletMine:
            // Parameter 0 is the leader that circles the ship, anything else a standing mine. The
            // leader adds one mine a frame, so the sound belongs to the leader alone.
            if (p == 0) Sound(15, record);
            e.m_update = &UpdateMineTrail;
            e.m_size = 8;
            w[1] = p;
            SetCell(e, 2, 432, 192, 447, 207, 8);
            break;
        case kBulletStraightLarge:
            Sound(2, record);
            e.m_update = &UpdateStraightBulletLarge;
            e.m_size = 14;
            SetUpMoving(e, record);
            SetCell(e, 2, 336, 96, 367, 127, 16);
            break;
        case kBulletCharging:
            Sound(10, record);
            e.m_update = &UpdateChargingBullet;
            e.m_size = 16;
            SetCell(e, 2, 400, 160, 431, 191, 16);
            break;
        case kBulletChargeGlow:
            e.m_update = &UpdateChargeGlow;
            e.m_size = 16;
            SetCell(e, 2, 368, 96, 399, 127, 16);
            break;
        case kBulletStraightStage5:
            Sound(2, record);
            e.m_update = &UpdateStraightBullet;
            e.m_size = 10;
            SetUpMoving(e, record);
            SetCell(e, 2, 384, 216, 407, 239, 12);
            break;
        case kBulletWave:
            e.m_update = &UpdateWaveBullet;
            e.m_size = 16;
            // Word 0 is the speed down in whole pixels and word 1 the height it swings about. The
            // sign of the parameter gives the first swing, up or down, and picks the picture to go
            // with it.
            w[0] = WrapMul(p, 8);
            w[1] = y;
            if (p < 0) {
                SetCell(e, 2, 288, 288, 319, 319, 16);
            } else {
                SetCell(e, 2, 288, 320, 319, 351, 16);
            }
            break;
        case kBulletScatter:
            e.m_update = &UpdateScatterBullet;
            e.m_size = 12;
            // In sixteenths of a pixel: 16 pixels a frame to the left until UpdateScatterBullet
            // picks another direction.
            w[1] = -256;
            w[3] = Shl(x, 4);
            w[4] = Shl(y, 4);
            SetCell(e, 2, 0, 288, 23, 311, 12);
            break;
        case kBulletSeeker:
            SetUpSeeker(e, record);
            break;
        case kBulletSeekerTrail:
            e.m_update = &UpdateSeekerTrail;
            e.m_size = 16;
            SetCell(e, 2, 320, 288, 351, 319, 16);
            break;
        case kBulletSpiralHead:
            e.m_update = &UpdateSpiralHead;
            e.m_size = 16;
            w[0] = p;
            // The first part of the spiral runs from p to p + 120 in steps of 2. The span has to
            // be even, because the routine looks for the exact end value to change units.
            w[1] = WrapAdd(p, 120);
            w[2] = Shl(x, 3);
            w[3] = Shl(y, 3);
            SetInvisible(e, 2);
            break;
        case kBulletSpiralTrail:
            e.m_update = &UpdateSpiralTrail;
            e.m_size = 16;
            SetCell(e, 2, 320, 320, 351, 351, 16);
            break;
        case kBulletGrowing:
            e.m_update = &UpdateGrowingBullet;
            e.m_size = 8;
            // Word 1 is the step to the next picture, which is also the current picture's width;
            // word 2 is the direction in tenths of a degree.
            w[1] = 16;
            w[2] = p;
            w[3] = Shl(x, 4);
            w[4] = Shl(y, 4);
            SetCell(e, 2, 0, 240, 15, 255, 8);
            break;
        case kBulletWallLayer:
            e.m_update = &UpdateWallLayer;
            e.m_size = 12;
            // The parameter is the layer's speed down in quarter pixels; the speed to the left is
            // fixed in the routine.
            w[0] = p;
            w[1] = Shl(x, 2);
            w[2] = Shl(y, 2);
            SetCell(e, 2, 0, 328, 23, 351, 12);
            break;
        case kBulletWallPiece:
            e.m_update = &UpdateWallPiece;
            e.m_size = 12;
            SetCell(e, 2, 0, 328, 23, 351, 12);
            break;
        case kBulletCirclingHead:
            SetUpCirclingHead(e, record);
            break;
        case kBulletCirclingTrail:
            e.m_update = &UpdateCirclingTrail;
            e.m_size = 12;
            SetCell(e, 2, 360, 312, 383, 335, 12);
            break;
        case kBulletLance: {
            Sound(10, record);
            const POINT v = LanceVelocity(x, y);
            e.m_update = &UpdateLanceBullet;
            e.m_size = 12;
            w[0] = v.x;
            w[1] = v.y;
            w[2] = Shl(x, 2);
            w[3] = Shl(y, 2);
            // Life follows the speed here too, so a lance without any speed, as when the ship is
            // level with it and to its right, ends on its first update.
            e.m_life = WrapAdd(WrapAbs(v.x), WrapAbs(v.y));
            SetCell(e, 2, 432, 336, 479, 359, 24, 12);
            break;
        }
        case kBulletLanceTrail:
            e.m_update = &UpdateLanceTrail;
            e.m_size = 12;
            e.m_hittable = 0;
            SetCell(e, 2, 432, 336, 479, 359, 24, 12);
            break;
        case kBulletSpinning:
            Sound(2, record);
            e.m_update = &UpdateSpinningBullet;
            e.m_size = 10;
            SetUpMoving(e, record);
            SetCell(e, 2, 240, 456, 263, 479, 12);
            break;
        case kBulletBeamHead: {
            Sound(15, record);
            const POINT v = BeamVelocity(record, x, y);
            e.m_update = &UpdateBeamHead;
            e.m_size = 10;
            e.m_hittable = 0;
            w[0] = v.x;
            w[1] = v.y;
            w[2] = Shl(x, 4);
            w[3] = Shl(y, 4);
            SetInvisible(e, 0);
            break;
        }
        case kBulletBeamSegment:
            e.m_update = &UpdateBeamSegment;
            e.m_size = 10;
            e.m_hittable = 0;
            // The number of the segment within its beam. It offsets the segment's clock, so that
            // the segments change together although they were added one after another.
            w[1] = p;
            SetCell(e, 3, 192, 0, 215, 23, 12);
            break;
        case kBulletRing:
            e.m_update = &UpdateRingBullet;
            e.m_size = 48;
            // The parameter carries two things: the low 16 bits are the phase at which the swing
            // starts, and the flag asks for sparks when the ring is stopped. They are split here
            // because the phase is counted up later.
            w[1] = p & 0xffff;
            w[2] = x;
            w[3] = y;
            w[4] = p & static_cast<i32>(kRingSparkFlag);
            SetInvisible(e, 0);
            break;
        case kBulletBouncing:
            Sound(2, record);
            e.m_update = &UpdateBouncingBullet;
            e.m_size = 1;
            SetUpMoving(e, record);
            SetCell(e, 0, 216, 360, 239, 383, 12);
            break;
        default:
            // No set-up: the kind ends on its first update and is never hit before.
            e.m_hittable = 0;
            e.m_life = 0;
            break;
    }
}

namespace {

// One step of a straight flight in 1/256 pixel.
void MoveStraight(CGameObject& e) {
    i32* w = e.m_work;
    // The fraction is kept in the work words and the pixel position is taken from them afresh. A
    // speed of 128 therefore moves one pixel every second frame; adding to m_x directly would lose
    // it.
    w[kPosX] = WrapAdd(w[kPosX], w[kVx]);
    w[kPosY] = WrapAdd(w[kPosY], w[kVy]);
    e.m_x = Sar(w[kPosX], 8);
    e.m_y = Sar(w[kPosY], 8);
}

// The shared flight of the plain bullets. Life is tested before the move, so a consumed bullet
// does not take another step. The anchor is half the picture's side, 12 for a cell of 24 and 16
// for one of 32.
bool FlyStraight(CGameObject* self, i32 anchor) {
    if (self->m_life == 0) return false;
    MoveStraight(*self);
    Follow(*self, anchor);
    return self->IsOnScreen(16);
}

// Returns the value after counting, so a counter that starts at 0 reads 1 on the first update. The
// limits in the routines below are written for that.
i32 Count(CGameObject& e, int word) {
    e.m_work[word] = WrapAdd(e.m_work[word], 1);
    return e.m_work[word];
}

// Seeker steering on one axis: toward the target, turning (4) faster than
// speeding up (1).
i32 Steer(i32 velocity, bool targetAhead) {
    // With the target ahead, a speed of -10 goes -6, -2, 2 and then 3, 4 and so on: a wrong
    // heading is given up four times as fast as a right one is built up. Zero counts as moving
    // forward.
    if (targetAhead) return WrapAdd(velocity, velocity >= 0 ? 1 : 4);
    return WrapSub(velocity, velocity >= 0 ? 4 : 1);
}

// A dot across a line of flight: an effect, or an overlay dot on the
// frames that ask for one.
void AddDot(i32 x, i32 y, bool asOverlay, bool spark) {
    if (asOverlay) {
        theWorld.m_overlayList.Add(
            MakeSpawnRecord(x, y, spark ? kOverlayFlyingSparkFrames : kOverlaySparkFrames));
    } else {
        theWorld.m_effectList.Add(
            MakeSpawnRecord(x, y, spark ? kEffectTumblingDebris : kEffectShotSpark));
    }
}

// The cells of the spinning bullet, every fourth frame the next.
constexpr i32 kSpinCells[4][2] = {{240, 456}, {240, 480}, {264, 456}, {264, 480}};

// The beam segment's walk through its eight cells of slot 3.
constexpr i32 kBeamCellCount = 8;
// The eight cells lie in two rows of four: index 5 gives (216, 24), and BeamCellIndex turns that
// back into 1 + 4 = 5. The two must stay inverse, since a segment keeps no index and reads it from
// its sprite.
POINT BeamCell(i32 index) { return POINT{192 + 24 * (index & 3), 24 * (index >> 2)}; }
i32 BeamCellIndex(const RECT& src) { return (src.left - 192) / 24 + 4 * (src.top / 24); }

}  // namespace

bool UpdateStraightBullet(CGameObject* self) { return FlyStraight(self, 12); }

bool UpdateStraightBulletLarge(CGameObject* self) { return FlyStraight(self, 16); }

bool UpdateStreakBullet(CGameObject* self) {
    if (self->m_life == 0) return false;
    // On every odd count an afterimage is left at the old position, before the move, so that it
    // lies behind the bullet.
    if ((Count(*self, kCount) & 1) != 0) AddShot(self->m_x, self->m_y, kBulletAfterimage);
    MoveStraight(*self);
    Follow(*self, 12);
    return self->IsOnScreen(16);
}

bool UpdateBulletAfterimage(CGameObject* self) {
    const i32 t = Count(*self, 0);
    // Hittable for the first five updates, then it fades: the picture moves on at even counts and
    // the bullet ends at 10.
    SetHittableWhile(*self, t < 6);
    if ((t & 1) == 0) MoveCell(*self, 24, 0);
    return t < 10;
}

bool UpdateMineTrail(CGameObject* self) {
    CGameWorld& world = theWorld;
    const i32 t = Count(*self, 0);
    if (self->m_work[1] != 0) return t != 180;  // a mine: stands until its time is up
    // The leader lives for 119 full updates and leaves a mine on each.
    if (t == 120) return false;
    const i32 a = WrapMul(40, t);
    const i32 cx = WrapAdd(world.m_playerX, Sar(WrapMul(9, CosTenths(a)), 4));
    const i32 cy = WrapAdd(world.m_playerY, Sar(WrapMul(9, SinTenths(a)), 4));
    // The goal runs round the ship at 4 degrees a frame, a full turn in 90, and the leader covers
    // an eighth of the remaining way. It thus trails the goal and bends with the ship's moves
    // instead of jumping onto the circle.
    self->m_x = WrapAdd(self->m_x, Sar(WrapSub(cx, self->m_x), 3));
    self->m_y = WrapAdd(self->m_y, Sar(WrapSub(cy, self->m_y), 3));
    Follow(*self, 8);
    // The parameter must not be 0: the added bullet would then be another leader, adding bullets
    // of its own.
    AddShot(self->m_x, self->m_y, kBulletMine, 1);
    return true;
}

bool UpdateChargingBullet(CGameObject* self) {
    if (self->m_life == 0) return false;
    const i32 t = Count(*self, 0);
    if (t < 32) {
        if ((t & 3) == 0) {
            MoveCell(*self, -32, 0);
            // The pictures run leftward, three to a row, then on to the row above. From 400 the
            // steps give 368 and 336; the third reaches 304 and is put back to 400, 32 higher.
            if (self->m_sprite->src.left == 304) MoveCell(*self, 96, -32);
        }
    } else {
        AddShot(self->m_x, self->m_y, kBulletChargeGlow);
        // The step grows by a pixel every two frames: 0, 0, 1, 1, 2, 2 and so on, so the bullet
        // gathers speed to the left. The glow is added first and stays where the bullet was.
        self->m_x = WrapSub(self->m_x, Sar(WrapSub(t, 32), 1));
    }
    Follow(*self, 16);
    return self->IsOnScreen(16);
}

bool UpdateChargeGlow(CGameObject* self) {
    const i32 t = Count(*self, 0);
    // Ends before the picture would step again. In between the cells run rightward and wrap from
    // 432 to 336 one row lower.
    if (t == 16) return false;
    if ((t & 1) == 0) {
        MoveCell(*self, 32, 0);
        if (self->m_sprite->src.left == 432) MoveCell(*self, -96, 32);
    }
    return self->m_life != 0;
}

bool UpdateWaveBullet(CGameObject* self) {
    if (self->m_life == 0) return false;
    i32* w = self->m_work;
    self->m_x = WrapSub(self->m_x, 16);
    self->m_y = WrapAdd(self->m_y, w[0]);
    // The pull is 2 pixels a frame towards the centre line, which makes the swing. With a speed of
    // 16 the bullet sinks by 16, 14, 12 down to 2, 72 pixels in all, then comes back. Exactly on
    // the line the speed stays as it is.
    if (w[1] > self->m_y) w[0] = WrapAdd(w[0], 2);
    if (w[1] < self->m_y) w[0] = WrapSub(w[0], 2);
    Follow(*self, 16);
    // Only the left edge ends it, as a wide swing may carry it past the top or bottom and back.
    return self->m_x >= -23;
}

bool UpdateScatterBullet(CGameObject* self) {
    if (self->m_life == 0) return false;
    i32* w = self->m_work;
    // The test is for equality, so the draw happens once. Eight updates at 16 pixels bring the
    // bullet 128 to the left; the ninth already moves in the random direction, which it then
    // keeps.
    if (Count(*self, 0) == 9) {
        const i32 a = NextRandom() % 3600;
        w[1] = Sar(CosTenths(a), 2);
        w[2] = Sar(SinTenths(a), 2);
    }
    w[3] = WrapAdd(w[3], w[1]);
    w[4] = WrapAdd(w[4], w[2]);
    self->m_x = Sar(w[3], 4);
    self->m_y = Sar(w[4], 4);
    Follow(*self, 12);
    return self->IsOnScreen(12);
}

bool UpdateSeekerBullet(CGameObject* self) {
    i32* w = self->m_work;
    self->m_y = WrapAdd(self->m_y, Sar(w[2], 1));
    self->m_x = WrapAdd(self->m_x, Sar(w[1], 1));
    Follow(*self, 16);
    AddShot(self->m_x, self->m_y, kBulletSeekerTrail);
    // A target that no longer resolves is dropped, as after a touch.
    CGameObject* target = ObjectOf(w[0]);
    if (target == nullptr) w[0] = 0;
    if (target != nullptr) {
        // Each axis is steered on its own, by which side of the bullet the target is on. The new
        // speeds take effect in the next frame, since this frame's move is done.
        w[1] = Steer(w[1], self->m_x < target->m_x);
        w[2] = Steer(w[2], self->m_y < target->m_y);
        if (target->HitTest(self->m_x, self->m_y, 16)) {
            // On a touch the target's word 2 is cleared and the handle dropped, so the seeker
            // flies straight on. Clearing the local pointer as well keeps the code below from
            // treating the target as still chased.
            target->m_work[2] = 0;
            w[0] = 0;
            target = nullptr;
        }
    }
    // Tested after move and trail, unlike in the plain bullets. A seeker stopped during the chase
    // must clear the target's word too, or the target would keep the mark of a seeker that is
    // gone.
    if (self->m_life == 0) {
        if (target != nullptr) target->m_work[2] = 0;
        for (int n = 0; n < 4; ++n) {
            // Each part lies between -15 and 16. The two draws are separate statements so that
            // across comes before down; four pieces use eight draws.
            const i32 dx = (NextRandom() & 31) - 15;
            const i32 dy = (NextRandom() & 31) - 15;
            const POINT v{dx, dy};
            theWorld.m_effectList.Add(MakeSpawnRecord(self->m_x, self->m_y, kEffectDebris, &v));
        }
        PlayEffectSound(9, PanOf(self->m_x));
        return false;
    }
    // While it has a target it may leave the screen and come back. Without one it ends at the
    // edge.
    return target != nullptr || self->IsOnScreen(16);
}

bool UpdateSeekerTrail(CGameObject* self) {
    if (self->m_life == 0) return false;
    i32* w = self->m_work;
    if (Count(*self, 0) % 5 == 0) {
        MoveCell(*self, 32, 0);
        w[1] = WrapAdd(w[1], 1);
    }
    // Word 1 counts the pictures, one every five updates: hittable up to update 14, gone at 20.
    SetHittableWhile(*self, w[1] < 3);
    return w[1] != 4;
}

bool UpdateSpiralHead(CGameObject* self) {
    i32* w = self->m_work;
    AddShot(self->m_x, self->m_y, kBulletSpiralTrail);
    const i32 c = w[0];
    const i32 a = WrapMul(30, c);
    // First part: 60 updates along a circle, at 6 degrees each, one full turn. The trail was added
    // above, before the move, so the starting point gets a piece too.
    if (c < w[1]) {
        w[0] = WrapAdd(c, 2);
        w[2] = WrapAdd(w[2], Sar(WrapMul(3, CosTenths(a)), 3));
        w[3] = WrapAdd(w[3], Sar(WrapMul(3, SinTenths(a)), 3));
        self->m_x = Sar(w[2], 3);
        self->m_y = Sar(w[3], 3);
        if (w[0] == w[1]) {
            // From here on the centre is kept in whole pixels.
            w[2] = self->m_x;
            w[3] = self->m_y;
        }
    } else {
        w[0] = WrapAdd(c, 1);
        // Second part: the centre stays fixed and n is the growing radius, while the angle now
        // goes on by 3 degrees a frame. The widening spiral ends after 100 steps.
        const i32 n = WrapSub(w[0], w[1]);
        self->m_x = WrapAdd(w[2], Sar(WrapMul(CosTenths(a), n), 5));
        self->m_y = WrapAdd(w[3], Sar(WrapMul(SinTenths(a), n), 5));
        if (n > 100) return false;
    }
    return self->m_life != 0;
}

bool UpdateSpiralTrail(CGameObject* self) {
    if (self->m_life == 0) return false;
    const i32 t = Count(*self, 0);
    // Hittable for two updates; the picture changes at counts 2, 3 and 4, and it ends at 5.
    SetHittableWhile(*self, t < 3);
    if (t == 5) return false;
    if (t > 1) MoveCell(*self, 32, 0);
    return true;
}

bool UpdateGrowingBullet(CGameObject* self) {
    if (self->m_life == 0) return false;
    i32* w = self->m_work;
    w[3] = WrapAdd(w[3], Sar(WrapMul(3, CosTenths(w[2])), 4));
    w[4] = WrapAdd(w[4], Sar(WrapMul(3, SinTenths(w[2])), 4));
    self->m_x = Sar(w[3], 4);
    self->m_y = Sar(w[4], 4);
    const i32 t = Count(*self, 0);
    // Every 16 updates the next, larger picture is taken, until the step reaches 64. That is six
    // times, at steps of 16, 24 and on to 56, and the size goes from 8 to 32.
    if ((t & 15) == 0 && w[1] < 64) {
        AdjustRect(&self->m_sprite->src, w[1], 0, WrapAdd(w[1], 8), 8);
        w[1] = WrapAdd(w[1], 8);
        self->m_size = WrapAdd(self->m_size, 4);
    }
    // The size is also the sprite's anchor, so the picture stays centred as it grows. The bullet
    // ends by its count alone, on or off the screen.
    Follow(*self, self->m_size);
    return t != 256;
}

bool UpdateWallLayer(CGameObject* self) {
    i32* w = self->m_work;
    // 16 pixels to the left each frame, with one piece left behind at each new position; these
    // pieces make up the wall. Life is not tested, so shots do not stop the layer.
    w[1] = WrapSub(w[1], 64);
    w[2] = WrapAdd(w[2], w[0]);
    self->m_x = Sar(w[1], 2);
    self->m_y = Sar(w[2], 2);
    Follow(*self, 12);
    AddShot(self->m_x, self->m_y, kBulletWallPiece);
    return self->m_x > -12;
}

bool UpdateWallPiece(CGameObject* self) {
    const i32 t = Count(*self, 0);
    SetHittableWhile(*self, t < 160);
    if ((t & 15) == 0) MoveCell(*self, 24, 0);
    self->m_sprite->visible = self->m_y >= -11 && self->m_y < 492 ? 1 : 0;
    // The picture serves as the clock: 264 is the eleventh step of 24, reached at count 176.
    // Pieces stop being hittable at 160, and those above or below the screen are merely hidden and
    // go on counting.
    return self->m_sprite->src.left != 264;
}

bool UpdateCirclingHead(CGameObject* self) {
    const CGameWorld& world = theWorld;
    i32* w = self->m_work;
    i32& vx = w[3];
    i32& vy = w[4];
    // A ship on the same column or row counts as right of or below the head, so exactly one side
    // is chosen on each axis.
    const bool left = self->m_x <= world.m_playerX;
    const bool above = self->m_y <= world.m_playerY;
    // The head is pulled to the ship on an axis only while its other speed suits the turn. Mode 0
    // favours moving down on the ship's left, right beneath it and up on its right,
    // counter-clockwise on the screen; the other mode is the mirror image. The lines run in order,
    // so the vertical tests already see the new vx.
    if (w[5] == 0) {
        if (left && vy >= 0) vx = WrapAdd(vx, 1);
        if (!left && vy <= 0) vx = WrapSub(vx, 1);
        if (!above && vx >= 0) vy = WrapSub(vy, 1);
        if (above && vx <= 0) vy = WrapAdd(vy, 1);
    } else {
        if (left && vy <= 0) vx = WrapAdd(vx, 1);
        if (!left && vy >= 0) vx = WrapSub(vx, 1);
        if (!above && vx <= 0) vy = WrapSub(vy, 1);
        if (above && vx >= 0) vy = WrapAdd(vy, 1);
    }
    w[1] = WrapAdd(w[1], vx);
    w[2] = WrapAdd(w[2], vy);
    self->m_x = Sar(w[1], 1);
    self->m_y = Sar(w[2], 1);
    AddShot(self->m_x, self->m_y, kBulletCirclingTrail);
    // Count stands first so that it runs on every update. For 90 updates the head may circle
    // outside the screen; after that it ends once it is out.
    return Count(*self, 0) <= 90 || self->IsOnScreen(12);
}

bool UpdateCirclingTrail(CGameObject* self) {
    // The value before counting is used, so the first update is 0 and leaves the picture alone.
    // The cells go up one column, change column at 7, and go up again; from 9 on the piece is only
    // for show.
    const i32 n = self->m_work[0];
    self->m_work[0] = WrapAdd(n, 1);
    switch (n) {
        case 1:
        case 3:
        case 5:
        case 11:
        case 13:
            MoveCell(*self, 0, -24);
            break;
        case 7:
            MoveCell(*self, -24, 72);
            break;
        case 9:
            self->m_hittable = 0;
            MoveCell(*self, 0, -24);
            break;
        case 15:
            return false;
        default:
            break;
    }
    return true;
}

bool UpdateLanceBullet(CGameObject* self) {
    if (self->m_life == 0) return false;
    i32* w = self->m_work;
    w[2] = WrapAdd(w[2], w[0]);
    w[3] = WrapAdd(w[3], w[1]);
    self->m_x = Sar(w[2], 2);
    self->m_y = Sar(w[3], 2);
    Follow(*self, 24, 12);
    // Added after the move, so the newest trail piece lies at the bullet's own place.
    AddShot(self->m_x, self->m_y, kBulletLanceTrail);
    return self->IsOnScreen(24);
}

bool UpdateLanceTrail(CGameObject* self) {
    const i32 t = Count(*self, 0);
    if ((t & 1) == 0) MoveCell(*self, 0, 24);
    return t != 5;
}

bool UpdateSpinningBullet(CGameObject* self) {
    if (self->m_life == 0) return false;
    MoveStraight(*self);
    // The counter is word 4, because the first four words hold the flight. At count 4 the second
    // cell is shown, at 16 the first again.
    const i32 t = Count(*self, kCount);
    if ((t & 3) == 0) {
        const i32* cell = kSpinCells[(t >> 2) & 3];
        MakeRect(&self->m_sprite->src, cell[0], cell[1], cell[0] + 23, cell[1] + 23);
    }
    Follow(*self, 12);
    return self->IsOnScreen(16);
}

bool UpdateBeamHead(CGameObject* self) {
    // Tested before the move, so the head still adds one segment just past the edge and the beam
    // reaches it without a gap. The head ignores life and so can't be shot away.
    if (!self->IsOnScreen(16)) return false;
    i32* w = self->m_work;
    w[2] = WrapAdd(w[2], w[0]);
    w[3] = WrapAdd(w[3], w[1]);
    self->m_x = Sar(w[2], 4);
    self->m_y = Sar(w[3], 4);
    AddShot(self->m_x, self->m_y, kBulletBeamSegment, static_cast<u32>(w[4]));
    w[4] = WrapAdd(w[4], 1);
    return true;
}

bool UpdateBeamSegment(CGameObject* self) {
    i32* w = self->m_work;
    const i32 age = w[0];
    w[0] = WrapAdd(age, 1);
    // The clock of every segment of one beam reads the same in any frame.
    const i32 t = WrapAdd(w[1], age);
    // Each segment becomes hittable at its own age of 16, while the common clock ends the whole
    // beam at once. A segment numbered 97 or higher ends on its first update.
    if (age > 15) SetHittableWhile(*self, true);
    if (t >= 97) return false;
    if (age >= 1) {
        RECT& src = self->m_sprite->src;
        i32 index = BeamCellIndex(src);
        // The cells go up to the last and hold there. From 90 to 96 there are exactly seven steps,
        // enough to bring the last cell back to the first before the end at 97.
        if (t < 90) {
            if (index < kBeamCellCount - 1) ++index;
        } else if (index > 0) {
            --index;
        }
        const POINT cell = BeamCell(index);
        MakeRect(&src, cell.x, cell.y, cell.x + 23, cell.y + 23);
    }
    return true;
}

bool UpdateRingBullet(CGameObject* self) {
    const CGameWorld& world = theWorld;
    i32* w = self->m_work;
    const i32 cx = w[2];
    const i32 cy = w[3];
    // The angle is taken anew each frame from the fixed starting point to the ship, so the line of
    // flight swings round with the ship while the distance along it keeps growing.
    const i32 d =
        static_cast<i32>(AngleOf(WrapSub(world.m_playerY, cy), WrapSub(world.m_playerX, cx)));
    const i32 p = Count(*self, 1);
    // Sixteen phases to a full swing: 9 * 25 is 22.5 degrees a step. The width grows with the
    // phase and stops growing at 48.
    const i32 q = WrapMul(p & 15, 25);
    const i32 s = p < 48 ? p : 48;
    const i32 amplitude = WrapMul(CosTenths(WrapMul(9, q)), s);
    const i32 k = Count(*self, 0);
    self->m_x = WrapAdd(cx, Sar(WrapMul(CosTenths(d), k), 4));
    self->m_y = WrapAdd(cy, Sar(WrapMul(SinTenths(d), k), 4));
    // Adding 900 turns the direction by a right angle, so the dots swing across the line of
    // flight. The bullet's own position stays on the line.
    const i32 dotX = WrapAdd(self->m_x, Sar(WrapMul(CosTenths(WrapAdd(d, 900)), amplitude), 15));
    const i32 dotY = WrapAdd(self->m_y, Sar(WrapMul(SinTenths(WrapAdd(d, 900)), amplitude), 15));
    const bool overlay = (p & 16) != 0;
    if (self->m_life != 0) {
        // A live ring draws its dot in each update. When its life has gone, the last update draws
        // a flying spark instead, provided the barrier is on and the flag was given, and then the
        // ring ends.
        AddDot(dotX, dotY, overlay, false);
    } else if (world.m_progress.Test(kProgBarrier) && w[4] != 0) {
        AddDot(dotX, dotY, overlay, true);
    }
    return k != 60 && self->m_life != 0;
}

bool UpdateBouncingBullet(CGameObject* self) {
    i32* w = self->m_work;
    MoveStraight(*self);
    const i32 before = w[kCount];
    // The speed is turned only while it points outward. A bullet still outside after the turn is
    // thus not turned again on the next frame.
    if ((self->m_x < 0 && w[kVx] < 0) || (self->m_x > 640 && w[kVx] > 0)) {
        w[kVx] = WrapNeg(w[kVx]);
        w[kCount] = WrapAdd(w[kCount], 1);
    }
    if ((self->m_y < 0 && w[kVy] < 0) || (self->m_y > 480 && w[kVy] > 0)) {
        w[kVy] = WrapNeg(w[kVy]);
        w[kCount] = WrapAdd(w[kCount], 1);
    }
    // One sound for a frame, even when a corner counts two bounces. The fourth bounce is still
    // heard although it ends the bullet; a corner that takes the count from 3 to 5 is silent.
    if (w[kCount] != before && w[kCount] < 5) PlayEffectSound(15, PanOf(self->m_x));
    Follow(*self, 12);
    return w[kCount] < 4;
}
