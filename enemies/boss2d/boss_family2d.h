#pragma once
// Family 0x2d: the giant boss that circles about (440, 240) in three forms,
// with the pods, laser arms and spring arms it adds. Its kind numbers go on
// from family 0x2c: only kinds 0x18 to 0x1c exist, and the family has no
// kind table and no shot value. Most of its attacks are chains (group 0x33)
// with the boss as their owner; the chains read its w1 as its position.
//
// Positions kept as a packed word are two signed 16-bit halves (x low, y
// high) in 1/16 pixel.
#include "enemies/enemy_list.h"
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

inline constexpr TypeId kEnemyGiantBoss = 0x2d000018;
inline constexpr TypeId kEnemyOrbitPod = 0x2d000019;  // x: boss; y: lead pod or 0; param: index
inline constexpr TypeId kEnemyLaserArm =
    0x2d00001a;  // x: boss; y: target offset or 0; param: headings
inline constexpr TypeId kEnemySweepSpringArm = 0x2d00001b;  // x: boss; y: joint before or 0; param
inline constexpr TypeId kEnemyFlingSpringArm = 0x2d00001c;  // as the sweeping arm

// Words of the giant boss.
namespace giant {
inline constexpr int kPhase = 0;  // phase (byte 0), loop count (signed byte 1), clock (high half)
inline constexpr int kPosition = 1;  // packed 1/16 pixel; the chains' owner position
inline constexpr int kRadius = 2;    // target radius (low half), radius (high half)
inline constexpr int kAngle = 3;     // circle angle in tenths of a degree
inline constexpr i32 kStartLife = 28800;
inline constexpr i32 kSecondFormLife = 19200;
inline constexpr i32 kThirdFormLife = 9600;

constexpr i32 PhaseOf(i32 w0) { return w0 & 0xff; }
constexpr i32 LoopsOf(i32 w0) { return static_cast<i8>((static_cast<u32>(w0) >> 8) & 0xffu); }
constexpr i32 ClockOf(i32 w0) { return static_cast<i32>(static_cast<u32>(w0) >> 16); }
constexpr i32 PhaseWord(i32 phase, i32 loops, i32 clock) {
    return static_cast<i32>((static_cast<u32>(phase) & 0xffu) |
                            ((static_cast<u32>(loops) & 0xffu) << 8) |
                            (static_cast<u32>(clock) << 16));
}
}  // namespace giant

// The clock values of the volleys of phases 1 and 13.
extern const i32 kGiantVolleyMoments[32];

// Chooses the routine by the whole TypeId: any id of the family other than
// 0x2d000018..0x2d00001c gets none and ends on its first update.
void InitEnemyFamily2D(CEnemy& e, const SpawnRecord& record);

// The cell of a pod or arm piece by its direction and distance from the
// boss in its w0; only while its sprite is visible. Once in the far column
// (left 240) a piece keeps it; within about 32 pixels of the boss it is
// drawn off the field (destination x 800).
void SetSegmentLook(CGameObject& e);

bool UpdateGiantBoss(CGameObject* self);
bool UpdateOrbitPod(CGameObject* self);
bool UpdateLaserArm(CGameObject* self);
bool UpdateSpringArm(CGameObject* self);
