#pragma once
// The trial stage of the practice select: one system task that shows the
// trial's menu, runs its tries and shows the results, and ends the mode.
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CGameObject;
class CSystemTask;

inline constexpr TypeId kTaskTrial = 0x6b000001;
// Sets the routine and start words of a family-0x6b task; other kinds keep
// the base routine and end on their first update.
void InitTrialTask(CSystemTask& task, const SpawnRecord& record);

// m_work[0]: the phase in bits 28-31, the frame of the phase in bits 0-27.
bool UpdateTrial(CGameObject* self);
inline u32 TrialPhase(i32 word) { return static_cast<u32>(word) >> 28; }
inline u32 TrialFrame(i32 word) { return static_cast<u32>(word) & 0x0FFFFFFFu; }
inline i32 TrialWord(u32 phase, u32 frame) { return static_cast<i32>((phase << 28) | frame); }
