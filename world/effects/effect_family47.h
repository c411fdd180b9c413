#pragma once
// Family 0x47: the flag that rises while its stage event lasts.
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CEffect;
class CGameObject;

inline constexpr TypeId kEffectFlagRiser = 0x47000001;  // param: updates per frame

void InitEffectFamily47(CEffect& effect, const SpawnRecord& record);

bool UpdateFlagRiser(CGameObject* self);
