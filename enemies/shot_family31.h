#pragma once
// The enemy bullets (group 0x31) and what their spawn records carry.
//
// Velocities of aimed bullets are in 1/256 pixel a frame and come by pointer
// to a pair {vx, vy}, copied at construction. Positions kept in work words
// are fixed-point, per kind: 1/256 pixel for straight, streak, spinning and
// bouncing bullets, 1/16 for scatter, growing and beam heads, 1/8 for the
// spiral head's circle, 1/4 for walls and lances, 1/2 for the circling head.
// References to other objects are handles.
#include "engine/base/types.h"
#include "flow/overlays/overlay_family5a.h"
#include "world/effects/effect_family4a.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CEnemyShot;
class CGameObject;

inline constexpr TypeId kBulletStraight = 0x31000001;  // param: const POINT* velocity
inline constexpr TypeId kBulletStreak = 0x31000003;    // param: const POINT* velocity
inline constexpr TypeId kBulletAfterimage = 0x31000004;
inline constexpr TypeId kBulletMine = 0x31000005;           // param: 0 the layer, else a mine
inline constexpr TypeId kBulletStraightLarge = 0x31000006;  // param: const POINT* velocity
inline constexpr TypeId kBulletCharging = 0x31000008;
inline constexpr TypeId kBulletChargeGlow = 0x31000009;
inline constexpr TypeId kBulletStraightStage5 = 0x3100000a;  // param: const POINT* velocity
inline constexpr TypeId kBulletWave = 0x3100000c;            // param: vertical swing (signed)
inline constexpr TypeId kBulletScatter = 0x3100000d;
inline constexpr TypeId kBulletSeeker = 0x3100000e;  // param: target handle
inline constexpr TypeId kBulletSeekerTrail = 0x3100000f;
inline constexpr TypeId kBulletSpiralHead = 0x31000010;  // param: start of the clock
inline constexpr TypeId kBulletSpiralTrail = 0x31000011;
inline constexpr TypeId kBulletGrowing = 0x31000012;    // param: direction (tenths)
inline constexpr TypeId kBulletWallLayer = 0x31000013;  // param: vertical step (1/4 px)
inline constexpr TypeId kBulletWallPiece = 0x31000014;
inline constexpr TypeId kBulletCirclingHead = 0x31000015;  // param: const CirclingStart*
inline constexpr TypeId kBulletCirclingTrail = 0x31000016;
inline constexpr TypeId kBulletLance = 0x31000017;
inline constexpr TypeId kBulletLanceTrail = 0x31000018;
inline constexpr TypeId kBulletSpinning = 0x31000019;       // param: const POINT* velocity
inline constexpr TypeId kBulletBeamHead = 0x3100001b;       // param: const POINT* direction or 0
inline constexpr TypeId kBulletBeamSegment = 0x3100001c;    // param: segment number
inline constexpr TypeId kBulletRing = 0x3100001d;           // param: phase | 0x10000 flag
inline constexpr TypeId kBulletStraightSmall = 0x3100001e;  // param: const POINT* velocity
inline constexpr TypeId kBulletBouncing = 0x3100001f;       // param: const POINT* velocity

// The ring bullet's flag: it leaves a spark when it is consumed under the barrier.
inline constexpr u32 kRingSparkFlag = 0x10000;

// The start of a circling head: velocity in 1/2 pixel a frame and the way it turns.
struct CirclingStart {
    i32 vx = 0;
    i32 vy = 0;
    i32 mode = 0;
};

// The dots and sparks the bullets leave: effects kEffectShotSpark and
// kEffectTumblingDebris (effect_family4a.h), overlays kOverlaySparkFrames and
// kOverlayFlyingSparkFrames (overlay_family5a.h).

// The set-up of group 0x31 by the whole TypeId; a kind without a set-up
// (0x31000002, 07, 0b, 1a and the rest) keeps the base routine and ends at once.
void InitEnemyShotFamily31(CEnemyShot& e, const SpawnRecord& record);

bool UpdateStraightBullet(CGameObject* self);
bool UpdateStraightBulletLarge(CGameObject* self);
bool UpdateStreakBullet(CGameObject* self);
bool UpdateBulletAfterimage(CGameObject* self);
bool UpdateMineTrail(CGameObject* self);
bool UpdateChargingBullet(CGameObject* self);
bool UpdateChargeGlow(CGameObject* self);
bool UpdateWaveBullet(CGameObject* self);
bool UpdateScatterBullet(CGameObject* self);
bool UpdateSeekerBullet(CGameObject* self);
bool UpdateSeekerTrail(CGameObject* self);
bool UpdateSpiralHead(CGameObject* self);
bool UpdateSpiralTrail(CGameObject* self);
bool UpdateGrowingBullet(CGameObject* self);
bool UpdateWallLayer(CGameObject* self);
bool UpdateWallPiece(CGameObject* self);
bool UpdateCirclingHead(CGameObject* self);
bool UpdateCirclingTrail(CGameObject* self);
bool UpdateLanceBullet(CGameObject* self);
bool UpdateLanceTrail(CGameObject* self);
bool UpdateSpinningBullet(CGameObject* self);
bool UpdateBeamHead(CGameObject* self);
bool UpdateBeamSegment(CGameObject* self);
bool UpdateRingBullet(CGameObject* self);
bool UpdateBouncingBullet(CGameObject* self);
