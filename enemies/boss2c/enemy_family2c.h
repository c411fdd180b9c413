#pragma once
// Family 0x2c: three large bosses with their parts and projectiles. The
// rolling boss (a wheel that rolls along the bottom, a second wheel behind
// it, a pod riding above that puts out a turret, homing missiles and
// crawlers); the serpent (a head that flies a course per phase and trails a
// chain of segments, an arm or a whip, with the pieces its segments lose
// and its small homing snakes); the pattern boss (twenty attack patterns in
// three tiers, its bullets enemies of its own, and an escort).
//
// The family has no kind table: the set-up gives each kind its size, hit
// points, work words and cell directly, and m_shotValue stays 0.
//
// Packed words hold two signed 16-bit halves, low half first (wrap.h).
// Objects refer to each other by handle; one that no longer resolves counts
// as gone. Angles are in tenths of a degree.
#include "enemies/enemy_list.h"
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

// The rolling boss. x, y: where it starts (it rolls in from there).
inline constexpr TypeId kEnemyRollingBoss = 0x2c000001;
inline constexpr TypeId kEnemySecondWheel = 0x2c000002;  // param: the boss's handle
inline constexpr TypeId kEnemyRiderPod = 0x2c000003;     // param: the boss's handle
inline constexpr TypeId kEnemyPodTurret = 0x2c000004;    // param: the pod's handle
// param: packed velocity {vx, vy} in 1/256 pixel.
inline constexpr TypeId kEnemyHomingMissile = 0x2c000005;
inline constexpr TypeId kEnemyCrawler = 0x2c000006;
// The serpent: its head, the small snake (x packed position, y heading,
// param a cell row: 0 the first row, else row y + 1), the chain kinds and
// the piece a destroyed segment knocks off.
inline constexpr TypeId kEnemySerpentBoss = 0x2c000008;
inline constexpr TypeId kEnemySmallSnake = 0x2c000009;
// x: packed position; y: 0 body, 1 tail, 2 small body, 3 small tail;
// param: the leader's handle.
inline constexpr TypeId kEnemyTrailSegment = 0x2c00000a;
// x: the leader's handle; y: 1 on the last piece; param: the index 0..6.
inline constexpr TypeId kEnemySpringArmPiece = 0x2c00000b;
// x: the leader's handle; y: 1 on the last link; param: the head's handle.
inline constexpr TypeId kEnemyWhipLink = 0x2c00000c;
inline constexpr TypeId kEnemyBrokenPiece = 0x2c00000d;
// The pattern boss, its escort (param the boss's handle; y's low bit picks
// the item) and its bullets: param packed velocity {vx, vy} in 1/256
// pixel; for the drone packed {heading, timer}.
inline constexpr TypeId kEnemyPatternBoss = 0x2c000010;
inline constexpr TypeId kEnemyPatternEscort = 0x2c000011;
inline constexpr TypeId kEnemyLargeProjectile = 0x2c000012;
inline constexpr TypeId kEnemySmallProjectile = 0x2c000013;
inline constexpr TypeId kEnemyHomingDrone = 0x2c000014;

// The set-up of every kind of the family by the whole TypeId; any other id
// (kind bytes 00, 07, 0e, 0f, above 14, or other bits set) gets no routine.
void InitEnemyFamily2C(CEnemy& e, const SpawnRecord& record);

namespace boss2c {

// Rolling boss: w0 clock; w1 packed {rolling x in 1/16 pixel, rolling
// speed}; w2 turn angle; w3 flags set by its parts.
namespace rolling {
inline constexpr int kClock = 0, kRoll = 1, kAngle = 2, kFlags = 3;
inline constexpr i32 kPodGone = 1;
inline constexpr i32 kWheelGone = 2;
inline constexpr i32 kTimeOut = 14400;
}  // namespace rolling

// Parts of the rolling boss: w0 the boss (turret: the pod), w1 clock (the
// turret's w1, w2 its offset from the pod and w3 its clock), w2 angle.
namespace part {
inline constexpr int kParent = 0, kClock = 1, kAngle = 2;
inline constexpr int kOffsetX = 1, kOffsetY = 2, kTurretClock = 3;
}  // namespace part

// The serpent's head: w0 phase, w1 phase clock, w2 the first segment, w3
// the count of phase changes (also the heading of phases 4 and 6), w4 the
// packed 1/16-pixel position of phase 4 and the whip's hit count of phase 6.
namespace serpent {
inline constexpr int kPhase = 0, kClock = 1, kFirst = 2, kChanges = 3, kExtra = 4;
inline constexpr i32 kLastChange = 25;
}  // namespace serpent

// Chain kinds: w0 the leader; trail segments keep their queue of seven
// byte steps in w1..w4 and the leader's last seen packed position in w5.
namespace chain {
inline constexpr int kLeader = 0, kLastSeen = 5;
inline constexpr int kArmAngle = 1, kArmSpin = 2, kArmIndex = 3, kArmClock = 4;
inline constexpr int kWhipHead = 1, kWhipAngle = 3;
}  // namespace chain

// Pattern boss: w0 age (from -80), w1 pattern state, w2 pattern clock, w3
// escort flags.
namespace pattern {
inline constexpr int kAge = 0, kState = 1, kClock = 2, kEscorts = 3;
inline constexpr i32 kEscortOut = 1, kEscortAlternate = 2;
inline constexpr i32 kGiveUpAge = 16200;
}  // namespace pattern

bool UpdateRollingBoss(CEnemy* e);
bool UpdateSecondWheel(CEnemy* e);
bool UpdateRiderPod(CEnemy* e);
bool UpdatePodTurret(CEnemy* e);
bool UpdateHomingMissile(CEnemy* e);
bool UpdateCrawler(CEnemy* e);

bool UpdateSerpentBoss(CEnemy* e);
bool UpdateSmallSnake(CEnemy* e);
bool UpdateTrailSegment(CEnemy* e);
bool UpdateSpringArmPiece(CEnemy* e);
bool UpdateWhipLink(CEnemy* e);
bool UpdateBrokenPiece(CEnemy* e);
// The link step of the three chain kinds; false: the segment ends now.
bool FollowOrBreak(CEnemy* segment, const CEnemy* leader);

bool UpdatePatternBoss(CEnemy* e);
bool UpdateEscort(CEnemy* e);
bool UpdateStraightProjectile(CEnemy* e);
bool UpdateHomingDrone(CEnemy* e);

// Shared by the three files.
// The enemy a work word names, or null when it does not resolve.
CEnemy* EnemyOf(i32 handle);
void PlaceSprite(CEnemy& e);
// Effect 0x41000014 (a falling wreck of o) with acceleration x and sound mode y.
void AddFallingWreck(const CGameObject& o, i32 x, i32 y);
void PlaySoundAt(int slot, i32 x);

}  // namespace boss2c
