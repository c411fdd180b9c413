// The stage scripts (entries 45-76).
//
// Every stage script loads its pictures (slots 0-1 the common sheets, 2 the
// stage's sheet, 3-12 the particle cells of the ten size classes, 13 the
// stage's backdrop), sets its stage, plays its song, sets its colour bands and
// starts a drifting emitter, then runs its timed sequence and ends after the
// field-clear wait. The preambles bring the ship. The sequence holds only
// kinds that exist today (the common explosions); each stage's enemy waves,
// bosses and controllers go into its row of kStageWaves as their kinds land.
#include <array>

#include "engine/platform/screen.h"
#include "flow/tasks/task_family61.h"
#include "player/player_units.h"
#include "tests/support/script_writer.h"
#include "tools/sample_data/sample_data.h"
#include "world/effects/effect_family41.h"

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
    {65, 8, 14, 124, 113, 123, 1,  1200},
    {66, 1, 12, 32,  33,  43,  3,  900},
    {67, 2, 12, 48,  49,  59,  5,  900},
    {68, 3, 12, 64,  65,  75,  7,  900},
    {69, 4, 12, 80,  81,  91,  9,  900},
    {70, 5, 12, 96,  97,  107, 11, 900},
    {71, 6, 12, 112, 113, 123, 13, 900},
    {72, 7, 12, 128, 129, 139, 15, 900},
    {73, 8, 12, 140, 129, 139, 0,  900},
    {74, 8, 17, 124, 17,  16,  2,  1200},
};

// The timed spawns of each stage beyond the common ones, by script. Enemy
// waves, bosses and stage controllers are added here as their kinds land.
struct StageWaves {
    u16 script;
    std::array<Wave, 1> waves;
};
constexpr Wave kNoWave{0, 0, 0, 0, 0, 0};
constexpr StageWaves kStageWaves[] = {
    {0, {kNoWave}},
};
// clang-format on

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

// ownShip: the script starts a run of its own (no preamble before it) and
// brings the ship itself.
std::vector<u8> StageScript(const Stage& s, bool ownShip) {
    ScriptWriter w;
    if (ownShip) w.SpawnPlayer(0, kShipX, kShipY, kShip, 1);
    w.LoadPictures(0, Slots(s.sheet, s.firstParticle, s.backdrop))
        .SetStage(0, s.stage)
        .PlayMusic(0, s.song)
        .SetBands(0, 0, 0, Bands(Hue(s.bandHue, 2)))
        .ScrollBands(0, 1, 0x7FFFFFFF)
        .StartEmitter(1, 0, Drift(), kAllBuilds);
    // Bursts of the common explosions along the way, one every four seconds.
    for (u16 t = 240; t + 60 < s.length; t += 240)
        w.SpawnEffect(t, 560 - (t % 7) * 40, 80 + (t % 5) * 80, kEffectExplosion, 0);
    for (const StageWaves& row : kStageWaves) {
        if (row.script != s.script) continue;
        for (const Wave& wave : row.waves)
            if (wave.opcode != 0)
                w.Spawn(wave.opcode, wave.frame, wave.x, wave.y, wave.kind, wave.param);
    }
    w.StopEmitter(s.length, 0)
        .SpawnTask(s.length, 0, 0, kTaskFieldClearWait, 0)
        .End(static_cast<u16>(s.length + 1));
    return w.Bytes();
}

// A preamble: the pictures and stage of what follows, nothing spawned yet
// (the player's ship comes here once its kind lands).
std::vector<u8> Preamble(const Stage& s) {
    return ScriptWriter()
        .LoadPictures(0, Slots(s.sheet, s.firstParticle, s.backdrop))
        .SetStage(0, s.stage)
        .End(1)
        .Bytes();
}

// An ending, the practice end: pictures, a song and a short wait.
std::vector<u8> Closing(u32 backdrop, u32 song, u16 length) {
    std::array<u32, kScriptPictureSlots> ids;
    ids.fill(kPictureNothing);
    ids[13] = backdrop;
    ScriptWriter w;
    w.LoadPictures(0, ids).SetBands(0, 0, 0, Bands(Hue(9, 1)));
    if (song != 0) w.PlayMusic(0, song);
    return w.End(length).Bytes();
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
    entries[61] = Closing(160, 16, 600);
    entries[62] = Closing(161, 17, 600);
    entries[63] = Closing(162, 16, 600);
    entries[64] = Closing(163, 17, 600);
    // Tune 3 is the one a script plays once.
    entries[75] = Closing(43, 3, 240);
    entries[76] = Closing(228, 17, 600);
}

}  // namespace sample_data
