#pragma once
// Family 0x4b: pieces of the trial stage and the bonus target's banner.
//
// The trial stage packs two signed 16-bit halves into each word of the
// record (x in the low half, y in the high half): x is the destination, y the
// source's left and top, param its width and height.
#include "engine/app/app_flags.h"
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CEffect;
class CGameObject;

inline constexpr TypeId kEffectTrialStill = 0x4b000001;
inline constexpr TypeId kEffectBonusBanner = 0x4b000002;
inline constexpr TypeId kEffectScrollUpPiece = 0x4b000003;

// The banner holds kBonusBannerShown of m_bonusFlags (app_flags.h) while it shows.

void InitEffectFamily4b(CEffect& effect, const SpawnRecord& record);

bool UpdateBonusTargetBanner(CGameObject* self);
bool UpdateScrollUpPiece(CGameObject* self);
