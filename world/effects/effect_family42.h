#pragma once
// Family 0x42: stage scenery posted by the stage scripts, and the sparks a
// climbing launcher throws.
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CEffect;
class CGameObject;

inline constexpr TypeId kEffectSwayingPiece = 0x42000001;  // param: the pattern (and a head start)
inline constexpr TypeId kEffectClimbingLauncher = 0x42000002;
inline constexpr TypeId kEffectBurstingPiece = 0x42000003;      // param: 0 flies, 1 bursts, 2 falls
inline constexpr TypeId kEffectAcceleratingSpark = 0x42000004;  // param: size 0..4
inline constexpr TypeId kEffectRisingPiece = 0x42000005;

void InitEffectFamily42(CEffect& effect, const SpawnRecord& record);

bool UpdateSwayingPiece(CGameObject* self);
bool UpdateClimbingLauncher(CGameObject* self);
bool UpdateBurstingPiece(CGameObject* self);
bool UpdateAcceleratingSpark(CGameObject* self);
bool UpdateRisingPiece(CGameObject* self);
