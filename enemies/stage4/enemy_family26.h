#pragma once
// Family 0x26: the enemies of the fourth stage. Bouncers, a stalker, swingers
// and divers, three releasers that put out a file of copies, a swarm of 32
// around a mother ship, two indestructible snake formations that only lasers
// and rams wear down, a laser-shy sprayer and several gunships.
//
// Every kind is 48 pixels square (radius 24) and animates through four cells
// stacked in its sheet column (AdvanceCellCycle). Units where a kind keeps
// fractions: 1/16 pixel (swerver x), 1/8 pixel (swerver y, boomerang,
// pendulum, swinger, braking sniper), 1/4 pixel (diver), 1/64 pixel (slow
// drifter). Snake segments and swarm members refer to their head or mother
// by handle.
#include "enemies/enemy_list.h"
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CEnemy;

inline constexpr TypeId kEnemyBoxBouncer = 0x26000001;
inline constexpr TypeId kEnemyStalker = 0x26000002;
inline constexpr TypeId kEnemySwerver = 0x26000003;
inline constexpr TypeId kEnemyLaserShySprayer = 0x26000004;
inline constexpr TypeId kEnemyLissajousSnake = 0x26000005;  // param: 0 the head, else its handle
inline constexpr TypeId kEnemySineSnake = 0x26000006;       // param: 0 the head, else its handle
inline constexpr TypeId kEnemyBoomerang = 0x26000007;
inline constexpr TypeId kEnemySwarmMother = 0x26000008;
inline constexpr TypeId kEnemyHoppingGunner = 0x26000009;
// kEnemyColumn (0x2600000a, the riser from below) comes with the controllers.
inline constexpr TypeId kEnemyHeightFollower = 0x2600000b;
inline constexpr TypeId kEnemyLapRunner = 0x2600000c;  // param: enemies in the file (0: one)
inline constexpr TypeId kEnemyPlainFlier = 0x2600000d;
inline constexpr TypeId kEnemyDiver = 0x2600000e;    // param: enemies in the file (0: one)
inline constexpr TypeId kEnemySwinger = 0x2600000f;  // param: enemies in the file (0: one)
inline constexpr TypeId kEnemyTurner = 0x26000010;
inline constexpr TypeId kEnemyFiveWayGunshipLeft = 0x26000011;
inline constexpr TypeId kEnemyFiveWayGunshipRight = 0x26000012;
inline constexpr TypeId kEnemyPendulum = 0x26000013;
inline constexpr TypeId kEnemyRingBomber = 0x26000014;
inline constexpr TypeId kEnemySlowDrifter = 0x26000015;  // param: x speed, 1/64 px
inline constexpr TypeId kEnemyBrakingSniper = 0x26000016;
inline constexpr TypeId kEnemyVerticalGunship = 0x26000017;  // param: y speed
inline constexpr TypeId kEnemySwarmMember = 0x26000018;      // param: the mother's handle

// Row k - 1 describes kind k.
extern const EnemyKindRow kEnemyKinds26[24];

// Work words of a snake member (head or segment).
namespace snake26 {
inline constexpr int kHead = 0;  // the head's handle; 0 in the head itself
inline constexpr int kClock = 1;
inline constexpr int kHitsLeft = 2;  // used by the head
inline constexpr int kToSpawn = 3;   // segments still to add (Lissajous head)
inline constexpr i32 kSegments = 30;
inline constexpr i32 kHits = 20;
inline constexpr u32 kPoints = 30000;
}  // namespace snake26

// Work words of a swarm member.
namespace swarm26 {
inline constexpr int kAge = 0;
inline constexpr int kMother = 1;  // the mother's handle; 0 once it is gone
inline constexpr int kMembers = 32;
}  // namespace swarm26

// One step through the kind's four cells: 48 pixels down, or 144 up from
// the fourth cell of a block (tops 144, 336 and 528).
void AdvanceCellCycle(CEnemy& e);

// Chooses the routine by the whole TypeId: any id of the family other than
// 0x26000001..0x26000018 gets none and ends on its first update.
void InitEnemyFamily26(CEnemy& e, const SpawnRecord& record);

bool UpdateBoxBouncer(CEnemy* e);
bool UpdateStalker(CEnemy* e);
bool UpdateSwerver(CEnemy* e);
bool UpdateLaserShySprayer(CEnemy* e);
bool UpdateLissajousSnake(CEnemy* e);
bool UpdateSineSnake(CEnemy* e);
bool UpdateBoomerang(CEnemy* e);
bool UpdateSwarmMother(CEnemy* e);
bool UpdateHoppingGunner(CEnemy* e);
bool UpdateRiserFromBelow(CEnemy* e);
bool UpdateHeightFollower(CEnemy* e);
bool UpdateLapRunner(CEnemy* e);
bool UpdatePlainFlier(CEnemy* e);
bool UpdateDiver(CEnemy* e);
bool UpdateSwinger(CEnemy* e);
bool UpdateTurner(CEnemy* e);
bool UpdateFiveWayGunship(CEnemy* e);  // both five-way gunships
bool UpdatePendulum(CEnemy* e);
bool UpdateRingBomber(CEnemy* e);
bool UpdateSlowDrifter(CEnemy* e);
bool UpdateBrakingSniper(CEnemy* e);
bool UpdateVerticalGunship(CEnemy* e);
bool UpdateSwarmMember(CEnemy* e);
