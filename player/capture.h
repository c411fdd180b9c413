#pragma once
// The capture: the beam the bomb fires and the enemy it captures, which flies with the ship as a
// player unit until it is let go (it detonates), lost with the ship or recalled at a stage's end.
//
// The beam keeps 8.8 positions and velocities. The captured enemy is built from the record the
// collision judge makes: x the enemy's handle, y its capture kinds, param the ship's handle. Its
// pod controllers (system tasks 0x6e000000 + a nibble of the capture kinds) move it, aim it and
// fire for it.
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CGameObject;
class CPlayerShot;
class CPlayerUnit;

// The system tasks that drive a captured enemy are this base plus the movement nibble, the aim
// nibble << 4 and the fire nibble << 8 (param: the captured enemy's handle).
inline constexpr TypeId kPodControllerBase = 0x6e000000;

// The nibbles of a captured enemy's m_captureKinds: look << 12 | fire << 8 | aim << 4 | movement.
constexpr i32 CaptureMovement(i32 kinds) { return kinds & 15; }
constexpr i32 CaptureAim(i32 kinds) { return (kinds >> 4) & 15; }
constexpr i32 CaptureFire(i32 kinds) { return (kinds >> 8) & 15; }
constexpr i32 CaptureLook(i32 kinds) { return (kinds >> 12) & 15; }

// The detonation: thirty shots of the kind chosen by the fire nibble, params 0, 2, ... 58.
inline constexpr i32 kDetonationShots = 30;
TypeId DetonationShotKind(i32 fire);

void InitCaptureBeam(CPlayerShot& beam, const SpawnRecord& record);
// A record whose x no longer names an enemy gets no set-up: the unit ends at once.
void InitCapturedEnemy(CPlayerUnit& unit, const SpawnRecord& record);

bool UpdateCaptureBeam(CGameObject* self);
bool UpdateCapturedEnemy(CGameObject* self);
