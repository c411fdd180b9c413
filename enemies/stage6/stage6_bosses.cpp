// The two large enemies of the sixth stage. The Lissajous boss rides a fixed
// figure around (480, 240) through seven attack states and dies 120 frames
// after the blow (or its time-out). The splitting boss wanders between
// attacks with satellites and drones; released locks on it split it: a copy
// carries on as the boss and the enemy that was locked becomes a slow
// projectile that the lasers in flight strike.
//
// Both bosses react to a destruction at their own step. The satellite and
// the projectile name their boss and copy by handle; a copy stands later in
// the list than they do, so they see its changes one pass late. Random draws
// happen in the order written, one per statement.
#include <cstdlib>

#include "enemies/enemy_list.h"
#include "enemies/enemy_shot_list.h"
#include "enemies/shot_family31.h"
#include "enemies/stage6/enemy_family28.h"
#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/tasks/task_family61.h"
#include "flow/tasks/task_list.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_family48.h"
#include "world/effects/effect_list.h"
#include "world/objects/object_handles.h"

// A state's timer is compared before it is counted up, so a state lasts one frame longer than its
// entry: 260 means f runs 0 to 260, 261 frames. The -1 belongs to the dying state, whose timer
// starts at 0 and counts up, so it does not match.
const i32 kLissajousStateFrames[8] = {260, 180, 180, 180, 225, 300, 180, -1};
// One factor per 15 degrees, starting at 45. The two tables add up to 10 at every index, so the
// slow directions of one ring are the fast ones of the next; both have period 12, which makes
// opposite directions equal.
const i32 kLissajousRingFactorsSet[24] = {8, 7, 6, 5, 4, 3, 2, 3, 4, 5, 6, 7,
                                          8, 7, 6, 5, 4, 3, 2, 3, 4, 5, 6, 7};
const i32 kLissajousRingFactorsClear[24] = {2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3,
                                            2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3};

namespace {

constexpr i32 Pan(i32 x) { return WrapMul(WrapSub(x, 320), 16); }

// r is half the drawn size, since m_x and m_y are the centre: 72 for the Lissajous boss, 24 for
// the splitting boss and its parts.
void PlaceSprite(CEnemy* e, i32 r) {
    if (Sprite* s = e->m_sprite) {
        s->destX = WrapSub(e->m_x, r);
        s->destY = WrapSub(e->m_y, r);
    }
}

// Shifts both edges alike, so the source cell keeps its size. The shift is relative: a caller that
// wants the first cell back must undo its own moves.
void MoveSource(CEnemy* e, i32 dx, i32 dy) {
    if (Sprite* s = e->m_sprite) AdjustRect(&s->src, dx, dy, dx, dy);
}

void AddDebris(i32 x, i32 y, i32 dx, i32 dy) {
    const POINT v{dx, dy};
    theWorld.m_effectList.Add(MakeSpawnRecord(x, y, kEffectDebris, &v));
}

void AddExplosion(i32 x, i32 y) {
    theWorld.m_effectList.Add(MakeSpawnRecord(x, y, kEffectExplosion, 0u));
}

void AddShot(i32 x, i32 y, TypeId kind, i32 param) {
    theWorld.m_enemyShotList.Add(MakeSpawnRecord(x, y, kind, static_cast<u32>(param)));
}

void AddTask(i32 x, i32 y, TypeId kind, i32 param) {
    theWorld.m_taskList.Add(MakeSpawnRecord(x, y, kind, static_cast<u32>(param)));
}

// ---- The Lissajous boss ---------------------------------------------------

// Thirteen bullets about the line to the ship, of values |u - 1536| + base:
// fastest in the middle.
void FireHalfRing(CEnemy* e, i32 base) {
    // Angles are in tenths of a degree. Starting 90 degrees before the ship and stepping 15, the
    // seventh bullet (u = 1536) points straight at it.
    const i32 a0 = WrapSub(static_cast<i32>(AngleOf(WrapSub(theWorld.m_playerY, e->m_y),
                                                    WrapSub(theWorld.m_playerX, e->m_x))),
                           900);
    for (i32 u = 0; u <= 3072; u += 256) {
        const i32 a = WrapAdd(a0, 150 * (u / 256));
        // A more negative value is a faster bullet. With base -1792 the ends get 1536 - 1792 =
        // -256 and the middle one -1792.
        e->FireInDirection(CosTenths(a), SinTenths(a), std::abs(u - 1536) + base);
    }
}

void LissajousAttack(CEnemy* e, i32 state, i32 f) {
    switch (state) {
        case 1:
            if (f < 200 && (f & 3) == 0) {
                // The aim point circles the boss at a radius of about 100 pixels, turning 3.6
                // degrees a frame, so two turns by f 200. Subtracting each muzzle's own offset
                // makes the streams pass through (x + dx, y + dy) and (x + dx, y - dy), mirror
                // images about the boss's centre line.
                const i32 dx = Sar(WrapMul(CosTenths(WrapMul(36, f)), 100), 8);
                const i32 dy = Sar(WrapMul(SinTenths(WrapMul(36, f)), 100), 8);
                e->FireFromInDirection(e->m_x, WrapAdd(e->m_y, 16), dx, WrapSub(dy, 16), 832);
                e->FireFromInDirection(e->m_x, WrapSub(e->m_y, 48), dx, WrapSub(48, dy), 832);
            }
            break;
        case 2:
            if (f < 97 && (f & 31) == 0) {
                // Eight bullets share one direction at eight speeds, so they string out into a
                // line on the way to the ship.
                for (i32 v = -512; v >= -2304; v -= 256) e->FireAtPlayer(v);
            }
            break;
        case 3:
            if (f < 97 && (f & 31) == 0) {
                // Bit 5 of f alternates the tables: f 0 and 64 take the clear one, f 32 and 96 the
                // set one.
                const i32* s =
                    (f & 32) != 0 ? kLissajousRingFactorsSet : kLissajousRingFactorsClear;
                for (i32 j = 0; j < 24; ++j) {
                    const i32 a = 450 + 150 * j;
                    e->FireInDirection(CosTenths(a), SinTenths(a), -256 * s[j]);
                }
            }
            break;
        case 4:
            if ((f & 7) == 0) {
                const i32 r = NextRandom() % 160;
                const i32 fromY = (f & 4) != 0 ? WrapSub(e->m_y, 48) : WrapAdd(e->m_y, 16);
                // Bit 3 of f alternates the target: 1 to 160 pixels above the ship's height on one
                // shot, 0 to 159 below it on the next.
                const i32 toY = (f & 8) == 0 ? WrapSub(WrapAdd(theWorld.m_playerY, r), 160)
                                             : WrapAdd(theWorld.m_playerY, r);
                e->FireFromToward(WrapSub(e->m_x, 16), fromY, WrapAdd(theWorld.m_playerX, 64), toY,
                                  832);
            }
            // The position fields carry numbers for the task rather than a place: y is the count
            // of 16 enemies, and the parameter is their type.
            if (f == 120) AddTask(7, 16, kTaskWaveGenerator, static_cast<i32>(kEnemyReturner));
            break;
        case 5:
            if ((f & 31) == 0) e->FireInDirection(-10, 0, -64);
            break;
        case 6:
            if (f < 209 && (f & 15) == 0) {
                // Fourteen bullets 1.7 degrees apart cover about 22 degrees. The next volley
                // starts 16 steps (27.2 degrees) further on, which leaves a gap of about 5 degrees
                // between fans.
                for (i32 k = f; k <= f + 13; ++k) {
                    e->FireInDirection(CosTenths(17 * k), SinTenths(17 * k), -1280);
                }
            }
            break;
        case 7:
            if (f < 129 && (f & 63) == 0) FireHalfRing(e, -1792);
            break;
        default:
            break;
    }
}

// ---- The splitting boss ---------------------------------------------------

void SetGoal(i32* w, i32 x, i32 y) {
    w[splitter::kGoalX] = x;
    w[splitter::kGoalY] = y;
}

// The wandering state runs on negative frames up to 0, where the next attack is drawn. The
// caller's update still counts the frame afterwards, so Pause(w, 30) leaves -29 in the word.
void Pause(i32* w, i32 frames) {
    w[splitter::kState] = 1;
    w[splitter::kFrame] = -frames;
}

// One released lock is enough for characters 0 and 1, the others need four. The life limit also
// keeps the price of a split, at most 160, from using up the boss: the copy starts with more than
// 2200.
bool MaySplit(const CEnemy* e) {
    const CGameWorld& world = theWorld;
    if (world.m_releaseLasers == 0 || e->m_lockCount == 0 || e->m_life <= 2400) return false;
    const u32 character = world.m_options.GetField(kOptCharacter);
    return character < 2 || e->m_lockCount >= 4;
}

// The locked enemy turns into the projectile; its copy carries on.
void Split(CEnemy* e) {
    using namespace splitter;
    const i32 n = static_cast<i32>(e->m_lockCount < 8 ? e->m_lockCount : 8);
    // The price is taken before the copy is made, because the copy starts from this enemy's life.
    e->m_life = WrapSub(e->m_life, 20 * n);
    // Must come before the changes below. The copy gets only this enemy's handle and takes over
    // its state, frame, budget and age, and the projectile's velocity, position and copy handle
    // are written over those same work words.
    CEnemy* copy =
        theWorld.m_enemyList.Add(MakeSpawnRecord(e->m_x, e->m_y, kEnemySplitterCopy, e->Handle()));
    e->m_typeId = kEnemySplitterProjectile;
    e->m_update = &AsRoutine<CEnemy, &UpdateSplitterProjectile>;
    e->m_size = 24;
    e->m_hittable = 1;
    i32* w = e->m_work;
    const i32 dx = WrapSub(theWorld.m_playerX, e->m_x);
    const i32 dy = WrapSub(theWorld.m_playerY, e->m_y);
    const i32 k = InverseLength(dx, dy);
    // Velocity and position are kept in eighths of a pixel so that slow diagonal flight keeps its
    // direction. The shift by 8 gives a length of about 16, or 2 pixels a frame.
    w[kVx] = Sar(WrapMul(k, dx), 8);
    w[kVy] = Sar(WrapMul(k, dy), 8);
    w[kX8] = Shl(e->m_x, 3);
    w[kY8] = Shl(e->m_y, 3);
    w[kCopy] = static_cast<i32>(copy->Handle());
    // Life grows with the locks counted: 63 for one, 191 for three, 511 for eight or more, so that
    // the lasers already in flight can finish it.
    e->m_life = 64 * n - 1;
    if (Sprite* s = e->m_sprite) MakeRect(&s->src, 288, 240, 335, 287);
}

// The budget word holds two counts: the sixteens pay for state 5 and the low four bits for state
// 7. A budget of 53 (3 * 16 + 5) allows three and five of them. The loop ends because 2, 3, 4 and
// 6 are accepted with any budget, but a rejected pick costs an extra random draw.
void PickAttack(i32* w) {
    using namespace splitter;
    const i32 budget = w[kBudget];
    i32 k = 0;
    for (;;) {
        k = budget != 0 ? NextRandom() % 6 + 2 : NextRandom() % 5 + 2;
        if (k == 7 && (budget & 15) == 0) continue;
        if (k == 5 && budget < 16) continue;
        break;
    }
    w[kState] = k;
}

void SplitterAttack(CEnemy* e, i32 f) {
    using namespace splitter;
    CGameWorld& world = theWorld;
    i32* w = e->m_work;
    const i32 px = world.m_playerX;
    const i32 py = world.m_playerY;
    switch (w[kState]) {
        case 0:
            if (f == 0) {
                theWorld.m_enemyList.Add(
                    MakeSpawnRecord(e->m_x, e->m_y, kEnemySplitterSatellite, e->Handle()));
            }
            if (f == 90) {
                e->m_hittable = 1;
                Pause(w, 30);
            }
            break;
        case 1:
            // The mask works for negative frames too: after a pause of 180 a new goal is drawn at
            // -128, -64 and 0.
            if ((f & 63) == 0) {
                const i32 x = 340 + NextRandom() % 280;
                const i32 y = 40 + NextRandom() % 400;
                SetGoal(w, x, y);
                // The frame is counted up after this, so a picked attack first runs with f 1. That
                // is why the attacks do their setup at f 1 and not at 0.
                if (f == 0) PickAttack(w);
            }
            break;
        case 2:
            if (f == 1) SetGoal(w, px, py);
            if (f == 60) {
                w[kGoalX] = px / 2 + 320;
                w[kGoalY] = 30 + NextRandom() % 420;
            }
            if (f == 150) {
                w[kGoalX] = 608;
                // Sends the boss to the other half of the screen, so it sweeps vertically while it
                // fires: from 100 to 340, or from 300 to 60.
                w[kGoalY] = WrapAdd(w[kGoalY], w[kGoalY] < 240 ? 240 : -240);
            }
            if (f >= 151 && (f & 3) == 0) {
                PlayEffectSound(2, Pan(e->m_x));
                AddShot(WrapSub(e->m_x, 8), e->m_y, kBulletWave, -1);
                AddShot(WrapSub(e->m_x, 8), e->m_y, kBulletWave, 1);
            }
            if (f == 330) Pause(w, 60);
            break;
        case 3:
            if (f == 1 || f == 20 || f == 40 || f == 60 || f == 80) {
                const i32 x = 400 + NextRandom() % 160;
                const i32 y = 160 + NextRandom() % 160;
                SetGoal(w, x, y);
            }
            if (f >= 91 && (f & 3) == 0) {
                PlayEffectSound(2, Pan(e->m_x));
                AddShot(WrapSub(e->m_x, 8), e->m_y, kBulletScatter, 0);
            }
            if (f == 360) Pause(w, 90);
            break;
        case 4:
            if ((f & 63) == 0) {
                const i32 x = 480 + NextRandom() % 120;
                const i32 y = 120 + NextRandom() % 240;
                SetGoal(w, x, y);
            }
            if (f % 20 == 1) {
                PlayEffectSound(6, Pan(e->m_x));
                // The effect is placed where the ship is now and carries the boss's handle, so
                // that it can tell when the boss has gone.
                theWorld.m_effectList.Add(MakeSpawnRecord(px, py, kEffectSparkTurret, e->Handle()));
            }
            if (f == 160) Pause(w, 120);
            break;
        case 5:
            // The boss itself fires nothing here. Its satellites watch for this state, stop
            // turning and burst when its frame reads 120. The budget is paid on the first frame,
            // not when the state is picked.
            if (f == 1) {
                const i32 x = 480 + NextRandom() % 80;
                const i32 y = 200 + NextRandom() % 80;
                SetGoal(w, x, y);
                w[kBudget] = WrapSub(w[kBudget], 16);
            }
            if (f == 360) {
                // Goes straight to the wall sweep without a pause. Frame 0 is counted up in this
                // same update, so state 8 starts at f 1, where it sets its first goal.
                w[kState] = 8;
                w[kFrame] = 0;
            }
            break;
        case 6:
            if (f == 60) {
                // A quarter of the way to the ship: with the boss at 500 and the ship at 100, the
                // goal is (100 + 1500) / 4 = 400.
                SetGoal(w, Sar(WrapAdd(px, WrapMul(3, e->m_x)), 2),
                        Sar(WrapAdd(py, WrapMul(3, e->m_y)), 2));
            }
            if ((f & 3) == 1) {
                const i32 a = static_cast<i32>(AngleOf(WrapSub(py, e->m_y), WrapSub(px, e->m_x)));
                // The parameter is a firing angle: the direction to the ship, swung by up to about
                // 51 degrees to either side as f advances.
                AddShot(e->m_x, e->m_y, kBulletGrowing,
                        WrapAdd(a, WrapMul(2, CosTenths(WrapMul(57, f)))));
            }
            if (f == 360) Pause(w, 120);
            break;
        case 7:
            if (f == 1) {
                w[kBudget] = WrapSub(w[kBudget], 1);
                // The position fields hold the start and end brightness and the parameter the
                // step. Sixteen steps of 16 bring 0 to white before the drones appear at f 18.
                AddTask(0, 255, kTaskBrightnessFade, 16);
            }
            if (f == 18) {
                for (i32 p = 4; p <= 19; ++p) {
                    // Both draws are made before the distance check, so the sixteen tries use 32
                    // draws however many drones are added. Places within 192 of the ship, measured
                    // as |dx| + |dy|, are skipped.
                    const i32 rx = NextRandom() % 640;
                    const i32 ry = NextRandom() % 480;
                    if (std::abs(rx - px) + std::abs(ry - py) > 192) {
                        // p sets the drone's wait at 16 frames per unit, so the drones start their
                        // dashes one after another.
                        theWorld.m_enemyList.Add(
                            MakeSpawnRecord(rx, ry, kEnemySplitterDrone, static_cast<u32>(p)));
                    }
                }
            }
            if (f == 20) AddTask(255, 0, kTaskBrightnessFade, -16);
            if (f == 360) Pause(w, 120);
            break;
        case 8:
            if (f == 1) SetGoal(w, 640, -96);
            if (f >= 121 && f <= 240) {
                // Setting the goal 256 ahead again on each frame turns the easing into a steady
                // speed: (256 + 16) >> 5 is 8 pixels a frame, and the way back up gives -8.
                SetGoal(w, 600, WrapAdd(e->m_y, 256));
                if (f % 10 == 0) {
                    PlayEffectSound(10, Pan(e->m_x));
                    AddShot(e->m_x, e->m_y, kBulletWallLayer, -32);
                }
            }
            if (f >= 241 && f <= 389) {
                SetGoal(w, 600, WrapSub(e->m_y, 256));
                if (f % 10 == 0) {
                    PlayEffectSound(10, Pan(e->m_x));
                    AddShot(e->m_x, e->m_y, kBulletWallLayer, 32);
                }
            }
            if (f == 390) {
                SetGoal(w, 480, 240);
                // Replaces the satellite that burst during state 5, since state 8 is entered from
                // there.
                theWorld.m_enemyList.Add(
                    MakeSpawnRecord(e->m_x, e->m_y, kEnemySplitterSatellite, e->Handle()));
            }
            if (f == 420) Pause(w, 180);
            break;
        default:
            break;
    }
}

// Twelve debris of four draws each, an explosion, and the end.
void SplitterDeath(CEnemy* e) {
    for (int k = 0; k < 12; ++k) {
        const i32 r1 = NextRandom() % 97;
        const i32 r2 = NextRandom() % 97;
        const i32 dy = (NextRandom() & 63) - 31;
        const i32 dx = (NextRandom() & 63) - 31;
        AddDebris(WrapSub(WrapAdd(e->m_x, r2), 48), WrapSub(WrapAdd(e->m_y, r1), 48), dx, dy);
    }
    AddExplosion(e->m_x, e->m_y);
    if (Sprite* s = e->m_sprite) s->visible = 0;
    PlayEffectSound(11, Pan(e->m_x));
}

}  // namespace

bool UpdateLissajousBoss(CEnemy* e) {
    using namespace lissajous;
    i32* w = e->m_work;
    if (w[kState] == 0) {
        e->m_x = WrapSub(e->m_x, 4);
        e->m_y = WrapAdd(e->m_y, 6);
        // The test is for equality, so the starting height must lie a multiple of 6 above 240.
        // From (700, 0) it arrives at x 540 after 40 frames; from height 1 it steps over 240 and
        // keeps descending.
        if (e->m_y == 240) w[kState] = 1;
    } else {
        w[kPhase] = WrapAdd(w[kPhase], 1);
        if (w[kPhase] == 300) w[kPhase] = 0;
        // Over 300 phases x goes through two turns and y through one, with reaches of about 80 and
        // 160 pixels. Phase 0 gives exactly (480, 240), so the wrap joins without a jump.
        e->m_x = WrapAdd(Sar(WrapMul(CosTenths(WrapAdd(WrapMul(24, w[kPhase]), 900)), 5), 4), 480);
        e->m_y = WrapAdd(Sar(WrapMul(SinTenths(WrapMul(12, w[kPhase])), 5), 3), 240);
        const i32 t = w[kBlink] = WrapAdd(w[kBlink], 1);
        // Sinks the boss by up to 15 pixels until the blink starts, when the height returns to the
        // path. This alters m_y itself, which is computed afresh on each frame, so nothing adds
        // up.
        if (t < 64) e->m_y = WrapAdd(e->m_y, Sar(t, 2));
        // The two shifts left and two right must cancel out within the 76-frame cycle, or the
        // source cell would drift a little more with every blink.
        if (t == 64 || t == 68) MoveSource(e, -144, 0);
        if (t == 72 || t == 76) MoveSource(e, 144, 0);
        if (t == 76) w[kBlink] = 0;
        const i32 state = w[kState];
        const bool known = state >= 1 && state <= 8;
        if (known && w[kFrames] == kLissajousStateFrames[state - 1]) {
            w[kFrames] = 0;
            w[kState] = state == 7 ? 1 : state + 1;
        } else {
            w[kFrames] = WrapAdd(w[kFrames], 1);
        }
        w[kPathFrames] = WrapAdd(w[kPathFrames], 1);
        // Zero life is picked up by the check near the end of this same update, so the time-out
        // dies in the same way as a boss shot down.
        if (w[kPathFrames] == 6020) e->m_life = 0;  // it gives up
    }

    // Read after the timer has moved on, so a new state sees f 0 on its first frame.
    const i32 f = w[kFrames];
    if (w[kState] == kDying) {
        if ((f & 1) != 0) {
            const i32 dx = (NextRandom() & 63) - 31;
            const i32 dy = (NextRandom() & 63) - 31;
            const i32 r1 = NextRandom() % 97;
            const i32 r2 = NextRandom() % 97;
            AddDebris(WrapSub(WrapAdd(e->m_x, r2), 48), WrapSub(WrapAdd(e->m_y, r1), 48), dx, dy);
        }
        // Dying set the timer to 0 and the next update counts it to 1, so debris falls on the 60
        // odd frames from 1 to 119 before the end at 120. The boss keeps riding its path
        // meanwhile.
        if (f == 120) {
            const i32 x = e->m_x;
            const i32 y = e->m_y;
            AddExplosion(x, y);
            AddExplosion(x - 36, y - 36);
            AddExplosion(x - 36, y + 36);
            AddExplosion(x + 36, y - 36);
            AddExplosion(x + 36, y + 36);
            FireHalfRing(e, -2048);
            PlayEffectSound(11, Pan(x));
            return false;
        }
    } else {
        LissajousAttack(e, w[kState], f);
    }

    // Runs after the attack, so the boss can still fire on the frame its life reaches 0. The state
    // check keeps the dying timer from being restarted on each frame.
    if (e->m_life == 0 && w[kState] != kDying) {
        w[kState] = kDying;
        w[kFrames] = 0;
        e->m_hittable = 0;
    }
    PlaceSprite(e, 72);
    return true;
}

bool UpdateSplittingBoss(CEnemy* e) {
    using namespace splitter;
    i32* w = e->m_work;
    if (e->m_x != w[kGoalX] || e->m_y != w[kGoalY]) {
        // Covers a 32nd of the remaining way, rounded: 100 pixels off gives (100 + 16) >> 5 = 3.
        // From 16 below to 15 above the step is 0, so the boss comes to rest near its goal and not
        // necessarily on it.
        e->m_x = WrapAdd(e->m_x, Sar(WrapAdd(WrapSub(w[kGoalX], e->m_x), 16), 5));
        e->m_y = WrapAdd(e->m_y, Sar(WrapAdd(WrapSub(w[kGoalY], e->m_y), 16), 5));
    }
    if (MaySplit(e)) {
        Split(e);
        // The work words now belong to the projectile, so the boss logic below must not touch
        // them. The copy runs this frame of the attack in its own first update.
        return true;
    }
    if (e->m_life <= 2400 && (w[kFrame] & 7) == 0) {
        Sprite* s = e->m_sprite;
        // The stop is an equality test, so the source row has to reach 240 in whole steps of 48.
        if (s != nullptr && s->src.top != 240) AdjustRect(&s->src, 0, 48, 0, 48);
    }

    // Kept from before the attack, because a pause or a change of state overwrites the frame word
    // and the flash check below needs the old value.
    const i32 f = w[kFrame];
    if (w[kState] == kDeathState) {
        SplitterDeath(e);
        return false;
    }
    SplitterAttack(e, f);

    w[kFrame] = WrapAdd(w[kFrame], 1);
    w[kAge] = WrapAdd(w[kAge], 1);
    // The copy inherits the age, so splitting does not restart this clock. Cutting the life to
    // 2400 also starts the change of look above.
    if (w[kAge] == 9000 && e->m_life > 2400) e->m_life = 2400;  // no more splitting
    if (w[kAge] == 14400) e->m_life = 0;

    if (e->m_life == 0 && w[kState] != kDeathState) {
        // Dying while the screen is still white: close the flash.
        if (w[kState] == 7 && f < 20) AddTask(255, 0, kTaskBrightnessFade, -16);
        // The debris and the explosion come on the next update, which finds this state and ends
        // the boss.
        w[kState] = kDeathState;
        w[kFrame] = -1;
        e->m_hittable = 0;
    }
    PlaceSprite(e, 24);
    return true;
}

bool UpdateSplitterSatellite(CEnemy* e) {
    // Written again on each frame, so no damage adds up and its life is not what ends it.
    e->m_life = -1;
    i32* w = e->m_work;
    const CEnemy* boss = ResolveAs<CEnemy>(static_cast<u32>(w[1]));
    if (boss != nullptr && boss->m_typeId == kEnemySplitterProjectile) {
        // Its boss has split: it follows the copy from now on.
        w[1] = boss->m_work[splitter::kCopy];
        boss = ResolveAs<CEnemy>(static_cast<u32>(w[1]));
    }
    if (boss == nullptr || boss->m_alive == 0) {
        AddExplosion(e->m_x, e->m_y);
        return false;
    }
    const bool halted = boss->m_work[splitter::kState] == 5;
    // While halted only the angle stands still; the satellite still moves along with its boss.
    // Otherwise it turns 1.7 degrees a frame, about 212 frames a turn, at a radius of about 96
    // pixels.
    if (!halted) w[0] = WrapAdd(w[0], 1);
    const i32 a = WrapMul(17, w[0]);
    e->m_x = WrapAdd(boss->m_x, Sar(WrapMul(CosTenths(a), 3), 3));
    e->m_y = WrapAdd(boss->m_y, Sar(WrapMul(SinTenths(a), 3), 3));
    PlaceSprite(e, 24);
    if (halted && boss->m_work[splitter::kFrame] == 120) {
        PlayEffectSound(14, Pan(e->m_x));
        // Ten heads with parameters 0, 12, ... 108. The satellite leaves without the explosion
        // that marks the loss of its boss.
        for (i32 p = 0; p <= 108; p += 12) AddShot(e->m_x, e->m_y, kBulletSpiralHead, p);
        return false;
    }
    return true;
}

bool UpdateSplitterProjectile(CEnemy* e) {
    using namespace splitter;
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    w[kX8] = WrapAdd(w[kX8], w[kVx]);
    w[kY8] = WrapAdd(w[kY8], w[kVy]);
    e->m_x = Sar(w[kX8], 3);
    e->m_y = Sar(w[kY8], 3);
    PlaceSprite(e, 24);
    // Leaving the screen ends it, just as running out of life does above.
    return e->IsSpriteOnScreen();
}

bool UpdateSplitterDrone(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    w[3] = WrapAdd(w[3], w[1]);
    w[4] = WrapAdd(w[4], w[2]);
    e->m_x = Sar(w[3], 3);
    e->m_y = Sar(w[4], 3);
    // The countdown goes on below 0, so the aim is taken once and the dash does not follow the
    // ship. The move comes first, so the new velocity is first used on the next frame.
    w[0] = WrapSub(w[0], 1);
    if (w[0] == 0) {
        const i32 dx = WrapSub(theWorld.m_playerX, e->m_x);
        const i32 dy = WrapSub(theWorld.m_playerY, e->m_y);
        const i32 k = InverseLength(dx, dy);
        // The shift by 6 rather than 8 makes it four times as fast as the projectile: about 64
        // eighths, or 8 pixels a frame.
        w[1] = Sar(WrapMul(k, dx), 6);
        w[2] = Sar(WrapMul(k, dy), 6);
    }
    PlaceSprite(e, 24);
    return e->IsSpriteOnScreen();
}
