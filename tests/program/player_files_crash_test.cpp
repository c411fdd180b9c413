// The player's files under a kill or a full disk: a child process saving
// "state.dat", a replay and "result.txt" is killed at points spread over its
// writes (by a file size limit that ends it on the byte, and by a kill after a
// delay that also falls into the flushes and renames); every file is then the
// old one or the new one, and the next start reads it. With the writes
// failing for a full disk the saves fail, the old files stay and a game goes
// on to its normal end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/game_world.h"
#include "engine/platform/input_device.h"
#include "flow/records/player_files.h"
#include "flow/records/record_table.h"
#include "flow/replay/replay_recorder.h"
#include "tests/support/fresh_world.h"
#include "tests/support/game_mode_fixture.h"
#include "tests/support/record_writer.h"
#include "tests/support/scratch_folder.h"

namespace {

constexpr i32 kSlot = 0;
constexpr i32 kCharacter = 1;
const std::string kReplayName = MakeReplayFileName(false, false, kSlot, kCharacter);
const std::vector<std::string> kNames = {"state.dat", kReplayName, "result.txt"};

// What one generation of the files holds; the old files are generation 1,
// the new ones generation 2.
u32 TopScore(int generation) { return 100000u * static_cast<u32>(generation) + 7u; }
u32 ReplayFrames(int generation) { return 3000u * static_cast<u32>(generation) + 11u; }

bool SaveTable(int generation) {
    auto table = std::make_unique<CRecordTable>();
    table->MakeDefaults();
    table->GameRecord(0, 0).score = TopScore(generation);
    RecordFileHeader header;
    CRecordTable::MakeDefaultHeader(header);
    header.settings += static_cast<u32>(generation);
    return table->Save(header);
}

bool SaveReplay(int generation) {
    auto recorder = std::make_unique<CReplayRecorder>();
    ReplayHeader h{};
    h.character = kCharacter;
    h.lives = 3;
    h.continues = 2;
    recorder->SetHeader(h);
    const u32 frames = ReplayFrames(generation);
    // Movement that packs poorly, so the file is long enough to be cut often.
    u32 x = 12345u * static_cast<u32>(generation);
    for (u32 f = 0; f < frames; ++f) {
        x = x * 1103515245u + 12345u;
        recorder->PutFrame(f, static_cast<i32>((x >> 16) % 31) - 15,
                           static_cast<i32>((x >> 8) % 15) - 7, (x >> 3) & 1, (x >> 5) & 1);
    }
    recorder->m_position = frames;
    const u8 name[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, static_cast<u8>(generation)};
    return recorder->Save(kSlot, TopScore(generation), name);
}

bool SaveResults(int generation) {
    theWorld.m_score.m_resultStarted = 0;
    theWorld.m_score.m_score = TopScore(generation);
    theWorld.m_score.m_stageStats.kills = static_cast<u16>(40 * generation);
    theWorld.m_score.m_stage = static_cast<i16>(generation);
    theWorld.m_score.WriteResults(false);
    return theWorld.m_score.m_resultStarted != 0;
}

// Saves the three files, starting with file `first` of kNames.
bool SaveAll(int generation, int first) {
    bool ok = true;
    for (int k = 0; k < 3; ++k) {
        switch ((first + k) % 3) {
            case 0:
                ok = SaveTable(generation) && ok;
                break;
            case 1:
                ok = SaveReplay(generation) && ok;
                break;
            default:
                ok = SaveResults(generation) && ok;
                break;
        }
    }
    return ok;
}

using FileBytes = std::map<std::string, std::vector<u8>>;

FileBytes Generation(int generation) {
    MakeFreshWorld();
    ScratchFolder folder(ScratchFolder::kOnlySearchFolder);
    EXPECT_TRUE(SaveAll(generation, 0));
    FileBytes files;
    for (const std::string& name : kNames) files[name] = folder.Bytes(name);
    return files;
}

class PlayerFilesCrash : public FreshWorldTest {
  protected:
    void SetUp() override {
        FreshWorldTest::SetUp();
        rom = std::make_unique<fixtures::ScopedResourceEntries>(std::map<u16, std::vector<u8>>{
            {kDefaultSnapshotEntry, fixtures::MakeSnapshotBlob(2, 5, 9)}});
        oldFiles = Generation(1);
        newFiles = Generation(2);
        for (const std::string& name : kNames) {
            ASSERT_FALSE(oldFiles[name].empty()) << name;
            ASSERT_NE(oldFiles[name], newFiles[name]) << name;
        }
        MakeFreshWorld();
    }
    void TearDown() override {
        player_files::ClearFaultPlan();
        rom.reset();
        FreshWorldTest::TearDown();
    }

    void WriteOld(const ScratchFolder& folder) {
        for (const std::string& name : kNames) ASSERT_TRUE(folder.Write(name, oldFiles[name]));
    }

    // What the next start finds: the temporaries of the killed write go, each
    // file is the old or the new one, and the readers take it. Returns how
    // many of the files are new.
    int CheckNextStart(const ScratchFolder& folder, const std::string& run) {
        player_files::RemoveStaleTemporaries(PlayerFileNames());
        std::vector<std::string> want = kNames;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(folder.List(), want) << run;
        int fresh = 0;
        std::map<std::string, int> generation;
        for (const std::string& name : kNames) {
            const std::vector<u8> bytes = folder.Bytes(name);
            generation[name] = bytes == newFiles[name] ? 2 : bytes == oldFiles[name] ? 1 : 0;
            EXPECT_NE(generation[name], 0)
                << run << ": " << name << " is neither the old nor the new one";
            if (generation[name] == 2) ++fresh;
        }
        auto table = std::make_unique<CRecordTable>();
        RecordFileHeader header;
        table->Load(header, true);
        EXPECT_FALSE(folder.Has("state.dat.bad")) << run;
        if (generation["state.dat"] != 0) {
            EXPECT_EQ(table->GameRecord(0, 0).score, TopScore(generation["state.dat"])) << run;
        }
        auto recorder = std::make_unique<CReplayRecorder>();
        EXPECT_TRUE(recorder->Load(kSlot, false, false)) << run;
        if (generation[kReplayName] != 0) {
            EXPECT_EQ(recorder->m_header.frames, ReplayFrames(generation[kReplayName])) << run;
        }
        std::vector<u8> results;
        EXPECT_TRUE(player_files::ReadPlayerFile({"result.txt"}, 1 << 20, results)) << run;
        return fresh;
    }

    std::unique_ptr<fixtures::ScopedResourceEntries> rom;
    FileBytes oldFiles;
    FileBytes newFiles;
};

// Forks a child that saves every file (starting with file `first`) under a
// file size limit of `limitBytes` (none when negative) after telling the
// parent through `ready`. The child's id.
pid_t StartSaver(int first, i64 limitBytes, int ready) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    ::signal(SIGXFSZ, SIG_DFL);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (limitBytes >= 0) {
        const rlimit size{static_cast<rlim_t>(limitBytes), static_cast<rlim_t>(limitBytes)};
        ::setrlimit(RLIMIT_FSIZE, &size);
    }
    const char mark = 1;
    if (ready >= 0 && ::write(ready, &mark, 1) != 1) ::_exit(3);
    ::_exit(SaveAll(2, first) ? 0 : 4);
}

int Wait(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

TEST_F(PlayerFilesCrash, AKillAtAnyByteOfTheWritesLeavesOldOrNewFiles) {
    std::size_t longest = 0;
    for (const std::string& name : kNames) longest = std::max(longest, newFiles[name].size());
    constexpr int kRuns = 300;
    int killed = 0;
    int newFound = 0;
    for (int run = 0; run < kRuns; ++run) {
        ScratchFolder folder(ScratchFolder::kOnlySearchFolder);
        WriteOld(folder);
        const int first = run % 3;
        const i64 limit = static_cast<i64>(longest) * (run / 3) / (kRuns / 3);
        const int status = Wait(StartSaver(first, limit, -1));
        const std::string label =
            "run " + std::to_string(run) + " (limit " + std::to_string(limit) + ")";
        // A file cut short of its length ends the saver there.
        if (static_cast<std::size_t>(limit) < newFiles[kNames[first]].size()) {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << label;
        }
        if (WIFSIGNALED(status)) ++killed;
        newFound += CheckNextStart(folder, label);
        if (HasFailure()) return;
    }
    EXPECT_GE(killed, kRuns / 3);
    EXPECT_GT(newFound, 0);
}

TEST_F(PlayerFilesCrash, AKillAfterAnyDelayLeavesOldOrNewFiles) {
    // How long a whole save takes here.
    auto elapsed = std::chrono::nanoseconds::zero();
    for (int k = 0; k < 3; ++k) {
        ScratchFolder folder(ScratchFolder::kOnlySearchFolder);
        WriteOld(folder);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(Wait(StartSaver(0, -1, -1)), 0);
        elapsed = std::max(elapsed, std::chrono::steady_clock::now() - start);
    }
    constexpr int kRuns = 120;
    int states[3] = {};  // killed with no new file, with some, exited
    for (int run = 0; run < kRuns; ++run) {
        ScratchFolder folder(ScratchFolder::kOnlySearchFolder);
        WriteOld(folder);
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = StartSaver(run % 3, -1, pipeEnds[1]);
        char mark = 0;
        ASSERT_EQ(::read(pipeEnds[0], &mark, 1), 1);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        std::this_thread::sleep_for(elapsed * run / kRuns);
        ::kill(child, SIGKILL);
        const int status = Wait(child);
        const int fresh = CheckNextStart(folder, "run " + std::to_string(run));
        states[WIFSIGNALED(status) ? (fresh == 0 ? 0 : 1) : 2] += 1;
        if (HasFailure()) return;
    }
    // Where the kills fell depends on the machine's load; every run above was
    // checked whatever it was, and the first ones come before the save ends.
    RecordProperty("killed_before_any_new_file", states[0]);
    RecordProperty("killed_after_some_new_files", states[1]);
    RecordProperty("not_killed", states[2]);
    EXPECT_GT(states[0] + states[1], 0);
}

TEST_F(PlayerFilesCrash, AFullDiskFailsTheSavesAndKeepsTheOldFiles) {
    struct Case {
        const char* what;
        player_files::FaultPlan plan;
    };
    std::size_t shortest = ~std::size_t{0};
    for (const std::string& name : kNames) shortest = std::min(shortest, newFiles[name].size());
    const i64 room = static_cast<i64>(shortest);
    const Case cases[] = {
        {"no room", {-1, false, false, 0}},
        {"one byte", {-1, false, false, 1}},
        {"room for all but the last byte of the shortest", {-1, false, false, room - 1}},
        {"a write failing half way", {room / 2, false, false, -1}},
        {"a failed flush", {-1, true, false, -1}},
        {"a failed rename", {-1, false, true, -1}},
    };
    for (const Case& c : cases) {
        ScratchFolder folder(ScratchFolder::kOnlySearchFolder);
        WriteOld(folder);
        player_files::SetFaultPlan(c.plan);
        EXPECT_FALSE(SaveTable(2)) << c.what;
        player_files::SetFaultPlan(c.plan);
        EXPECT_FALSE(SaveReplay(2)) << c.what;
        player_files::SetFaultPlan(c.plan);
        EXPECT_FALSE(SaveResults(2)) << c.what;
        player_files::ClearFaultPlan();
        for (const std::string& name : kNames)
            EXPECT_EQ(folder.Bytes(name), oldFiles[name]) << c.what << ": " << name;
        EXPECT_EQ(CheckNextStart(folder, c.what), 0);
    }
}

TEST_F(PlayerFilesCrash, AFileSizeLimitFailsTheWritesAndTheSaverGoesOn) {
    // A file size limit with the signal ignored: every write past it fails
    // as on a full disk, and the saver ends normally.
    ScratchFolder folder(ScratchFolder::kOnlySearchFolder);
    WriteOld(folder);
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit size{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &size);
        const bool any = SaveTable(2) || SaveReplay(2) || SaveResults(2);
        ::_exit(any ? 5 : 0);
    }
    const int status = Wait(child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a save reported success";
    for (const std::string& name : kNames) EXPECT_EQ(folder.Bytes(name), oldFiles[name]) << name;
    EXPECT_EQ(CheckNextStart(folder, "size limit"), 0);
}

TEST(PlayerFilesFullDisk, AGameGoesOnToItsEndAndTheOldReplayStays) {
    fixtures::GameModeRig rig;
    const std::string oldReplay = "an old replay";
    ASSERT_TRUE(rig.Folder().Write("rp_last.dat", oldReplay));
    player_files::FaultPlan plan;
    plan.diskBytes = 0;
    player_files::SetFaultPlan(plan);
    ASSERT_TRUE(rig.Enter(kModeGame));
    rig.TapButton(3, 0);
    rig.TapKey(40, kScanEscape);
    const int frames = rig.Run(200);
    EXPECT_GT(frames, 30);
    EXPECT_LT(frames, 200);
    rig.Leave();
    player_files::ClearFaultPlan();
    EXPECT_EQ(rig.Frame().m_mode, kModeTitle);
    EXPECT_EQ(rig.Folder().Read("rp_last.dat"), oldReplay);
    for (const std::string& name : rig.Folder().List())
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

}  // namespace
