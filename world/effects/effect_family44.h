#pragma once
// Family 0x44: pieces that fall or drift down the screen.
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CEffect;
class CGameObject;

inline constexpr TypeId kEffectFallingPiece = 0x44000001;
inline constexpr TypeId kEffectDriftingPiece = 0x44000002;

void InitEffectFamily44(CEffect& effect, const SpawnRecord& record);

bool UpdateFallingPiece(CGameObject* self);
bool UpdateDriftingPiece(CGameObject* self);
