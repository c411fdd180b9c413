// The two ships outside the game: the character select screen's demonstration, which plays the
// character's guns on a loop of 925 frames against targets of its own, and the ship of the trial
// stage, steered on a field 512 pixels wide that is drawn 64 pixels right of its coordinates.
#include "engine/base/random.h"
#include "player/guns.h"
#include "player/player_common.h"
#include "player/player_shots.h"
#include "player/player_units.h"
#include "world/effects/effect_family41.h"

using namespace player;

namespace {

// Every demonstration shot leaves from (176, y).
constexpr i32 kDemoShotX = 176;

enum class DemoParams : u8 { kFixed, kRandom, kCircle };

struct DemoShot {
    i32 y;
    u32 param;
};

// One phase of a character: a volley every `every` frames.
struct DemoVolley {
    i32 every;
    TypeId kind;
    DemoParams params;
    int count;
    DemoShot shots[4];
};

// The three phases (t up to 89, 120 to 209, 240 to 329) of each character.
constexpr DemoVolley kDemoVolleys[4][3] = {
    {
        {6, kGunShotLinked11, DemoParams::kFixed, 1, {{120, 0x00000E00}}},
        {8,
         kGunShotLinkedPair,
         DemoParams::kFixed,
         4,
         {{120, 0x04280D00}, {120, 0x07900C80}, {117, 0xFBD80D00}, {117, 0xF8700C80}}},
        {3, kGunShotSplit, DemoParams::kFixed, 1, {{120, 0x00001000}}},
    },
    {
        {6, kGunShotSwing7, DemoParams::kFixed, 2, {{120, 0xF4000A00}, {120, 0x0C000A00}}},
        {6,
         kGunShotSwing6,
         DemoParams::kFixed,
         4,
         {{120, 0xF6000A00}, {120, 0x0A000A00}, {136, 0x0A0008E0}, {104, 0xF60008E0}}},
        {3, kGunShotCurve, DemoParams::kFixed, 2, {{120, 0xFA000C00}, {120, 0x06000C00}}},
    },
    {
        {5, kGunShotStraight, DemoParams::kFixed, 1, {{120, 0x00000F00}}},
        {3, kGunShotAccelerate, DemoParams::kRandom, 1, {{120, 0}}},
        {7, kGunShotPierce, DemoParams::kRandom, 1, {{120, 0}}},
    },
    {
        {7, kGunShotHomingSpeed12, DemoParams::kFixed, 2, {{120, 0xFA000A64}, {120, 0x06000A64}}},
        {10, kGunShotHomingSpeed8, DemoParams::kCircle, 4, {}},
        {4, kGunShotHomingSpeed16, DemoParams::kFixed, 1, {{120, 0x0000F000}}},
    },
};

// The first frame of the flash window of characters 0 to 2 (the fourth has none).
constexpr i32 kDemoFlashStart[3] = {646, 654, 534};
constexpr i32 kDemoFlashFrames = 28;
constexpr i32 kDemoLastFrame = 924;

void AddDemoShot(TypeId kind, i32 y, u32 param) {
    theWorld.m_playerShotList.Add(MakeSpawnRecord(kDemoShotX, y, kind, param));
}

// Fires the phase's volley when t falls on it; true when it fired.
bool FireDemoVolley(const DemoVolley& v, i32 t) {
    if (t % v.every != 0) return false;
    switch (v.params) {
        case DemoParams::kFixed:
            for (int i = 0; i < v.count; ++i) AddDemoShot(v.kind, v.shots[i].y, v.shots[i].param);
            break;
        case DemoParams::kRandom:
            AddDemoShot(v.kind, 120, RandomSlantParam());
            break;
        case DemoParams::kCircle:
            for (const i32 angle : {WrapMul(t, 20), WrapMul(t, 40)}) {
                const u32 p = CircleParam(angle);
                AddDemoShot(v.kind, 120, p);
                AddDemoShot(v.kind, 120, ~p);
            }
            break;
    }
    return true;
}

}  // namespace

bool UpdateSelectDemo(CGameObject* self) {
    CGameWorld& world = theWorld;
    SelectDemoWork d(*self);
    if (Character() != d.m_character) return false;
    const i32 t = d.m_demoFrame;
    const i32 c = d.m_character & 3;

    int phase = -1;
    if (t <= 89) {
        phase = 0;
    } else if (t >= 120 && t <= 209) {
        phase = 1;
    } else if (t >= 240 && t <= 329) {
        phase = 2;
    }
    if (phase >= 0 && FireDemoVolley(kDemoVolleys[c][phase], t)) {
        PlayEffectSound(phase == 1 ? 1 : 0, 0);
    }

    if (c < 3 && t >= kDemoFlashStart[c] && t < kDemoFlashStart[c] + kDemoFlashFrames) {
        SetShipColumns(*self, (t & 2) != 0);
    }
    if (t >= 384 && t <= 543 && (t & 15) == 0) {
        world.m_enemyList.Add(MakeSpawnRecord(664, (t & 16) != 0 ? 200 : 40, kEnemyDemoTarget, 0u));
    }
    d.m_demoFrame = t >= kDemoLastFrame ? 0 : t + 1;
    return true;
}

bool UpdatePracticeShip(CGameObject* self) {
    CGameWorld& world = theWorld;
    PracticeShipWork p(*self);
    p.m_clock = WrapAdd(p.m_clock, 1);

    // The entry: the picture slides into place one cell every 16 frames, then the field starts.
    if (SourceLeft(*self) != 0) {
        if ((p.m_clock & 15) == 0) {
            ShiftSource(*self, -32);
            if (SourceLeft(*self) == 0) world.m_bonusFlags.Clear(kBonusTrialHold);
        }
        return true;
    }
    if (world.m_bonusFlags.Test(kBonusHoldMask)) return true;

    const PadState& pad = world.m_pad;
    i32 x = pad.cursorX;
    i32 y = pad.cursorY;
    const bool clamped = x > 446 || y > 400;
    if (x > 446) x = 446;
    if (y > 400) y = 400;
    if (clamped) world.m_input.SetCursor(x, y);
    self->m_x = x;
    self->m_y = y;
    world.m_playerX = x;
    world.m_playerY = y;
    SetDestination(*self, WrapAdd(x, 64), y);
    // The sweep shot keeps kBonusSweepOut set while it flies: one at a time.
    if (pad.button1 != 0 && !world.m_bonusFlags.Test(kBonusSweepOut)) {
        world.m_playerShotList.Add(MakeSpawnRecord(WrapAdd(x, 19), y, kSweepShot, 0u));
    }

    if (self->m_life == 0) {
        // Hit: one try fewer, and a new ship while tries are left.
        const i32 tries = p.m_tries;
        p.m_tries = WrapSub(tries, 1);
        if (tries == 1) {
            world.m_bonusFlags.Set(kBonusNoTriesLeft);
        } else {
            world.m_playerList.Add(
                MakeSpawnRecord(200, 200, kPracticeShip, static_cast<u32>(p.m_tries)));
        }
        return false;
    }
    return true;
}
