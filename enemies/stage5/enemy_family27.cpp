// The stage-5 enemies. The kinds that leave a wreck run their whole frame
// even when destroyed and then, as their last step, add the wreck and end:
// a destroyed enemy leaves exactly one wreck, also on a frame whose exit test
// ends it anyway. The circling unit reacts to a destruction at its own step;
// the others end at once on m_life 0, before they move. Random draws happen
// in the order written, one per statement.
#include "enemies/stage5/enemy_family27.h"

#include "enemies/enemy_list.h"
#include "enemies/enemy_shot_list.h"
#include "enemies/shot_family32.h"
#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/tasks/task_family61.h"
#include "flow/tasks/task_list.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_list.h"
#include "world/objects/object_handles.h"

// Set-up fills an enemy from its table row, writes starting values into m_work and installs one
// update routine in m_update. That routine moves the enemy, fires and places the sprite, and
// returns false when the enemy is to end. The meaning of a work word is private to a kind, so its
// set-up case and its routine must be changed together. Kinds that end through FinishWithWreck
// hand their own handle to a new rising wreck, whose set-up resolves it to copy the picture.
const EnemyKindRow kEnemyKinds27[17] = {
    {24, 24, 832, 240, 0},      // 01 looping flier
    {24, 20, 768, 288, 0},      // 02 band turner
    {24, 60, 960, 336, 0},      // 03 braking gunner
    {24, 140, 896, 384, 0},     // 04 hovering gunship
    {24, 30, 768, 432, 0},      // 05 return swinger
    {24, 50, 768, 240, 96},     // 06 vertical stepper
    {24, 1, 640, 288, 96},      // 07 cruiser from the left
    {24, 30, 832, 336, 96},     // 08 U-turner
    {24, 60, 896, 384, 96},     // 09 curving gunner
    {24, 50, 0, 432, 96},       // 0a circling unit
    {24, 1, 704, 240, 192},     // 0b timeline escort
    {48, 200, -640, 192, 240},  // 0c spiral gunship
    {48, 640, 768, 288, 240},   // 0d crossing gunship
    {48, 50, 0, 384, 240},      // 0e rammer
    {120, 8000, 0, 0, 0},       // 0f item carrier
    {96, 1280, 0, 0, 240},      // 10 timeline enemy
    {0, 1, 0, 0, 0},            // 11 rising wreck (size and cell copied)
};

namespace {

// The position is the centre and m_size is half the cell's edge: at x 400 with size 24 the cell's
// left edge goes to 376.
void PlaceSprite(CEnemy* e) {
    if (Sprite* s = e->m_sprite) {
        s->destX = WrapSub(e->m_x, e->m_size);
        s->destY = WrapSub(e->m_y, e->m_size);
    }
}

// Shifts opposite edges by the same amount, so the source cell changes place but not size.
void MoveSource(CEnemy* e, i32 dx, i32 dy) {
    if (Sprite* s = e->m_sprite) AdjustRect(&s->src, dx, dy, dx, dy);
}

// The last step of a wreck kind.
bool FinishWithWreck(CEnemy* e, bool keep) {
    // The test is for exactly 0; a negative m_life does not leave a wreck. The caller's exit test
    // arrives already evaluated as keep and is overruled by a destruction.
    if (e->m_life != 0) return keep;
    LeaveWreck(e);
    return false;
}

// Steps by 1 and rests at 0: 3, 2, 1, 0, 0.
i32 TowardZero(i32 v) { return v > 0 ? v - 1 : v < 0 ? v + 1 : 0; }

}  // namespace

// The wreck's set-up resolves this handle, so the enemy must still exist then; otherwise the wreck
// gets no routine.
void LeaveWreck(CEnemy* e) {
    if (e->m_life != 0) return;
    theWorld.m_enemyList.Add(MakeSpawnRecord(e->m_x, e->m_y, kEnemyRisingWreck, e->Handle()));
}

void InitEnemyFamily27(CEnemy& e, const SpawnRecord& record) {
    // The range test comes first because the table has rows for these 17 kinds and no others.
    if (e.m_typeId < kEnemyLoopingFlier || e.m_typeId > kEnemyRisingWreck) return;
    if (!e.InitFromKindTable(kEnemyKinds27)) return;
    i32* w = e.m_work;
    const i32 param = record.SignedWord();
    const i32 x = e.m_x;
    const i32 y = e.m_y;
    switch (e.m_typeId) {
        case kEnemyLoopingFlier:
            // x is kept in eighths and y in quarters: (400, 200) becomes 3200 and 800. The speed
            // of -48 is therefore 6 pixels a frame to the left.
            w[0] = Shl(x, 3);
            w[1] = Shl(y, 2);
            w[2] = -48;
            e.m_update = &AsRoutine<CEnemy, &UpdateLoopingFlier>;
            break;
        case kEnemyBandTurner:
            w[0] = -20;
            // The sign points at the middle of the screen: down from above 240, otherwise up.
            w[1] = y < 240 ? 3 : -3;
            w[2] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateBandTurner>;
            break;
        case kEnemyBrakingGunner:
            w[0] = -48;
            w[2] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateBrakingGunner>;
            break;
        case kEnemyHoveringGunship:
            w[0] = -18;
            w[1] = Shl(y, 4);
            w[3] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateHoveringGunship>;
            break;
        case kEnemyReturnSwinger:
            w[0] = -12;
            w[1] = Shl(y, 3);
            w[3] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateReturnSwinger>;
            break;
        case kEnemyVerticalStepper:
            w[2] = y < 241 ? 2 : -2;
            e.m_update = &AsRoutine<CEnemy, &UpdateVerticalStepper>;
            break;
        case kEnemyLeftCruiser:
            w[0] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateLeftCruiser>;
            break;
        case kEnemyUTurner:
            w[0] = -12;
            w[1] = y >= 240 ? -1 : 1;
            w[2] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateUTurner>;
            break;
        case kEnemyCurvingGunner:
            w[0] = -24;
            w[2] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateCurvingGunner>;
            break;
        case kEnemyFormationChild: {
            // A controller that does not resolve gives a heading step of 0.
            const CGameObject* parent = ResolveObject(static_cast<u32>(param));
            w[circling::kController] = param;
            w[circling::kHeading] =
                parent != nullptr ? parent->m_work[circling::kParentHeadingStep] : 0;
            w[circling::kX16] = Shl(x, 4);
            w[circling::kY16] = Shl(y, 4);
            // One heading step a frame, that is 3 degrees, until the routine's clock changes the
            // rate.
            w[circling::kTurnRate] = 1;
            e.m_update = &AsRoutine<CEnemy, &UpdateCirclingUnit>;
            break;
        }
        case kEnemyTimelineEscort:
            w[2] = Shl(x, 4);
            w[3] = Shl(y, 4);
            e.m_update = &AsRoutine<CEnemy, &UpdateTimelineEscort>;
            break;
        case kEnemySpiralGunship:
            w[2] = 8;
            w[3] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateSpiralGunship>;
            break;
        case kEnemyCrossingGunship:
            w[1] = x >= 320 ? -1 : 1;
            w[2] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateCrossingGunship>;
            break;
        case kEnemyRammerFile:
            // Hidden and out of play until the routine takes its aim, which switches both back on.
            // Copies are spawned with param 0 and so aim on their first update.
            e.m_hittable = 0;
            if (Sprite* s = e.m_sprite) s->visible = 0;
            w[0] = param;
            w[3] = Shl(x, 3);
            w[4] = Shl(y, 3);
            e.m_update = &AsRoutine<CEnemy, &UpdateRammerFile>;
            break;
        case kEnemyItemDropBoss:
            w[0] = Shl(x, 4);
            w[1] = Shl(y, 4);
            // In sixteenths: an upper start flies level at 3 pixels a frame to the left, a lower
            // one goes left and up at 2.
            w[2] = y < 241 ? -48 : -32;
            w[3] = y < 241 ? 0 : -32;
            e.m_update = &AsRoutine<CEnemy, &UpdateItemDropBoss>;
            break;
        case kEnemyTimelineBoss: {
            const u32 p = record.Word();
            e.m_hittable = 0;
            // One param packs both values: 7 gives 2 loops done and remainder 1, timeline B.
            w[timeline::kLoops] = static_cast<i32>(p / 3);
            switch (p % 3) {
                case 0:
                    e.m_update = &AsRoutine<CEnemy, &UpdateTimelineBossA>;
                    break;
                case 1:
                    e.m_update = &AsRoutine<CEnemy, &UpdateTimelineBossB>;
                    break;
                default:
                    e.m_update = &AsRoutine<CEnemy, &UpdateTimelineBossC>;
                    break;
            }
            break;
        }
        case kEnemyRisingWreck: {
            // Nothing to copy from an enemy that has gone: no routine.
            const CEnemy* dead = ResolveAs<CEnemy>(record.Word());
            if (dead == nullptr) break;
            // The table row gives size 0, so the size has to come from the destroyed enemy before
            // it is used.
            e.m_size = dead->m_size;
            w[1] = Shl(y, 5);
            if (Sprite* s = e.m_sprite) {
                if (const Sprite* from = dead->m_sprite) {
                    s->src = from->src;
                    // Moves down by one full cell height to the wreck picture below the enemy's
                    // own: for size 48 a cell top of 240 becomes 336.
                    AdjustRect(&s->src, 0, 2 * dead->m_size, 0, 2 * dead->m_size);
                    s->destX = from->destX;
                    s->destY = from->destY;
                }
            }
            e.m_update = &AsRoutine<CEnemy, &UpdateRisingWreck>;
            break;
        }
        default:
            break;
    }
}

// w[4] counts frames once x is left of 307. Over 48 counts w[2] climbs from -48 to 0 while w[3]
// falls to -24 and returns to 0; after that the flier speeds up left and down until it leaves
// below.
bool UpdateLoopingFlier(CEnemy* e) {
    i32* w = e->m_work;
    if (e->m_x < 307) {
        const i32 c = w[4] = WrapAdd(w[4], 1);
        w[2] = WrapAdd(w[2], c < 49 ? 1 : -1);
        w[3] = WrapAdd(w[3], c < 25 ? -1 : 1);
    }
    w[0] = WrapAdd(w[0], w[2]);
    w[1] = WrapAdd(w[1], w[3]);
    e->m_x = Sar(WrapAdd(w[0], 4), 3);
    e->m_y = Sar(WrapAdd(w[1], 2), 2);
    // w[3] is 0 at two moments for a flier coming from the right: on the first frame left of 307,
    // before the curve starts, and at count 48.
    if (e->m_x < 307 && w[3] == 0) e->FireAtPlayer(0);
    PlaceSprite(e);
    return FinishWithWreck(e, e->m_y < 504);
}

// Outside the band it keeps its slope. Inside, w[1] fades to 0, so it stays at that height, while
// w[0] climbs from -20 to 40 and turns 3 pixels a frame left into 5 right.
bool UpdateBandTurner(CEnemy* e) {
    i32* w = e->m_work;
    if (e->m_y >= 121 && e->m_y < 360) {
        if (w[0] < 40) w[0] = WrapAdd(w[0], 1);
        w[1] = TowardZero(w[1]);
    }
    e->m_x = WrapAdd(e->m_x, Sar(w[0], 3));
    e->m_y = WrapAdd(e->m_y, w[1]);
    // The test is for equality, so a step that jumps over 480 gives no shot.
    if (e->m_x == 480 && w[2] != 0) e->FireAtPlayer(0);
    PlaceSprite(e);
    return FinishWithWreck(e, e->m_x < 664);
}

// w[1] is the phase: 0 brakes for 48 frames, positive values count time between shots, -1 leaves.
// With a param of 0 the firing phase is passed over.
bool UpdateBrakingGunner(CEnemy* e) {
    i32* w = e->m_work;
    if (w[1] == 0) {
        w[0] = WrapAdd(w[0], 1);
        if (w[0] == 0) w[1] = 1;
    } else if (w[1] == -1) {
        if (w[0] > -64) w[0] = WrapSub(w[0], 1);
    } else if (w[2] != 0) {
        w[1] = WrapAdd(w[1], 1);
        // True at 31, 63, 95 and so on, so shots are 32 frames apart.
        if ((w[1] & 31) == 31) {
            w[2] = WrapSub(w[2], 1);
            e->FireAtPlayer(0);
        }
    } else {
        // It first jerks right at 8 pixels a frame, then loses a quarter pixel of speed a frame
        // until it flies left at 16.
        w[0] = 32;
        w[1] = -1;
    }
    e->m_x = WrapAdd(e->m_x, Sar(WrapAdd(w[0], 2), 2));
    PlaceSprite(e);
    return FinishWithWreck(e, e->m_x > -24);
}

// w[0] brakes from -18 to 0 and stays there until count 720 sets it to 1; being nonzero again, it
// then grows by 1 a frame and carries the ship off to the right. The pull toward w[3] is never
// damped, so the ship keeps bobbing about that height.
bool UpdateHoveringGunship(CEnemy* e) {
    i32* w = e->m_work;
    const i32 c = w[4] = WrapAdd(w[4], 1);
    if (w[0] != 0) w[0] = WrapAdd(w[0], 1);
    if (c == 720) w[0] = 1;
    w[2] = WrapAdd(w[2], e->m_y < w[3] ? 1 : -1);
    w[1] = WrapAdd(w[1], w[2]);
    e->m_y = Sar(w[1], 4);
    e->m_x = WrapAdd(e->m_x, w[0]);
    // The mask leaves out bit 16, so it matches in pairs: counts 111 and 127, then 239 and 255,
    // repeating every 128.
    if ((c & 0x6F) == 0x6F) {
        e->FireAtPlayer(WrapNeg(e->m_shotValue));
        e->FireTwinAtPlayer(0);
    }
    PlaceSprite(e);
    return FinishWithWreck(e, e->m_x < 664);
}

bool UpdateReturnSwinger(CEnemy* e) {
    i32* w = e->m_work;
    e->m_x = WrapAdd(e->m_x, w[0]);
    w[2] = WrapAdd(w[2], e->m_y < 240 ? 1 : -1);
    w[1] = WrapAdd(w[1], w[2]);
    e->m_y = Sar(w[1], 3);
    // It cannot be hit during the stretch beyond the left edge where it turns round.
    e->m_hittable = e->m_x > -24 ? 1 : 0;
    if (e->m_x < -240) w[0] = 6;
    // Needs an exact landing on 472. From x 640 it turns at -248 after 74 frames, and 120 steps of
    // 6 bring it there.
    if (w[0] == 6 && e->m_x == 472 && w[3] != 0) e->FireAtPlayer(0);
    PlaceSprite(e);
    return FinishWithWreck(e, e->m_x < 664);
}

bool UpdateVerticalStepper(CEnemy* e) {
    i32* w = e->m_work;
    // At 4 pixels a frame the two zones last 20 frames each, so the vertical speed builds up by 20
    // steps and is taken back by 20, and the flight is level again left of 400.
    if (e->m_x >= 480 && e->m_x < 560) {
        w[0] = WrapAdd(w[0], w[2]);
    } else if (e->m_x >= 400 && e->m_x < 480) {
        w[0] = WrapSub(w[0], w[2]);
    }
    e->m_x = WrapSub(e->m_x, e->m_x <= -24 ? 1 : 4);
    e->m_y = WrapAdd(e->m_y, Sar(w[0], 2));
    if (e->m_x == 400 || e->m_x == 120) e->FireAtPlayer(0);
    PlaceSprite(e);
    return FinishWithWreck(e, e->m_x > -84);
}

bool UpdateLeftCruiser(CEnemy* e) {
    i32* w = e->m_work;
    // Speed grows only left of 320, up to 5 pixels a frame; a cruiser spawned at 320 or beyond has
    // speed 0 and stays. From 561 on it slows to 3.
    if (w[1] < 40 && e->m_x < 320) w[1] = WrapAdd(w[1], 1);
    if (w[1] >= 25 && e->m_x >= 561) w[1] = WrapSub(w[1], 1);
    e->m_x = WrapAdd(e->m_x, Sar(w[1], 3));
    if (e->m_x > 420 && w[0] != 0) {
        e->FireAtPlayer(0);
        // Clearing the param makes this the single shot.
        w[0] = 0;
    }
    PlaceSprite(e);
    return FinishWithWreck(e, e->m_x < 664);
}

bool UpdateUTurner(CEnemy* e) {
    i32* w = e->m_work;
    e->m_x = WrapAdd(e->m_x, w[0]);
    // Sixteen frames take the speed from -12 to 4. The drift in w[1] goes on throughout, so it
    // returns at another height.
    if (e->m_x < 160 && w[0] < 4) w[0] = WrapAdd(w[0], 1);
    e->m_y = WrapAdd(e->m_y, w[1]);
    if (e->m_x == 616 && w[2] != 0) e->FireAtPlayer(0);
    PlaceSprite(e);
    return FinishWithWreck(e, e->m_x < 664);
}

// Uses the same three phases in w[1] as the braking gunner. The approach slows over 24 frames and
// bends toward the middle height from either half.
bool UpdateCurvingGunner(CEnemy* e) {
    i32* w = e->m_work;
    if (w[1] == 0) {
        const i32 c = w[0] = WrapAdd(w[0], 1);
        if (c == 0) w[1] = 1;
        const i32 step = Sar(WrapAdd(c, 1), 1);
        e->m_x = WrapAdd(e->m_x, step);
        e->m_y = WrapAdd(e->m_y, e->m_y < 240 ? Sar(WrapNeg(WrapAdd(c, 1)), 1) : step);
    } else if (w[1] == -1) {
        e->m_x = WrapSub(e->m_x, Sar(w[0], 2));
        w[0] = WrapAdd(w[0], 1);
    } else if (w[2] != 0) {
        w[1] = WrapAdd(w[1], 1);
        // The mask matches at 47, 63, 111, 127, 175 and 191; the lower bound drops the first two,
        // which gives a longer wait before the first shot.
        if ((w[1] & 47) == 47 && w[1] >= 91) {
            w[2] = WrapSub(w[2], 1);
            e->FireAtPlayer(0);
        }
    } else {
        w[1] = -1;
    }
    PlaceSprite(e);
    return FinishWithWreck(e, e->m_x > -24);
}

bool UpdateCirclingUnit(CEnemy* e) {
    using namespace circling;
    i32* w = e->m_work;
    w[kHeading] = WrapAdd(w[kHeading], w[kTurnRate]);
    w[kClock] = WrapAdd(w[kClock], 1);
    const i32 a = WrapMul(30, w[kHeading]);
    w[kX16] = WrapAdd(w[kX16], Sar(WrapMul(CosTenths(a), 108), 8));
    w[kY16] = WrapAdd(w[kY16], Sar(WrapMul(SinTenths(a), 108), 8));
    // The rate becomes 2 at clock 60 and 1 at 90. Sixty single steps and thirty double ones make
    // 120 steps of 3 degrees, one full circle in 90 frames.
    if (WrapAdd(w[kClock], 30) % 90 == 0) {
        w[kTurnRate] = 2;
    } else if (w[kClock] % 90 == 0) {
        w[kTurnRate] = 1;
    }
    e->m_x = Sar(w[kX16], 4);
    e->m_y = Sar(w[kY16], 4);

    // The controller is read and written only through a handle that resolves.
    CGameObject* controller = ResolveObject(static_cast<u32>(w[kController]));
    if (e->m_life == 0) {
        MoveSource(e, 0, 48);
        if (controller != nullptr) {
            controller->m_work[kParentKills] = WrapSub(controller->m_work[kParentKills], 1);
        }
        // Leaving 0 at once makes the kill count a single time. The unit flies on with its changed
        // picture and can still be hit.
        e->m_life = -1;
        e->m_hittable = 1;
    }
    // The unsigned comparison catches negative values too: -65 goes back to -1, while 1 to 50 stay
    // as they are.
    if (static_cast<u32>(e->m_life) > 50u) e->m_life = -1;

    if (controller != nullptr && controller->m_alive != 0) {
        PlaceSprite(e);
        // Leaving is possible only after the first full circle, so a unit may start off the
        // screen. It is counted apart from the kills.
        if (w[kClock] >= 91 && !e->IsOnScreen(24)) {
            controller->m_work[kParentDepartures] =
                WrapAdd(controller->m_work[kParentDepartures], 1);
            return false;
        }
        return true;
    }
    CEffectList& effects = theWorld.m_effectList;
    effects.Add(MakeSpawnRecord(e->m_x, e->m_y, kEffectExplosion));
    for (int k = 0; k < 4; ++k) {
        // Both components lie between -15 and 16.
        const i32 dy = (NextRandom() & 31) - 15;
        const i32 dx = (NextRandom() & 31) - 15;
        const POINT v{dx, dy};
        effects.Add(MakeSpawnRecord(e->m_x, e->m_y, kEffectDebris, &v));
    }
    return false;
}

// w[0] runs a 72-frame cycle: aim at 0, change the cell at 8 and 16, restore it and fire at 24,
// then fly for 48 frames. w[4] counts the cycles.
bool UpdateTimelineEscort(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    if (w[0] == 0) {
        const i32 c = w[4] = WrapAdd(w[4], 1);
        // Fifteen cycles head for the player; from the sixteenth the angle is 0, so it flies right
        // and out.
        w[1] = c < 16 ? static_cast<i32>(AngleOf(WrapSub(theWorld.m_playerY, e->m_y),
                                                 WrapSub(theWorld.m_playerX, e->m_x)))
                      : 0;
    }
    if (w[0] == 8 || w[0] == 16) MoveSource(e, 48, 0);
    if (w[0] == 24) {
        MoveSource(e, -96, 0);
        e->FireAtPlayer(0);
    }
    w[0] = WrapAdd(w[0], 1);
    if (w[0] > 24) {
        w[2] = WrapAdd(w[2], Sar(WrapMul(CosTenths(w[1]), 3), 4));
        w[3] = WrapAdd(w[3], Sar(WrapMul(SinTenths(w[1]), 3), 4));
        e->m_x = Sar(w[2], 4);
        e->m_y = Sar(w[3], 4);
    }
    if (w[0] == 72) w[0] = 0;
    PlaceSprite(e);
    return !(w[4] >= 16 && e->m_x >= 665);
}

bool UpdateSpiralGunship(CEnemy* e) {
    i32* w = e->m_work;
    // This brakes from 8 to 0 past x 480: entering from 0 it reaches 488, then adds 7, 6 and so on
    // to 1 and stops at 516. After frame 600 sets -1, the same line speeds the departure up.
    if (e->m_x > 480 && w[2] != 0) w[2] = WrapSub(w[2], 1);
    const i32 t = w[0] = WrapAdd(w[0], 1);
    if (t == 600) w[2] = -1;
    e->m_x = WrapAdd(e->m_x, w[2]);
    e->m_y = WrapAdd(e->m_y, w[3] != 0 ? w[2] : WrapNeg(w[2]));
    // Fires for 16 frames and pauses for 16. At 22.5 degrees a shot, one burst covers a full
    // circle.
    if ((t & 16) != 0) {
        w[1] = WrapAdd(w[1], w[3] != 0 ? 1 : -1);
        const i32 a = WrapMul(225, w[1]);
        e->FireInDirection(CosTenths(a), SinTenths(a), 0);
    }
    PlaceSprite(e);
    return FinishWithWreck(e, e->IsOnScreen(48));
}

bool UpdateCrossingGunship(CEnemy* e) {
    i32* w = e->m_work;
    // Speed grows away from 0, in quarter pixels, up to 10 pixels a frame.
    if (w[1] > -40 && w[1] < 40) w[1] = WrapAdd(w[1], w[1] <= 0 ? -1 : 1);
    // Past the left it re-enters from the left at the player's height; past the right it re-enters
    // from the right at the mirrored height. Only the latter uses up a pass.
    if (e->m_x < -360) {
        e->m_x = -48;
        e->m_y = theWorld.m_playerY;
        w[1] = 1;
    } else if (e->m_x > 1000) {
        e->m_x = 688;
        e->m_y = WrapSub(480, theWorld.m_playerY);
        w[1] = -1;
        w[2] = WrapSub(w[2], 1);
    }
    e->m_x = WrapAdd(e->m_x, Sar(WrapAdd(w[1], 2), 2));
    const i32 t = w[0] = WrapAdd(w[0], 1);
    if ((t & 7) == 0) {
        // Firing also pushes it left. Flying right, the next frame restores 40; flying left, the
        // speed goes on beyond -40.
        w[1] = WrapSub(w[1], 1);
        const i32 r1 = NextRandom() % 480;
        const i32 r2 = NextRandom() % 640;
        e->FireAtPoint(r2, r1, 0);
    }
    e->m_hittable = e->m_x > -48 && e->m_x < 688 ? 1 : 0;
    PlaceSprite(e);
    return FinishWithWreck(e, w[2] != 0);
}

bool UpdateRammerFile(CEnemy* e) {
    i32* w = e->m_work;
    if (w[0] != 0) {
        // Releasing: nothing else runs this frame.
        const i32 c = w[1] = WrapAdd(w[1], 1);
        if (c == 16) {
            const i32 r = NextRandom() % 570;
            theWorld.m_enemyList.Add(MakeSpawnRecord(688, r - 45, kEnemyRammerFile, 0u));
            // w[1] is the release timer here and the horizontal speed later. It must be 0 after
            // the last copy, because the aim below waits for both speeds to be 0.
            w[1] = 0;
            w[0] = WrapSub(w[0], 1);
        }
        return FinishWithWreck(e, true);
    }
    if (w[1] == 0 && w[2] == 0) {
        const i32 dx = WrapSub(theWorld.m_playerX, e->m_x);
        const i32 dy = WrapSub(theWorld.m_playerY, e->m_y);
        // Doubling dx flattens the path. The result is scaled to 80 eighths, 10 pixels a frame
        // along the flattened line, and then stays fixed: a player level with it on the left gives
        // about -80 and 0.
        const i32 dx2 = WrapMul(2, dx);
        const i32 k = InverseLength(dx2, dy);
        w[1] = Sar(WrapMul(WrapMul(k, dx2), 80), 12);
        w[2] = Sar(WrapMul(WrapMul(k, dy), 80), 12);
        e->m_hittable = 1;
        if (Sprite* s = e->m_sprite) s->visible = 1;
    }
    w[4] = WrapAdd(w[4], w[2]);
    w[3] = WrapAdd(w[3], w[1]);
    e->m_y = Sar(w[4], 3);
    e->m_x = Sar(w[3], 3);
    PlaceSprite(e);
    return FinishWithWreck(e, e->IsOnScreen(48));
}

bool UpdateItemDropBoss(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    // An upper start begins to climb away once left of 400. A lower start levels out in the band
    // below, then speeds up to 3 pixels a frame.
    if (e->m_y < 240 && e->m_x < 400) w[3] = WrapSub(w[3], 1);
    if (e->m_y >= 241 && e->m_y < 350) {
        if (w[3] != 0) {
            w[3] = WrapAdd(w[3], 1);
        } else if (w[2] > -48) {
            w[2] = WrapSub(w[2], 1);
        }
    }
    w[0] = WrapAdd(w[0], w[2]);
    w[1] = WrapAdd(w[1], w[3]);
    e->m_x = Sar(w[0], 4);
    e->m_y = Sar(w[1], 4);
    PlaceSprite(e);
    // Tested after the move, so the burst and the medals appear at the new position. Of its 8000
    // life, 4000 still holds and 3999 breaks up.
    if (e->m_life > 0 && e->m_life < 4000) {
        // It breaks up without being destroyed: no points.
        theWorld.m_taskList.Add(MakeSpawnRecord(e->m_x, e->m_y, kTaskExplosionBurst, 120u));
        CEnemyShotList& items = theWorld.m_enemyShotList;
        items.Add(MakeSpawnRecord(e->m_x, WrapSub(e->m_y, 60), kItemKunMedal, 0u));
        items.Add(MakeSpawnRecord(e->m_x, WrapAdd(e->m_y, 60), kItemKunMedal, 0u));
        items.Add(MakeSpawnRecord(e->m_x, e->m_y, kItemShouMedal, 0u));
        return false;
    }
    // With a half size of 120, the last pixel column or row has left the screen at -120.
    return e->m_x >= -119 && e->m_y >= -119;
}

bool UpdateRisingWreck(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    w[1] = WrapSub(w[1], w[2]);
    // Speed grows by 1/32 pixel a frame up to a full pixel; the first frame still moves by 0.
    if (w[2] < 32) w[2] = WrapAdd(w[2], 1);
    const i32 y = Sar(w[1], 5);
    const i32 dy = WrapSub(y, e->m_y);
    e->m_y = y;
    Sprite* s = e->m_sprite;
    if (s == nullptr) return e->m_y > -96;
    // Moves the copied destination by the same distance instead of placing it anew, which keeps
    // the offset the destroyed enemy was drawn with.
    s->destY = WrapAdd(s->destY, dy);
    // 96 is the full height of the 48-size cells; a 24-size wreck ends 48 pixels further up than
    // its picture needs.
    return WrapAdd(s->destY, 96) > 0;
}
