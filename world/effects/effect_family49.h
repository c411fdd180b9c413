#pragma once
// Family 0x49: stage 7's ring of stars, its scrolling scenery, the sinking
// wreck, the pieces that show or hide by two lines an update, and the stage
// 7 boss's death. Both boss deaths (this one and the final boss's, 0x4a)
// share one routine here.
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CEffect;
class CGameObject;

inline constexpr TypeId kEffectRingStar = 0x49000001;   // param: the parent's handle
inline constexpr TypeId kEffectRingStar2 = 0x49000002;  // param: the parent's handle
inline constexpr TypeId kEffectNearScenery = 0x49000003;
inline constexpr TypeId kEffectFarScenery = 0x49000004;
inline constexpr TypeId kEffectSinkingWreck = 0x49000005;  // param: fires when not 0
inline constexpr TypeId kEffectShowPiece = 0x49000006;     // param: 1 late half, 0 early half
inline constexpr TypeId kEffectHidePiece = 0x49000007;     // param: 1 early half, 0 late half
inline constexpr TypeId kEffectBossDeath = 0x49000008;

// The bullet the wreck fires.
inline constexpr TypeId kShotWreckBullet = 0x31000001;  // param: const POINT* velocity

void InitEffectFamily49(CEffect& effect, const SpawnRecord& record);

bool UpdateNearScenery(CGameObject* self);
bool UpdateFarScenery(CGameObject* self);
bool UpdateSinkingWreck(CGameObject* self);
bool UpdateShowPiece(CGameObject* self);
bool UpdateHidePiece(CGameObject* self);
// w0 the spread, from 64 to 320, the debris reaching farther as it grows.
bool UpdateBossDeath(CGameObject* self);
bool UpdateBossDeath2(CGameObject* self);
