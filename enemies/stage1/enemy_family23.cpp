// The set-up of family 0x23 and the routines of its small kinds. Random
// draws happen in the order written, one per statement. A reference that
// does not resolve (freed, 0, a script's number) is a parent that has gone;
// a plain number where a record is expected reads as a record of zeros.
// Life 0 follows the enemy class's rule; the routines whose own order
// places the test elsewhere say so.
#include "enemies/stage1/enemy_family23.h"

#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "world/effects/effect_family41.h"
#include "world/objects/object_handles.h"

// clang-format off
const EnemyKindRow kEnemyKinds23[31] = {
    // radius, hit points, shot value, cell x, cell y
    {24,    1,  512,   0,   0},  // 01 riser
    {24,    1,  384,  48,   0},  // 02 swooper
    {24,   20,  512,   0,   0},  // 03 glider
    {24,  320, -640, 384,   0},  // 04 braking gunship
    {24,   72,    0, 192,   0},  // 05 snake leader
    {24,    1,  448, 240,   0},  // 06 snake follower
    {24,    1,    0, 144,   0},  // 07 drifter
    {24,  100,    0, 288,   0},  // 08 carrier ship
    {24,   40,  704, 336,   0},  // 09 dasher
    {24,   20,  512, 480,   0},  // 0a hopper
    {24,   50,  832,   0,  96},  // 0b escort leader
    {24,  240,    0,   0,  48},  // 0c escort
    {72,   32,    0, 288,  48},  // 0d split hulk
    {48,    1,    0,  48,  48},  // 0e split chunk
    {24,   10,    0,  96, 144},  // 0f split shard
    {18,  193, -512, 432,  16},  // 10 balloon
    {24,    1,  576,   0, 192},  // 11 blinker
    {24,   50, 1024,  96,   0},  // 12 strafer
    {24,   20,  704, 288, 240},  // 13 circuit runner
    {24,    0,    0, 240, 240},  // 14 circuit runner, indestructible (cell set by param)
    {72, 3200,    0, 144,  48},  // 15 tentacle boss
    {24, 3200,    0,   0, 144},  // 16 boss pod
    {24,    0,    0,   0, 144},  // 17 tentacle segment
    {24,  240,  960, 192, 240},  // 18 boss gun arm
    {24,   15,    0,  48, 144},  // 19 boss missile
    {24,    1,  512,   0,   0},  // 1a demonstration target (hit points replaced)
    {}, {}, {}, {}, {},          // 1b..1f: no kinds
};
// clang-format on

namespace {

// Work words of the small kinds that keep more than one or two.
namespace swooper {
// Both speeds are in quarter pixels a frame. kSign is the direction of the first bend: -1 up, 1
// down.
constexpr int kFires = 0, kSign = 1, kSpeedX = 2, kSpeedY = 3, kAge = 4;
}
namespace snake {
// Speeds are whole pixels a frame. kClock is negative while a follower still waits its turn, runs
// the shared course from 0, and is set to 330 when a follower breaks away. kLeader is a handle, 0
// after the break.
constexpr int kLeader = 0, kClock = 1, kSpeedX = 2, kSpeedY = 3, kFollowers = 4;
}
namespace dasher {
// Position and speed are in 1/256 pixel. The object's own x and y are recomputed from them each
// frame, so a change to m_x alone would be lost.
constexpr int kSpeedX = 0, kSpeedY = 1, kX256 = 2, kY256 = 3, kAge = 4;
}
namespace balloon {
// kGrowth is the height of the current cell (36, 56, 76, 96). kMark is the life the balloon should
// have if nothing has hit it since the last growth.
constexpr int kGrowth = 0, kMark = 3;
}
namespace blinker {
constexpr int kSpeedX = 0, kSpeedY = 1, kClock = 2, kHops = 3;
}
namespace strafer {
// Speeds are in quarter pixels a frame. kDir is 1 for a strafer that starts in the upper half and
// sweeps down, -1 for the opposite.
constexpr int kAge = 0, kSpeedX = 1, kSpeedY = 2, kDir = 3, kShots = 4;
}
namespace demo {
// Speeds and position are in 1/16 pixel, with the object's x and y derived from them.
constexpr int kAge = 0, kDir = 1, kSpeedX = 2, kSpeedY = 3, kX16 = 4, kY16 = 5;
}

i32 Character() { return static_cast<i32>(theWorld.m_options.GetField(kOptCharacter)); }
// Centre of the screen gives 0, each pixel counts 16: x 0 gives -5120, x 640 gives 5120.
i32 PanOf(i32 x) { return WrapMul(WrapSub(x, 320), 16); }
i32 Abs(i32 v) { return v < 0 ? WrapNeg(v) : v; }

// m_size is half the cell's width, so the sprite is centred on the object. A routine that changes
// m_x, m_y or m_size has to call this afterwards or shift the sprite itself, as the balloon does.
void PlaceSprite(CGameObject& e) {
    if (Sprite* s = e.m_sprite) {
        s->destX = WrapSub(e.m_x, e.m_size);
        s->destY = WrapSub(e.m_y, e.m_size);
    }
}

void MoveCell(CGameObject& e, i32 dx) {
    if (e.m_sprite != nullptr) AdjustRect(&e.m_sprite->src, dx, 0, dx, 0);
}

// An unchecked cast: it holds because these routines are installed only on a CEnemy by the set-ups
// below.
CEnemy& AsEnemy(CGameObject* self) { return *static_cast<CEnemy*>(self); }

void AddEnemy(i32 x, i32 y, TypeId kind, u32 param = 0) {
    theWorld.m_enemyList.Add(MakeSpawnRecord(x, y, kind, param));
}

// The spawn record carries only the address of the caller's record, which is often a temporary.
// The set-ups here therefore copy its fields into work words and keep no pointer.
template <class T>
void AddEnemyWith(i32 x, i32 y, TypeId kind, const T& record) {
    theWorld.m_enemyList.Add(MakeSpawnRecord(x, y, kind, &record));
}

template <class T>
T RecordOf(const SpawnRecord& record) {
    const T* p = record.Pointer<T>();
    return p != nullptr ? *p : T{};
}

// (r % range + offset - from) / 80, truncated toward zero.
i32 HopSpeed(i32 r, i32 range, i32 offset, i32 from) {
    // The speed that covers the way to a random point in about 80 frames. From x 664 with r % 240
    // = 100 the target is 420, so -244 / 80 gives -3. A target less than 80 pixels away gives 0 on
    // that axis.
    return WrapSub(WrapAdd(r % range, offset), from) / 80;
}

// Runs after the kind table has been applied, so a case may replace the life, hittable flag or
// cell. The routines rely on work words that a case leaves out starting at 0.
void SetUpSmallKinds(CEnemy& e, const SpawnRecord& record) {
    i32* w = e.m_work;
    // The param as a number: a count, a flag, a frame or a handle, depending on the kind. Kinds
    // whose param points to a record ignore it and use RecordOf.
    const i32 p = record.SignedWord();
    switch (e.m_typeId) {
        case kEnemySlowRiser:
            e.m_update = &UpdateRiser;
            break;
        case kEnemyDippingSwooper:
            e.m_update = &UpdateSwooper;
            w[swooper::kFires] = p;
            w[swooper::kSign] = e.m_y < 241 ? -1 : 1;
            w[swooper::kSpeedX] = -16;
            break;
        case kEnemyGlider:
            e.m_update = &UpdateGlider;
            w[0] = p;
            w[1] = -4;
            w[2] = 0;
            break;
        case kEnemyBrakingTwinGunship:
            e.m_update = &UpdateBrakingGunship;
            w[1] = -30;
            w[2] = p;
            break;
        case kEnemySnakeLeader:
            e.m_update = &UpdateSnake;
            w[snake::kFollowers] = p;
            break;
        case kEnemySnakeFollower: {
            e.m_update = &UpdateSnake;
            const SnakeFollowerParam r = RecordOf<SnakeFollowerParam>(record);
            w[snake::kLeader] = static_cast<i32>(r.leader);
            w[snake::kClock] = r.delay;
            break;
        }
        case kEnemyShipSeekingDrifter:
            e.m_update = &UpdateDrifter;
            w[0] = p;
            break;
        case kEnemyCarrierShip:
            e.m_update = &UpdateCarrierShip;
            w[1] = -8;
            break;
        case kEnemyDasher:
            e.m_update = &UpdateDasher;
            w[dasher::kSpeedX] = 1280;
            w[dasher::kX256] = Shl(e.m_x, 8);
            w[dasher::kY256] = Shl(e.m_y, 8);
            break;
        case kEnemyFloorHopper:
            e.m_update = &UpdateHopper;
            w[0] = -6;
            w[1] = -48;
            w[2] = 0;
            break;
        case kEnemyEscortLeader:
            e.m_update = &UpdateEscortLeader;
            w[1] = -30;
            break;
        case kEnemyEscort:
            e.m_update = &UpdateEscort;
            w[0] = p;
            break;
        case kEnemySplitHulk:
            e.m_update = &UpdateSplitHulk;
            w[0] = Shl(e.m_y, 7);
            // The y speed in 1/128 pixel is the height difference itself, so the hulk reaches the
            // ship's present height after 128 frames. A ship 128 pixels lower gives one pixel a
            // frame; later moves of the ship are not followed.
            w[1] = WrapSub(theWorld.m_playerY, e.m_y);
            break;
        case kEnemySplitChunk:
        case kEnemySplitShard: {
            e.m_update = e.m_typeId == kEnemySplitChunk ? &UpdateSplitChunk : &UpdateSplitShard;
            const POINT speeds = RecordOf<POINT>(record);
            // Speeds arrive in whole pixels; only y is kept in 1/16 pixel, because only y
            // accelerates.
            w[0] = speeds.x;
            w[1] = Shl(speeds.y, 4);
            w[2] = Shl(e.m_y, 4);
            break;
        }
        case kEnemyBalloon:
            e.m_update = &UpdateBalloon;
            w[balloon::kGrowth] = 36;
            // Must equal the hit points in the table's balloon row; otherwise the first update
            // would take the difference for a hit and grow at once.
            w[balloon::kMark] = 193;
            break;
        case kEnemyBlinker: {
            e.m_update = &UpdateBlinker;
            // It flies in unhittable and becomes a target only while it stands.
            e.m_hittable = 0;
            const i32 r1 = NextRandom();
            const i32 r2 = NextRandom();
            w[blinker::kSpeedX] = HopSpeed(r1, 240, 320, e.m_x);
            w[blinker::kSpeedY] = HopSpeed(r2, 400, 40, e.m_y);
            break;
        }
        case kEnemyStrafer:
            e.m_update = &UpdateStrafer;
            w[strafer::kSpeedX] = -32;
            w[strafer::kDir] = e.m_y < 241 ? 1 : -1;
            break;
        case kEnemyCircuitRunner:
            e.m_update = &UpdateCircuitRunner;
            w[1] = p;
            break;
        case kEnemyCircuitRunnerAlt:
            e.m_update = &UpdateCircuitRunner;
            w[1] = p;
            if (e.m_sprite != nullptr) {
                if (p != 0) {
                    MakeRect(&e.m_sprite->src, 384, 240, 431, 287);
                } else {
                    MakeRect(&e.m_sprite->src, 240, 240, 287, 287);
                }
            }
            break;
        case kEnemyDemoTarget:
            e.m_update = &UpdateDemoTarget;
            // The demonstration target compares its life with this same sum every frame, so the
            // two expressions have to stay alike.
            e.m_life = WrapAdd(Character(), 1);
            w[demo::kDir] = e.m_y < 120 ? -1 : 1;
            w[demo::kSpeedX] = -64;
            w[demo::kX16] = Shl(e.m_x, 4);
            w[demo::kY16] = Shl(e.m_y, 4);
            break;
        default:
            break;
    }
}

void SetUpBossKinds(CEnemy& e, const SpawnRecord& record) {
    i32* w = e.m_work;
    const i32 p = record.SignedWord();
    switch (e.m_typeId) {
        case kEnemyTentacleBoss:
            e.m_update = &UpdateTentacleBoss;
            w[boss23::kState] = p;
            w[boss23::kX16] = Shl(e.m_x, 4);
            w[boss23::kY16] = Shl(e.m_y, 4);
            break;
        case kEnemyBossPod: {
            e.m_update = &UpdateBossPod;
            const BossPodParam r = RecordOf<BossPodParam>(record);
            w[0] = static_cast<i32>(r.boss);
            w[1] = 48;
            w[2] = r.yOffset;
            w[4] = r.destructible;
            // Replaces the table's 3200 hit points for a pod that is not to be destroyed.
            if (r.destructible == 0) e.m_life = -1;
            break;
        }
        case kEnemyTentacleSegment: {
            e.m_update = &UpdateTentacleSegment;
            const SegmentParam r = RecordOf<SegmentParam>(record);
            w[segment23::kParent] = static_cast<i32>(r.parent);
            w[segment23::kIndex] = r.index;
            w[segment23::kAngle] = 30;
            break;
        }
        case kEnemyBossGunArm:
            e.m_update = &UpdateBossGunArm;
            w[0] = p;
            w[1] = -24;
            w[2] = 15;
            break;
        case kEnemyBossMissile:
            e.m_update = &UpdateBossMissile;
            w[0] = Shl(e.m_x, 4);
            w[1] = Shl(e.m_y, 4);
            w[2] = 96;
            w[3] = p;
            break;
        default:
            break;
    }
}

}  // namespace

// The table has to be applied first, since the set-ups overwrite some of its values. An id of
// another group, or a kind outside 01 to 1a, returns without a routine being installed.
void InitEnemyFamily23(CEnemy& e, const SpawnRecord& record) {
    const u32 kind = e.m_typeId & 0xffu;
    if ((e.m_typeId & 0xffffff00u) != 0x23000000u) return;
    if (kind == 0 || kind > 0x1a) return;
    if (!e.InitFromKindTable(kEnemyKinds23)) return;
    if (kind >= 0x15 && kind <= 0x19) {
        SetUpBossKinds(e, record);
    } else {
        SetUpSmallKinds(e, record);
    }
}

// Climbs one pixel a frame for 120 frames, waits, shoots once at frame 420 and leaves to the left
// from frame 541.
bool UpdateRiser(CGameObject* self) {
    if (self->m_life == 0) return false;
    i32& t = self->m_work[0];
    t = WrapAdd(t, 1);
    if (t < 121) self->m_y = WrapSub(self->m_y, 1);
    if (t == 420) AsEnemy(self).FireAtPlayer(0);
    if (t >= 541) self->m_x = WrapSub(self->m_x, 2);
    PlaceSprite(*self);
    return self->m_x > -24;
}

// Flies left at 4 pixels a frame, shifts up or down over ages 20 to 59, then turns round over ages
// 140 to 171: the x speed climbs from -16 through 0 to 16 while the y speed swells to 16 and falls
// back to 0. Each bend adds and removes the same amount, so the flight is level again after it.
bool UpdateSwooper(CGameObject* self) {
    using namespace swooper;
    if (self->m_life == 0) return false;
    i32* w = self->m_work;
    const i32 a = w[kAge];
    const i32 sign = w[kSign];
    if (a >= 20 && a <= 39) w[kSpeedY] = WrapAdd(w[kSpeedY], sign);
    if (a >= 40 && a <= 59) w[kSpeedY] = WrapSub(w[kSpeedY], sign);
    if (a >= 140 && a <= 155) {
        w[kSpeedY] = WrapAdd(w[kSpeedY], sign);
        w[kSpeedX] = WrapAdd(w[kSpeedX], 1);
    }
    if (a >= 156 && a <= 171) {
        w[kSpeedX] = WrapAdd(w[kSpeedX], 1);
        w[kSpeedY] = WrapSub(w[kSpeedY], sign);
    }
    // Adding 2 before the shift rounds quarter pixels to the nearest pixel: -16 gives -4, 16 gives
    // 4.
    self->m_x = WrapAdd(self->m_x, Sar(WrapAdd(w[kSpeedX], 2), 2));
    self->m_y = WrapAdd(self->m_y, Sar(WrapAdd(w[kSpeedY], 2), 2));
    w[kAge] = WrapAdd(a, 1);
    // An exact match: at 4 pixels a frame the spawn x has to differ from 400 by a multiple of 4,
    // or the shot is never fired.
    if (self->m_x == 400 && w[kFires] == 1) {
        AsEnemy(self).FireAtPlayer(0);
        w[kFires] = 0;  // once: it passes x 400 again on its way back
    }
    PlaceSprite(*self);
    return self->m_x < 680;
}

// The course is driven by exact x values. At 4 pixels a frame it meets 482 only from a start such
// as 666; it then slides diagonally, one pixel left and two toward the middle, until 360, and goes
// on level at 3. From 360, steps of 3 reach 240 exactly, for the second shot.
bool UpdateGlider(CGameObject* self) {
    if (self->m_life == 0) return false;
    i32* w = self->m_work;
    if ((self->m_x == 240 || self->m_x == 440) && w[0] != 0) AsEnemy(self).FireAtPlayer(0);
    if (self->m_x == 360) {
        w[1] = -3;
        w[2] = 0;
    }
    if (self->m_x == 482) {
        w[1] = -1;
        w[2] = self->m_y < 241 ? 2 : -2;
    }
    self->m_x = WrapAdd(self->m_x, w[1]);
    self->m_y = WrapAdd(self->m_y, w[2]);
    PlaceSprite(*self);
    return self->m_x > -24;
}

// The x speed is in half pixels and rises by 1 a frame from -30, so the gunship brakes to a stop
// after 30 frames and 225 pixels. The twin shot falls on the frame given by the param.
bool UpdateBrakingGunship(CGameObject* self) {
    if (self->m_life == 0) return false;
    i32* w = self->m_work;
    if (w[1] != 0) w[1] = WrapAdd(w[1], 1);
    if (w[0] == w[2]) AsEnemy(self).FireTwinAtPlayer(0);
    w[0] = WrapAdd(w[0], 1);
    // A speed of 0 is left alone by the step above, so it hovers until this 1 starts it
    // accelerating to the right.
    if (w[0] == 360) w[1] = 1;
    self->m_x = WrapAdd(self->m_x, Sar(w[1], 1));
    PlaceSprite(*self);
    // The right edge counts only on the way out, which lets it enter from beyond x 664.
    return !(w[1] > 0 && self->m_x >= 664);
}

bool UpdateSnake(CGameObject* self) {
    using namespace snake;
    if (self->m_life == 0) return false;
    CEnemy& e = AsEnemy(self);
    i32* w = self->m_work;
    const bool follower = self->m_typeId == kEnemySnakeFollower;
    // The leader adds its followers once, before its first move, so all of them wait at its
    // starting point. With three followers the delays are -24, -16 and -8, and each sets off eight
    // frames after the one ahead.
    if (!follower && w[kFollowers] > 0) {
        const i32 n = w[kFollowers];
        for (i32 k = 1; k <= n; ++k) {
            const SnakeFollowerParam r{self->Handle(), WrapMul(-8, WrapSub(WrapAdd(n, 1), k))};
            AddEnemyWith(self->m_x, self->m_y, kEnemySnakeFollower, r);
        }
        w[kFollowers] = 0;
    }
    if (follower && w[kLeader] != 0) {
        const CGameObject* leader = ResolveAs<CEnemy>(static_cast<u32>(w[kLeader]));
        // A leader that has ended but is not yet freed still resolves, hence the test of m_alive.
        if (leader == nullptr || leader->m_alive == 0) {
            // A follower still waiting has no speed to break away with, so it goes with the
            // leader.
            if (w[kClock] < 0) return false;
            w[kLeader] = 0;
            // Past the course's last step and at the limit in the return below, so a broken-away
            // follower ends as soon as its sprite is off the screen. Its shot comes 40 frames
            // later, at 370.
            w[kClock] = 330;
            const i32 r = NextRandom();
            const i32 vx = w[kSpeedX];
            const i32 vy = w[kSpeedY];
            // Turns the velocity a quarter turn, one way or the other at random: (-3, 3) becomes
            // (3, 3) or (-3, -3).
            if ((r & 1) != 0) {
                w[kSpeedX] = vy;
                w[kSpeedY] = WrapNeg(vx);
            } else {
                w[kSpeedX] = WrapNeg(vy);
                w[kSpeedY] = vx;
            }
        }
    }
    const i32 c = w[kClock];
    // The course shared by the leader and the attached followers. From the upper half the speeds
    // run (-3, 3), then (-1, -4) at 75 and (4, 1) at 150; from the lower half the y speeds are
    // mirrored.
    if (!follower || w[kLeader] != 0) {
        if (c == 0) {
            w[kSpeedX] = -3;
            w[kSpeedY] = self->m_y < 241 ? 3 : -3;
        }
        if (c == 75) {
            w[kSpeedX] = -1;
            w[kSpeedY] = WrapMul(-4, w[kSpeedY]) / 3;
        }
        if (c == 120 && follower) e.FireAtPlayer(0);
        if (c == 150) {
            w[kSpeedX] = 4;
            w[kSpeedY] = WrapNeg(w[kSpeedY] / 4);
        }
    } else if (c == 370) {
        e.FireAtPlayer(WrapAdd(e.m_shotValue, 128));
    }
    w[kClock] = WrapAdd(c, 1);
    self->m_x = WrapAdd(self->m_x, w[kSpeedX]);
    self->m_y = WrapAdd(self->m_y, w[kSpeedY]);
    PlaceSprite(*self);
    // Until clock 330 the snake may leave the screen and come back.
    return self->IsSpriteOnScreen() || w[kClock] < 330;
}

bool UpdateDrifter(CGameObject* self) {
    if (self->m_life == 0) return false;
    const i32 n = self->m_work[0];
    // A positive count makes this one a seed: it scatters that many drifters over x 664 to 1943
    // and ends. They get param 0, which keeps them from seeding in turn.
    if (n > 0) {
        for (i32 k = 0; k < n; ++k) {
            const i32 r1 = NextRandom();
            const i32 r2 = NextRandom();
            AddEnemy(WrapAdd(664, r1 % 1280), r2 % 480, kEnemyShipSeekingDrifter, 0);
        }
        return false;
    }
    self->m_x = WrapSub(self->m_x, 6);
    if (self->m_x < 665) {
        // Closes about 1/64 of the height difference a frame. A difference of 100 gives 2 pixels;
        // from -31 to 32 the step is 0, so it does not home exactly.
        self->m_y = WrapAdd(self->m_y, Sar(WrapAdd(WrapSub(theWorld.m_playerY, self->m_y), 31), 6));
    }
    PlaceSprite(*self);
    return self->m_x >= -24;
}

bool UpdateCarrierShip(CGameObject* self) {
    if (self->m_life == 0) return false;
    i32* w = self->m_work;
    // A timetable in frames: 128 pixels in during the first 16, a dasher sent in from the left
    // edge at 192, then back out from 256. It ends by the clock at 275, without testing its
    // position.
    switch (w[0]) {
        case 16:
            w[1] = 0;
            break;
        case 192:
            AddEnemy(-24, self->m_y, kEnemyDasher);
            break;
        case 256:
            w[1] = 8;
            break;
        case 275:
            return false;
        default:
            break;
    }
    w[0] = WrapAdd(w[0], 1);
    self->m_x = WrapAdd(self->m_x, w[1]);
    PlaceSprite(*self);
    return true;
}

bool UpdateDasher(CGameObject* self) {
    using namespace dasher;
    if (self->m_life == 0) return false;
    CEnemy& e = AsEnemy(self);
    i32* w = self->m_work;
    const i32 a = w[kAge];
    // The speed falls from 1280 to 0 in 40 frames, which carries it about 97 pixels: one entering
    // at x -24 stops at 73.
    if (a < 40) w[kSpeedX] = WrapSub(w[kSpeedX], 32);
    if (a == 180) e.FireTwinAtPlayer(WrapNeg(e.m_shotValue));
    if (a == 210) e.FireAtPlayer(0);
    // Aims once at the ship's position; the dash then keeps this velocity until it is off the
    // screen.
    if (a == 240) {
        const i32 dx = WrapSub(theWorld.m_playerX, self->m_x);
        const i32 dy = WrapSub(theWorld.m_playerY, self->m_y);
        const i32 k = InverseLength(dx, dy) / 3;
        w[kSpeedX] = WrapMul(dx, k);
        w[kSpeedY] = WrapMul(dy, k);
    }
    w[kAge] = WrapAdd(a, 1);
    w[kX256] = WrapAdd(w[kX256], w[kSpeedX]);
    w[kY256] = WrapAdd(w[kY256], w[kSpeedY]);
    self->m_x = Sar(w[kX256], 8);
    self->m_y = Sar(w[kY256], 8);
    PlaceSprite(*self);
    return self->IsOnScreen(24);
}

// Each hop takes 95 frames. The vertical speed runs from -47 to 47 in 1/8 pixel and sums to 0, so
// the hopper lands at y 456 again after a peak of 141 pixels. Hops alternate between 6 pixels a
// frame left and 4 right, a net drift to the left, and it shoots at the top of the rightward ones.
bool UpdateHopper(CGameObject* self) {
    if (self->m_life == 0) return false;
    i32* w = self->m_work;
    w[1] = WrapAdd(w[1], 1);
    if (w[1] == 0 && w[0] > 0) AsEnemy(self).FireTwinAtPlayer(0);
    if (w[1] == 48) {
        // Restarts at -47 and not -48 because this frame's move still follows with the new value.
        w[1] = -47;
        w[0] = w[0] == -6 ? 4 : -6;
    }
    w[2] = WrapAdd(w[2], w[1]);
    self->m_y = WrapAdd(Sar(w[2], 3), 456);
    self->m_x = WrapAdd(self->m_x, w[0]);
    PlaceSprite(*self);
    return self->m_x >= -23;
}

bool UpdateEscortLeader(CGameObject* self) {
    if (self->m_life == 0) return false;
    i32* w = self->m_work;  // 0 age, 1 x speed (1/2 px), 2 y speed (1/16 px)
    const i32 age = w[0];
    // The handle ties the escort to this leader, and age 0 makes it happen once.
    if (age == 0) AddEnemy(self->m_x, self->m_y, kEnemyEscort, self->Handle());
    if (w[1] != 0) w[1] = WrapAdd(w[1], 1);
    if (age == 480) w[1] = 1;
    if ((age & 127) == 31) AsEnemy(self).FireAtPlayer(0);
    // The pull is always toward the middle of the screen, so the leader swings up and down around
    // y 241.
    w[2] = WrapAdd(w[2], self->m_y < 241 ? 1 : -1);
    self->m_x = WrapAdd(self->m_x, Sar(w[1], 1));
    self->m_y = WrapAdd(self->m_y, Sar(w[2], 4));
    w[0] = WrapAdd(age, 1);
    PlaceSprite(*self);
    // The first step is 15 pixels left, so a spawn at x 679 or beyond would end it on its first
    // frame.
    return self->m_x < 664;
}

bool UpdateEscort(CGameObject* self) {
    if (self->m_life == 0) return false;
    i32* w = self->m_work;
    const CGameObject* leader = w[0] != 0 ? ResolveAs<CEnemy>(static_cast<u32>(w[0])) : nullptr;
    if (leader != nullptr && leader->m_alive != 0) {
        const auto ease = [](i32 own, i32 lead, i32 ship) {
            // Aims a quarter of the way from the leader to the ship and covers an eighth of the
            // remaining distance. With the leader at 400, the ship at 200 and the escort at 430,
            // the target is 350 and the escort moves to 420.
            const i32 target = WrapAdd(Sar(WrapSub(ship, lead), 2), lead);
            return WrapAdd(own, Sar(WrapAdd(WrapSub(target, own), 4), 3));
        };
        self->m_x = ease(self->m_x, leader->m_x, theWorld.m_playerX);
        self->m_y = ease(self->m_y, leader->m_y, theWorld.m_playerY);
    } else {
        // Forgetting the handle makes the loss final; from then on it flies straight left.
        w[0] = 0;
        self->m_x = WrapSub(self->m_x, 8);
    }
    PlaceSprite(*self);
    return self->IsOnScreen(24);
}

// The hulk tests its life after moving: its chunks appear at the moved position.
bool UpdateSplitHulk(CGameObject* self) {
    i32* w = self->m_work;
    self->m_x = WrapSub(self->m_x, 5);
    w[0] = WrapAdd(w[0], w[1]);
    self->m_y = Sar(w[0], 7);
    PlaceSprite(*self);
    if (self->m_life == 0) {
        const i32 x = self->m_x;
        const i32 y = self->m_y;
        AddEnemyWith(WrapSub(x, 24), WrapAdd(y, 24), kEnemySplitChunk, POINT{1, 0});
        AddEnemyWith(WrapSub(x, 24), WrapSub(y, 24), kEnemySplitChunk, POINT{1, -2});
        AddEnemyWith(WrapAdd(x, 24), y, kEnemySplitChunk, POINT{0, -1});
        return false;
    }
    return self->m_x >= -71;
}

namespace {

// Shared by chunk and shard: x moves at a constant speed while y accelerates by 2/16 pixel a
// frame. Adding the speed plus 1 uses the mean of the old and new speed: from rest the steps are
// 1, 3, 5. The cap limits the fall to 4 pixels a frame for a chunk (64) and 3 for a shard (48).
void Fall(CGameObject& e, i32 cap) {
    i32* w = e.m_work;
    e.m_x = WrapAdd(e.m_x, w[0]);
    const i32 grow = WrapAdd(w[1], 1);
    w[2] = WrapAdd(w[2], grow < cap ? grow : cap);
    w[1] = WrapAdd(w[1], w[1] < cap ? 2 : 1);
    e.m_y = Sar(w[2], 4);
    PlaceSprite(e);
}

}  // namespace

// The chunk tests its life after falling: its shards appear at the moved position.
bool UpdateSplitChunk(CGameObject* self) {
    Fall(*self, 64);
    if (self->m_life == 0) {
        const i32 x = self->m_x;
        const i32 y = self->m_y;
        AddEnemyWith(WrapSub(x, 24), WrapSub(y, 24), kEnemySplitShard, POINT{1, -1});
        AddEnemyWith(WrapSub(x, 24), WrapAdd(y, 24), kEnemySplitShard, POINT{1, 0});
        AddEnemyWith(WrapAdd(x, 24), WrapSub(y, 24), kEnemySplitShard, POINT{2, -2});
        AddEnemyWith(WrapAdd(x, 24), WrapAdd(y, 24), kEnemySplitShard, POINT{2, 1});
        return false;
    }
    return self->IsOnScreen(48);
}

bool UpdateSplitShard(CGameObject* self) {
    if (self->m_life == 0) return false;
    Fall(*self, 48);
    return self->IsOnScreen(24);
}

bool UpdateBalloon(CGameObject* self) {
    using namespace balloon;
    if (self->m_life == 0) return false;
    i32* w = self->m_work;
    // Drifts at 2 pixels a frame while untouched and at 5 after the first hit or growth, since its
    // life never returns to 193.
    const i32 step = self->m_life == 193 ? 2 : 5;
    self->m_x = WrapSub(self->m_x, step);
    Sprite* s = self->m_sprite;
    if (s != nullptr) s->destX = WrapSub(s->destX, step);
    // Nothing more happens until it is hit or passes x 120. Left of 120 this test fails every
    // frame, so an untouched balloon grows on three successive frames and bursts on the fourth.
    if (self->m_x >= 120 && self->m_life == w[kMark]) return true;
    if (w[kGrowth] >= 96) {
        PlayEffectSound(4, PanOf(self->m_x));
        // Eight shots, one every 45 degrees.
        for (i32 a = 0; a < 3600; a += 450) {
            AsEnemy(self).FireInDirection(CosTenths(a), SinTenths(a), 0);
        }
        return false;
    }
    // Growth resets the life to the next mark, 129, 65 and then 1, however much the hit took. A
    // hit that brings the life to 0 ends the balloon at the top of the routine, without a burst.
    w[kMark] = WrapSub(w[kMark], 64);
    self->m_life = w[kMark];
    self->m_size = WrapAdd(self->m_size, 10);
    if (s != nullptr) {
        // Cells of growing size lie below one another: the top moves down by the old height and
        // the bottom by 20 more. Size and sprite both shift by 10, which keeps the balloon
        // centred.
        AdjustRect(&s->src, 0, w[kGrowth], 20, WrapAdd(w[kGrowth], 20));
        s->destX = WrapSub(s->destX, 10);
        s->destY = WrapSub(s->destY, 10);
    }
    w[kGrowth] = WrapAdd(w[kGrowth], 20);
    return true;
}

bool UpdateBlinker(CGameObject* self) {
    using namespace blinker;
    if (self->m_life == 0) return false;
    i32* w = self->m_work;
    w[kClock] = WrapAdd(w[kClock], 1);
    const i32 t = w[kClock];
    // Zero speed on both axes is what marks standing; no separate state is kept. A hop whose two
    // speeds both truncate to 0 therefore becomes another stand on the spot.
    if (w[kSpeedX] == 0 && w[kSpeedY] == 0) {
        // Eight cells forward up to t 31 and eight back up to 63, so the sprite is at its first
        // cell again before the next hop.
        if ((t & 3) == 3) MoveCell(*self, t <= 31 ? 48 : -48);
        if (t == 15) self->m_hittable = 1;
        if (t == 31) AsEnemy(self).FireAtPlayer(0);
        if (t == 47) self->m_hittable = 0;
        if (t == 63) {
            const i32 r1 = NextRandom();
            const i32 r2 = NextRandom();
            w[kSpeedX] = HopSpeed(r1, 320, 320, self->m_x);
            w[kSpeedY] = HopSpeed(r2, 400, 40, self->m_y);
            w[kClock] = 0;
            w[kHops] = WrapAdd(w[kHops], 1);
            // The sixth hop goes right at 16 pixels a frame, enough to carry it off the screen
            // before the flight time runs out.
            if (w[kHops] >= 6) w[kSpeedX] = 16;
        }
    } else if (t == 80) {
        w[kSpeedX] = 0;
        w[kSpeedY] = 0;
        w[kClock] = 0;
    }
    self->m_x = WrapAdd(self->m_x, w[kSpeedX]);
    self->m_y = WrapAdd(self->m_y, w[kSpeedY]);
    PlaceSprite(*self);
    return self->m_x < 665;
}

bool UpdateStrafer(CGameObject* self) {
    using namespace strafer;
    if (self->m_life == 0) return false;
    i32* w = self->m_work;
    w[kAge] = WrapAdd(w[kAge], 1);
    const i32 a = w[kAge];
    const i32 dir = w[kDir];
    // After 19 frames of entry at 8 pixels each it stops dead and sweeps vertically, slowing by a
    // quarter pixel a frame.
    if (a == 20) {
        w[kSpeedX] = 0;
        w[kSpeedY] = WrapMul(40, dir);
    }
    if (a >= 21 && a <= 59) {
        w[kSpeedY] = WrapSub(w[kSpeedY], dir);
        w[kShots] = WrapAdd(w[kShots], 1);
        // The count runs from 1 to 39 during the sweep, giving six shots, the first at age 26 and
        // the last at 56.
        if (w[kShots] % 6 == 0) AsEnemy(self).FireAtPlayer(0);
    }
    if (a == 60) w[kSpeedY] = WrapMul(-40, dir);
    // The sweep reverses from full speed while the x speed builds up without limit, curving it out
    // to the right.
    if (a >= 61) {
        w[kSpeedY] = WrapAdd(w[kSpeedY], dir);
        w[kSpeedX] = WrapAdd(w[kSpeedX], 1);
    }
    self->m_x = WrapAdd(self->m_x, Sar(w[kSpeedX], 2));
    self->m_y = WrapAdd(self->m_y, Sar(w[kSpeedY], 2));
    PlaceSprite(*self);
    return self->m_x <= 664;
}

// Runs its circuit and shot first, then turns a destroyed runner into a wreck.
bool UpdateCircuitRunner(CGameObject* self) {
    i32* w = self->m_work;
    const i32 t = w[0];
    // The first circle, around (320, 240). The angle starts at 19 * 56 - 614 = 450 tenths, where
    // the circle runs down and left like the straight entry before it, so the path joins without a
    // corner.
    if (t >= 56 && t < 292) {
        const i32 a = WrapSub(WrapMul(19, t), 614);
        self->m_x = WrapAdd(Sar(WrapAdd(WrapMul(CosTenths(a), 170), 127), 8), 320);
        self->m_y = WrapAdd(Sar(WrapAdd(WrapMul(SinTenths(a), 170), 127), 8), 240);
    } else if (t == 370) {
        self->m_x = 56;
        self->m_y = -24;
    } else if (t >= 436 && t < 554) {
        // The second circle, around (220, 340), starts at -450 tenths, where it runs down and
        // right like the second entry. It ends near 2240 tenths, heading up and right, which the
        // last straight leg continues.
        const i32 a = WrapSub(WrapMul(23, t), 10478);
        self->m_x = WrapAdd(Sar(WrapAdd(WrapMul(CosTenths(a), 141), 127), 8), 220);
        self->m_y = WrapAdd(Sar(WrapAdd(WrapMul(SinTenths(a), 141), 127), 8), 340);
    } else {
        const i32 dx = t < 370 ? -4 : 4;
        const i32 dy = (t < 56 || (t >= 370 && t < 554)) ? 4 : -4;
        self->m_x = WrapAdd(self->m_x, dx);
        self->m_y = WrapAdd(self->m_y, dy);
    }
    // As unsigned, a life of -1 is huge, so only a runner worn down to 10 or less shoots, and a
    // wreck never does.
    if (t == 200 && self->m_typeId == kEnemyCircuitRunner && static_cast<u32>(self->m_life) <= 10) {
        AsEnemy(self).FireAtPlayer(0);
    }
    if (self->m_life == 0) {
        MoveCell(*self, 48);
        self->m_life = -1;
        self->m_hittable = 1;
    } else if (static_cast<u32>(self->m_life) > 20) {
        self->m_life = -1;
    }
    w[0] = WrapAdd(t, 1);
    PlaceSprite(*self);
    return self->m_y >= -24;
}

bool UpdateDemoTarget(CGameObject* self) {
    using namespace demo;
    // Any change of life ends it, so one hit of any strength is enough. The option is read anew
    // each frame; changing it in flight ends the target too.
    if (self->m_life != WrapAdd(Character(), 1)) return false;
    i32* w = self->m_work;
    const i32 t = w[kAge];
    const i32 dir = w[kDir];
    if (t >= 61 && t <= 130) {
        // Distance in frames from the middle of the turn at 95. The x speed eases from -64 to 0
        // and back while the y speed swells to 70 and fades, moving it about 153 pixels toward the
        // other half.
        const i32 d = Abs(WrapSub(t, 95));
        const i32 twice = WrapMul(2, d);
        w[kSpeedX] = WrapNeg(twice < 64 ? twice : 64);
        w[kSpeedY] = WrapMul(WrapMul(WrapSub(d, 35), 2), dir);
    }
    if (t >= 171) {
        // Speeds up by 1/8 pixel a frame from 4 pixels left to 6 right, which takes 80 frames.
        if (w[kSpeedX] < 96) w[kSpeedX] = WrapAdd(w[kSpeedX], 2);
        if (w[kSpeedX] > 96) w[kSpeedX] = 96;
        if (t <= 240) {
            const i32 d = Abs(WrapSub(t, 205));
            // The mirror of the first shift, with the opposite sign and the same sum, so it
            // returns to the height it entered at.
            w[kSpeedY] = WrapMul(WrapMul(WrapSub(35, d), 2), dir);
        }
    }
    w[kAge] = WrapAdd(t, 1);
    w[kX16] = WrapAdd(w[kX16], w[kSpeedX]);
    w[kY16] = WrapAdd(w[kY16], w[kSpeedY]);
    self->m_x = Sar(w[kX16], 4);
    self->m_y = Sar(w[kY16], 4);
    PlaceSprite(*self);
    return self->m_x < 664;
}
