/*
 * Drives the tasks of family 0x61 through the world's own lists and checks what they leave behind,
 * with a table of start words that also covers other task families. A test adds a task with a
 * spawn record, which runs its set-up at once, and then updates the task list, or the whole world,
 * until the task dies. In between it reads the task's work words, the hold and progress bits, and
 * the calls that reached the recording devices, the call trace or the spawn hook. The world, the
 * hook and the random sequence are global, so loops over cases rebuild the world or empty the
 * recordings before each case.
 */
#include "flow/tasks/task_family61.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "flow/tasks/stage_controllers.h"
#include "flow/tasks/task_list.h"
#include "tests/support/script_writer.h"
#include "tests/support/task_fixture.h"
#include "world/effects/effect_family41.h"
#include "world/world_frame.h"

namespace {

using Words = std::vector<i32>;

// Copies all six work words, so a comparison also pins the words that a set-up does not write:
// they have to be 0 in a new task.
Words WorkOf(const CGameObject* o) { return Words(o->m_work, o->m_work + 6); }

// ---- the factory ----

TEST_F(TaskTest, TheFactoryGivesEachIdentifierItsRoutineAndStartWords) {
    struct Row {
        TypeId kind;
        i32 x, y;
        u32 param;
        UpdateRoutine routine;
        Words work;
    };
    // Must be set before any task is added, because the 0x6a000002 row expects the beat, 6, in its
    // first word straight after creation.
    devices.position = 5000;  // beat 6
    // Params are raw 32-bit words that some set-ups read as signed: 0xFFFFFFD8 is -40, which the
    // burst stores as 40 steps with the sound word 0, and 0xFFFFFFF8 is a volume step of -8. The
    // flashback rows start with (x + 15) * 32 frames, so x = 1 gives 512 and x = 0 gives 480.
    const Row rows[] = {
        {0x61000001, 15, 6, 0x26000001, &UpdateWaveGenerator, {0, 15, 6, 0x26000001, 0, 0}},
        {0x61000002, 0, 0, 0, &UpdateFieldClearWait, {0, 0, 0, 0, 0, 0}},
        {0x61000003, 1, 0, 0x4, &CGameObject::UpdateCountdown, {0, 0, 0, 0, 0, 0}},
        {0x61000004, 5, 6, 0xFFFFFFD8u, &UpdateExplosionBurst, {0, 40, 0, 0, 0, 0}},
        {0x61000004, 5, 6, 40, &UpdateExplosionBurst, {0, 40, 1, 0, 0, 0}},
        {0x61000005, -255, 0, 15, &UpdateBrightnessFade, {-255, 0, 15, 0, 0, 0}},
        {0x61000006, 0, 0, 0, &CGameObject::UpdateCountdown, {0, 0, 0, 0, 0, 0}},
        {0x61000007, 127, 0, 0xFFFFFFF8u, &UpdateMusicFade, {127, 0, -8, 0, 0, 0}},
        {0x61000008, 1, 0, 3, &UpdateFlashbackBank, {512, 1, -256, 8, 0, 0}},
        {0x61000008, 0, 0, 3, &UpdateFlashbackBank, {480, 0, -256, 8, 0, 0}},
        {0x63000001, 0, 0, 9, &UpdateSegmentSpawner, {0, 0, 0, 0, 0, 0}},
        {0x64000001, 0, 0, 7, &UpdateStage2Waves, {0, 0, 0, 0, 1, 7}},
        {0x64000002, 0, 0, 0, &UpdateBannerScroll, {0, 0, -10, 640, 520, 0}},
        {0x65000001, 0, 100, 33, &UpdateLineWipe, {80, 33, -1, -1, -1, 0}},
        {0x66000001, 0, 0, 0, &UpdateStage4Timeline, {0, 0, 0, 0, 0, 0}},
        {0x66000002, 0, 0, 8, &UpdateColumnSpawner, {0, 8, 0, 0, 0, 0}},
        {0x66000003, 0, 0, 0, &UpdateShadows, {480, 0, 0, 0, 0, 0}},
        {0x66000004, 0, 0, 0, &UpdateTileReveal, {64, -1, -1, 0, 0, 0}},
        {0x67000001, 0, 0, 0, &UpdateSparkSpawner, {0, 0, 0, 0, 0, 0}},
        {0x67000002, 0, 0, 4, &UpdateFormationParent, {0, 4, 20, 20, 0, 0}},
        {0x69000001, 0, 0, 0xFFFFFFFEu, &UpdateRingFormation, {-1, 0, 0, 0, -2, 0}},
        {0x69000002, 0, 0, 0, &UpdateGridFormation, {-1, 0, 0, 0, 0, 0}},
        {0x6a000001, 0, 0, 0, &UpdateShipTrail, {0, 0, 0, 0, 0, 0}},
        {0x6a000002, 0, 0, 0, &UpdateMusicBarSync, {6, 0, 0, 0, 0, 0}},
        {0x6a000003, 0, 0, 0, &UpdateStarFieldSeeder, {0, 0, 0, 0, 0, 0}},
        {0x6d000001, 0, 0, 0, &UpdatePlaneDriver, {0, 0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        MakeFreshWorld();
        SetStageDevices(&devices);
        const CSystemTask* task = AddTask(row.kind, row.x, row.y, row.param);
        EXPECT_EQ(task->m_update, row.routine) << std::hex << row.kind;
        EXPECT_EQ(WorkOf(task), row.work) << std::hex << row.kind;
        // The position is kept apart from the work words. The explosion burst depends on this: its
        // set-up stores no centre, and its routine reads m_x and m_y at each step.
        EXPECT_EQ(task->m_x, row.x);
        EXPECT_EQ(task->m_y, row.y);
        EXPECT_EQ(task->m_sprite->visible, 0);
    }
}

// No update runs here, so the bits can only come from the set-ups. The timing matters for the
// script: a hold that first appeared in the task's update would come too late to stop the commands
// that follow the spawn in the same step.
TEST_F(TaskTest, SetUpsSetTheirHoldsAndFlagsAtCreation) {
    struct Row {
        TypeId kind;
        u32 holds;
        u32 progress;
    };
    const Row rows[] = {
        {0x61000001, 0, kProgWaves},
        {0x61000002, kHoldFieldClear, 0},
        {0x64000001, kHoldStage2Waves, 0},
        {0x66000001, kHoldStage4Timeline, 0},
        {0x63000001, 0, 0},
    };
    for (const Row& row : rows) {
        MakeFreshWorld();
        AddTask(row.kind, 1, 1, 0x26000001);
        // Whole words are compared, so a set-up that touches a further bit fails as well as one
        // that misses its own.
        EXPECT_EQ(theWorld.m_script.m_holds.m_bits, row.holds) << std::hex << row.kind;
        EXPECT_EQ(theWorld.m_progress.m_bits, row.progress) << std::hex << row.kind;
    }
    MakeFreshWorld();
    const CSystemTask* wave = AddTask(0x61000001, 0, 1, 0x26000001);
    EXPECT_EQ(wave->m_size, 24);
    EXPECT_EQ(wave->m_hittable, 0);
}

// The set-up switch leaves a task of an unlisted kind as it was created, with EndAtOnce as its
// routine. For family 0x61 the values 0x61000000 and 0x61000009 lie directly below and above the
// kinds that have a set-up.
TEST_F(TaskTest, UnknownIdentifiersEndOnTheirFirstUpdateWithoutADraw) {
    const TypeId kinds[] = {0x61000000, 0x61000009, 0x62000001, 0x6c000001, 0x6b000002, 0x6e000000,
                            0x6e000009, 0x6e000700, 0x6e001000, 0x6f00000c, 0x6f0000ff};
    for (TypeId kind : kinds) {
        MakeFreshWorld();
        const CSystemTask* task = AddTask(kind, 3, 4, 5);
        EXPECT_EQ(task->m_update, &CGameObject::EndAtOnce) << std::hex << kind;
        // Read after the task is added, so the comparison covers the draws made by its update.
        const u64 draws = theRandomDraws;
        EXPECT_EQ(UpdatesUntilDeath(task), 1) << std::hex << kind;
        EXPECT_EQ(theRandomDraws, draws) << std::hex << kind;
        EXPECT_EQ(theWorld.m_script.m_holds.m_bits, 0u);
        EXPECT_EQ(theWorld.m_progress.m_bits, 0u);
        // A task that ends is only marked dead by that update; the list drops it on the next one,
        // hence the extra update before the count is 0.
        theWorld.m_taskList.Update();
        EXPECT_EQ(theWorld.m_taskList.Count(), 0);
    }
}

// ---- wave generator and field-clear wait ----

// A kind of the stage-4 family that has no set-up: it draws nothing and ends
// on its first update.
constexpr TypeId kUnknownEnemy = 0x26000019;

TEST_F(TaskTest, WaveGeneratorSpawnsByItsMaskAndCount) {
    struct Case {
        i32 mask;
        i32 count;
        std::vector<int> spawnUpdates;  // 1-based updates that spawn
    };
    // The generator spawns when (t & mask) is 0, with t counted from 0. Mask 15 therefore fires at
    // t = 0, 16, 32 and so on, which are updates 1, 17, 33; six spawns end at update 81. A mask
    // works as an even interval when it is a power of two less 1, and mask 0 fires at every
    // update.
    const Case cases[] = {
        {15, 6, {1, 17, 33, 49, 65, 81}},
        {15, 1, {1}},
        {0, 4, {1, 2, 3, 4}},
        {7, 0, {1}},  // a count of 0 or less ends after its first spawn
        {7, -3, {1}},
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        SetStageDevices(&devices);
        const CSystemTask* task = AddTask(0x61000001, c.mask, c.count, kUnknownEnemy);
        // Opened after the task is added, so that the entries hold the generator's spawns alone;
        // the size check below relies on that.
        ScopedSpawnLog spawns;
        std::vector<i32> expectedY;
        std::vector<int> updates;
        int n = 0;
        while (task->m_alive != 0 && n < 1000) {
            // The progress bit has to stay up through the whole wait between spawns, since the
            // field-clear wait uses it to tell a pause between enemies from the end of the wave.
            // It drops in the same update as the last spawn.
            EXPECT_TRUE(theWorld.m_progress.Test(kProgWaves)) << "update " << n + 1;
            const std::size_t before = spawns.Entries().size();
            // The value the generator will draw next, looked at before the update so that the
            // expected height can be worked out from it. It is used only if this update spawns.
            const i32 draw = PeekDraws(1)[0];
            const u64 draws = theRandomDraws;
            // Only the task list is updated. The spawned enemies never run, so any change in the
            // draw count belongs to the generator.
            theWorld.m_taskList.Update();
            ++n;
            if (spawns.Entries().size() > before) {
                updates.push_back(n);
                // The remainder is 0 to 359, which puts the height between 60 and 419. A draw of
                // 725, for example, leaves 5 and gives 65.
                expectedY.push_back(60 + draw % 360);
                EXPECT_EQ(theRandomDraws, draws + 1);
            } else {
                EXPECT_EQ(theRandomDraws, draws);
            }
        }
        EXPECT_EQ(updates, c.spawnUpdates) << "mask " << c.mask << " count " << c.count;
        EXPECT_FALSE(theWorld.m_progress.Test(kProgWaves));
        ASSERT_EQ(spawns.Entries().size(), expectedY.size());
        for (std::size_t i = 0; i < expectedY.size(); ++i) {
            const SpawnEntry& e = spawns.Entries()[i];
            EXPECT_EQ(e.list, kListEnemy);
            EXPECT_EQ(e.x, 664);
            EXPECT_EQ(e.y, expectedY[i]);
            EXPECT_GE(e.y, 60);
            EXPECT_LE(e.y, 419);
            EXPECT_EQ(e.typeId, kUnknownEnemy);
            EXPECT_EQ(e.param, 0u);
        }
    }
}

// A routine that keeps an object on the field until the test lets it go.
bool Stay(CGameObject*) { return true; }

// The wait ends only when the enemy and enemy shot lists are both empty and no wave is in
// progress. The cases raise these conditions one at a time and then together, where the one that
// lasts longest decides the frame.
TEST_F(TaskTest, FieldClearWaitHoldsWhileAnythingIsOnTheField) {
    struct Case {
        const char* name;
        bool generator;  // a wave generator of two, every frame
        bool enemy;
        bool enemyShot;
        int clearedOnFrame;
    };
    // Frames of UpdateWorld. The generator's unknown enemies die on their
    // first enemy update and are freed on the next, so the last spawn (frame
    // 2) is gone in frame 4. The lasting objects die in frame 5 and are freed
    // in frame 6.
    const Case cases[] = {
        {"empty field", false, false, false, 1},
        {"generator", true, false, false, 4},
        {"enemy", false, true, false, 6},
        {"enemy shot", false, false, true, 6},
        {"all", true, true, true, 6},
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        CGameObject* lasting[2] = {};
        if (c.enemy) lasting[0] = theWorld.m_enemyList.Add(MakeSpawnRecord(0, 0, kUnknownEnemy));
        if (c.enemyShot)
            lasting[1] = theWorld.m_enemyShotList.Add(MakeSpawnRecord(0, 0, 0x3f000001));
        for (CGameObject* o : lasting)
            if (o != nullptr) o->m_update = &Stay;
        // Mask 0 and count 2 spawn in frames 1 and 2, and the second spawn clears the waves bit.
        // From then on only the enemies still in the list keep the wait going.
        if (c.generator) AddTask(0x61000001, 0, 2, kUnknownEnemy);
        const CSystemTask* wait = AddTask(0x61000002);
        int cleared = 0;
        // Stops at the first frame without the hold. If the hold never falls, cleared stays 0 and
        // the check after the loop fails.
        for (int frame = 1; frame <= 10 && cleared == 0; ++frame) {
            // The routine is swapped before the world is updated, so the objects die within frame
            // 5. They still count as list members until they are freed, which is why the wait
            // lasts one frame more.
            if (frame == 5)
                for (CGameObject* o : lasting)
                    if (o != nullptr) o->m_update = &CGameObject::EndAtOnce;
            UpdateWorld();
            const bool held = theWorld.m_script.m_holds.Test(kHoldFieldClear);
            // The hold and the task must end in the same update. A task that died with its hold
            // still set would leave the script standing, as nothing else here clears that bit.
            EXPECT_EQ(held, wait->m_alive != 0) << c.name << " frame " << frame;
            if (!held) cleared = frame;
        }
        EXPECT_EQ(cleared, c.clearedOnFrame) << c.name;
    }
}

// The script runs a field-clear wait and two enemies; the wait holds the
// commands after it (and the script's frame) until the field is clear.
TEST_F(TaskTest, FieldClearWaitHoldsTheScript) {
    struct Run {
        TypeId kind;
        int frame;  // the play frame in which the command ran
        u32 scriptFrame;
        bool operator==(const Run&) const = default;
    };
    struct Case {
        const char* name;
        bool enemyOnField;  // one enemy that dies in frame 5
        std::vector<Run> runs;
    };
    // The script frame stays 0 while the hold is set, so the second command still runs at script
    // frame 0 even when seven play frames have gone by. The third command is due at script frame 1
    // and follows one play frame later in both cases.
    const Case cases[] = {
        {"empty field", false, {{0x61000002, 1, 0}, {0x2f000001, 2, 0}, {0x2f000002, 3, 1}}},
        // The enemy dies in frame 5 and is freed in frame 6, when the wait ends.
        {"an enemy", true, {{0x61000002, 1, 0}, {0x2f000001, 7, 0}, {0x2f000002, 8, 1}}},
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        const scriptfile::ScopedResourceEntries entries(
            {{61, scriptfile::ScriptWriter()
                      .SpawnTask(0, 0, 0, 0x61000002)
                      .SpawnEnemy(0, 664, 100, 0x2f000001)
                      .SpawnEnemy(1, 664, 200, 0x2f000002)
                      .End(1)
                      .Bytes()}});
        CGameObject* enemy = nullptr;
        if (c.enemyOnField) {
            enemy = theWorld.m_enemyList.Add(MakeSpawnRecord(300, 300, 0x2f000003));
            enemy->m_update = &Stay;
        }
        theWorld.m_script.Start(90);  // script 61 alone
        // Done after Start, so the script begins with no hold and the only one in play is that of
        // the wait it spawns.
        theWorld.m_script.m_holds.Assign(0);
        std::vector<Run> runs;
        int frame = 0;
        // Captures by reference, so each run is noted with the value that the loop variable and
        // the script frame have when the spawn happens.
        const SpawnHook hook = [&](u8, const SpawnRecord& r) {
            if (r.typeId != 0x2f000003)
                runs.push_back({r.typeId, frame, theWorld.m_script.m_frame});
        };
        theSpawnHook = &hook;
        // The script steps before the world is updated. On an empty field the wait is thus spawned
        // and ended within frame 1, yet the next command has to wait for the step of frame 2.
        for (frame = 1; frame <= 10; ++frame) {
            theWorld.m_script.Step();
            if (frame == 5 && enemy != nullptr) enemy->m_update = &CGameObject::EndAtOnce;
            UpdateWorld();
        }
        // The global points at a local object, so it has to be reset before the hook goes out of
        // scope at the end of the case.
        theSpawnHook = nullptr;
        EXPECT_EQ(runs, c.runs) << c.name;
        EXPECT_EQ(theWorld.m_script.m_holds.m_bits, 0u) << c.name;
    }
}

// ---- flags, pod recall, burst ----

TEST_F(TaskTest, FlagSwitchAndPodRecallActInTheirSetUp) {
    // Starts with a bit that the first switch does not name. Setting 0x5 must keep it, giving
    // 0x105; clearing 0x101 then removes it together with bit 0 and leaves 0x4.
    theWorld.m_progress.Assign(0x100);
    const CSystemTask* on = AddTask(0x61000003, 1, 0, 0x5);
    EXPECT_EQ(theWorld.m_progress.m_bits, 0x105u);
    // The effect was already in place before this update. The countdown starts at 0, so the task
    // has nothing more to do and ends at once.
    EXPECT_EQ(UpdatesUntilDeath(on), 1);
    const CSystemTask* off = AddTask(0x61000003, 0, 0, 0x101);
    EXPECT_EQ(theWorld.m_progress.m_bits, 0x4u);
    EXPECT_EQ(UpdatesUntilDeath(off), 1);

    const CSystemTask* recall = AddTask(0x61000006);
    EXPECT_EQ(theWorld.m_podsRecall, 1);
    EXPECT_EQ(UpdatesUntilDeath(recall), 1);
    // The earlier recall left the request at 1. It is taken back so that the 0 below shows that
    // the special capture bit stopped a new one.
    theWorld.m_podsRecall = 0;
    theWorld.m_progress.Set(kProgSpecialCapture);
    const CSystemTask* refused = AddTask(0x61000006);
    EXPECT_EQ(theWorld.m_podsRecall, 0);
    EXPECT_EQ(UpdatesUntilDeath(refused), 1);
}

TEST_F(TaskTest, ExplosionBurstRunsItsStepsAndEndsWithABurst) {
    struct Case {
        u32 param;
        int updates;
        std::vector<std::string> sounds;
    };
    // Steps 8, 24 and 40 play the step sound (frame & 15 == 8), then the burst sound.
    const std::vector<std::string> loud = {"sound 4 0", "sound 4 0", "sound 4 0", "sound 11 0"};
    // The step counter rises before it is compared with the total. A count of 0 therefore still
    // runs one step (1 < 0 is false) and ends, and a count of 1 makes its step and its final burst
    // in the same update.
    const Case cases[] = {
        {0xFFFFFFD8u, 40, {}},  // -40: silent
        {40, 40, loud},
        {0, 1, {}},  // ends at or beyond its step count
        {1, 1, {"sound 11 0"}},
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        trace.clear();
        theCallTrace = &trace;
        ScopedSpawnLog spawns;
        const CSystemTask* burst = AddTask(0x61000004, 320, 200, c.param);
        EXPECT_EQ(UpdatesUntilDeath(burst), c.updates) << c.param;
        EXPECT_EQ(Sounds(), c.sounds) << c.param;
        // Holds for -40 and 40 alike: the sign chooses only the sound, and the spawned effects are
        // the same.
        if (c.updates == 40) {
            // Debris on the 20 odd steps, explosions at steps 4, 12, 20, 28, 36
            // and five (40 >> 3) in the final burst.
            int debris = 0, explosions = 0;
            for (const SpawnEntry& e : spawns.Entries()) {
                debris += e.typeId == 0x41000004 ? 1 : 0;
                explosions += e.typeId == 0x41000001 ? 1 : 0;
            }
            EXPECT_EQ(debris, 20);
            EXPECT_EQ(explosions, 10);
        }
    }
}

// ---- fades ----

TEST_F(TaskTest, BrightnessFadeStepsToItsTargetAndEnds) {
    struct Case {
        i32 from, to, step;
        std::vector<i32> levels;
    };
    // The level moves before it is sent, so the start level is never among the recorded ones.
    // Going down, -240 - 20 would be -260, beyond the target, and is replaced by -255.
    std::vector<i32> up, down;
    for (i32 l = -240; l <= 0; l += 15) up.push_back(l);
    for (i32 l = -20; l >= -240; l -= 20) down.push_back(l);
    down.push_back(-255);
    const Case cases[] = {
        {-255, 0, 15, up},     // 17 updates
        {0, -255, -20, down},  // clamped at its 13th update
        {40, 40, 0, {40}},
        {0, 255, 300, {255}},
    };
    for (const Case& c : cases) {
        // The world is not rebuilt between these cases, so the recorded calls are emptied by hand.
        devices.fadeLevels.clear();
        devices.contrasts.clear();
        const CSystemTask* fade = AddTask(0x61000005, c.from, c.to, static_cast<u32>(c.step));
        EXPECT_EQ(UpdatesUntilDeath(fade), static_cast<int>(c.levels.size())) << c.from;
        EXPECT_EQ(devices.fadeLevels, c.levels) << c.from;
        EXPECT_EQ(devices.contrasts, std::vector<i32>(c.levels.size(), 0));
    }
    EXPECT_EQ(up.size(), 17u);
    EXPECT_EQ(down.size(), 13u);
}

// With a step of 0 the level can never reach its target, so the fade would repeat -100 without
// end. The banner's hold is tested before the level moves; it sends one last level of 0 and ends
// the task.
TEST_F(TaskTest, BrightnessFadeGivesUpToTheEndBanner) {
    const CSystemTask* fade = AddTask(0x61000005, -100, 0, 0);
    for (int i = 0; i < 50; ++i) theWorld.m_taskList.Update();
    EXPECT_NE(fade->m_alive, 0);
    EXPECT_EQ(devices.fadeLevels, std::vector<i32>(50, -100));
    theWorld.m_script.m_holds.Set(kHoldEndBanner);
    theWorld.m_taskList.Update();
    EXPECT_EQ(fade->m_alive, 0);
    EXPECT_EQ(devices.fadeLevels.size(), 51u);
    EXPECT_EQ(devices.fadeLevels.back(), 0);
}

// The frame counter rises before it is tested, so the first change comes at frame 8. Fifteen steps
// of -8 lead from 127 to 7, and the sixteenth would give -1. Stopping at 0 matters here, because
// the volume is cut to its low byte and -1 would be sent as 255.
TEST_F(TaskTest, MusicFadeMovesTheVolumeEveryEighthFrame) {
    const CSystemTask* fade = AddTask(0x61000007, 127, 0, static_cast<u32>(-8));
    std::vector<int> frames;
    for (int frame = 1; fade->m_alive != 0 && frame <= 1000; ++frame) {
        const std::size_t before = devices.volumes.size();
        theWorld.m_taskList.Update();
        if (devices.volumes.size() > before) frames.push_back(frame);
    }
    std::vector<int> volumes, volumeFrames;
    for (int k = 1; k <= 15; ++k) volumes.push_back(127 - 8 * k);
    volumes.push_back(0);
    for (int k = 1; k <= 16; ++k) volumeFrames.push_back(8 * k);
    EXPECT_EQ(devices.volumes, volumes);
    EXPECT_EQ(frames, volumeFrames);
    EXPECT_EQ(frames.back(), 128);
}

// ---- flashback bank ----

TEST_F(TaskTest, FlashbackBankRecordsThenPlaysWithItsFades) {
    ResetWorld(0, 0, 0, 0);
    ASSERT_TRUE(theWorld.m_screen.InitWindowed(nullptr));
    // One still mark on the field, moved before every frame of the
    // recording: each snapshot holds the mark at 100 + the update's number.
    StillPiece piece;
    piece.source = RECT{0, 0, 1, 1};
    piece.destination = POINT{0, 10};
    piece.slot = 12;
    CGameObject* mark = theWorld.m_effectList.Add(MakeStillPieceRecord(kEffectStillPiece, &piece));

    const CSystemTask* record = AddTask(0x61000008, 0, 0, 4);
    std::vector<int> captureUpdates;
    int n = 0;
    while (record->m_alive != 0 && n < 1000) {
        ++n;
        // Moved before the update, because the capture happens inside it. The snapshot of update 5
        // thus holds the mark at 105.
        mark->m_sprite->destX = 100 + n;
        // A change of the slot is taken as the sign of a capture. The frames left start at 480 and
        // captures fall where they divide by 4, so they come at updates 1, 5, up to 477, 120 in
        // all.
        const u32 slot = theWorld.m_movie.m_slot;
        theWorld.m_taskList.Update();
        if (theWorld.m_movie.m_slot != slot) captureUpdates.push_back(n);
    }
    EXPECT_EQ(n, 480);
    std::vector<int> expectedCaptures;
    for (int u = 1; u <= 477; u += 4) expectedCaptures.push_back(u);
    EXPECT_EQ(captureUpdates, expectedCaptures);
    for (u32 place = 0; place < 120; ++place)
        EXPECT_NE(theWorld.m_movie.Blob(4, place), nullptr) << place;
    // The recording branch sends no fade level, so the screen keeps its brightness while a bank is
    // being filled.
    EXPECT_TRUE(devices.fadeLevels.empty());

    // Playing for 512 frames: what each restore brings back, by update.
    theWorld.m_effectList.Clear();
    struct Restore {
        int update;
        TypeId kind;
        i32 x;
        bool operator==(const Restore&) const = default;
    };
    std::vector<Restore> restores;
    int update = 0;
    // Spawns whose record carries no still piece are passed over, among them the play task itself,
    // which is added while the hook is set.
    const SpawnHook hook = [&](u8, const SpawnRecord& r) {
        if (const StillPiece* p = r.Pointer<StillPiece>())
            restores.push_back({update, r.typeId, p->destination.x});
    };
    theSpawnHook = &hook;
    const CSystemTask* play = AddTask(0x61000008, 1, 0, 4);
    while (play->m_alive != 0 && update < 1000) {
        // Counted up before the list is updated, so the hook notes restores with update numbers
        // from 1.
        ++update;
        theWorld.m_taskList.Update();
    }
    theSpawnHook = nullptr;
    EXPECT_EQ(update, 512);
    // Every fourth frame a snapshot, in the order recorded, the last one held;
    // the first reloads the pictures.
    std::vector<Restore> expectedRestores;
    // 512 frames ask for 128 snapshots but the bank holds 120. Snapshot k was taken with the mark
    // at 101 + 4k, so from k = 119 on the position stays at 577.
    for (int k = 0; k < 128; ++k) {
        const TypeId kind = k == 0 ? kEffectReplayStillReload : kEffectReplayStill;
        expectedRestores.push_back({1 + 4 * k, kind, 101 + 4 * std::min(k, 119)});
    }
    EXPECT_EQ(restores, expectedRestores);

    // The fade: from -256 up by 8 a frame to 0 at update 33, 0 with the
    // flicker of -16 two frames after each snapshot, and down by 8 a frame
    // from update 483 on (the step turns at the update where 32 frames are left).
    std::vector<i32> levels;
    // While the level is 0 the routine sets its step to 0 again on each frame, except where 32
    // frames are left, at update 481; there the step becomes -8. It is added after the level is
    // used, so update 482 still has level 0 and 483 the first -8. Only odd updates send a level,
    // which makes 256 calls.
    for (int u = 1; u <= 512; ++u) {
        i32 level = 0;
        if (u <= 32) level = -256 + 8 * (u - 1);
        if (u >= 483) level = -8 * (u - 482);
        const int left = 513 - u;
        if (left % 4 == 0) levels.push_back(level);
        if (left % 4 == 2) levels.push_back(level - 16);
    }
    EXPECT_EQ(devices.fadeLevels.size(), 256u);
    EXPECT_EQ(devices.fadeLevels, levels);
    EXPECT_EQ(devices.fadeLevels.back(), -232 - 16);  // update 511
    theWorld.m_screen.Shutdown();
}

TEST_F(TaskTest, FlashbackBankOutsideTheBanksAndShortPlays) {
    struct Case {
        i32 x;
        u32 bank;
        int updates;
    };
    // Recording into a bank that does not exist still takes its full 480 updates. A play of 0 or
    // fewer frames runs one update, and as its count divides by 4, that update still asks for a
    // snapshot and sends the level -256.
    const Case cases[] = {
        {0, 10, 480},  // a bank outside 0..9: nothing captured
        {-15, 0, 1},   // (x + 15) * 32 = 0: ends at once
        {-200, 0, 1},  // below: the same
        {-14, 0, 32},
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        SetStageDevices(&devices);
        const CSystemTask* task = AddTask(0x61000008, c.x, 0, c.bank);
        EXPECT_EQ(UpdatesUntilDeath(task), c.updates) << c.x;
        // Checked for every bank in each case, so a play must not store anything either.
        for (u32 bank = 0; bank < 10; ++bank)
            EXPECT_EQ(theWorld.m_movie.Blob(bank, 0), nullptr) << c.x << " bank " << bank;
    }
}

}  // namespace
