// The serpent: a head that flies a fixed course per phase and grows a new
// chain at the start of each, the three chain kinds with their common link
// step, the piece a destroyed segment knocks off, and the small homing
// snake. Every segment lies behind its leader in the enemy list, so a chain
// whose link is cut comes apart from there to its end in the same frame.
// A leader or head that no longer resolves counts as gone and gets no
// write. Random draws happen in the order written, one per statement.
#include <algorithm>

#include "enemies/boss2c/enemy_family2c.h"
#include "enemies/enemy_shot_list.h"
#include "enemies/shot_family32.h"
#include "enemies/shot_family33.h"
#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/overlays/overlay_family51.h"
#include "flow/overlays/overlay_list.h"
#include "world/effects/effect_list.h"

namespace boss2c {

namespace {

using namespace serpent;

// An angle difference brought into -1799..1800.
i32 Normalized(i32 d) {
    // Adding 1799 first puts the seam between 1800 and -1799: 1801 gives 3600 % 3600 = 0 and so
    // -1799, while 1800 gives 3599 and stays 1800. The 64-bit sum cannot overflow whatever d is.
    i64 v = (static_cast<i64>(d) + 1799) % 3600;
    if (v < 0) v += 3600;
    return static_cast<i32>(v - 1799);
}

// Brings an angle into 0..3599. The C++ remainder keeps the sign of a, so -10 needs the added turn
// to become 3590.
i32 Bounded(i32 a) {
    const i32 v = a % 3600;
    return v < 0 ? v + 3600 : v;
}

bool SpriteOnScreen(const CEnemy& e) { return e.m_sprite != nullptr && e.IsSpriteOnScreen(); }

// Angle in tenths of a degree from the given point to the player. AngleOf takes the y difference
// first.
i32 Aim(i32 fromX, i32 fromY) {
    return static_cast<i32>(
        AngleOf(WrapSub(theWorld.m_playerY, fromY), WrapSub(theWorld.m_playerX, fromX)));
}

void AddWarning(i32 x, i32 y) {
    theWorld.m_overlayList.Add(MakeSpawnRecord(x, y, kOverlayWarning, 0u));
}

void AddChainShot(i32 x, i32 y, i32 vx, i32 vy) {
    const POINT v{vx, vy};
    theWorld.m_enemyShotList.Add(MakeSpawnRecord(x, y, kChainGrowingShot, &v));
}

// n trail segments at a packed position, each following the one added
// before it (the leader for the first); the last gets lastFlags. Returns
// the first one's handle.
i32 AddTrail(const CEnemy& leader, int n, i32 packed, i32 flags, i32 lastFlags) {
    i32 first = 0;
    u32 previous = leader.Handle();
    for (int k = 0; k < n; ++k) {
        const CEnemy* s = theWorld.m_enemyList.Add(
            MakeSpawnRecord(packed, k == n - 1 ? lastFlags : flags, kEnemyTrailSegment, previous));
        previous = s->Handle();
        if (k == 0) first = static_cast<i32>(previous);
    }
    return first;
}

// n arm pieces or whip links, the leader's handle in x, the tail flag in y.
i32 AddLinks(const CEnemy& head, int n, TypeId kind) {
    i32 first = 0;
    u32 previous = head.Handle();
    for (int k = 0; k < n; ++k) {
        // An arm piece gets its index, because piece 0 has no leader angle to follow. A whip link
        // gets the head's handle, since it reports its hits there whatever its place in the chain.
        const u32 param = kind == kEnemySpringArmPiece ? static_cast<u32>(k) : head.Handle();
        const CEnemy* s = theWorld.m_enemyList.Add(
            MakeSpawnRecord(static_cast<i32>(previous), k == n - 1 ? 1 : 0, kind, param));
        previous = s->Handle();
        if (k == 0) first = static_cast<i32>(previous);
    }
    return first;
}

void BuildTrail(CEnemy& e, int n, i32 x, i32 y) {
    e.m_work[kFirst] = AddTrail(e, n, PackHalves(x, y), 0, 1);
}

// The upper row runs left until c = 179, then the lower row runs right from 11 * 180 - 2080 =
// -100. Positions come from c alone, so nothing carries over between frames. The warning sits on
// the lower row, 60 frames before the head switches to it.
void Phase0(CEnemy& e, i32 c) {
    if (c == 0) BuildTrail(e, 31, 770, 120);
    if (c < 180) {
        e.m_y = 120;
        e.m_x = 740 - 11 * c;
        if (c == 120) AddWarning(24, 400);
    } else if (c < 600) {
        e.m_y = 400;
        e.m_x = 11 * c - 2080;
    } else {
        e.m_work[kPhase] = 1;
    }
}

void Phase1(CEnemy& e, i32 c) {
    if (c == 0) BuildTrail(e, 13, 740, 320);
    if (c < 60) {
        // At 45 a frame a full turn takes 80 frames, and both radii shrink with c, so the head
        // spirals inwards.
        const i32 a = 45 * c;
        e.m_x = 520 + Sar(CosTenths(a) * (110 - c), 7);
        e.m_y = 320 + Sar(SinTenths(a) * (100 - c), 7);
    } else if (c < 110) {
        e.m_x = 520 + Sar(CosTenths(45 * c) * 50, 7);
        // The extra 40 adds half a turn to the sine (45 * 40 = 1800), which reverses the vertical
        // swing. The horizontal swing goes on with radius 50, the value 110 - c reaches at c = 60.
        e.m_y = 160 + Sar(SinTenths(45 * (c + 40)) * 40, 7);
    } else if (c >= 420) {
        // No branch moves the head from 110 to 419, so it hangs where the swing left it while the
        // small snakes appear.
        e.m_x = WrapSub(e.m_x, 6);
        e.m_y = WrapAdd(e.m_y, 6);
        if (c == 700) e.m_work[kPhase] = 2;
    }
    if (c == 150 || c == 210 || c == 270 || c == 330) {
        theWorld.m_enemyList.Add(MakeSpawnRecord(PackHalves(700, 120), 2100, kEnemySmallSnake, 0u));
        theWorld.m_enemyList.Add(MakeSpawnRecord(PackHalves(700, 360), 1500, kEnemySmallSnake, 0u));
    }
}

void Phase2(CEnemy& e, i32 c) {
    if (c == 0) BuildTrail(e, 11, 891, 565);
    if (c < 40) {
        e.m_x = 635 - 6 * c;
        e.m_y = 565 - 6 * c;
    } else if (c < 602) {
        // The circle is entered at 40 * 40 - 250 = 1350, and one turn takes 3600 / 40 = 90 frames.
        const i32 a = 40 * c - 250;
        e.m_x = 480 + Sar(CosTenths(a) * 120, 8);
        e.m_y = 240 + Sar(SinTenths(a) * 120, 8);
        if (c >= 128 && c % 4 == 0) {
            // The target is the head's place mirrored away from the centre (480, 240): a head at
            // (600, 240) aims at (720, 240), so the fire always points outwards.
            e.FireAltAtPoint(WrapSub(Shl(e.m_x, 1), 480), WrapSub(Shl(e.m_y, 1), 240), -2048);
        }
    } else if (c < 750) {
        e.m_x = WrapAdd(e.m_x, 6);
        e.m_y = WrapSub(e.m_y, 6);
    } else {
        e.m_work[kPhase] = 3;
    }
    // Two changes lead to phase 2 on the first pass, so the count is 2 there. Later phases reuse
    // the same slot for an angle.
    if (e.m_work[kChanges] == 2 && c == 690) AddWarning(616, 360);
}

void Phase3(CEnemy& e, i32 c) {
    if (c == 0) e.m_work[kFirst] = AddLinks(e, 7, kEnemySpringArmPiece);
    const i32 py = theWorld.m_playerY;
    if (c < 120) {
        // The approach slows down as it nears 400: 700 at c = 0, 433 at c = 20 and 400 at c = 29,
        // after which x stays put.
        if (c < 30) e.m_x = 400 + (30 - c) * (30 - c) / 3;
        // Closes a sixteenth of the gap each frame, rounded: a gap of 40 moves 3. Gaps from -8 to
        // 7 give 0, so the head comes to rest without trembling.
        e.m_y = WrapAdd(e.m_y, Sar(WrapAdd(WrapSub(py, e.m_y), 8), 4));
    } else if (c >= 180 && c < 480) {
        if (c % 2 == 0) {
            // The vertical offset is drawn before the horizontal one. Swapping these two
            // statements would change the shots and break replaying the same random sequence.
            const i32 r1 = NextRandom() & 63;
            const i32 r2 = NextRandom() & 31;
            AddChainShot(WrapAdd(WrapSub(e.m_x, 32), r2), WrapAdd(WrapSub(e.m_y, 32), r1), -2048,
                         0);
        }
        if (c >= 241) {
            // The limits are tested before the step of 3, so y can pass them by up to 2, for
            // instance 399 to 402.
            if (py > e.m_y && e.m_y < 400) {
                e.m_y = WrapAdd(e.m_y, 3);
            } else if (py < e.m_y && e.m_y > 80) {
                e.m_y = WrapSub(e.m_y, 3);
            }
        }
    } else if (c >= 480 && c < 540) {
        e.m_x = 400 + (c - 480) * (c - 480) / 3;
        e.m_y = WrapAdd(e.m_y, e.m_y < 240 ? 3 : -3);
    } else if (c >= 540) {
        e.m_work[kPhase] = 4;
    }
    if (e.m_work[kChanges] == 3 && c == 480) AddWarning(616, 24);
}

void Phase4(CEnemy& e, i32 c) {
    i32* w = e.m_work;
    if (c == 0) {
        BuildTrail(e, 61, 384, -100);
        e.m_x = 688;
        e.m_y = -48;
        // The packed position counts sixteenths of a pixel, so slow slanting moves keep their
        // fraction. The head's own coordinates are derived from it below and must not be moved
        // separately in this phase.
        w[kExtra] = PackHalves(688 * 16, -48 * 16);
    }
    // Aims anew six times, at 0, 150 and so on to 750. The heading overwrites the change count, so
    // the value left at the end of the phase is what UpdateSerpentBoss adds one to.
    if (c % 150 == 0 && c <= 750) w[kChanges] = Aim(e.m_x, e.m_y);
    const i32 h = w[kChanges];
    w[kExtra] = AddHalves(w[kExtra], Sar(CosTenths(h) * 3, 2), Sar(SinTenths(h) * 3, 2));
    e.m_x = Sar(LowHalf(w[kExtra]), 4);
    e.m_y = Sar(HighHalf(w[kExtra]), 4);
    // The first 11 frames after each multiple of 150 ignore the edges, giving a fresh aim time to
    // bring the head back in. Past an edge it goes round outside: right along the top, down, left
    // along the bottom, up. Later tests override earlier ones, and the new heading acts from the
    // next frame.
    if (c % 150 > 10) {
        if (e.m_x < -95) w[kChanges] = 2700;
        if (e.m_y < -95) w[kChanges] = 0;
        if (e.m_x >= 736) w[kChanges] = 900;
        // The test on x leaves the lower left corner to the first rule, so the head turns upwards
        // there instead of running left for ever.
        if (e.m_y >= 576 && e.m_x > -96) w[kChanges] = 1800;
    }
    if (c == 1350) w[kPhase] = 5;
}

void Phase5(CEnemy& e, i32 c) {
    if (c == 0) {
        BuildTrail(e, 21, 700, 36);
        e.m_x = 700;
        e.m_y = 36;
    }
    i32& x = e.m_x;
    i32& y = e.m_y;
    if (c < 20) {
        x = WrapSub(x, 12);
    } else if (c < 160) {
        // Each side pushes along the next one by a quarter of the overshoot, which carries the
        // head anticlockwise: down on the left, right at the bottom, up on the right, left at the
        // top. Each test sees the moves made by the ones before it.
        if (x < 84) y = WrapAdd(y, Sar(84 - x, 2));
        if (x >= 557) y = WrapSub(y, Sar(x - 556, 2));
        if (y < 84) x = WrapSub(x, Sar(84 - y, 2));
        if (y > 396) x = WrapAdd(x, Sar(y - 396, 2));
    } else if (c < 175) {
        if (x < 500) y = WrapAdd(y, Sar(500 - x, 2));
        if (x >= 557) y = WrapSub(y, Sar(x - 556, 2));
        if (y < 116) x = WrapSub(x, Sar(116 - y, 2));
    } else if (c >= 810) {
        x = WrapSub(x, 8);
        y = WrapAdd(y, 8);
        if (c == 1200) e.m_work[kPhase] = 6;
    }
    if (c >= 240 && c < 810 && c % 8 == 0) {
        // Each volley turns by 40 * 8 = 320, or 32 degrees, and its speed factor c + 200 grows
        // from 440 to 1008. The second shot swaps and negates the components, mirroring the first
        // across a diagonal.
        const i32 a = 40 * c;
        const i32 vx = Sar(CosTenths(a) * (c + 200) + 512, 10);
        const i32 vy = Sar(SinTenths(a) * (c + 200) + 512, 10);
        AddChainShot(x, y, vx, vy);
        AddChainShot(x, y, -vy, -vx);
    }
}

void Phase6(CEnemy& e, i32 c) {
    i32* w = e.m_work;
    if (c == 0) {
        w[kFirst] = AddLinks(e, 11, kEnemyWhipLink);
        e.m_y = 240;
        w[kChanges] = 0;
        w[kExtra] = 0;
    }
    if (c < 60) {
        e.m_x = 320 + ((60 - c) * (60 - c) >> 3);
    } else if (c >= 90 && c < 600) {
        // Bit 4 of the hit count picks the direction, so every 16 counted hits reverse the turn.
        w[kChanges] = Normalized(w[kChanges] + ((w[kExtra] & 16) != 0 ? 30 : -30));
    } else if (c >= 600 && c < 690) {
        // Unwinds towards 0 in steps of 40. The largest angle, 1800, needs 45 of the 90 frames;
        // after that the value hops across zero, as 0 to 40 and back.
        w[kChanges] = WrapAdd(w[kChanges], w[kChanges] < 1 ? 40 : -40);
        e.m_x = 320 + ((c - 600) * (c - 600) >> 3);
    } else if (c >= 690) {
        // Phase 0 is the entrance only; the cycle returns to phase 1.
        w[kPhase] = 1;
    }
}

void RunPhase(CEnemy& e, i32 p, i32 c) {
    switch (p) {
        case 0:
            Phase0(e, c);
            break;
        case 1:
            Phase1(e, c);
            break;
        case 2:
            Phase2(e, c);
            break;
        case 3:
            Phase3(e, c);
            break;
        case 4:
            Phase4(e, c);
            break;
        case 5:
            Phase5(e, c);
            break;
        case 6:
            Phase6(e, c);
            break;
        default:
            break;
    }
}

// The trail queue: seven steps of a signed byte pair, step i in the
// 16-bit half i % 2 of w[1 + i / 2], dx in its low byte.
i32 StepAt(const i32* w, int i) {
    // Steps 0 to 6 take w[1] to the low half of w[4]. The half comes back without its sign, which
    // StepDx and StepDy restore for each byte.
    const u32 word = static_cast<u32>(w[1 + i / 2]);
    return static_cast<i32>((i % 2 == 0 ? word : word >> 16) & 0xffffu);
}

void SetStepAt(i32* w, int i, i32 step) {
    u32 word = static_cast<u32>(w[1 + i / 2]);
    const u32 bits = static_cast<u32>(step) & 0xffffu;
    word = i % 2 == 0 ? (word & 0xffff0000u) | bits : (word & 0xffffu) | (bits << 16);
    w[1 + i / 2] = static_cast<i32>(word);
}

i32 StepDx(i32 step) { return static_cast<i8>(step & 0xff); }
i32 StepDy(i32 step) { return static_cast<i8>((step >> 8) & 0xff); }
// Masking keeps a negative byte from spilling into its neighbour: dx = -3 and dy = 5 pack to
// 0x05fd, and StepDx reads -3 again. Both values must already fit a signed byte.
i32 MakeStep(i32 dx, i32 dy) { return (dx & 0xff) | ((dy & 0xff) << 8); }

i32 ClampByte(i32 v) { return std::clamp(v, -128, 127); }

}  // namespace

// Returns whether the segment lives on, so callers may use the leader only after true. A segment
// whose life reached 0 stays in the chain as a broken link, which keeps those behind it attached.
bool FollowOrBreak(CEnemy* s, const CEnemy* leader) {
    if (leader != nullptr && leader->m_alive != 0) {
        if (s->m_life != 0) return true;
        if (SpriteOnScreen(*s)) {
            theWorld.m_enemyList.Add(MakeSpawnRecord(s->m_x, s->m_y, kEnemyBrokenPiece, 0u));
        }
        // A life of -1 is no longer 0, so the piece is thrown off just once.
        s->m_life = -1;
        s->m_hittable = 1;
        if (Sprite* sp = s->m_sprite) AdjustRect(&sp->src, 0, 192, 0, 192);
        return true;
    }
    if (SpriteOnScreen(*s)) {
        // The draw happens only for a segment on the screen, so the number of draws depends on how
        // many are visible.
        AddFallingWreck(*s, (NextRandom() & 3) + 4, 0);
    }
    return false;
}

bool UpdateSerpentBoss(CEnemy* e) {
    i32* w = e->m_work;
    const i32 p = w[kPhase];
    RunPhase(*e, p, w[kClock]);
    if (w[kPhase] == p) {
        w[kClock] = WrapAdd(w[kClock], 1);
    } else {
        w[kClock] = 0;
        // Clearing the link in the first segment is enough, as the rest follow in turn. The new
        // chain is built next frame, when the phase runs with clock 0.
        if (CEnemy* first = EnemyOf(w[kFirst])) first->m_work[chain::kLeader] = 0;
        w[kFirst] = 0;
        w[kChanges] = WrapAdd(w[kChanges], 1);
        // Ends the head with no wreck and whatever life it has left.
        if (w[kChanges] == kLastChange) return false;
    }
    PlaceSprite(*e);
    if (e->m_life != 0) return true;
    AddFallingWreck(*e, 2, 2);
    return false;
}

bool UpdateTrailSegment(CEnemy* e) {
    i32* w = e->m_work;
    const CEnemy* leader = EnemyOf(w[chain::kLeader]);
    if (!FollowOrBreak(e, leader)) return false;
    const i32 seenX = LowHalf(w[chain::kLastSeen]);
    const i32 seenY = HighHalf(w[chain::kLastSeen]);
    // The queue advances only when the leader has moved, so the body stops with the head instead
    // of bunching up behind it.
    if (leader->m_x != seenX || leader->m_y != seenY) {
        const i32 front = StepAt(w, 0);
        e->m_x = WrapAdd(e->m_x, StepDx(front));
        e->m_y = WrapAdd(e->m_y, StepDy(front));
        for (int i = 0; i < 6; ++i) SetStepAt(w, i, StepAt(w, i + 1));
        const i32 dx = ClampByte(WrapSub(leader->m_x, seenX));
        const i32 dy = ClampByte(WrapSub(leader->m_y, seenY));
        SetStepAt(w, 6, MakeStep(dx, dy));
        // A step put in slot 6 comes to the front for the seventh move after it; small segments
        // also write slot 4 and so lag five. Their copy from slot 6 is overwritten when it reaches
        // slot 4, so no step is applied twice.
        if (e->m_size == 24) SetStepAt(w, 4, MakeStep(dx, dy));
        // Records only what was queued, not where the leader really is. A jump of 300 therefore
        // goes in as 127, 127 and 46 over three frames.
        w[chain::kLastSeen] = PackHalves(seenX + dx, seenY + dy);
    }
    PlaceSprite(*e);
    return true;
}

bool UpdateSpringArmPiece(CEnemy* e) {
    using namespace chain;
    i32* w = e->m_work;
    const CEnemy* leader = EnemyOf(w[kLeader]);
    if (!FollowOrBreak(e, leader)) return false;
    // Piece 0 pulls towards a fixed angle of 0; each later piece pulls towards the angle its
    // leader has already updated this frame.
    const i32 a = w[kArmIndex] != 0 ? leader->m_work[kArmAngle] : 0;
    const i32 b =
        static_cast<i32>(AngleOf(WrapSub(e->m_y, leader->m_y), WrapSub(e->m_x, leader->m_x)));
    const i32 d = Normalized(WrapSub(a, b));
    // Turning back brakes by 8 and speeding up adds 7. The last addition starts from 59 at most,
    // so the spin stays within 66 either way.
    i32& spin = w[kArmSpin];
    if (d > 0) {
        if (spin < 0) {
            spin += 8;
        } else if (spin < 60) {
            spin += 7;
        }
    } else if (d < 0) {
        if (spin > 0) {
            spin -= 8;
        } else if (spin > -60) {
            spin -= 7;
        }
    }
    w[kArmAngle] = WrapAdd(w[kArmAngle], spin);
    e->m_x = WrapAdd(leader->m_x, Sar((CosTenths(a) + CosTenths(w[kArmAngle])) * 5, 5));
    e->m_y = WrapAdd(leader->m_y, Sar((SinTenths(a) + SinTenths(w[kArmAngle])) * 5, 5));
    PlaceSprite(*e);
    w[kArmClock] = WrapAdd(w[kArmClock], 1);
    return true;
}

bool UpdateWhipLink(CEnemy* e) {
    using namespace chain;
    i32* w = e->m_work;
    const CEnemy* leader = EnemyOf(w[kLeader]);
    if (!FollowOrBreak(e, leader)) return false;
    CEnemy* head = EnemyOf(w[kWhipHead]);
    if (head == nullptr || head->m_alive == 0) return false;
    const i32 d = Normalized(WrapSub(leader->m_work[kWhipAngle], w[kWhipAngle]));
    // Takes up a quarter of the difference each frame, so a turn travels down the whip with a
    // growing delay. The shift rounds down: 30 gives 7 and -30 gives -8.
    if (d != 0) w[kWhipAngle] = WrapAdd(w[kWhipAngle], Sar(d, 2));
    e->m_x = WrapAdd(leader->m_x, CosTenths(w[kWhipAngle]) / 3);
    e->m_y = WrapAdd(leader->m_y, SinTenths(w[kWhipAngle]) / 3);
    PlaceSprite(*e);
    // Restoring the life makes the link indestructible and turns damage into a count, one per link
    // and frame however much it took.
    if (e->m_life != 10000) {
        head->m_work[kExtra] = WrapAdd(head->m_work[kExtra], 1);
        e->m_life = 10000;
    }
    return true;
}

bool UpdateBrokenPiece(CEnemy* e) {
    i32* w = e->m_work;
    // Acceleration adds to speed and speed to distance, in 1/256 pixel. The same distance is taken
    // off x and added to y, so the piece falls down and left ever faster.
    w[3] = WrapAdd(w[3], w[2]);
    w[4] = WrapAdd(w[4], w[3]);
    const i32 k = Sar(w[4], 8);
    e->m_x = WrapSub(w[0], k);
    e->m_y = WrapAdd(w[1], k);
    PlaceSprite(*e);
    if (w[5] != 0) w[5] -= 1;
    if (w[5] == 0) e->m_hittable = 1;
    if (e->m_life != 0) return SpriteOnScreen(*e);
    const i32 dx = WrapSub(theWorld.m_playerX, e->m_x);
    const i32 dy = WrapSub(theWorld.m_playerY, e->m_y);
    const i32 a = static_cast<i32>(AngleOf(dy, dx));
    e->FireInDirection(dx, dy, -640);
    constexpr struct {
        i32 turn, value;
    } kSides[] = {{350, -768}, {-350, -768}, {200, -512}, {-200, -512}};
    for (const auto& side : kSides) {
        e->FireInDirection(CosTenths(a + side.turn), SinTenths(a + side.turn), side.value);
    }
    const i32 r = NextRandom();
    // The second draw is made only when the first one grants an item.
    if (r % 63 == 0) {
        const i32 s = NextRandom();
        theWorld.m_enemyShotList.Add(
            MakeSpawnRecord(e->m_x, e->m_y, (s & 1) != 0 ? kItemGun3 : kItemGun2, 0u));
    }
    return false;
}

// The states run one after another in a frame: the set-up's chain, then
// the first turn and move.
bool UpdateSmallSnake(CEnemy* e) {
    i32* w = e->m_work;
    if (w[2] == 0) {
        AddTrail(*e, 9, PackHalves(e->m_x, e->m_y), 2, 3);
        w[2] = 1;
    }
    if (w[2] == 1) {
        // The angle runs from the player to the snake, and the move below negates it, so the
        // stored heading points backwards along the flight.
        const i32 target = static_cast<i32>(
            AngleOf(WrapSub(e->m_y, theWorld.m_playerY), WrapSub(e->m_x, theWorld.m_playerX)));
        const i32 d = std::clamp(Normalized(WrapSub(target, w[1])), -40, 40);
        w[1] = Bounded(WrapAdd(w[1], d));
        // State 2 ends the homing for good; the snake then flies straight past the player.
        if (e->HitTest(theWorld.m_playerX, theWorld.m_playerY, 96)) w[2] = 2;
    }
    w[0] = AddHalves(w[0], -CosTenths(w[1]), -SinTenths(w[1]));
    e->m_x = Sar(LowHalf(w[0]), 5);
    e->m_y = Sar(HighHalf(w[0]), 5);
    PlaceSprite(*e);
    if (e->m_life == 0) {
        AddFallingWreck(*e, (NextRandom() & 15) + 16, 1);
        return false;
    }
    // A homing snake may leave the screen and return. Only one that has finished homing is
    // dropped, once it is beyond the margin of 384.
    return w[2] != 2 || e->IsOnScreen(384);
}

}  // namespace boss2c
