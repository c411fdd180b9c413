// The collision judge. Random draws are made one per statement, in the order written; a random
// debris draws its vy first, then its vx, unless a handler says otherwise.
#include "enemies/collision_judge.h"

#include <cassert>

#include "enemies/enemy_list.h"
#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "flow/tasks/task_family61.h"
#include "player/player_shots.h"
#include "player/player_units.h"
#include "world/effects/effect_family41.h"
#include "world/objects/call_trace.h"
#include "world/objects/object_handles.h"
#include "world/objects/object_list.h"

namespace {

// Sound slots.
constexpr int kSoundDestroyed = 4;
constexpr int kSoundHit = 5;
constexpr int kSoundLock = 6;
constexpr int kSoundLaserKill = 8;
constexpr int kSoundLaserHit = 9;
constexpr int kSoundCapture = 13;
constexpr int kSoundItem = 19;

// The enemies of size 48 that play their own death instead of the burst.
constexpr TypeId kOwnDeath[] = {0x24000011, 0x2300000e, 0x27000011,
                                0x29000013, 0x2c00000b, 0x2c00000a};
// The enemies whose body never harms the ship.
constexpr TypeId kHarmlessBodies[] = {0x27000011, 0x29000013};
// The enemy that stops the final wave, and the one whose capture in the main game is special.
constexpr TypeId kWaveStopper = 0x2a000001;
constexpr TypeId kSpecialCaptive = 0x29000006;

// The mask keeps bits 24 to 29 of a TypeId, so 0x3100001d gives 0x31000000 and is handled as a
// bullet.
constexpr u32 kGroupMask = 0x3f000000;
constexpr u32 kGroupBullet = 0x31000000;
constexpr u32 kGroupItem = 0x32000000;
constexpr u32 kGroupChain = 0x33000000;

// What becomes of a bullet or chain that touched a player unit.
enum class Outcome { kAlongVelocity, kConsumed, kConsumedRandom, kPassesRandom, kRing };

struct OutcomeRow {
    TypeId kind;
    Outcome outcome;
};

// Rows are matched on the whole TypeId, not on the group. 0x33000020 and 0x33000025 have no row
// and fall to kConsumed, while their neighbours 0x33000021 and 0x33000026 pass on. The explicit
// kConsumed rows give the same answer as the fallback in OutcomeOf.
constexpr OutcomeRow kOutcomes[] = {
    {0x31000001, Outcome::kAlongVelocity},  {0x31000006, Outcome::kAlongVelocity},
    {0x3100000a, Outcome::kAlongVelocity},  {0x31000019, Outcome::kAlongVelocity},
    {0x3100001e, Outcome::kAlongVelocity},  {0x3100001f, Outcome::kAlongVelocity},
    {0x31000002, Outcome::kConsumed},       {0x31000005, Outcome::kConsumed},
    {0x31000007, Outcome::kConsumed},       {0x3100000b, Outcome::kConsumed},
    {0x3100000e, Outcome::kConsumed},       {0x3100000f, Outcome::kConsumed},
    {0x31000018, Outcome::kConsumed},       {0x3100001a, Outcome::kConsumed},
    {0x3100001b, Outcome::kConsumed},       {0x3100000c, Outcome::kConsumedRandom},
    {0x3100000d, Outcome::kConsumedRandom}, {0x31000010, Outcome::kConsumedRandom},
    {0x31000011, Outcome::kConsumedRandom}, {0x31000003, Outcome::kPassesRandom},
    {0x31000004, Outcome::kPassesRandom},   {0x31000008, Outcome::kPassesRandom},
    {0x31000009, Outcome::kPassesRandom},   {0x31000012, Outcome::kPassesRandom},
    {0x31000013, Outcome::kPassesRandom},   {0x31000014, Outcome::kPassesRandom},
    {0x31000015, Outcome::kPassesRandom},   {0x31000016, Outcome::kPassesRandom},
    {0x31000017, Outcome::kPassesRandom},   {0x3100001c, Outcome::kPassesRandom},
    {0x3100001d, Outcome::kRing},           {0x33000021, Outcome::kPassesRandom},
    {0x33000022, Outcome::kPassesRandom},   {0x33000023, Outcome::kPassesRandom},
    {0x33000024, Outcome::kPassesRandom},   {0x33000026, Outcome::kPassesRandom},
    {0x33000027, Outcome::kPassesRandom},   {0x33000028, Outcome::kPassesRandom},
    {0x33000029, Outcome::kPassesRandom},
};

// Any other kind of the two groups is consumed without debris.
Outcome OutcomeOf(TypeId kind) {
    for (const OutcomeRow& row : kOutcomes) {
        if (row.kind == kind) return row.outcome;
    }
    return Outcome::kConsumed;
}

// The array is taken by reference so that N is deduced from it; a bare pointer would not bind.
template <std::size_t N>
bool IsOneOf(TypeId kind, const TypeId (&kinds)[N]) {
    for (TypeId k : kinds) {
        if (k == kind) return true;
    }
    return false;
}

// The pan is 0 at x 320 and 16 per unit to either side: x 300 gives -320, x 100 gives -3520.
i32 PanAt(i32 x) { return WrapMul(WrapSub(x, 320), 16); }

void PlayAt(int slot, i32 x) { PlayEffectSound(slot, PanAt(x)); }

void AddDebris(i32 x, i32 y, i32 vx, i32 vy) {
    // The record carries the address of this local, so the pair has to be read before Add returns;
    // after that the pointer dangles.
    const POINT velocity{vx, vy};
    theWorld.m_effectList.Add(MakeSpawnRecord(x, y, kEffectDebris, &velocity));
}

// Two draws, vy first.
void AddRandomDebris(i32 x, i32 y) {
    // The low five bits give 0 to 31, so the speed runs from -15 to 16. The draws stand in
    // separate statements because C++ does not fix the order in which two arguments of one call
    // are evaluated.
    const i32 vy = (NextRandom() & 31) - 15;
    const i32 vx = (NextRandom() & 31) - 15;
    AddDebris(x, y, vx, vy);
}

bool HitPointsAtMost(const CEnemy& enemy, u32 limit) {
    // The compare is unsigned, so negative hit points count as huge: -1 is 4294967295 and is not
    // at most 3, while 0 and 3 are.
    return static_cast<u32>(enemy.m_life) <= limit;
}

// The ship can be harmed: no hit flash, past its entry.
bool ShipExposed(CGameObject& ship) {
    ShipWork s(ship);
    // The limit is exclusive: at 300 the ship is still protected, at 301 it can be harmed.
    return s.m_flashFrames == 0 && s.m_entryTimer > 300;
}

// The captured enemy's shield takes the hit, or the ship is lost (the life counter before the
// score keeper).
void HarmShip(CGameObject& ship) {
    ShipWork s(ship);
    // A shielded ship gives up the captured enemy's protection instead of its life. Setting the
    // entry timer back to kEntryBlinkStart makes ShipExposed false again, so a second contact in
    // the same frame does no harm.
    if (s.m_captureState == kCaptureShielded) {
        s.m_captureState = kCaptureIdle;
        s.m_entryTimer = kEntryBlinkStart;
        return;
    }
    theWorld.m_lives.OnMiss();
    theWorld.m_score.OnMiss();
    ship.m_hittable = 0;
    ship.m_life = 0;
}

// The damage step of a shot of damage d; the final wave has no hit sound.
void ApplyShotDamage(CGameObject& shot, CEnemy& enemy) {
    const i32 d = ShotDamage(shot.m_typeId);
    // A shot without damage leaves here with its life and the enemy untouched. The capture beam
    // relies on this: its enemy has already been retired and reported to the score keeper by
    // Capture, and must not be destroyed a second time.
    if (d == 0) return;
    // The shot's life is the number of hits it has left, with -1 for no limit. At 2 it drops to 1
    // and the shot flies on; at 1 it drops to 0 and the cleared m_hittable ends the shot's inner
    // loop in the sweep. A life already at 0 is not counted down, which would turn it into the
    // endless -1.
    if (shot.m_life != 0 && shot.m_life != -1) {
        shot.m_life = WrapSub(shot.m_life, 1);
        if (shot.m_life == 0) shot.m_hittable = 0;
    }
    // With damage 3, an enemy at 4 is left with 1 and an enemy at 3 is destroyed. Hit points of -1
    // stay at -1 under shots, though the ram and the laser do lower them.
    if (!HitPointsAtMost(enemy, static_cast<u32>(d))) {
        if (enemy.m_life != -1) enemy.m_life = WrapSub(enemy.m_life, d);
        if (shot.m_typeId != kFinalWave) PlayAt(kSoundHit, enemy.m_x);
        return;
    }
    DestroyEnemy(enemy, shot.m_typeId);
    PlayAt(kSoundDestroyed, enemy.m_x);
}

void PlaceLock(CGameObject& sight, CEnemy& enemy) {
    CGameWorld& w = theWorld;
    SightWork s(sight);
    // The marker is made on the first lock alone; later locks on the same enemy add just flashes
    // and a laser.
    if (enemy.m_lockMarked == 0) {
        enemy.m_lockMarked = 1;
        const LockMarkerTarget target{enemy.Handle(), static_cast<u32>(s.m_ship)};
        w.m_effectList.Add(MakeSpawnRecord(enemy.m_x, enemy.m_y, kEffectLockMarker, &target));
    }
    constexpr POINT kFlashOffsets[] = {{4, 4}, {4, -4}, {-4, 4}, {-4, -4}};
    // Here x and y are offsets of 4 around the enemy, not positions; the enemy itself goes along
    // as a handle.
    for (const POINT& o : kFlashOffsets) {
        w.m_effectList.Add(MakeSpawnRecord(o.x, o.y, kEffectLockFlash, enemy.Handle()));
    }
    // The laser's record uses x for its index among the enemy's locks and y for the handle of the
    // sight. It must be built before m_lockCount goes up, so that the first laser gets index 0.
    w.m_effectList.Add(MakeSpawnRecord(static_cast<i32>(enemy.m_lockCount),
                                       static_cast<i32>(sight.Handle()), kEffectLockOnLaser,
                                       enemy.Handle()));
    enemy.m_lockCount += 1;
    // A sight resting on the enemy locks again 17 frames later, not 16: a lock in frame 100 blocks
    // through frame 116 and the next one falls in 117.
    enemy.m_lockBlockedUntil = w.m_frameCount + 16;
    w.m_liveLasers += 1;
    w.m_lasersPending += 1;
    PlayAt(kSoundLock, enemy.m_x);
    // For character 3 the cleared m_hittable breaks the sweep's inner loop, so this sight locks
    // one enemy and then waits. For other characters the sweep goes on and can lock several
    // enemies in one frame.
    if (w.m_options.GetField(kOptCharacter) == 3) {
        sight.m_hittable = 0;
        s.m_sightWait = 4;
    }
}

void Capture(CGameObject& beam, CEnemy& enemy) {
    CGameWorld& w = theWorld;
    const u16 kinds = w.m_score.GetCaptureKinds(enemy.m_typeId);
    // No capture kinds means the enemy cannot be taken: it keeps its life and the ship its state,
    // but the caller still spends the beam.
    if (kinds == 0) {
        AddDebris(beam.m_x, beam.m_y, 40, 0);
        return;
    }
    const u32 shipHandle = static_cast<u32>(BeamWork(beam).m_ship);
    // If the ship's handle no longer resolves, the state change is skipped, yet the enemy is still
    // taken and scored.
    if (CGameObject* ship = ResolveObjectIn(shipHandle, kListPlayer)) {
        // The low four bits of the kinds choose the shield: 0x18 would give it, 3 would not unless
        // the option is on.
        const bool shielded = (kinds & 15) == 8 || w.m_options.Test(kOptCaptureShield);
        ShipWork(*ship).m_captureState = shielded ? kCaptureShielded : kCaptureHolding;
    }
    // The record's x and y carry the enemy's handle and its capture kinds here, not a position.
    w.m_playerList.Add(
        MakeSpawnRecord(static_cast<i32>(enemy.Handle()), kinds, kCapturedEnemy, shipHandle));
    // The enemy is retired by hand and not through DestroyEnemy, because a capture shows no
    // explosion. The score keeper is told here for the same reason.
    enemy.m_life = 0;
    enemy.m_hittable = 0;
    w.m_score.OnEnemyDestroyed(enemy.m_typeId, kCaptureBeam, enemy.m_x, enemy.m_y);
    PlayAt(kSoundCapture, enemy.m_x);
    // SetTo also writes 0, so the flag speaks of the latest capture and a later ordinary one
    // clears it.
    w.m_progress.SetTo(kProgSpecialCapture,
                       enemy.m_typeId == kSpecialCaptive && w.m_script.Sequence() == 0 ? 1 : 0);
}

void SwapGun(CGameObject& ship, TypeId gun) {
    ShipWork s(ship);
    // The old gun is just marked dead and stays linked, since this can run inside a sweep of the
    // player list.
    if (CGameObject* old = ResolveObjectIn(static_cast<u32>(s.m_gun), kListPlayer)) old->m_life = 0;
    CGameObject* fresh = theWorld.m_playerList.Add(MakeSpawnRecord(0, 0, gun, ship.Handle()));
    // A failed Add leaves 0 in m_gun, so the handle of the dead gun is not kept.
    s.m_gun = fresh != nullptr ? static_cast<i32>(fresh->Handle()) : 0;
}

void PowerUp(CGameObject& ship) {
    ShipWork s(ship);
    s.m_powerClock = -240;
    // This overwrites the 60 frames that CollectItem has just set, which works because CollectItem
    // sets them before its switch.
    if (theWorld.m_options.GetField(kOptCharacter) == 2) s.m_flashFrames = 120;
}

void CollectItem(CGameObject& ship, CGameObject& item) {
    CGameWorld& w = theWorld;
    ShipWork s(ship);
    // The sum is made in unsigned 16 bits and wraps: 0x7fff plus 2 is 0x8001, read back as -32767.
    w.m_level = static_cast<i16>(static_cast<u16>(w.m_level) + 2u);
    s.m_flashFrames = 60;
    switch (item.m_typeId) {
        case 0x32000002:
            s.m_shipFlags |= static_cast<i32>(kShipSpeedItem);
            // The speed flag is set before this call, and the current locking state is handed over
            // so that the pick-up does not change it.
            SetShipCursorMode(ship, (s.m_shipFlags & static_cast<i32>(kShipLocking)) != 0, false);
            break;
        case 0x32000003:
            w.m_lives.AddLife(ship.m_x, ship.m_y);
            break;
        case 0x32000004:
            PowerUp(ship);
            w.m_score.AddKun(ship.m_x, ship.m_y);
            break;
        case 0x32000005:
            PowerUp(ship);
            w.m_score.AddShou(ship.m_x, ship.m_y);
            break;
        case 0x32000006:
            SwapGun(ship, kGun2);
            break;
        case 0x32000007:
            SwapGun(ship, kGun3);
            break;
        case 0x32000008:
            PowerUp(ship);
            w.m_score.AddShouFullGauge(ship.m_x, ship.m_y);
            break;
        case 0x32000009:
            w.m_playerList.Add(MakeSpawnRecord(ship.m_x, ship.m_y, kBarrier, ship.Handle()));
            break;
        // An item without a case, such as 0x32000001, still gives the level, the flash frames and
        // the sound.
        default:
            break;
    }
    item.m_life = 0;
    PlayAt(kSoundItem, w.m_playerX);
    item.m_hittable = 0;
}

void MeetBullet(CGameObject& unit, CGameObject& shot) {
    CGameWorld& w = theWorld;
    const bool isShip = unit.m_typeId == kShip;
    const bool barrier = w.m_progress.Test(kProgBarrier);
    // The barrier matters for bullets and chains only; body hits do not ask for it. The bullet's
    // own fate below does not depend on whether the ship was harmed, so a flashing ship still uses
    // up a plain bullet.
    if (isShip && ShipExposed(unit) && !barrier) HarmShip(unit);

    bool consumed = true;
    switch (OutcomeOf(shot.m_typeId)) {
        case Outcome::kAlongVelocity:
            // The first two work words hold the shot's velocity in units of 1/128: 1280 becomes 10
            // and -640 becomes -5.
            AddDebris(shot.m_x, shot.m_y, shot.m_work[0] >> 7, shot.m_work[1] >> 7);
            break;
        case Outcome::kConsumed:
            break;
        case Outcome::kConsumedRandom:
            AddRandomDebris(shot.m_x, shot.m_y);
            break;
        case Outcome::kPassesRandom:
            consumed = false;
            AddRandomDebris(shot.m_x, shot.m_y);
            break;
        case Outcome::kRing:
            // The ring ends only on a ship without the barrier. Otherwise its life is set back to
            // 1, it stays hittable, and the sweep goes on to the next unit.
            consumed = isShip && !barrier;
            if (!consumed) shot.m_life = 1;
            break;
    }
    if (consumed) {
        shot.m_life = 0;
        shot.m_hittable = 0;
    }
}

// The walk of one sweep: the next link is read after the handlers, and nothing leaves the list
// while it runs.
class SweepGuard {
  public:
    explicit SweepGuard(const CObjectList& list) : m_list(list), m_count(list.Count()) {}
    // Handlers may add objects, so the count may grow but not fall. With NDEBUG the assert is
    // compiled out and nothing is checked.
    ~SweepGuard() { assert(m_list.Count() >= m_count && "an object was unlinked in a sweep"); }

  private:
    const CObjectList& m_list;
    i32 m_count;
};

}  // namespace

void DestroyEnemy(CEnemy& enemy, TypeId killer) {
    CGameWorld& w = theWorld;
    // The size must be exactly 48: an enemy of 47 gets the plain explosion, and so do the kinds in
    // kOwnDeath. The enemy stays linked with its position intact, which lets callers use m_x for
    // the sound afterwards.
    if (enemy.m_size == kBurstSize && !IsOneOf(enemy.m_typeId, kOwnDeath)) {
        w.m_taskList.Add(MakeSpawnRecord(enemy.m_x, enemy.m_y, kTaskExplosionBurst,
                                         static_cast<u32>(kBurstSize)));
    } else {
        w.m_effectList.Add(MakeSpawnRecord(enemy.m_x, enemy.m_y, kEffectExplosion, 0u));
    }
    enemy.m_life = 0;
    enemy.m_hittable = 0;
    w.m_score.OnEnemyDestroyed(enemy.m_typeId, killer, enemy.m_x, enemy.m_y);
}

void CCollisionJudge::SweepPlayerSideVsEnemies(CObjectList* playerSide, CObjectList* enemies) {
    if (theWorld.m_progress.Test(kProgUntouchable)) return;
    const SweepGuard guardOuter(*enemies);
    const SweepGuard guardInner(*playerSide);
    for (CGameObject* e = enemies->Head(); e != nullptr; e = e->m_next) {
        CEnemy* enemy = static_cast<CEnemy*>(e);
        for (CGameObject* unit = playerSide->Head(); unit != nullptr; unit = unit->m_next) {
            // An enemy that the ram has just destroyed must not meet the units further down the
            // list.
            if (enemy->m_hittable == 0) break;
            if (unit->HitTest(enemy->m_x, enemy->m_y, enemy->m_size)) OnBodyHitsEnemy(unit, enemy);
        }
    }
}

void CCollisionJudge::SweepPlayerShotsVsEnemies(CObjectList* shots, CObjectList* enemies) {
    const bool untouchable = theWorld.m_progress.Test(kProgUntouchable);
    const SweepGuard guardOuter(*shots);
    const SweepGuard guardInner(*enemies);
    for (CGameObject* shot = shots->Head(); shot != nullptr; shot = shot->m_next) {
        if (untouchable && !ShotPassesUntouchable(shot->m_typeId)) continue;
        for (CGameObject* e = enemies->Head(); e != nullptr; e = e->m_next) {
            // A shot with one hit left therefore strikes the first enemy in list order, not the
            // nearest.
            if (shot->m_hittable == 0) break;
            if (e->HitTest(shot->m_x, shot->m_y, shot->m_size)) {
                OnShotHitsEnemy(shot, static_cast<CEnemy*>(e));
            }
        }
    }
}

void CCollisionJudge::SweepPlayerSideVsEnemyShots(CObjectList* playerSide,
                                                  CObjectList* enemyShots) {
    const SweepGuard guardOuter(*enemyShots);
    const SweepGuard guardInner(*playerSide);
    for (CGameObject* shot = enemyShots->Head(); shot != nullptr; shot = shot->m_next) {
        for (CGameObject* unit = playerSide->Head(); unit != nullptr; unit = unit->m_next) {
            // A bullet that passes stays hittable, so it can touch several units in one sweep and
            // draws debris for each.
            if (shot->m_hittable == 0) break;
            if (unit->HitTest(shot->m_x, shot->m_y, shot->m_size)) {
                OnEnemyShotHitsPlayerSide(unit, shot);
            }
        }
    }
}

void CCollisionJudge::OnBodyHitsEnemy(CGameObject* unit, CEnemy* enemy) {
    switch (unit->m_typeId) {
        case kShip:
            if (ShipExposed(*unit) && !IsOneOf(enemy->m_typeId, kHarmlessBodies)) HarmShip(*unit);
            break;
        case kCapturedEnemy: {
            // The ram draws vx first.
            const i32 vx = (NextRandom() & 31) - 15;
            const i32 vy = (NextRandom() & 31) - 15;
            AddDebris(enemy->m_x, enemy->m_y, vx, vy);
            // Hit points of 0 or 1 end here; any other value loses 1, so -1 becomes -2.
            if (HitPointsAtMost(*enemy, 1)) {
                DestroyEnemy(*enemy, kKillerRam);
                PlayAt(kSoundDestroyed, enemy->m_x);
            } else {
                enemy->m_life = WrapSub(enemy->m_life, 1);
                // The ram can hit in every frame of contact, so its sound is held to frames
                // divisible by 8.
                if ((theWorld.m_frameCount & 7u) == 0) PlayAt(kSoundHit, enemy->m_x);
            }
            break;
        }
        case kPracticeShip:
            unit->m_life = 0;
            break;
        default:
            break;
    }
}

void CCollisionJudge::OnShotHitsEnemy(CGameObject* shot, CEnemy* enemy) {
    CGameWorld& w = theWorld;
    // The sparks come before the handlers of the single kinds, so their random draws precede those
    // of the final wave.
    switch (shot->m_typeId & kShotSparkMask) {
        case kShotSparksAlong:
            AddDebris(shot->m_x, shot->m_y, shot->m_work[0] >> 7, shot->m_work[1] >> 7);
            break;
        case kShotSparksRandom:
            AddRandomDebris(shot->m_x, shot->m_y);
            break;
        default:
            break;
    }
    switch (shot->m_typeId) {
        case kSweepShot:
            // The bonus target ends itself at 0.
            shot->m_life = 0;
            enemy->m_life = WrapSub(enemy->m_life, 1);
            return;
        case kGunShotCurve:
        case kGunShotSplit:
            // A shot whose m_copyAge is not 0 makes no further copy, which keeps copies from
            // multiplying at each hit.
            if (ShotWork(*shot).m_copyAge == 0) {
                w.m_playerShotList.Add(MakeSpawnRecord(shot->m_x, shot->m_y, shot->m_typeId, 0u));
            }
            break;
        case kGunShotPierce:
            ShotWork(*shot).m_age = -3;
            break;
        case kPodBurstShot:
            // The index is the parameter that tells the pieces apart, since they share position
            // and kind.
            for (i32 k = 0; k < kBurstShotPieces; ++k) {
                w.m_playerShotList.Add(
                    MakeSpawnRecord(shot->m_x, shot->m_y, kBurstPiece, static_cast<u32>(k)));
            }
            break;
        case kFinalWave: {
            // The wave still deals its damage below, because ApplyShotDamage does not require a
            // living shot.
            if (enemy->m_typeId == kWaveStopper) shot->m_life = 0;
            // The draws are used as x, y, vy, vx. The place is off by -16 to 15 across and -32 to
            // 31 down; the speeds run from -15 to 16.
            const i32 r1 = NextRandom();
            const i32 r2 = NextRandom();
            const i32 r3 = NextRandom();
            const i32 r4 = NextRandom();
            AddDebris(WrapAdd(shot->m_x, (r1 & 31) - 16), WrapAdd(shot->m_y, (r2 & 63) - 32),
                      (r4 & 31) - 15, (r3 & 31) - 15);
            break;
        }
        case kLockOnSight:
            if (enemy->LockCapacity() != 0) PlaceLock(*shot, *enemy);
            break;
        case kCaptureBeam:
            Capture(*shot, *enemy);
            shot->m_life = 0;
            shot->m_hittable = 0;
            break;
        default:
            break;
    }
    ApplyShotDamage(*shot, *enemy);
}

void CCollisionJudge::OnEnemyShotHitsPlayerSide(CGameObject* unit, CGameObject* enemyShot) {
    switch (enemyShot->m_typeId & kGroupMask) {
        case kGroupItem:
            // Only the ship collects; the item stays for any other unit.
            if (unit->m_typeId == kShip) CollectItem(*unit, *enemyShot);
            break;
        case kGroupBullet:
        case kGroupChain:
            MeetBullet(*unit, *enemyShot);
            break;
        default:
            // Objects of other groups do nothing to the unit; one that is already dead is just
            // taken out of further tests.
            if (enemyShot->m_life == 0) enemyShot->m_hittable = 0;
            break;
    }
}

void CCollisionJudge::OnLaserHitsEnemy(CGameObject* laser, CEnemy* enemy) {
    TraceCall("judge.OnLaserHitsEnemy");
    CGameWorld& w = theWorld;
    if (laser->m_typeId == kEffectLockOnLaser) {
        // A count already cleared (the laser's ship was lost while it flew) stays at 0.
        if (enemy->m_lockCount != 0) enemy->m_lockCount -= 1;
        // The count goes up before it is reported, so the first hit after a reset to 0 is reported
        // as 1. The score keeper gets the low 16 bits.
        w.m_laserHits += 1;
        w.m_score.OnLaserHit(static_cast<u16>(w.m_laserHits));
    }
    // A laser with life 1 drops to 0 and keeps m_hittable; a further call, finding 0, clears it.
    if (laser->m_life != 0) {
        laser->m_life = WrapSub(laser->m_life, 1);
    } else {
        laser->m_hittable = 0;
    }
    const i32 d = ShotDamage(laser->m_typeId);
    // With damage 64, an enemy at 64 is destroyed and one at 65 is left with 1. There is no
    // exception for -1 as in ApplyShotDamage: it becomes -65.
    if (HitPointsAtMost(*enemy, static_cast<u32>(d))) {
        DestroyEnemy(*enemy, laser->m_typeId);
        PlayAt(kSoundLaserKill, enemy->m_x);
    } else {
        enemy->m_life = WrapSub(enemy->m_life, d);
        PlayAt(kSoundLaserHit, enemy->m_x);
    }
}

// The order shows in the result: an enemy rammed to death in the first sweep no longer counts as
// hittable in the second, and a captured enemy added to the player list in the second is already
// there when the third walks it.
void RunPlaySweeps() {
    CGameWorld& w = theWorld;
    CCollisionJudge::SweepPlayerSideVsEnemies(&w.m_playerList, &w.m_enemyList);
    CCollisionJudge::SweepPlayerShotsVsEnemies(&w.m_playerShotList, &w.m_enemyList);
    CCollisionJudge::SweepPlayerSideVsEnemyShots(&w.m_playerList, &w.m_enemyShotList);
}
