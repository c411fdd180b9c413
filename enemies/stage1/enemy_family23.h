#pragma once
// The enemies of the first stage (family 0x23): fliers and formations, the
// splitting hulk, the balloon, the escort pair, the demonstration target of
// the player-select screen, and the tentacle boss with its two pods, two
// sixteen-segment tentacles, gun arm and homing missiles.
//
// Units where a kind keeps fractions: quarter pixels (swooper, strafer),
// half pixels (gunship, escort leader), 1/8 pixel (hopper), 1/16 pixel
// (chunks, shards, boss, missiles, demonstration target), 1/128 pixel (hulk's
// height), 1/256 pixel (dasher).
#include "enemies/enemy_list.h"
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

inline constexpr TypeId kEnemySlowRiser = 0x23000001;           // param: unused
inline constexpr TypeId kEnemyDippingSwooper = 0x23000002;      // param: 1 fires once
inline constexpr TypeId kEnemyGlider = 0x23000003;              // param: not 0 fires
inline constexpr TypeId kEnemyBrakingTwinGunship = 0x23000004;  // param: the age at which it fires
inline constexpr TypeId kEnemySnakeLeader = 0x23000005;         // param: number of followers
inline constexpr TypeId kEnemySnakeFollower = 0x23000006;       // param: const SnakeFollowerParam*
inline constexpr TypeId kEnemyShipSeekingDrifter =
    0x23000007;  // param: 0 a flier, n a spawner of n
inline constexpr TypeId kEnemyCarrierShip = 0x23000008;
inline constexpr TypeId kEnemyDasher = 0x23000009;
inline constexpr TypeId kEnemyFloorHopper = 0x2300000a;
inline constexpr TypeId kEnemyEscortLeader = 0x2300000b;
inline constexpr TypeId kEnemyEscort = 0x2300000c;  // param: the leader's handle
inline constexpr TypeId kEnemySplitHulk = 0x2300000d;
inline constexpr TypeId kEnemySplitChunk = 0x2300000e;  // param: const POINT* speeds
inline constexpr TypeId kEnemySplitShard = 0x2300000f;  // param: const POINT* speeds
inline constexpr TypeId kEnemyBalloon = 0x23000010;
inline constexpr TypeId kEnemyBlinker = 0x23000011;
inline constexpr TypeId kEnemyStrafer = 0x23000012;
inline constexpr TypeId kEnemyCircuitRunner = 0x23000013;     // param: kept in m_work[1]
inline constexpr TypeId kEnemyCircuitRunnerAlt = 0x23000014;  // param: not 0 the other cell
inline constexpr TypeId kEnemyTentacleBoss = 0x23000015;      // param: 0 fights, -1 leaves at once
inline constexpr TypeId kEnemyBossPod = 0x23000016;           // param: const BossPodParam*
inline constexpr TypeId kEnemyTentacleSegment = 0x23000017;   // param: const SegmentParam*
inline constexpr TypeId kEnemyBossGunArm = 0x23000018;        // param: the boss's handle
inline constexpr TypeId kEnemyBossMissile = 0x23000019;       // param: y speed, 1/16 px
inline constexpr TypeId kEnemyDemoTarget = 0x2300001a;

// Records that params point to; the set-up copies them. Objects are handles.
struct SnakeFollowerParam {
    u32 leader = 0;
    i32 delay = 0;  // negative
};
struct BossPodParam {
    u32 boss = 0;
    i32 yOffset = 0;
    i32 destructible = 0;  // any value but 0
};
struct SegmentParam {
    u32 parent = 0;
    i32 index = 0;  // segment index in the low 16 bits, 0x10000 for a lower tentacle
};

// Words of the tentacle boss.
namespace boss23 {
inline constexpr int kState = 0;
inline constexpr int kTimer = 1;  // t in the signed low half, n in the high half
inline constexpr int kX16 = 2;
inline constexpr int kY16 = 3;
inline constexpr int kVelocity = 4;  // vx low, vy high, 1/16 px
inline constexpr int kSaved = 5;
inline constexpr i32 kDying = 7;
}  // namespace boss23

// Words of a tentacle segment.
namespace segment23 {
inline constexpr int kParent = 0;
inline constexpr int kIndex = 1;
inline constexpr int kAgeRadius = 2;  // age low, radius high (signed)
inline constexpr int kAngle = 3;      // degrees
inline constexpr int kHits = 4;
inline constexpr int kBase = 5;  // x low, y high
}  // namespace segment23

extern const EnemyKindRow kEnemyKinds23[31];

// Switches on the whole TypeId: zero rows, kind 0, kinds past the table and
// other ids of the family get no routine.
void InitEnemyFamily23(CEnemy& e, const SpawnRecord& record);

bool UpdateRiser(CGameObject* self);
bool UpdateSwooper(CGameObject* self);
bool UpdateGlider(CGameObject* self);
bool UpdateBrakingGunship(CGameObject* self);
bool UpdateSnake(CGameObject* self);
bool UpdateDrifter(CGameObject* self);
bool UpdateCarrierShip(CGameObject* self);
bool UpdateDasher(CGameObject* self);
bool UpdateHopper(CGameObject* self);
bool UpdateEscortLeader(CGameObject* self);
bool UpdateEscort(CGameObject* self);
bool UpdateSplitHulk(CGameObject* self);
bool UpdateSplitChunk(CGameObject* self);
bool UpdateSplitShard(CGameObject* self);
bool UpdateBalloon(CGameObject* self);
bool UpdateBlinker(CGameObject* self);
bool UpdateStrafer(CGameObject* self);
bool UpdateCircuitRunner(CGameObject* self);
bool UpdateDemoTarget(CGameObject* self);
bool UpdateTentacleBoss(CGameObject* self);
bool UpdateBossPod(CGameObject* self);
bool UpdateTentacleSegment(CGameObject* self);
bool UpdateBossGunArm(CGameObject* self);
bool UpdateBossMissile(CGameObject* self);
