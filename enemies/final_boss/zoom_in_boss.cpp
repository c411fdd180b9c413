// The zoom-in boss: ten states of fixed length, two of them zooms drawn
// straight into the frame being built. The stretched drawing changes no
// game state, so a run with or without a screen keeps the same digests.
// Random draws happen in the order written, one per statement.
//
// Where life 0 is tested: after the state's drawing, fire, move and count
// (life 0 is below the break-up limit).
#include <algorithm>

#include "enemies/final_boss/final_boss.h"
#include "enemies/shot_family31.h"
#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/tasks/task_family61.h"

namespace {

using namespace zoomboss;

// States 0 and 4 to 8 draw a stretched picture; in 1, 2, 3 and 9 the ordinary sprite shows
// instead.
bool IsZoomState(i32 s) { return s == 0 || (s >= 4 && s <= 8); }

// Half the side of the square the picture is stretched into.
i32 ZoomHalfSide(i32 s, i32 f) {
    // State 0 only grows, 2 pixels a frame on each side of the centre. The others close and
    // reopen: 120 at frame 0, 3 at 39, 0 at 40, 3 at 41, and 120 again at 80.
    if (s == 0) return 2 * f;
    return f < 40 ? (40 - f) * 3 : 3 * f - 120;
}

// Four bullets at right angles: each starts at a quarter of the table vector and flies along that
// same vector, so all of them move outwards.
void FourWay(CEnemy& e, i32 a, i32 speed) {
    const i32 s = Sar(SinTenths(a), 2);
    const i32 c = Sar(CosTenths(a), 2);
    FireFromOffset(e, s, c, s, c, speed);
    FireFromOffset(e, WrapNeg(s), WrapNeg(c), WrapNeg(s), WrapNeg(c), speed);
    FireFromOffset(e, c, WrapNeg(s), c, WrapNeg(s), speed);
    FireFromOffset(e, WrapNeg(c), s, WrapNeg(c), s, speed);
}

// A bullet out of a random point of the boss's rim, along it.
void RandomRimShot(CEnemy& e, i32 speedMask) {
    const i32 r = NextRandom() % 3600;
    // Mask 511 gives speeds 384 to 895, mask 1023 gives 384 to 1407.
    const i32 speed = (NextRandom() & speedMask) + 384;
    const i32 ox = Sar(SinTenths(r), 2);
    const i32 oy = Sar(CosTenths(r), 2);
    FireFromOffset(e, ox, oy, ox, oy, speed);
}

void Fire(CEnemy& e, i32 s, i32 f) {
    switch (s) {
        case 1:
            if ((f & 1) != 0) FourWay(e, Sar(15 * f, 1), 3840);
            // The slower cross turns the other way, at twice the angle per frame: at frame 8 it
            // stands at -120 tenths of a degree.
            if ((f & 7) == 0) FourWay(e, -15 * f, 1408);
            return;
        case 2:
            if ((f & 1) != 0) RandomRimShot(e, 511);
            // Mask 111 leaves out bit 16, so this passes at frames 0 and 16, then not until 128
            // and 144.
            if ((f & 111) == 0) {
                const i32 dx = WrapSub(theWorld.m_playerX, e.m_x);
                const i32 dy = WrapSub(theWorld.m_playerY, e.m_y);
                // Towards the player, both perpendiculars, and both 45 degree diagonals. The
                // diagonals are longer vectors, but FireFromOffset divides the length out, so all
                // five fly equally fast.
                const POINT dirs[5] = {{dx, dy},
                                       {WrapNeg(dy), dx},
                                       {dy, WrapNeg(dx)},
                                       {dx - dy, dx + dy},
                                       {dx + dy, dy - dx}};
                // Sixteen points 22.5 degrees apart, five bullets each: 80 in one frame.
                for (i32 a = 0; a <= 3375; a += 225) {
                    const i32 ox = Sar(WrapMul(CosTenths(a), 3), 4);
                    const i32 oy = Sar(WrapMul(SinTenths(a), 3), 4);
                    for (const POINT& d : dirs) FireFromOffset(e, ox, oy, d.x, d.y, 2560);
                }
            }
            return;
        case 3:
            if (f < 60) {
                const i32 c = Sar(CosTenths(NextRandom() % 3600), 2);
                const i32 speed = (NextRandom() & 255) + 3328;
                FireFromOffset(e, 0, 0, c, -90, speed);
            } else if (f < 300) {
                // Rain from a random point of the top edge.
                const i32 r1 = NextRandom();
                const i32 r2 = NextRandom();
                // The boss position is subtracted here because FireFromOffset adds it back,
                // leaving a start at x 0 to 1023 and y 0, heading straight down.
                FireFromOffset(e, WrapSub(r2 & 1023, e.m_x), WrapNeg(e.m_y), 0, 1,
                               (r1 & 1023) + 768);
            }
            return;
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
            if (f == 0) {
                for (int n = 0; n < 32; ++n) RandomRimShot(e, 1023);
            }
            return;
        case 9: {
            // The aim flips from one side of the player to the other every frame, by an amount
            // that follows a 60-frame sine.
            const i32 sway = WrapMul(SinTenths(60 * f), (f & 1) != 0 ? 2 : -2);
            const i32 a = WrapAdd(static_cast<i32>(AngleOf(WrapSub(theWorld.m_playerY, e.m_y),
                                                           WrapSub(theWorld.m_playerX, e.m_x))),
                                  sway);
            const i32 ox = Sar(CosTenths(a), 4);
            const i32 oy = Sar(SinTenths(a), 4);
            FireFromOffset(e, ox, oy, ox, oy, 1664);
            return;
        }
        default:
            return;
    }
}

void Move(CEnemy& e, i32 s, i32 f) {
    switch (s) {
        case 0:
            e.m_x = 380;
            e.m_y = 240;
            return;
        case 1: {
            const i32 a = Sar(15 * f, 1);
            e.m_x = Sar(CosTenths(a), 2) + 320;
            e.m_y = Sar(SinTenths(a), 2) + 240;
            return;
        }
        case 2:
        case 3:
            // Only y is set, so x stays where state 1 left it.
            e.m_y = Sar(SinTenths(60 * f), 1) + 240;
            return;
        case 4:
        case 5:
        case 6:
        case 7:
            // At frame 40 the half side is 0, so the jump happens while there is no picture to
            // see. The limits keep the full 240-pixel square between 0 and 638 across and 0 and
            // 478 down.
            if (f == 40) {
                e.m_x = std::clamp(theWorld.m_playerX, 120, 519);
                e.m_y = std::clamp(theWorld.m_playerY, 120, 359);
            }
            return;
        case 8:
            // State 9 never sets x and swings about y 240, so the boss must be brought back here
            // first.
            if (f == 40) {
                e.m_x = 380;
                e.m_y = 240;
            }
            return;
        case 9:
            // The jumps widen with the count: 241, 238, 243, 236 for frames 1 to 4.
            e.m_y = (f & 1) != 0 ? 240 + f : 240 - f;
            return;
        default:
            return;
    }
}

}  // namespace

// The direction's length does not matter, only its heading; the offset is relative to the boss.
void FireFromOffset(CEnemy& e, i32 ox, i32 oy, i32 dx, i32 dy, i32 speed) {
    const i32 k = InverseLength(dx, dy);
    const i32 s = Sar(speed, 4);
    const POINT v{Sar(WrapMul(WrapMul(k, dx), s), 8), Sar(WrapMul(WrapMul(k, dy), s), 8)};
    // A zero direction, or a speed too small to survive the shifts, adds no bullet.
    if (v.x == 0 && v.y == 0) return;
    theWorld.m_enemyShotList.Add(
        MakeSpawnRecord(WrapAdd(e.m_x, ox), WrapAdd(e.m_y, oy), kBulletStraightSmall, &v));
}

bool UpdateZoomInBoss(CGameObject* self) {
    CEnemy& e = *static_cast<CEnemy*>(self);
    i32* w = e.m_work;
    const i32 s = w[kState];
    const i32 f = w[kFrames];
    // The count runs from 0 to length inclusive, so a state lasts length + 1 updates.
    const i32 length = kZoomBossStateFrames[s];
    if (IsZoomState(s)) {
        const i32 h = ZoomHalfSide(s, f);
        if (e.m_sprite != nullptr) {
            const RECT dest{WrapSub(e.m_x, h), WrapSub(e.m_y, h), WrapSub(WrapAdd(e.m_x, h), 1),
                            WrapSub(WrapAdd(e.m_y, h), 1)};
            theWorld.m_screen.DrawStretchedKeyed(&dest, e.m_sprite->slot, &e.m_sprite->src);
            e.m_sprite->visible = f == length ? 1 : 0;
        }
        // During a zoom the boss can be hit only on the last frame, whether or not it has a
        // sprite.
        e.m_hittable = f == length ? 1 : 0;
    } else {
        if (e.m_sprite != nullptr) e.m_sprite->visible = 1;
        e.m_hittable = 1;
    }
    // Firing comes before moving, so bullets start from the position the previous update left.
    Fire(e, s, f);
    Move(e, s, f);
    if (f == length) {
        w[kFrames] = 0;
        w[kState] = s == 9 ? 0 : s + 1;
    } else {
        w[kFrames] = WrapAdd(f, 1);
    }
    if (Sprite* sp = e.m_sprite) {
        // The sprite's corner is 120 up and left of the centre, matching the zoom's half side of
        // 120.
        sp->destX = WrapSub(e.m_x, 120);
        sp->destY = WrapSub(e.m_y, 120);
    }
    if (!BelowUnsigned(e.m_life, kBreakUpLife)) return true;
    theWorld.m_taskList.Add(MakeSpawnRecord(e.m_x, e.m_y, kTaskExplosionBurst, 120u));
    return false;
}
