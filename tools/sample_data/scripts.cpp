// The stage scripts (entries 45-76).
//
// Every stage script loads its pictures (slots 0-1 the common sheets, 2 the
// stage's sheet, 3-12 the particle cells of the ten size classes, 13 the
// stage's backdrop), sets its stage, plays its song, sets its colour bands and
// starts a drifting emitter, then runs its timed sequence and ends after the
// field-clear wait and the tally. The preambles bring the ship. Between them
// run the common explosions and the stage's rows of kWaves: its enemies in
// timed groups, its stage controllers and at last its boss; an extra stage's
// rows are its stage's, remixed (kRemixes).
#include <algorithm>
#include <array>

#include "engine/app/app_flags.h"
#include "engine/platform/screen.h"
#include "flow/overlays/overlay_family51.h"
#include "flow/tasks/opening_scenes.h"
#include "flow/tasks/stage_controllers.h"
#include "flow/tasks/task_family61.h"
#include "player/player_units.h"
#include "tests/support/script_writer.h"
#include "tools/sample_data/sample_data.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_family4f.h"

namespace sample_data {
namespace {

using scriptfile::ScriptWriter;
using P = EmitterParams;

// One spawn of a stage's timed sequence.
struct Wave {
    u16 frame;
    u16 opcode;  // kScriptSpawnEnemy .. kScriptSpawnTask
    i32 x, y;
    TypeId kind;
    u32 param;
};

struct Stage {
    u16 script;
    i16 stage;  // the score keeper's stage
    u32 song;
    u32 sheet;          // picture of slot 2
    u32 firstParticle;  // pictures of slots 3-12 (the ten size classes)
    u32 backdrop;       // picture of slot 13
    int bandHue;        // hue of the colour bands
    u16 length;         // frame of the field-clear wait
};

// clang-format off
constexpr Stage kStages[] = {
    {46, 1, 1,  32,  33,  43,  0,  1800},
    {47, 2, 2,  48,  49,  59,  2,  1800},
    {48, 3, 4,  64,  65,  75,  4,  1800},
    {49, 4, 8,  80,  81,  91,  6,  1800},
    {50, 5, 9,  96,  97,  107, 8,  1800},
    {51, 6, 10, 112, 113, 123, 10, 1800},
    {52, 7, 11, 128, 129, 139, 12, 1800},
    {60, 8, 13, 140, 129, 139, 14, 1200},
    // The extra stages and special runs, on the stage pictures again.
    // The special runs 65 and 74 meet the bosses of families 0x2c and 0x2d,
    // whose points the ninth stage's table holds.
    {65, 9, 14, 144, 113, 146, 1,  1200},
    {66, 1, 12, 32,  33,  43,  3,  900},
    {67, 2, 12, 48,  49,  59,  5,  900},
    {68, 3, 12, 64,  65,  75,  7,  900},
    {69, 4, 12, 80,  81,  91,  9,  900},
    {70, 5, 12, 96,  97,  107, 11, 900},
    {71, 6, 12, 112, 113, 123, 13, 900},
    {72, 7, 12, 128, 129, 139, 15, 900},
    {73, 8, 12, 140, 129, 139, 0,  900},
    {74, 9, 17, 145, 113, 146, 2,  1200},
};

// The enemy waves, bosses and stage controllers: each row a group of count
// spawns of one kind, one every `every` frames from frame `at`, the k-th at
// (x + k dx, y + k dy). A family's rows are added here as its kinds land;
// kinds that only their parents make (followers, pieces, pods, children of
// controllers) come with their parents.
struct WaveGroup {
    u16 script;
    u16 at;
    u16 count;
    u16 every;
    u16 opcode;
    i32 x, y, dx, dy;
    TypeId kind;
    u32 param;
};
constexpr u16 E = kScriptSpawnEnemy;
constexpr u16 T = kScriptSpawnTask;
constexpr u16 O = kScriptSpawnOverlay;
// A packed pair of signed 16-bit speeds (x low, y high).
constexpr u32 Speeds(i32 x, i32 y) {
    return (static_cast<u32>(x) & 0xFFFFu) | ((static_cast<u32>(y) & 0xFFFFu) << 16);
}
constexpr WaveGroup kWaves[] = {
    // Stage 1.
    {46, 180,  5, 20, E, 664, 100, 0, 0,   0x23000002, 1},   // dipping swoopers
    {46, 300,  5, 20, E, 664, 380, 0, 0,   0x23000002, 0},
    {46, 480,  4, 30, E, 664, 100, 0, 80,  0x23000003, 1},   // gliders
    {46, 720,  3, 60, E, 380, 500, 100, 0, 0x23000001, 0},   // slow risers
    {46, 900,  1, 1,  E, 664, 120, 0, 0,   0x23000005, 6},   // a snake of six
    {46, 1140, 2, 90, E, 664, 160, 0, 160, 0x23000004, 40},  // braking gunships
    {46, 1380, 1, 1,  E, 664, 0,   0, 0,   0x23000007, 8},   // eight drifters
    {46, 1620, 2, 120, E, 664, 200, 0, 100, 0x23000008, 0},  // carriers with their dashers
    {46, 1780, 2, 40, E, -24, 100, 0, 280, 0x23000009, 0},   // dashers from behind
    {46, 1860, 3, 40, E, 664, 456, 0, 0,   0x2300000a, 0},   // floor hoppers
    {46, 2100, 2, 150, E, 664, 160, 0, 160, 0x2300000b, 0},  // escort pairs
    {46, 2460, 2, 200, E, 712, 240, 0, 0,  0x2300000d, 0},   // split hulks
    {46, 2900, 3, 60, E, 664, 120, 0, 120, 0x23000010, 0},   // balloons
    {46, 3200, 3, 50, E, 560, 120, -80, 120, 0x23000011, 0}, // blinkers
    {46, 3500, 4, 30, E, 664, 100, 0, 280, 0x23000012, 0},   // strafers
    {46, 3760, 1, 1,  T, 664, 0,   0, 0,   kTaskSegmentSpawner, 0},  // a circuit of 23
    {46, 4100, 4, 40, E, 664, 40,  0, 160, 0x2300001a, 0},   // the select screen's targets
    {46, 4250, 2, 60, E, 560, 160, 0, 160, 0x23000019, 0},   // missiles, as the boss's pods fire
    {46, 4400, 1, 1,  E, 760, 240, 0, 0,   0x23000015, 0},   // the tentacle boss
    // Stage 2: the wagon trains and random waves hold the script until 80
    // wagons are lost; a row of riding pieces waits for the stage signal.
    {47, 180,  4, 24, E, 664, 120, 0, 60,  0x24000001, 1},   // swinging fliers
    {47, 300,  4, 24, E, 664, 360, 0, -60, 0x24000002, 1},
    {47, 480,  3, 40, E, 664, 100, 0, 140, 0x24000005, 1},   // spring orbiters
    {47, 600,  3, 40, E, 664, 380, 0, -140, 0x24000006, 1},
    {47, 780,  3, 50, E, 200, 504, 120, 0, 0x24000007, 0},   // weaving climbers
    {47, 960,  4, 30, E, 664, 80,  0, 110, 0x24000008, 0},   // fast fliers
    {47, 1140, 1, 1,  E, 720, -24, 0, 0,   0x24000009, 14},  // a falling chain
    {47, 1320, 1, 1,  E, 400, 504, 0, 0,   0x2400000c, 8},   // a rising chain
    {47, 1500, 2, 60, E, 664, 120, 0, 240, 0x2400000b, 0},   // turret ships
    {47, 1700, 3, 40, E, 664, 440, 0, 0,   0x2400000d, 0},   // hoppers
    {47, 1860, 4, 20, E, 664, 100, 0, 90,  0x2400000e, Speeds(-3, 0)},  // drifters
    {47, 2040, 2, 90, E, 664, 100, 0, 280, 0x24000010, 0},   // pursuers
    {47, 2160, 3, 40, E, 664, 120, 0, 120, 0x2400000f, 0},   // swoopers, as the random waves send
    {47, 2280, 1, 1,  T, 0,   0,   0, 0,   kTaskBannerScroll, 0},
    {47, 2400, 1, 1,  T, 1,   0,   0, 0,   kTaskFlagSwitch, kProgStageSignal},
    {47, 2640, 1, 1,  T, 0,   0,   0, 0,   kTaskFlagSwitch, kProgStageSignal},
    {47, 2700, 1, 1,  T, 0,   0,   0, 0,   kTaskStage2Waves, 0},
    {47, 2701, 1, 1,  T, 0,   0,   0, 0,   kTaskStage2Waves, 1},
    // Stage 3.
    {48, 180,  4, 30, E, 520, 100, -60, 80, 0x25000001, Speeds(-8, 0)},  // warp-in fliers
    {48, 360,  4, 30, E, 560, 380, -60, -80, 0x25000002, Speeds(-8, 0)},
    {48, 540,  3, 50, E, 600, 120, 0, 120, 0x25000003, 1},   // lungers
    {48, 740,  2, 80, E, 480, 140, 0, 200, 0x25000004, 0},   // blinking turrets
    {48, 940,  6, 12, E, 664, 60,  0, 70,  0x25000005, 0},   // darts
    {48, 1140, 3, 30, E, 560, 100, -80, 140, 0x25000006, 30}, // ghost dashers
    {48, 1340, 3, 30, E, 560, 380, -80, -140, 0x25000007, 30},
    {48, 1560, 1, 1,  T, 0,   200, 0, 0,   kTaskLineWipe, 58},  // hue 5, shade 2
    {48, 1700, 2, 160, E, 712, 160, 0, 160, 0x25000008, 0},  // dart carriers
    // The pod-ring boss never moves across: it stands where it is spawned,
    // its pods coming in from the right edge.
    {48, 2200, 1, 1,  E, 540, 240, 0, 0,   0x25000009, 0},
    // Stage 4: the fourteen timed groups hold the script until they end.
    {49, 180,  1, 1,  T, 0,   0,   0, 0,   kTaskStage4Timeline, 0},
    // After it, the kinds of the timetable once more, for a player too slow
    // for its time budget.
    {49, 200,  1, 1,  T, 7,   6,   0, 0,   kTaskWaveGenerator, 0x26000001},
    {49, 300,  1, 1,  E, -24, 240, 0, 0,   0x26000002, 0},
    {49, 420,  4, 10, E, 600, -120, 0, 716, 0x26000003, 0},
    {49, 520,  1, 1,  E, 664, 120, 0, 0,   0x26000004, 0},
    {49, 640,  1, 1,  E, 0,   0,   0, 0,   0x26000005, 0},
    {49, 760,  1, 1,  E, 0,   0,   0, 0,   0x26000006, 0},
    {49, 880,  1, 1,  E, 664, 200, 0, 0,   0x26000007, 0},
    {49, 1000, 1, 1,  E, 664, 240, 0, 0,   0x26000008, 0},
    {49, 1120, 2, 60, E, 664, 120, 0, 240, 0x26000009, 0},
    {49, 1240, 1, 1,  T, 0,   0,   0, 0,   kTaskColumnSpawner, 8},
    {49, 1400, 1, 1,  E, 664, 240, 0, 0,   0x2600000b, 0},
    {49, 1520, 1, 1,  E, 0,   0,   0, 0,   0x2600000c, 8},
    {49, 1700, 4, 24, E, 664, 120, 0, 80,  0x2600000d, 0},   // plain fliers
    {49, 1900, 1, 1,   E, 664, 140, 0, 0,   0x2600000e, 4},   // a file of divers
    {49, 2060, 1, 1,  E, 664, 360, 0, 0,   0x2600000f, 4},   // a file of swingers
    {49, 2220, 3, 30,  E, 664, 100, 0, 140, 0x26000010, 0},   // turners
    {49, 2400, 1, 1,   E, 664, 160, 0, 0,   0x26000011, 0},   // five-way gunships
    {49, 2500, 1, 1,  E, -24, 320, 0, 0,   0x26000012, 0},
    {49, 2660, 3, 30, E, 664, 120, 0, 120, 0x26000013, 0},   // pendulums
    {49, 2840, 2, 60, E, 664, 240, 0, 0,   0x26000014, 0},   // ring bombers
    {49, 3000, 3, 20, E, 664, 100, 0, 140, 0x26000015, static_cast<u32>(-128)},
    {49, 3160, 2, 60, E, 664, 140, 0, 200, 0x26000016, 0},   // braking snipers
    {49, 3320, 2, 90, E, 400, -24, 160, 0, 0x26000017, 2},   // vertical gunships
    {49, 3500, 1, 1,  T, 1,   0,   0, 0,   kTaskFlagSwitch, kProgUntouchable},
    {49, 3500, 1, 1,  T, 0,   0,   0, 0,   kTaskShadows, 0},
    {49, 3600, 1, 1,  T, 0,   0,   0, 0,   kTaskFlagSwitch, kProgUntouchable},
    {49, 3660, 1, 1,  T, 0,   0,   0, 0,   kTaskTileReveal, 0},
    // Stage 5.
    {50, 180,  4, 24, E, 664, 120, 0, 80,  0x27000001, 0},   // looping fliers
    {50, 360,  4, 24, E, 664, 360, 0, -60, 0x27000002, 1},   // band turners
    {50, 540,  2, 60, E, 664, 140, 0, 200, 0x27000003, 3},   // braking gunners
    {50, 720,  1, 1,  E, 664, 240, 0, 0,   0x27000004, 240}, // a hovering gunship
    {50, 960,  4, 24, E, 664, 100, 0, 90,  0x27000005, 1},   // return swingers
    {50, 1140, 3, 40, E, 664, 120, 0, 120, 0x27000006, 0},   // vertical steppers
    {50, 1320, 4, 20, E, 664, 80,  0, 100, 0x27000007, 1},   // left cruisers
    {50, 1500, 4, 24, E, 664, 360, 0, -70, 0x27000008, 1},   // U-turners
    {50, 1680, 2, 60, E, 664, 160, 0, 160, 0x27000009, 3},   // curving gunners
    {50, 1860, 1, 1,  T, 664, 240, 0, 0,   kTaskFormationParent, 0},
    {50, 2200, 2, 40, E, 664, 120, 0, 240, 0x2700000b, 0},   // escorts
    {50, 2400, 2, 100, E, 664, 160, 0, 160, 0x2700000c, 0},  // spiral gunships
    {50, 2700, 1, 1,  E, 664, 240, 0, 0,   0x2700000d, 2},   // a crossing gunship
    {50, 2960, 1, 1,  E, 664, 200, 0, 0,   0x2700000e, 5},   // a file of rammers
    {50, 3200, 1, 1,  T, 1,   0,   0, 0,   kTaskFlagSwitch, kProgFlagRise},
    {50, 3200, 1, 1,  T, 0,   0,   0, 0,   kTaskSparkSpawner, 0},
    {50, 3500, 1, 1,  T, 0,   0,   0, 0,   kTaskFlagSwitch, kProgFlagRise},
    {50, 3560, 1, 1,  E, 712, 240, 0, 0,   0x27000010, 0},   // the timeline flier
    {50, 4400, 1, 1,  E, 760, 240, 0, 0,   0x2700000f, 0},   // the item carrier boss
    // Stage 6.
    {51, 180,  4, 24, E, 664, 120, 0, 80,  0x28000001, static_cast<u32>(-3)},  // paddlers
    {51, 360,  3, 40, E, 664, 100, 0, 140, 0x28000002, 2},   // dipping shuttles
    {51, 540,  3, 40, E, 664, 400, 0, 0,   0x28000003, 0},   // leapers
    {51, 700,  3, 40, E, 664, 120, 0, 120, 0x28000004, 0},   // pendulum swimmers
    {51, 860,  3, 40, E, 664, 100, 0, 140, 0x28000005, 0x55},  // masked shooters
    {51, 1020, 3, 40, E, 664, 120, 0, 120, 0x28000006, 320}, // returners
    {51, 1180, 2, 60, E, 664, 140, 0, 200, 0x28000007, 0},   // diagonal snipers
    {51, 1340, 2, 60, E, 664, 160, 0, 160, 0x28000008, 0},   // buddy swimmers
    {51, 1500, 3, 40, E, 664, 100, 0, 140, 0x28000009, 0},   // lane runners
    {51, 1660, 3, 40, E, 664, 120, 0, 120, 0x2800000a, 1},   // dipping divers
    {51, 1820, 3, 40, E, 664, 420, 0, 0,   0x2800000b, 0},   // swim hoppers
    {51, 1980, 2, 60, E, 664, 160, 0, 160, 0x2800000c, 3},   // turning shooters
    {51, 2140, 2, 60, E, 664, 140, 0, 200, 0x2800000d, 0},   // volley sinkers
    {51, 2300, 3, 40, E, 664, 100, 0, 140, 0x2800000e, 1},   // wide swingers
    {51, 2460, 3, 40, E, -24, 120, 0, 120, 0x2800000f, 1},   // rightward swimmers
    {51, 2620, 2, 60, E, 664, 160, 0, 160, 0x28000010, 0},   // boomerang swimmers
    {51, 2780, 4, 20, E, 664, 80,  0, 100, 0x28000011, 0},   // darting fish
    {51, 2960, 1, 1,  E, 664, 240, 0, 0,   0x28000012, 0},   // the swim cruiser
    // The two large enemies together: the Lissajous boss enters down to its
    // path round (480, 240), the splitting boss wanders about it.
    {51, 3100, 1, 1,  E, 640, 0,   0, 0,   0x28000013, 0},
    {51, 3160, 1, 1,  E, 664, 240, 0, 0,   0x28000014, 0},
    // Stage 7.
    {52, 180,  3, 40, E, 664, 100, 0, 140, 0x29000001, 400},  // swinging enemies
    {52, 340,  3, 40, E, 664, 120, 0, 120, 0x29000004, 0},    // stop-and-return fliers
    {52, 500,  2, 60, E, 300, 100, 160, 240, 0x29000005, 0},  // warp turrets
    {52, 680,  1, 1,  E, 0,   0,   0, 0,   0x29000008, 1 << 8},  // formation leaders
    {52, 900,  1, 1,  E, 0,   0,   0, 0,   0x29000009, 2 << 8},
    {52, 1120, 1, 1,  E, 0,   0,   0, 0,   0x2900000a, 3 << 8},
    {52, 1340, 1, 1,  E, 0,   0,   0, 0,   0x2900000b, 5 << 8},
    {52, 1560, 2, 80, E, 664, 160, 0, 160, 0x2900000c, 0},    // circling enemies
    {52, 1760, 2, 60, E, 0,   100, 0, 280, 0x2900000e, 0},    // gunships from the left
    {52, 1940, 1, 1,  T, 200, 60,  0, 0,   kTaskRingFormation, 2},
    {52, 2200, 1, 1,  T, 840, 60,  0, 0,   kTaskGridFormation, 0},
    {52, 2600, 1, 1,  E, 680, 240, 0, 0,   0x29000011, 0},    // a shutter turret
    {52, 2800, 2, 60, E, 664, 140, 0, 200, 0x29000012, 5},    // splitters
    {52, 2920, 2, 40, E, 400, 60,  160, 0, 0x29000013, 0},    // fallers
    {52, 3000, 3, 40, E, 664, 120, 0, 120, 0x29000014, static_cast<u32>(-8)},  // shooters
    {52, 3200, 1, 1,  E, 700, 240, 0, 0,   0x29000015, 0},    // a wave carrier
    {52, 3500, 2, 60, E, 700, 100, 0, 280, 0x29000017, 1},    // roaming gunships
    {52, 3700, 1, 1,  E, 664, 200, 0, 0,   0x29000006, 0},    // the capture target
    // The six-part mid boss, staying (param 0) until it is the last enemy.
    {52, 3900, 1, 1,  E, 700, 240, 0, 0,   0x29000002, 0},
    {52, 3901, 1, 1,  T, 0,   0,   0, 0,   kTaskFieldClearWait, 0},
    {52, 4000, 1, 1,  E, 760, 240, 0, 0,   0x29000018, 0},    // the arm boss
    // The final boss, under a star field and with the ship's trail.
    {60, 60,   1, 1,  T, 0,   0,   0, 0,   kTaskStarFieldSeeder, 0},
    {60, 60,   1, 1,  T, 0,   0,   0, 0,   kTaskShipTrail, 0},
    {60, 300,  1, 1,  E, 1100, 240, 0, 0,  0x2a000001, 0},
    // The final boss's extra stage: the zoom-in boss, which stays until it
    // is broken up.
    {73, 240,  1, 1,  E, 380, 240, 0, 0,   0x2a00000a, 0},
    // Special run 0: the rolling boss (it rolls out by itself after 14400
    // frames), then, once the field is clear, the serpent.
    {65, 300,  1, 1,  E, 760, 384, 0, 0,   0x2c000001, 0},
    {65, 301,  1, 1,  T, 0,   0,   0, 0,   kTaskFieldClearWait, 0},
    {65, 600,  1, 1,  E, 770, 120, 0, 0,   0x2c000008, 0},
    // Special run 3: the pattern boss (it gives up after 16200 frames), then
    // the giant boss.
    {74, 300,  1, 1,  E, 480, 640, 0, 0,   0x2c000010, 0},
    {74, 301,  1, 1,  T, 0,   0,   0, 0,   kTaskFieldClearWait, 0},
    {74, 600,  1, 1,  E, 800, 240, 0, 0,   0x2d000018, 0},
};
// clang-format on

// The extra stages: each a shorter, denser remix of its own stage's waves
// (the extra stage of script s remixes the stage of script s - 20). A row
// starts the stage's first group of that kind (its count, places and param)
// at a frame of its own, its spawns `every` frames apart (0: the stage's
// spacing). No extra stage has a boss of its own: the run through all seven
// meets the final boss's zoom-in boss at its end.
struct Remix {
    u16 script;
    u16 at;
    TypeId kind;
    u16 every;
};
constexpr u16 kExtraToStage = 20;
// clang-format off
constexpr Remix kRemixes[] = {
    // Extra stage 1.
    {66, 120,  0x23000002, 0},   // dipping swoopers
    {66, 200,  0x23000003, 0},   // gliders
    {66, 330,  0x23000001, 0},   // slow risers
    {66, 420,  0x23000005, 0},   // a snake
    {66, 560,  0x23000004, 0},   // braking gunships
    {66, 700,  0x23000007, 0},   // drifters
    {66, 820,  0x23000008, 0},   // carriers
    {66, 960,  0x23000009, 0},   // dashers from behind
    {66, 1060, 0x2300000a, 0},   // floor hoppers
    {66, 1180, 0x2300000b, 0},   // escort pairs
    {66, 1360, 0x2300000d, 0},   // split hulks
    {66, 1560, 0x23000010, 0},   // balloons
    {66, 1700, 0x23000011, 0},   // blinkers
    {66, 1860, 0x23000012, 0},   // strafers
    {66, 1980, 0x23000002, 0},
    // Extra stage 2.
    {67, 120,  0x24000001, 0},   // swinging fliers
    {67, 160,  0x24000002, 0},
    {67, 300,  0x24000005, 0},   // spring orbiters
    {67, 380,  0x24000006, 0},
    {67, 520,  0x24000007, 0},   // weaving climbers
    {67, 660,  0x24000008, 0},   // fast fliers
    {67, 780,  0x24000009, 0},   // a falling chain
    {67, 900,  0x2400000c, 0},   // a rising chain
    {67, 1040, 0x2400000b, 0},   // turret ships
    {67, 1180, 0x2400000d, 0},   // hoppers
    {67, 1300, 0x2400000e, 0},   // drifters
    {67, 1420, 0x24000010, 0},   // pursuers
    {67, 1560, 0x2400000f, 0},   // swoopers
    {67, 1700, 0x24000008, 0},
    // Extra stage 3.
    {68, 120,  0x25000001, 0},   // warp-in fliers
    {68, 220,  0x25000002, 0},
    {68, 380,  0x25000003, 0},   // lungers
    {68, 540,  0x25000004, 0},   // blinking turrets
    {68, 720,  0x25000005, 0},   // darts
    {68, 860,  0x25000006, 0},   // ghost dashers
    {68, 960,  0x25000007, 0},
    {68, 1100, kTaskLineWipe, 0},  // the line wipe
    {68, 1160, 0x25000008, 0},   // dart carriers
    {68, 1500, 0x25000003, 0},
    {68, 1640, 0x25000005, 0},
    // Extra stage 4.
    {69, 120,  0x2600000d, 0},   // plain fliers
    {69, 240,  0x26000003, 0},
    {69, 360,  0x26000004, 0},
    {69, 480,  0x2600000e, 0},   // a file of divers
    {69, 600,  0x26000007, 0},
    {69, 720,  0x26000009, 0},
    {69, 860,  0x2600000f, 0},   // a file of swingers
    {69, 980,  0x26000010, 0},   // turners
    {69, 1100, 0x2600000b, 0},
    {69, 1220, 0x26000011, 0},   // five-way gunships
    {69, 1340, 0x26000013, 0},   // pendulums
    {69, 1480, 0x26000014, 0},   // ring bombers
    {69, 1620, 0x26000015, 0},
    {69, 1740, 0x26000016, 0},   // braking snipers
    {69, 1880, 0x26000017, 0},   // vertical gunships
    // Extra stage 5.
    {70, 120,  0x27000001, 0},   // looping fliers
    {70, 220,  0x27000002, 0},   // band turners
    {70, 360,  0x27000003, 0},   // braking gunners
    {70, 500,  0x27000005, 0},   // return swingers
    {70, 620,  0x27000004, 0},   // a hovering gunship
    {70, 760,  0x27000006, 0},   // vertical steppers
    {70, 880,  0x27000007, 0},   // left cruisers
    {70, 1000, 0x27000008, 0},   // U-turners
    {70, 1140, 0x27000009, 0},   // curving gunners
    {70, 1300, 0x2700000b, 0},   // escorts
    {70, 1420, 0x2700000c, 0},   // spiral gunships
    {70, 1640, 0x2700000d, 0},   // a crossing gunship
    {70, 1800, 0x2700000e, 0},   // a file of rammers
    {70, 1920, 0x27000001, 0},
    // Extra stage 6.
    {71, 120,  0x28000001, 0},   // paddlers
    {71, 220,  0x28000002, 0},   // dipping shuttles
    {71, 340,  0x28000003, 0},   // leapers
    {71, 460,  0x28000004, 0},   // pendulum swimmers
    {71, 580,  0x28000005, 0},   // masked shooters
    {71, 700,  0x28000006, 0},   // returners
    {71, 820,  0x28000007, 0},   // diagonal snipers
    {71, 940,  0x28000009, 0},   // lane runners
    {71, 1060, 0x2800000a, 0},   // dipping divers
    {71, 1180, 0x2800000b, 0},   // swim hoppers
    {71, 1300, 0x2800000c, 0},   // turning shooters
    {71, 1420, 0x2800000e, 0},   // wide swingers
    {71, 1540, 0x2800000f, 0},   // rightward swimmers
    {71, 1660, 0x28000010, 0},   // boomerang swimmers
    {71, 1780, 0x28000011, 0},   // darting fish
    // Extra stage 7.
    {72, 120,  0x29000001, 0},   // swinging enemies
    {72, 240,  0x29000004, 0},   // stop-and-return fliers
    {72, 380,  0x29000005, 0},   // warp turrets
    {72, 540,  0x29000008, 0},   // formation leaders
    {72, 720,  0x2900000c, 0},   // circling enemies
    {72, 880,  0x2900000e, 0},   // gunships from the left
    {72, 1020, 0x29000009, 0},
    {72, 1200, 0x29000012, 0},   // splitters
    {72, 1320, 0x29000013, 0},   // fallers
    {72, 1420, 0x29000014, 0},   // shooters
    {72, 1580, 0x29000017, 0},   // roaming gunships
    {72, 1720, 0x29000006, 0},   // the capture target
    {72, 1800, 0x2900000a, 0},
};
// clang-format on

// The stage's group a remix row takes, or none.
constexpr const WaveGroup* RemixedGroup(const Remix& r) {
    for (const WaveGroup& g : kWaves)
        if (g.script == r.script - kExtraToStage && g.kind == r.kind) return &g;
    return nullptr;
}
constexpr bool EveryRemixHasItsGroup() {
    for (const Remix& r : kRemixes)
        if (RemixedGroup(r) == nullptr) return false;
    return true;
}
static_assert(EveryRemixHasItsGroup(), "a remix row names a kind its stage does not spawn");

// The groups of a script: its own rows and its remixes, in table order.
std::vector<WaveGroup> GroupsOf(u16 script) {
    std::vector<WaveGroup> groups;
    for (const WaveGroup& g : kWaves)
        if (g.script == script) groups.push_back(g);
    for (const Remix& r : kRemixes) {
        if (r.script != script) continue;
        WaveGroup g = *RemixedGroup(r);
        g.script = script;
        g.at = r.at;
        if (r.every != 0) g.every = r.every;
        groups.push_back(g);
    }
    return groups;
}

std::array<u32, kScriptPictureSlots> Slots(u32 sheet, u32 firstParticle, u32 backdrop) {
    std::array<u32, kScriptPictureSlots> ids{};
    ids[0] = 7;
    ids[1] = 8;
    ids[2] = sheet;
    for (u32 k = 0; k < 10; ++k) ids[3 + k] = firstParticle + k;
    ids[13] = backdrop;
    return ids;
}

// Specks drifting from the right edge to the left over the whole height.
EmitterParams Drift() {
    EmitterParams p;
    p[P::kX0] = 680 * 64;
    p[P::kY0] = 0;
    p[P::kSize0] = 10 * 64;
    p[P::kVx] = -3 * 64;
    p[P::kSpreadY] = 48 * 64;
    p[P::kTrackCount] = 240;
    p[P::kVisibleFrom] = 0;
    p[P::kVisibleTo] = 1 << 30;
    p[P::kSpawnPeriod] = 6;
    p[P::kSpeed] = 1;
    for (int k = P::kWeight0; k <= P::kWeight3; ++k) p[k] = 1;
    p[P::kVisible] = 1;
    return p;
}
constexpr u32 kAllBuilds = kTrackBuildX | kTrackBuildY | kTrackBuildSizes;

std::vector<ColorBand> Bands(u8 colour) {
    std::vector<ColorBand> bands;
    for (int k = 0; k < 8; ++k)
        bands.push_back(ColorBand{static_cast<u8>(colour + (k % 4)), 0, 64});
    return bands;
}

// Where the ship enters.
constexpr i32 kShipX = 160, kShipY = 240;

// One timed spawn of a script.
struct Spawn {
    u16 frame;
    u16 opcode;
    i32 x, y;
    TypeId kind;
    u32 param;
};

// The script's waves by frame (a script runs its commands in their order, so
// they are sorted; spawns of one frame keep the table's order).
std::vector<Spawn> Waves(u16 script, u16 length) {
    std::vector<Spawn> spawns;
    // Bursts of the common explosions along the way, one every four seconds.
    for (u16 t = 240; t + 60 < length; t += 240)
        spawns.push_back(
            {t, kScriptSpawnEffect, 560 - (t % 7) * 40, 80 + (t % 5) * 80, kEffectExplosion, 0});
    for (const WaveGroup& g : GroupsOf(script)) {
        for (u16 k = 0; k < g.count; ++k)
            spawns.push_back({static_cast<u16>(g.at + k * g.every), g.opcode, g.x + k * g.dx,
                              g.y + k * g.dy, g.kind, g.param});
    }
    std::stable_sort(spawns.begin(), spawns.end(),
                     [](const Spawn& a, const Spawn& b) { return a.frame < b.frame; });
    return spawns;
}

}  // namespace

u16 StageScriptLength(u16 script) {
    u16 length = 0;
    for (const Stage& s : kStages)
        if (s.script == script) length = s.length;
    for (const WaveGroup& g : GroupsOf(script))
        length = std::max<u16>(length, static_cast<u16>(g.at + (g.count - 1) * g.every + 300));
    return length;
}

u32 StageSheet(u16 script) {
    for (const Stage& s : kStages)
        if (s.script == script) return s.sheet;
    return kPictureNothing;
}

std::vector<TypeId> StageScriptKinds(u16 script) {
    std::vector<TypeId> kinds;
    for (const WaveGroup& g : GroupsOf(script))
        if ((g.opcode == kScriptSpawnEnemy || g.kind >> 24 >= 0x62) &&
            std::find(kinds.begin(), kinds.end(), g.kind) == kinds.end())
            kinds.push_back(g.kind);
    return kinds;
}

namespace {

// ownShip: the script starts a run of its own (no preamble before it) and
// brings the ship itself. After its waves and its boss it waits for the
// field to clear, shows the stage's tally and ends.
std::vector<u8> StageScript(const Stage& s, bool ownShip) {
    const u16 length = StageScriptLength(s.script);
    ScriptWriter w;
    if (ownShip) w.SpawnPlayer(0, kShipX, kShipY, kShip, 1);
    // The game mode enters with the palette faded to black; the stage
    // fades it in.
    w.LoadPictures(0, Slots(s.sheet, s.firstParticle, s.backdrop))
        .SpawnTask(0, -255, 0, kTaskBrightnessFade, 8)
        .SetStage(0, s.stage)
        .PlayMusic(0, s.song)
        .SetBands(0, 0, 0, Bands(Hue(s.bandHue, 2)))
        .ScrollBands(0, 1, 0x7FFFFFFF)
        .StartEmitter(1, 0, Drift(), kAllBuilds);
    for (const Spawn& spawn : Waves(s.script, length))
        w.Spawn(spawn.opcode, spawn.frame, spawn.x, spawn.y, spawn.kind, spawn.param);
    w.StopEmitter(length, 0)
        .SpawnTask(length, 0, 0, kTaskFieldClearWait, 0)
        .SpawnOverlay(static_cast<u16>(length + 1), 0, 0, kOverlayStageTally,
                      static_cast<u32>(s.stage))
        .End(static_cast<u16>(length + 2));
    return w.Bytes();
}

// A preamble: the pictures and stage of what follows, and the player's ship,
// which enters with its entry sequence.
std::vector<u8> Preamble(const Stage& s) {
    return ScriptWriter()
        .SpawnPlayer(0, kShipX, kShipY, kShip, 1)
        .LoadPictures(0, Slots(s.sheet, s.firstParticle, s.backdrop))
        .SetStage(0, s.stage)
        .End(1)
        .Bytes();
}

// The two endings of a game. The ending picture fills the screen from slot
// 3, bursts of explosions go off over it, and the end banner of a cleared
// run closes the ending once a button is pressed after it has opened. The
// ending scene darkens the screen at its frame 180 (and would bring its own
// picture only after more than three minutes); the fade sequence turns it
// white at once (for 29 seconds). Fades of the brightness bring the
// picture out of the black or the white.
struct Ending {
    u16 script;
    u32 picture;  // of slot 3
    u32 song;
    TypeId scene;  // the ending scene or the fade sequence
    u16 showFrom;  // the frame the picture shows from
    i32 fadeFrom;  // the brightness the picture comes from at showFrom + 1
    i32 fadeStep;
};
constexpr Ending kEndings[] = {
    // After the seven stages: the stage fades to black, the ending scene
    // turns the screen black at 180 and the picture comes up in its colours.
    {61, 160, 16, kTaskEndingScene, 180, -255, 2},
    // After the final boss: from the white of the fade sequence.
    {62, 161, 17, kTaskFadeSequence, 0, 255, -1},
};
// The frame the end banner opens on; it shows from 119 frames later.
constexpr u16 kEndingBanner = 1800;

std::vector<u8> EndingScript(const Ending& e) {
    std::array<u32, kScriptPictureSlots> ids;
    ids.fill(kPictureNothing);
    ids[0] = 7;  // the common sheets: explosions and the name entry's cursor
    ids[1] = 8;
    ids[3] = e.picture;
    ScriptWriter w;
    w.LoadPictures(0, ids)
        .SetBands(0, 0, 0, Bands(Hue(9, 1)))
        .PlayMusic(0, e.song)
        .SpawnTask(0, 0, 0, e.scene, 0);
    if (e.showFrom > 0) w.SpawnTask(0, 0, -255, kTaskBrightnessFade, static_cast<u32>(-4));
    w.SpawnEffect(e.showFrom, 0, 0, kEffectEndingPicture, 0)
        .SpawnTask(static_cast<u16>(e.showFrom + 1), e.fadeFrom, 0, kTaskBrightnessFade,
                   static_cast<u32>(e.fadeStep));
    // Bursts over the picture, two at a time, every three seconds.
    for (u16 t = static_cast<u16>(e.showFrom + 300); t + 60 < kEndingBanner; t += 180) {
        const i32 k = t / 180;
        w.SpawnEffect(t, 120 + (k * 149) % 400, 90 + (k * 83) % 150, kEffectExplosion, 0)
            .SpawnEffect(t, 520 - (k * 97) % 400, 250 + (k * 61) % 140, kEffectExplosion, 0);
    }
    // The banner holds the script for good.
    return w.SpawnOverlay(kEndingBanner, 0, 0, kOverlayEndBanner, 1)
        .End(static_cast<u16>(kEndingBanner + 1))
        .Bytes();
}

// The ends no game reaches and the extra ending: pictures, a song and a
// short wait.
std::vector<u8> Closing(u32 backdrop, u32 song, u16 length) {
    std::array<u32, kScriptPictureSlots> ids;
    ids.fill(kPictureNothing);
    ids[13] = backdrop;
    ScriptWriter w;
    w.LoadPictures(0, ids).SetBands(0, 0, 0, Bands(Hue(9, 1)));
    if (song != 0) w.PlayMusic(0, song);
    return w.End(length).Bytes();
}

// The practice end: the stage's pictures stay, the jingle plays once and the
// end banner of a cleared run closes the practice.
std::vector<u8> PracticeEnd() {
    return ScriptWriter()
        .PlayMusic(0, 3)
        .SpawnOverlay(60, 0, 0, kOverlayEndBanner, 1)
        .End(240)
        .Bytes();
}

}  // namespace

void AddScripts(Entries& entries) {
    // 65 and 74 begin runs of their own; the others follow a preamble.
    for (const Stage& s : kStages)
        entries[s.script] = StageScript(s, s.script == 65 || s.script == 74);
    // 45: the first stage's preamble (a game and its practice); 53-59 those
    // of stages 2-7 and the final boss.
    entries[45] = Preamble(kStages[0]);
    for (int i = 1; i <= 7; ++i) entries[static_cast<u16>(52 + i)] = Preamble(kStages[i]);
    // The endings and the practice end.
    for (const Ending& e : kEndings) entries[e.script] = EndingScript(e);
    entries[63] = Closing(162, 16, 600);
    entries[64] = Closing(163, 17, 600);
    entries[75] = PracticeEnd();
    entries[76] = Closing(228, 17, 600);
}

}  // namespace sample_data
