#pragma once
// Family 0x27: the enemies of the fifth stage. Fliers that loop, swing and
// turn, three large gunships, the circling unit of a formation controller, an
// escort, a large carrier that breaks up into medals, the scripted large enemy
// that flies one of three timelines six times over, and the rising wreck that
// most kinds leave behind when they are destroyed.
//
// Units where a kind keeps fractions: 1/4 pixel (braking gunner, stepper,
// crossing gunship), 1/8 pixel (looper's x, return swinger, cruiser, rammer),
// 1/16 pixel (hovering gunship, circling unit, escort, carrier), 1/32 pixel
// (the wreck's height). Angles are in tenths of a degree.
#include "enemies/enemy_list.h"
#include "engine/base/types.h"
#include "flow/tasks/stage_controllers.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

inline constexpr TypeId kEnemyLoopingFlier = 0x27000001;     // param: unused
inline constexpr TypeId kEnemyBandTurner = 0x27000002;       // param: fires when not 0
inline constexpr TypeId kEnemyBrakingGunner = 0x27000003;    // param: shots to fire
inline constexpr TypeId kEnemyHoveringGunship = 0x27000004;  // param: the height it hovers about
inline constexpr TypeId kEnemyReturnSwinger = 0x27000005;    // param: fires when not 0
inline constexpr TypeId kEnemyVerticalStepper = 0x27000006;
inline constexpr TypeId kEnemyLeftCruiser = 0x27000007;    // param: one shot when not 0
inline constexpr TypeId kEnemyUTurner = 0x27000008;        // param: fires when not 0
inline constexpr TypeId kEnemyCurvingGunner = 0x27000009;  // param: shots to fire
// kEnemyFormationChild (0x2700000a, param: the controller's handle) comes
// with the controllers: the circling unit.
inline constexpr TypeId kEnemyTimelineEscort = 0x2700000b;
inline constexpr TypeId kEnemySpiralGunship = 0x2700000c;    // param: direction flag
inline constexpr TypeId kEnemyCrossingGunship = 0x2700000d;  // param: passes left
inline constexpr TypeId kEnemyRammerFile = 0x2700000e;       // param: copies to release
inline constexpr TypeId kEnemyItemDropBoss = 0x2700000f;
inline constexpr TypeId kEnemyTimelineBoss = 0x27000010;  // param: timeline (% 3), loops done (/ 3)
inline constexpr TypeId kEnemyRisingWreck = 0x27000011;   // param: the destroyed enemy's handle

// Row k - 1 describes kind k.
extern const EnemyKindRow kEnemyKinds27[17];

// Work words of the circling unit.
namespace circling {
inline constexpr int kClock = 0;
inline constexpr int kController = 1;  // handle of the task that spawned it
inline constexpr int kHeading = 2;     // in steps of 3 degrees
inline constexpr int kX16 = 3;
inline constexpr int kY16 = 4;
inline constexpr int kTurnRate = 5;
// The controller's words it reads and counts on.
inline constexpr int kParentHeadingStep = 1;
inline constexpr int kParentKills = 2;
inline constexpr int kParentDepartures = 4;
}  // namespace circling

// Work words of the timeline enemy (all in pixels).
namespace timeline {
inline constexpr int kClock = 0;
inline constexpr int kVx = 1;
inline constexpr int kVy = 2;
inline constexpr int kAx = 3;
inline constexpr int kAy = 4;
inline constexpr int kLoops = 5;  // loops done; odd ones are mirrored
inline constexpr i32 kLoopFrames = 1485;
inline constexpr i32 kLastLoop = 6;
}  // namespace timeline

// Chooses the routine by the whole TypeId: any id of the family other than
// 0x27000001..0x27000011 gets none and ends on its first update.
void InitEnemyFamily27(CEnemy& e, const SpawnRecord& record);

// The wreck step of the kinds that leave one: destroyed (m_life 0), the
// enemy adds a rising wreck at its position with its own handle as param.
void LeaveWreck(CEnemy* e);

bool UpdateLoopingFlier(CEnemy* e);
bool UpdateBandTurner(CEnemy* e);
bool UpdateBrakingGunner(CEnemy* e);
bool UpdateHoveringGunship(CEnemy* e);
bool UpdateReturnSwinger(CEnemy* e);
bool UpdateVerticalStepper(CEnemy* e);
bool UpdateLeftCruiser(CEnemy* e);
bool UpdateUTurner(CEnemy* e);
bool UpdateCurvingGunner(CEnemy* e);
bool UpdateCirclingUnit(CEnemy* e);
bool UpdateTimelineEscort(CEnemy* e);
bool UpdateSpiralGunship(CEnemy* e);
bool UpdateCrossingGunship(CEnemy* e);
bool UpdateRammerFile(CEnemy* e);
bool UpdateItemDropBoss(CEnemy* e);
bool UpdateRisingWreck(CEnemy* e);

// The timeline enemy (timeline_boss.cpp): one routine per timeline.
bool UpdateTimelineBossA(CEnemy* e);
bool UpdateTimelineBossB(CEnemy* e);
bool UpdateTimelineBossC(CEnemy* e);
// Adds the escort of timeline n (0 to 2) for the enemy's loop.
void SpawnTimelineEscort(const CEnemy* e, i32 n);
// Adds a warning marker at (x, y), mirrored through the screen centre in odd loops.
void ShowTimelineWarning(const CEnemy* e, i32 x, i32 y);
