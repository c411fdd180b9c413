// The set-up of family 0x2c and the rolling boss with its parts. The parts
// refer to the boss (the turret to the pod) by handle: a parent that no
// longer resolves counts as gone and gets no write. They lie behind their
// parent in the enemy list and see its m_alive fall in the same frame.
// Random draws happen in the order written, one per statement.
#include "enemies/boss2c/enemy_family2c.h"

#include "enemies/enemy_shot_list.h"
#include "enemies/shot_family32.h"
#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/overlays/overlay_family51.h"
#include "flow/overlays/overlay_list.h"
#include "flow/overlays/overlay_tasks.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_family4d.h"
#include "world/effects/effect_list.h"
#include "world/objects/object_handles.h"

namespace boss2c {

// Handle 0 means no parent and is not looked up. The result is null once the enemy is gone, so
// callers resolve the handle anew in every update instead of keeping the pointer.
CEnemy* EnemyOf(i32 handle) {
    return handle != 0 ? ResolveAs<CEnemy>(static_cast<u32>(handle)) : nullptr;
}

// The position is the centre and m_size half the width, so the sprite's corner lies m_size up and
// left of it: x 320 with size 96 gives destX 224.
void PlaceSprite(CEnemy& e) {
    if (Sprite* s = e.m_sprite) {
        s->destX = WrapSub(e.m_x, e.m_size);
        s->destY = WrapSub(e.m_y, e.m_size);
    }
}

// Here x and y are not where o stands: the pod passes 6 and 1, the turret 12 and 0. The object
// itself is named by its handle.
void AddFallingWreck(const CGameObject& o, i32 x, i32 y) {
    theWorld.m_effectList.Add(MakeSpawnRecord(x, y, kEffectFallingWreck, o.Handle()));
}

// The pan is 16 for each pixel from the middle of the screen: x 0 gives -5120, x 320 gives 0 and x
// 640 gives 5120.
void PlaySoundAt(int slot, i32 x) { PlayEffectSound(slot, WrapMul(WrapSub(x, 320), 16)); }

}  // namespace boss2c

namespace {

using namespace boss2c;

constexpr int kSoundThrow = 20;
constexpr int kSoundRolledOut = 11;
// The pan that PlaySoundAt would give for x 0, the left edge, where the wheels roll out.
constexpr i32 kRolledOutPan = -5120;

// Size, hit points (-1: cannot be destroyed), the cell in slot 2 and the
// destination; the sprite is visible unless hidden.
void SetBody(CEnemy& e, i32 size, i32 life, i32 left, i32 top, i32 right, i32 bottom, i32 destX,
             i32 destY, bool visible = true) {
    // The size is half the cell's width: 96 goes with the corners 0 and 191.
    e.m_size = size;
    e.m_life = life;
    e.m_hittable = 1;
    SetSprite(e, 2, left, top, right, bottom, destX, destY, visible);
}

void AddMirror(const CEnemy& e) {
    theWorld.m_overlayList.Add(MakeSpawnRecord(0, 0, kOverlaySpriteMirror, e.Handle()));
}

// The destinations are left at 0, 0 in this group because each kind's update places its sprite
// from the position it works out.
void SetUpRollingKinds(CEnemy& e, const SpawnRecord& r) {
    i32* w = e.m_work;
    switch (e.m_typeId) {
        case kEnemyRollingBoss:
            e.m_update = &AsRoutine<CEnemy, &UpdateRollingBoss>;
            SetBody(e, 96, 4800, 0, 0, 191, 191, 0, 0);
            // The low half is x in sixteenths of a pixel, the high half the speed in the same
            // unit: the boss comes in moving left at 96 / 16 = 6 pixels a frame.
            w[rolling::kRoll] = PackHalves(Shl(r.x, 4), -96);
            break;
        case kEnemySecondWheel:
            e.m_update = &AsRoutine<CEnemy, &UpdateSecondWheel>;
            SetBody(e, 96, 4800, 0, 0, 191, 191, 0, 0);
            w[part::kParent] = r.SignedWord();
            break;
        case kEnemyRiderPod:
            e.m_update = &AsRoutine<CEnemy, &UpdateRiderPod>;
            SetBody(e, 96, 2400, 0, 0, 191, 191, 0, 0);
            w[part::kParent] = r.SignedWord();
            break;
        case kEnemyPodTurret:
            e.m_update = &AsRoutine<CEnemy, &UpdatePodTurret>;
            SetBody(e, 24, 256, 192, 192, 239, 239, 0, 0);
            w[part::kParent] = r.SignedWord();
            w[part::kOffsetX] = -47;
            w[part::kOffsetY] = 17;
            break;
        case kEnemyHomingMissile:
            e.m_update = &AsRoutine<CEnemy, &UpdateHomingMissile>;
            SetBody(e, 24, 1, 192, 48, 239, 95, 0, 0);
            // The record's word packs the starting velocity, x in the low half and y in the high
            // half, in 256ths of a pixel a frame. The position is kept in the same unit, so the
            // update can add the two directly.
            w[0] = LowHalf(r.SignedWord());
            w[1] = HighHalf(r.SignedWord());
            w[2] = Shl(r.x, 8);
            w[3] = Shl(r.y, 8);
            break;
        case kEnemyCrawler:
            e.m_update = &AsRoutine<CEnemy, &UpdateCrawler>;
            SetBody(e, 24, 32, 192, 0, 239, 47, 0, 0);
            // The starting speed is upward, in 256ths of a pixel. The update adds 32 before each
            // move, so the crawler rises for 48 frames, about 145 pixels in all, and then falls.
            w[0] = -1560;
            w[1] = Shl(r.y, 8);
            break;
        default:
            break;
    }
}

void SetUpSerpentKinds(CEnemy& e, const SpawnRecord& r) {
    i32* w = e.m_work;
    switch (e.m_typeId) {
        case kEnemySerpentBoss:
            e.m_update = &AsRoutine<CEnemy, &UpdateSerpentBoss>;
            SetBody(e, 48, 3200, 0, 0, 95, 95, WrapSub(e.m_x, 48), WrapSub(e.m_y, 48));
            AddMirror(e);
            break;
        case kEnemySmallSnake: {
            e.m_update = &AsRoutine<CEnemy, &UpdateSmallSnake>;
            // Both coordinates come packed in the record's x, since its y is needed for the number
            // that selects the cell.
            e.m_x = LowHalf(r.x);
            e.m_y = HighHalf(r.x);
            if (r.Word() == 0) {
                SetBody(e, 24, 32, 96, 0, 143, 47, 0, 0);
            } else {
                SetBody(e, 24, 32, 96, WrapMul(48, WrapAdd(r.y, 1)), 143,
                        WrapAdd(WrapMul(48, r.y), 95), 0, 0);
            }
            // The position is kept in 32nds of a pixel so that both coordinates fit into one word;
            // a signed half reaches 1023 pixels.
            w[0] = PackHalves(Shl(e.m_x, 5), Shl(e.m_y, 5));
            w[1] = r.y;
            AddMirror(e);
            break;
        }
        case kEnemyTrailSegment: {
            e.m_update = &AsRoutine<CEnemy, &UpdateTrailSegment>;
            e.m_x = LowHalf(r.x);
            e.m_y = HighHalf(r.x);
            // Bit 1 selects the small size and bit 0 the second picture of that size. Only flags 0
            // gives a segment that can be destroyed; the others get -1 hit points.
            const i32 flags = r.y;
            const i32 size = (flags & 2) != 0 ? 24 : 48;
            const i32 left = (flags & 2) != 0 ? 96 : 0;
            // Flags 0 gives the cell 0, 96 to 95, 191. Flags 3 gives size 24 and the cell 96, 96
            // to 143, 143.
            SetBody(e, size, flags != 0 ? -1 : 32, left, 2 * size * ((flags & 1) + 1),
                    2 * (size + 24 * (flags & 2)) - 1, 2 * size * ((flags & 1) + 2) - 1,
                    WrapSub(e.m_x, size), WrapSub(e.m_y, size));
            w[chain::kLeader] = r.SignedWord();
            w[chain::kLastSeen] = r.x;
            break;
        }
        case kEnemySpringArmPiece:
        case kEnemyWhipLink: {
            // For these two kinds the record's x is the leader's handle and not a position. The
            // word is the index for an arm piece but the head's handle for a whip link.
            const bool arm = e.m_typeId == kEnemySpringArmPiece;
            e.m_update = arm ? &AsRoutine<CEnemy, &UpdateSpringArmPiece>
                             : &AsRoutine<CEnemy, &UpdateWhipLink>;
            // The position comes with the first update; until then it stands on its leader.
            const CEnemy* leader = EnemyOf(r.x);
            e.m_x = leader != nullptr ? leader->m_x : 0;
            e.m_y = leader != nullptr ? leader->m_y : 0;
            const i32 top = (r.y & 1) != 0 ? 192 : 96;
            // Of the arm only the piece with y 0 can be destroyed; the others get -1. Links of the
            // whip have a large but finite 10000.
            const i32 life = arm ? (r.y != 0 ? -1 : 32) : 10000;
            SetBody(e, 48, life, 0, top, 95, top + 95, WrapSub(e.m_x, 48), WrapSub(e.m_y, 48));
            w[chain::kLeader] = r.x;
            if (arm) {
                // Angles are in tenths of a degree, so the arm starts at 45 degrees.
                w[chain::kArmAngle] = 450;
                w[chain::kArmIndex] = r.SignedWord();
            } else {
                w[chain::kWhipHead] = r.SignedWord();
            }
            break;
        }
        case kEnemyBrokenPiece:
            e.m_update = &AsRoutine<CEnemy, &UpdateBrokenPiece>;
            SetBody(e, 48, 14, 0, 96, 95, 191, WrapSub(e.m_x, 48), WrapSub(e.m_y, 48));
            // SetBody has just made the piece hittable, so this has to come after it.
            e.m_hittable = 0;
            w[0] = e.m_x;
            w[1] = e.m_y;
            // The draw gives 15 to 30.
            w[2] = (NextRandom() & 15) + 15;
            w[5] = 16;
            break;
        default:
            break;
    }
}

void SetUpPatternKinds(CEnemy& e, const SpawnRecord& r) {
    i32* w = e.m_work;
    switch (e.m_typeId) {
        case kEnemyPatternBoss:
            e.m_update = &AsRoutine<CEnemy, &UpdatePatternBoss>;
            SetBody(e, 72, 9600, 0, 144, 143, 287, WrapSub(e.m_x, 72), WrapSub(e.m_y, 72));
            w[pattern::kAge] = -80;
            w[pattern::kState] = -1;
            break;
        case kEnemyPatternEscort:
            e.m_update = &AsRoutine<CEnemy, &UpdateEscort>;
            SetBody(e, 72, 800, 0, 0, 143, 143, WrapSub(e.m_x, 72), WrapSub(e.m_y, 72));
            w[0] = r.SignedWord();
            w[1] = Shl(r.x, 8);
            w[2] = Shl(r.y, 8);
            w[3] = 2048;
            w[4] = r.y & 1;
            // The record's y is used twice: as the starting height and, by its lowest bit, as a
            // choice between two kinds of escort.
            break;
        case kEnemyLargeProjectile:
        case kEnemySmallProjectile:
            e.m_update = &AsRoutine<CEnemy, &UpdateStraightProjectile>;
            // Both projectiles share one update and differ in body alone; they start hidden.
            if (e.m_typeId == kEnemyLargeProjectile) {
                SetBody(e, 48, 48, 0, 288, 95, 383, WrapSub(e.m_x, 48), WrapSub(e.m_y, 48), false);
            } else {
                SetBody(e, 24, 12, 96, 288, 143, 335, WrapSub(e.m_x, 24), WrapSub(e.m_y, 24),
                        false);
            }
            w[0] = LowHalf(r.SignedWord());
            w[1] = HighHalf(r.SignedWord());
            w[2] = Shl(r.x, 8);
            w[3] = Shl(r.y, 8);
            break;
        case kEnemyHomingDrone:
            e.m_update = &AsRoutine<CEnemy, &UpdateHomingDrone>;
            SetBody(e, 24, 1, 96, 288, 143, 335, WrapSub(e.m_x, 24), WrapSub(e.m_y, 24));
            // Position in 32nds of a pixel, both coordinates in one word, as for the small snake.
            w[0] = PackHalves(Shl(r.x, 5), Shl(r.y, 5));
            w[1] = LowHalf(r.SignedWord());
            w[3] = HighHalf(r.SignedWord());
            break;
        default:
            break;
    }
}

// The fan of four from the muzzles in order, at angles b + 600 - 200i.
void FireFan(CEnemy& e, i32 offset) {
    constexpr POINT kMuzzles[] = {{36, 46}, {1, 56}, {-34, 60}, {-81, 66}};
    // The angle from the enemy to the player, in tenths of a degree. With the first wheel's offset
    // of -200 the four shots lie at +40, +20, 0 and -20 degrees from it; with the second wheel's
    // -400, at +20, 0, -20 and -40.
    const i32 aim = static_cast<i32>(
        AngleOf(WrapSub(theWorld.m_playerY, e.m_y), WrapSub(theWorld.m_playerX, e.m_x)));
    const i32 b = WrapAdd(aim, offset);
    for (int i = 0; i < 4; ++i) {
        const i32 a = WrapAdd(b, 600 - 200 * i);
        e.FireFromInDirection(WrapAdd(e.m_x, kMuzzles[i].x), WrapAdd(e.m_y, kMuzzles[i].y),
                              CosTenths(a), SinTenths(a), -1280);
    }
}

// Five thrown pieces below the wheel, and their sound.
void ThrowPieces(const CEnemy& e) {
    for (i32 k = -64; k <= 32; k += 24) {
        theWorld.m_overlayList.Add(
            MakeSpawnRecord(WrapAdd(e.m_x, k), WrapAdd(e.m_y, 80), kOverlayThrownPiece, 0u));
    }
    PlaySoundAt(kSoundThrow, e.m_x);
}

// The second wheel and the pod take their x from this value, in sixteenths of a pixel, so all
// three roll as one body.
i32 RollingX(const CEnemy& boss) { return LowHalf(boss.m_work[rolling::kRoll]); }

void SetFlag(CEnemy* boss, i32 flag) {
    if (boss != nullptr) boss->m_work[rolling::kFlags] |= flag;
}

}  // namespace

// The mask also requires the two middle bytes to be zero. Types of other families, and the kinds
// 0x07, 0x0e and 0x0f between the groups, leave the enemy untouched.
void InitEnemyFamily2C(CEnemy& e, const SpawnRecord& record) {
    if ((e.m_typeId & 0xffffff00u) != 0x2c000000u) return;
    const u32 kind = e.m_typeId & 0xffu;
    if (kind >= 0x01 && kind <= 0x06) {
        SetUpRollingKinds(e, record);
    } else if (kind >= 0x08 && kind <= 0x0d) {
        SetUpSerpentKinds(e, record);
    } else if (kind >= 0x10 && kind <= 0x14) {
        SetUpPatternKinds(e, record);
    }
}

namespace boss2c {

bool UpdateRollingBoss(CEnemy* e) {
    using namespace rolling;
    i32* w = e->m_work;
    // The clock is 0 only in the first update. Adding the wheel and the pod from here puts them
    // behind the boss in the list, so they read the angle and roll it has just computed.
    if (w[kClock] == 0) {
        theWorld.m_enemyList.Add(MakeSpawnRecord(0, 0, kEnemySecondWheel, e->Handle()));
        theWorld.m_enemyList.Add(MakeSpawnRecord(0, 0, kEnemyRiderPod, e->Handle()));
    }
    const i32 t = w[kClock] = WrapAdd(w[kClock], 1);
    i32 xr = LowHalf(w[kRoll]);
    i32 vr = HighHalf(w[kRoll]);
    // Left of x 320 (5120 / 16) the boss speeds up to the right, to at most 3 pixels a frame;
    // beyond x 640 it is pushed left, to at most 4, and in between it keeps its speed. That makes
    // it swing to and fro. Once it is dead or out of time only the push to the left remains, and
    // it rolls off the screen.
    if (xr < 5120 && e->m_life != 0 && t < kTimeOut && vr < 48) vr += 1;
    if ((xr > 10240 || e->m_life == 0 || t >= kTimeOut) && vr > -64) vr -= 1;
    xr = LowHalf(WrapAdd(xr, vr));
    w[kRoll] = PackHalves(xr, vr);

    // The speed stays within -96 to 48, so the wheel turns by 64 to 208 tenths of a degree a frame
    // and never backwards. The angle therefore passes 900, the wheel's lowest point, once a turn;
    // the test must come before the angle is brought back below 3600.
    const i32 spin = vr + 160;
    if (w[kAngle] < 900 && WrapAdd(w[kAngle], spin) >= 900) ThrowPieces(*e);
    w[kAngle] = WrapAdd(w[kAngle], spin) % 3600;

    e->m_x = WrapAdd(Sar(xr, 4), Sar(CosTenths(WrapAdd(w[kAngle], 300)), 3));
    e->m_y = Sar(SinTenths(w[kAngle]), 3) + 384;
    PlaceSprite(*e);

    // The second wheel sets kWheelGone when it is destroyed, so the loss of either wheel ends
    // both.
    if (e->m_life == 0 || (w[kFlags] & kWheelGone) != 0) {
        e->m_life = 0;
        e->m_hittable = 0;
    }
    if (e->m_life != 0) {
        if (t % 128 == 0) FireFan(*e, -200);
        // Without its pod the boss launches three missiles every 160 frames, all 4.5 pixels a
        // frame to the right and 4.5, 2.25 or 0 upward.
        if ((w[kFlags] & kPodGone) != 0 && t % 160 == 32) {
            for (const i32 vy : {-1152, -576, 0}) {
                theWorld.m_enemyList.Add(MakeSpawnRecord(WrapAdd(e->m_x, 60), e->m_y,
                                                         kEnemyHomingMissile,
                                                         static_cast<u32>(PackHalves(1152, vy))));
            }
        }
        // The mask passes multiples of 16 with bits 6 and 8 clear: at t = 512 to 767 crawlers come
        // at 512, 528, 544, 560, 640, 656, 672 and 688. While the pod lives, bit 9 must be set
        // too, which leaves out every other 512 frames.
        if (((w[kFlags] & kPodGone) != 0 || (t & 512) != 0) && (t & 0x14f) == 0 && e->m_x < 600) {
            theWorld.m_enemyList.Add(MakeSpawnRecord(e->m_x, e->m_y, kEnemyCrawler, 0u));
        }
        return e->m_x > -120;
    }
    // A destroyed boss stays in the list, exploding step by step while it rolls left, and ends
    // only when it is past the edge.
    if (e->m_x >= -120) {
        theWorld.m_effectList.SpawnExplosionStep(e->m_x, e->m_y, t, 96, true);
        return true;
    }
    PlayEffectSound(kSoundRolledOut, kRolledOutPan);
    return false;
}

// A boss that no longer resolves leaves the wheel nothing to stand on: it ends at once.
bool UpdateSecondWheel(CEnemy* e) {
    i32* w = e->m_work;
    CEnemy* boss = EnemyOf(w[part::kParent]);
    if (boss == nullptr) return false;
    w[part::kClock] = WrapAdd(w[part::kClock], 1);
    // This wheel runs 150 degrees ahead of the boss. The boss's angle is below 3600, so a lies
    // between 1500 and 5099 and the lowest point is met at 4500, which is 900 plus a full turn.
    const i32 a = WrapAdd(boss->m_work[rolling::kAngle], 1500);
    if (w[part::kAngle] < 4500 && a >= 4500) ThrowPieces(*e);
    w[part::kAngle] = a;
    // The 192 is one wheel's diameter, so the two wheels stand side by side.
    e->m_x = WrapAdd(Sar(RollingX(*boss), 4), Sar(CosTenths(WrapAdd(a, 300)), 3)) - 192;
    e->m_y = Sar(SinTenths(a), 3) + 384;
    PlaceSprite(*e);
    if (boss->m_life == 0 || e->m_life == 0) {
        // The boss has already run in this frame and acts on the flag in its next update. Until
        // the boss has rolled out, this wheel goes on exploding beside it.
        boss->m_work[rolling::kFlags] |= rolling::kWheelGone;
        e->m_life = 0;
        e->m_hittable = 0;
        if (boss->m_alive == 0) {
            PlayEffectSound(kSoundRolledOut, kRolledOutPan);
            return false;
        }
        theWorld.m_effectList.SpawnExplosionStep(e->m_x, e->m_y, w[part::kClock], 96, false);
        return true;
    }
    if (w[part::kClock] % 128 == 0) FireFan(*e, -400);
    return boss->m_alive != 0;
}

// A boss that no longer resolves counts as gone: the pod stays where it was and falls away.
bool UpdateRiderPod(CEnemy* e) {
    i32* w = e->m_work;
    CEnemy* boss = EnemyOf(w[part::kParent]);
    w[part::kClock] = WrapAdd(w[part::kClock], 1);
    if (boss != nullptr) {
        const i32 a = WrapAdd(boss->m_work[rolling::kAngle], 3000);
        // The 96 puts the pod midway between the wheels. The shifts of 5 and 4, against the
        // wheels' 3, give it a quarter of their sway across and half of it up and down.
        e->m_x = Sar(CosTenths(a), 5) + Sar(RollingX(*boss), 4) - 96;
        e->m_y = Sar(SinTenths(a), 4) + 224;
        PlaceSprite(*e);
    }
    const i32 c = w[part::kClock];
    // The warning comes 64 frames before the first turret, at 1024. A turret lasts 280 frames at
    // most, so it is gone before the next one is due.
    if (c == 960) theWorld.m_overlayList.Add(MakeSpawnRecord(51, 234, kOverlayWarning, 0u));
    if (c % 1024 == 0) {
        theWorld.m_enemyList.Add(MakeSpawnRecord(0, 0, kEnemyPodTurret, e->Handle()));
    }
    // A boss that leaves with hit points, having run out of time, takes the pod along without a
    // wreck. The lines below are for a destroyed pod or boss and for one that no longer resolves.
    if (boss != nullptr && boss->m_life != 0 && e->m_life != 0) return boss->m_alive != 0;
    SetFlag(boss, rolling::kPodGone);
    AddFallingWreck(*e, 6, 1);
    // Only a pod destroyed itself leaves the item, not one that falls because the boss has ended.
    if (e->m_life == 0) {
        theWorld.m_enemyShotList.Add(MakeSpawnRecord(e->m_x, e->m_y, kItemGun3, 0u));
    }
    return false;
}

// A pod that no longer resolves counts as gone: the turret stays where it was.
bool UpdatePodTurret(CEnemy* e) {
    using namespace part;
    i32* w = e->m_work;
    const CEnemy* pod = EnemyOf(w[kParent]);
    const i32 c = w[kTurretClock];
    Sprite* s = e->m_sprite;
    // The turret's life by its clock: it slides out 48 pixels, turns its picture through four
    // cells from 192 down to 0, fires from 80 to 199, turns back and slides in again. Between
    // these stages it rests for 16 frames.
    if (c < 48) {
        w[kOffsetX] = WrapSub(w[kOffsetX], 1);
    } else if (c < 64) {
        if (c % 4 == 0 && s != nullptr) AdjustRect(&s->src, -48, 0, -48, 0);
    } else if (c >= 80 && c < 200) {
        if (c % 8 == 0) {
            // One salvo is 21 shots in a fan to the left, and the 15 salvos come at 80, 88 and so
            // on up to 192.
            for (i32 k = -50; k <= 50; k += 5) e->FireInDirection(-100, k, -2816);
        }
    } else if (c >= 216 && c < 232) {
        if (c % 4 == 0 && s != nullptr) AdjustRect(&s->src, 48, 0, 48, 0);
    } else if (c >= 232 && c < 280) {
        w[kOffsetX] = WrapAdd(w[kOffsetX], 1);
    }
    if (pod != nullptr) {
        e->m_x = WrapAdd(pod->m_x, w[kOffsetX]);
        e->m_y = WrapAdd(pod->m_y, w[kOffsetY]);
    }
    if (s != nullptr) {
        s->destX = WrapSub(e->m_x, 24);
        s->destY = WrapSub(e->m_y, 24);
    }
    // The clock moves on only while pod and turret both live. At 280 the turret has slid in and
    // ends quietly, without wreck or item.
    if (pod != nullptr && pod->m_alive != 0 && e->m_life != 0) {
        w[kTurretClock] = WrapAdd(c, 1);
        return w[kTurretClock] < 280;
    }
    w[kParent] = 0;
    AddFallingWreck(*e, 12, 0);
    if (e->m_life == 0) {
        theWorld.m_enemyShotList.Add(MakeSpawnRecord(e->m_x, e->m_y, kItemGun2, 0u));
    }
    return false;
}

bool UpdateHomingMissile(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    i32 dx = WrapSub(theWorld.m_playerX, e->m_x);
    i32 dy = WrapSub(theWorld.m_playerY, e->m_y);
    // The missile is pulled towards the player by 64 a frame, then its speed is brought back to
    // 1536, 6 pixels a frame. It can therefore turn but not slow down. When the call returns false
    // the velocity stays as it was.
    if (SetVectorLength(&dx, &dy, 64)) {
        w[0] = WrapAdd(w[0], dx);
        w[1] = WrapAdd(w[1], dy);
        SetVectorLength(&w[0], &w[1], 1536);
    }
    w[2] = WrapAdd(w[2], w[0]);
    w[3] = WrapAdd(w[3], w[1]);
    e->m_x = Sar(w[2], 8);
    e->m_y = Sar(w[3], 8);
    PlaceSprite(*e);
    if (theWorld.m_frameCount % 4 == 0) {
        theWorld.m_effectList.Add(MakeSpawnRecord(e->m_x, e->m_y, kEffectBlinkMark, 0u));
    }
    return e->IsOnScreen(24);
}

bool UpdateCrawler(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    w[0] = WrapAdd(w[0], 32);
    w[1] = WrapAdd(w[1], w[0]);
    e->m_y = Sar(w[1], 8);
    // On the ground the height is set back to 460 every frame, because w[1] is not reset and keeps
    // growing. The crawler drifts right while in the air and runs left at 4 pixels a frame once it
    // has landed.
    if (e->m_y >= 461) {
        e->m_y = 460;
        e->m_x = WrapSub(e->m_x, 4);
        if (e->m_x < theWorld.m_playerX) {
            // Once it is left of the player it bursts: 16 shots straight up at graded speeds, and
            // nine explosion steps that are all spawned in this one frame, since the crawler ends
            // here.
            for (i32 v = -3072; v <= -1152; v += 128) e->FireInDirection(0, -256, v);
            for (i32 k = 0; k <= 8; ++k) {
                theWorld.m_effectList.SpawnExplosionStep(e->m_x, e->m_y, k, 24, true);
            }
            return false;
        }
    } else {
        e->m_x = WrapAdd(e->m_x, 1);
    }
    PlaceSprite(*e);
    return true;
}

}  // namespace boss2c
