#pragma once
// A fresh world for system-task tests: the spawn log, a recorder in place
// of the stage devices, the call trace, and helpers to add tasks, step them
// and look ahead at the random draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "flow/script/script_player.h"
#include "flow/script/stage_devices.h"
#include "tests/support/fresh_world.h"
#include "tests/support/random_peek.h"
#include "tests/support/spawn_log.h"
#include "world/objects/call_trace.h"

// Records what the tasks ask of the music and the screen; the song position
// is whatever the test sets.
class RecordingStageDevices : public StageDevices {
  public:
    bool PlaySong(u8 loop, u32 song) override {
        songs.push_back(song | (static_cast<u32>(loop) << 16));
        return true;
    }
    bool SetMasterVolume(u8 volume) override {
        volumes.push_back(volume);
        return true;
    }
    u32 Position() override { return position; }
    void PlayToEnd() override { ++playToEnd; }
    bool SetTempo(u32 bpm) override {
        tempos.push_back(bpm);
        return true;
    }
    void SetFadeLevel(i32 level, i32 contrast) override {
        fadeLevels.push_back(level);
        contrasts.push_back(contrast);
    }

    u32 position = 0;
    int playToEnd = 0;
    std::vector<u32> songs;
    std::vector<int> volumes;
    std::vector<u32> tempos;
    std::vector<i32> fadeLevels;
    std::vector<i32> contrasts;
};

class TaskTest : public FreshWorldTest {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(BuildMathTables()); }

    void SetUp() override {
        FreshWorldTest::SetUp();
        theWorld.m_script.m_holds.Assign(0);
        SetStageDevices(&devices);
        trace.clear();
        theCallTrace = &trace;
        log = std::make_unique<ScopedSpawnLog>();
    }
    void TearDown() override {
        log.reset();
        theCallTrace = nullptr;
        SetStageDevices(nullptr);
        FreshWorldTest::TearDown();
    }

    static CSystemTask* AddTask(TypeId kind, i32 x = 0, i32 y = 0, u32 param = 0) {
        return theWorld.m_taskList.Add(MakeSpawnRecord(x, y, kind, param));
    }

    // Updates the task list until task has died; the number of the update on
    // which it died, or 0 when it lived through limit updates.
    static int UpdatesUntilDeath(const CGameObject* task, int limit = 5000) {
        for (int n = 1; n <= limit; ++n) {
            theWorld.m_taskList.Update();
            if (task->m_alive == 0) return n;
        }
        return 0;
    }

    // The next n draws of the generator, leaving it and its counter as they were.
    static std::vector<i32> PeekDraws(int n) { return PeekRandomDraws(n); }

    // The logged spawns of one kind (0: every kind), in order.
    std::vector<SpawnEntry> Spawns(TypeId kind = 0) const {
        std::vector<SpawnEntry> found;
        for (const SpawnEntry& e : log->Entries())
            if (kind == 0 || e.typeId == kind) found.push_back(e);
        return found;
    }

    std::vector<std::string> Sounds() const {
        std::vector<std::string> sounds;
        for (const std::string& s : trace)
            if (s.rfind("sound ", 0) == 0) sounds.push_back(s);
        return sounds;
    }

    RecordingStageDevices devices;
    std::vector<std::string> trace;
    std::unique_ptr<ScopedSpawnLog> log;
};
