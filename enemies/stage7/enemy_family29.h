#pragma once
// Family 0x29: the enemies of the seventh stage. Fliers that stop and swing
// or return, a mid boss with six firing parts, a warping turret, the enemy
// whose capture opens the fourth character, formation leaders and their
// followers, a circling enemy with its mirror partner, the pieces of the two
// rotating formations run by stage tasks, gunships, a shutter turret, a
// splitter and its faller, a shooter, a carrier launching waves, and the
// stage boss with its arm of indestructible segments and the darts they fire.
//
// Every reference to another object (the mid boss, a leader, a partner, a
// formation task, the arm boss) is a handle: one that no longer resolves
// counts as an object that is no longer alive and is never read. Records
// handed as params are copied at set-up; a plain number where a record is
// expected reads as a record of zeros. Darts' positions and velocities are
// in 1/256 pixel, the arm boss's position and velocity in quarter pixels.
#include "enemies/enemy_list.h"
#include "engine/base/types.h"
#include "flow/tasks/stage_controllers.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CEnemy;

inline constexpr TypeId kEnemySwingingEnemy = 0x29000001;   // param: stop line x
inline constexpr TypeId kEnemySixPartMidBoss = 0x29000002;  // param: leaves when not 0
inline constexpr TypeId kEnemyMidBossPart = 0x29000003;  // x, y: offset; param: the boss's handle
inline constexpr TypeId kEnemyStopAndReturn = 0x29000004;
inline constexpr TypeId kEnemyWarpTurret = 0x29000005;
inline constexpr TypeId kEnemyCaptureTarget = 0x29000006;
// 0x29000007..0x2900000b: a leader when x is 0 (param: layout << 8), else a
// follower (param: const FormationSlot*).
inline constexpr TypeId kEnemyFormationFirst = 0x29000007;
inline constexpr TypeId kEnemyFormationLast = 0x2900000b;
inline constexpr TypeId kEnemyCirclingEnemy = 0x2900000c;
inline constexpr TypeId kEnemyMirrorPartner = 0x2900000d;  // param: the partner's handle
inline constexpr TypeId kEnemyGunship = 0x2900000e;
// 0x2900000f kEnemyRingChild and 0x29000010 kEnemyGridChild come with the
// formation tasks (x, y: the piece's numbers; param: the task's handle).
inline constexpr TypeId kEnemyShutterTurret = 0x29000011;
inline constexpr TypeId kEnemySplitter = 0x29000012;  // param: y speed
inline constexpr TypeId kEnemyFaller = 0x29000013;
inline constexpr TypeId kEnemyShooter = 0x29000014;          // param: x speed
inline constexpr TypeId kEnemyWaveCarrier = 0x29000015;      // param: variant
inline constexpr TypeId kEnemyCarrierFollower = 0x29000016;  // param: const FormationSlot*
inline constexpr TypeId kEnemyRoamingGunship = 0x29000017;   // param: pattern
inline constexpr TypeId kEnemyArmBoss = 0x29000018;          // param: variant when not 0
inline constexpr TypeId kEnemyArmSegment = 0x29000019;       // param: const ArmPartRecord*
inline constexpr TypeId kEnemyMorphSegment = 0x2900001a;     // param: const ArmPartRecord*
inline constexpr TypeId kEnemySnakeHead = 0x2900001b;        // x, y: offset; param: boss
inline constexpr TypeId kEnemySweepBar = 0x2900001c;         // x: distance; param: boss
inline constexpr TypeId kEnemyReachArm = 0x2900001d;         // x, y: offset; param: boss
inline constexpr TypeId kEnemyCrusher = 0x2900001e;          // param: boss
inline constexpr TypeId kEnemyWhipSegment = 0x2900001f;      // param: const ArmPartRecord*
inline constexpr TypeId kEnemyFallingSegment =
    0x29000020;                                      // x, y: offset; param: const ArmPartRecord*
inline constexpr TypeId kEnemyArmDart = 0x29000021;  // param: const POINT* velocity
// What a part of the arm boss becomes once the boss is gone.
inline constexpr TypeId kEnemyBossDebris = 0x29000022;

// Row k - 1 describes kind k; the last row is all zero.
extern const EnemyKindRow kEnemyKinds29[34];

// What a leader or the carrier hands each follower it adds. The follower
// copies it at its set-up.
struct FormationSlot {
    i32 layout = 0;  // 1 to 7
    i32 offset = 0;  // start offset or member number
    u32 leader = 0;  // handle
};

// What the arm boss hands a part it adds; each kind reads its own fields.
// Arm segment: boss, offset, lifetime, tip. Morph segment: boss, offset
// (start), end, lifetime, tip. Whip segment: boss, offset, tip. Falling
// segment: boss, delay.
struct ArmPartRecord {
    u32 boss = 0;  // handle
    i32 x = 0;
    i32 y = 0;
    i32 endX = 0;
    i32 endY = 0;
    i32 lifetime = 0;
    i32 tip = 0;
    i32 delay = 0;
};

// Work words of the kinds that keep several.
namespace midboss29 {
inline constexpr int kClock = 0, kMove = 1, kMode = 2, kModeClock = 3, kLeaves = 4;
}
namespace follower29 {
inline constexpr int kLayout = 0, kOffset = 1, kLeader = 2, kClock = 3, kSpeedX = 4, kSpeedY = 5;
// The loop pattern keeps its state where the others keep their offset.
inline constexpr int kLoopState = 1;
}  // namespace follower29
namespace leader29 {
inline constexpr int kLayout = 0, kClock = 1, kSpeedX = 2, kLeave = 3;
}
namespace armboss29 {
// Bits 0-7 the phase, 8-14 the completed phases, 15 the variant.
inline constexpr int kPhaseWord = 0;
inline constexpr int kClock = 1;
inline constexpr int kX4 = 2, kY4 = 3, kSpeedX = 4, kSpeedY = 5;
inline constexpr i32 kVariantBit = 0x8000;
}  // namespace armboss29

// Applies the kind's row, then sets the routine and the words of kinds
// 0x29000001..0x29000021; any other id of the family keeps none and ends on
// its first update.
void InitEnemyFamily29(CEnemy& e, const SpawnRecord& record);
// The set-up of kinds 0x29000017..0x29000021 (after the row).
void InitArmBossKind(CEnemy& e, const SpawnRecord& record);

bool UpdateSwingingEnemy(CEnemy* e);
bool UpdateSixPartMidBoss(CEnemy* e);
bool UpdateMidBossPart(CEnemy* e);
bool UpdateStopAndReturn(CEnemy* e);
bool UpdateWarpTurret(CEnemy* e);
bool UpdateCaptureTarget(CEnemy* e);
bool UpdateFormationLeader(CEnemy* e);
bool UpdateFormationFollower(CEnemy* e);
bool UpdateCirclingEnemy(CEnemy* e);
bool UpdateMirrorPartner(CEnemy* e);
bool UpdateRingPiece(CEnemy* e);
bool UpdateGridPiece(CEnemy* e);
bool UpdateGunship(CEnemy* e);
bool UpdateShutterTurret(CEnemy* e);
bool UpdateSplitter(CEnemy* e);
bool UpdateFaller(CEnemy* e);
bool UpdateShooter(CEnemy* e);
bool UpdateWaveCarrier(CEnemy* e);

// The follower's steps.
void MoveFollower(CEnemy* e);
void FollowRowPattern(CEnemy* e);
void FollowUTurnPattern(CEnemy* e);
void FollowWedgePattern(CEnemy* e);
void FollowPincerPattern(CEnemy* e);
void FollowLoopPattern(CEnemy* e);
void FollowCrossPattern(CEnemy* e);

bool UpdateRoamingGunship(CEnemy* e);
bool UpdateArmBoss(CEnemy* e);
bool UpdateArmSegment(CEnemy* e);
bool UpdateMorphSegment(CEnemy* e);
bool UpdateSnakeHead(CEnemy* e);
bool UpdateSweepBar(CEnemy* e);
bool UpdateReachArm(CEnemy* e);
bool UpdateCrusher(CEnemy* e);
bool UpdateWhipSegment(CEnemy* e);
bool UpdateFallingSegment(CEnemy* e);
bool UpdateArmDart(CEnemy* e);
bool UpdateBossDebris(CEnemy* e);

// Six arm segments at the boss's upper arm, each with the lifetime; only the
// last has the tip.
void BuildArmBossArm(const CEnemy& boss, i32 lifetime);
// A dart from (fromX, fromY) toward (x, y), its speed rolled from value as
// the enemy's fire rule rolls it; nothing when the velocity comes out (0, 0).
void FireDartAt(CEnemy& shooter, i32 fromX, i32 fromY, i32 x, i32 y, i32 value);
