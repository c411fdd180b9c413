#pragma once
// The two enemies without a family of their own: the item carrier, which
// the score keeper sends across the field when an extend is earned, and the
// bonus targets of the trial stage.
//
// The carrier keeps its height in 1/32 pixel. A bonus target lives on a
// field 512 pixels wide whose picture is drawn 64 pixels right of its x.
#include "engine/app/app_flags.h"
#include "engine/base/types.h"
#include "world/effects/effect_family4b.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CEnemy;
class CGameObject;

inline constexpr TypeId kEnemyItemCarrier = 0x21000001;  // param: the item's TypeId
inline constexpr TypeId kEnemyBonusTarget = 0x2b000001;  // param: pattern 1..8

// Work words of the carrier.
namespace carrier {
inline constexpr int kHeight = 0;  // 1/32 pixel
inline constexpr int kSpeed = 1;   // 1/32 pixel a frame
inline constexpr int kItem = 2;
}  // namespace carrier

// Work words of a bonus target.
namespace bonus {
inline constexpr int kPattern = 0;  // 0..7
inline constexpr int kClock = 1;
inline constexpr int kStepX = 2;
inline constexpr int kStepY = 3;
}  // namespace bonus

// Only 0x21000001 reaches this set-up.
void InitEnemyFamily21(CEnemy& e, const SpawnRecord& record);
// A param outside 1..8 has no set-up.
void InitEnemyFamily2B(CEnemy& e, const SpawnRecord& record);

bool UpdateItemCarrier(CGameObject* self);
bool UpdateBonusTarget(CGameObject* self);
