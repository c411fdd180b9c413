#pragma once
// Family 0x28: the enemies of the sixth stage. Eighteen swimmers that share
// one paddling step, the last of them a large cruiser on a fixed schedule;
// and the stage's two large enemies (stage6_bosses.cpp): the Lissajous boss,
// and the splitting boss with its copy, satellites, projectile form and
// drones.
//
// Units where a kind keeps fractions: 1/4 pixel (hopper, sinker, boomerang
// swimmer), 1/8 pixel (diver, wide swinger, cruiser, projectile, drones),
// 1/16 pixel (shuttle, leaper, pendulum, sniper, buddy pair, turning shooter,
// darting fish). Angles are in tenths of a degree.
#include "enemies/enemy_list.h"
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

inline constexpr TypeId kEnemyPaddler = 0x28000001;          // param: -speed fires, +speed silent
inline constexpr TypeId kEnemyDippingShuttle = 0x28000002;   // param: passes
inline constexpr TypeId kEnemyLeaper = 0x28000003;           // its position is its own
inline constexpr TypeId kEnemyPendulumSwimmer = 0x28000004;  // param: start of its fire clock
inline constexpr TypeId kEnemyMaskedShooter = 0x28000005;    // param: fire mask
inline constexpr TypeId kEnemyReturner = 0x28000006;         // param: x at which it fires
inline constexpr TypeId kEnemyDiagonalSniper = 0x28000007;
inline constexpr TypeId kEnemyBuddySwimmer = 0x28000008;  // param: 0 spawns its buddy, -1 alone
inline constexpr TypeId kEnemyLaneRunner = 0x28000009;
inline constexpr TypeId kEnemyDippingDiver = 0x2800000a;  // param: fires when not 0
inline constexpr TypeId kEnemySwimHopper = 0x2800000b;
inline constexpr TypeId kEnemyTurningShooter = 0x2800000c;  // param: shots
inline constexpr TypeId kEnemyVolleySinker = 0x2800000d;
inline constexpr TypeId kEnemyWideSwinger = 0x2800000e;       // param: fires when not 0
inline constexpr TypeId kEnemyRightwardSwimmer = 0x2800000f;  // param: fires when not 0
inline constexpr TypeId kEnemyBoomerangSwimmer = 0x28000010;
inline constexpr TypeId kEnemyDartingFish = 0x28000011;
inline constexpr TypeId kEnemySwimCruiser = 0x28000012;
inline constexpr TypeId kEnemyLissajousBoss = 0x28000013;
inline constexpr TypeId kEnemySplittingBoss = 0x28000014;
inline constexpr TypeId kEnemySplitterCopy = 0x28000015;        // param: the boss's handle
inline constexpr TypeId kEnemySplitterSatellite = 0x28000016;   // param: the boss's handle
inline constexpr TypeId kEnemySplitterProjectile = 0x28000017;  // never spawned
inline constexpr TypeId kEnemySplitterDrone = 0x28000018;  // param: frames / 16 before it dashes

// Row k - 1 describes kind k; row 0x17 is empty.
extern const EnemyKindRow kEnemyKinds28[24];

// Work words of the Lissajous boss.
namespace lissajous {
inline constexpr int kBlink = 0;
inline constexpr int kState = 1;  // 0 entering, 1 to 7 attacks, 8 dying
inline constexpr int kPhase = 2;  // 0 to 299
inline constexpr int kFrames = 3;
inline constexpr int kPathFrames = 4;
inline constexpr int kDying = 8;
}  // namespace lissajous
// Frames of states 1 to 8 (-1: never ends).
extern const i32 kLissajousStateFrames[8];
// The speed factors of the ring of state 3 when bit 5 of its frame is set, and clear.
extern const i32 kLissajousRingFactorsSet[24];
extern const i32 kLissajousRingFactorsClear[24];

// Work words of the splitting boss and its copies.
namespace splitter {
inline constexpr int kGoalX = 0;
inline constexpr int kGoalY = 1;
inline constexpr int kFrame = 2;  // f, counted at the end of every frame
inline constexpr int kState = 3;
inline constexpr int kBudget = 4;  // high nibble: state 5 left; low nibble: state 7 left
inline constexpr int kAge = 5;
inline constexpr i32 kStartBudget = 53;
inline constexpr i32 kDeathState = 9;
// The projectile's words.
inline constexpr int kVx = 0;
inline constexpr int kVy = 1;
inline constexpr int kX8 = 2;
inline constexpr int kY8 = 3;
inline constexpr int kCopy = 4;
}  // namespace splitter

// Chooses the routine by the whole TypeId: any id of the family other than
// 0x28000001..0x28000016 and 0x28000018 gets none and ends on its first update.
void InitEnemyFamily28(CEnemy& e, const SpawnRecord& record);

// The paddling step of every swimmer: it bobs for n frames, then flaps its
// picture through the two cells above and back; n + 6 frames a cycle.
void SwimStep(CEnemy* e, i32 n, int shift, i32 step);

bool UpdatePaddler(CEnemy* e);
bool UpdateDippingShuttle(CEnemy* e);
bool UpdateLeaper(CEnemy* e);
bool UpdatePendulumSwimmer(CEnemy* e);
bool UpdateMaskedShooter(CEnemy* e);
bool UpdateReturner(CEnemy* e);
bool UpdateDiagonalSniper(CEnemy* e);
bool UpdateBuddySwimmer(CEnemy* e);
bool UpdateLaneRunner(CEnemy* e);
bool UpdateDippingDiver(CEnemy* e);
bool UpdateSwimHopper(CEnemy* e);
bool UpdateTurningShooter(CEnemy* e);
bool UpdateVolleySinker(CEnemy* e);
bool UpdateWideSwinger(CEnemy* e);
bool UpdateRightwardSwimmer(CEnemy* e);
bool UpdateBoomerangSwimmer(CEnemy* e);
bool UpdateDartingFish(CEnemy* e);
bool UpdateSwimCruiser(CEnemy* e);

// The large enemies (stage6_bosses.cpp).
bool UpdateLissajousBoss(CEnemy* e);
bool UpdateSplittingBoss(CEnemy* e);
bool UpdateSplitterSatellite(CEnemy* e);
bool UpdateSplitterProjectile(CEnemy* e);
bool UpdateSplitterDrone(CEnemy* e);
