#pragma once
// What to create: a 32-bit identifier whose top nibble names the list, the
// next nibble the family within it and the low 24 bits the kind. Player-shot
// identifiers carry the shot's damage, pass bit, sparks and score kind in
// their lower bits as well.
#include "engine/base/types.h"

using TypeId = u32;

// The seven object lists, by the top nibble of a TypeId.
enum ObjectListId : u8 {
    kListPlayer = 0,
    kListPlayerShot = 1,
    kListEnemy = 2,
    kListEnemyShot = 3,
    kListEffect = 4,
    kListOverlay = 5,
    kListTask = 6,
};
inline constexpr int kObjectListCount = 7;

constexpr u32 TypeIdList(TypeId id) { return id >> 28; }
constexpr u32 TypeIdFamily(TypeId id) { return (id >> 24) & 0xFu; }
// The whole top byte (list and family): what picks a family set-up.
constexpr u32 TypeIdTopByte(TypeId id) { return id >> 24; }
constexpr u32 TypeIdKind(TypeId id) { return id & 0xFFFFFFu; }

// Fields of a player-shot identifier.
constexpr i32 ShotDamage(TypeId id) { return static_cast<i32>((id >> 16) & 0xFFu); }
constexpr bool ShotPassesUntouchable(TypeId id) { return (id & 0x8000u) != 0; }
constexpr u32 ShotSparks(TypeId id) { return (id >> 12) & 0x7u; }
constexpr u32 ShotScoreKind(TypeId id) { return (id >> 8) & 0xFu; }
constexpr u32 ShotKind(TypeId id) { return id & 0xFFu; }
