// The stage-2 enemies. A routine whose only reaction to a destruction is to
// end tests m_life == 0 before it moves; the wagon alone runs its fire, drift
// and follow steps first and then ends, scattering its pieces. Random draws
// happen in the order written, one per statement.
#include "enemies/stage2/enemy_family24.h"

#include "enemies/enemy_list.h"
#include "enemies/enemy_shot_list.h"
#include "enemies/shot_family31.h"
#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "world/effects/effect_family44.h"
#include "world/effects/effect_list.h"
#include "world/objects/object_handles.h"

// Sets up and runs this family's enemies: InitEnemyFamily24 checks the id, applies the kind's row
// of this table, seeds m_work and stores one Update routine in m_update. That routine then moves
// the body from the counters and speeds in m_work, fires where its kind does, and returns true to
// live on or false to end. What a work word means differs from kind to kind, so a word's set-up
// and the routine reading it must change together. Chains and the flame head add their own
// successors to the world's enemy list, while wagons reach their leader and controller through
// handles.
const EnemyKindRow kEnemyKinds24[17] = {
    {24, 1, 512, 0, 0},        // 01 swinging flier
    {24, 20, 640, 0, 48},      // 02 slow swinging flier
    {24, 0, 0, 0, 96},         // 03 flame arc
    {24, 60, 704, 288, 144},   // 04 riser
    {24, 30, 576, 336, 0},     // 05 spring orbiter A
    {24, 50, -640, 336, 48},   // 06 spring orbiter B
    {24, 10, 0, 336, 96},      // 07 weaving climber
    {24, 160, 0, 336, 144},    // 08 fast flier
    {24, 15, 0, 0, 192},       // 09 falling chain
    {24, 240, 704, 48, 192},   // 0a braking gunship
    {24, 320, -512, 96, 192},  // 0b turret ship
    {24, 10, 0, 144, 192},     // 0c rising chain
    {24, 1, 640, 192, 192},    // 0d hopper
    {24, 30, 0, 240, 192},     // 0e drifter
    {24, 60, 1920, 288, 192},  // 0f swooper
    {24, 1, 576, 384, 192},    // 10 pursuer
    {48, 120, 576, 384, 0},    // 11 wagon
};

namespace {

// The sprite follows the body: its corner at (m_x - r, m_y - r).
void PlaceSprite(CEnemy* e) {
    if (Sprite* s = e->m_sprite) {
        s->destX = WrapSub(e->m_x, e->m_size);
        s->destY = WrapSub(e->m_y, e->m_size);
    }
}

// Both side edges move by the same amount, so the cell keeps its width while the picture changes.
void MoveSource(CEnemy* e, i32 dx) {
    if (Sprite* s = e->m_sprite) AdjustRect(&s->src, dx, 0, dx, 0);
}

// The -1 for a missing sprite matches neither end of the strip tested in Swing.
i32 SourceLeft(const CEnemy* e) { return e->m_sprite != nullptr ? e->m_sprite->src.left : -1; }

void AddEnemy(i32 x, i32 y, TypeId kind, u32 param) {
    theWorld.m_enemyList.Add(MakeSpawnRecord(x, y, kind, param));
}

// The swinging fliers share everything but their scale and swing limit.
template <i32 Limit>
void Swing(CEnemy* e) {
    i32* w = e->m_work;
    // Position moves by the old speed before the speed changes. With limit 32 a swing from one
    // turning point to the other adds up to 32 x 32 = 1024 units, which FinishSwing<3> turns into
    // 128 pixels; limit 64 with shift 4 gives 256.
    w[0] = WrapAdd(w[0], w[1]);
    w[1] = WrapAdd(w[1], w[2]);
    // Speed changes by 1 per update, so equality is enough to catch the limit. This needs a
    // starting speed within the limits.
    if (w[1] == Limit) w[2] = -1;
    if (w[1] == -Limit) w[2] = 1;
    // x drops by 2 per update, so an even x changes cell every second update and an odd x stays on
    // its first cell. The cells run back and forth between source x 0 and 288.
    if ((e->m_x & 3) == 0) MoveSource(e, w[3]);
    if (SourceLeft(e) == 288) w[3] = -48;
    if (SourceLeft(e) == 0) w[3] = 48;
}

template <int Shift>
bool FinishSwing(CEnemy* e) {
    e->m_x = WrapSub(e->m_x, 2);
    e->m_y = Sar(e->m_work[0], Shift);
    PlaceSprite(e);
    return e->m_x >= -24;
}

// Origin x, the low half of w1, moves 2 pixels left in 16-bit arithmetic.
i32 StepOrigin(CEnemy* e) {
    i32* w = e->m_work;
    // x and y share one word. Replacing just the low half keeps a borrow out of y when x passes
    // below 0.
    w[1] = SetLowHalf(w[1], WrapSub(LowHalf(w[1]), 2));
    return LowHalf(w[1]);
}

// Steps the speeds toward the origin, moves the offsets and places the body.
// Orbiter B leaves a speed alone at an offset of exactly 0 and rounds x down.
template <bool B>
bool Orbit(CEnemy* e, i32 originX) {
    i32* w = e->m_work;
    // The pull depends on the offset before this step, and the new speed is used at once. From
    // offset 0 and speed 18, orbiter A goes to speed 19 and offset 19, drawn 10 pixels right; B
    // keeps 18 and is drawn 9 right.
    auto pull = [](i32 offset) {
        if (B) return offset < 0 ? 1 : offset > 0 ? -1 : 0;
        return offset <= 0 ? 1 : -1;
    };
    const i32 vx = WrapAdd(LowHalf(w[2]), pull(w[3]));
    const i32 vy = WrapAdd(HighHalf(w[2]), pull(w[4]));
    w[2] = PackHalves(vx, vy);
    w[3] = WrapAdd(w[3], LowHalf(w[2]));
    w[4] = WrapAdd(w[4], HighHalf(w[2]));
    const i32 dx = B ? Sar(w[3], 1) : Sar(WrapAdd(w[3], 1), 1);
    e->m_x = WrapAdd(originX, dx);
    e->m_y = WrapAdd(HighHalf(w[1]), Sar(WrapAdd(w[4], 2), 2));
    PlaceSprite(e);
    // The body may swing past the left edge and come back while its origin is still on the field,
    // so both must be out before it ends.
    return !(originX < 0 && e->m_x < -24);
}

}  // namespace

void InitEnemyFamily24(CEnemy& e, const SpawnRecord& record) {
    // Checked before the table is used, since there is no row for an id outside this range.
    if (e.m_typeId < kEnemySwingingFlier || e.m_typeId > kEnemyWagon) return;
    // The row supplies half the body's width, life, shot value and the left and top of the source
    // cell. The flame arc's life of 0 comes out as -1, so it does not read as destroyed. Work
    // words not set below start at 0, which the update counters rely on.
    if (!e.InitFromKindTable(kEnemyKinds24)) return;
    i32* w = e.m_work;
    const i32 param = record.SignedWord();
    switch (e.m_typeId) {
        case kEnemySwingingFlier:
        case kEnemySlowSwingingFlier: {
            const bool slow = e.m_typeId == kEnemySlowSwingingFlier;
            w[0] = Shl(e.m_y, slow ? 4 : 3);
            w[1] = slow ? 64 : -32;
            w[2] = slow ? -1 : 1;
            w[3] = 48;
            w[4] = param;
            e.m_update = slow ? &AsRoutine<CEnemy, &UpdateSlowSwingingFlier>
                              : &AsRoutine<CEnemy, &UpdateSwingingFlier>;
            break;
        }
        case kEnemyFlameArc:
            w[1] = -32;
            w[2] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateFlameArc>;
            break;
        case kEnemyRiser:
            w[1] = Shl(e.m_y, 3);
            w[2] = -16;
            e.m_update = &AsRoutine<CEnemy, &UpdateRiser>;
            break;
        case kEnemySpringOrbiterA:
        case kEnemySpringOrbiterB:
            w[0] = param;
            w[1] = PackHalves(e.m_x, e.m_y);
            w[2] = PackHalves(18, 36);
            e.m_update = e.m_typeId == kEnemySpringOrbiterA
                             ? &AsRoutine<CEnemy, &UpdateSpringOrbiterA>
                             : &AsRoutine<CEnemy, &UpdateSpringOrbiterB>;
            break;
        case kEnemyWeavingClimber:
            e.m_update = &AsRoutine<CEnemy, &UpdateWeavingClimber>;
            break;
        case kEnemyFastFlier:
            e.m_update = &AsRoutine<CEnemy, &UpdateFastFlier>;
            break;
        case kEnemyFallingChain:
            w[1] = param;
            // The last link has to be hittable from the start: UpdateFallingChain turns the flag
            // on just in the branch that adds a successor.
            e.m_hittable = param == 0 ? 1 : 0;
            e.m_update = &AsRoutine<CEnemy, &UpdateFallingChain>;
            break;
        case kEnemyBrakingGunship:
            w[1] = -20;
            w[2] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateBrakingGunship>;
            break;
        case kEnemyTurretShip:
            w[0] = 8;
            e.m_update = &AsRoutine<CEnemy, &UpdateTurretShip>;
            break;
        case kEnemyRisingChain:
            w[0] = 8;
            w[1] = 40;
            w[2] = param;
            e.m_hittable = 0;
            e.m_update = &AsRoutine<CEnemy, &UpdateRisingChain>;
            break;
        case kEnemyHopper:
            // The x at which the first hop starts. The distance must be a multiple of the 8-pixel
            // step, or the equality test in UpdateHopper is stepped over.
            w[0] = WrapSub(e.m_x, 600);
            w[1] = -8;
            e.m_update = &AsRoutine<CEnemy, &UpdateHopper>;
            break;
        case kEnemyDrifter:
            w[1] = LowHalf(param);
            w[2] = HighHalf(param);
            e.m_update = &AsRoutine<CEnemy, &UpdateDrifter>;
            break;
        case kEnemySwooper:
            w[0] = 32;
            w[1] = Shl(e.m_x, 3);
            w[2] = Shl(e.m_y, 3);
            w[3] = -48;
            w[4] = 48;
            e.m_update = &AsRoutine<CEnemy, &UpdateSwooper>;
            break;
        case kEnemyPursuer:
            w[0] = 32;
            w[1] = Shl(e.m_x, 4);
            w[2] = Shl(e.m_y, 4);
            e.m_update = &AsRoutine<CEnemy, &UpdatePursuer>;
            break;
        case kEnemyWagon: {
            // The record is the controller's, refilled before the next
            // wagon: copied now. A plain number reads as no leader and no
            // controller.
            const WagonLink* link = record.Pointer<WagonLink>();
            w[wagon::kLeader] = static_cast<i32>(link != nullptr ? link->leader : 0u);
            w[wagon::kController] = static_cast<i32>(link != nullptr ? link->controller : 0u);
            // 40 phases of 9 degrees make a full turn, so wagons start at different points of
            // their sway.
            w[wagon::kWobble] = NextRandom() % 40;
            e.m_update = &AsRoutine<CEnemy, &UpdateWagon>;
            break;
        }
        default:
            break;
    }
}

bool UpdateSwingingFlier(CEnemy* e) {
    if (e->m_life == 0) return false;
    Swing<32>(e);
    const i32* w = e->m_work;
    // The acceleration tells the two zero crossings apart. Param 1 fires at updates 32, 160 and so
    // on, -1 at 96, 224 and so on; 0 matches neither, as the acceleration is 1 or -1.
    if (w[1] == 0 && w[2] == w[4]) e->FireAtPlayer(0);
    return FinishSwing<3>(e);
}

bool UpdateSlowSwingingFlier(CEnemy* e) {
    if (e->m_life == 0) return false;
    Swing<64>(e);
    const i32* w = e->m_work;
    if ((w[1] == 0 || w[1] == 64 || w[1] == -64) && w[4] != 0) e->FireAtPlayer(0);
    return FinishSwing<4>(e);
}

bool UpdateFlameArc(CEnemy* e) {
    if (e->m_life == 0) return false;
    // Restored on each update to undo damage. The test for 0 comes first, so an outright
    // destruction still ends it.
    e->m_life = -1;
    i32* w = e->m_work;
    if (w[2] == 0) {
        // The head: its picture stays at its spawn point.
        e->m_x = WrapSub(e->m_x, 12);
        e->m_y = WrapAdd(e->m_y, w[1]);
        w[1] = WrapAdd(w[1], 1);
        AddEnemy(e->m_x, e->m_y, kEnemyFlameArc, 1);
        return e->m_x > -24;
    }
    w[0] = WrapAdd(w[0], 1);
    if (w[0] % 8 != 0) return true;
    // Tested before the cell moves: updates 8 to 48 show six further cells, and the 56th ends the
    // piece instead of showing another.
    if (w[0] == 56) return false;
    MoveSource(e, 48);
    return true;
}

bool UpdateRiser(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    const i32 t = w[0] = WrapAdd(w[0], 1);
    if (t > 80) {
        // Updates 84, 88 and so on to 104 stop the climb and step the picture back six cells, from
        // source x 288 to 0. The updates between them gain upward speed and move right, and from
        // 105 on that continues unbroken.
        if (t < 105 && t % 4 == 0) {
            w[2] = 0;
            MoveSource(e, -48);
        } else {
            w[2] = WrapSub(w[2], 1);
            e->m_x = WrapAdd(e->m_x, 3);
            if (t == 105 || t == 145) e->FireAtPlayer(0);
        }
    }
    w[1] = WrapAdd(w[1], w[2]);
    e->m_y = Sar(w[1], 3);
    PlaceSprite(e);
    return e->m_x < 664 && e->m_y >= -23;
}

bool UpdateSpringOrbiterA(CEnemy* e) {
    if (e->m_life == 0) return false;
    const i32 ox = StepOrigin(e);
    if (e->m_work[0] != 0 && (ox & 0xFF) == 0) e->FireAtPlayer(0);
    return Orbit<false>(e, ox);
}

bool UpdateSpringOrbiterB(CEnemy* e) {
    if (e->m_life == 0) return false;
    const i32 ox = StepOrigin(e);
    // The mask ignores the low three bits, so with x falling by 2 this holds for four updates in a
    // row, such as origin x 518, 516, 514 and 512.
    if (e->m_work[0] != 0 && (ox & 0x1F8) == 0) e->FireAtPlayer(0);
    return Orbit<true>(e, ox);
}

bool UpdateWeavingClimber(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    const i32 t = w[0] = WrapAdd(w[0], 1);
    // The sign flips every 16 updates, and the pattern is reversed every 64. The speed thus swings
    // between -1 and 15 for the first 64 updates, drifting right, then between -1 and -17 for the
    // next 64, drifting left.
    w[1] = WrapAdd(w[1], ((t >> 4) & 1) == ((t >> 6) & 1) ? 1 : -1);
    e->m_x = WrapAdd(e->m_x, Sar(w[1], 1));
    e->m_y = WrapSub(e->m_y, 2);
    PlaceSprite(e);
    return e->m_y > -24;
}

bool UpdateFastFlier(CEnemy* e) {
    if (e->m_life == 0) return false;
    e->m_x = WrapSub(e->m_x, 8);
    PlaceSprite(e);
    return e->m_x > -24;
}

bool UpdateFallingChain(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    const i32 t = w[0] = WrapAdd(w[0], 1);
    if (t == 10 && w[1] != 0) {
        // The remaining count also picks the column: 3 gives (3 + 2) x 80 = 400. The mask keeps x
        // between 160 and 720 for any count.
        AddEnemy(WrapMul((w[1] & 7) + 2, 80), -24, kEnemyFallingChain,
                 static_cast<u32>(WrapSub(w[1], 1)));
        e->m_hittable = 1;
    }
    e->m_y = WrapAdd(e->m_y, Sar(t, 3));
    e->m_x = WrapSub(e->m_x, Sar(t, 4));
    PlaceSprite(e);
    return e->m_y < 504;
}

bool UpdateBrakingGunship(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    const i32 t = w[0] = WrapAdd(w[0], 1);
    if (t == 100) theWorld.m_enemyShotList.Add(MakeSpawnRecord(e->m_x, e->m_y, kBulletMine, 0));
    if ((t == 160 || t == 220 || t == 280) && w[2] != 0) {
        // A negative shot value fires without regard to the level, so negating it makes this shot
        // certain. The twin uses the enemy's own value and may not fire.
        e->FireAtPlayer(WrapNeg(e->m_shotValue));
        e->FireTwinAtPlayer(0);
    }
    // The first 20 updates brake from -20 to 0, covering 190 pixels: from x 664 it stops at 474.
    // From 341 on the same step drives it back out to the right.
    if (t <= 20 || t >= 341) w[1] = WrapAdd(w[1], 1);
    e->m_x = WrapAdd(e->m_x, w[1]);
    PlaceSprite(e);
    return e->m_x <= 664;
}

bool UpdateTurretShip(CEnemy* e) {
    if (e->m_life == 0) return false;
    const i32 x = e->m_x;
    if ((x >= 384 && x < 520 && (x & 7) == 0) || (x >= 96 && x < 160 && (x & 3) == 0)) {
        // Angles are in tenths of a degree, 16 steps to a turn. The count starts at 8, so the
        // first shot is at 1800, straight left.
        const i32 a = WrapMul(e->m_work[0], 225);
        e->FireInDirection(CosTenths(a), SinTenths(a), 0);
        e->m_work[0] = WrapAdd(e->m_work[0], 1);
    }
    e->m_x = WrapSub(e->m_x, 2);
    PlaceSprite(e);
    return e->m_x > -24;
}

bool UpdateRisingChain(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    w[0] = WrapSub(w[0], 1);
    if (w[0] == 0) {
        e->m_hittable = 1;
        if (w[2] != 0) {
            // Drawn before x and only when a successor follows; changing either would shift the
            // random sequence for everything after it.
            const i32 r1 = NextRandom() % 240;
            const i32 r2 = NextRandom() % 480;
            AddEnemy(320 + r2, 504 + r1, kEnemyRisingChain, static_cast<u32>(WrapSub(w[2], 1)));
        }
    }
    // Lowered before use and held at 0, so the rise slows from 19 pixels per update to none, 380
    // in all.
    if (w[1] != 0) w[1] = WrapSub(w[1], 1);
    e->m_x = WrapSub(e->m_x, 4);
    e->m_y = WrapSub(e->m_y, Sar(w[1], 1));
    PlaceSprite(e);
    return e->m_x > -24;
}

bool UpdateHopper(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    if (e->m_x == w[0]) {
        // A hop takes 49 steps right while the vertical speed runs from -24 to 24, which sums to 0
        // and brings y back to its start. The walk left of 296 pixels that follows leaves a net
        // gain of 392 - 296 = 96 per hop.
        w[1] = 8;
        w[2] = -24;
    } else if (w[1] == 8) {
        w[2] = WrapAdd(w[2], 1);
        if (w[2] == 25) {
            w[1] = -8;
            w[0] = WrapSub(e->m_x, 296);
            w[2] = 0;
        } else if (w[2] == 0) {
            e->FireAtPlayer(0);
        }
    }
    e->m_x = WrapAdd(e->m_x, w[1]);
    e->m_y = WrapAdd(e->m_y, w[2]);
    PlaceSprite(e);
    return e->m_x <= 664;
}

bool UpdateDrifter(CEnemy* e) {
    if (e->m_life == 0) return false;
    e->m_x = WrapAdd(e->m_x, e->m_work[1]);
    e->m_y = WrapAdd(e->m_y, e->m_work[2]);
    PlaceSprite(e);
    return e->IsOnScreen(24);
}

bool UpdateSwooper(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    const i32 t = w[0] = WrapAdd(w[0], 1);
    // Holds for eight updates out of 64, first at t = 64, the 32nd update. The shot value drops by
    // 256 per shot through the burst, from 1920 down to 128.
    if ((t & 56) == 0) e->FireAtPlayer(WrapSub(e->m_shotValue, Shl(t & 7, 8)));
    // Each speed is changed in one direction only: it turns right once left of the player and up
    // once below. Nothing steers it back, so it ends up leaving over the top.
    if (e->m_x < theWorld.m_playerX) w[3] = WrapAdd(w[3], 1);
    if (e->m_y > theWorld.m_playerY) w[4] = WrapSub(w[4], 1);
    w[1] = WrapAdd(w[1], w[3]);
    w[2] = WrapAdd(w[2], w[4]);
    e->m_x = Sar(w[1], 3);
    e->m_y = Sar(w[2], 3);
    PlaceSprite(e);
    return e->m_y > -24;
}

bool UpdatePursuer(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    const i32 t = w[0] = WrapAdd(w[0], 1);
    if ((t & 127) == 0) e->FireTwinAtPlayer(0);
    if (t < 1280) {
        if (e->m_x < theWorld.m_playerX) {
            // Positions and speeds are in sixteenths of a pixel. Speed away from the player is cut
            // faster than speed toward it is gained, which tightens the turns.
            w[3] = WrapAdd(w[3], w[3] < 0 ? 2 : 1);
        } else {
            w[3] = WrapSub(w[3], w[3] >= 0 ? 4 : 1);
        }
        if (e->m_y < theWorld.m_playerY) {
            w[4] = WrapAdd(w[4], w[4] < 0 ? 2 : 1);
        } else {
            w[4] = WrapSub(w[4], w[4] >= 0 ? 2 : 1);
        }
    } else {
        // The chase is over: x speeds up to the left without limit, while y speed shrinks and then
        // flickers between 0 and -1.
        w[3] = WrapSub(w[3], 1);
        w[4] = w[4] >= 0 ? WrapSub(w[4], 1) : WrapAdd(w[4], 1);
    }
    w[1] = WrapAdd(w[1], w[3]);
    w[2] = WrapAdd(w[2], w[4]);
    e->m_x = Sar(w[1], 4);
    e->m_y = Sar(w[2], 4);
    PlaceSprite(e);
    // While chasing it may follow the player off the field, so the exit test waits until t reaches
    // 1280, its 1248th update.
    return t < 1280 || e->m_x > -24;
}

bool UpdateWagon(CEnemy* e) {
    i32* w = e->m_work;
    // The controller may have ended: one that no longer resolves reads 0
    // and takes no count.
    CGameObject* controller = ResolveObject(static_cast<u32>(w[wagon::kController]));
    const i32 fireSwitch = controller != nullptr ? controller->m_work[kWagonsFire] : 0;
    if ((w[wagon::kClock] & 127) == 0 && fireSwitch == 1) e->FireAtPlayer(0);
    // The clock is read before it advances below, so a new wagon first drifts on its second
    // update, then one pixel every other update.
    if ((w[wagon::kClock] & 1) != 0) e->m_x = WrapSub(e->m_x, 1);
    CEnemy* leader = ResolveAs<CEnemy>(static_cast<u32>(w[wagon::kLeader]));
    if (leader != nullptr) {
        // The whole gap closes within one update, along the slant of the train. A wagon one place
        // too far back takes 48 steps, 48 pixels left and 96 down, which keeps the spacing between
        // neighbours.
        while (e->m_y < WrapSub(leader->m_y, 96)) {
            e->m_x = WrapSub(e->m_x, 1);
            e->m_y = WrapAdd(e->m_y, 2);
        }
        // Close up over lost wagons. Leaders are always older wagons, so
        // the walk ends.
        while (leader != nullptr && leader->m_alive == 0) {
            // An ended leader can still be resolved for a while, and its own leader handle is
            // taken over then. Once it is freed that link is gone and this wagon sinks to 432 as
            // the first. The new leader affects the position from the next update.
            w[wagon::kLeader] = leader->m_work[wagon::kLeader];
            leader = ResolveAs<CEnemy>(static_cast<u32>(w[wagon::kLeader]));
        }
    } else {
        while (e->m_y < 432) {
            e->m_x = WrapSub(e->m_x, 1);
            e->m_y = WrapAdd(e->m_y, 2);
        }
    }
    // A controller that has ended but still resolves also ends its wagons, which then scatter
    // their pieces like destroyed ones.
    if (e->m_life != 0 && controller != nullptr && controller->m_alive != 0 && e->m_x >= -48) {
        w[wagon::kClock] = WrapAdd(w[wagon::kClock], 1);
        w[wagon::kWobble] = WrapAdd(w[wagon::kWobble], 1);
        const i32 a = WrapMul(90, w[wagon::kWobble]);
        if (Sprite* s = e->m_sprite) {
            // The sway moves the picture alone; m_x and m_y stay on the train's line, so followers
            // and shots are not affected by it.
            s->destX = WrapSub(WrapAdd(e->m_x, Sar(WrapNeg(CosTenths(a)), 5)), 48);
            s->destY = WrapSub(WrapAdd(e->m_y, Sar(SinTenths(a), 5)), 48);
        }
        return true;
    }
    // A wagon that has left past the left edge scatters nothing, yet it is still counted as lost
    // below, so the count covers every wagon that ends while its controller resolves.
    if (e->m_x >= -48) {
        CEffectList& effects = theWorld.m_effectList;
        effects.Add(MakeSpawnRecord(e->m_x, WrapSub(e->m_y, 24), kEffectFallingPiece, 0));
        effects.Add(
            MakeSpawnRecord(WrapSub(e->m_x, 24), WrapAdd(e->m_y, 24), kEffectFallingPiece, 0));
        effects.Add(
            MakeSpawnRecord(WrapAdd(e->m_x, 24), WrapAdd(e->m_y, 24), kEffectFallingPiece, 0));
    }
    if (controller != nullptr) {
        controller->m_work[kWagonsLost] = WrapAdd(controller->m_work[kWagonsLost], 1);
    }
    return false;
}
