#pragma once
// The common effects (family 0x41) that every part of the game spawns, and
// what their spawn records carry.
//
// Positions kept in work words are fixed-point: quarter pixels for debris and
// rings, eighth pixels for the pieces of a lost ship, 1/256 pixel for the
// distance a falling wreck has covered. References to other objects are
// handles (object_handles.h).
#include "engine/base/geometry.h"
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CEffect;
class CGameObject;

// Kinds of the family.
inline constexpr TypeId kEffectExplosion = 0x41000001;
inline constexpr TypeId kEffectDebris = 0x41000004;      // param: const POINT* velocity
inline constexpr TypeId kEffectLockFlash = 0x41000005;   // x, y: step; param: enemy handle
inline constexpr TypeId kEffectLockMarker = 0x41000006;  // param: const LockMarkerTarget*
inline constexpr TypeId kEffectLaserTrail = 0x41000008;  // param: first cell 0..3
inline constexpr TypeId kEffectCancelSpark = 0x4100000b;
inline constexpr TypeId kEffectScoreGlyph = 0x4100000c;     // param: glyph number
inline constexpr TypeId kEffectStillPiece = 0x4100000d;     // param: const StillPiece*
inline constexpr TypeId kEffectLostShipPiece = 0x4100000e;  // param: quarter 0..3
inline constexpr TypeId kEffectSmallSpark = 0x4100000f;
inline constexpr TypeId kEffectSmallFlash = 0x41000010;
inline constexpr TypeId kEffectRing = 0x41000011;         // param: const POINT* velocity or none
inline constexpr TypeId kEffectReplayStill = 0x41000012;  // param: const StillPiece*
inline constexpr TypeId kEffectReplayStillReload = 0x41000013;  // param: const StillPiece*
inline constexpr TypeId kEffectFallingWreck =
    0x41000014;  // x: acceleration; y: sound mode; param: object handle
inline constexpr TypeId kEffectShotTrail15 = 0x41000015;
inline constexpr TypeId kEffectShotTrail16 = 0x41000016;
inline constexpr TypeId kEffectShotTrail17 = 0x41000017;
inline constexpr TypeId kEffectShotTrail18 = 0x41000018;
inline constexpr TypeId kEffectShotTrail19 = 0x41000019;  // param: the shot's TypeId
// x: unused; y: the lock-on sight's handle; param: the target enemy's handle.
inline constexpr TypeId kEffectLockOnLaser = 0x41400507;

// States of a lock-on laser (m_work[3]).
inline constexpr i32 kLaserLocked = -1;
inline constexpr i32 kLaserReleased = 0;
inline constexpr i32 kLaserFlying = 1;

// Falling-wreck sound modes (the record's y).
inline constexpr i32 kWreckSilent = 0;
inline constexpr i32 kWreckExplosionSounds = 1;
inline constexpr i32 kWreckLastSound = 2;

// What the lock marker follows: the locked enemy and the ship of the sight
// that locked it (handles).
struct LockMarkerTarget {
    u32 enemy = 0;
    u32 ship = 0;
};

// One still picture: a source rectangle of a picture slot drawn at a point.
struct StillPiece {
    RECT source{};
    POINT destination{};
    i32 slot = 0;
};

// A record for a still-piece kind (kEffectStillPiece, kEffectReplayStill,
// kEffectReplayStillReload). The piece is copied by the set-up, so it need
// only live during the Add.
SpawnRecord MakeStillPieceRecord(TypeId kind, const StillPiece* piece);

// The set-up of family 0x41: routine, size, life, work words and sprite by
// kind. A kind without a set-up keeps the base routine and ends at once.
void InitEffectFamily41(CEffect& effect, const SpawnRecord& record);
// The laser's share of the world's laser counters, from the effect's destructor.
void ReleaseLaserAccounting(const CEffect& laser);

// The kinds' routines.
bool UpdateDebris(CGameObject* self);
bool UpdateLockFlash(CGameObject* self);
bool UpdateLockMarker(CGameObject* self);
bool UpdateLockOnLaser(CGameObject* self);
bool UpdateScorePopup(CGameObject* self);
bool UpdateMissSpiral(CGameObject* self);
bool UpdateExpandingRing(CGameObject* self);
bool UpdateFallingWreck(CGameObject* self);

// Plays an effect sound on the world's sound player (and notes it in the
// call trace as "sound <slot> <pan>").
void PlayEffectSound(int slot, i32 pan);
