#pragma once
// The guns: a player unit that counts frames and, while button 1 is held, adds the volley of its
// gun and character to the player-shot list from its ship's position, with the gun's sound panned
// by m_playerX. Three guns for each of the four characters make twelve routines. During power-up
// (the ship's m_powerClock negative) the guns of characters 0 and 1 add a pair of shots more.
//
// Velocities are 8.8 (1/256 pixel a frame); angles are tenths of a degree.
#include "engine/base/types.h"
#include "world/objects/game_object.h"
#include "world/objects/spawn_record.h"

class CPlayerUnit;

// The set-up of kGun1..kGun3 (param: the ship): the routine by gun and character.
void InitGun(CPlayerUnit& gun, const SpawnRecord& record);

bool UpdateGun1Char0(CGameObject* self);
bool UpdateGun2Char0(CGameObject* self);
bool UpdateGun3Char0(CGameObject* self);
bool UpdateGun1Char1(CGameObject* self);
bool UpdateGun2Char1(CGameObject* self);
bool UpdateGun3Char1(CGameObject* self);
bool UpdateGun1Char2(CGameObject* self);
bool UpdateGun2Char2(CGameObject* self);
bool UpdateGun3Char2(CGameObject* self);
bool UpdateGun1Char3(CGameObject* self);
bool UpdateGun2Char3(CGameObject* self);
bool UpdateGun3Char3(CGameObject* self);

// The power-up pairs fired from a ship at (x, y): two trail shots aimed at the nearest targets
// above and below, or two homing shots backwards.
void FireAimedPair(i32 x, i32 y);
void FireDiagonalPair(i32 x, i32 y);

// The param of a shot at a random slant: vx 1024 and vy from -4095 to 4096 (one draw).
u32 RandomSlantParam();
// The param of a circle shot at an angle: 8 cos in the low half, 8 sin in the high half.
u32 CircleParam(i32 angle);
