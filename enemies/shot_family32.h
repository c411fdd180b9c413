#pragma once
// The items (group 0x32), which the ship collects, and the ring emitter,
// which rides on its parent and fires ring bullets.
//
// An item keeps its x in 1/8 pixel and its speed in 1/8 pixel a frame.
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CEnemyShot;
class CGameObject;

inline constexpr TypeId kItemPlain = 0x32000001;
inline constexpr TypeId kItemSpeed = 0x32000002;
inline constexpr TypeId kItemExtraLife = 0x32000003;
inline constexpr TypeId kItemKunMedal = 0x32000004;
inline constexpr TypeId kItemShouMedal = 0x32000005;
inline constexpr TypeId kItemGun2 = 0x32000006;
inline constexpr TypeId kItemGun3 = 0x32000007;
inline constexpr TypeId kItemShouMedalFull = 0x32000008;
inline constexpr TypeId kItemBarrier = 0x32000009;
inline constexpr TypeId kItemRingEmitter = 0x32000010;  // param: parent handle

// The set-up of group 0x32 by the whole TypeId; 0x3200000a to 0x3200000f and
// the rest keep the base routine and end at once.
void InitEnemyShotFamily32(CEnemyShot& e, const SpawnRecord& record);

bool UpdateItem(CGameObject* self);
bool UpdateRingEmitter(CGameObject* self);
