#pragma once
// Family 0x25: the enemies of the third stage. Six small kinds that
// materialise in place through a column of seven cells before they act, a
// dart carrier, the pod-ring boss with its ring of up to seven pods, and the
// tumbling bomb the pods throw. The family's ordinary bullet is 0x31000006,
// its second bullet 0x31000008.
//
// Units where a kind keeps fractions: quarter pixels (warp-in fliers, lunger,
// a pod's own moves), half pixels (dashers), 1/8 pixel (the rolling ring's
// centre), 1/16 pixel (bomb), 1/256 pixel (dart), 1/64 pixel (the boss's
// swing).
#include "enemies/enemy_list.h"
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

inline constexpr TypeId kEnemyWarpLeaver =
    0x25000001;  // param: x speed low i16, y speed high (1/4 px)
inline constexpr TypeId kEnemyWarpArriver = 0x25000002;  // param: as the leaver
inline constexpr TypeId kEnemyLunger = 0x25000003;       // param: fires when not 0
inline constexpr TypeId kEnemyBlinkTurret = 0x25000004;
inline constexpr TypeId kEnemyDart = 0x25000005;
inline constexpr TypeId kEnemyGhostDasher = 0x25000006;  // param: frames to wait
inline constexpr TypeId kEnemyWarpDasher = 0x25000007;   // param: frames to wait
inline constexpr TypeId kEnemyDartCarrier = 0x25000008;
inline constexpr TypeId kEnemyPodRingBoss = 0x25000009;
inline constexpr TypeId kEnemyRingPod = 0x2500000a;       // param: const RingPodParam*
inline constexpr TypeId kEnemyTumblingBomb = 0x2500000b;  // param: mirror flag

// Row k - 1 describes kind k.
extern const EnemyKindRow kEnemyKinds25[11];

// Frames each wave pattern (boss states 3 to 9) lasts.
inline constexpr i32 kPodWaveFrames[7] = {370, 300, 640, 480, 480, 400, 390};

// The record a pod's param points to; the set-up copies it.
struct RingPodParam {
    u32 boss = 0;   // the boss's handle
    i32 index = 0;  // place on the ring, 0..6
};

// Words of the pod-ring boss.
namespace ringboss {
inline constexpr int kState = 0;
inline constexpr int kFrames = 1;  // frames in the current state
inline constexpr int kMirror = 2;  // the wave's mirror flag (0 or 0x100)
inline constexpr int kSwing = 3;   // speed in the signed low half, offset in the high (1/64 px)
inline constexpr int kWaves = 4;   // waves started
inline constexpr int kPods = 5;  // weakness threshold in the low 16 bits, lost pods in bits 16..22
inline constexpr u32 kLostPods = 0x7f0000;
inline constexpr i32 kStartThreshold = 6000;
inline constexpr i32 kThresholdStep = 1200;
}  // namespace ringboss

// Words of a ring pod.
namespace ringpod {
inline constexpr int kBoss = 0;
inline constexpr int kIndex = 1;
// 2..5: the pattern's own words.
}  // namespace ringpod

// Chooses the routine by the whole TypeId: any id of the family other than
// 0x25000001..0x2500000b gets none and ends on its first update.
void InitEnemyFamily25(CEnemy& e, const SpawnRecord& record);

// The appearing and leaving step of kinds 01 to 07: the sprite's source
// moves 48 pixels up (dy -48) or down (dy 48).
void WarpStep(CEnemy& e, i32 dy);

bool UpdateWarpFlier(CEnemy* e);
bool UpdateLunger(CEnemy* e);
bool UpdateBlinkTurret(CEnemy* e);
bool UpdateDart(CEnemy* e);
bool UpdateWarpDasher(CEnemy* e);
bool UpdateDartCarrier(CEnemy* e);
bool UpdateTumblingBomb(CEnemy* e);
bool UpdatePodRingBoss(CEnemy* e);
bool UpdateRingPod(CEnemy* e);
// Puts a pod on the turning ring about the boss: pod i at the boss's frame
// count f stands at angle (13i - f + 8) x 4 degrees; ry is 120 or -120.
void PlaceOnPodRing(CEnemy& pod, const CEnemy& boss, i32 ry);
