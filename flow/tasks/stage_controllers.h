#pragma once
// The stage controllers: system tasks that release the enemies of one
// passage of a stage by a timetable or at random, act as invisible parents of
// formations, lay shadows, sparks and trails, draw wipes and reveals, keep the
// background emitters looping and cut a song at a bar line. The family byte
// of a controller matches the stage family of the enemies it spawns.
//
// Children and riders are given this task's handle as param ("with this
// task"); a controller that has been freed resolves to none. Angles are in
// tenths of a degree.
#include "enemies/shot_family32.h"
#include "engine/base/types.h"
#include "flow/overlays/overlay_family51.h"
#include "flow/overlays/overlay_tasks.h"
#include "world/effects/effect_family44.h"
#include "world/effects/effect_family46.h"
#include "world/effects/effect_family47.h"
#include "world/effects/effect_family4a.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CGameObject;
class CSystemTask;

inline constexpr TypeId kTaskSegmentSpawner = 0x63000001;
// param: non-zero for the harder waves; holds the script (0x20) until it ends.
inline constexpr TypeId kTaskStage2Waves = 0x64000001;
inline constexpr TypeId kTaskBannerScroll = 0x64000002;
inline constexpr TypeId kTaskLineWipe = 0x65000001;  // y: top line; param: colour
// Holds the script (0x40) until it ends.
inline constexpr TypeId kTaskStage4Timeline = 0x66000001;
inline constexpr TypeId kTaskColumnSpawner = 0x66000002;  // param: enemies
inline constexpr TypeId kTaskShadows = 0x66000003;
inline constexpr TypeId kTaskTileReveal = 0x66000004;
inline constexpr TypeId kTaskSparkSpawner = 0x67000001;
inline constexpr TypeId kTaskFormationParent = 0x67000002;
inline constexpr TypeId kTaskRingFormation = 0x69000001;  // param: vertical step
inline constexpr TypeId kTaskGridFormation = 0x69000002;
inline constexpr TypeId kTaskShipTrail = 0x6a000001;
inline constexpr TypeId kTaskMusicBarSync = 0x6a000002;
inline constexpr TypeId kTaskStarFieldSeeder = 0x6a000003;
inline constexpr TypeId kTaskPlaneDriver = 0x6d000001;

// What the controllers spawn.
inline constexpr TypeId kEnemySegmentHead = 0x23000014;
inline constexpr TypeId kEnemySegment = 0x23000013;  // param: its frame
inline constexpr TypeId kEnemyWagon = 0x24000011;    // param: const WagonLink*
inline constexpr TypeId kEnemyColumn = 0x2600000a;
inline constexpr TypeId kEnemyFormationChild = 0x2700000a;  // param: parent handle
inline constexpr TypeId kEnemyRingChild = 0x2900000f;       // x: index; param: parent
inline constexpr TypeId kEnemyGridChild = 0x29000010;       // x: column; y: row; param: parent
// The overlays kOverlayWarning (overlay_family51.h), kOverlayBannerPiece and
// kOverlayRevealLine (overlay_tasks.h).

// The record a stage-2 wagon is given by pointer: the wagon before it in its
// train (0 for the first) and the controller whose words it shares.
struct WagonLink {
    u32 leader = 0;
    u32 controller = 0;
};

// Work words the stage-2 wagons share with their controller.
inline constexpr int kWagonsLost = 3;
inline constexpr int kWagonsFire = 4;

// One step of the stage-4 timetable: a spawn at a frame of its group, a
// wait mark between groups or the end mark after the last.
struct TimelineStep {
    enum Kind : u8 { kSpawn, kWait, kEnd };
    Kind kind;
    i32 frame;
    i32 x;
    i32 y;
    TypeId typeId;
    u32 param;
};

// Time budget of the stage-4 timetable, by character.
inline constexpr i32 kStage4Budget[4] = {2400, 1800, 1200, 600};
// Frames each finished group earns back.
inline constexpr i32 kStage4GroupCredit = 270;

// The set-up of the controllers' start words; false for a TypeId that is
// not a controller.
bool InitStageController(CSystemTask& task, const SpawnRecord& record);

// Adds the record to the list its TypeId names.
void SpawnByList(const SpawnRecord& record);

bool UpdateSegmentSpawner(CGameObject* self);
bool UpdateStage2Waves(CGameObject* self);
bool UpdateBannerScroll(CGameObject* self);
bool UpdateLineWipe(CGameObject* self);
bool UpdateStage4Timeline(CGameObject* self);
bool UpdateColumnSpawner(CGameObject* self);
bool UpdateShadows(CGameObject* self);
bool UpdateTileReveal(CGameObject* self);
bool UpdateSparkSpawner(CGameObject* self);
bool UpdateFormationParent(CGameObject* self);
bool UpdateRingFormation(CGameObject* self);
bool UpdateGridFormation(CGameObject* self);
bool UpdateShipTrail(CGameObject* self);
bool UpdateMusicBarSync(CGameObject* self);
bool UpdateStarFieldSeeder(CGameObject* self);
bool UpdatePlaneDriver(CGameObject* self);
