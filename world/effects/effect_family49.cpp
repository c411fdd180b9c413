// Family 0x49: stage 7's scenery, wreck and boss death.
#include "world/effects/effect_family49.h"

#include "engine/base/math_tables.h"
#include "world/effects/effect_family48.h"
#include "world/effects/effect_kit.h"

using namespace effect_kit;

namespace {

// Sinking wreck: w0 the clock, w1 the height still shown, w2 fires.
constexpr int kWreckClock = 0, kWreckHeight = 1, kWreckFires = 2;

// Draws four random numbers in a fixed order: delay, step sign, radius, angle. Reordering them
// changes what a given random sequence produces.
void SetUpRingStar(CEffect& e, const SpawnRecord& r) {
    const bool first = e.m_typeId == kEffectRingStar;
    e.m_update = first ? &UpdateWarpStar : &UpdateWarpStar2;
    const i32 delay = NextRandom();
    // The masks leave four delays per kind: 8, 16, 24 or 32 for the first, 16, 32, 48 or 64 for
    // the other.
    e.m_work[1] = first ? (delay & 0x18) + 8 : (delay & 0x30) + 16;
    const i32 step = NextRandom();
    e.m_work[2] = (step & 1) != 0 ? -24 : 24;
    const i32 radius = NextRandom();
    const i32 r6 = (radius & 0x3F) + 32;
    const i32 angle = NextRandom();
    const i32 a = (angle & 0xFF) * 14;
    // The shift by 4, where RunBossDeath shifts by 8, keeps four fraction bits. 5120 and 3840 are
    // 320 and 240 times 16, the middle of a 640 by 480 screen.
    e.m_work[3] = WrapAdd(Sar(WrapMul(CosTenths(a), r6), 4), 5120);
    e.m_work[4] = WrapAdd(Sar(WrapMul(SinTenths(a), r6), 4), 3840);
    e.m_work[5] = r.SignedWord();
    if (first) {
        // Rect edges are inclusive, so this cell is 16 wide and at -16, -16 lies just outside the
        // top left corner.
        SetSprite(e, 2, 24, 120, 39, 135, -16, -16);
    } else {
        SetSprite(e, 2, 0, 120, 11, 131, -12, -12);
    }
}

void SetUpFarScenery(CEffect& e) {
    e.m_update = &UpdateFarScenery;
    e.m_work[0] = 0;
    const i32 delay = NextRandom();
    e.m_work[1] = delay & 31;
    const i32 step = NextRandom();
    e.m_work[2] = (step & 1) != 0 ? -16 : 16;
    const i32 k = RandMod(6);
    const i32 x = NextRandom();
    const i32 y = NextRandom();
    // x falls in 0 to 1023, the same 1024 span UpdateFarScenery wraps over, and y in -16 to 495.
    SetSprite(e, 2, 16 * k, 48, 16 * k + 11, 59, x & 0x3FF, (y & 0x1FF) - 16);
}

// A point within the wreck's shown part: a := rand % height, b := rand % 192.
POINT WreckPoint(const CGameObject* self) {
    // The height is a modulus and must stay above 0. It runs 192, 144, 96, 48, and the wreck ends
    // before a fourth cut.
    const i32 a = RandMod(self->m_work[kWreckHeight]);
    const i32 b = RandMod(192);
    const Sprite& s = *self->m_sprite;
    return POINT{WrapAdd(s.destX, b), WrapAdd(s.destY, a)};
}

// w[0] is clock and spread at once. It is also a modulus, so a set-up must start it above 0; both
// start it at 64.
bool RunBossDeath(CGameObject* self, bool finalBoss) {
    i32* w = self->m_work;
    i32 dx = 0;
    i32 dy = 0;
    for (int n = 0; n < 2; ++n) {
        const i32 a = RandMod(3600);
        const i32 d = RandMod(w[0]);
        // Adding 127 before the shift rounds to the nearest whole: a product of 129 gives 1, while
        // 128 gives 0.
        dx = Sar(WrapAdd(WrapMul(CosTenths(a), d), 127), 8);
        dy = Sar(WrapAdd(WrapMul(SinTenths(a), d), 127), 8);
        // The velocity is a quarter of the offset, rounded, so debris flies away from the centre,
        // faster the farther out it starts. An offset of 10 gives 3.
        AddDebris(WrapAdd(self->m_x, dx), WrapAdd(self->m_y, dy), Sar(WrapAdd(dx, 2), 2),
                  Sar(WrapAdd(dy, 2), 2));
    }
    if ((w[0] & 15) == 0) {
        // dx and dy still hold the second debris's offset here; subtracting them puts the
        // explosion on the opposite side of the centre.
        AddEffect(WrapSub(self->m_x, dx), WrapSub(self->m_y, dy), kEffectExplosion);
        if (finalBoss) {
            // This extra draw comes after AddEffect, whose explosion draws too, so the order of
            // the two calls decides which number picks the sound.
            const i32 pick = NextRandom();
            PlayEffectSound((pick & 3) != 0 ? 4 : 11, PanOf(self->m_x));
        } else {
            PlayEffectSound(4, PanOf(WrapSub(self->m_x, dx)));
        }
    }
    if (w[0] == 224) AddScreenFlash(2);
    const i32 was = w[0];
    w[0] = WrapAdd(was, 1);
    // The test uses the value before the increment, so the update at 320 has already added its
    // debris and explosion when the burst follows.
    if (was == 320) {
        theWorld.m_effectList.SpawnExplosionBurst(self->m_x, self->m_y, 240, true);
        return false;
    }
    return true;
}

}  // namespace

// Expects type and position to be in the effect already. An unknown type gets a life of 1 and no
// update function.
void InitEffectFamily49(CEffect& e, const SpawnRecord& record) {
    e.m_life = 1;
    switch (e.m_typeId) {
        case kEffectRingStar:
        case kEffectRingStar2:
            SetUpRingStar(e, record);
            break;
        case kEffectNearScenery:
            e.m_update = &UpdateNearScenery;
            SetSprite(e, 2, 0, 60, 120, 479, 640, 60);
            break;
        case kEffectFarScenery:
            SetUpFarScenery(e);
            break;
        case kEffectSinkingWreck:
            e.m_update = &UpdateSinkingWreck;
            e.m_work[kWreckClock] = 0;
            // Must match the first picture's 192 lines, since UpdateSinkingWreck steps through the
            // sheet by this height.
            e.m_work[kWreckHeight] = 192;
            e.m_work[kWreckFires] = record.SignedWord();
            SetSprite(e, 2, 240, 0, 431, 191, WrapSub(e.m_x, 96), WrapSub(e.m_y, 96));
            break;
        case kEffectShowPiece: {
            e.m_update = &UpdateShowPiece;
            // The same param picks the active half here and the picture below. w[0], the clock in
            // UpdateShowPiece, is not set here, so it has to arrive as 0.
            e.m_work[1] = record.SignedWord();
            const i32 top = record.Word() != 0 ? 96 : 144;
            SetSprite(e, 2, 0, top, 47, top + 1, WrapSub(e.m_x, 24), WrapSub(e.m_y, 24), false);
            break;
        }
        case kEffectHidePiece: {
            e.m_update = &UpdateHidePiece;
            e.m_work[1] = record.SignedWord();
            const i32 top = record.Word() != 0 ? 96 : 144;
            SetSprite(e, 2, 0, top, 47, top + 47, WrapSub(e.m_x, 24), WrapSub(e.m_y, 24));
            break;
        }
        case kEffectBossDeath:
            e.m_update = &UpdateBossDeath;
            // RunBossDeath counts from here to 320, which makes 257 updates.
            e.m_work[0] = 64;
            e.m_work[1] = record.SignedWord();
            SetSprite(e, 2, 240, 0, 479, 239, WrapSub(e.m_x, 120), WrapSub(e.m_y, 120));
            break;
        default:
            break;
    }
}

// The near scenery shows at -240 for one update before it starts again at 640.
bool UpdateNearScenery(CGameObject* self) {
    Sprite& s = SpriteOf(self);
    // Tested before moving: 55 steps of 16 lead from 640 to -240, and the 56th update restarts.
    if (s.destX <= -240) {
        SetDestination(*self, 640, 60);
    } else {
        s.destX = WrapSub(s.destX, 16);
    }
    // UpdateSinkingWreck clears this flag at its end, which also ends both kinds of scenery.
    return theWorld.m_progress.Test(kProgSceneryScroll);
}

// w0 the clock, w1 the delay between cells, w2 the step between the six cells.
bool UpdateFarScenery(CGameObject* self) {
    i32* w = self->m_work;
    Sprite& s = SpriteOf(self);
    w[0] = WrapAdd(w[0], 1);
    // A delay of d changes the cell every d + 1 updates, so 0 changes it on every update.
    if (w[0] > w[1]) {
        w[0] = 0;
        // The end cells override the step, so a random first direction can't leave the range 0 to
        // 80.
        if (s.src.left == 0) w[2] = 16;
        if (s.src.left == 80) w[2] = -16;
        MoveSourceRight(*self, w[2]);
    }
    s.destX = WrapSub(s.destX, 1);
    // -17 becomes 1007, so the piece comes back with its spacing to the others unchanged.
    if (s.destX < -16) s.destX = WrapAdd(s.destX, 1024);
    return theWorld.m_progress.Test(kProgSceneryScroll);
}

// At its last update (255) the wreck only clears the flag and sounds: no
// debris, explosion, frame change or bullet.
bool UpdateSinkingWreck(CGameObject* self) {
    i32* w = self->m_work;
    Sprite& s = SpriteOf(self);
    const i32 t = w[kWreckClock] = WrapAdd(w[kWreckClock], 1);

    // 1. Down the slope on odd updates.
    if ((t & 1) != 0) MoveDestination(*self, -1, 1);

    // 2. The flash before the end, and the end.
    if (t == 239) AddScreenFlash(16);
    if (t == 255) {
        theWorld.m_progress.Clear(kProgSceneryScroll);
        PlayEffectSound(11, 0);
        return false;
    }

    // 3. Debris, more as it sinks.
    for (i32 n = (t >> 2) & 7; n > 0; --n) {
        // The count climbs from 0 to 7 and drops back every 32 updates: t = 30 gives 7, t = 33
        // gives 0.
        const i32 vx = NextRandom();
        const i32 vy = NextRandom();
        const POINT at = WreckPoint(self);
        AddDebris(at.x, at.y, (vx & 63) - 31, (vy & 63) - 31);
    }

    // 4. An explosion every 16 updates.
    if ((t & 15) == 15) {
        const POINT at = WreckPoint(self);
        AddEffect(at.x, at.y, kEffectExplosion);
    }

    // 5. The two frames alternate; every second change sinks 48 lines.
    if ((t & 31) == 31) {
        if (s.src.left == 240) {
            MoveSourceRight(*self, 192);
        } else {
            AdjustRect(&s.src, -192, w[kWreckHeight], -192, WrapSub(w[kWreckHeight], 48));
            // The top drops by as much as the picture shortens, so this step leaves the bottom
            // edge in place.
            s.destY = WrapAdd(s.destY, 48);
            w[kWreckHeight] = WrapSub(w[kWreckHeight], 48);
        }
    }

    // 6. A rumble every 8 updates.
    if ((t & 7) == 7) {
        const i32 pan = NextRandom();
        PlayEffectSound(4, (pan & 0x3FFF) - 8192);
    }

    // 7. A bullet to a random point on even updates.
    if (w[kWreckFires] != 0 && (t & 1) == 0) {
        const i32 tx = RandMod(640);
        i32 dx = WrapSub(tx, self->m_x);
        const i32 ty = RandMod(480);
        i32 dy = WrapSub(ty, self->m_y);
        SetVectorLength(&dx, &dy, 1024);
        // A target equal to the firing point leaves no direction, so there is no bullet and the
        // firing point stays.
        if (dx != 0 || dy != 0) {
            const POINT velocity{dx, dy};
            theWorld.m_enemyShotList.Add(
                MakeSpawnRecord(self->m_x, self->m_y, kShotWreckBullet, &velocity));
            // m_x and m_y are the firing point, apart from the sprite's position. They move one
            // step per shot, even when the list refuses the bullet.
            self->m_x = WrapSub(self->m_x, 1);
            self->m_y = WrapAdd(self->m_y, 1);
        }
    }
    return true;
}

bool UpdateShowPiece(CGameObject* self) {
    i32* w = self->m_work;
    // w[0] runs 0 to 48. A param other than 0 or 1 matches neither half, so the piece stays hidden
    // for all 49 updates.
    if ((w[1] == 1 && w[0] >= 24) || (w[1] == 0 && w[0] < 24)) {
        Sprite& s = SpriteOf(self);
        s.src.bottom = WrapAdd(s.src.bottom, 2);
        s.visible = 1;
    }
    w[0] = WrapAdd(w[0], 1);
    return w[0] != 49;
}

bool UpdateHidePiece(CGameObject* self) {
    i32* w = self->m_work;
    if ((w[1] == 1 && w[0] < 24) || (w[1] == 0 && w[0] >= 24)) {
        Sprite& s = SpriteOf(self);
        // Source top and destination move together, so the remaining lines stay still on screen
        // while the picture vanishes from above.
        s.src.top = WrapAdd(s.src.top, 2);
        s.destY = WrapAdd(s.destY, 2);
    }
    w[0] = WrapAdd(w[0], 1);
    return w[0] != 49;
}

bool UpdateBossDeath(CGameObject* self) { return RunBossDeath(self, false); }
bool UpdateBossDeath2(CGameObject* self) { return RunBossDeath(self, true); }
