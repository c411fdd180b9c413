// The pattern boss: it rises into place, weaves about (480, 240) and runs
// its attack patterns in three tiers chosen by its hit points and age. Its
// bullets are enemies of its own (large and small projectiles, homing
// drones), so they can be shot down; one escort at a time comes in from the
// right. A pattern adds what its clock calls for and then, at its last
// clock value, moves on in the same frame. The three steps of a pause run
// on every frame of it, so a tier change can cut a pause short. Random
// draws happen in the order written, one per statement.
#include <algorithm>

#include "enemies/boss2c/enemy_family2c.h"
#include "enemies/enemy_shot_list.h"
#include "enemies/shot_family32.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"

namespace boss2c {

namespace {

using namespace pattern;

i32 R(i32 n) { return NextRandom() % n; }

i32 AimFrom(i32 x, i32 y) {
    return static_cast<i32>(
        AngleOf(WrapSub(theWorld.m_playerY, y), WrapSub(theWorld.m_playerX, x)));
}

u32 Velocity(i32 vx, i32 vy) { return static_cast<u32>(PackHalves(vx, vy)); }
u32 Toward(i32 a, i32 speed) { return Velocity(speed * CosTenths(a), speed * SinTenths(a)); }

void Add(i32 x, i32 y, TypeId kind, u32 param) {
    theWorld.m_enemyList.Add(MakeSpawnRecord(x, y, kind, param));
}

void AddDrone(const CEnemy& e, i32 heading, i32 timer) {
    Add(e.m_x, e.m_y, kEnemyHomingDrone, Velocity(heading, timer));
}

// The lattice: ten rows of four pairs far outside the left and the screen's
// top and bottom, flying in on the diagonals.
void AddLattice() {
    for (i32 j = 0; j <= 9; ++j) {
        const i32 x = 536 - 240 * j;
        const i32 a = 600 - 120 * j;
        for (i32 m = 0; m <= 3; ++m) {
            Add(x - 40 * m, a - 664 - 40 * m, kEnemySmallProjectile, Velocity(2048, 2048));
            Add(x - 40 * m, 24 + 40 * m - a + 1120, kEnemySmallProjectile, Velocity(2048, -2048));
        }
    }
}

// Runs odd state s at clock c; returns the state for the next frame.
i32 RunPattern(CEnemy& e, i32 s, i32 c) {
    const i32 x = e.m_x;
    const i32 y = e.m_y;
    switch (s) {
        case 1:
            if (c % 32 == 0) {
                i32 i = 0;
                for (i32 k = 200; k >= -200; k -= 50, ++i) {
                    Add(664 + std::abs(k), 40 + 50 * i, kEnemySmallProjectile, Velocity(-3840, 0));
                }
            }
            return c == 511 ? 2 : s;
        case 3:
            if (c % 4 == 0) {
                const i32 t = SinTenths(R(3600));
                const i32 o = t >= 0 ? t - 256 : t + 256;
                Add(x, y, kEnemySmallProjectile, Toward(AimFrom(x, y) + o, 8));
            }
            return c == 300 ? 4 : s;
        case 5:
            if (c % 16 == 0) Add(700, 40 + R(400), kEnemyLargeProjectile, Velocity(-3072, 0));
            return c == 287 ? 6 : s;
        case 7:
            if (c % 64 == 0) {
                for (i32 h = (c & 64) != 0 ? 0 : -300; h < 3600; h += 600) AddDrone(e, h, 120);
            }
            return c == 319 ? 0 : s;
        case 9:
        case 17: {
            const bool rows = c == 0 || c == 160;
            const bool back = c == 80 || c == 240;
            for (i32 j = 0; j <= 5 && (rows || back); ++j) {
                const i32 yj = s == 9 ? 440 - 80 * j : 40 + 80 * j;
                if (rows) {
                    Add(824 + 320 * j, yj, kEnemySmallProjectile, Velocity(-3840, 0));
                } else {
                    Add(-1784 + 320 * j, yj, kEnemySmallProjectile, Velocity(3840, 0));
                }
            }
            return c == 320 ? s + 1 : s;
        }
        case 11:
        case 19:
            if (c % 2 == 0) {
                i32 o = 384 - SinTenths(R(1800));
                if (c < 60) o += (60 - c) * 8;
                if (s == 11) o = -o;
                Add(x, y, kEnemySmallProjectile, Toward(AimFrom(x, y) + o, 16));
            }
            return c == 450 ? s + 1 : s;
        case 13:
        case 21:
            if (c % 16 == 0) {
                const i32 y0 = s == 13 ? ((c & 16) != 0 ? 120 : 360) : 40 + R(400);
                Add(700, y0, kEnemyLargeProjectile, Toward(AimFrom(700, y0), 8));
            }
            return c == 450 ? s + 1 : s;
        case 15:
        case 23:
            if (c % 4 == 0) {
                const bool h = (c & 4) != 0;
                const i32 r = NextRandom() & 255;
                const i32 dx = NextRandom() & 63;
                Add(480 + dx, h ? -24 : 504, kEnemyHomingDrone,
                    static_cast<u32>(h ? r + 2700 - 127 : r + 900 - 127));
            }
            if (c == 300) return s == 15 ? 16 : 8;
            return s;
        case 25:
        case 33:
            if (c == 0 || c == 180) AddLattice();
            return c == 360 ? s + 1 : s;
        case 27:
        case 35: {
            const i32 t = SinTenths(R(3600));
            i32 o = t >= 0 ? t + 1544 : t + 2056;
            if (c < 90) {
                o += 1024;
            } else if (c < 180) {
                o += 2 * (256 - CosTenths(20 * c));
            } else if (c >= 240 && c < 330) {
                o += 40 * (240 - c);
            }
            if (s == 35) o = -o;
            Add(x, y, kEnemySmallProjectile, Toward(o, 32));
            return c == 390 ? s + 1 : s;
        }
        case 29:
        case 37:
            if (c % 16 == 0) {
                i32 a = 150 * (c >> 4);
                if (s == 37) a = -a;
                Add(320 + 2 * CosTenths(a), 240 + 2 * SinTenths(a), kEnemyLargeProjectile,
                    Toward(a + 1800, 8));
            }
            return c == 450 ? s + 1 : s;
        case 31:
        case 39:
            if (c % 8 == 0) {
                AddDrone(e, 1350, 90);
                AddDrone(e, 2250, 90);
            }
            if (c == 360) return s == 31 ? 32 : 24;
            return s;
        default:
            return s;
    }
}

// A pause: the next pattern at c = 90, then the two tier tests.
i32 RunPause(const CEnemy& e, i32 s, i32 c) {
    if (c == 90) s += 1;
    if (e.m_life < 6400 && s <= 7) s = 8;
    if ((e.m_life < 3200 || e.m_work[kAge] >= 14400) && s <= 23) s = 24;
    return s;
}

bool SpriteOnScreen(const CEnemy& e) { return e.m_sprite != nullptr && e.IsSpriteOnScreen(); }

}  // namespace

bool UpdatePatternBoss(CEnemy* e) {
    i32* w = e->m_work;
    if (e->m_life == 0 || w[kAge] >= kGiveUpAge) {
        AddFallingWreck(*e, 1, 2);
        return false;
    }
    const i32 age = w[kAge];
    if (age >= 0) {
        e->m_x = 480 + Sar(SinTenths(3 * age), 3);
        e->m_y = 240 + Sar(SinTenths(4 * age), 2);
    } else {
        e->m_x = 480;
        e->m_y = 240 + Sar(age * age, 4);
        if (age == -1) w[kState] = 0;
    }
    w[kAge] = WrapAdd(age, 1);
    PlaceSprite(*e);
    if ((w[kEscorts] & kEscortOut) == 0 && w[kState] >= 0 && w[kState] % 2 == 0) {
        Add(712, (w[kEscorts] & kEscortAlternate) == 0 ? 241 : 240, kEnemyPatternEscort,
            e->Handle());
        w[kEscorts] ^= kEscortOut | kEscortAlternate;
    }
    const i32 s = w[kState];
    const i32 c = w[kClock];
    if (s >= 0) w[kState] = s % 2 == 0 ? RunPause(*e, s, c) : RunPattern(*e, s, c);
    w[kClock] = w[kState] == s ? WrapAdd(c, 1) : 0;
    return e->m_life != 0;
}

// A boss that no longer resolves counts as gone and gets no write.
bool UpdateEscort(CEnemy* e) {
    i32* w = e->m_work;
    if (w[3] >= 128) w[3] -= 32;
    const i32 a = AimFrom(e->m_x, e->m_y);
    w[1] = WrapAdd(w[1], Sar(CosTenths(a) * w[3], 8));
    w[2] = WrapAdd(w[2], Sar(SinTenths(a) * w[3], 8));
    e->m_x = Sar(w[1], 8);
    e->m_y = Sar(w[2], 8);
    PlaceSprite(*e);
    CEnemy* boss = EnemyOf(w[0]);
    if (e->m_life != 0 && boss != nullptr && boss->m_alive != 0) return true;
    if (boss != nullptr) boss->m_work[kEscorts] &= ~kEscortOut;
    AddFallingWreck(*e, 16, 1);
    theWorld.m_enemyShotList.Add(
        MakeSpawnRecord(e->m_x, e->m_y, w[4] == 1 ? kItemGun3 : kItemGun2, 0u));
    return false;
}

bool UpdateStraightProjectile(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    w[2] = WrapAdd(w[2], w[0]);
    w[3] = WrapAdd(w[3], w[1]);
    e->m_x = Sar(w[2], 8);
    e->m_y = Sar(w[3], 8);
    PlaceSprite(*e);
    Sprite* s = e->m_sprite;
    if (s == nullptr) return true;
    if (e->IsSpriteOnScreen()) {
        s->visible = 1;
    } else if (s->visible != 0) {
        return false;
    }
    return true;
}

bool UpdateHomingDrone(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    const i32 px = theWorld.m_playerX;
    const i32 py = theWorld.m_playerY;
    if (w[2] == 0) {
        const i32 target = static_cast<i32>(AngleOf(WrapSub(e->m_y, py), WrapSub(e->m_x, px)));
        i32 d = static_cast<i32>((static_cast<i64>(target) - w[1] + 1799) % 3600);
        if (d < 0) d += 3600;
        d = std::clamp(d - 1799, -30, 30);
        w[1] = (w[1] + d) % 3600;
        if (w[1] < 0) w[1] += 3600;
        if (e->HitTest(px, py, 96)) w[2] = 1;
    }
    const i32 timer = w[3];
    w[3] = WrapSub(timer, 1);
    if (timer == 1) w[2] += 1;
    w[0] = AddHalves(w[0], -CosTenths(w[1]), -SinTenths(w[1]));
    e->m_x = Sar(LowHalf(w[0]), 5);
    e->m_y = Sar(HighHalf(w[0]), 5);
    PlaceSprite(*e);
    return w[2] == 0 || SpriteOnScreen(*e);
}

}  // namespace boss2c
