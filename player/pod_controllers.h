#pragma once
// The option pods: the invisible system tasks that drive a captured enemy. Each captured enemy has
// a movement controller (where it flies around the ship), and may have an aim controller (the
// direction its shots take, written into its m_aim) and a fire controller (the shots it fires while
// button 1 is held). All three take the captured enemy as param and keep its handle in m_pod; the
// ship is the captured enemy's own m_ship. When either no longer resolves the controller does
// nothing and ends. The captured enemy's words are CapturedEnemyWork's (player_units.h).
//
// An aim is packed into one word: x in the low half and y in the high half, both signed, a unit
// vector × 256. Positions are whole pixels unless a routine says otherwise.
#include "engine/base/types.h"
#include "player/capture.h"
#include "world/objects/game_object.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CSystemTask;

// The kinds: movement in the low digit, aim in the second, fire in the third.
inline constexpr TypeId kPodTrail = kPodControllerBase + 0x001;
inline constexpr TypeId kPodCircle = kPodControllerBase + 0x002;
inline constexpr TypeId kPodKeepBearing = kPodControllerBase + 0x003;
inline constexpr TypeId kPodTether = kPodControllerBase + 0x004;
inline constexpr TypeId kPodKeepDistance = kPodControllerBase + 0x005;
inline constexpr TypeId kPodBoomerang = kPodControllerBase + 0x006;
inline constexpr TypeId kPodShadow = kPodControllerBase + 0x007;
inline constexpr TypeId kPodCollapse = kPodControllerBase + 0x008;
inline constexpr TypeId kPodAimSweep = kPodControllerBase + 0x010;
inline constexpr TypeId kPodAimRight = kPodControllerBase + 0x020;
inline constexpr TypeId kPodAimAway = kPodControllerBase + 0x030;
inline constexpr TypeId kPodAimTrail = kPodControllerBase + 0x040;
inline constexpr TypeId kPodAimDiagonals = kPodControllerBase + 0x050;
inline constexpr TypeId kPodAimEnemy = kPodControllerBase + 0x060;
inline constexpr TypeId kPodAimHeld = kPodControllerBase + 0x070;
inline constexpr TypeId kPodFireRapid = kPodControllerBase + 0x100;
inline constexpr TypeId kPodFireBounce = kPodControllerBase + 0x200;
inline constexpr TypeId kPodFireBurst = kPodControllerBase + 0x300;
inline constexpr TypeId kPodFirePair = kPodControllerBase + 0x400;
inline constexpr TypeId kPodFireHoming = kPodControllerBase + 0x500;
inline constexpr TypeId kPodCharge = kPodControllerBase + 0x600;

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
