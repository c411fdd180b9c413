#pragma once
// Family 0x4a: stage events of the later stages, the small sparks and
// debris of shots, and the final boss's death.
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CEffect;
class CGameObject;

inline constexpr TypeId kEffectTimedAccelerator = 0x4a000002;  // x: part 0..3; y: the picture line
inline constexpr TypeId kEffectShipBlink = 0x4a000003;
inline constexpr TypeId kEffectShotSpark = 0x4a000004;
inline constexpr TypeId kEffectTumblingDebris = 0x4a000005;
inline constexpr TypeId kEffectFinalBossDeath = 0x4a000006;  // param: the boss's handle
inline constexpr TypeId kEffectFinalBossStill = 0x4a000007;  // param: the boss's handle

void InitEffectFamily4a(CEffect& effect, const SpawnRecord& record);

bool UpdateTimedAccelerator(CGameObject* self);
bool UpdateTumblingDebris(CGameObject* self);
