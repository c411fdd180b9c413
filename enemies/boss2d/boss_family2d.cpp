// The giant boss and its pieces. Every piece holds the boss's handle in w0
// and ends at once when the boss is no longer alive or no longer resolves;
// the pieces read the boss's position of the same frame, since the boss
// stands before them in the enemy list. Random draws happen in the order
// written, one per statement.
//
// A phase that asks for its next phase does nothing else in that frame:
// phase 2 dives at clocks 0 and 405, phase 3 throws its flowers at 0 and
// 202 (0, 101, 202, 303 from the third loop), phase 10 fires up to clock
// 807.
//
// Where life 0 is tested: the boss after its phase, circle and placing; a
// pod and a released spring joint first (the pod after its boss test).
// Laser segments and linked joints cannot be destroyed.
#include "enemies/boss2d/boss_family2d.h"

#include <algorithm>

#include "enemies/shot_family33.h"
#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/overlays/overlay_tasks.h"
#include "flow/tasks/task_family61.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_family4a.h"
#include "world/objects/object_handles.h"

// Drives a boss as a clocked state machine and moves the jointed pieces it throws out.
// UpdateGiantBoss unpacks phase, loop count and clock from one word, lets RunPhase add chains and
// pieces for that clock, then stores the next word and moves the boss along its circle.
// InitEnemyFamily2D turns a spawn record into work words, and the piece's own update routine takes
// over from there. Beams and spring arms are lists linked by handles, built link by link, in which
// a link depends on the one before it. A zero in kLink, kIndex or kMotion also tells a piece's
// role.
const i32 kGiantVolleyMoments[32] = {0,   25,  50,  76,  101, 126, 152, 177, 202, 228, 253,
                                     278, 304, 329, 354, 380, 405, 430, 456, 481, 507, 532,
                                     557, 583, 608, 633, 659, 684, 709, 735, 760, 785};

namespace {

using namespace giant;

// Words of the pieces (w0 is always the boss).
inline constexpr int kBoss = 0;
// Pods: w1 the lead, w2 position, w3 velocity, w4 index then angle, w5 clock.
// Laser segments: w1 next, w2 offset, w3 target offset, w4 headings, w5 clock.
// Spring joints: w1 joint before, w2 position, w3 {angle, speed}, w4 index
// then velocity once released, w5 clock.
inline constexpr int kLink = 1;
inline constexpr int kPlace = 2;
inline constexpr int kMotion = 3;
// With kLink at 0, a zero here marks the lead pod or the spring root, and any other value a
// released piece. Whatever is stored here at release must therefore not be 0.
inline constexpr int kIndex = 4;
inline constexpr int kClock = 5;

// Up to this clock the root turns, moves and lays its beam again each frame; at it the root fires
// once, and then it only waits for kBeamEndClock.
constexpr i32 kBeamWaveClock = 202;
constexpr i32 kBeamEndClock = 253;

CGameObject* Resolve(i32 handle) {
    return handle != 0 ? ResolveObject(static_cast<u32>(handle)) : nullptr;
}

CGameObject* LivingBoss(const CGameObject& piece) {
    CGameObject* boss = Resolve(piece.m_work[kBoss]);
    return boss != nullptr && boss->m_alive != 0 ? boss : nullptr;
}

// Each call takes one number from the random sequence, so adding, dropping or reordering calls
// changes the results that follow.
i32 RandBelow(i32 n) { return NextRandom() % n; }

// An angle difference in -1799..1800.
i32 NormalisedTurn(i32 d) {
    while (d > 1800) d = WrapSub(d, 3600);
    while (d <= -1800) d = WrapAdd(d, 3600);
    // Exactly half a turn comes out as +1800 whichever sign it had: -1800 passes the first loop
    // and gains 3600 in the second.
    return d;
}

i32 Square(i32 v) { return WrapMul(v, v); }

// A position in pixels packed as the pieces keep it: ((x & 0xfff) | y << 16) << 4.
i32 PackedPosition(const CGameObject& o) { return Shl((o.m_x & 0xfff) | Shl(o.m_y, 16), 4); }

// The arithmetic shift rounds down, also below zero: a half of 5120 gives pixel 320, and a half of
// -1 gives pixel -1.
void PlaceFromPacked(CGameObject& o, i32 packed) {
    o.m_x = Sar(LowHalf(packed), 4);
    o.m_y = Sar(HighHalf(packed), 4);
}

void SetEmptyCell(CEnemy& e) {
    if (Sprite* s = e.m_sprite) {
        s->slot = 2;
        MakeRect(&s->src, 0, 0, 0, 0);
        s->destX = 0;
        s->destY = 0;
        // The sprite is on but shows an empty rectangle. SetSegmentLook skips a sprite whose
        // visible is 0, so a piece set up hidden would not get its cell there.
        s->visible = 1;
    }
}

void AddChain(const CGameObject& boss, i32 y, TypeId kind, u32 param) {
    theWorld.m_enemyShotList.Add(MakeSpawnRecord(static_cast<i32>(boss.Handle()), y, kind, param));
}

void AddPiece(const CGameObject& boss, i32 y, TypeId kind, u32 param) {
    theWorld.m_enemyList.Add(MakeSpawnRecord(static_cast<i32>(boss.Handle()), y, kind, param));
}

u32 Halves(i32 lo, i32 hi) { return static_cast<u32>(PackHalves(lo, hi)); }

// ---- the boss's phases ----

struct Lane {
    // Unused places are filled with 0, so both arrays must be read with their counts. Without
    // clockCount the lanes of two clocks would also fire at clock 0.
    i32 clocks[3];
    int clockCount;
    i32 ys[6];
    int yCount;
    bool aimed;
};

constexpr Lane kLanes[] = {
    {{0, 507, 709}, 3, {420, 300, 180, 60}, 4, false},
    {{101, 354, 557}, 3, {440, 360, 280, 200, 120, 40}, 6, false},
    {{202, 735}, 2, {390, 270, 150, 30}, 4, false},
    {{304, 760}, 2, {450, 330, 210, 90}, 4, false},
    {{405, 608, 785}, 3, {420, 300, 180, 60}, 4, true},
};

void LaneVolley(const CGameObject& boss, i32 c, i32 k) {
    // The speed grows by 16 with each loop: 160 in the first, 208 in the fourth.
    const i32 speed = WrapMul(16, WrapAdd(k, 10));
    for (const Lane& lane : kLanes) {
        if (std::find(lane.clocks, lane.clocks + lane.clockCount, c) ==
            lane.clocks + lane.clockCount) {
            continue;
        }
        for (int n = 0; n < lane.yCount; ++n) {
            const i32 y = lane.ys[n];
            const i32 heading = lane.aimed
                                    ? static_cast<i32>(AngleOf(WrapSub(theWorld.m_playerY, y),
                                                               WrapSub(theWorld.m_playerX, 500)))
                                    : 1800;
            AddChain(boss, PackHalves(9920, 16 * y), kChainSeekingHead, Halves(heading, speed));
        }
    }
}

struct ArmStart {
    i32 x;
    i32 y;
    i32 heading;
};

// Offsets in pixels and a target heading in tenths of a degree. The sign and size of the heading
// choose the way the root turns from 0: -1900 normalises to +1700 and turns upward, 1900 to -1700
// and turns downward. No offset may be (0, 0), since a zero offset marks a body segment.
constexpr ArmStart kArmSetA[4] = {
    {120, -180, -1800}, {60, -120, -1800}, {60, 120, 1800}, {120, 180, 1800}};
constexpr ArmStart kArmSetB[4] = {
    {60, -180, -1900}, {0, -120, -2006}, {0, 120, 2006}, {60, 180, 1900}};

void AddArmSet(const CGameObject& boss, const ArmStart (&set)[4]) {
    for (const ArmStart& a : set) {
        AddPiece(boss, PackHalves(16 * a.x, 16 * a.y), kEnemyLaserArm, Halves(0, a.heading));
    }
}

// Two blasts of the transformation: debris then an explosion at a point
// within 120 pixels.
void TransformBlast(const CGameObject& boss) {
    for (int n = 0; n < 2; ++n) {
        const i32 a = RandBelow(3600);
        const i32 r = RandBelow(120);
        // The cosine is scaled by 256, so the shift by 8 brings the product back to pixels, and
        // the 127 makes it round to the nearest.
        const i32 dx = Sar(WrapAdd(WrapMul(CosTenths(a), r), 127), 8);
        const i32 dy = Sar(WrapAdd(WrapMul(SinTenths(a), r), 127), 8);
        const i32 x = WrapAdd(boss.m_x, dx);
        const i32 y = WrapAdd(boss.m_y, dy);
        const POINT v{Sar(WrapAdd(dx, 2), 2), Sar(WrapAdd(dy, 2), 2)};
        theWorld.m_effectList.Add(MakeSpawnRecord(x, y, kEffectDebris, &v));
        theWorld.m_effectList.Add(MakeSpawnRecord(x, y, kEffectExplosion));
    }
}

// The ring chain's target: x near the ship (or near 300 when the ship is
// further right), y near the ship; one budget of 100 failed draws.
i32 RingTarget() {
    int failures = 0;
    // x is drawn from 60 to 259. Without the limit of 300, a ship at 600 could not be matched
    // within 80 pixels and the whole budget of draws would be spent.
    const i32 nearX = std::min(theWorld.m_playerX, 300);
    i32 x = 0;
    for (;;) {
        x = 60 + RandBelow(200);
        if (std::abs(WrapSub(nearX, x)) <= 80) break;
        // When the budget runs out the last draw is kept, so the result is still in range. If x
        // used it all up, y gets a single draw.
        if (++failures >= 100) break;
    }
    i32 y = 0;
    for (;;) {
        y = 60 + RandBelow(360);
        if (std::abs(WrapSub(theWorld.m_playerY, y)) <= 120) break;
        if (++failures >= 100) break;
    }
    // These halves are whole pixels, unlike the 1/16 pixel halves of the start positions given to
    // the seeking heads.
    return PackHalves(x, y);
}

struct NextPhase {
    i32 phase = -1;  // -1: the phase goes on
    i32 loops = 0;
};

NextPhase RunPhase(CEnemy& e, i32 p, i32 k, i32 c) {
    i32* w = e.m_work;
    const NextPhase next{p + 1, k};
    const NextPhase stay{};
    switch (p) {
        case 0:
            // The boss slides in from the right and slows down as it comes: x is 15321 / 16 = 957
            // pixels at clock 0 and 5120 / 16 = 320 at clock 101. That is where the circle begins
            // (440 less the radius 120), so the change to phase 1 shows no jump.
            w[kPosition] = PackHalves(WrapAdd(Square(101 - c), 5120), 3840);
            return c == 101 ? next : stay;
        case 1:
            if (c == 810) return next;
            LaneVolley(e, c, k);
            return stay;
        case 2:
            if (c == 810) return next;
            if (c % 405 == 0) AddChain(e, 0, kChainDivingHead, static_cast<u32>(4 * k + 24));
            return stay;
        case 3:
            if (c == 404) return next;
            if (c % (k >= 2 ? 101 : 202) == 0) AddChain(e, 0, kChainFlower, 0);
            return stay;
        case 4: {
            if (c == 810) return NextPhase{1, k + 1};
            // The limit matters from the third loop on, where the steps of 202 would otherwise add
            // sets at 707 and 808 as well. Set B at 607 in the first two loops still passes.
            if (c < 609) {
                const bool setA = k < 2 ? c % 405 == 0 : c % 202 == 0;
                const bool setB = k < 2 ? (c - 202) % 405 == 0 : (c - 101) % 202 == 0;
                if (setA) AddArmSet(e, kArmSetA);
                if (setB) AddArmSet(e, kArmSetB);
            }
            return stay;
        }
        case 5:
            if (c == 0) {
                theWorld.m_taskList.Add(MakeSpawnRecord(0, 255, kTaskBrightnessFade, 16u));
            } else if (c == 24) {
                // The second form's picture is the 240 pixel square below the first one in the
                // sheet. It is put in one frame before the second fade is added.
                if (Sprite* s = e.m_sprite) MakeRect(&s->src, 0, 240, 239, 479);
            } else if (c == 25) {
                theWorld.m_taskList.Add(
                    MakeSpawnRecord(255, 0, kTaskBrightnessFade, static_cast<u32>(-16)));
                PlayEffectSound(11, WrapMul(WrapSub(e.m_x, 320), 16));
            }
            // Clocks 0 to 25 give 26 calls of two blasts each, and each blast takes two random
            // draws.
            if (c <= 25) TransformBlast(e);
            return c == 50 ? next : stay;
        case 6:
            if (c == 810) return next;
            if (c % 50 == 0) {
                // One head for each loop so far, plus one: a single head in the first loop, four
                // in the fourth. x is drawn over 640 pixels, and y is 460.
                for (i32 n = 0; n <= k; ++n) {
                    const i32 x = RandBelow(10240);
                    AddChain(e, PackHalves(x, 7360), kChainSeekingHead, Halves(2444, 224));
                }
            }
            return stay;
        case 7:
            if (c == 404) return next;
            if (c % (k >= 2 ? 25 : 50) == 0) AddPiece(e, 0, kEnemyOrbitPod, 0);
            return stay;
        case 8:
            if (c == 810) return next;
            if (c == 0) AddChain(e, 0, kChainSpiral, static_cast<u32>(k + 4));
            return stay;
        case 9:
            if (c == 404) return NextPhase{6, k + 1};
            if (c == 0) {
                const i32 step = k < 2 ? 600 : 450;
                // A step of 600 gives six arms, at 225 to 3225, and a step of 450 gives eight, at
                // 225 to 3375.
                for (i32 h = 225; h < 3600; h += step)
                    AddPiece(e, 0, kEnemyFlingSpringArm, static_cast<u32>(h));
            }
            return stay;
        case 10:
            if (c == 810) return next;
            if (c % 3 == 0) {
                // Two mirrored streams from (700, 60) and (700, 420), turning 114 tenths of a
                // degree from shot to shot. At clock 3 the headings are 114 and 3486. Once n
                // passes 3600 the second remainder can be negative, which is the same direction:
                // at clock 300 they are 600 and -600.
                const i32 n = 38 * c;
                const i32 speed = 16 * (k + 9);
                AddChain(e, PackHalves(11200, 960), kChainSeekingHead, Halves(n % 3600, speed));
                AddChain(e, PackHalves(11200, 6720), kChainSeekingHead,
                         Halves((3600 - n) % 3600, speed));
            }
            return stay;
        case 11:
            if (c == 810) return next;
            // This gives five dives, at 0, 101, 202, 303 and 404.
            if (c < 406 && c % 101 == 0)
                AddChain(e, 0, kChainDivingHead, static_cast<u32>(4 * k + 16));
            return stay;
        case 12:
            if (c == 810) return next;
            if (c % (k >= 2 ? 50 : 101) == 0) AddChain(e, RingTarget(), kChainRing, 0);
            return stay;
        case 13:
            if (c == 810) return NextPhase{10, k + 1};
            for (int n = 0; n < 32; ++n) {
                if (kGiantVolleyMoments[n] != c) continue;
                // The draw stands before the test of n, so the 20 later moments use up a random
                // number too though they add no arm. Moving it inside the test would shift the
                // draws that follow.
                const i32 r = RandBelow(600) + 150;
                if (n < 12) AddPiece(e, 0, kEnemySweepSpringArm, static_cast<u32>(r));
            }
            return stay;
        default:
            return stay;
    }
}

// ---- the set-up ----

void SetUpGiantBoss(CEnemy& e) {
    e.m_update = &UpdateGiantBoss;
    e.m_size = 120;
    e.m_life = kStartLife;
    e.m_hittable = 1;
    e.m_work[kPhase] = 0;
    e.m_work[kPosition] = PackHalves(12800, 3840);
    // The low half is the radius to reach, the high half the present one, so the circle starts at
    // 120 pixels and shrinks toward 20.
    e.m_work[kRadius] = PackHalves(20, 120);
    e.m_work[kAngle] = -1800;
    if (Sprite* s = e.m_sprite) {
        s->slot = 2;
        MakeRect(&s->src, 0, 0, 239, 239);
        s->destX = 0;
        s->destY = 0;
        s->visible = 1;
    }
    theWorld.m_overlayList.Add(MakeSpawnRecord(0, 0, kOverlaySpriteMirror, e.Handle()));
}

i32 BossPosition(i32 bossHandle) {
    const CGameObject* boss = Resolve(bossHandle);
    // A piece whose boss no longer resolves starts at 0, which does not show, since its first
    // update ends it.
    return boss != nullptr ? boss->m_work[kPosition] : 0;
}

}  // namespace

void InitEnemyFamily2D(CEnemy& e, const SpawnRecord& record) {
    const i32 x = record.x;
    const i32 y = record.y;
    const i32 param = record.SignedWord();
    i32* w = e.m_work;
    switch (e.m_typeId) {
        case kEnemyGiantBoss:
            SetUpGiantBoss(e);
            return;
        case kEnemyOrbitPod:
            e.m_update = &UpdateOrbitPod;
            e.m_size = y != 0 ? 7 : 32;
            e.m_life = y != 0 ? 5 : 20;
            // A small pod cannot be hit while it circles; it becomes hittable when its lead is
            // gone.
            e.m_hittable = y == 0 ? 1 : 0;
            w[kBoss] = x;
            w[kLink] = y;
            w[kPlace] = BossPosition(x);
            w[kIndex] = param;
            w[kClock] = 0;
            break;
        case kEnemyLaserArm:
            e.m_update = &UpdateLaserArm;
            e.m_size = 16;
            e.m_life = -1;
            e.m_hittable = 1;
            w[kBoss] = x;
            w[kLink] = 0;
            w[kPlace] = 0;
            w[kMotion] = y;
            w[kIndex] = param;
            // Body segments have y 0 and start at 2, as if the piece before them had just renewed
            // them. Roots above the boss also start at 2, because a negative y half makes the
            // whole packed word negative, so they finish two frames sooner than the roots below.
            w[kClock] = y > 0 ? 0 : 2;
            break;
        case kEnemySweepSpringArm:
        case kEnemyFlingSpringArm:
            e.m_update = &UpdateSpringArm;
            e.m_size = 8;
            e.m_life = -1;
            e.m_hittable = 1;
            w[kBoss] = x;
            w[kLink] = y;
            w[kPlace] = BossPosition(x);
            // A root starts at the angle in its param. A joint starts at 45 degrees times its
            // index, which leaves the arm coiled until the joints swing into line.
            w[kMotion] = PackHalves(y == 0 ? param : WrapMul(param, 450), 0);
            w[kIndex] = y == 0 ? 0 : param;
            w[kClock] = 0;
            break;
        default:
            return;
    }
    SetEmptyCell(e);
}

void SetSegmentLook(CGameObject& e) {
    Sprite* s = e.m_sprite;
    if (s == nullptr || s->visible == 0) return;
    const CGameObject* boss = Resolve(e.m_work[kBoss]);
    if (boss == nullptr) return;
    const i32 dx = WrapSub(e.m_x, boss->m_x);
    const i32 dy = WrapSub(e.m_y, boss->m_y);
    const i32 a = static_cast<i32>(AngleOf(dy, dx));
    const i32 c = CosTenths(a);
    const i32 sn = SinTenths(a);
    i32 left = 240;
    if (s->src.left != 240) {
        // The distance from the boss in steps of 32 pixels: offset / cosine is distance / 256, and
        // times 8 makes it distance / 32. Dividing by the larger of sine and cosine keeps the
        // divisor away from 0. At 100 pixels to the right, 800 / 256 gives 3.
        const i32 d = std::abs(c) <= std::abs(sn) ? WrapMul(8, dy) / sn : WrapMul(8, dx) / c;
        if (d == 0) {
            s->destX = 800;
            return;
        }
        // Steps 1 to 4 give the columns at 368, 336, 304 and 272; from 5 on the piece stays at
        // 240.
        if (d < 5) left = 400 - 32 * d;
    }
    // Each row covers 256 tenths of a degree, so 900 gives row 3, top 96. The last 16 tenths would
    // give a fifteenth row and use the fourteenth, at 416, instead.
    const i32 top = a < 3584 ? 32 * (a >> 8) : 416;
    MakeRect(&s->src, left, top, left + 31, top + 31);
    s->destX = WrapSub(e.m_x, 16);
    s->destY = WrapSub(e.m_y, 16);
}

bool UpdateGiantBoss(CGameObject* self) {
    CEnemy& e = *static_cast<CEnemy*>(self);
    i32* w = e.m_work;
    const i32 p = PhaseOf(w[kPhase]);
    const i32 k = LoopsOf(w[kPhase]);
    const i32 c = ClockOf(w[kPhase]);
    const NextPhase q = RunPhase(e, p, k, c);
    if (q.phase >= 0) {
        // The form changes only when a phase ends, after four loops or when life has fallen below
        // the limit. Even with life below 9600 the first form goes through phase 5 before the end
        // of that phase leads to phase 10.
        if (q.phase < 5 && (q.loops == 4 || e.m_life < kSecondFormLife)) {
            w[kPhase] = PhaseWord(5, 0, 0);
        } else if (q.phase <= 9 && (q.loops == 4 || e.m_life < kThirdFormLife)) {
            w[kPhase] = PhaseWord(10, 0, 0);
            // Only the radius to reach changes, so the circle widens step by step instead of
            // jumping.
            w[kRadius] = SetLowHalf(w[kRadius], 80);
        } else {
            // The last form has no loop limit, so the count stops at 8, which also stops speeds
            // and chain lengths from growing further.
            w[kPhase] = PhaseWord(q.phase, std::min(q.loops, 8), 0);
        }
    } else {
        w[kPhase] = PhaseWord(p, k, WrapAdd(c, 1));
    }
    if (PhaseOf(w[kPhase]) >= 1) {
        const i32 target = LowHalf(w[kRadius]);
        i32 r = HighHalf(w[kRadius]);
        // Cosine times radius is in 1/256 pixel, and the shift by 4 makes it 1/16 pixel. The
        // centre is 7040 / 16 = 440 and 3840 / 16 = 240.
        w[kPosition] = PackHalves(WrapAdd(Sar(WrapMul(CosTenths(w[kAngle]), r), 4), 7040),
                                  WrapAdd(Sar(WrapMul(SinTenths(w[kAngle]), r), 4), 3840));
        w[kAngle] = WrapSub(w[kAngle], 4);
        // The angle moves in steps of 4, so these bits are all 0 once in 16 frames. The radius
        // changes by one pixel each time and needs about 1600 frames to go from 120 to 20.
        if (r != target && (w[kAngle] & 0x3c) == 0) {
            r += r < target ? 1 : -1;
            w[kRadius] = SetHighHalf(w[kRadius], r);
        }
    }
    PlaceFromPacked(e, w[kPosition]);
    if (Sprite* s = e.m_sprite) {
        s->destX = WrapSub(e.m_x, 120);
        s->destY = WrapSub(e.m_y, 120);
    }
    if (e.m_life != 0) return true;
    theWorld.m_effectList.Add(MakeSpawnRecord(e.m_x, e.m_y, kEffectFinalBossDeath, e.Handle()));
    return false;
}

bool UpdateOrbitPod(CGameObject* self) {
    i32* w = self->m_work;
    if (LivingBoss(*self) == nullptr) return false;
    if (self->m_life == 0) return false;
    if (w[kLink] == 0 && w[kIndex] == 0) {
        // The lead: an invisible body that the ten small pods circle.
        if (w[kClock] == 0) {
            for (u32 n = 1; n <= 10; ++n) {
                theWorld.m_enemyList.Add(
                    MakeSpawnRecord(w[kBoss], static_cast<i32>(self->Handle()), kEnemyOrbitPod, n));
            }
            const i32 drift = NextRandom();
            w[kMotion] = PackHalves((drift & 63) - 31, 64);
        }
        // The lead homes for 51 frames only. Each frame adds a pull of 8 toward the ship and
        // brings the speed back to 64, 4 pixels a frame, so it bends its path gradually and then
        // flies straight on.
        if (w[kClock] >= 50 && w[kClock] <= 100) {
            i32 dx = WrapSub(theWorld.m_playerX, self->m_x);
            i32 dy = WrapSub(theWorld.m_playerY, self->m_y);
            SetVectorLength(&dx, &dy, 8);
            dx = WrapAdd(dx, LowHalf(w[kMotion]));
            dy = WrapAdd(dy, HighHalf(w[kMotion]));
            SetVectorLength(&dx, &dy, 64);
            w[kMotion] = PackHalves(dx, dy);
        }
        w[kPlace] = AddHalves(w[kPlace], LowHalf(w[kMotion]), HighHalf(w[kMotion]));
        PlaceFromPacked(*self, w[kPlace]);
        w[kClock] = WrapAdd(w[kClock], 1);
        return self->IsOnScreen(64);
    }
    // Indices 1 to 10 become angles 36 degrees apart. This must happen once only, before the angle
    // is first used.
    if (w[kClock] == 0) w[kIndex] = WrapMul(360, w[kIndex]);
    if (w[kLink] != 0) {
        const CGameObject* lead = Resolve(w[kLink]);
        if (lead != nullptr && lead->m_alive != 0) {
            // The shift by 3 turns the scale of 256 into a circle of 32 pixels; at 100 tenths a
            // frame one turn takes 36 frames.
            self->m_x = WrapAdd(lead->m_x, Sar(CosTenths(w[kIndex]), 3));
            self->m_y = WrapAdd(lead->m_y, Sar(SinTenths(w[kIndex]), 3));
            w[kIndex] = WrapAdd(w[kIndex], 100);
        } else {
            // The lead is gone: fly off outward along its angle.
            self->m_hittable = 1;
            // From here kLink is 0, and kIndex tells this pod from a lead. The angle is at least
            // 360 by now and keeps growing, so it does not read as 0.
            w[kLink] = 0;
            w[kPlace] = PackedPosition(*self);
            w[kMotion] = PackHalves(Sar(CosTenths(w[kIndex]), 2), Sar(SinTenths(w[kIndex]), 2));
        }
    } else {
        w[kPlace] = AddHalves(w[kPlace], LowHalf(w[kMotion]), HighHalf(w[kMotion]));
        PlaceFromPacked(*self, w[kPlace]);
        w[kIndex] = WrapAdd(w[kIndex], 300);
    }
    SetSegmentLook(*self);
    w[kClock] = WrapAdd(w[kClock], 1);
    // A circling pod may leave the screen with its lead; only a released one ends there.
    return w[kLink] != 0 || self->IsOnScreen(7);
}

bool UpdateLaserArm(CGameObject* self) {
    i32* w = self->m_work;
    const CGameObject* boss = LivingBoss(*self);
    if (boss == nullptr) return false;
    // This renews the next piece before the roles part, so the root and each segment, hidden ones
    // too, pass it on. A segment left at 2 and not renewed ends on its third update, and the beam
    // then dies away from the root outward.
    if (CGameObject* next = Resolve(w[kLink])) next->m_work[kClock] = 2;
    if (w[kMotion] == 0) {
        // A body segment: placed by the root's beam, kept alive by the piece before it.
        if (Sprite* s = self->m_sprite) {
            s->destX = WrapSub(self->m_x, 16);
            s->destY = WrapSub(self->m_y, 16);
        }
        SetSegmentLook(*self);
        w[kClock] = WrapSub(w[kClock], 1);
        return w[kClock] >= 0;
    }
    const i32 clock = w[kClock];
    if (clock < kBeamWaveClock) {
        // The root turns toward its target heading and moves toward its offset.
        i32 heading = LowHalf(w[kIndex]);
        const i32 target = HighHalf(w[kIndex]);
        // At 12 tenths a frame, half a turn takes 150 frames, so the root faces its target well
        // before clock 202.
        heading = WrapAdd(heading, std::clamp(NormalisedTurn(WrapSub(target, heading)), -12, 12));
        w[kIndex] = PackHalves(heading, target);
        i32 dx = WrapSub(LowHalf(w[kMotion]), LowHalf(w[kPlace]));
        i32 dy = WrapSub(HighHalf(w[kMotion]), HighHalf(w[kPlace]));
        // More than 4 pixels away (64 squared) the root moves 3 pixels a frame; nearer, it takes
        // the exact offset, so it does not swing back and forth around it.
        if (WrapAdd(Square(dx), Square(dy)) > 4096) {
            SetVectorLength(&dx, &dy, 48);
            w[kPlace] = AddHalves(w[kPlace], dx, dy);
        } else {
            w[kPlace] = w[kMotion];
        }
        self->m_x = WrapAdd(boss->m_x, Sar(LowHalf(w[kPlace]), 4));
        self->m_y = WrapAdd(boss->m_y, Sar(HighHalf(w[kPlace]), 4));
        SetSegmentLook(*self);

        // The beam: 28-pixel steps from the root that curl back toward the
        // boss, one segment a step, at most 20.
        i32 px = LowHalf(w[kPlace]);
        i32 py = HighHalf(w[kPlace]);
        i32 a = heading;
        CGameObject* hand = self;
        // 0x90000 is 768 squared, so the beam stops once it is within 48 pixels of the boss. A new
        // root starts at the boss's centre and has no beam until it has moved that far, about 16
        // frames.
        for (i32 s = 32; WrapAdd(Square(px), Square(py)) >= 0x90000;) {
            i32 vx = WrapNeg(CosTenths(a));
            i32 vy = WrapNeg(SinTenths(a));
            i32 ux = px;
            i32 uy = py;
            // The pull toward the boss grows along the beam: 32 against a heading of 256 at the
            // first step, 192 from the sixth on. The beam leaves the root nearly straight and then
            // bends in.
            SetVectorLength(&ux, &uy, std::min(s, 192));
            vx = WrapSub(vx, ux);
            vy = WrapSub(vy, uy);
            SetVectorLength(&vx, &vy, 448);
            px = WrapAdd(px, vx);
            py = WrapAdd(py, vy);
            CGameObject* next = Resolve(hand->m_work[kLink]);
            // Segments are used again from frame to frame; a new one is added only where the beam
            // is longer than it has been so far.
            if (next == nullptr) {
                next = theWorld.m_enemyList.Add(MakeSpawnRecord(w[kBoss], 0, kEnemyLaserArm, 0u));
                hand->m_work[kLink] = static_cast<i32>(next->Handle());
            }
            next->m_x = WrapAdd(boss->m_x, Sar(px, 4));
            next->m_y = WrapAdd(boss->m_y, Sar(py, 4));
            if (next->m_sprite != nullptr) next->m_sprite->visible = 1;
            a = static_cast<i32>(AngleOf(WrapNeg(vy), WrapNeg(vx)));
            hand = next;
            s += 32;
            // s starts at 32 and grows by 32, so this ends the loop after 20 steps.
            if (s >= 672) break;
        }
        // Segments beyond the one placed last are left over from a longer
        // beam: they are hidden (they stay alive and hittable).
        CGameObject* rest = Resolve(hand->m_work[kLink]);
        for (int n = 0; n < 20 && rest != nullptr; ++n) {
            if (rest->m_sprite != nullptr) rest->m_sprite->visible = 0;
            rest = Resolve(rest->m_work[kLink]);
        }
    } else if (clock == kBeamWaveClock) {
        // The root and its segments are no longer placed after this, so the beam stays put while
        // the boss moves on. The root lives until its end clock and keeps renewing the segments.
        AddChain(*boss, PackedPosition(*self), kChainWavingHead,
                 WavingHeadParam(HighHalf(w[kIndex]), 14, 16));
    }
    w[kClock] = WrapAdd(clock, 1);
    return w[kClock] < kBeamEndClock;
}

bool UpdateSpringArm(CGameObject* self) {
    i32* w = self->m_work;
    const CGameObject* boss = LivingBoss(*self);
    if (boss == nullptr) return false;
    const bool sweeping = self->m_typeId == kEnemySweepSpringArm;
    if (w[kLink] == 0 && w[kIndex] != 0) {
        // Released: flies on until it leaves the field or is destroyed.
        if (self->m_life == 0) return false;
        w[kPlace] = AddHalves(w[kPlace], LowHalf(w[kIndex]), HighHalf(w[kIndex]));
        PlaceFromPacked(*self, w[kPlace]);
        SetSegmentLook(*self);
        return self->IsOnScreen(16) && self->m_life != 0;
    }
    // Each piece adds its follower on its own first update, up to index 10, so one spawned root
    // grows into an arm of ten joints.
    if (w[kClock] == 0 && w[kIndex] < 10) {
        theWorld.m_enemyList.Add(MakeSpawnRecord(w[kBoss], static_cast<i32>(self->Handle()),
                                                 self->m_typeId,
                                                 static_cast<u32>(WrapAdd(w[kIndex], 1))));
    }
    if (w[kLink] == 0) {
        // The root sits on the boss's centre; the sweeping arm's turns from clock 202.
        if (sweeping && w[kClock] >= 202) {
            w[kMotion] = PackHalves(WrapAdd(LowHalf(w[kMotion]), 36), HighHalf(w[kMotion]));
        }
        w[kPlace] = boss->m_work[kPosition];
        PlaceFromPacked(*self, w[kPlace]);
        w[kClock] = WrapAdd(w[kClock], 1);
        return w[kClock] < (sweeping ? 405 : 202);
    }
    const CGameObject* before = Resolve(w[kLink]);
    if (before == nullptr) return false;
    const i32 beforeAngle = LowHalf(before->m_work[kMotion]);
    i32 angle = LowHalf(w[kMotion]);
    i32 speed = HighHalf(w[kMotion]);
    const i32 d = NormalisedTurn(WrapSub(beforeAngle, angle));
    // The joint speeds up by 5 a frame toward the angle of the joint before it, up to 60, but
    // brakes by 10 while still swinging the other way. It overshoots and swings back, which makes
    // the arm whip.
    if (d > 0) {
        if (speed < 0) {
            speed += 10;
        } else if (speed < 60) {
            speed += 5;
        }
    } else if (d < 0) {
        if (speed > 0) {
            speed -= 10;
        } else if (speed > -60) {
            speed -= 5;
        }
    }
    angle = WrapAdd(angle, speed);
    w[kMotion] = PackHalves(angle, speed);
    // Read back as 16 bits, so that the place is worked out from the same angle the next joint
    // will read.
    angle = LowHalf(w[kMotion]);
    const i32 oldX = LowHalf(w[kPlace]);
    const i32 oldY = HighHalf(w[kPlace]);
    // Half of each link follows the joint before and half this one. In a straight arm that is 512
    // * 7 / 8 = 448, or 28 pixels between joints.
    const i32 x = static_cast<i16>(
        WrapAdd(LowHalf(before->m_work[kPlace]),
                Sar(WrapMul(WrapAdd(CosTenths(angle), CosTenths(beforeAngle)), 7), 3)));
    const i32 y = static_cast<i16>(
        WrapAdd(HighHalf(before->m_work[kPlace]),
                Sar(WrapMul(WrapAdd(SinTenths(angle), SinTenths(beforeAngle)), 7), 3)));
    // The sweeping arm lets go from its tip inward: joint 10 at clock 325, joint 1 at 397. It must
    // be worked out before the release below, which overwrites the index with a velocity.
    const i32 release = sweeping ? 405 - 8 * w[kIndex] : 200;
    bool released = false;
    if (w[kClock] == release) {
        if (sweeping) {
            w[kIndex] = PackHalves(WrapMul(2, x - oldX), WrapMul(2, y - oldY));
            // A joint that stood still would store 0 and be taken for a root on its next update,
            // jumping to the boss's centre. 64 sends it right at 4 pixels a frame instead.
            if (w[kIndex] == 0) w[kIndex] = 64;
        } else {
            const i32 b = RandBelow(3600);
            w[kIndex] = PackHalves(Sar(CosTenths(b), 1), Sar(SinTenths(b), 1));
        }
        w[kLink] = 0;
        self->m_life = 10;
        released = true;
    }
    w[kPlace] = PackHalves(x, y);
    PlaceFromPacked(*self, w[kPlace]);
    SetSegmentLook(*self);
    w[kClock] = WrapAdd(w[kClock], 1);
    // A joint released in this frame no longer needs the one before it, so it lives on even if
    // that one has ended.
    return released || before->m_alive != 0;
}
