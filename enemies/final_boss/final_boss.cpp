// The final boss and its three parts. The boss stands before its parts in
// the enemy list, so a part reads the boss's phase and frame count of the
// same frame; each part keeps its rebuild timer in the boss's w3. The clock
// counts frames and is rewound at 9950 to 8573, in step with the looping
// song; it never reads the music position. Random draws happen in the
// order written, one per statement.
//
// Where life 0 is tested: the boss (beaten at 40000 or less, unsigned) and
// its parts after their own work, as their steps are written; shrapnel
// first.
#include "enemies/final_boss/final_boss.h"

#include <algorithm>

#include "enemies/shot_family31.h"
#include "enemies/shot_family32.h"
#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/tasks/stage_controllers.h"
#include "flow/tasks/task_family61.h"
#include "player/player_shots.h"
#include "world/effects/effect_family4a.h"
#include "world/objects/object_handles.h"

namespace {

using namespace finalboss;
using namespace finalpart;

// The cast is unchecked: it holds only for objects whose update routine was set by the enemy
// set-up below.
CEnemy& AsEnemy(CGameObject* self) { return *static_cast<CEnemy*>(self); }

// Handles are kept in signed work words, and 0 stands for none. The caller must be ready for
// nullptr, as UpdatePart is when its boss has gone.
CEnemy* EnemyOf(i32 handle) {
    return handle != 0 ? ResolveAs<CEnemy>(static_cast<u32>(handle)) : nullptr;
}

// Right and bottom are exclusive. The offset is subtracted, so it is the distance from the
// sprite's top left corner to the enemy's own point: the boss at x 300 with dx 136 is drawn from x
// 164.
void SetCell(CEnemy& e, i32 slot, i32 left, i32 top, i32 right, i32 bottom, i32 dx, i32 dy,
             bool visible) {
    if (Sprite* s = e.m_sprite) {
        s->slot = slot;
        MakeRect(&s->src, left, top, right, bottom);
        s->destX = WrapSub(e.m_x, dx);
        s->destY = WrapSub(e.m_y, dy);
        s->visible = visible ? 1 : 0;
    }
}

// Moves the sprite but leaves its cell and visibility alone. It has to run after the frame's last
// change of m_x and m_y, or the picture trails the object by a frame.
void PlaceSprite(CGameObject& e, i32 dx, i32 dy) {
    if (Sprite* s = e.m_sprite) {
        s->destX = WrapSub(e.m_x, dx);
        s->destY = WrapSub(e.m_y, dy);
    }
}

void AddTask(i32 x, i32 y, TypeId kind, u32 param) {
    theWorld.m_taskList.Add(MakeSpawnRecord(x, y, kind, param));
}

// ---- the parts ----

struct PartKind {
    TypeId kind;
    i32 dx;  // base place from the boss
    i32 dy;
    i32 spriteX;  // sprite offset from m_x, m_y
    i32 spriteY;
    // Added to the enemy shot list at the place where the part was lost.
    TypeId item;
    // Only a starting value, with y 0: the replacement's first update takes its place from the
    // boss.
    i32 rebuildX;  // where its replacement is added
};

constexpr PartKind kPartKinds[3] = {
    {kEnemyFinalBossUpper, -140, -110, 44, 50, kItemGun3, 0},
    {kEnemyFinalBossGun, -144, -40, 80, 80, kItemSpeed, 480},
    {kEnemyFinalBossLower, -144, 90, 40, 200, kItemGun2, 480},
};

// These indexes select both the row of kPartKinds and the 9-bit field in the boss's kParts word,
// so the table, the timers and the constants must keep one order.
constexpr int kUpper = 0;
constexpr int kGun = 1;
constexpr int kLower = 2;

// Replaces one 9-bit field and keeps the other two timers and the loop count in the top bits. For
// the gun, i = 1, the mask is 0x3fe00 and a timer of 480 is stored as 480 << 9. A t above 511
// would lose its high bits.
i32 WithPartTimer(i32 parts, int i, i32 t) {
    const u32 mask = 0x1ffu << (9 * i);
    return static_cast<i32>((static_cast<u32>(parts) & ~mask) |
                            ((static_cast<u32>(t) & 0x1ffu) << (9 * i)));
}

// There is no separate flag for a lost part: a timer of 0 means present, and any other value means
// that a replacement is still being rebuilt.
bool PartPresent(const CGameObject& boss, int i) { return PartTimer(boss.m_work[kParts], i) == 0; }

// The direction pairs of phase 11's beam heads.
constexpr POINT kBeamPairs[7] = {{12, -5}, {5, 0}, {12, 5}, {5, 5}, {5, 12}, {0, 5}, {-5, 12}};

// The pairs are written for a ship to the right and below, and each axis is mirrored on its own
// when the ship is not on that side. With the ship to the left and above, {12, -5} becomes {-12,
// 5}.
void SevenBeamHeads(const CEnemy& e) {
    for (const POINT& pair : kBeamPairs) {
        // A copy, because the signs change per shot while the table is constant. The record is
        // given a pointer to it, which is good only within this pass of the loop.
        POINT d = pair;
        if (e.m_x >= theWorld.m_playerX) d.x = WrapNeg(d.x);
        if (e.m_y >= theWorld.m_playerY) d.y = WrapNeg(d.y);
        theWorld.m_enemyShotList.Add(MakeSpawnRecord(e.m_x, e.m_y, kBulletBeamHead, &d));
    }
}

void FireAndOpposite(CEnemy& e, i32 dx, i32 dy, i32 v) {
    e.FireInDirection(dx, dy, v);
    e.FireInDirection(WrapNeg(dx), WrapNeg(dy), v);
}

// The aim of phase 12: about six 1/16 pixels a frame toward the ship.
void StoreAim(CEnemy& e) {
    const i32 dx = WrapSub(theWorld.m_playerX, e.m_x);
    const i32 dy = WrapSub(theWorld.m_playerY, e.m_y);
    const i32 k = InverseLength(dx, dy);
    e.m_work[kAimX] = Sar(WrapMul(WrapMul(k, dx), 6), 12);
    e.m_work[kAimY] = Sar(WrapMul(WrapMul(k, dy), 6), 12);
}

// The fan of phase 5: the eighth pair repeats the second.
constexpr POINT kFanPairs[8] = {{100, 0}, {98, 20}, {92, 38}, {83, 56},
                                {71, 71}, {56, 83}, {38, 92}, {98, 20}};

// Fires four pairs a call, the even ones in the first 80 of each 160 frames and the odd ones in
// the next 80. Each pair goes out once with dy and once with its negative, so a call makes eight
// shots.
void Fan(CEnemy& e, i32 f) {
    const int first = f % 160 < 80 ? 0 : 1;
    for (int n = first; n < 8; n += 2) {
        i32 dx = kFanPairs[n].x;
        const i32 dy = kFanPairs[n].y;
        // Together with the negation in the two calls below, this turns the fan to the ship's
        // side: to the right when the ship is further right, otherwise to the left.
        if (e.m_x < theWorld.m_playerX) dx = WrapNeg(dx);
        e.FireInDirection(WrapNeg(dx), dy, -512);
        e.FireInDirection(WrapNeg(dx), WrapNeg(dy), -512);
    }
}

// Eighteen angles from 180 down to 10 degrees, each with its opposite, make a closed ring of 36
// shots, 10 degrees apart, with no direction fired twice.
void RingVolley(CEnemy& e) {
    for (i32 a = 1800; a >= 100; a -= 100)
        FireAndOpposite(e, Sar(CosTenths(a), 2), Sar(SinTenths(a), 2), 448);
}

// One aimed shot every fourth frame, with the value climbing by 256: f 0 gives 256, f 4 gives 512
// and f 20 gives 1536, where it stays.
void TenthPhaseShot(CEnemy& e, i32 f) {
    if ((f & 3) == 0) e.FireAtPlayer(f < 24 ? 256 * ((f >> 2) + 1) : 1536);
}

// The parameter is the fifth of phase 2. That phase counts f up to 360, so it reaches 360 / 80 = 4
// at most, the highest number the shrapnel set-up accepts.
void AddShrapnel(const CEnemy& e, i32 f) {
    theWorld.m_enemyList.Add(
        MakeSpawnRecord(e.m_x, e.m_y, kEnemyShrapnel, static_cast<u32>(f / 80)));
}

// The gun's aim in phase 6 from a point, swaying with the frame count.
i32 SwayingAim(const CEnemy& e, i32 x, i32 y, i32 f) {
    // The lunge offset is kept in 1/64 pixel, hence the shift by 6. It is taken off the ship's
    // place before the given point is.
    const i32 ax = WrapSub(WrapSub(theWorld.m_playerX, Sar(e.m_work[kAimX], 6)), x);
    const i32 ay = WrapSub(WrapSub(theWorld.m_playerY, Sar(e.m_work[kAimY], 6)), y);
    // The sway moves on 18 degrees every two frames, so it repeats after 20 steps, or 40 frames.
    return WrapAdd(static_cast<i32>(AngleOf(ay, ax)),
                   WrapMul(3, SinTenths(WrapMul(Sar(f - 30, 1), 180))));
}

// Called by UpdatePart only for a present part, with f at 0 or above and no cease-fire running.
// The phase and f are the boss's, so the three parts fire in step. A part without a share in the
// phase does nothing, and phases 7 and 14 to 17 have no attack here.
void Attack(CEnemy& e, int part, i32 phase, i32 f) {
    switch (phase) {
        case 1:
            if ((f & 63) != 0) return;
            if (part == kGun) {
                // Six angles 30 degrees apart, each with its opposite, give 12 shots. Every second
                // volley starts at 15 degrees and so fills the gaps of the one before.
                for (i32 a = (f & 64) != 0 ? 150 : 0; a < 1800; a += 300) {
                    FireAndOpposite(e, Sar(CosTenths(a), 5), Sar(SinTenths(a), 5), 704);
                }
            } else {
                theWorld.m_enemyShotList.Add(MakeSpawnRecord(e.m_x, e.m_y, kBulletBeamHead, 0u));
            }
            return;
        case 2:
            // Upper and lower are four frames out of step, so with both present one piece is
            // thrown every fourth frame.
            if (part == kUpper && (f & 7) == 4) AddShrapnel(e, f);
            if (part == kLower && (f & 7) == 0) AddShrapnel(e, f);
            return;
        case 3:
            if (part != kGun || (f & 1) == 0) return;
            {
                // The angle advances 9 degrees a frame, but shots leave only on odd frames: each
                // burst is 18 degrees past the last, and the spray comes round after 40 frames.
                const i32 a = WrapSub(WrapMul(90, f), 1285);
                const i32 c = Sar(CosTenths(a), 3);
                const i32 s = Sar(SinTenths(a), 3);
                // Five shots share one start and one direction and differ only in their value, so
                // they draw apart along a line.
                for (i32 v = -384; v >= -896; v -= 128) {
                    e.FireFromInDirection(WrapAdd(e.m_x, c), WrapAdd(e.m_y, s), 2 * c, 2 * s, v);
                }
            }
            return;
        case 4:
            // Aimed at the screen edge on the ship's side but at the part's own height, so the
            // shot flies level and does not follow the ship vertically.
            if (f % 12 == 11) e.FireAltAtPoint(theWorld.m_playerX < e.m_x ? 0 : 639, e.m_y, -1024);
            return;
        case 5:
            // In each 80 frames the volleys fall on f 3, 7 up to 51, thirteen of them, and then
            // the parts pause.
            if (part != kGun && f % 80 < 54 && (f & 3) == 3) Fan(e, f);
            return;
        case 6:
            // The window lies within the stretch from f 30 to 209 in which GunMovement holds the
            // lunge offset still; it gives 45 shots, at f 31, 35 up to 207.
            if (part == kGun && f >= 31 && f < 210 && (f & 3) == 3) {
                // m_x and m_y hold the lunge already: the aim takes the offset twice.
                const i32 a = SwayingAim(e, e.m_x, e.m_y, f);
                const i32 c = Sar(CosTenths(a), 3);
                const i32 s = Sar(SinTenths(a), 3);
                e.FireFromInDirection(WrapAdd(e.m_x, c), WrapAdd(e.m_y, s), 2 * c, 2 * s, 640);
            }
            return;
        case 8:
            if ((f & 1) == 0 || part == kGun) return;
            {
                // The direction turns 3 degrees a frame. The lower part negates the sine, so the
                // two streams mirror each other about the horizontal.
                const i32 a = WrapMul(30 - f, 30);
                const i32 s = SinTenths(a);
                e.FireInDirection(CosTenths(a), part == kUpper ? s : WrapNeg(s), -3584);
            }
            return;
        case 9:
            if (part != kGun || (f & 31) != 0) return;
            for (i32 k = 0; k < 16; ++k) {
                // Sixteen directions 5.6 degrees apart span 84 degrees, and the opposites repeat
                // the span on the other side. Each volley is turned 75 degrees from the one
                // before.
                const i32 a = WrapAdd(WrapMul(750, f >> 5), 56 * k);
                FireAndOpposite(e, Sar(CosTenths(a), 2), Sar(SinTenths(a), 2), -576);
            }
            return;
        case 10:
            TenthPhaseShot(e, f);
            return;
        case 11:
            if (part == kUpper && f == 0) SevenBeamHeads(e);
            if (part == kLower && f == 120) SevenBeamHeads(e);
            if (part == kGun && (f & 31) == 0) {
                e.FireAtPlayer(768);
                e.FireTwinAtPlayer(768);
            }
            return;
        case 12: {
            // Read before StoreAim can run, so a frame that stores a new aim does not fire along
            // the old one.
            const i32 w1 = e.m_work[kAimX];
            const i32 w2 = e.m_work[kAimY];
            if (part == kGun) {
                if (f == 0) {
                    StoreAim(e);
                } else if ((f & 3) == 0) {
                    // These combinations turn the stored aim without a sine table: the first two
                    // by 45 degrees to either side, the other two by about 14. No shot goes along
                    // the aim itself, which leaves a gap in the middle.
                    e.FireInDirection(w1 - w2, w1 + w2, -896);
                    e.FireInDirection(w1 + w2, w2 - w1, -896);
                    e.FireInDirection(4 * w1 - w2, w1 + 4 * w2, -896);
                    e.FireInDirection(w2 + 4 * w1, 4 * w2 - w1, -896);
                }
                return;
            }
            const i32 start = part == kUpper ? 60 : 120;
            if (f == start) {
                StoreAim(e);
            } else if (f > start && (f & 3) == 0) {
                // Here one shot follows the stored aim, with one about 27 degrees to either side
                // of it.
                e.FireInDirection(w1, w2, -896);
                e.FireInDirection(2 * w1 - w2, w1 + 2 * w2, -896);
                e.FireInDirection(w2 + 2 * w1, 2 * w2 - w1, -896);
            }
            return;
        }
        case 13:
            if ((f & 31) == 0) RingVolley(e);
            return;
        default:
            return;
    }
}

// The gun's barrel in phases 3 and 6, and its lunge of phase 6 (only then
// is the offset in w1, w2 added to its place).
void GunMovement(CEnemy& e, i32 phase, i32 f, i32 baseX, i32 baseY) {
    i32* w = e.m_work;
    if (phase == 3) {
        // The turn is 18 degrees every two frames. From f 116 the angle is 0, early enough for
        // both picture cells to be redrawn straight before the phase ends.
        RotateGunPicture(e, f < 116 ? WrapMul(Sar(f, 1), 180) : 0);
        return;
    }
    if (phase != 6) return;
    // The direction toward the ship is fixed here once. The two aim words double as the running
    // offset and have to start from zero.
    if (f == 0) {
        const i32 dx = WrapSub(theWorld.m_playerX, baseX);
        const i32 dy = WrapSub(theWorld.m_playerY, baseY);
        const i32 k = InverseLength(dx, dy);
        w[kAimX] = 0;
        w[kAimY] = 0;
        w[kLungeX] = Sar(WrapMul(k, dx), 7);
        w[kLungeY] = Sar(WrapMul(k, dy), 7);
    } else if (f < 30) {
        // The step grows with f, so the gun accelerates: by f 29 the offset is 1 + 2 + ... + 29 =
        // 435 times the lunge word.
        w[kAimX] = WrapAdd(w[kAimX], WrapMul(w[kLungeX], f));
        w[kAimY] = WrapAdd(w[kAimY], WrapMul(w[kLungeY], f));
    } else if (f < 210) {
        RotateGunPicture(e, WrapAdd(SwayingAim(e, baseX, baseY, f), 1375));
    } else if (f < 240) {
        // The steps run 0, -1 up to -29 times the lunge word and sum to -435, so the gun is back
        // at its base exactly on f 239. Both ranges must keep the same length for that.
        w[kAimX] = WrapAdd(w[kAimX], WrapMul(w[kLungeX], 210 - f));
        w[kAimY] = WrapAdd(w[kAimY], WrapMul(w[kLungeY], 210 - f));
        // Four calls, f 210 to 213, because a new angle needs two half draws for each of the two
        // cells.
        if (f < 214) RotateGunPicture(e, 0);
    }
    // Added to the base that UpdatePart takes from the boss afresh each frame, so the offset does
    // not pile up in m_x and m_y.
    e.m_x = WrapAdd(baseX, Sar(w[kAimX], 6));
    e.m_y = WrapAdd(baseY, Sar(w[kAimY], 6));
}

void PartMovement(CEnemy& e, int part, const CGameObject& boss, i32 phase, i32 f) {
    if (phase == 4) {
        if (part == kGun) {
            // The swing runs 4 degrees a frame, a cycle of 90 frames. The start angles of -9.5, 27
            // and -22 degrees have sines in proportion to the base heights of 40, 110 and 90
            // pixels, so a change of one in kPartKinds calls for a new angle here.
            const i32 s = SinTenths(WrapSub(WrapMul(40, f), 95));
            e.m_y = WrapAdd(WrapSub(boss.m_y, Sar(s, 4)), s);
        } else {
            const i32 s = SinTenths(part == kUpper ? WrapAdd(WrapMul(40, f), 270)
                                                   : WrapSub(WrapMul(40, f), 220));
            e.m_y = WrapSub(WrapAdd(boss.m_y, Sar(s, 4)), s);
        }
    } else if (phase == 14) {
        // The gun adds its emitters at f 0, 43 and 85, the lower part 60 frames later and the
        // upper part 120 later. Because this runs from PartMovement and not from Attack, the
        // cease-fire does not hold it back.
        const i32 first = part == kUpper ? 120 : part == kGun ? 0 : 60;
        for (i32 k : {0, 43, 85}) {
            if (f == first + k) {
                theWorld.m_enemyShotList.Add(MakeSpawnRecord(k, 0, kItemRingEmitter, e.Handle()));
            }
        }
    }
    if (part == kGun) GunMovement(e, phase, f, e.m_x, e.m_y);
}

// Works from the boss's words of the same frame: base place first, then the rebuild timer, then
// movement, attack and the test for loss. While the timer runs it returns early, so a replacement
// neither attacks nor makes the phase's moves.
bool UpdatePart(CGameObject* self, int part) {
    CEnemy& e = AsEnemy(self);
    const PartKind& kind = kPartKinds[part];
    CEnemy* boss = EnemyOf(e.m_work[kBoss]);
    if (boss != nullptr) {
        e.m_x = WrapAdd(boss->m_x, kind.dx);
        e.m_y = WrapAdd(boss->m_y, kind.dy);
        i32 t = PartTimer(boss->m_work[kParts], part);
        if (t != 0) {
            // Rebuilding: a part whose boss has gone ends with it, with no copy.
            if (boss->m_alive == 0) return false;
            if (e.m_sprite != nullptr) e.m_sprite->visible = t < 240 && (t & 1) != 0 ? 1 : 0;
            const bool active = boss->m_work[kFrames] >= 0 && boss->m_work[kPhase] < 7;
            // During an active phase from 0 to 6 the count stops at 1, so a part comes back only
            // in a pause of the boss. From phase 7 on it runs straight through.
            if (t != 1 || !active) t -= 1;
            boss->m_work[kParts] = WithPartTimer(boss->m_work[kParts], part, t);
            // A replacement shot down while it blinks stays out of the judge's
            // reach until it is rebuilt.
            e.m_hittable = t < 60 && e.m_life != 0 ? 1 : 0;
            PlaceSprite(e, kind.spriteX, kind.spriteY);
            return true;
        }
        const i32 f = boss->m_work[kFrames];
        const i32 phase = boss->m_work[kPhase];
        if (f >= 0) {
            PartMovement(e, part, *boss, phase, f);
            if (boss->m_work[kCeaseFire] == 0) Attack(e, part, phase, f);
        }
        if (e.m_sprite != nullptr) e.m_sprite->visible = 1;
        PlaceSprite(e, kind.spriteX, kind.spriteY);
        // Stands before the test for life 0, so even a part shot down to 0 in this frame is filled
        // up again and cannot be lost.
        if (phase >= 13) e.m_life = 100000;
        if (e.m_life == 0) {
            AddTask(e.m_x, e.m_y, kTaskExplosionBurst, 72u);
            theWorld.m_enemyList.Add(MakeSpawnRecord(kind.rebuildX, 0, kind.kind, boss->Handle()));
            theWorld.m_enemyShotList.Add(MakeSpawnRecord(e.m_x, e.m_y, kind.item));
            // The parts that stand later in the list read this in the same frame and already hold
            // their fire.
            boss->m_work[kCeaseFire] = 120;
            // Must be set before the replacement is first updated: the timer is what makes it
            // hidden and idle, and not a present part.
            boss->m_work[kParts] = WithPartTimer(boss->m_work[kParts], part, kPartRebuildFrames);
            return false;
        }
        if (boss->m_alive != 0) return true;
    }
    // Reached when the boss does not resolve or has ended in this frame. The effect carries the
    // part's handle.
    theWorld.m_effectList.Add(MakeSpawnRecord(e.m_x, e.m_y, kEffectFinalBossStill, e.Handle()));
    return false;
}

// ---- the boss ----

// Steps 1 to 4: the phase after this frame's tests.
i32 NextPhase(CEnemy& e) {
    i32* w = e.m_work;
    const i32 phase = w[kPhase];
    const i32 f = w[kFrames];
    switch (phase) {
        case 0: {
            const u32 self = e.Handle();
            for (TypeId kind : {kEnemyFinalBossUpper, kEnemyFinalBossGun, kEnemyFinalBossLower}) {
                theWorld.m_enemyList.Add(MakeSpawnRecord(0, 0, kind, self));
            }
            w[kPosition] = PackHalves(WrapMul(e.m_x, 32), WrapMul(e.m_y, 32));
            return 1;
        }
        case 7:
            e.m_life = 160000;  // held through the phase
            // An equality test that cannot be skipped: phase 7 starts with the clock between 9471
            // and 9950, and the rewind further down is out of its reach. Entered at 9950, the
            // clock stands at 9951 on the next frame.
            return w[kClock] == 9951 ? 8 : 7;
        case 16: {
            // The barrier drops with the ship, so the limit is a bound, not a mark.
            const i32 limit = theWorld.m_progress.Test(kProgBarrier) ? 600 : 300;
            return f >= limit ? 17 : 16;
        }
        case 17:
            return 17;  // it leaves by its own rule
        default:
            break;
    }
    i32 next = phase;
    // f is negative in a pause, so a phase can end only once it has run. Phase 6 leads back to 1,
    // and only the branch below leaves that loop.
    if (f >= kFinalBossPhaseFrames[phase]) next = phase == 6 ? 1 : phase + 1;
    if (w[kClock] > 9470 && next < 7) {
        // Asked only with f below 0, so no running attack is cut off. It comes before the rewind,
        // so at clock 9950 the turn to phase 7 wins.
        if ((e.m_life < 180000 || SongLoops(w[kParts]) >= 6) && f < 0) {
            AddTask(0, 0, kTaskMusicBarSync, 0u);
            return 7;
        }
        if (w[kClock] == kLoopEnd) {
            w[kClock] = kLoopStart;
            // The count has four bits, so it stops at 15 and does not wrap to 0, which would undo
            // the test for six loops.
            const i32 loops = std::min(SongLoops(w[kParts]) + 1, 15);
            w[kParts] = static_cast<i32>((static_cast<u32>(w[kParts]) & 0x0fffffffu) |
                                         (static_cast<u32>(loops) << 28));
        }
    }
    return next;
}

// Whether a phase may start after its pause: it waits for the parts it needs.
bool PartsReady(const CGameObject& boss, i32 phase) {
    switch (phase) {
        case 1:
        case 4:
            return PartPresent(boss, kUpper) || PartPresent(boss, kGun) ||
                   PartPresent(boss, kLower);
        case 2:
        case 5:
            return PartPresent(boss, kUpper) || PartPresent(boss, kLower);
        case 3:
        case 6:
            return PartPresent(boss, kGun);
        default:
            return true;
    }
}

}  // namespace

void InitEnemyFamily2A(CEnemy& e, const SpawnRecord& record) {
    i32* w = e.m_work;
    switch (e.m_typeId) {
        case kEnemyFinalBoss:
            e.m_update = &UpdateFinalBoss;
            e.m_size = 144;
            e.m_life = kStartLife;
            e.m_hittable = 1;
            SetCell(e, 2, 0, 0, 271, 319, 136, 160, true);
            return;
        case kEnemyFinalBossUpper:
        case kEnemyFinalBossGun:
        case kEnemyFinalBossLower: {
            e.m_update = e.m_typeId == kEnemyFinalBossUpper ? &UpdateFinalBossUpperPart
                         : e.m_typeId == kEnemyFinalBossGun ? &UpdateFinalBossGunPart
                                                            : &UpdateFinalBossLowerPart;
            e.m_size = 24;
            e.m_life = 1600;
            e.m_hittable = 1;
            w[kBoss] = record.SignedWord();
            if (e.m_typeId == kEnemyFinalBossUpper) {
                SetCell(e, 2, 272, 0, 367, 95, 44, 50, true);
            } else if (e.m_typeId == kEnemyFinalBossLower) {
                SetCell(e, 2, 368, 0, 479, 259, 40, 200, true);
            } else {
                SetCell(e, 2, 480, 0, 639, 159, 80, 80, true);
                // Four calls fill both cells, two halves each, and leave the upper one shown, the
                // same cell that was set just above.
                for (int n = 0; n < 4; ++n) RotateGunPicture(e, 0);
            }
            return;
        }
        case kEnemyShrapnel: {
            const u32 p = record.Word();
            if (p > 4) return;  // no kind of its own: ends at once
            e.m_typeId = kEnemyShrapnel + p;
            e.m_update = &UpdateShrapnel;
            e.m_size = 24;
            e.m_life = 10;
            e.m_hittable = 1;
            const i32 top = 192 + 48 * static_cast<i32>(p);
            SetCell(e, 3, 0, top, 47, top + 47, 24, 24, true);
            // The single random draw of a piece. Its low nine bits less 255 turn the aim by -25.5
            // to +25.6 degrees.
            const i32 spread = NextRandom();
            const i32 a =
                WrapSub(WrapAdd(static_cast<i32>(AngleOf(WrapSub(theWorld.m_playerY, e.m_y),
                                                         WrapSub(theWorld.m_playerX, e.m_x))),
                                spread & 511),
                        255);
            // The words are the frame count, the velocity in w1 and w2, and the place in w3 and
            // w4, both in 1/16 pixel, so slow flight keeps its fractions.
            w[0] = 0;
            w[1] = Sar(WrapMul(CosTenths(a), 3), 3);
            w[2] = Sar(WrapMul(SinTenths(a), 3), 3);
            w[3] = WrapMul(e.m_x, 16);
            w[4] = WrapMul(e.m_y, 16);
            return;
        }
        case kEnemyZoomInBoss:
            e.m_update = &UpdateZoomInBoss;
            e.m_size = 120;
            e.m_life = 16000;
            e.m_hittable = 0;
            SetCell(e, 2, 0, 0, 239, 239, 120, 120, false);
            return;
        default:
            return;
    }
}

void RotateGunPicture(CEnemy& gun, i32 angle) {
    // Bit 0 of the count picks the half of the block and bit 1 the cell to draw into, so a full
    // cycle takes four calls.
    i32& w = gun.m_work[kBarrelDraws];
    const bool odd = (w & 1) != 0;
    // The block's rows from v -56 to 38, half of them a call; right and bottom exclusive.
    const RECT block = odd ? RECT{-40, -8, 55, 39} : RECT{-40, -56, 55, -8};
    const POINT at{312, 152};
    const POINT pivot = (w & 2) != 0 ? POINT{560, 80} : POINT{560, 240};
    const bool drawn = theWorld.m_screen.DrawRotated(2, &block, &at, &pivot, angle);
    // Has to come before the source rectangle changes below: it still names the cell shown until
    // now, which must be empty before the barrel is drawn into it again.
    if (drawn && odd && gun.m_sprite != nullptr)
        theWorld.m_screen.FillRect(2, &gun.m_sprite->src, 0);
    // Counts even when nothing was drawn. The cell is chosen from the new value, so the shown one
    // changes only after an odd call, when the other is complete.
    w = WrapAdd(w, 1);
    if (Sprite* s = gun.m_sprite) {
        const i32 top = (w & 2) != 0 ? 160 : 0;
        MakeRect(&s->src, 480, top, 639, top + 159);
    }
}

// The order carries the timing: the phase is chosen from last frame's values, then clock, f and
// cease-fire move on, then come the phase's own acts, the drift and last the test for defeat.
// Returning false ends the boss, and its parts notice that later in the same frame.
bool UpdateFinalBoss(CGameObject* self) {
    CEnemy& e = AsEnemy(self);
    i32* w = e.m_work;
    const i32 before = w[kPhase];
    w[kPhase] = NextPhase(e);
    w[kClock] = WrapAdd(w[kClock], 1);
    const i32 phase = w[kPhase];
    if (phase != before) {
        // Phases up to 13 open with a pause of 120 frames, f -120 to -1; the later ones start at f
        // 0 at once.
        w[kFrames] = phase <= 13 ? -120 : 0;
    } else if (w[kFrames] != -1) {
        w[kFrames] = WrapAdd(w[kFrames], 1);
    } else if (PartsReady(e, phase)) {
        w[kFrames] = 0;
    }
    // Counted before the parts read it: a value of 120 set in one frame keeps them quiet for the
    // next 119, and they may fire again on the one after.
    if (w[kCeaseFire] != 0) w[kCeaseFire] = WrapSub(w[kCeaseFire], 1);
    const i32 f = w[kFrames];
    switch (phase) {
        case 14:
            if (f == 0) e.m_life = std::max(e.m_life, 156000);
            // The upper bound is the life given at f 0, so the first hit that leaves more than
            // 120000 opens it. Setting the life to 120000 puts it outside the range, and the item
            // drops only once.
            if (e.m_life > 120000 && e.m_life < 156000) {
                AddTask(e.m_x, e.m_y, kTaskExplosionBurst, 16u);
                theWorld.m_enemyShotList.Add(MakeSpawnRecord(e.m_x, e.m_y, kItemBarrier));
                e.m_life = 120000;
            }
            break;
        case 15:
            theWorld.m_progress.Set(kProgBarrierExtra);
            break;
        case 16:
            theWorld.m_progress.Clear(kProgBarrierExtra);
            if ((f & 1) == 0 && theWorld.m_progress.Test(kProgBarrier)) {
                const i32 x = theWorld.m_playerX;
                const i32 y = theWorld.m_playerY;
                theWorld.m_playerShotList.Add(
                    MakeSpawnRecord(x, y, kFinalWave, static_cast<u32>(f >> 1)));
                // Two waves on each even f, with different parameters: at f 16 they are 8 and 6.
                theWorld.m_playerShotList.Add(
                    MakeSpawnRecord(x, y, kFinalWave, static_cast<u32>((f >> 3) + 4)));
            }
            break;
        case 17:
            if (f == 0 && theWorld.m_playerList.Count() > 0) {
                AddTask(0, -255, kTaskBrightnessFade, static_cast<u32>(-4));
            } else if (e.m_x < -240) {
                return false;  // gone unbeaten
            }
            break;
        default:
            break;
    }
    i32 x32 = LowHalf(w[kPosition]);
    if (phase == 17) {
        // In 1/32 pixel, so the step is 2 pixels times f: at f 10 the boss moves 20 pixels in the
        // frame.
        x32 = WrapSub(x32, WrapMul(64, f));
    } else {
        // The goal is a quarter of the ship's x plus 480. An eighth of the distance, taken as 1/32
        // pixels, is 1/256 of it a frame, so 256 pixels away the boss moves one pixel. The shift
        // rounds down, so coming from the left it stops up to 7 pixels short.
        x32 = WrapAdd(x32, Sar(WrapAdd(WrapSub(Sar(theWorld.m_playerX, 2), e.m_x), 480), 3));
    }
    const i32 y32 = WrapAdd(HighHalf(w[kPosition]),
                            Sar(WrapAdd(WrapSub(Sar(theWorld.m_playerY, 1), e.m_y), 120), 3));
    w[kPosition] = PackHalves(x32, y32);
    // Read back from the packed word, so a place beyond 16 bits of 1/32 pixel wraps here as well.
    e.m_x = Sar(LowHalf(w[kPosition]), 5);
    e.m_y = Sar(HighHalf(w[kPosition]), 5);
    PlaceSprite(e, 136, 160);
    // Compared as unsigned: a negative life counts as very large and keeps the boss going, while 0
    // to 40000 is a defeat.
    if (AboveUnsigned(e.m_life, kBeatenLife)) return true;
    theWorld.m_effectList.Add(MakeSpawnRecord(e.m_x, e.m_y, kEffectFinalBossDeath, e.Handle()));
    theWorld.m_progress.Set(kProgFinalBossBeaten);
    theWorld.m_score.AddScore(1000000);
    return false;
}

bool UpdateFinalBossUpperPart(CGameObject* self) { return UpdatePart(self, kUpper); }
bool UpdateFinalBossGunPart(CGameObject* self) { return UpdatePart(self, kGun); }
bool UpdateFinalBossLowerPart(CGameObject* self) { return UpdatePart(self, kLower); }

bool UpdateShrapnel(CGameObject* self) {
    // Tested before the move, so a piece that was shot ends without flying on for another frame.
    if (self->m_life == 0) return false;
    i32* w = self->m_work;
    if (Sprite* s = self->m_sprite) {
        // Bit 2 of the count turns the direction every four frames: the left edge goes 48, 96,
        // 144, 192 and back to 0, then starts over.
        const i32 step = (w[0] & 4) == 0 ? 48 : -48;
        s->src.left = WrapAdd(s->src.left, step);
        s->src.right = WrapAdd(s->src.right, step);
    }
    w[3] = WrapAdd(w[3], w[1]);
    w[4] = WrapAdd(w[4], w[2]);
    self->m_x = Sar(w[3], 4);
    self->m_y = Sar(w[4], 4);
    w[0] = WrapAdd(w[0], 1);
    PlaceSprite(*self, 24, 24);
    return self->m_x >= -23 && self->m_x < 664 && self->m_y >= -23 && self->m_y < 504;
}
