// Family 0x41: the common effects. Each set-up fills the routine, size, life,
// work words and sprite of its kind; the routines follow below. Random draws
// happen in the order written, one per statement, which replays rely on.
#include "world/effects/effect_family41.h"

#include <string>

#include "enemies/collision_judge.h"
#include "enemies/enemy_list.h"
#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "world/effects/effect_list.h"
#include "world/objects/call_trace.h"
#include "world/objects/object_handles.h"

namespace {

constexpr i32 kSlotCount = 14;

i32 Character() { return static_cast<i32>(theWorld.m_options.GetField(kOptCharacter)); }

void SetDestination(CGameObject& e, i32 destX, i32 destY) {
    e.m_sprite->destX = destX;
    e.m_sprite->destY = destY;
}

// A cell of pitch n at (left, top), drawn with its top-left corner at (destX, destY).
void SetCell(CGameObject& e, i32 slot, i32 left, i32 top, i32 pitch, i32 destX, i32 destY,
             bool visible = true) {
    SetSprite(e, slot, left, top, WrapAdd(left, pitch - 1), WrapAdd(top, pitch - 1), destX, destY,
              visible);
}

// CGameObject::UpdateStripAnimation with `updates` updates per cell and `cells` cells.
void SetStrip(CGameObject& e, i32 updates, i32 cells, bool blink = false) {
    e.m_update = &CGameObject::UpdateStripAnimation;
    e.m_work[0] = updates;
    e.m_work[1] = cells;
    e.m_work[2] = blink ? 1 : 0;
    e.m_work[3] = 0;
    e.m_work[4] = 0;
}

// A strip of 16-pixel cells centred on the effect's position.
void SetSmallStrip(CGameObject& e, i32 updates, i32 cells, i32 slot, i32 left, i32 top,
                   bool blink = false) {
    SetStrip(e, updates, cells, blink);
    SetCell(e, slot, left, top, 16, WrapSub(e.m_x, 8), WrapSub(e.m_y, 8));
}

i32 PanOf(i32 x) { return WrapMul(WrapSub(x, 320), 16); }

// A velocity pair handed by pointer; a record without one gives (0, 0).
POINT PairOf(const SpawnRecord& record) {
    const POINT* pair = record.Pointer<POINT>();
    return pair != nullptr ? *pair : POINT{};
}

// Work words hold handles, not pointers, because an enemy or ship can vanish between two updates.
// Handles are resolved afresh at each use and the result is tested for null.
CEnemy* EnemyOf(i32 handle) { return ResolveAs<CEnemy>(static_cast<u32>(handle)); }
CGameObject* ObjectOf(i32 handle) { return ResolveObject(static_cast<u32>(handle)); }
i32 HandleWord(u32 handle) { return static_cast<i32>(handle); }
bool IsAlive(const CGameObject* o) { return o != nullptr && o->m_alive != 0; }

void AddDebris(i32 x, i32 y, i32 vx, i32 vy) {
    // The record carries the address of this local, so it is good only until AddDebris returns;
    // SetUpDebris copies both values into work words.
    const POINT velocity{vx, vy};
    theWorld.m_effectList.Add(MakeSpawnRecord(x, y, kEffectDebris, &velocity));
}

void AddTrailPiece(i32 x, i32 y, u32 firstCell) {
    theWorld.m_effectList.Add(MakeSpawnRecord(x, y, kEffectLaserTrail, firstCell));
}

// A debris velocity of two draws, ((rand & 31) - 15) each.
i32 DebrisDraw() {
    const i32 draw = NextRandom();
    return (draw & 31) - 15;
}

// The four quarters of the ship's 48-pixel picture: left and top within it.
constexpr i32 kQuarterLeft[4] = {0, 24, 0, 24};
constexpr i32 kQuarterTop[4] = {0, 0, 24, 24};

void SetUpExplosion(CEffect& e) {
    SetStrip(e, 3, 5);
    const i32 k = NextRandom() % 3;
    SetCell(e, 0, 0, 192 + 48 * k, 48, WrapSub(e.m_x, 24), WrapSub(e.m_y, 24));
}

void SetUpDebris(CEffect& e, const SpawnRecord& record) {
    const POINT v = PairOf(record);
    e.m_update = &UpdateDebris;
    e.m_size = 16;
    e.m_work[0] = v.x;
    e.m_work[1] = v.y;
    // The position is kept in quarter pixels so that fractions of a pixel add up: a velocity of 6
    // is 1.5 pixels per update. UpdateDebris works on these words and derives m_x and m_y from
    // them.
    e.m_work[2] = Shl(e.m_x, 2);
    e.m_work[3] = Shl(e.m_y, 2);
    e.m_work[4] = 20;
    SetCell(e, 1, 160, 0, 32, WrapSub(e.m_x, 16), WrapSub(e.m_y, 16));
}

// Here record.x and record.y are the step per update, not a place. The flash starts 16 steps back
// from the enemy and closes in: with sx = 1 the offset runs from -16 to 0. UpdateLockFlash watches
// the x offset for the end, so sx = 0 ends it on the first update.
void SetUpLockFlash(CEffect& e, const SpawnRecord& record) {
    const i32 sx = record.x;
    const i32 sy = record.y;
    const CGameObject* enemy = ObjectOf(record.SignedWord());
    const i32 ex = enemy != nullptr ? enemy->m_x : 0;
    const i32 ey = enemy != nullptr ? enemy->m_y : 0;
    e.m_update = &UpdateLockFlash;
    e.m_x = WrapSub(ex, WrapMul(16, sx));
    e.m_y = WrapSub(ey, WrapMul(16, sy));
    e.m_size = 24;
    e.m_work[0] = enemy != nullptr ? HandleWord(enemy->Handle()) : 0;
    e.m_work[1] = WrapMul(-16, sx);
    e.m_work[2] = WrapMul(-16, sy);
    e.m_work[3] = sx;
    e.m_work[4] = sy;
    SetCell(e, 0, 192, 144, 48, WrapSub(e.m_x, 24), WrapSub(e.m_y, 24));
}

void SetUpLockMarker(CEffect& e, const SpawnRecord& record) {
    const LockMarkerTarget* target = record.Pointer<LockMarkerTarget>();
    e.m_update = &UpdateLockMarker;
    e.m_size = 24;
    e.m_work[0] = target != nullptr ? HandleWord(target->enemy) : 0;
    e.m_work[1] = 0;
    e.m_work[2] = target != nullptr ? HandleWord(target->ship) : 0;
    // Hidden at first. UpdateLockMarker shows it on its 16th update, the same count after which a
    // lock flash with a nonzero x step ends.
    SetCell(e, 0, 192, 96, 48, WrapSub(e.m_x, 24), WrapSub(e.m_y, 24), false);
}

void SetUpLaserTrail(CEffect& e, const SpawnRecord& record) {
    const u32 first = record.Word();
    if (first > 3) return;  // no such cell: no set-up
    const i32 p = static_cast<i32>(first);
    const i32 c = Character();
    SetStrip(e, 5, 5 - p, theWorld.m_options.Test(kOptBlink));
    i32 row = c + 4;
    // Character 3 takes one of rows 4 to 6 by chance. This draw happens for that character alone,
    // so the random sequence depends on the option.
    if (c == 3) row = 4 + NextRandom() % 3;
    SetCell(e, 1, 32 * p, 32 * row, 32, WrapSub(e.m_x, 16), WrapSub(e.m_y, 16));
}

void SetUpScoreGlyph(CEffect& e, const SpawnRecord& record) {
    const u32 p = record.Word();
    const i32 column = static_cast<i32>(p % 10);
    const i32 band = static_cast<i32>(p / 10);
    e.m_update = &UpdateScorePopup;
    e.m_size = 12;
    e.m_work[0] = 0;
    // p = 23 gives column 3, band 2: left 72, top 467. The sprite begins as the two middle lines
    // of the glyph, and UpdateScorePopup opens it to 24.
    const i32 left = 24 * column;
    const i32 top = WrapAdd(371, WrapMul(48, band));
    SetSprite(e, 0, left, top, left + 23, WrapAdd(top, 1), WrapSub(e.m_x, 12), WrapSub(e.m_y, 1));
}

void SetUpStillPiece(CEffect& e, const SpawnRecord& record, i32 updates) {
    e.m_update = &CGameObject::UpdateCountdown;
    e.m_work[0] = updates;
    const StillPiece* piece = record.Pointer<StillPiece>();
    if (piece == nullptr) return;  // nothing to show: the sprite stays hidden
    const RECT& r = piece->source;
    // An unknown slot becomes a hidden sprite in slot 0, so no slot outside 0 to 13 reaches
    // SetSprite.
    const bool known = piece->slot >= 0 && piece->slot < kSlotCount;
    SetSprite(e, known ? piece->slot : 0, r.left, r.top, r.right, r.bottom, piece->destination.x,
              piece->destination.y, known);
}

void SetUpLostShipPiece(CEffect& e, const SpawnRecord& record) {
    const u32 quarter = record.Word();
    if (quarter > 3) return;  // no such quarter: no set-up
    const i32 q = static_cast<i32>(quarter);
    const i32 c = Character();
    e.m_update = &UpdateMissSpiral;
    e.m_size = 24;
    // Eighths of a pixel, for UpdateMissSpiral. m_x and m_y stay the centre of the whole ship;
    // words 4 and 5 are the quarter's centre relative to it, 12 and -12 for quarter 1. Word 3 is a
    // direction in tenths of a degree that stays fixed.
    e.m_work[0] = 0;
    e.m_work[1] = Shl(e.m_x, 3);
    e.m_work[2] = Shl(e.m_y, 3);
    e.m_work[3] = NextRandom() % 3600;
    e.m_work[4] = kQuarterLeft[q] - 12;
    e.m_work[5] = kQuarterTop[q] - 12;
    SetCell(e, 0, kQuarterLeft[q], kQuarterTop[q] + 48 * c, 24,
            WrapAdd(WrapSub(e.m_x, 24), kQuarterLeft[q]),
            WrapAdd(WrapSub(e.m_y, 24), kQuarterTop[q]));
}

void SetUpRing(CEffect& e, const SpawnRecord& record) {
    const POINT v = PairOf(record);
    e.m_update = &UpdateExpandingRing;
    e.m_size = 0;
    e.m_work[0] = v.x;
    e.m_work[1] = v.y;
    e.m_work[2] = Shl(e.m_x, 2);
    e.m_work[3] = Shl(e.m_y, 2);
    SetCell(e, 1, 160, 192, 16, WrapSub(e.m_x, 8), WrapSub(e.m_y, 8));
}

void SetUpFallingWreck(CEffect& e, const SpawnRecord& record) {
    const CGameObject* source = ObjectOf(record.SignedWord());
    if (source == nullptr || source->m_sprite == nullptr) return;  // nothing to fall: no set-up
    const Sprite& s = *source->m_sprite;
    e.m_update = &UpdateFallingWreck;
    e.m_size = source->m_size;
    // These are the sprite's corner, not a centre; UpdateFallingWreck leaves them unchanged and
    // measures the fall from them. Picture and size are copied, so the wreck no longer needs its
    // source.
    e.m_x = s.destX;
    e.m_y = s.destY;
    e.m_work[1] = record.x;
    e.m_work[3] = record.y;
    SetSprite(e, s.slot, s.src.left, s.src.top, s.src.right, s.src.bottom, s.destX, s.destY);
}

void SetUpShotTrail19(CEffect& e, const SpawnRecord& record) {
    const u32 shot = record.Word();
    // The word picks length and cell: 0x120a112f plays 6 cells from the default place, the two
    // values tested below use their own place with 4 cells, and any other gets the default with 4.
    SetStrip(e, 1, shot == 0x120a112f ? 6 : 4);
    i32 left = 160;
    i32 top = 192;
    if (shot == 0x120e112d) {
        left = 256;
        top = 208;
    } else if (shot == 0x120c112e) {
        left = 256;
        top = 224;
    }
    SetCell(e, 1, left, top, 16, WrapSub(e.m_x, 8), WrapSub(e.m_y, 8));
}

void SetUpLockOnLaser(CEffect& e, const SpawnRecord& record) {
    // The sight is a player shot whose third work word names its ship.
    const CGameObject* sight = ResolveObjectIn(static_cast<u32>(record.y), kListPlayerShot);
    e.m_update = &UpdateLockOnLaser;
    // The starting place is not known yet: UpdateLockOnLaser takes the ship's position when the
    // laser fires. Character 3 differs and starts from the sight's sprite, set below.
    e.m_x = 0;
    e.m_y = 0;
    e.m_size = 16;
    e.m_life = 1;
    const CEnemy* target = EnemyOf(record.SignedWord());
    e.m_work[0] = target != nullptr ? HandleWord(target->Handle()) : 0;
    // Half pixels per update: UpdateLockOnLaser shifts both velocities down by one bit before
    // moving.
    e.m_work[1] = NextRandom() % 24 - 64;
    e.m_work[2] = NextRandom() % 64 - 32;
    e.m_work[3] = kLaserLocked;
    e.m_work[4] = 0;
    e.m_work[5] = sight != nullptr ? sight->m_work[2] : 0;
    SetSprite(e, 1, 0, 0, 0, 0, 0, 0, false);
    if (Character() == 3) {
        if (sight != nullptr && sight->m_sprite != nullptr) {
            e.m_x = WrapAdd(sight->m_sprite->destX, 48);
            e.m_y = WrapAdd(sight->m_sprite->destY, 48);
        }
        // Both velocities are drawn again. The two draws above are thrown away but still advance
        // the random sequence, so they have to stay.
        e.m_work[1] = NextRandom() % 96 - 48;
        e.m_work[2] = NextRandom() % 96 - 48;
    }
}

// One step of the laser's steering on one axis: towards the target, turning
// faster (4) than it speeds up (1).
i32 Steer(i32 velocity, bool targetAhead) {
    // From -10 with the target ahead the velocity goes -6, -2, 2 and then 3. An equal coordinate
    // is passed as not ahead.
    if (targetAhead) return WrapAdd(velocity, velocity >= 0 ? 1 : 4);
    return WrapSub(velocity, velocity >= 0 ? 4 : 1);
}

}  // namespace

SpawnRecord MakeStillPieceRecord(TypeId kind, const StillPiece* piece) {
    return MakeSpawnRecord(0, 0, kind, piece);
}

void PlayEffectSound(int slot, i32 pan) {
    if (theCallTrace != nullptr) {
        theCallTrace->push_back("sound " + std::to_string(slot) + " " + std::to_string(pan));
    }
    theWorld.m_sound.Play(slot, pan);
}

void InitEffectFamily41(CEffect& e, const SpawnRecord& record) {
    // Set before the switch, so ids without a case get it too. The switch reads e.m_typeId, which
    // must be filled in before this call.
    e.m_life = 1;
    switch (e.m_typeId) {
        case kEffectExplosion:
            SetUpExplosion(e);
            break;
        case kEffectDebris:
            SetUpDebris(e, record);
            break;
        case kEffectLockFlash:
            SetUpLockFlash(e, record);
            break;
        case kEffectLockMarker:
            SetUpLockMarker(e, record);
            break;
        case kEffectLaserTrail:
            SetUpLaserTrail(e, record);
            break;
        case kEffectCancelSpark:
            SetStrip(e, 1, 5);
            SetCell(e, 1, 160, 64, 32, WrapSub(e.m_x, 16), WrapSub(e.m_y, 16));
            break;
        case kEffectScoreGlyph:
            SetUpScoreGlyph(e, record);
            break;
        case kEffectStillPiece:
            SetUpStillPiece(e, record, -1);
            break;
        case kEffectReplayStill:
        case kEffectReplayStillReload:
            SetUpStillPiece(e, record, 3);
            break;
        case kEffectLostShipPiece:
            SetUpLostShipPiece(e, record);
            break;
        case kEffectSmallSpark:
            e.m_size = 1;
            SetSmallStrip(e, 2, 3, 1, 208, 208);
            break;
        case kEffectSmallFlash:
            e.m_size = 1;
            SetSmallStrip(e, 1, 5, 3, 0, 448);
            break;
        case kEffectRing:
            SetUpRing(e, record);
            break;
        case kEffectFallingWreck:
            SetUpFallingWreck(e, record);
            break;
        case kEffectShotTrail15:
            SetSmallStrip(e, 1, 4, 1, 256, 208);
            break;
        case kEffectShotTrail16:
            SetSmallStrip(e, 1, 4, 1, 256, 224);
            break;
        case kEffectShotTrail17:
            SetStrip(e, 2, 5, true);
            SetCell(e, 0, 120, 504, 24, WrapSub(e.m_x, 12), WrapSub(e.m_y, 12));
            break;
        case kEffectShotTrail18:
            SetSmallStrip(e, 4, 4, 1, 256, 240, true);
            break;
        case kEffectShotTrail19:
            SetUpShotTrail19(e, record);
            break;
        case kEffectLockOnLaser:
            SetUpLockOnLaser(e, record);
            break;
        default:
            break;  // 0x41000002, 03, 07, 09, 0a and the rest: no set-up
    }
}

void ReleaseLaserAccounting(const CEffect& laser) {
    CGameWorld& w = theWorld;
    // The live count covers lasers in any phase, the pending count those still locked. A released
    // laser already left the pending count in UpdateLockOnLaser, so it is taken from the live
    // count alone. Both must be settled before they are compared: with two locked and one flying,
    // removing the flying one leaves 2 and 2, and the hits restart.
    w.m_liveLasers -= 1;
    if (laser.m_work[3] == kLaserFlying) w.m_lasersFired -= 1;
    if (laser.m_work[3] == kLaserLocked) w.m_lasersPending -= 1;
    if (w.m_liveLasers == w.m_lasersPending) {
        // No laser of the volley is out any more.
        w.m_laserHits = 0;
        w.m_score.OnLaserHit(0);
    }
}

bool UpdateDebris(CGameObject* self) {
    i32* w = self->m_work;
    w[2] = WrapAdd(w[2], w[0]);
    w[3] = WrapAdd(w[3], w[1]);
    self->m_x = Sar(w[2], 2);
    self->m_y = Sar(w[3], 2);
    SetDestination(*self, WrapSub(self->m_x, 16), WrapSub(self->m_y, 16));
    w[4] = WrapSub(w[4], 1);
    // True on each fourth update. From 20 the count meets 16, 12, 8 and 4, moving to the next
    // 32-pixel cell each time, and ends at 0: five cells of four updates.
    if ((w[4] & 3) == 0) {
        if (w[4] == 0) return false;
        AdjustRect(&self->m_sprite->src, 32, 0, 32, 0);
    }
    return true;
}

bool UpdateLockFlash(CGameObject* self) {
    i32* w = self->m_work;
    const CGameObject* enemy = ObjectOf(w[0]);
    if (enemy == nullptr) return false;
    self->m_x = WrapAdd(enemy->m_x, w[1]);
    self->m_y = WrapAdd(enemy->m_y, w[2]);
    w[1] = WrapAdd(w[1], w[3]);
    w[2] = WrapAdd(w[2], w[4]);
    if (w[1] == 0) return false;
    SetDestination(*self, WrapSub(self->m_x, 24), WrapSub(self->m_y, 24));
    return enemy->m_alive != 0;
}

bool UpdateLockMarker(CGameObject* self) {
    i32* w = self->m_work;
    w[1] = WrapAdd(w[1], 1);
    if (w[1] == 16) self->m_sprite->visible = 1;
    CEnemy* enemy = EnemyOf(w[0]);
    if (enemy == nullptr) return false;
    self->m_x = enemy->m_x;
    self->m_y = enemy->m_y;
    // On release the marker clears its enemy's mark, so the enemy is resolved before this test.
    // When the enemy or ship dies the marker just ends and leaves the mark to UpdateLockOnLaser.
    if (theWorld.m_releaseLasers != 0) {
        enemy->m_lockMarked = 0;
        return false;
    }
    SetDestination(*self, WrapSub(self->m_x, 24), WrapSub(self->m_y, 24));
    return enemy->m_alive != 0 && IsAlive(ObjectOf(w[2]));
}

bool UpdateLockOnLaser(CGameObject* self) {
    CGameWorld& world = theWorld;
    i32* w = self->m_work;

    // 1. Its target gone: three trail pieces in place, then the end.
    if (w[0] == 0) {
        w[4] = WrapAdd(w[4], 1);
        if (w[4] == 4) return false;
        AddTrailPiece(self->m_x, self->m_y, static_cast<u32>(w[4]));
        return true;
    }

    // 2. It holds its target while both the target and the ship live. The
    // rest of this update still works on the old target.
    CEnemy* target = EnemyOf(w[0]);
    // A locked or released laser returns this and ends at once, having no trail yet. A flying one
    // ignores it: it finishes this update, and the cleared w[0] sends the next one into the fading
    // branch above.
    bool holding = true;
    if (!IsAlive(target) || !IsAlive(ObjectOf(w[5]))) {
        if (target != nullptr) {
            target->m_lockCount = 0;
            target->m_lockMarked = 0;
        }
        w[0] = 0;
        holding = false;
    }

    switch (w[3]) {
        case kLaserLocked:
            if (world.m_releaseLasers != 0) {
                world.m_lasersPending -= 1;
                w[3] = kLaserReleased;
            }
            return holding;

        case kLaserReleased:
            // Spaces out the lasers on one target. Firing at frame 100 stores 116, and the strict
            // comparison lets the next one go at 117.
            if (target != nullptr && target->m_nextLaserFrame < world.m_frameCount) {
                target->m_nextLaserFrame = world.m_frameCount + 16;
                world.m_lasersFired += 1;
                if (Character() != 3) {
                    self->m_x = world.m_playerX;
                    self->m_y = world.m_playerY;
                }
                PlayEffectSound(7, PanOf(world.m_playerX));
                w[3] = kLaserFlying;
            }
            return holding;

        default:
            break;
    }

    // 5. Flying: move, leave a trail piece, steer towards the target, strike.
    self->m_x = WrapAdd(self->m_x, Sar(w[1], 1));
    self->m_y = WrapAdd(self->m_y, Sar(w[2], 1));
    AddTrailPiece(self->m_x, self->m_y, 0);
    if (target == nullptr) return true;  // freed with its list: nothing left to steer at
    w[1] = Steer(w[1], self->m_x < target->m_x);
    w[2] = Steer(w[2], self->m_y < target->m_y);
    if (!target->HitTest(self->m_x, self->m_y, 16)) return true;

    CCollisionJudge::OnLaserHitsEnemy(self, target);
    // A quarter of the laser's velocity, read by the debris in quarter pixels. With w[1] = 40 the
    // six pieces get 10 to 60, from 2.5 to 15 pixels per update, and spread out along the flight
    // line.
    const i32 vx = Sar(w[1], 2);
    const i32 vy = Sar(w[2], 2);
    for (i32 k = 1; k <= 6; ++k) AddDebris(self->m_x, self->m_y, WrapMul(k, vx), WrapMul(k, vy));
    for (int n = 0; n < 4; ++n) {
        // dy is drawn before dx here, the reverse of UpdateMissSpiral. Swapping them would give
        // other debris in a replay.
        const i32 dy = DebrisDraw();
        const i32 dx = DebrisDraw();
        AddDebris(self->m_x, self->m_y, dx, dy);
    }
    return false;
}

bool UpdateScorePopup(CGameObject* self) {
    self->m_work[0] = WrapAdd(self->m_work[0], 1);
    const i32 t = self->m_work[0];
    Sprite* s = self->m_sprite;
    // Updates 1 to 11 add a line above and below, 2 lines growing to 24; 72 to 82 take them away
    // again, and 83 ends. destY moves with the top edge so the middle stays in place.
    if (t < 12) {
        AdjustRect(&s->src, 0, -1, 0, 1);
        s->destY = WrapSub(s->destY, 1);
    } else if (t >= 72 && t <= 82) {
        AdjustRect(&s->src, 0, 1, 0, -1);
        s->destY = WrapAdd(s->destY, 1);
    } else if (t >= 83) {
        return false;
    }
    return true;
}

bool UpdateMissSpiral(CGameObject* self) {
    CGameWorld& world = theWorld;
    i32* w = self->m_work;
    w[0] = WrapAdd(w[0], 1);
    const i32 t = w[0];
    if (t < 60) {
        // The push shrinks from a factor of 59 at t = 1 to 1 at t = 59 while the angle stays, so
        // the quarter flies out in a straight line and slows. Adding 127 before the shift by 8
        // rounds to about the nearest eighth.
        const i32 fade = 60 - t;
        w[1] = WrapAdd(w[1], Sar(WrapAdd(WrapMul(CosTenths(w[3]), fade), 127), 8));
        w[2] = WrapAdd(w[2], Sar(WrapAdd(WrapMul(SinTenths(w[3]), fade), 127), 8));
        self->m_x = Sar(w[1], 3);
        self->m_y = Sar(w[2], 3);
        if ((t & 7) == 0) AddDebris(WrapAdd(self->m_x, w[4]), WrapAdd(self->m_y, w[5]), 0, 0);
    } else if (t == 60) {
        if (world.m_lives.GetLives() == 0) {
            for (int n = 0; n < 5; ++n) {
                const i32 dx = DebrisDraw();
                const i32 dy = DebrisDraw();
                AddDebris(WrapAdd(self->m_x, w[4]), WrapAdd(self->m_y, w[5]), dx, dy);
            }
            return false;
        }
    } else if (t < 120) {
        // Divides the remaining distance by the updates left, 59 down to 1, so the divisor is
        // never 0. At t = 119 the whole rest is taken, which lands on the ship even if it moved
        // meanwhile.
        const i32 left = 120 - t;
        self->m_x = WrapAdd(self->m_x, WrapSub(world.m_playerX, self->m_x) / left);
        self->m_y = WrapAdd(self->m_y, WrapSub(world.m_playerY, self->m_y) / left);
    } else {
        return false;
    }
    // The quarter's place in the ship's picture is its offset + 12.
    SetDestination(*self, WrapAdd(WrapSub(self->m_x, 12), w[4]),
                   WrapAdd(WrapSub(self->m_y, 12), w[5]));
    return true;
}

bool UpdateExpandingRing(CGameObject* self) {
    i32* w = self->m_work;
    Sprite* s = self->m_sprite;
    AdjustRect(&s->src, 16, 0, 16, 0);
    w[2] = WrapAdd(w[2], w[0]);
    w[3] = WrapAdd(w[3], w[1]);
    self->m_x = Sar(w[2], 2);
    self->m_y = Sar(w[3], 2);
    SetDestination(*self, WrapSub(self->m_x, 8), WrapSub(self->m_y, 8));
    // From left 160 in steps of 16, the sixth update reaches 256 and ends. The test is for
    // equality, so start and step must meet 256 exactly.
    return s->src.left != 256;
}

bool UpdateFallingWreck(CGameObject* self) {
    i32* w = self->m_work;
    // w[1] is the acceleration, w[2] the speed and w[0] the distance. The wreck falls twice as far
    // as it drifts left: with w[1] = 64 and the other two starting from 0, four updates give w[0]
    // = 640, 2 pixels left and 5 down.
    w[2] = WrapAdd(w[2], w[1]);
    w[0] = WrapAdd(w[0], w[2]);
    const i32 x = WrapSub(self->m_x, Sar(w[0], 8));
    const i32 y = WrapAdd(self->m_y, Sar(w[0], 7));
    SetDestination(*self, x, y);
    w[4] = WrapAdd(w[4], 1);
    theWorld.m_effectList.SpawnExplosionStep(WrapAdd(x, self->m_size), WrapAdd(y, self->m_size),
                                             w[4], self->m_size, w[3] != kWreckSilent);
    // Tested after the sprite has moved, and the result decides whether the effect goes on. The
    // last sound therefore plays once, on the update that ends it.
    const bool onScreen = self->IsSpriteOnScreen();
    if (w[3] == kWreckLastSound && !onScreen) PlayEffectSound(11, 0);
    return onScreen;
}
