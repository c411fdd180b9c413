#pragma once
// Family 0x2a: the final boss with its three parts, the shrapnel the parts
// throw, and the zoom-in boss. The family has no kind table; the set-up
// fills each kind by hand. Its bullets are 0x31000001 and 0x31000003, and
// every fire operation here gives its own value.
#include "enemies/enemy_list.h"
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

inline constexpr TypeId kEnemyFinalBoss = 0x2a000001;
inline constexpr TypeId kEnemyFinalBossUpper = 0x2a000002;  // param: the boss's handle
inline constexpr TypeId kEnemyFinalBossGun = 0x2a000003;    // param: the boss's handle
inline constexpr TypeId kEnemyFinalBossLower = 0x2a000004;  // param: the boss's handle
inline constexpr TypeId kEnemyShrapnel = 0x2a000005;        // param: p 0..4; becomes 0x2a000005 + p
inline constexpr TypeId kEnemyZoomInBoss = 0x2a00000a;

// Words of the final boss.
namespace finalboss {
inline constexpr int kClock = 0;   // frames since it appeared, rewound with the song's loop
inline constexpr int kFrames = 1;  // f: frames into the phase; -120..-1 in its pause
inline constexpr int kPhase = 2;   // 0..17
inline constexpr int kParts =
    3;  // three 9-bit rebuild timers (upper, gun, lower), loops in bits 28-31
inline constexpr int kCeaseFire = 4;  // frames the parts hold their fire
inline constexpr int kPosition = 5;   // x and y in 1/32 pixel, as two 16-bit halves
inline constexpr i32 kStartLife = 200000;
inline constexpr i32 kBeatenLife = 40000;
inline constexpr i32 kLoopStart = 8573;
inline constexpr i32 kLoopEnd = 9950;
inline constexpr i32 kPartRebuildFrames = 480;

// The rebuild timer of part i (0 upper, 1 gun, 2 lower).
constexpr i32 PartTimer(i32 parts, int i) { return (parts >> (9 * i)) & 0x1ff; }
constexpr i32 SongLoops(i32 parts) { return static_cast<i32>(static_cast<u32>(parts) >> 28); }
}  // namespace finalboss

// Words of a part: w0 the boss; w1, w2 the aim of phase 12, and for the gun
// its lunge offset of phase 6 (1/64 pixel); the gun's lunge direction in w3,
// w4 and its count of barrel draws in w5.
namespace finalpart {
inline constexpr int kBoss = 0;
inline constexpr int kAimX = 1;
inline constexpr int kAimY = 2;
inline constexpr int kLungeX = 3;
inline constexpr int kLungeY = 4;
inline constexpr int kBarrelDraws = 5;
}  // namespace finalpart

// Words of the zoom-in boss.
namespace zoomboss {
inline constexpr int kState = 0;
inline constexpr int kFrames = 1;
inline constexpr i32 kBreakUpLife = 10000;
}  // namespace zoomboss

// Frames of each final boss phase 0..16 (0, 7 and 16 end by their own rules).
inline constexpr i32 kFinalBossPhaseFrames[17] = {0,   360, 360, 120, 360, 300, 240, 65535, 105,
                                                  450, 180, 240, 300, 300, 540, 180, 65535};
// Frames of each zoom-in boss state 0..9.
inline constexpr i32 kZoomBossStateFrames[10] = {60, 480, 600, 360, 80, 80, 80, 80, 80, 360};

// Chooses the routine by the whole TypeId: ids of the family other than the
// boss, its parts, 0x2a000005 (with p 0..4) and the zoom-in boss get none and
// end on their first update.
void InitEnemyFamily2A(CEnemy& e, const SpawnRecord& record);

// Draws the gun part's barrel turned by angle into the cell it does not show
// (half of it on each call), clears the shown cell after a successful odd
// draw, and swaps the cells.
void RotateGunPicture(CEnemy& gun, i32 angle);

// A straight bullet from (m_x + ox, m_y + oy) along (dx, dy) at speed (1/256
// pixel a frame, no roll); nothing when the velocity comes out (0, 0).
void FireFromOffset(CEnemy& e, i32 ox, i32 oy, i32 dx, i32 dy, i32 speed);

bool UpdateFinalBoss(CGameObject* self);
bool UpdateFinalBossUpperPart(CGameObject* self);
bool UpdateFinalBossGunPart(CGameObject* self);
bool UpdateFinalBossLowerPart(CGameObject* self);
bool UpdateShrapnel(CGameObject* self);
bool UpdateZoomInBoss(CGameObject* self);
