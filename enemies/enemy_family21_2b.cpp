// The item carrier (0x21000001) and the bonus targets (group 0x2b). Random
// draws happen in the order written, one per statement.
#include "enemies/enemy_family21_2b.h"

#include "enemies/enemy_list.h"
#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "world/effects/effect_family41.h"

namespace {

// Hit points by param 1..8; param 5 cannot be destroyed.
constexpr i32 kBonusTargetLife[8] = {30, 10, 16, 29, -1, 6, 12, 14};

// The source's right edge: nothing is drawn past field x 512.
void ApplyWidthRule(CGameObject& e) {
    RECT& src = e.m_sprite->src;
    // Both branches meet at x 480 with a width of 32. At x 500 the right edge is left + 12.
    src.right = e.m_x <= 480 ? WrapAdd(src.left, 32) : WrapSub(WrapAdd(src.left, 512), e.m_x);
}

// Runs after a move, because the right edge depends on both x and the source's left. A step by
// Reappear is therefore recut here as well.
void PlaceOnField(CGameObject& e) {
    e.m_sprite->destX = WrapAdd(e.m_x, 64);
    e.m_sprite->destY = e.m_y;
    ApplyWidthRule(e);
}

// Back to the appearing: the source moves 128 right and the flag is raised.
void Reappear(CGameObject& e) {
    // 128 is the four steps of 32 that UpdateBonusTarget walks back, so a source at 160 restarts
    // from 288 and one at 0 from 128.
    AdjustRect(&e.m_sprite->src, 128, 0, 128, 0);
    theWorld.m_bonusFlags.Set(kBonusTargetAppearing);
}

// A value already on its target still steps up, so it swings instead of resting: 100 goes to 103,
// then back to 100.
i32 Toward(i32 v, i32 target, i32 step) {
    return v <= target ? WrapAdd(v, step) : WrapSub(v, step);
}

void ChaseShip(CGameObject& e) {
    e.m_x = Toward(e.m_x, theWorld.m_playerX, 3);
    e.m_y = Toward(e.m_y, theWorld.m_playerY, 3);
}

// Patterns 1 and 2: across between x 10 and 480 at `speed`, rising and
// falling on a sine of `rate` times the clock.
void Weave(CGameObject& e, i32 speed, i32 rate) {
    i32* w = e.m_work;
    // The edges are tested before the move, so x can pass one by a step before turning. Until the
    // first edge the set-up's step of 5 stays in force, whatever `speed` is.
    if (e.m_x < 10) w[bonus::kStepX] = speed;
    if (e.m_x > 480) w[bonus::kStepX] = -speed;
    e.m_x = WrapAdd(e.m_x, w[bonus::kStepX]);
    w[bonus::kClock] = WrapAdd(w[bonus::kClock], 1);
    // Adding 127 before the shift by 8 rounds: a sine from 129 to 384 gives 1. The doubling comes
    // afterwards, so y changes by even amounts.
    const i32 s = SinTenths(WrapMul(rate, w[bonus::kClock]));
    e.m_y = WrapSub(e.m_y, WrapMul(2, Sar(WrapAdd(s, 127), 8)));
}

void MoveByPattern(CGameObject& e) {
    i32* w = e.m_work;
    switch (w[bonus::kPattern]) {
        case 0:
            e.m_x = WrapSub(e.m_x, 3);
            if (e.m_x < 5) {
                e.m_x = 500;
                e.m_y = NextRandom() % 300 + 60;
                // Leaves x at 500, so the PlaceOnField that follows trims the shifted source to 12
                // pixels.
                Reappear(e);
            }
            break;
        case 1:
            Weave(e, 2, 8);
            break;
        case 2:
            Weave(e, 3, 9);
            break;
        case 3:
        case 4: {
            w[bonus::kClock] = WrapAdd(w[bonus::kClock], 1);
            const i32 a = WrapMul(9, w[bonus::kClock]);
            e.m_x = WrapAdd(e.m_x, Sar(WrapAdd(WrapMul(3, SinTenths(a)), 127), 8));
            // The sine moves x by 3/256 and the cosine moves y by 1/128, that is 2/256, so the
            // path is wider than it is tall.
            e.m_y = WrapAdd(e.m_y, Sar(WrapAdd(CosTenths(a), 63), 7));
            break;
        }
        case 5:
            ChaseShip(e);
            break;
        case 6:
            if (e.m_x < 0) w[bonus::kStepX] = 5;
            if (e.m_x > 512) w[bonus::kStepX] = -5;
            if (e.m_y < 0) w[bonus::kStepY] = 5;
            if (e.m_y > 470) w[bonus::kStepY] = -5;
            e.m_x = WrapAdd(e.m_x, w[bonus::kStepX]);
            e.m_y = WrapAdd(e.m_y, w[bonus::kStepY]);
            break;
        case 7:
            ChaseShip(e);
            // The 64 appearing frames count too, so motion starts with the clock at 64 and a new
            // place comes on the 200th move.
            w[bonus::kClock] = WrapAdd(w[bonus::kClock], 1);
            if (w[bonus::kClock] == 264) {
                // Placed afresh, again and again while the ship stands in the way.
                do {
                    e.m_x = NextRandom() % 300;
                    e.m_y = NextRandom() % 428;
                } while (e.HitTest(theWorld.m_playerX, theWorld.m_playerY, 16));
                // Zero keeps the next appearing at exactly 64 frames, since its steps fall on
                // multiples of 16.
                w[bonus::kClock] = 0;
                Reappear(e);
            }
            break;
        default:
            break;
    }
}

}  // namespace

void InitEnemyFamily21(CEnemy& e, const SpawnRecord& record) {
    e.m_update = &UpdateItemCarrier;
    e.m_hittable = 1;
    e.m_size = 24;
    e.m_life = 1;
    // The height carries the fraction that m_y loses: y 120 is kept as 3840.
    e.m_work[carrier::kHeight] = Shl(e.m_y, 5);
    e.m_work[carrier::kSpeed] = 0;
    e.m_work[carrier::kItem] = record.SignedWord();
    if (Sprite* s = e.m_sprite) {
        s->slot = 0;
        MakeRect(&s->src, 192, 432, 239, 479);
        s->destX = WrapSub(e.m_x, 24);
        s->destY = WrapSub(e.m_y, 24);
        s->visible = 1;
    }
}

void InitEnemyFamily2B(CEnemy& e, const SpawnRecord& record) {
    const u32 param = record.Word();
    // Tested before anything is written, so a refused enemy keeps the update routine it came with.
    if (param < 1 || param > 8 || e.m_sprite == nullptr) return;
    const i32 p = static_cast<i32>(param);
    e.m_update = &UpdateBonusTarget;
    e.m_hittable = 1;
    e.m_size = 16;
    e.m_life = kBonusTargetLife[p - 1];
    e.m_work[bonus::kPattern] = p - 1;
    e.m_work[bonus::kClock] = 0;
    e.m_work[bonus::kStepX] = 5;
    e.m_work[bonus::kStepY] = 5;
    Sprite& s = *e.m_sprite;
    s.slot = 0;
    // Odd params start at 288 and even ones at 128, to end at 160 or 0. Rows pair up: params 2 and
    // 3 both have top 112.
    s.src.left = 128 + 160 * (p & 1);
    s.src.top = 80 + 32 * (p >> 1);
    s.src.bottom = s.src.top + 31;
    // Fills in the source's right edge, which the lines above leave unset.
    PlaceOnField(e);
    s.visible = 1;
    theWorld.m_bonusFlags.Set(kBonusTargetAppearing);
    theWorld.m_bonusFlags.Clear(kBonusTargetDown);
}

bool UpdateItemCarrier(CGameObject* self) {
    i32* w = self->m_work;
    // The pull follows last frame's m_y and is added to the speed before the speed is added to the
    // height.
    w[carrier::kSpeed] = WrapAdd(w[carrier::kSpeed], self->m_y < 240 ? 1 : -1);
    w[carrier::kHeight] = WrapAdd(w[carrier::kHeight], w[carrier::kSpeed]);
    self->m_x = WrapSub(self->m_x, 1);
    // Adding 16, half a pixel in 1/32 units, rounds to the nearest pixel: 4050 becomes 127.
    self->m_y = Sar(WrapAdd(w[carrier::kHeight], 16), 5);
    self->m_sprite->destX = WrapSub(self->m_x, 24);
    self->m_sprite->destY = WrapSub(self->m_y, 24);
    if (self->m_life == 0) {
        // Items are taken even while bullets are suppressed.
        theWorld.m_enemyShotList.Add(
            MakeSpawnRecord(self->m_x, self->m_y, static_cast<TypeId>(w[carrier::kItem])));
        return false;
    }
    return self->m_x > -24;
}

bool UpdateBonusTarget(CGameObject* self) {
    CGameWorld& world = theWorld;
    i32* w = self->m_work;
    // The source's left edge doubles as the state: 0 or 160 means arrived, any other value means
    // still appearing.
    RECT& src = self->m_sprite->src;

    // 1. Appearing: 64 frames without motion and without the death test.
    if (src.left != 0 && src.left != 160) {
        w[bonus::kClock] = WrapAdd(w[bonus::kClock], 1);
        // One step every 16 counts: 288, 256, 224, 192, 160.
        if ((w[bonus::kClock] & 15) == 0) AdjustRect(&src, -32, 0, -32, 0);
        if (src.left == 0 || src.left == 160) world.m_bonusFlags.Clear(kBonusTargetAppearing);
        return true;
    }
    // 2. Held by the trial, an appearing target or the banner.
    if (world.m_bonusFlags.Test(kBonusHoldMask)) return true;
    // 3. to 5.
    MoveByPattern(*self);
    PlaceOnField(*self);
    // Tested after the move, and only an exact 0 ends the target. The -1 of param 5 or any other
    // negative value counts as alive.
    if (self->m_life != 0) return true;
    world.m_bonusFlags.Set(kBonusTargetDown);
    // The banner is given the drawn position, hence the same 64 that PlaceOnField adds.
    world.m_effectList.Add(MakeSpawnRecord(WrapAdd(self->m_x, 64), self->m_y, kEffectBonusBanner));
    PlayEffectSound(11, 0);
    return false;
}
