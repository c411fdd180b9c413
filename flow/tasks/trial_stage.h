#pragma once
// The trial stage of the practice select: one system task that shows the
// trial's menu, runs its tries and shows the results, and ends the mode.
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CGameObject;
class CSystemTask;

inline constexpr TypeId kTaskTrial = 0x6b000001;
