#pragma once
// The lock-on: the invisible controller that button 2 works, the sight it puts out and the
// select screen's scripted sight. The collision judge places the locks where the sight touches
// an enemy; the lasers wait for the release flag that the controllers raise (it lasts one frame:
// the player list clears it at the start of every frame).
//
// Controllers and sights follow their ship by handle; a ship that no longer resolves counts as
// lost. A controller lives as long as its ship.
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"

class CGameObject;
class CPlayerShot;
class CPlayerUnit;

// The sight's picture: the small cell it opens from and closes to, and the two limits of its
// opening (the left edge of the source, which narrows or widens by 3 a frame each side).
inline constexpr i32 kSightOpenLeft = 96;
inline constexpr i32 kSightClosedLeft = 144;

// The controller's routine by (key control ? 4 : 0) + character; m_work[0] the ship.
void InitLockOnControl(CPlayerUnit& unit, const SpawnRecord& record);
// The sight and the select screen's sight (which becomes an ordinary sight); param: the ship.
void InitLockOnSight(CPlayerShot& sight, const SpawnRecord& record);

// One step of the sight's opening (grow) or closing; true when it already stood at the limit.
bool ResizeSight(CGameObject& sight, bool grow);

bool UpdateLockOnHold(CGameObject* self);
bool UpdateLockOnPress(CGameObject* self);
bool UpdateLockOnAlways(CGameObject* self);
bool UpdateLockOnAuto(CGameObject* self);
bool UpdateLockOnHoldKeys(CGameObject* self);
bool UpdateLockOnAlwaysKeys(CGameObject* self);

bool UpdateSightChar0(CGameObject* self);
bool UpdateSightChar1(CGameObject* self);
bool UpdateSightChar2(CGameObject* self);
bool UpdateSightChar3(CGameObject* self);
bool UpdateSelectDemoSight(CGameObject* self);
