// The stage-6 swimmers. Every swimmer's only reaction to a destruction is to
// end: it tests m_life == 0 first, before it moves. Most put m_y back on
// their swim line before SwimStep, so its bob is an offset of that frame
// only. Random draws happen in the order written, one per statement.
#include "enemies/stage6/enemy_family28.h"

#include "enemies/enemy_list.h"
#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "world/objects/object_handles.h"

// Sets up the stage-6 swimmers from a table of kinds and moves them one frame at a time.
// InitEnemyFamily28 applies the row for the type, turns the spawn record's word into starting
// values in m_work and installs the routine that reads them. The slots of m_work mean something
// different for each type, so an init case and its routine must change together. The swimming
// routines move the enemy, call SwimStep, which keeps its clock in w[0], place the sprite, and
// return false to end the enemy.
const EnemyKindRow kEnemyKinds28[24] = {
    {24, 25, 832, 0, 96},       // 01 paddler
    {24, 60, 832, 48, 96},      // 02 dipping shuttle
    {24, 12, 0, 96, 96},        // 03 leaper
    {24, 100, 896, 144, 96},    // 04 pendulum swimmer
    {24, 10, 768, 192, 96},     // 05 masked shooter
    {24, 30, 864, 240, 96},     // 06 returner
    {24, 160, 896, 288, 96},    // 07 diagonal sniper
    {24, 60, 1088, 336, 96},    // 08 buddy pair
    {24, 8, 0, 0, 240},         // 09 lane runner
    {24, 20, 960, 48, 240},     // 0a diver
    {24, 1, 0, 96, 240},        // 0b hopper
    {24, 60, 960, 144, 240},    // 0c turning shooter
    {24, 220, -768, 192, 240},  // 0d sinker with a four-speed volley
    {24, 20, 1024, 240, 240},   // 0e wide swinger
    {24, 20, 896, 288, 240},    // 0f rightward swimmer
    {24, 10, 1056, 336, 240},   // 10 boomerang swimmer
    {16, 1, 0, 0, 384},         // 11 darting fish
    {48, 640, 832, 384, 192},   // 12 cruiser
    {72, 4800, 0, 336, 288},    // 13 Lissajous boss
    {24, 6400, 0, 432, 0},      // 14 splitting boss
    {24, 0, 0, 432, 0},         // 15 its copy
    {24, 0, 0, 336, 240},       // 16 its satellite
    {0, 0, 0, 0, 0},            // 17 its projectile form: never spawned
    {24, 40, 0, 384, 240},      // 18 its drone
};

namespace {

// Centres the sprite by half its cell, 48 for the cruiser and 24 for the others, which need not
// equal the radius in the table. An enemy without a sprite still moves and fires.
void PlaceSprite(CEnemy* e) {
    if (Sprite* s = e->m_sprite) {
        const i32 r = e->m_typeId == kEnemySwimCruiser ? 48 : 24;
        s->destX = WrapSub(e->m_x, r);
        s->destY = WrapSub(e->m_y, r);
    }
}

// Zero stays zero, so a speed that has died away does not flicker between 1 and -1.
i32 TowardZero(i32 v) { return v > 0 ? v - 1 : v < 0 ? v + 1 : 0; }

}  // namespace

// One swim cycle lasts n + 6 calls. While the clock is below n, m_y sinks by t >> shift; with n 32
// and shift 1 the offset grows from 0 to 15. The last seven calls add no offset and play the
// stroke.
void SwimStep(CEnemy* e, i32 n, int shift, i32 step) {
    i32* w = e->m_work;
    const i32 t = w[0] = WrapAdd(w[0], 1);
    if (t < n) {
        e->m_y = WrapAdd(e->m_y, Sar(t, shift));
        return;
    }
    const i32 k = WrapSub(t, n);
    Sprite* s = e->m_sprite;
    // The source rectangle goes up two steps and comes back two, so it ends where it began.
    // Cutting a stroke short, by resetting w[0] early, would leave the sprite on the wrong
    // picture.
    if (s != nullptr && (k == 0 || k == 2)) AdjustRect(&s->src, 0, -step, 0, -step);
    if (s != nullptr && (k == 4 || k == 6)) AdjustRect(&s->src, 0, step, 0, step);
    if (k == 6) w[0] = 0;
}

void InitEnemyFamily28(CEnemy& e, const SpawnRecord& record) {
    // Types outside the family, and the projectile form, leave before anything is written.
    if (e.m_typeId < kEnemyPaddler || e.m_typeId > kEnemySplitterDrone ||
        e.m_typeId == kEnemySplitterProjectile) {
        return;
    }
    if (!e.InitFromKindTable(kEnemyKinds28)) return;
    // Position words are fixed point: the shift used here must match the Sar in the routine. With
    // a shift of 4, y 100 is stored as 1600 and a speed of 60 is 3.75 pixels a frame. Words not
    // set below have to be 0 already, as routines use them as clocks and speeds.
    i32* w = e.m_work;
    const i32 param = record.SignedWord();
    const i32 x = e.m_x;
    const i32 y = e.m_y;
    switch (e.m_typeId) {
        case kEnemyPaddler:
            w[1] = y;
            // The size of param is the speed and its sign the choice to fire: -4 swims at 4 and
            // shoots, 4 swims at 4 and does not.
            w[2] = param < 0 ? WrapNeg(param) : param;
            w[3] = param <= 0 ? -1 : 0;
            e.m_update = &AsRoutine<CEnemy, &UpdatePaddler>;
            break;
        case kEnemyDippingShuttle:
            w[1] = Shl(y, 4);
            w[2] = 60;
            w[3] = x < 320 ? 6 : -6;
            w[4] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateDippingShuttle>;
            break;
        case kEnemyLeaper: {
            // It ignores the position it is given.
            const i32 nx = 664 + (NextRandom() & 63);
            // The start is 664 to 727, and the wait drawn below is 16 to 79 frames.
            e.m_x = nx;
            e.m_y = 276;
            w[1] = Shl(nx, 4);
            w[2] = 276 * 16;
            w[4] = 16 + (NextRandom() & 63);
            PlaceSprite(&e);
            e.m_update = &AsRoutine<CEnemy, &UpdateLeaper>;
            break;
        }
        case kEnemyPendulumSwimmer:
            w[1] = Shl(x, 4);
            w[3] = y;
            w[4] = 3;
            w[5] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdatePendulumSwimmer>;
            break;
        case kEnemyMaskedShooter:
            w[1] = y;
            w[2] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateMaskedShooter>;
            break;
        case kEnemyReturner:
            w[1] = y;
            w[2] = param;
            w[3] = -4;
            e.m_update = &AsRoutine<CEnemy, &UpdateReturner>;
            break;
        case kEnemyDiagonalSniper:
            w[1] = Shl(x, 4);
            w[2] = Shl(y, 4);
            w[3] = 96;
            e.m_update = &AsRoutine<CEnemy, &UpdateDiagonalSniper>;
            break;
        case kEnemyBuddySwimmer:
            w[1] = y;
            w[2] = Shl(y, 4);
            w[3] = 16;
            w[4] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateBuddySwimmer>;
            break;
        case kEnemyLaneRunner:
            // 30 pixels further from the middle for the first frame only.
            e.m_y = WrapAdd(y, y < 240 ? -30 : 30);
            PlaceSprite(&e);
            w[1] = y;
            e.m_update = &AsRoutine<CEnemy, &UpdateLaneRunner>;
            break;
        case kEnemyDippingDiver:
            w[1] = Shl(y, 3);
            w[3] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateDippingDiver>;
            break;
        case kEnemySwimHopper:
            w[1] = Shl(y, 2);
            w[2] = -32;
            e.m_update = &AsRoutine<CEnemy, &UpdateSwimHopper>;
            break;
        case kEnemyTurningShooter:
            w[1] = Shl(x, 4);
            w[2] = -96;
            w[3] = param;
            w[4] = y;
            e.m_update = &AsRoutine<CEnemy, &UpdateTurningShooter>;
            break;
        case kEnemyVolleySinker:
            w[1] = y;
            w[3] = Shl(x, 2);
            e.m_update = &AsRoutine<CEnemy, &UpdateVolleySinker>;
            break;
        case kEnemyWideSwinger:
            w[1] = -8;
            w[2] = Shl(y, 3);
            w[4] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateWideSwinger>;
            break;
        case kEnemyRightwardSwimmer:
            w[1] = y;
            w[2] = param;
            w[3] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateRightwardSwimmer>;
            break;
        case kEnemyBoomerangSwimmer:
            w[1] = Shl(x, 2);
            w[2] = Shl(y, 2);
            w[3] = 72;
            e.m_update = &AsRoutine<CEnemy, &UpdateBoomerangSwimmer>;
            break;
        case kEnemyDartingFish:
            // A radius of 16 in a 48-pixel cell.
            w[1] = Shl(y, 4);
            w[2] = y < 240 ? 64 : -64;
            if (Sprite* s = e.m_sprite) {
                MakeRect(&s->src, 0, 384, 47, 431);
                s->destX = WrapSub(x, 24);
                s->destY = WrapSub(y, 24);
            }
            e.m_update = &AsRoutine<CEnemy, &UpdateDartingFish>;
            break;
        case kEnemySwimCruiser:
            w[1] = 64;
            w[2] = Shl(x, 3);
            w[3] = Shl(y, 3);
            e.m_update = &AsRoutine<CEnemy, &UpdateSwimCruiser>;
            break;
        case kEnemyLissajousBoss:
            e.m_update = &AsRoutine<CEnemy, &UpdateLissajousBoss>;
            break;
        case kEnemySplittingBoss:
            // Hittable from the end of its arrival.
            e.m_hittable = 0;
            w[splitter::kGoalX] = x;
            w[splitter::kGoalY] = y;
            w[splitter::kBudget] = splitter::kStartBudget;
            e.m_update = &AsRoutine<CEnemy, &UpdateSplittingBoss>;
            break;
        case kEnemySplitterCopy: {
            // It carries on as the boss: its life and words. A boss that has
            // gone leaves nothing to copy: no routine.
            const CEnemy* boss = ResolveAs<CEnemy>(record.Word());
            // Leaving here keeps the life from the table and installs no routine.
            if (boss == nullptr) break;
            e.m_life = boss->m_life;
            // Only the first six words are handed over; state the boss keeps beyond them would not
            // reach the copy.
            for (int k = 0; k < 6; ++k) w[k] = boss->m_work[k];
            e.m_update = &AsRoutine<CEnemy, &UpdateSplittingBoss>;
            break;
        }
        case kEnemySplitterSatellite:
            w[1] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateSplitterSatellite>;
            break;
        case kEnemySplitterDrone:
            w[0] = WrapMul(param, 16);
            w[3] = Shl(x, 3);
            w[4] = Shl(y, 3);
            e.m_update = &AsRoutine<CEnemy, &UpdateSplitterDrone>;
            break;
        default:
            break;
    }
}

bool UpdatePaddler(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    e->m_x = WrapSub(e->m_x, w[2]);
    e->m_y = w[1];
    SwimStep(e, 32, 1, 48);
    // The shot needs x to land on 240 exactly. From 664 at speed 4 that is frame 106; at speed 3
    // the swimmer steps over 240 and never fires.
    if (e->m_x == 240 && w[3] != 0) e->FireAtPlayer(0);
    PlaceSprite(e);
    return e->m_x > -24;
}

bool UpdateDippingShuttle(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    e->m_x = WrapAdd(e->m_x, w[3]);
    w[1] = WrapAdd(w[1], w[2]);
    w[2] = WrapSub(w[2], 1);
    e->m_y = Sar(w[1], 4);
    // A leg is 120 frames: 720 pixels across and a dip of about 114 pixels, then the direction
    // flips. w[4] counts the legs left, so a param of 0 ends the shuttle on its first frame.
    if (w[2] == -60) {
        w[3] = WrapNeg(w[3]);
        w[2] = 60;
        w[4] = WrapSub(w[4], 1);
    }
    SwimStep(e, 64, 2, 48);
    // The speed passes 0 at the bottom of the dip, and only rightward legs fire there.
    if (w[2] == 0 && w[3] > 0) e->FireAtPlayer(0);
    PlaceSprite(e);
    return w[4] != 0;
}

bool UpdateLeaper(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    // It first swims left at 8 pixels a frame. Once the wait is over it rises ever faster while
    // drifting right at half that speed, and is gone after 99 frames of rising.
    if (w[4] != 0) {
        w[1] = WrapSub(w[1], 128);
        w[4] = WrapSub(w[4], 1);
    } else {
        w[1] = WrapAdd(w[1], Sar(w[3], 1));
        w[2] = WrapSub(w[2], w[3]);
        w[3] = WrapAdd(w[3], 1);
        SwimStep(e, 8, 0, 48);
    }
    // Set after SwimStep, so the bob is overwritten and only the stroke pictures remain.
    e->m_y = Sar(w[2], 4);
    e->m_x = Sar(w[1], 4);
    PlaceSprite(e);
    return e->m_y > -24;
}

bool UpdatePendulumSwimmer(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    w[1] = WrapAdd(w[1], w[2]);
    // The pull is always toward x 320, judged by last frame's position. The speed returns to 0 at
    // the far end of each swing, and the third such stop ends the enemy.
    w[2] = WrapAdd(w[2], e->m_x < 320 ? 1 : -1);
    e->m_y = w[3];
    e->m_x = Sar(w[1], 4);
    if (w[2] == 0) w[4] = WrapSub(w[4], 1);
    SwimStep(e, 128, 4, 48);
    // param only shifts the phase of the 128-frame rhythm: with 100 the first shot comes on frame
    // 28.
    w[5] = WrapAdd(w[5], 1);
    if ((w[5] & 127) == 0) e->FireAtPlayer(0);
    PlaceSprite(e);
    return w[4] != 0;
}

bool UpdateMaskedShooter(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    e->m_x = WrapSub(e->m_x, 4);
    e->m_y = w[1];
    SwimStep(e, 16, 1, 48);
    if (w[2] != 0) {
        w[3] = WrapAdd(w[3], 1);
        // param is a bit mask over the frame count: 63 fires every 64th frame, while 96 fires on
        // 32 frames in a row out of each 128. 0 means no shots.
        if ((w[2] & w[3]) == 0) e->FireAtPlayer(0);
    }
    PlaceSprite(e);
    return e->m_x > -24;
}

bool UpdateReturner(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    // It leaves at 4 pixels a frame, turns beyond -120 and returns at 3. A start at 668 or more
    // would fail the closing test on the first frame.
    if (e->m_x < -120) w[3] = 3;
    e->m_x = WrapAdd(e->m_x, w[3]);
    e->m_y = w[1];
    e->m_hittable = e->m_x > -24 ? 1 : 0;
    SwimStep(e, 64, 4, 48);
    // Both passes can fire, but only if they land on w[2] exactly. From 664, a param of 320 is hit
    // on the way out and again on the way back.
    if (w[2] != 0 && e->m_x == w[2]) e->FireAtPlayer(0);
    PlaceSprite(e);
    return e->m_x < 664;
}

bool UpdateDiagonalSniper(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    const i32 s = w[3];
    w[1] = WrapSub(w[1], s);
    w[2] = WrapAdd(w[2], s);
    // Slowing from 96 to 0 carries it 291 pixels left and as far down. The test for 0 holds it
    // there until w[3] is set to -1, after which the same lines speed it back up and to the right.
    if (s != 0) w[3] = WrapSub(s, 1);
    e->m_y = Sar(w[2], 4);
    e->m_x = Sar(w[1], 4);
    SwimStep(e, 8, 0, 48);
    // w[0] is 0 only when a swim cycle has just ended, so this runs every 14 frames. The first
    // time stores the ship's position; the next 11 fire at that stored point, even if the ship has
    // moved.
    if (w[3] == 0 && w[0] == 0) {
        if (w[5] == 0) {
            w[4] = PackHalves(theWorld.m_playerX, theWorld.m_playerY);
        } else {
            e->FireAtPoint(LowHalf(w[4]), HighHalf(w[4]), 0);
        }
        w[5] = WrapAdd(w[5], 1);
        if (w[5] == 12) w[3] = -1;
    }
    PlaceSprite(e);
    // While it is still arriving it may be beyond the right edge; afterwards x 664 ends it.
    return w[3] > 0 || e->m_x < 664;
}

bool UpdateBuddySwimmer(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    w[2] = WrapAdd(w[2], w[3]);
    // The pull is toward the starting height, so it weaves around w[1].
    w[3] = WrapAdd(w[3], w[1] < e->m_y ? -1 : 1);
    e->m_x = WrapSub(e->m_x, 1);
    e->m_y = Sar(w[2], 4);
    SwimStep(e, 16, 1, 48);
    // w4: 0 before the buddy is added, -1 once it has gone, else its handle
    // (0 and -1 are never issued; one that no longer resolves has gone).
    if (w[4] == 0) {
        // The buddy gets this enemy's handle as its param. That makes its w[4] nonzero, so it
        // watches its partner instead of adding a third swimmer.
        CEnemy* buddy = theWorld.m_enemyList.Add(MakeSpawnRecord(
            WrapAdd(e->m_x, 96), WrapAdd(e->m_y, 192), kEnemyBuddySwimmer, e->Handle()));
        w[4] = static_cast<i32>(buddy->Handle());
    } else if (w[4] != -1) {
        const CGameObject* buddy = ResolveObject(static_cast<u32>(w[4]));
        if (buddy == nullptr || buddy->m_alive == 0) w[4] = -1;
    }
    // The survivor fires every 32 frames, as x falls by 1 a frame.
    if (w[4] == -1 && (e->m_x & 31) == 0) e->FireAtPlayer(0);
    PlaceSprite(e);
    return e->m_x > -24;
}

bool UpdateLaneRunner(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    e->m_y = w[1];
    e->m_x = WrapAdd(e->m_x, w[1] < 240 ? 6 : -6);
    // Lanes above the middle run right and those below run left, so a y of 100 alternates with
    // 340. The overshoot is at most 6 pixels, which the first step back undoes, so one turn is not
    // counted twice. The fourth turn ends it.
    if (e->m_x < -120 || e->m_x >= 761) {
        w[1] = WrapAdd(w[1], w[1] < 240 ? 240 : -240);
        w[2] = WrapAdd(w[2], 1);
    }
    e->m_hittable = e->m_x > -24 && e->m_x < 664 ? 1 : 0;
    SwimStep(e, 32, 2, 48);
    PlaceSprite(e);
    return w[2] < 4;
}

bool UpdateDippingDiver(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    w[1] = WrapAdd(w[1], w[2]);
    if (w[2] != 0) w[2] = WrapSub(w[2], 1);
    e->m_x = WrapSub(e->m_x, w[2] > 0 ? 2 : 3);
    e->m_y = Sar(w[1], 3);
    // The dive starts only if x lands on 484 exactly; at 3 pixels a frame the start must be 484
    // plus a multiple of 3, such as 664. The dive is 147 pixels deep.
    if (e->m_x == 484) w[2] = 48;
    SwimStep(e, 16, 1, 48);
    // During the dive x falls by 2, so shots come at 480, 448 and 416.
    if (w[2] > 0 && w[3] != 0 && (e->m_x & 31) == 0) e->FireAtPlayer(0);
    PlaceSprite(e);
    return e->m_x > -24;
}

bool UpdateSwimHopper(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    w[1] = WrapAdd(w[1], w[2]);
    w[2] = WrapAdd(w[2], 1);
    e->m_x = WrapSub(e->m_x, 1);
    e->m_y = Sar(w[1], 2);
    SwimStep(e, 4, 0, 48);
    PlaceSprite(e);
    // It may start below the screen, since only a falling hopper is ended there. The jump rises
    // 132 pixels.
    return !(e->m_y >= 504 && w[2] >= 0);
}

bool UpdateTurningShooter(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    w[1] = WrapAdd(w[1], w[2]);
    // While shots remain it is pushed right, and after the last one left. With param 3 it turns,
    // fires at speeds 8, 16 and 24, then leaves; with 0 it speeds straight out.
    w[2] = WrapAdd(w[2], w[3] != 0 ? 1 : -1);
    e->m_x = Sar(w[1], 4);
    e->m_y = w[4];
    SwimStep(e, 16, 1, 48);
    if (w[2] > 0 && w[3] != 0 && (w[2] & 7) == 0) {
        e->FireAtPlayer(0);
        w[3] = WrapSub(w[3], 1);
    }
    PlaceSprite(e);
    return e->m_x > -24;
}

bool UpdateVolleySinker(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    // Half a pixel a frame down to x 281, then faster the further it gets: at x 200 the step is 82
    // quarters, about 20 pixels.
    w[3] = WrapSub(w[3], e->m_x >= 281 ? 2 : WrapSub(282, e->m_x));
    e->m_x = Sar(w[3], 2);
    e->m_y = w[1];
    SwimStep(e, 32, 1, 48);
    w[2] = WrapAdd(w[2], 1);
    if ((w[2] & 63) == 0 && e->m_x < 520) {
        const i32 v = e->m_shotValue;
        e->FireAtPlayer(0);
        e->FireAtPlayer(WrapAdd(v, 128));
        e->FireAtPlayer(WrapAdd(v, 256));
        e->FireAtPlayer(WrapAdd(v, 384));
    }
    PlaceSprite(e);
    return e->m_x > -24;
}

bool UpdateWideSwinger(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    e->m_x = WrapAdd(e->m_x, w[1]);
    w[3] = WrapAdd(w[3], e->m_y < 240 ? 1 : -1);
    w[2] = WrapAdd(w[2], w[3]);
    e->m_y = Sar(w[2], 3);
    e->m_hittable = e->m_x > -24 ? 1 : 0;
    if (e->m_x < -320) w[1] = 4;
    SwimStep(e, 24, 1, 48);
    // It fires only on the way back, right of the middle, at the top or bottom of a swing, where
    // the vertical speed is 0.
    if (w[3] == 0 && w[1] >= 1 && e->m_x >= 321 && w[4] != 0) e->FireAtPlayer(0);
    PlaceSprite(e);
    return e->m_x < 664;
}

bool UpdateRightwardSwimmer(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    e->m_x = WrapAdd(e->m_x, 3);
    e->m_y = w[1];
    SwimStep(e, 24, 1, 48);
    if (w[2] != 0) {
        w[3] = WrapAdd(w[3], 1);
        // param is both the switch and the starting count. From x -24 with param 20, the count
        // reaches 128 on frame 108 at x 300 and fires; a multiple met before x 241 is skipped.
        if ((w[3] & 127) == 0 && e->m_x >= 241) e->FireAtPlayer(0);
    }
    PlaceSprite(e);
    return e->m_x < 664;
}

bool UpdateBoomerangSwimmer(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    w[1] = WrapAdd(w[1], w[3]);
    w[2] = WrapAdd(w[2], w[4]);
    w[3] = WrapSub(w[3], 1);
    // It flies 657 pixels right before turning back, and bends toward the middle height only on
    // the return.
    if (w[3] < 0) w[4] = WrapAdd(w[4], e->m_y < 240 ? 1 : -1);
    e->m_x = Sar(w[1], 2);
    e->m_y = Sar(w[2], 2);
    SwimStep(e, 64, 3, 48);
    // Vertical speeds of 15 and 31 match, and so do -1 and -17, because the low four bits of a
    // negative number are tested.
    if ((w[4] & 15) == 15 && e->m_x >= 161) e->FireAtPlayer(0);
    PlaceSprite(e);
    return e->m_x > -24;
}

bool UpdateDartingFish(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    w[1] = WrapAdd(w[1], w[2]);
    if (e->m_x < 161) {
        e->m_x = WrapSub(e->m_x, 2);
        // Away from 0 in its own sign; from 0 toward the middle height.
        if (w[2] > 0 || (w[2] == 0 && e->m_y < 240)) {
            w[2] = WrapAdd(w[2], 1);
        } else {
            w[2] = WrapSub(w[2], 1);
        }
    } else {
        e->m_x = WrapSub(e->m_x, 3);
        // The first speed of 64 dies out after 130 pixels, so a fish from y 60 levels off at 190
        // until it passes x 161.
        w[2] = TowardZero(w[2]);
    }
    e->m_y = Sar(w[1], 4);
    SwimStep(e, 8, 0, 48);
    PlaceSprite(e);
    return e->m_x > -24;
}

bool UpdateSwimCruiser(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    w[3] = WrapAdd(w[3], w[1]);
    e->m_y = Sar(w[3], 3);
    // It moves sideways at half its vertical speed and in the opposite sense, so it comes in down
    // and to the left and withdraws up and to the right.
    w[2] = WrapSub(w[2], Sar(w[1], 1));
    e->m_x = Sar(w[2], 3);
    SwimStep(e, 24, 0, 96);
    if (w[1] != 0) w[1] = WrapSub(w[1], 1);
    // Volleys come every 16 frames while it stands still. The height test keeps it silent when it
    // is waiting above the screen.
    if (w[1] == 0 && (w[4] & 15) == 0 && e->m_y > 0) {
        const i32 r1 = NextRandom() & 511;
        const i32 r2 = NextRandom() & 511;
        // The target is off the ship by -255 to 256 on each axis, and the three shots of a volley
        // share it.
        const i32 tx = WrapSub(WrapAdd(theWorld.m_playerX, r1), 255);
        const i32 ty = WrapSub(WrapAdd(theWorld.m_playerY, r2), 255);
        const i32 v = e->m_shotValue;
        e->FireAtPoint(tx, ty, v);
        e->FireAtPoint(tx, ty, WrapSub(v, 256));
        e->FireAtPoint(tx, ty, WrapSub(v, 512));
    }
    w[4] = WrapAdd(w[4], 1);
    // The retreat of 80 frames climbs 405 pixels, and the 80 set at frame 1490 brings it down the
    // same 405. The second retreat runs until frame 2200 ends it.
    if (w[4] == 192 || w[4] == 2090) w[1] = -1;
    if (w[4] == 272) w[1] = 0;
    if (w[4] == 1490) w[1] = 80;
    PlaceSprite(e);
    return w[4] != 2200;
}
