// Family 0x12: the gun shots. The set-up reads the velocity pair from the param and the kind's row
// from the table; the routines move the shots, animate their two-cell pictures and end them off
// the field. A copy of a splitting shot (param 0, made by a hit) draws its own velocity: two draws,
// vx first, one per statement.
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "player/player_common.h"
#include "player/player_shots.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_list.h"

using namespace player;

namespace {

struct Family12Row {
    TypeId kind;
    UpdateRoutine routine;
    i32 size;
    i32 slot;
    RECT source;
    i32 offset;  // the sprite is drawn this far up and left of the position
};

// The swing and curve shots pick their source's left edge at set-up.
constexpr Family12Row kFamily12[] = {
    {kGunShotLinked11, &UpdateShotLinked, 16, 1, {0, 224, 31, 255}, 16},
    {kGunShotLinkedPair, &UpdateShotLinked, 16, 1, {0, 224, 31, 255}, 16},
    {kGunShotSplit, &UpdateShotSplit, 12, 0, {96, 408, 119, 431}, 12},
    {kGunShotTrail, &UpdateShotTrail, 10, 1, {256, 208, 271, 223}, 8},
    {kGunShotSwing7, &UpdateShotSwing, 16, 1, {0, 224, 31, 255}, 16},
    {kGunShotSwing6, &UpdateShotSwing, 16, 1, {0, 224, 31, 255}, 16},
    {kGunShotCurve, &UpdateShotCurve, 10, 1, {0, 192, 15, 207}, 8},
    {kGunShotHoming, &UpdateShotHoming, 12, 1, {256, 224, 271, 239}, 8},
    {kGunShotStraight, &UpdateShotStraight, 16, 1, {192, 224, 223, 255}, 16},
    {kGunShotAccelerate, &UpdateShotAccelerate, 12, 0, {120, 504, 143, 527}, 16},
    {kGunShotPierce, &UpdateShotPierce, 12, 1, {256, 240, 271, 255}, 8},
    {kGunShotHomingSpeed8, &UpdateShotHomingSpeed, 10, 1, {256, 224, 271, 239}, 8},
    {kGunShotHomingSpeed16, &UpdateShotHomingSpeed, 10, 1, {160, 192, 175, 207}, 8},
    {kGunShotHomingSpeed12, &UpdateShotHomingSpeed, 10, 1, {256, 208, 271, 223}, 8},
};

const Family12Row* RowOf(TypeId kind) {
    for (const Family12Row& row : kFamily12) {
        if (row.kind == kind) return &row;
    }
    return nullptr;
}

// A copy flies on until it is this far outside the field, whatever its direction.
constexpr i32 kCopyMargin = 2048;

void AddTrail(TypeId kind, i32 x, i32 y, u32 param = 0) {
    theWorld.m_effectList.Add(MakeSpawnRecord(x, y, kind, param));
}

// |vy| above 256 comes 256 nearer to 0.
void LevelOff(i32& vy) {
    if (vy > 256) {
        vy -= 256;
    } else if (vy < -256) {
        vy += 256;
    }
}

// A random component of a copy's velocity, -32767..32768.
i32 CopyDraw() {
    const i32 draw = NextRandom();
    return (draw & 0xFFFF) - 32767;
}

// One step of a gun-fired curve shot, whose m_fy is its offset from the ship's line.
void CurveStep(CGameObject* self) {
    ShotWork s(*self);
    s.m_vy = WrapAdd(s.m_vy, s.m_fy / -26);
    MoveShot88(self);
    self->m_y = WrapAdd(s.m_fy >> 8, theWorld.m_playerY);
}

// The shot steers towards the nearest target by `turn` a frame and keeps the speed `speed`.
void Home(CGameObject* self, i32 turn, i32 scale, i32 speed) {
    POINT best{};
    if (!theWorld.m_enemyList.FindNearestTarget(POINT{self->m_x, self->m_y}, best)) return;
    ShotWork s(*self);
    i32 dx = WrapSub(best.x, self->m_x);
    i32 dy = WrapSub(best.y, self->m_y);
    if (!SetVectorLength(&dx, &dy, turn)) return;
    s.m_vx = WrapAdd(s.m_vx, dx * scale);
    s.m_vy = WrapAdd(s.m_vy, dy * scale);
    SetVectorLength(&s.m_vx, &s.m_vy, speed);
}

bool OddFrame() { return (theWorld.m_frameCount & 1) != 0; }

}  // namespace

void InitShotFamily12(CPlayerShot& shot, const SpawnRecord& record) {
    const Family12Row* row = RowOf(shot.m_typeId);
    if (row == nullptr) return;
    CGameWorld& world = theWorld;
    ShotWork s(shot);
    const u32 param = record.Word();
    shot.m_hittable = 1;
    s.m_vx = LowHalf(static_cast<i32>(param));
    s.m_vy = HighHalf(static_cast<i32>(param));
    s.m_fx = Shl(shot.m_x, 8);
    s.m_fy = Shl(shot.m_y, 8);
    shot.m_life = 1;
    shot.m_update = row->routine;
    shot.m_size = row->size;
    RECT source = row->source;
    s.m_partner = 0;
    s.m_age = 0;

    switch (shot.m_typeId) {
        case kGunShotSwing7:
        case kGunShotSwing6: {
            s.m_baseY = world.m_playerY;
            s.m_swing = shot.m_y != world.m_playerY ? 15 : 0;
            const i32 left = (s.m_swing != 0) != (s.m_vy < 0) ? 64 : 128;
            source.left = left;
            source.right = left + 31;
            break;
        }
        case kGunShotCurve:
            source.left = s.m_vy < 0 ? 256 : 288;
            source.right = source.left + 15;
            break;
        case kGunShotAccelerate:
            s.m_brake = s.m_vy / 4;
            break;
        case kGunShotPierce:
            s.m_brake = PackHalves(s.m_vy / 4, 0);
            shot.m_life = -1;
            break;
        case kGunShotHomingSpeed8:
            s.m_turn = 256;
            break;
        case kGunShotHomingSpeed16:
            s.m_turn = 512;
            break;
        case kGunShotHomingSpeed12:
            s.m_turn = 384;
            break;
        default:
            break;
    }

    if (shot.m_typeId == kGunShotSplit || shot.m_typeId == kGunShotCurve) {
        s.m_copyAge = param == 0 ? 1 : 0;
        if (param == 0) {
            // A copy made by a hit: a random direction, and no hit in its first frames.
            shot.m_hittable = 0;
            s.m_vx = CopyDraw();
            s.m_vy = CopyDraw();
            SetVectorLength(&s.m_vx, &s.m_vy, shot.m_typeId == kGunShotSplit ? 3072 : 2048);
        } else if (shot.m_typeId == kGunShotCurve) {
            // The curve runs about the ship's line; the steps it would have made since the last
            // sixteenth frame are made at once.
            s.m_fy = 0;
            const i32 steps = 15 - static_cast<i32>(world.m_frameCount & 15);
            for (i32 i = 0; i < steps; ++i) CurveStep(&shot);
            shot.m_y = WrapAdd(s.m_fy >> 8, world.m_playerY);
        }
    }
    SetSprite(shot, row->slot, source.left, source.top, source.right, source.bottom,
              WrapSub(shot.m_x, row->offset), WrapSub(shot.m_y, row->offset), true);
}

void MoveShot88(CGameObject* shot) {
    ShotWork s(*shot);
    s.m_fx = WrapAdd(s.m_fx, s.m_vx);
    s.m_fy = WrapAdd(s.m_fy, s.m_vy);
    shot->m_x = s.m_fx >> 8;
    shot->m_y = s.m_fy >> 8;
}

bool UpdateShotLinked(CGameObject* self) {
    ShotWork s(*self);
    LevelOff(s.m_vy);
    MoveShot88(self);
    ShiftSource(*self, SourceLeft(*self) != 0 ? -32 : 32);
    DrawAtOffset(*self, 16);
    if (s.m_partner != 0) {
        s.m_age = WrapAdd(s.m_age, 1);
        // The two of a pair take turns: one of them is hittable in a frame.
        const bool untouchable = theWorld.m_progress.Test(kProgUntouchable);
        self->m_hittable = !untouchable && self->m_hittable == 0 ? 1 : 0;
        const CPlayerShot* partner = ShotOf(s.m_partner);
        if (partner == nullptr) {
            s.m_partner = 0;
        } else if (partner->m_alive == 0) {
            // The partner was shot down: after six frames the survivor breaks up, unless the
            // partner left the field on the right.
            if (s.m_age >= 6 && partner->m_x <= 656) {
                const POINT velocity{s.m_vx >> 7, s.m_vy >> 7};
                theWorld.m_effectList.Add(
                    MakeSpawnRecord(self->m_x, self->m_y, kEffectDebris, &velocity));
                return false;
            }
            s.m_partner = 0;
        }
    }
    return self->IsOnScreen(16) && self->m_life != 0;
}

bool UpdateShotSplit(CGameObject* self) {
    ShotWork s(*self);
    MoveShot88(self);
    if (s.m_copyAge != 0) {
        s.m_copyAge = WrapAdd(s.m_copyAge, 1);
        self->m_hittable = s.m_copyAge > 3 ? 1 : 0;
    } else {
        // A gun's shot rides the ship's line.
        self->m_y = theWorld.m_playerY;
    }
    ShiftSource(*self, SourceLeft(*self) == 96 ? 24 : -24);
    DrawAtOffset(*self, 12);
    return self->IsOnScreen(16) && self->m_life != 0;
}

bool UpdateShotTrail(CGameObject* self) {
    AddTrail(kEffectShotTrail15, self->m_x, self->m_y);
    MoveShot88(self);
    DrawAtOffset(*self, 8);
    return self->IsOnScreen(16) && self->m_life != 0;
}

bool UpdateShotSwing(CGameObject* self) {
    ShotWork s(*self);
    // Pulled back towards the line it left; a shot fired off the line swings wider every 15 frames.
    const i32 d = WrapMul(WrapSub(self->m_y, s.m_baseY), s.m_swing != 0 ? -3 : -16);
    if (s.m_swing != 0) {
        s.m_swing -= 1;
        if (s.m_swing == 0) {
            s.m_swing = 15;
            s.m_vy = WrapAdd(s.m_vy, s.m_vy / 2);
        }
    }
    s.m_vy = WrapAdd(s.m_vy, d);
    MoveShot88(self);
    ShiftSource(*self, (SourceLeft(*self) & 63) != 0 ? -32 : 32);
    DrawAtOffset(*self, 16);
    return self->m_x < 656 && self->m_life != 0;
}

bool UpdateShotCurve(CGameObject* self) {
    ShotWork s(*self);
    const bool copy = s.m_copyAge != 0;
    if (copy) {
        s.m_copyAge = WrapAdd(s.m_copyAge, 1);
        self->m_hittable = s.m_copyAge > 3 ? 1 : 0;
        MoveShot88(self);
    } else {
        CurveStep(self);
    }
    ShiftSource(*self, (SourceLeft(*self) & 31) != 0 ? -16 : 16);
    DrawAtOffset(*self, 8);
    // A copy may fly left or off the top or bottom: it also ends once it is far off the field.
    if (copy && !self->IsOnScreen(kCopyMargin)) return false;
    return self->m_x < 648 && self->m_life != 0;
}

bool UpdateShotHoming(CGameObject* self) {
    Home(self, 256, 1, 2560);
    MoveShot88(self);
    DrawAtOffset(*self, 8);
    if (OddFrame()) AddTrail(kEffectShotTrail16, self->m_x, self->m_y);
    return self->IsOnScreen(8) && self->m_life != 0;
}

bool UpdateShotStraight(CGameObject* self) {
    ShotWork s(*self);
    LevelOff(s.m_vy);
    MoveShot88(self);
    ShiftSource(*self, (SourceLeft(*self) & 63) != 0 ? -32 : 32);
    DrawAtOffset(*self, 16);
    return self->IsOnScreen(16) && self->m_life != 0;
}

bool UpdateShotAccelerate(CGameObject* self) {
    ShotWork s(*self);
    // Leaves at its slant, turns level over frames 4 to 7 while speeding up, then flies level.
    s.m_age = WrapAdd(s.m_age, 1);
    if (s.m_age > 7) {
        s.m_vy = 0;
    } else if (s.m_age >= 4) {
        s.m_vx = WrapAdd(s.m_vx, 640);
        s.m_vy = WrapSub(s.m_vy, s.m_brake);
    }
    AddTrail(kEffectShotTrail17, self->m_x, self->m_y);
    MoveShot88(self);
    DrawAtOffset(*self, 12);
    return self->IsOnScreen(8) && self->m_life != 0;
}

bool UpdateShotPierce(CGameObject* self) {
    ShotWork s(*self);
    const i32 counter = HighHalf(s.m_brake) + 1;
    s.m_brake = SetHighHalf(s.m_brake, counter);
    if (counter > 5) {
        s.m_vy = 0;
    } else if (counter >= 2) {
        s.m_vy = WrapSub(s.m_vy, LowHalf(s.m_brake));
        s.m_vx = WrapAdd(s.m_vx, 768);
    }
    // A hit sets m_age to -3: no hit in the next two frames. Its life of -1 is never used up.
    s.m_age = WrapAdd(s.m_age, 1);
    self->m_hittable = s.m_age >= 0 ? 1 : 0;
    AddTrail(kEffectShotTrail18, self->m_x, self->m_y);
    MoveShot88(self);
    DrawAtOffset(*self, 8);
    return self->IsOnScreen(8) && self->m_life != 0;
}

bool UpdateShotHomingSpeed(CGameObject* self) {
    ShotWork s(*self);
    Home(self, s.m_turn, self->m_typeId == kGunShotHomingSpeed16 ? 3 : 1, WrapMul(s.m_turn, 8));
    MoveShot88(self);
    DrawAtOffset(*self, 8);
    if (OddFrame()) AddTrail(kEffectShotTrail19, self->m_x, self->m_y, self->m_typeId);
    return self->IsOnScreen(8) && self->m_life != 0;
}
