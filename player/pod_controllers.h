#pragma once
// The option pods: the invisible system tasks that drive a captured enemy. Each captured enemy has
// a movement controller (where it flies around the ship), and may have an aim controller (the
// direction its shots take, written into its m_aim) and a fire controller (the shots it fires while
// button 1 is held). All three take the captured enemy as param and keep its handle in m_pod; the
// ship is the captured enemy's own m_ship. When either no longer resolves the controller does
// nothing and ends.
//
// An aim is packed into one word: x in the low half and y in the high half, both signed, a unit
// vector × 256. Positions are whole pixels unless a routine says otherwise.
#include "engine/base/types.h"
#include "world/objects/game_object.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CSystemTask;

// The family's top byte and its kinds: movement in the low digit, aim in the second, fire in the
// third.
inline constexpr u32 kPodControllerFamily = 0x6e;
inline constexpr TypeId kPodTrail = 0x6e000001;
inline constexpr TypeId kPodCircle = 0x6e000002;
inline constexpr TypeId kPodKeepBearing = 0x6e000003;
inline constexpr TypeId kPodTether = 0x6e000004;
inline constexpr TypeId kPodKeepDistance = 0x6e000005;
inline constexpr TypeId kPodBoomerang = 0x6e000006;
inline constexpr TypeId kPodShadow = 0x6e000007;
inline constexpr TypeId kPodCollapse = 0x6e000008;
inline constexpr TypeId kPodAimSweep = 0x6e000010;
inline constexpr TypeId kPodAimRight = 0x6e000020;
inline constexpr TypeId kPodAimAway = 0x6e000030;
inline constexpr TypeId kPodAimTrail = 0x6e000040;
inline constexpr TypeId kPodAimDiagonals = 0x6e000050;
inline constexpr TypeId kPodAimEnemy = 0x6e000060;
inline constexpr TypeId kPodAimHeld = 0x6e000070;
inline constexpr TypeId kPodFireRapid = 0x6e000100;
inline constexpr TypeId kPodFireBounce = 0x6e000200;
inline constexpr TypeId kPodFireBurst = 0x6e000300;
inline constexpr TypeId kPodFirePair = 0x6e000400;
inline constexpr TypeId kPodFireHoming = 0x6e000500;
inline constexpr TypeId kPodCharge = 0x6e000600;

// The controller kinds of one captured enemy's capture kinds (look << 12 | fire << 8 | aim << 4 |
// movement); 0 where the digit is 0 (no controller of that sort; the movement is always there).
constexpr TypeId PodMovementKind(u32 kinds) { return 0x6e000000u + (kinds & 0xFu); }
constexpr TypeId PodAimKind(u32 kinds) {
    return (kinds & 0xF0u) != 0 ? 0x6e000000u + (kinds & 0xF0u) : 0;
}
constexpr TypeId PodFireKind(u32 kinds) {
    return (kinds & 0xF00u) != 0 ? 0x6e000000u + (kinds & 0xF00u) : 0;
}

// The captured enemy's words that the controllers read and write.
inline constexpr int kPodShipWord = 0;          // the ship's handle
inline constexpr int kPodAimWord = 2;           // the packed aim
inline constexpr int kPodCaptureKindsWord = 3;  // look, fire, aim, movement digits

// The controllers' words. Word 0 is the pod for every kind; word 1 is the phase of the circle, the
// sweep and the diagonals, the fire wait of the five firing kinds and the charge of the charging
// one. The other words are named by kind in the source.
struct PodControllerWork {
    explicit PodControllerWork(CGameObject& o)
        : m_pod(o.m_work[0]),
          m_phase(o.m_work[1]),
          m_fireWait(o.m_work[1]),
          m_charge(o.m_work[1]) {}
    i32& m_pod;       // the captured enemy's handle
    i32& m_phase;     // frames into the kind's cycle
    i32& m_fireWait;  // frames since the last shot
    i32& m_charge;    // frames the charge has built up
};

// The aim toward (dx, dy): straight right (256) for (0, 0).
u32 PackAim(i32 dx, i32 dy);

// The set-up of every kind of the family (from the system task's constructor): the routine and its
// start words; a kind of the family that is not in the table ends on its first update.
void InitPodController(CSystemTask& task, const SpawnRecord& record);

// False while the pods are being recalled or once the pod or the ship is gone or dead.
bool IsPodControllerAlive(const CGameObject& task);
// With button 1 held: a player shot of the kind at the pod with the pod's aim as param, and the
// task's fire wait back to 0. Without it nothing happens.
void FirePodShot(CGameObject& task, TypeId shot);
// The power-up form of FirePodShot, by the pod's aim digit (the pod's aim is as before after it).
void FirePodSpread(CGameObject& task, TypeId shot);

// Movement.
bool UpdatePodTrail(CGameObject* self);
bool UpdatePodCircle(CGameObject* self);
bool UpdatePodKeepBearing(CGameObject* self);
bool UpdatePodTether(CGameObject* self);
bool UpdatePodKeepDistance(CGameObject* self);
bool UpdatePodBoomerang(CGameObject* self);
bool UpdatePodShadow(CGameObject* self);
bool UpdatePodCollapse(CGameObject* self);
// Aim.
bool UpdatePodAimSweep(CGameObject* self);
bool UpdatePodAimRight(CGameObject* self);
bool UpdatePodAimAway(CGameObject* self);
bool UpdatePodAimTrail(CGameObject* self);
bool UpdatePodAimDiagonals(CGameObject* self);
bool UpdatePodAimEnemy(CGameObject* self);
bool UpdatePodAimHeld(CGameObject* self);
// Fire.
bool UpdatePodFireRapid(CGameObject* self);
bool UpdatePodFireBounce(CGameObject* self);
bool UpdatePodFireBurst(CGameObject* self);
bool UpdatePodFirePair(CGameObject* self);
bool UpdatePodFireHoming(CGameObject* self);
bool UpdatePodCharge(CGameObject* self);
