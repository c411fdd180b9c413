// The tentacle boss of the first stage and its parts: two pods, the
// sixteen-segment tentacles they unroll, the gun arm and the homing missiles.
// The parts read the boss's state and its phase timer through its handle.
// Where a part's own order reads its parent before testing it, a parent
// that no longer resolves counts as gone at once. Random draws happen in
// the order written, one per statement.
#include "enemies/stage1/enemy_family23.h"
#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_list.h"
#include "world/objects/object_handles.h"

namespace {

using namespace boss23;

CEnemy& AsEnemy(CGameObject* self) { return *static_cast<CEnemy*>(self); }

// A handle of 0 stands for no parent and is not looked up. The result can be null for a parent
// that has gone, so callers test it before reading its slots.
CEnemy* EnemyOf(i32 handle) {
    return handle != 0 ? ResolveAs<CEnemy>(static_cast<u32>(handle)) : nullptr;
}

bool IsAlive(const CGameObject* o) { return o != nullptr && o->m_alive != 0; }

void PlaceSprite(CGameObject& e) {
    // The object's position is its middle; the sprite's corner lies m_size to the left of and
    // above it.
    if (Sprite* s = e.m_sprite) {
        s->destX = WrapSub(e.m_x, e.m_size);
        s->destY = WrapSub(e.m_y, e.m_size);
    }
}

// The low half counts frames and may start below zero as a delay; the high half holds the boss's
// round count.
i32 TimerOf(const CGameObject& boss) { return LowHalf(boss.m_work[kTimer]); }

// An explosion and n debris (two draws each, vy first) at the object.
void Burst(const CGameObject& e, int n) {
    theWorld.m_effectList.Add(MakeSpawnRecord(e.m_x, e.m_y, kEffectExplosion));
    for (int k = 0; k < n; ++k) {
        const i32 vy = (NextRandom() & 31) - 15;
        const i32 vx = (NextRandom() & 31) - 15;
        const POINT v{vx, vy};
        theWorld.m_effectList.Add(MakeSpawnRecord(e.m_x, e.m_y, kEffectDebris, &v));
    }
}

void AddSegment(const CGameObject& parent, i32 index) {
    // The low 16 bits of index give the place in the tentacle, 0 at the root to 15 at the tip; bit
    // 0x10000 marks the lower tentacle. The adding object becomes the parent, so the segments form
    // a chain of handles.
    const SegmentParam r{parent.Handle(), index};
    theWorld.m_enemyList.Add(MakeSpawnRecord(parent.m_x, parent.m_y, kEnemyTentacleSegment, &r));
}

void AddMissile(const CGameObject& pod, i32 vy) {
    theWorld.m_enemyList.Add(
        MakeSpawnRecord(pod.m_x, pod.m_y, kEnemyBossMissile, static_cast<u32>(vy)));
}

void SetVelocity(i32* w, i32 vx, i32 vy) { w[kVelocity] = PackHalves(vx, vy); }

// Step 2 of the boss: the state's action; returns false when the boss ends.
bool RunState(CEnemy& e) {
    i32* w = e.m_work;
    const i32 s = w[kState];
    const i32 t = LowHalf(w[kTimer]);
    i32 n = HighHalf(w[kTimer]);
    i32 next = s;
    switch (s) {
        case 0:
        case -1:
            // Rewritten on each frame of the approach, so the pull added in UpdateTentacleBoss
            // can't build up. The boss moves 4 pixels a frame, and the equality test on 360 is met
            // only from a start a multiple of 4 pixels away: from 700 it takes 85 frames.
            SetVelocity(w, -64, 0);
            if (t == 0) {
                // One draw settles both pods: bit 0x100 makes the lower one destructible when set,
                // the upper one when clear.
                const i32 r = NextRandom();
                const BossPodParam lower{e.Handle(), 48, r & 0x100};
                const BossPodParam upper{e.Handle(), -36, (r & 0x100) == 0 ? 1 : 0};
                theWorld.m_enemyList.Add(MakeSpawnRecord(-24, 0, kEnemyBossPod, &lower));
                theWorld.m_enemyList.Add(MakeSpawnRecord(-24, 0, kEnemyBossPod, &upper));
            }
            if (e.m_x == 360) {
                SetVelocity(w, 0, -48);
                next = s == 0 ? 1 : 12;
            }
            break;
        case 1:
        case 9:
            if (t == 240) next = s + 1;
            break;
        case 2:
        case 5:
        case 10:
            if (t == 362) next = s + 1;
            break;
        case 3:
        case 11:
            if (t < 0) break;
            if (t == 0) {
                theWorld.m_enemyList.Add(MakeSpawnRecord(-24, 0, kEnemyBossGunArm, e.Handle()));
                // The swing's velocity is put aside while the boss flies a closed triangle of
                // three 90-frame legs: 180 pixels up, then 180 right and 360 down, then 180 left
                // and 180 up. It ends where it began, so the swing resumes at 270 as if
                // uninterrupted.
                w[kSaved] = w[kVelocity];
            }
            if (t < 90) {
                SetVelocity(w, 0, -32);
            } else if (t < 180) {
                SetVelocity(w, 32, 64);
            } else if (t < 270) {
                SetVelocity(w, -32, -32);
            }
            if (t == 270) {
                w[kVelocity] = w[kSaved];
                if (s == 3) {
                    next = 4;
                } else {
                    // The count is not reset between the two loops: states 1 to 6 repeat until it
                    // is 3, then states 9 to 11 carry it on to 6.
                    n = WrapAdd(n, 1);
                    next = n == 6 ? 12 : 9;
                }
            }
            break;
        case 4:
            if (t == 80) next = 5;
            break;
        case 6:
            if (t == 240) {
                n = WrapAdd(n, 1);
                next = n == 3 ? 8 : 1;
            }
            break;
        case 8:
            if (t == 90) next = 9;
            break;
        case 12:
            // Only the horizontal half is replaced, so the vertical swing goes on while the boss
            // speeds up to the left: -1 at 121, -2 at 122, -241 at 361.
            if (t >= 121) w[kVelocity] = SetLowHalf(w[kVelocity], WrapSub(120, t));
            if (t == 362) return false;
            break;
        case kDying:
            if (t == 120) {
                theWorld.m_effectList.SpawnExplosionBurst(e.m_x, e.m_y, 64, true);
                return false;
            }
            theWorld.m_effectList.SpawnExplosionStep(e.m_x, e.m_y, t, 72, true);
            theWorld.m_effectList.SpawnExplosionStep(e.m_x, e.m_y, t, 72, false);
            break;
        default:
            break;
    }
    // Step 3: the timer of a new state, or the next frame of this one.
    i32 nextT = WrapAdd(t, 1);
    if (next != s) {
        w[kState] = next;
        // States 1 to 6 start between 0 and -63, which lengthens them by a random wait; other
        // states start at 0 and draw nothing.
        if (next >= 1 && next <= 6) {
            nextT = WrapNeg(NextRandom() & 63);
        } else {
            nextT = 0;
        }
    }
    w[kTimer] = PackHalves(nextT, n);
    return true;
}

}  // namespace

// Its death is tested at step 4, after the state's action of this frame.
bool UpdateTentacleBoss(CGameObject* self) {
    CEnemy& e = AsEnemy(self);
    i32* w = self->m_work;
    const i32 vx = LowHalf(w[kVelocity]);
    const i32 vy = HighHalf(w[kVelocity]);
    // A constant pull toward x 393 and y 241 makes the boss swing about that point. It comes
    // before RunState so that states with a fixed path can overwrite it.
    w[kVelocity] =
        PackHalves(WrapAdd(vx, self->m_x < 393 ? 1 : -1), WrapAdd(vy, self->m_y < 241 ? 1 : -1));
    if (!RunState(e)) return false;
    // Because this follows RunState, the cleared timer is not advanced in the same frame, and the
    // dying state begins at t 0 on the next one. The state test keeps the branch from running
    // twice.
    if (self->m_life == 0 && w[kState] != kDying) {
        w[kState] = kDying;
        w[kTimer] = 0;
        self->m_life = -1;
        self->m_hittable = 0;
    }
    w[kX16] = WrapAdd(w[kX16], LowHalf(w[kVelocity]));
    w[kY16] = WrapAdd(w[kY16], HighHalf(w[kVelocity]));
    // Positions are in sixteenths of a pixel, and adding 8 rounds to the nearest: 5767 gives 360,
    // 5768 gives 361.
    self->m_x = Sar(WrapAdd(w[kX16], 8), 4);
    self->m_y = Sar(WrapAdd(w[kY16], 8), 4);
    PlaceSprite(*self);
    return true;
}

bool UpdateBossPod(CGameObject* self) {
    if (self->m_life == 0) return false;
    CEnemy& e = AsEnemy(self);
    i32* w = self->m_work;  // 0 boss, 1 x offset, 2 y offset, 4 destructible
    const CEnemy* boss = EnemyOf(w[0]);
    if (!IsAlive(boss)) return false;
    // Drops any damage taken since the last frame and keeps the life away from the 0 that ends a
    // pod.
    if (w[4] == 0) self->m_life = -1;
    self->m_x = WrapAdd(boss->m_x, w[1]);
    self->m_y = WrapAdd(boss->m_y, w[2]);
    PlaceSprite(*self);
    const bool upper = w[2] < 0;
    const i32 s = boss->m_work[kState];
    const i32 T = TimerOf(*boss);
    switch (s) {
        case 1:
            if (T >= 0 && T % 32 == 0) {
                // The pods aim at opposite sides of the ship and swap with each shot: at T 0 the
                // lower pod aims below it and the upper one above, at T 32 the other way round.
                const bool below = ((T & 32) == 0) != upper;
                e.FireAtPoint(theWorld.m_playerX, WrapAdd(theWorld.m_playerY, below ? 24 : -24),
                              768);
            }
            break;
        case 2:
            if (T == 0 && upper) AddSegment(*self, 0);
            break;
        case 5:
            if (T == 0 && !upper) AddSegment(*self, 0x10000);
            break;
        case 10:
        case 12:
            if (T == 0) AddSegment(*self, upper ? 0 : 0x10000);
            break;
        case 4:
            if (T >= 40 && T % 4 == 0) e.FireAtPlayer(WrapMul(WrapSub(T, 160), 16));
            break;
        case 6:
            // The pods launch 32 frames apart. The mask also matches during the negative wait, as
            // -16 & 63 is 48, so missiles can appear before T reaches 0.
            if (upper && (T & 63) == 48) AddMissile(*self, -72);
            if (!upper && (T & 63) == 16) AddMissile(*self, 72);
            break;
        case 11:
            if (upper && (T & 15) == 4) AddMissile(*self, -72);
            if (!upper && (T & 15) == 11) AddMissile(*self, 72);
            break;
        case 9:
            if (T >= 0 && T % 16 == 0) {
                // The first draw shifts the height and the second the x position, each by -32 to
                // 31.
                const i32 r1 = NextRandom();
                const i32 r2 = NextRandom();
                e.FireAtPoint(WrapSub(WrapAdd(theWorld.m_playerX, r2 & 63), 32),
                              WrapSub(WrapAdd(theWorld.m_playerY, r1 & 63), 32), 896);
            }
            break;
        case kDying:
            Burst(*self, 5);
            return false;
        default:
            break;
    }
    return true;
}

bool UpdateTentacleSegment(CGameObject* self) {
    using namespace segment23;
    i32* w = self->m_work;
    CEnemy* parent = EnemyOf(w[kParent]);
    if (parent == nullptr) {
        Burst(*self, 4);
        return false;
    }
    const i32 i = w[kIndex] & 0xffff;
    const bool lower = (w[kIndex] & 0x10000) != 0;
    const i32 t = LowHalf(w[kAgeRadius]);
    i32 r = HighHalf(w[kAgeRadius]);
    // 1. The next segment.
    if (t == 0 && i < 15) AddSegment(*self, WrapAdd(w[kIndex], 1));
    // 2. Unrolling and rolling up.
    if (t < 110 && r < WrapMul(24, i + 1)) r = WrapAdd(r, 4);
    // Rolling up by 8 outweighs unrolling by 4, so a tentacle hit 16 times while still growing
    // shrinks by 4 a frame.
    if ((t >= 310 || w[kHits] >= 16) && r > 0) r = WrapSub(r, 8);
    // 3. Turning.
    if (t >= 130 && t < 360) {
        if (i == 0) {
            w[kAngle] = WrapAdd(w[kAngle], t < 220 ? -4 : 4);
        } else {
            // Closes about a quarter of the gap to the parent's angle, so turns reach the tip late
            // and the tentacle bends. A gap of 40 gives 42 >> 2 = 10; gaps from -2 to 1 change
            // nothing.
            w[kAngle] =
                WrapAdd(w[kAngle], Sar(WrapAdd(WrapSub(parent->m_work[kAngle], w[kAngle]), 2), 2));
        }
    }
    // 4. Hits that lowered the hit points, passed toward the pod.
    if (self->m_life != -1) {
        // Resetting the life first means a frame counts as one hit, whatever the damage.
        self->m_life = -1;
        w[kHits] = WrapAdd(w[kHits], 1);
    }
    // Hits move one segment toward the root, which keeps the sum and does not write to the pod,
    // whose slots have other meanings. Once a parent holds 16 its child takes 16 too, so the order
    // to roll up runs back out to the tip.
    if (i != 0) {
        parent->m_work[kHits] = WrapAdd(parent->m_work[kHits], w[kHits]);
        w[kHits] = 0;
        if (parent->m_work[kHits] >= 16) w[kHits] = 16;
        w[kBase] = parent->m_work[kBase];
    } else {
        w[kBase] = PackHalves(parent->m_x, parent->m_y);
    }
    // 5. Position about the base point.
    const i32 a = WrapMul(10, w[kAngle]);
    const i32 dx = Sar(WrapMul(CosTenths(a), r), 8);
    const i32 dy = Sar(WrapMul(SinTenths(a), r), 8);
    self->m_x = WrapAdd(LowHalf(w[kBase]), dx);
    // Mirroring the offset lets the lower tentacle use the same turning code as the upper one.
    self->m_y = lower ? WrapSub(HighHalf(w[kBase]), dy) : WrapAdd(HighHalf(w[kBase]), dy);
    PlaceSprite(*self);
    // 6. Age, or the end with its parent.
    if (parent->m_alive == 0) {
        Burst(*self, 4);
        return false;
    }
    const i32 age = WrapAdd(t, 1);
    w[kAgeRadius] = PackHalves(age, r);
    // Outer segments end at a younger age: the root at 360, the tip at 345.
    return WrapAdd(age, i) < 360;
}

// Runs its frame, then tests the boss and its own life.
bool UpdateBossGunArm(CGameObject* self) {
    CEnemy& e = AsEnemy(self);
    i32* w = self->m_work;  // 0 boss, 1 x offset, 2 y offset, 3 timer
    const i32 a = w[3];
    if (a < 48) w[1] = WrapSub(w[1], 1);
    if (self->m_sprite != nullptr) {
        // Steps at 48, 52, 56 and 60 shift the source picture 192 pixels left in all; those at 184
        // to 196 shift it back.
        if (a >= 48 && a <= 63 && (a & 3) == 0) AdjustRect(&self->m_sprite->src, -48, 0, -48, 0);
        if (a >= 181 && a <= 196 && (a & 3) == 0) AdjustRect(&self->m_sprite->src, 48, 0, 48, 0);
    }
    // Odd frames only, 40 shots in all. The second argument sweeps from -7 to 7 in steps of 2 and
    // starts over: 3 at frame 91, 7 at 95, -7 at 97.
    if (a >= 91 && a <= 169 && (a & 1) != 0) e.FireInDirection(-44, (a & 15) - 8, 0);
    if (a >= 197 && a <= 244) w[1] = WrapAdd(w[1], 1);
    const CEnemy* boss = EnemyOf(w[0]);
    if (boss != nullptr) {
        self->m_x = WrapAdd(boss->m_x, w[1]);
        self->m_y = WrapAdd(boss->m_y, w[2]);
    }
    PlaceSprite(*self);
    const bool bossDying = !IsAlive(boss) || boss->m_work[kState] == kDying;
    // An arm that runs its full 245 frames returns here and leaves no wreck.
    if (!bossDying && self->m_life != 0) {
        w[3] = WrapAdd(a, 1);
        return w[3] < 245;
    }
    theWorld.m_effectList.Add(
        MakeSpawnRecord(12, kWreckSilent, kEffectFallingWreck, self->Handle()));
    return false;
}

bool UpdateBossMissile(CGameObject* self) {
    if (self->m_life == 0) return false;
    i32* w = self->m_work;  // 0, 1 position; 2, 3 speeds (1/16 px)
    w[0] = WrapAdd(w[0], w[2]);
    w[1] = WrapAdd(w[1], w[3]);
    // No rounding here, unlike the boss: from y 240 a speed of 72 gives 3912 >> 4 = 244.
    self->m_x = Sar(w[0], 4);
    self->m_y = Sar(w[1], 4);
    if (w[2] >= 0) {
        w[2] = WrapSub(w[2], 4);
        w[3] = w[3] >= 0 ? WrapSub(w[3], 3) : WrapAdd(w[3], 3);
    } else {
        if (w[2] > -80) w[2] = WrapSub(w[2], 1);
        // Steers toward the ship's height by 2 a frame, or by 4 while still moving away from it,
        // so the missile turns round faster than it gains speed.
        if (self->m_y >= theWorld.m_playerY) {
            w[3] = WrapSub(w[3], w[3] <= 0 ? 2 : 4);
        } else {
            w[3] = WrapAdd(w[3], w[3] < 0 ? 4 : 2);
        }
    }
    PlaceSprite(*self);
    return self->m_x >= -24;
}
