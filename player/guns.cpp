// The twelve gun routines. Each is one row of the gun table below: the shots of its volley, the
// frames between volleys, the pair added during power-up and the sound. A gun adds its volley
// before it tests whether it lives, and it fires from its ship's position.
#include "player/guns.h"

#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "player/player_common.h"
#include "player/player_shots.h"
#include "player/player_units.h"
#include "world/effects/effect_family41.h"

using namespace player;

namespace {

// kInterval: a volley on the frame the clock reaches the interval. kThreeAndSix: while button 1 is
// held the sound plays on every frame from clock 3, the volley leaves at clock 3 and again at 6,
// and at 6 the added pair follows and the clock starts again.
enum class Rule : u8 { kInterval, kThreeAndSix };
enum class Params : u8 { kFixed, kRandom, kCircle };
enum class Added : u8 { kNone, kAimedPair, kDiagonalPair };

// A shot at (x + dx, y + dy) with velocity (vx, vy).
struct GunShot {
    i32 dx, dy, vx, vy;
};

struct Gun {
    TypeId kind;
    Rule rule;
    i32 interval;
    Params params;
    bool linkedPairs;  // shots 0 and 1, and 2 and 3, fly as linked pairs
    Added added;
    int sound;
    int count;
    GunShot shots[4];
};

// By character, then gun 1 to 3.
constexpr Gun kGuns[4][3] = {
    {
        {kGunShotLinked11,
         Rule::kInterval,
         6,
         Params::kFixed,
         false,
         Added::kAimedPair,
         0,
         1,
         {{16, 0, 3584, 0}}},
        {kGunShotLinkedPair,
         Rule::kInterval,
         8,
         Params::kFixed,
         true,
         Added::kAimedPair,
         1,
         4,
         {{16, 3, 3328, 1064}, {16, 3, 3200, 1936}, {16, -3, 3328, -1064}, {16, -3, 3200, -1936}}},
        {kGunShotSplit,
         Rule::kThreeAndSix,
         6,
         Params::kFixed,
         false,
         Added::kAimedPair,
         0,
         1,
         {{16, 0, 4096, 0}}},
    },
    {
        {kGunShotSwing7,
         Rule::kInterval,
         6,
         Params::kFixed,
         false,
         Added::kDiagonalPair,
         0,
         2,
         {{16, 0, 2560, -3072}, {16, 0, 2560, 3072}}},
        {kGunShotSwing6,
         Rule::kInterval,
         6,
         Params::kFixed,
         false,
         Added::kDiagonalPair,
         1,
         4,
         {{16, 0, 2560, -2560}, {16, 0, 2560, 2560}, {16, 16, 2272, 2560}, {16, -16, 2272, -2560}}},
        {kGunShotCurve,
         Rule::kThreeAndSix,
         6,
         Params::kFixed,
         false,
         Added::kDiagonalPair,
         0,
         2,
         {{16, 0, 3072, -1536}, {16, 0, 3072, 1536}}},
    },
    {
        {kGunShotStraight,
         Rule::kInterval,
         5,
         Params::kFixed,
         false,
         Added::kNone,
         0,
         1,
         {{16, 0, 3840, 0}}},
        {kGunShotAccelerate,
         Rule::kInterval,
         4,
         Params::kRandom,
         false,
         Added::kNone,
         1,
         1,
         {{16, 0, 0, 0}}},
        {kGunShotPierce,
         Rule::kInterval,
         7,
         Params::kRandom,
         false,
         Added::kNone,
         0,
         1,
         {{16, 0, 0, 0}}},
    },
    {
        {kGunShotHomingSpeed12,
         Rule::kInterval,
         7,
         Params::kFixed,
         false,
         Added::kNone,
         0,
         2,
         {{16, 0, 2660, -1536}, {16, 0, 2660, 1536}}},
        // Fires when the clock is above 9.
        {kGunShotHomingSpeed8,
         Rule::kInterval,
         10,
         Params::kCircle,
         false,
         Added::kNone,
         1,
         4,
         {{0, 0, 0, 0}}},
        {kGunShotHomingSpeed16,
         Rule::kInterval,
         4,
         Params::kFixed,
         false,
         Added::kNone,
         0,
         1,
         {{16, 0, -4096, 0}}},
    },
};

// The four routines of each gun, by character.
constexpr UpdateRoutine kGunRoutines[3][4] = {
    {&UpdateGun1Char0, &UpdateGun1Char1, &UpdateGun1Char2, &UpdateGun1Char3},
    {&UpdateGun2Char0, &UpdateGun2Char1, &UpdateGun2Char2, &UpdateGun2Char3},
    {&UpdateGun3Char0, &UpdateGun3Char1, &UpdateGun3Char2, &UpdateGun3Char3},
};

u32 Param(i32 vx, i32 vy) { return static_cast<u32>(PackHalves(vx, vy)); }

CPlayerShot* AddShot(i32 x, i32 y, TypeId kind, u32 param) {
    return theWorld.m_playerShotList.Add(MakeSpawnRecord(x, y, kind, param));
}

void AddVolley(const Gun& g, i32 x, i32 y, GunWork& w) {
    switch (g.params) {
        case Params::kFixed:
            for (int i = 0; i < g.count; i += g.linkedPairs ? 2 : 1) {
                const GunShot& a = g.shots[i];
                CPlayerShot* first =
                    AddShot(WrapAdd(x, a.dx), WrapAdd(y, a.dy), g.kind, Param(a.vx, a.vy));
                if (!g.linkedPairs) continue;
                const GunShot& b = g.shots[i + 1];
                CPlayerShot* second =
                    AddShot(WrapAdd(x, b.dx), WrapAdd(y, b.dy), g.kind, Param(b.vx, b.vy));
                ShotWork(*first).m_partner = HandleWord(*second);
                ShotWork(*second).m_partner = HandleWord(*first);
                // The two take turns at being hittable.
                second->m_hittable = 0;
            }
            break;
        case Params::kRandom:
            AddShot(WrapAdd(x, g.shots[0].dx), WrapAdd(y, g.shots[0].dy), g.kind,
                    RandomSlantParam());
            break;
        case Params::kCircle: {
            const i32 k = w.m_volley;
            for (const i32 angle : {WrapMul(200, k), WrapMul(400, k)}) {
                const u32 p = CircleParam(angle);
                AddShot(x, y, g.kind, p);
                AddShot(x, y, g.kind, ~p);
            }
            w.m_volley = WrapAdd(w.m_volley, 1);
            break;
        }
    }
}

bool RunGun(CGameObject* self, const Gun& g) {
    CGameWorld& world = theWorld;
    GunWork w(*self);
    w.m_fireClock = CountUp(w.m_fireClock);
    CPlayerUnit* ship = UnitOf(w.m_ship);
    if (ship == nullptr) return false;

    const bool held = world.m_pad.button1 != 0;
    if (!held) w.m_volley = 0;  // the circle starts again at angle 0
    bool volley = false;
    bool cycleEnds = false;
    bool sound = false;
    if (held) {
        const i32 clock = w.m_fireClock;
        if (g.rule == Rule::kThreeAndSix) {
            if (clock >= 3) {
                volley = clock == 3 || clock >= 6;
                cycleEnds = clock >= 6;
                sound = true;
            }
        } else if (clock >= g.interval) {
            volley = cycleEnds = sound = true;
        }
    }
    if (volley) AddVolley(g, ship->m_x, ship->m_y, w);
    if (cycleEnds) {
        if (ShipWork(*ship).m_powerClock < 0) {
            if (g.added == Added::kAimedPair) FireAimedPair(ship->m_x, ship->m_y);
            if (g.added == Added::kDiagonalPair) FireDiagonalPair(ship->m_x, ship->m_y);
        }
        w.m_fireClock = 0;
    }
    if (sound) PlayEffectSound(g.sound, PanOf(world.m_playerX));
    return ship->m_alive != 0 && self->m_life != 0;
}

// The param of an aimed shot from (sx, sy): at the nearest target from `from` when it lies on the
// shot's side (above for the upper shot, below for the lower one), else the fixed diagonal.
u32 AimedParam(i32 sx, i32 sy, POINT from, bool upper, u32 diagonal) {
    POINT best{};
    if (!theWorld.m_enemyList.FindNearestTarget(from, best)) return diagonal;
    i32 dx = WrapSub(best.x, sx);
    i32 dy = WrapSub(best.y, sy);
    if (upper ? dy >= 0 : dy <= 0) return diagonal;
    if (!SetVectorLength(&dx, &dy, 4608)) return diagonal;
    return Param(dx, dy);
}

}  // namespace

void InitGun(CPlayerUnit& gun, const SpawnRecord& record) {
    GunWork w(gun);
    w.m_fireClock = 0;
    w.m_ship = record.SignedWord();
    w.m_volley = 0;
    const u32 index = TypeIdKind(gun.m_typeId);
    // Only guns 1 to 3 exist; another kind of the family keeps the base routine.
    if (index < 1 || index > 3) return;
    gun.m_update = kGunRoutines[index - 1][Character()];
}

bool UpdateGun1Char0(CGameObject* self) { return RunGun(self, kGuns[0][0]); }
bool UpdateGun2Char0(CGameObject* self) { return RunGun(self, kGuns[0][1]); }
bool UpdateGun3Char0(CGameObject* self) { return RunGun(self, kGuns[0][2]); }
bool UpdateGun1Char1(CGameObject* self) { return RunGun(self, kGuns[1][0]); }
bool UpdateGun2Char1(CGameObject* self) { return RunGun(self, kGuns[1][1]); }
bool UpdateGun3Char1(CGameObject* self) { return RunGun(self, kGuns[1][2]); }
bool UpdateGun1Char2(CGameObject* self) { return RunGun(self, kGuns[2][0]); }
bool UpdateGun2Char2(CGameObject* self) { return RunGun(self, kGuns[2][1]); }
bool UpdateGun3Char2(CGameObject* self) { return RunGun(self, kGuns[2][2]); }
bool UpdateGun1Char3(CGameObject* self) { return RunGun(self, kGuns[3][0]); }
bool UpdateGun2Char3(CGameObject* self) { return RunGun(self, kGuns[3][1]); }
bool UpdateGun3Char3(CGameObject* self) { return RunGun(self, kGuns[3][2]); }

void FireAimedPair(i32 x, i32 y) {
    const i32 sx = WrapAdd(x, 12);
    const i32 upperY = WrapSub(y, 12);
    const u32 upper = AimedParam(sx, upperY, POINT{x, WrapSub(y, 120)}, true, 0xF3460CBAu);
    AddShot(sx, upperY, kGunShotTrail, upper);
    const i32 lowerY = WrapAdd(y, 12);
    const u32 lower = AimedParam(sx, lowerY, POINT{x, WrapAdd(y, 120)}, false, 0x0CBA0CBAu);
    AddShot(sx, lowerY, kGunShotTrail, lower);
}

void FireDiagonalPair(i32 x, i32 y) {
    const i32 sx = WrapSub(x, 12);
    AddShot(sx, WrapSub(y, 12), kGunShotHoming, Param(-1810, -1810));
    AddShot(sx, WrapAdd(y, 12), kGunShotHoming, Param(-1810, 1810));
}

u32 RandomSlantParam() {
    const i32 r = NextRandom() & 0x1FFF;
    return (static_cast<u32>(r - 4095) << 16) | 0x0400u;
}

u32 CircleParam(i32 angle) {
    const u32 low = static_cast<u32>(8 * CosTenths(angle)) & 0xFFFFu;
    return low | (static_cast<u32>(SinTenths(angle)) << 19);
}
