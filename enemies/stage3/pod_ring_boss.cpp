// The third stage's boss and its ring of pods. The boss runs its waves by
// state and frame count; the pods read the boss's state, frame count and
// mirror flag through its handle each frame, and stand behind it in the
// enemy list, so they see the state of the same frame. A pod whose boss no
// longer resolves or is no longer alive bursts at once without reading it.
// Random draws happen in the order written, one per statement.
//
// Where life 0 is tested: the boss after the state's work (then it lives on
// through state 12 at life -1); a pod after its placing, its pattern and its
// burst test.
#include "enemies/enemy_list.h"
#include "enemies/stage3/enemy_family25.h"
#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/script/stage_devices.h"
#include "flow/tasks/task_family61.h"
#include "world/effects/effect_family41.h"
#include "world/objects/object_handles.h"

namespace {

using namespace ringboss;

void PlaceSprite(CEnemy& e) {
    if (Sprite* s = e.m_sprite) {
        s->destX = WrapSub(e.m_x, e.m_size);
        s->destY = WrapSub(e.m_y, e.m_size);
    }
}

// The mask is needed because the lost-pod bits share the word. The value starts at 6000 and falls
// by 1200 for a lost pod, reaching 0 with the fifth.
i32 Threshold(const CEnemy& boss) { return boss.m_work[kPods] & 0xffff; }

bool PodLost(const CEnemy& boss, i32 identity) {
    return (static_cast<u32>(boss.m_work[kPods]) & (1u << (16 + identity))) != 0;
}

// An explosion and five debris (two draws each, dy first) at the pod.
void BurstPod(const CEnemy& pod) {
    theWorld.m_effectList.Add(MakeSpawnRecord(pod.m_x, pod.m_y, kEffectExplosion));
    for (int k = 0; k < 5; ++k) {
        const i32 dy = (NextRandom() & 31) - 15;
        const i32 dx = (NextRandom() & 31) - 15;
        const POINT v{dx, dy};
        theWorld.m_effectList.Add(MakeSpawnRecord(pod.m_x, pod.m_y, kEffectDebris, &v));
    }
}

// The boss's state work; returns the next state, or -1 when the boss ends.
i32 RunState(CEnemy& e) {
    i32* w = e.m_work;
    const i32 s = w[kState];
    const i32 f = w[kFrames];
    switch (s) {
        case 0:
            // The first level falls by 8 a frame to -256 at f = 32, where the boss turns visible.
            // State 1 takes it from -256 back to 0 by 4 a frame, and only then can the boss be
            // hit.
            TheStageDevices().SetFadeLevel(WrapMul(-8, f), 0);
            if (f == 32) {
                if (e.m_sprite != nullptr) e.m_sprite->visible = 1;
                return 1;
            }
            return s;
        case 1:
            TheStageDevices().SetFadeLevel(WrapSub(WrapMul(4, f), 256), 0);
            if (f == 64) {
                e.m_hittable = 1;
                return 2;
            }
            return s;
        case 2: {
            // The waves go round the seven patterns four times, 28 in all. A pattern whose pod r
            // is lost is passed over: the state stays 2 for another frame, but the wave still
            // counts.
            const i32 k = w[kWaves];
            const i32 r = k % 7;
            i32 next = s;
            if (k >= 28) {
                next = 10;
            } else if (!PodLost(e, r)) {
                // The state first: a pod's set-up reads it for its cell.
                next = r + 3;
                w[kState] = next;
                w[kMirror] = NextRandom() & 0x100;
                for (i32 i = 0; i < 7; ++i) {
                    // The pod at place i has identity (i + r) % 7, the cell its set-up derives
                    // from the state just stored. With r = 2 and pod 4 lost, place 2 stays empty.
                    // Place 0 is always filled, as pod r was tested above.
                    if (PodLost(e, (i + r) % 7)) continue;
                    const RingPodParam param{e.Handle(), i};
                    theWorld.m_enemyList.Add(MakeSpawnRecord(700, e.m_y, kEnemyRingPod, &param));
                }
            }
            w[kWaves] = WrapAdd(k, 1);
            return next;
        }
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
            // A wave has to outlast its last pod, which runs 6 x 13 = 78 frames behind. In state 4
            // a pod ends when its clock passes 220, for the last one at f = 299, just before 300.
            // A shorter wave would let old pods follow the next state's pattern.
            return f == kPodWaveFrames[s - 3] ? 2 : s;
        case 10:
            TheStageDevices().SetFadeLevel(0, WrapMul(-2, f));
            return f == 64 ? 11 : s;
        case 11:
            // Fires every 8 frames while f mod 512 is 128 to 511, then pauses for 128. The aim is
            // scattered by -128 to 127 in x and -256 to 255 in y about the ship. At 1800 life is
            // set to 0, which the update turns into state 12 in the same frame.
            if ((f & 7) == 0 && (f & 0x180) != 0) {
                const i32 r1 = NextRandom() % 512;
                const i32 r2 = NextRandom() % 256;
                e.FireAtPoint(WrapSub(WrapAdd(theWorld.m_playerX, r2), 128),
                              WrapSub(WrapAdd(theWorld.m_playerY, r1), 256), 0);
            }
            if (f == 1800) e.m_life = 0;
            return s;
        case 12:
            if (f == 0) {
                theWorld.m_taskList.Add(MakeSpawnRecord(e.m_x, e.m_y, kTaskExplosionBurst, 64u));
            }
            TheStageDevices().SetFadeLevel(0, WrapSub(WrapMul(2, f), 128));
            return f == 64 ? -1 : s;
        default:
            return s;
    }
}

// The pattern of the boss's state for a pod whose clock is at least 120;
// false when the pod's pattern has ended.
bool RunPattern(CEnemy& pod, const CEnemy& boss, i32 c, bool mirror, i32 ry) {
    i32* w = pod.m_work;
    const i32 i = w[ringpod::kIndex];
    const i32 f = boss.m_work[kFrames];
    CGameWorld& world = theWorld;
    switch (boss.m_work[kState]) {
        case 3:
            if (c <= 150) PlaceOnPodRing(pod, boss, ry);
            if (c == 150) {
                w[4] = 1;  // armed
                w[2] = Shl(pod.m_y, 2);
                // In quarter pixels 32 is 8 pixels a frame, shrinking by 1 until it is 0 at c =
                // 183, after a sweep of 528 / 4 = 132 pixels. The pod then comes back and shoots
                // once on crossing a line set by its place: y 420 for place 0, 60 for place 6, the
                // reverse when mirrored.
                w[3] = mirror ? -32 : 32;
            }
            if (c >= 151) {
                w[2] = WrapAdd(w[2], w[3]);
                w[3] = WrapAdd(w[3], mirror ? 1 : -1);
                if (pod.m_x < 600) pod.m_x = WrapAdd(pod.m_x, 4);
                pod.m_y = Sar(w[2], 2);
            }
            if (w[4] != 0 && c >= 183) {
                const bool past = mirror ? pod.m_y > WrapMul(WrapAdd(WrapMul(3, i), 3), 20)
                                         : pod.m_y < WrapMul(WrapSub(7, i), 60);
                if (past) {
                    pod.FireAltAtPoint(0, 0, -256);
                    w[4] = 0;
                }
            }
            return c <= 280;
        case 4:
            if (c == 120) {
                w[2] = Shl(pod.m_x, 2);
                w[3] = Shl(pod.m_y, 2);
                w[4] = static_cast<i32>(
                    AngleOf(WrapSub(world.m_playerY, pod.m_y), WrapSub(world.m_playerX, pod.m_x)));
                // The direction stays fixed from here; the speed starts at 90 to 120 quarter
                // pixels and loses 3 a frame. For place 0 it is 0 at c = 150 and negative after,
                // so the pod returns along the same line.
                w[5] = WrapMul(WrapAdd(i, 18), 5);
            }
            w[2] = WrapAdd(w[2], Sar(WrapMul(CosTenths(w[4]), w[5]), 8));
            w[3] = WrapAdd(w[3], Sar(WrapMul(SinTenths(w[4]), w[5]), 8));
            w[5] = WrapSub(w[5], 3);
            pod.m_x = Sar(w[2], 2);
            pod.m_y = Sar(w[3], 2);
            return c <= 220;
        case 5:
            if (c < 470) {
                const i32 a = WrapMul(WrapSub(120, c), 40);
                const i32 cx = Sar(WrapMul(CosTenths(a), 240), 8);
                const i32 cy = Sar(WrapMul(SinTenths(a), mirror ? 240 : -240), 8);
                // Each frame closes an eighth of the gap to a point circling the ship at radius
                // 240, so the pod glides over from the boss's ring without a jump.
                pod.m_x = WrapAdd(pod.m_x, Sar(WrapAdd(WrapSub(cx, pod.m_x), world.m_playerX), 3));
                pod.m_y = WrapAdd(pod.m_y, Sar(WrapAdd(WrapSub(cy, pod.m_y), world.m_playerY), 3));
                if ((c & 63) == 0) pod.FireAtPlayer(576);
            } else {
                pod.m_x = WrapAdd(pod.m_x, 10);
            }
            return c <= 560;
        case 6:
            if (c < 345) {
                PlaceOnPodRing(pod, boss, ry);
            } else {
                pod.m_x = WrapAdd(pod.m_x, 6);
            }
            if ((c & 15) == 0) {
                const i32 r1 = NextRandom() % 480;
                const i32 r2 = NextRandom() % 640;
                pod.FireAtPoint(r2, r1, 768);
            }
            return c <= 400;
        case 7:
            if (c < 345) {
                PlaceOnPodRing(pod, boss, ry);
            } else {
                pod.m_x = WrapAdd(pod.m_x, 6);
            }
            if ((c & 127) == 0) {
                world.m_enemyList.Add(
                    MakeSpawnRecord(pod.m_x, pod.m_y, kEnemyTumblingBomb, mirror ? 1u : 0u));
            }
            return c <= 400;
        case 8:
            if (f < 210) {
                PlaceOnPodRing(pod, boss, ry);
                // Timed by the boss's count, so all pods let go together. At 200 even place 6 has
                // clock 200 - 78 = 122 and runs this pattern, so each pod stores the centre.
                // Before 198 it would still be in the placing step and its words would stay unset.
                if (f == 200) {
                    w[2] = Shl(boss.m_x, 3);
                    w[3] = Shl(boss.m_y, 3);
                    w[4] = static_cast<i32>(AngleOf(WrapSub(world.m_playerY, boss.m_y),
                                                    WrapSub(world.m_playerX, boss.m_x)));
                }
            } else {
                w[2] = WrapAdd(w[2], Sar(WrapMul(CosTenths(w[4]), 3), 4));
                w[3] = WrapAdd(w[3], Sar(WrapMul(SinTenths(w[4]), 3), 4));
                // 8 - c equals 13i - f + 8, the angle PlaceOnPodRing uses, so the ring keeps its
                // turn while the centre rolls 6 pixels a frame.
                const i32 a = WrapMul(WrapSub(8, c), 40);
                pod.m_x = WrapAdd(Sar(WrapMul(CosTenths(a), 120), 8), Sar(w[2], 3));
                pod.m_y = WrapAdd(Sar(WrapMul(SinTenths(a), ry), 8), Sar(w[3], 3));
            }
            return c <= 320;
        case 9:
            if (c < 255) {
                PlaceOnPodRing(pod, boss, ry);
            } else {
                pod.m_x = WrapAdd(pod.m_x, 6);
            }
            if (f >= 211 && (f & 15) == 0) {
                const i32 a = WrapMul(WrapSub(8, c), 40);
                pod.FireAtPoint(
                    WrapAdd(world.m_playerX, Sar(WrapMul(CosTenths(a), 120), 8)),
                    WrapAdd(world.m_playerY, Sar(WrapMul(WrapMul(SinTenths(a), ry), 2), 8)), 704);
            }
            return c <= 310;
        default:
            return true;
    }
}

}  // namespace

void PlaceOnPodRing(CEnemy& pod, const CEnemy& boss, i32 ry) {
    const i32 i = pod.m_work[ringpod::kIndex];
    const i32 a = WrapMul(WrapAdd(WrapSub(WrapMul(13, i), boss.m_work[kFrames]), 8), 40);
    pod.m_x = WrapAdd(boss.m_x, Sar(WrapAdd(WrapMul(CosTenths(a), 120), 127), 8));
    pod.m_y = WrapAdd(boss.m_y, Sar(WrapAdd(WrapMul(SinTenths(a), ry), 127), 8));
}

bool UpdatePodRingBoss(CEnemy* e) {
    i32* w = e->m_work;
    const i32 before = w[kState];
    const i32 next = RunState(*e);
    if (next < 0) return false;
    w[kState] = next;
    if (w[kState] < 10) {
        const bool allLost = (static_cast<u32>(w[kPods]) & kLostPods) == kLostPods;
        if (static_cast<u32>(e->m_life) < 1200u || allLost) {
            w[kState] = 10;
            w[kFrames] = 0;
        }
    }
    if (e->m_life == 0) {
        w[kState] = 12;
        e->m_life = -1;
        e->m_hittable = 0;
    }
    w[kFrames] = w[kState] != before ? 0 : WrapAdd(w[kFrames], 1);
    // The swing about y 240: the speed read before the offset moves.
    const i32 speed = LowHalf(w[kSwing]);
    const i32 offset = WrapAdd(HighHalf(w[kSwing]), speed);
    i32 newSpeed = speed;
    // At y 240 or lower on the screen the speed falls by 1, above it the speed rises, up to 96 or
    // 1.5 pixels a frame. Starting from 64 at y 240, the offset peaks at 64 x 65 / 2 = 2080, about
    // 32 pixels below the centre.
    if (e->m_y >= 240) {
        newSpeed = WrapSub(speed, 1);
    } else if (speed < 96) {
        newSpeed = WrapAdd(speed, 1);
    }
    w[kSwing] = PackHalves(newSpeed, offset);
    e->m_y = WrapAdd(Sar(HighHalf(w[kSwing]), 6), 240);
    PlaceSprite(*e);
    return true;
}

bool UpdateRingPod(CEnemy* e) {
    i32* w = e->m_work;
    const u32 handle = static_cast<u32>(w[ringpod::kBoss]);
    CEnemy* boss = handle != 0 ? ResolveAs<CEnemy>(handle) : nullptr;
    if (boss == nullptr || boss->m_alive == 0) {
        BurstPod(*e);
        return false;
    }
    const i32 i = w[ringpod::kIndex];
    const i32 c = WrapSub(boss->m_work[kFrames], WrapMul(13, i));
    const bool mirror = boss->m_work[kMirror] != 0;
    const i32 ry = mirror ? -120 : 120;
    // Placing: flying in, then on the ring, then the pattern's own moves.
    if (c < 30) {
        // Each place runs 13 frames behind the one before. At c = 29 the pod is 6 pixels right of
        // the boss and level with the ring's entry; at c = 30 the ring takes over at (8 - 30) x 4
        // = -88 degrees, so the path has no break.
        e->m_x = WrapAdd(boss->m_x, WrapMul(WrapSub(30, c), 6));
        e->m_y = WrapSub(boss->m_y, ry);
    } else if (c < 120) {
        PlaceOnPodRing(*e, *boss, ry);
    } else if (!RunPattern(*e, *boss, c, mirror, ry)) {
        // A finished pattern ends the pod without setting its lost bit, so it can return in a
        // later wave.
        return false;
    }
    if (boss->m_work[kState] > 9) {
        BurstPod(*e);
        return false;
    }
    if (e->m_life == 0) {
        i32 pods = boss->m_work[kPods];
        // The guard keeps the subtraction from borrowing out of the low 16 bits into the lost-pod
        // bits. Losing pod 4 at 6000 gives 4800 and sets bit 20; state 2 then leaves that pod out.
        if ((pods & 0xffff) >= kThresholdStep) pods = WrapSub(pods, kThresholdStep);
        const i32 identity = e->m_sprite != nullptr ? e->m_sprite->src.top / 48 : 0;
        pods = static_cast<i32>(static_cast<u32>(pods) | (1u << (16 + (identity & 7))));
        boss->m_work[kPods] = pods;
        return false;
    }
    // This has to follow the life test, or a destroyed pod would be revived. With the boss at 5500
    // and the threshold at 6000 a pod is held at life 1; losing one drops the threshold to 4800,
    // and the others go back to 380 until the boss falls below it.
    if (Threshold(*boss) > boss->m_life) {
        e->m_life = 1;
    } else if (e->m_life == 1) {
        e->m_life = 380;
    }
    PlaceSprite(*e);
    return true;
}
