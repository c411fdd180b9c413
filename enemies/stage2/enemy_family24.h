#pragma once
// Family 0x24: the enemies of the second stage. Small fliers, spring
// orbiters, a hopper, a swooper and a pursuer, two chains that spawn their
// own next link, an indestructible arc of flame pieces laid by an unseen
// head, and the wagons that travel in a train of four behind a controller.
#include "enemies/enemy_list.h"
#include "engine/base/types.h"
#include "flow/tasks/stage_controllers.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CEnemy;

inline constexpr TypeId kEnemySwingingFlier = 0x24000001;      // param: fire phase 1, -1 or 0
inline constexpr TypeId kEnemySlowSwingingFlier = 0x24000002;  // param: fires when non-zero
inline constexpr TypeId kEnemyFlameArc = 0x24000003;           // param: 0 the head, else a piece
inline constexpr TypeId kEnemyRiser = 0x24000004;
inline constexpr TypeId kEnemySpringOrbiterA = 0x24000005;  // param: fires when non-zero
inline constexpr TypeId kEnemySpringOrbiterB = 0x24000006;  // param: fires when non-zero
inline constexpr TypeId kEnemyWeavingClimber = 0x24000007;
inline constexpr TypeId kEnemyFastFlier = 0x24000008;
inline constexpr TypeId kEnemyFallingChain = 0x24000009;    // param: links still to come
inline constexpr TypeId kEnemyBrakingGunship = 0x2400000a;  // param: fires when non-zero
inline constexpr TypeId kEnemyTurretShip = 0x2400000b;
inline constexpr TypeId kEnemyRisingChain = 0x2400000c;  // param: links still to come
inline constexpr TypeId kEnemyHopper = 0x2400000d;
inline constexpr TypeId kEnemyDrifter = 0x2400000e;  // param: x speed low half, y speed high (i16)
inline constexpr TypeId kEnemySwooper = 0x2400000f;
inline constexpr TypeId kEnemyPursuer = 0x24000010;
// kEnemyWagon (0x24000011, param: const WagonLink*) comes with the controllers.

// Row k - 1 describes kind k.
extern const EnemyKindRow kEnemyKinds24[17];

// Work words of a wagon.
namespace wagon {
inline constexpr int kClock = 0;
inline constexpr int kLeader = 1;      // handle of the wagon ahead (0: none)
inline constexpr int kController = 2;  // handle of the task that made the train
inline constexpr int kWobble = 3;
}  // namespace wagon

// Chooses the routine by the whole TypeId: any id of the family other than
// 0x24000001..0x24000011 gets none and ends on its first update.
void InitEnemyFamily24(CEnemy& e, const SpawnRecord& record);

bool UpdateSwingingFlier(CEnemy* e);
bool UpdateSlowSwingingFlier(CEnemy* e);
bool UpdateFlameArc(CEnemy* e);
bool UpdateRiser(CEnemy* e);
bool UpdateSpringOrbiterA(CEnemy* e);
bool UpdateSpringOrbiterB(CEnemy* e);
bool UpdateWeavingClimber(CEnemy* e);
bool UpdateFastFlier(CEnemy* e);
bool UpdateFallingChain(CEnemy* e);
bool UpdateBrakingGunship(CEnemy* e);
bool UpdateTurretShip(CEnemy* e);
bool UpdateRisingChain(CEnemy* e);
bool UpdateHopper(CEnemy* e);
bool UpdateDrifter(CEnemy* e);
bool UpdateSwooper(CEnemy* e);
bool UpdatePursuer(CEnemy* e);
bool UpdateWagon(CEnemy* e);
