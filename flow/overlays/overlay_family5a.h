#pragma once
// Overlay family 0x5a: sparks that lie above the player's side, left by the
// ring bullets and their emitters.
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class COverlayTask;
class CGameObject;

inline constexpr TypeId kOverlaySparkFrames = 0x5a000003;
inline constexpr TypeId kOverlayFlyingSparkFrames = 0x5a000004;

// Kinds of the family without a set-up keep the base routine and end at once.
void InitOverlayFamily5A(COverlayTask& task, const SpawnRecord& record);

// Nine 16-pixel frames of slot 3 in place; the flying one also drifts by a
// step drawn at its set-up.
bool UpdateSparkFrames(CGameObject* self);
bool UpdateFlyingSpark(CGameObject* self);
