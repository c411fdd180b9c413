#pragma once
// The directors (family 0x61): invisible tasks that time enemy waves, wait
// for the field to clear, switch progress flags, burst explosions, fade the
// screen and the music and record or replay a flashback bank, and what their
// spawn records carry.
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CGameObject;
class CSystemTask;

// x: interval mask; y: count; param: the enemy's TypeId.
inline constexpr TypeId kTaskWaveGenerator = 0x61000001;
inline constexpr TypeId kTaskFieldClearWait = 0x61000002;
// x: non-zero sets, 0 clears; param: the progress bits.
inline constexpr TypeId kTaskFlagSwitch = 0x61000003;
// x, y: centre; param: signed step count (above 0: with sound).
inline constexpr TypeId kTaskExplosionBurst = 0x61000004;
// x: start level; y: target level; param: step.
inline constexpr TypeId kTaskBrightnessFade = 0x61000005;
inline constexpr TypeId kTaskPodRecall = 0x61000006;
// x: start volume; y: target volume; param: step.
inline constexpr TypeId kTaskMusicFade = 0x61000007;
// x: 0 records, else plays for (x + 15) * 32 frames; param: bank 0..9.
inline constexpr TypeId kTaskFlashbackBank = 0x61000008;

// Where a spawned wave enters.
inline constexpr i32 kWaveEntryX = 664;

// The set-up of family 0x61; a kind without one keeps the base routine and
// ends on its first update.
void InitTaskFamily61(CSystemTask& task, const SpawnRecord& record);

bool UpdateWaveGenerator(CGameObject* self);
bool UpdateFieldClearWait(CGameObject* self);
bool UpdateExplosionBurst(CGameObject* self);
bool UpdateBrightnessFade(CGameObject* self);
bool UpdateMusicFade(CGameObject* self);
bool UpdateFlashbackBank(CGameObject* self);
