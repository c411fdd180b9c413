#pragma once
// Family 0x46: a slow riser of the scripts and the short-lived pieces of the
// stage 4 enemies and the capture beam.
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CEffect;
class CGameObject;

inline constexpr TypeId kEffectSlowRiser = 0x46000001;
inline constexpr TypeId kEffectHeldPiece = 0x46000002;   // param: updates shown - 1
inline constexpr TypeId kEffectFlashPiece = 0x46000003;  // param: the source's top
inline constexpr TypeId kEffectBeamPiece = 0x46000004;

void InitEffectFamily46(CEffect& effect, const SpawnRecord& record);

bool UpdateSlowRiser(CGameObject* self);
