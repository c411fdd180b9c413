// The stage script player: timing, chaining, the sequence table, the options
// it raises, each command against the world, damaged scripts, the digest.
#include "flow/script/script_player.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/platform/picture_paths.h"
#include "flow/replay/replay_recorder.h"
#include "flow/script/stage_devices.h"
#include "tests/support/fresh_world.h"
#include "tests/support/kgd_writer.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/script_writer.h"
#include "tests/support/spawn_log.h"
#include "world/objects/world_digest.h"

namespace {

using scriptfile::ScopedResourceEntries;
using scriptfile::ScriptWriter;

// A task kind with no set-up: the spawns that mark when a command ran.
constexpr TypeId kMark = 0x6F000001;

// Each test gets a fresh world and a spawn log, and reads back which commands ran from the params
// of the spawned tasks. Entries have to be installed before the script that uses them is loaded,
// because the player copies the bytes at that moment.
class ScriptPlayerTest : public FreshWorldTest {
  protected:
    void SetUp() override {
        FreshWorldTest::SetUp();
        m_log = std::make_unique<ScopedSpawnLog>();
    }
    void TearDown() override {
        // The log is dropped before the world is torn down, the reverse of the order in SetUp.
        m_log.reset();
        FreshWorldTest::TearDown();
    }
    CScriptPlayer& Player() { return theWorld.m_script; }
    void Install(const std::map<u16, std::vector<u8>>& entries) {
        // Assigning alone would build the new entries while the old ones still exist and destroy
        // the old ones last. The reset keeps the two from overlapping.
        m_entries.reset();
        m_entries = std::make_unique<ScopedResourceEntries>(entries);
    }
    // Starts a sequence as the game modes do: the start, then the holds cleared.
    void Begin(i32 sequence) {
        Player().Start(sequence);
        Player().m_holds.Assign(0);
    }
    // The params of the marks spawned since the last call.
    std::vector<u32> NewMarks() {
        // Takes the param of each logged spawn whatever its type id, so tasks other than kMark
        // show up in the result too.
        std::vector<u32> marks;
        for (std::size_t i = m_seen; i < m_log->Entries().size(); ++i)
            marks.push_back(m_log->Entries()[i].param);
        m_seen = m_log->Entries().size();
        return marks;
    }

    std::unique_ptr<ScopedSpawnLog> m_log;
    std::size_t m_seen = 0;
    std::unique_ptr<ScopedResourceEntries> m_entries;
};

TEST_F(ScriptPlayerTest, CommandsRunInTheFirstFrameTheirStartFrameHasCome) {
    // Sequence 90 is script 61 alone.
    Install({{61, ScriptWriter()
                      .SpawnTask(0, 0, 0, kMark, 1)
                      .SpawnTask(0, 0, 0, kMark, 2)
                      .SpawnTask(3, 0, 0, kMark, 3)
                      .SpawnTask(2, 0, 0, kMark, 4)
                      .SpawnTask(5, 0, 0, kMark, 5)
                      .End(0)
                      .Bytes()}});
    Begin(90);
    struct Frame {
        std::vector<u32> marks;
        u32 frameAfter;
        bool over;
    };
    // In the fourth step mark 3 is due at frame 3, and mark 4, whose frame 2 has already passed,
    // follows it because the order in the buffer decides. In the sixth step mark 5 runs and the
    // end, with start frame 0, is due at once, so the sequence is over and the frame stays at 5.
    const Frame frames[] = {
        {{1, 2}, 1, false}, {{}, 2, false}, {{}, 3, false},
        {{3, 4}, 4, false}, {{}, 5, false}, {{5}, 5, true},
    };
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Player().Step(), frames[i].over);
        EXPECT_EQ(NewMarks(), frames[i].marks);
        EXPECT_EQ(Player().m_frame, frames[i].frameAfter);
    }
    EXPECT_TRUE(Player().Finished());
}

TEST_F(ScriptPlayerTest, AHoldFreezesCommandsAndTheFrameUntilItIsCleared) {
    Install({{61, ScriptWriter()
                      .SpawnTask(0, 0, 0, kMark, 1)
                      .SpawnTask(2, 0, 0, kMark, 2)
                      .SpawnTask(4, 0, 0, kMark, 3)
                      .End(9)
                      .Bytes()}});
    Begin(90);
    EXPECT_FALSE(Player().Step());
    EXPECT_EQ(NewMarks(), std::vector<u32>{1});
    EXPECT_EQ(Player().m_frame, 1u);
    // Two single bits and all bits together: Step asks only whether any bit is set, not which.
    for (const u32 hold : {kHoldFieldClear, kHoldGameOver, kHoldAll}) {
        Player().m_holds.Assign(hold);
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(Player().Step());
        EXPECT_EQ(NewMarks(), std::vector<u32>{});
        EXPECT_EQ(Player().m_frame, 1u) << hold;
    }
    Player().m_holds.Assign(0);
    // The frame goes on from 1 where it was frozen: this step only moves it to 2, and mark 2 runs
    // in the next one.
    EXPECT_FALSE(Player().Step());
    EXPECT_EQ(NewMarks(), std::vector<u32>{});
    EXPECT_FALSE(Player().Step());
    EXPECT_EQ(NewMarks(), std::vector<u32>{2});
    EXPECT_EQ(Player().m_frame, 3u);
}

TEST_F(ScriptPlayerTest, ASpawnThatSetsAHoldStopsTheRestOfItsFrame) {
    Install({{61, ScriptWriter()
                      .SpawnTask(0, 0, 0, kMark, 1)
                      .SpawnTask(0, 0, 0, kMark, 2)
                      .SpawnTask(0, 0, 0, kMark, 3)
                      .End(9)
                      .Bytes()}});
    // A stand-in for a kind that holds the script when it is created.
    const SpawnHook* log = theSpawnHook;
    SpawnHook holder = [&](u8 list, const SpawnRecord& r) {
        (*log)(list, r);
        // The hold is set while the spawn command is still running, so Step meets it on its next
        // round, before mark 3 and before the frame is counted.
        if (r.Word() == 2) Player().m_holds.Set(kHoldTally);
    };
    theSpawnHook = &holder;
    Begin(90);
    EXPECT_FALSE(Player().Step());
    EXPECT_EQ(NewMarks(), (std::vector<u32>{1, 2}));
    EXPECT_EQ(Player().m_frame, 0u);
    // Mark 3 is still due at frame 0. It runs now, and the wait for the end at frame 9 then moves
    // the frame to 1.
    Player().m_holds.Clear(kHoldTally);
    EXPECT_FALSE(Player().Step());
    EXPECT_EQ(NewMarks(), std::vector<u32>{3});
    EXPECT_EQ(Player().m_frame, 1u);
    // The global points at the local holder, so the earlier hook has to be put back before holder
    // goes out of scope.
    theSpawnHook = log;
}

TEST_F(ScriptPlayerTest, TheTasksThatHoldTheScriptStopItInTheFrameTheyAreSpawned) {
    struct Case {
        TypeId task;
        u32 hold;
    };
    const Case cases[] = {{0x61000002u, kHoldFieldClear},
                          {0x64000001u, kHoldStage2Waves},
                          {0x66000001u, kHoldStage4Timeline}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task);
        Install({{61, ScriptWriter()
                          .SpawnTask(0, 0, 0, c.task, 0)
                          .SpawnTask(0, 0, 0, kMark, 1)
                          .End(9)
                          .Bytes()}});
        Begin(90);
        // Moves m_seen to the end of the log, so that the next call returns only what this case's
        // Step spawns.
        NewMarks();
        EXPECT_FALSE(Player().Step());
        // The 0 is the param of the holding task itself; the missing 1 shows that the mark behind
        // it was kept back.
        EXPECT_EQ(NewMarks(), std::vector<u32>{0});
        EXPECT_EQ(Player().m_holds.m_bits, c.hold);
        EXPECT_EQ(Player().m_frame, 0u);
        Player().m_holds.Assign(0);
        EXPECT_FALSE(Player().Step());
        EXPECT_EQ(NewMarks(), std::vector<u32>{1});
        EXPECT_EQ(Player().m_frame, 1u);
        // Removes the holding task, so that it is not still in the list when the next case begins.
        theWorld.m_taskList.Clear();
    }
}

TEST_F(ScriptPlayerTest, AnEndLoadsTheNextScriptWhoseFirstCommandsRunInTheSameStep) {
    // Sequence 11: scripts 45, 46, 75.
    auto script = [](u32 id) {
        return ScriptWriter()
            .SpawnTask(0, 0, 0, kMark, id)
            .SpawnTask(2, 0, 0, kMark, id + 1000)
            .End(2)
            .Bytes();
    };
    Install({{45, script(45)}, {46, script(46)}, {75, script(75)}});
    Begin(11);
    // Each script runs one mark at frame 0 and one at frame 2, where its end is due as well. The
    // third step therefore shows 1045 from script 45 and then 46 from the next script, whose frame
    // count has begun again at 0.
    const std::vector<std::vector<u32>> frames = {{45}, {}, {1045, 46}, {}, {1046, 75}, {}, {1075}};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Player().Step(), i + 1 == frames.size());
        EXPECT_EQ(NewMarks(), frames[i]);
    }
    EXPECT_EQ(Player().m_scriptId, 75);
    // Once finished, further steps keep giving true and spawn nothing.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Player().Step());
    EXPECT_EQ(NewMarks(), std::vector<u32>{});

    // Index 100 lies among the empty runs, so nothing is loaded, yet the reset inside Start has
    // still set every hold.
    EXPECT_FALSE(Player().Start(100));
    EXPECT_EQ(Player().m_holds.m_bits, 0xFFu);
    EXPECT_TRUE(Player().Start(11));
    EXPECT_EQ(Player().m_holds.m_bits, 0xFFu);
    EXPECT_EQ(Player().m_scriptId, 45);
    EXPECT_FALSE(Player().Step()) << "held";
    EXPECT_EQ(NewMarks(), std::vector<u32>{});
}

// The runs of the sequence table, written out.
struct SequenceRun {
    i32 index;
    std::vector<u16> ids;
};
// Kept apart from kScriptSequences, so a change to the table must be repeated here. The replay
// header test takes its expected starts from this list too.
const std::vector<SequenceRun>& Runs() {
    static const std::vector<SequenceRun> runs = {
        {0, {45, 46, 47, 48, 49, 50, 51, 52}},
        {9, {60}},
        {11, {45, 46, 75}},
        {15, {53, 47, 75}},
        {19, {54, 48, 75}},
        {23, {55, 49, 75}},
        {27, {56, 50, 75}},
        {31, {57, 51, 75}},
        {35, {58, 52, 75}},
        {39, {59, 60, 75}},
        {43, {65, 75}},
        {46, {45, 66, 67, 68, 69, 70, 71, 72, 73}},
        {56, {45, 66, 75}},
        {60, {53, 67, 75}},
        {64, {54, 68, 75}},
        {68, {55, 69, 75}},
        {72, {56, 70, 75}},
        {76, {57, 71, 75}},
        {80, {58, 72, 75}},
        {84, {59, 73, 75}},
        {88, {74}},
        {90, {61}},
        {92, {62}},
        {94, {63}},
        {96, {64}},
        {98, {76}},
    };
    return runs;
}

TEST_F(ScriptPlayerTest, StartQueuesTheRunOfTheTable) {
    for (const SequenceRun& run : Runs()) {
        SCOPED_TRACE(run.index);
        // This test installs no entries, and the start still succeeds because a missing entry
        // loads as an empty script.
        EXPECT_TRUE(Player().Start(run.index));
        EXPECT_EQ(Player().Sequence(), run.index);
        EXPECT_EQ(Player().m_scriptId, run.ids[0]);
        std::vector<u16> queue(std::begin(Player().m_queue), std::end(Player().m_queue));
        // Start has already taken the first id off the queue. For index 46 that leaves the eight
        // ids 66 to 73, followed by eight zeros.
        std::vector<u16> expected(run.ids.begin() + 1, run.ids.end());
        expected.resize(kScriptQueueLength + 1, 0);
        EXPECT_EQ(queue, expected);
        EXPECT_TRUE(Player().Loaded());
        EXPECT_EQ(Player().m_holds.m_bits, 0xFFu);
    }
    // An index among the empty runs, or outside the table: nothing to run.
    for (const i32 index : {100, 107, 119, -1, 120, 32767}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(Player().Start(index));
        // The index is recorded even when there is no run to queue.
        EXPECT_EQ(Player().Sequence(), static_cast<i16>(index));
        EXPECT_FALSE(Player().Loaded());
        for (const u16 id : Player().m_queue) EXPECT_EQ(id, 0);
        Player().m_holds.Assign(0);
        // With no script loaded Step gives true, the same answer as for a finished sequence.
        EXPECT_TRUE(Player().Step());
        EXPECT_TRUE(Player().Finished());
    }
}

TEST_F(ScriptPlayerTest, ARunLongerThanTheQueueIsCutAtFifteen) {
    std::vector<u16> table(30, 0);
    // Twenty ids, 100 to 119, at entries 2 to 21. The queue takes 100 to 114 and drops the other
    // five.
    for (u16 i = 0; i < 20; ++i) table[2 + i] = static_cast<u16>(100 + i);
    u16 queue[kScriptQueueLength + 1];
    CScriptPlayer::FillQueue(table, 2, queue);
    for (int i = 0; i < kScriptQueueLength; ++i) EXPECT_EQ(queue[i], 100 + i);
    EXPECT_EQ(queue[kScriptQueueLength], 0);
    // Index 30 is the first one past the table. The old contents must be gone, which the check of
    // the first element shows.
    CScriptPlayer::FillQueue(table, 30, queue);
    EXPECT_EQ(queue[0], 0);
}

TEST_F(ScriptPlayerTest, TheReplayHeadersAcceptExactlyTheRunStarts) {
    std::vector<u32> starts;
    // Goes past the 120 entries of the table, so indexes just outside it are covered as well.
    for (u32 i = 0; i < 130; ++i)
        if (IsSequenceStart(i)) starts.push_back(i);
    std::vector<u32> expected;
    for (const SequenceRun& run : Runs()) expected.push_back(static_cast<u32>(run.index));
    EXPECT_EQ(starts, expected);
    // The largest u32 becomes -1 when taken as an i32, and must not be accepted in either form.
    EXPECT_FALSE(IsSequenceStart(0xFFFFFFFFu));
}

TEST_F(ScriptPlayerTest, LoadingAScriptRaisesTheStageReachedAndSetsTheExtraBit) {
    struct Case {
        u32 stored;
        std::vector<u16> ids;
        u32 reached;
    };
    // Each case gives the stored field, the ids loaded in turn and the field expected afterwards.
    // With 50 and then 46 the field goes to 5 and stays there, since 46 only stands for 1; a
    // stored 15 is not lowered to 8 by script 60.
    const Case cases[] = {
        {0, {46}, 1}, {0, {47}, 2},     {0, {48}, 3}, {0, {49}, 4}, {0, {50}, 5},
        {0, {51}, 6}, {0, {52}, 7},     {0, {60}, 8}, {3, {52}, 7}, {0, {50, 46}, 5},
        {6, {50}, 6}, {15, {60}, 15},   {2, {45}, 2}, {2, {53}, 2}, {2, {59}, 2},
        {2, {61}, 2}, {0, {75, 76}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.ids));
        // Sets bits outside the field, so that a write spilling over its edges would show in the
        // last check.
        theWorld.m_options.Assign(0x0001F00Fu);
        theWorld.m_options.SetField(kOptStageReached, c.stored);
        std::fill(std::begin(Player().m_queue), std::end(Player().m_queue), u16{0});
        for (std::size_t i = 0; i < c.ids.size(); ++i) Player().m_queue[i] = c.ids[i];
        // Loads without ever stepping, which is enough because the options are raised at the load.
        // Each call takes one id, so the loop ends when the queue is empty.
        while (Player().LoadNextScript()) {
        }
        EXPECT_EQ(theWorld.m_options.GetField(kOptStageReached), c.reached);
        // The expected value is not masked, which works because the field shares no bit with
        // 0x0001F00F.
        EXPECT_EQ(theWorld.m_options.m_bits & ~kOptStageReached, 0x0001F00Fu);
    }
    for (u16 id = 45; id <= 76; ++id) {
        theWorld.m_options.Assign(0);
        Player().m_queue[0] = id;
        Player().m_queue[1] = 0;
        EXPECT_TRUE(Player().LoadNextScript());
        EXPECT_EQ(theWorld.m_options.Test(kOptExtraSet), id == 70) << id;
    }
    // An empty queue changes nothing.
    theWorld.m_options.Assign(0);
    EXPECT_FALSE(Player().LoadNextScript());
    // The last id loaded by the loop above is still in place after the refused load.
    EXPECT_EQ(Player().m_scriptId, 76);
}

TEST_F(ScriptPlayerTest, SpawnsGoToTheListTheirOpcodeNamesWithPlainNumbers) {
    Install({{61, ScriptWriter()
                      .SpawnPlayer(0, -5, 7, 0x0F000002u, 0x80000001u)
                      .SpawnEnemy(0, 100, -200, 0x2F000003u, 4)
                      .SpawnEffect(0, 1 << 20, 3, 0x4F000004u, 0)
                      .SpawnOverlay(0, 0, 0, 0x5F000005u, 0xFFFFFFFFu)
                      .SpawnTask(0, 9, 9, 0x6F000006u, 6)
                      .SpawnEnemy(0, 1, 2, 0x6F000007u, 7)  // a task's id into the enemy list
                      .SpawnEffect(0, 3, 4, 0x0F000008u, 8)
                      .End(1)
                      .Bytes()}});
    Begin(90);
    EXPECT_FALSE(Player().Step());
    // The sixth and seventh records carry type ids of another kind than their list. They land
    // where the opcode sends them, since Spawn does not compare the two.
    const std::vector<SpawnEntry> expected = {
        {kListPlayer, -5, 7, 0x0F000002u, 0x80000001u, 0},
        {kListEnemy, 100, -200, 0x2F000003u, 4, 0},
        {kListEffect, 1 << 20, 3, 0x4F000004u, 0, 0},
        {kListOverlay, 0, 0, 0x5F000005u, 0xFFFFFFFFu, 0},
        {kListTask, 9, 9, 0x6F000006u, 6, 0},
        {kListEnemy, 1, 2, 0x6F000007u, 7, 0},
        {kListEffect, 3, 4, 0x0F000008u, 8, 0},
    };
    EXPECT_EQ(m_log->Entries(), expected);
    // The counts add up to the seven commands, so no spawn went into two lists.
    EXPECT_EQ(theWorld.m_playerList.Count(), 1);
    EXPECT_EQ(theWorld.m_enemyList.Count(), 2);
    EXPECT_EQ(theWorld.m_effectList.Count(), 2);
    EXPECT_EQ(theWorld.m_overlayList.Count(), 1);
    EXPECT_EQ(theWorld.m_taskList.Count(), 1);
    EXPECT_EQ(theWorld.m_enemyList.Tail()->m_typeId, 0x6F000007u);
}

EmitterParams Params(i32 base) {
    EmitterParams p;
    // Neighbouring values differ by one, so a parameter read from the wrong offset shows up. The
    // track count is then overwritten and does not follow this pattern.
    for (int i = 0; i < EmitterParams::kCount; ++i) p[i] = base + i;
    p[EmitterParams::kTrackCount] = 2;
    return p;
}

TEST_F(ScriptPlayerTest, EmittersAreStartedMorphedAndStoppedByIndex) {
    struct Case {
        u32 index;
        std::vector<u32> one;  // the emitters it reaches
    };
    const std::vector<u32> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // The lowest and the highest single index, the first index that means all twelve, and one far
    // above it.
    const Case cases[] = {{0, {0}}, {11, {11}}, {12, all}, {255, all}};
    CEmitterBank& bank = theWorld.m_emitters;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // A start of 12 or more starts nothing.
        MakeFreshWorld();
        Install({{61, ScriptWriter().StartEmitter(0, c.index, Params(-3), 0x5).End(1).Bytes()}});
        Begin(90);
        Player().Step();
        for (u32 i = 0; i < kEmitterCount; ++i) {
            // For 12 and 255 this holds for no emitter, so the loop then checks that none was
            // started.
            const bool started = c.index == i;
            EXPECT_EQ(bank.m_emitters[i].m_active, started ? 1 : 0) << i;
            if (started) {
                EXPECT_EQ(bank.m_emitters[i].m_params.value[0], -3);
                // The last of the twenty parameters: -3 + 19 = 16. It shows that the block was
                // read to its end.
                EXPECT_EQ(bank.m_emitters[i].m_params.value[19], 16);
                EXPECT_EQ(bank.m_emitters[i].m_trackFlags, 0x5u);
            }
        }
        // Morphs and stops reach one emitter or all twelve.
        ScriptWriter w;
        // Every emitter is started with track flags 0, so the flags 0x3 seen later can only come
        // from the morph.
        for (u32 i = 0; i < kEmitterCount; ++i) w.StartEmitter(0, i, Params(10 * i), 0);
        w.MorphEmitter(1, c.index, Params(1000), 0x3, 40).StopEmitter(2, c.index).End(3);
        Install({{61, w.Bytes()}});
        Begin(90);
        Player().Step();
        // The first step runs the starts at frame 0 and the second the morph at frame 1. The stop
        // waits for frame 2, so the morph can be examined alone.
        Player().Step();
        for (u32 i = 0; i < kEmitterCount; ++i) {
            const bool reached = std::find(c.one.begin(), c.one.end(), i) != c.one.end();
            const CParticleEmitter& e = bank.m_emitters[i];
            EXPECT_EQ(e.m_morphFramesLeft, reached ? 40 : 0) << i;
            // Element 4 of a block with base 1000 is 1004; an emitter that was not reached keeps a
            // delta of 0.
            EXPECT_EQ(e.m_morphDelta.value[4], reached ? 1004 : 0) << i;
            EXPECT_EQ(e.m_trackFlags, reached ? 0x3u : 0u) << i;
        }
        Player().Step();
        for (u32 i = 0; i < kEmitterCount; ++i) {
            const bool reached = std::find(c.one.begin(), c.one.end(), i) != c.one.end();
            EXPECT_EQ(bank.m_emitters[i].m_active, reached ? 0 : 1) << i;
        }
    }
}

TEST_F(ScriptPlayerTest, BandsAndTheirMotionComeFromTheCommand) {
    // Entry 60 starts at an odd offset of the archive.
    const std::vector<ColorBand> bands = {{7, 0, 30}, {200, 1, -2}, {180, 0, 512}};
    Install({{1, {1, 2, 3}},
             {60, ScriptWriter().SetBands(0, 1, 12, bands).ScrollBands(0, -3, 70).End(1).Bytes()}});
    // Sequence 9 is script 60 alone. The three bytes of entry 1 are there to shift the entry that
    // follows.
    Begin(9);
    EXPECT_FALSE(Player().Step());
    const CColorBands& b = theWorld.m_bands;
    ASSERT_EQ(b.Count(), 3);
    EXPECT_EQ(b.CurrentBand(), 1);
    EXPECT_EQ(b.Offset(), 12);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b.Entries()[i].colour, bands[i].colour);
        EXPECT_EQ(b.Entries()[i].height, bands[i].height);
    }
    EXPECT_EQ(b.Speed(), -3);
    EXPECT_EQ(b.StepsLeft(), 70u);
    // A count of 0 leaves no bands.
    Install({{61, ScriptWriter().SetBands(0, 0, 0, {}).Nop(0).End(1).Bytes()}});
    Begin(90);
    EXPECT_FALSE(Player().Step());
    EXPECT_EQ(b.Count(), 0);
    // The 16 bytes of a band command without entries plus the 20 of the idle command. The cursor
    // now stands on the end, which is not due before frame 1.
    EXPECT_EQ(Player().CursorOffset(), 36u);
}

// Records the loop flag and the song of each call in order, so a test can compare what the script
// asked for without playing anything.
class SongLog : public StageDevices {
  public:
    bool PlaySong(u8 loop, u32 song) override {
        calls.push_back({loop, song});
        return true;
    }
    std::vector<std::pair<u8, u32>> calls;
};

TEST_F(ScriptPlayerTest, TuneThreePlaysOnceAndEveryOtherLoops) {
    SongLog songs;
    SetStageDevices(&songs);
    Install({{61, ScriptWriter()
                      .PlayMusic(0, 3)
                      .PlayMusic(0, 4)
                      .PlayMusic(0, 0x00010003u)
                      .PlayMusic(0, 0)
                      .SetStage(0, 3)
                      .End(1)
                      .Bytes()}});
    Begin(90);
    Player().Step();
    // The third call has the same song as the first but loops: 0x00010003 differs from 3 as a
    // whole word, while its low half is 3.
    const std::vector<std::pair<u8, u32>> expected = {{0, 3}, {1, 4}, {1, 3}, {1, 0}};
    EXPECT_EQ(songs.calls, expected);
    EXPECT_EQ(theWorld.m_score.m_stage, 3);
    // The log is a local object, so it has to be unregistered before the test returns.
    SetStageDevices(nullptr);
}

// Adds a screen and a folder of picture files to the script fixture. Put has to write a picture
// before the Step that loads it.
class ScriptPicturesTest : public ScriptPlayerTest {
  protected:
    void SetUp() override {
        ScriptPlayerTest::SetUp();
        ASSERT_TRUE(BuildMathTables());
        ASSERT_TRUE(theWorld.m_screen.InitWindowed(nullptr));
    }
    void Put(u32 id) {
        // Every pixel holds the low byte of the id, so a single pixel tells which picture a slot
        // contains.
        std::vector<u8> px(8 * 4, static_cast<u8>(id));
        ASSERT_TRUE(m_data.Write(ResourceString(id), MakeKgd(8, 4, px)));
    }
    // The command has a field for each of the 14 slots, so those not listed are filled with
    // kPictureNothing. The list must not be longer than that, as the copy does not check it.
    static std::array<u32, kScriptPictureSlots> Ids(std::initializer_list<u32> first) {
        std::array<u32, kScriptPictureSlots> ids;
        ids.fill(kPictureNothing);
        std::copy(first.begin(), first.end(), ids.begin());
        return ids;
    }
    ScratchFolder m_data{ScratchFolder::kOnlySearchFolder};
};

TEST_F(ScriptPicturesTest, PicturesLoadIntoTheSlotsAndIdFiveLeavesOneEmpty) {
    Put(6);
    Put(32);
    Install({{61, ScriptWriter()
                      .LoadPictures(0, Ids({6, 32}))
                      .LoadPictures(1, Ids({kPictureNothing, 32, 6}))
                      .End(2)
                      .Bytes()}});
    Begin(90);
    CScreen& screen = theWorld.m_screen;
    EXPECT_FALSE(Player().Step());
    EXPECT_EQ(screen.SlotPictureId(0), 6u);
    EXPECT_EQ(screen.SlotPictureId(1), 32u);
    ASSERT_NE(screen.Slot(1), nullptr);
    EXPECT_EQ(screen.Slot(1)->Row(0)[0], 32);
    EXPECT_EQ(screen.Slot(1)->colorKey, 0);
    EXPECT_EQ(screen.Slot(2), nullptr);
    // The second command runs at frame 1 and releases all slots before it loads, so picture 6
    // moves from slot 0 to slot 2.
    EXPECT_FALSE(Player().Step());
    EXPECT_EQ(screen.Slot(0), nullptr) << "id 5 empties a slot that held a picture";
    EXPECT_EQ(screen.SlotPictureId(1), 32u);
    EXPECT_EQ(screen.SlotPictureId(2), 6u);
    // The last pixel of the 8 by 4 picture, to show that it was read completely.
    EXPECT_EQ(screen.Slot(2)->Row(3)[7], 6);
    EXPECT_FALSE(theWorld.m_requests.Test(kReqPictureFailed));
}

TEST_F(ScriptPicturesTest, AMissingPictureHoldsTheScriptAndReportsItOnce) {
    ErrorCapture errors;
    Put(6);
    // Picture 43 exists and 42 does not, so an empty slot 2 means that loading stopped at slot 1
    // and not that its own file was missing.
    Put(43);
    // Script 60 would raise the stage reached to 8 if it were loaded.
    Install({{60, ScriptWriter().End(0).Bytes()},
             {61, ScriptWriter()
                      .SpawnTask(0, 0, 0, kMark, 1)
                      .LoadPictures(0, Ids({6, 42, 43}))
                      .SpawnTask(0, 0, 0, kMark, 2)
                      .End(0)
                      .Bytes()}});
    theWorld.m_options.SetField(kOptStageReached, 3);
    // Filled by hand because no run of the table has 61 followed by 60. LoadNextScript sets no
    // holds, so there are none to clear as after Start.
    Player().m_queue[0] = 61;
    Player().m_queue[1] = 60;
    ASSERT_TRUE(Player().LoadNextScript());
    EXPECT_TRUE(Player().Step());
    EXPECT_TRUE(theWorld.m_requests.Test(kReqPictureFailed));
    EXPECT_EQ(Player().m_holds.m_bits, kHoldPictureFailed);
    EXPECT_FALSE(Player().Finished());
    EXPECT_EQ(NewMarks(), std::vector<u32>{1});
    CScreen& screen = theWorld.m_screen;
    EXPECT_EQ(screen.SlotPictureId(0), 6u);
    EXPECT_EQ(screen.Slot(1), nullptr);
    EXPECT_EQ(screen.Slot(2), nullptr) << "later slots are not loaded";
    // Only the step that meets the failure gives true. From then on the hold answers first with
    // false, so a caller has to act on the first result or look at the request flag.
    EXPECT_FALSE(Player().Step());
    EXPECT_FALSE(Player().Step());
    EXPECT_EQ(NewMarks(), std::vector<u32>{});
    EXPECT_EQ(Player().m_scriptId, 61);
    // Script 60 is still waiting in the queue, which is why the stage reached stays at 3.
    EXPECT_EQ(Player().m_queue[0], 60);
    EXPECT_EQ(theWorld.m_options.GetField(kOptStageReached), 3u);
    EXPECT_FALSE(errors.m_texts.empty());
}

TEST_F(ScriptPlayerTest, ADamagedScriptEndsAndTheNextOneRuns) {
    struct Case {
        std::string what;
        std::vector<u8> bytes;
    };
    std::vector<Case> cases = {
        {"empty", {}}, {"1 byte", {1}}, {"2 bytes", {1, 0}}, {"3 bytes", {1, 0, 0}}};
    const ScriptWriter spawn = ScriptWriter().SpawnTask(0, 1, 2, kMark, 99);
    // The cuts leave 19 down to 0 bytes. With fewer than 4 left the head test ends the script;
    // with more, the size check does.
    for (u32 cut = 1; cut <= 20; ++cut)
        cases.push_back({"spawn cut by " + std::to_string(cut), spawn.CutBy(cut)});
    // Four bytes for each of 2^30 entries come to 2^32, so a 32-bit size would wrap to 16 and fit
    // in the 20 bytes given here.
    cases.push_back({"bands of 2^30 entries", ScriptWriter()
                                                  .Head(kScriptSetBands, 0)
                                                  .Word32(0)
                                                  .Word32(0)
                                                  .Word32(0x40000000u)
                                                  .Word32(0)
                                                  .Bytes()});
    // Here a 32-bit size would wrap to 12, which is even less than the fixed part.
    cases.push_back(
        {"bands of 2^32 - 1 entries",
         ScriptWriter().Head(kScriptSetBands, 0).Word32(0).Word32(0).Word32(0xFFFFFFFFu).Bytes()});
    // Only 12 bytes, so the count itself is missing and must not be read.
    cases.push_back({"bands cut in their count",
                     ScriptWriter().Head(kScriptSetBands, 0).Word32(0).Word32(0).Bytes()});
    // Two entries need 24 bytes and 23 are there.
    cases.push_back({"bands short of their last entry",
                     ScriptWriter().SetBands(0, 0, 0, {{1, 0, 1}, {2, 0, 2}}).CutBy(1)});
    // The first number past the known opcodes. The 92 bytes behind the head would be enough for
    // any fixed command size, so the opcode alone is the reason for the refusal.
    cases.push_back({"opcode 15", ScriptWriter().Head(15, 0).Raw(std::vector<u8>(92, 0)).Bytes()});
    cases.push_back(
        {"opcode 0xFFFF", ScriptWriter().Head(0xFFFF, 0).Raw(std::vector<u8>(92, 0)).Bytes()});
    // The one command is valid and runs; the script then ends because no bytes are left for
    // another head.
    cases.push_back({"no end", ScriptWriter().Nop(0).Bytes()});
    const std::vector<u8> next = ScriptWriter().SpawnTask(0, 0, 0, kMark, 45).End(1).Bytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeFreshWorld();
        ScopedSpawnLog log;
        // The bytes end the archive, so nothing follows them but its end.
        Install({{45, next}, {46, c.bytes}});
        Player().m_queue[0] = 46;
        Player().m_queue[1] = 45;
        ASSERT_TRUE(Player().LoadNextScript());
        const i32 bands = theWorld.m_bands.Count();
        // One step covers both scripts: the damaged one ends at frame 0, and the next runs its
        // mark and then waits for its end at frame 1.
        EXPECT_FALSE(Player().Step());
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].param, 45u);
        EXPECT_EQ(Player().m_scriptId, 45);
        EXPECT_EQ(theWorld.m_bands.Count(), bands) << "the bands were not touched";
    }
}

TEST_F(ScriptPlayerTest, AMissingEntryInTheQueueIsPassedOver) {
    Install({{45, ScriptWriter().SpawnTask(0, 0, 0, kMark, 45).End(1).Bytes()},
             {47, ScriptWriter().SpawnTask(0, 0, 0, kMark, 47).End(1).Bytes()}});
    // 46 is an empty entry; 300 lies beyond the archive's table.
    const u16 queue[] = {45, 46, 300, 47};
    std::copy(std::begin(queue), std::end(queue), Player().m_queue);
    ASSERT_TRUE(Player().LoadNextScript());
    EXPECT_FALSE(Player().Step());
    EXPECT_EQ(NewMarks(), std::vector<u32>{45});
    // In this single step script 45 ends, 46 and 300 load as empty scripts and end at once, and 47
    // runs its mark.
    EXPECT_FALSE(Player().Step());
    EXPECT_EQ(NewMarks(), std::vector<u32>{47});
    EXPECT_EQ(Player().m_scriptId, 47);
    EXPECT_TRUE(Player().Step());
}

TEST_F(ScriptPlayerTest, ACutCommandWaitsForItsStartFrameBeforeItEndsTheScript) {
    Install({{45, ScriptWriter().SpawnTask(0, 0, 0, kMark, 45).End(1).Bytes()},
             {61, ScriptWriter().SpawnTask(2, 0, 0, kMark, 1).CutBy(3)}});
    Player().m_queue[0] = 61;
    Player().m_queue[1] = 45;
    ASSERT_TRUE(Player().LoadNextScript());
    // The head is whole and names frame 2, so two steps only count frames. The third finds 17 of
    // 20 bytes, ends the script and runs the mark of script 45.
    EXPECT_FALSE(Player().Step());
    EXPECT_FALSE(Player().Step());
    EXPECT_EQ(NewMarks(), std::vector<u32>{});
    EXPECT_FALSE(Player().Step());
    EXPECT_EQ(NewMarks(), std::vector<u32>{45});
}

TEST_F(ScriptPlayerTest, TheDigestFollowsThePlayersState) {
    Install({{61, ScriptWriter().Nop(0).Nop(1).End(5).Bytes()},
             {62, ScriptWriter().Nop(1).Nop(1).End(5).Bytes()}});
    // Builds the same state from nothing each time: fresh world, start, holds cleared, one step.
    // Two calls with the same sequence can therefore be compared by digest.
    auto stepped = [](i32 sequence) {
        MakeFreshWorld();
        theWorld.m_script.Start(sequence);
        theWorld.m_script.m_holds.Assign(0);
        theWorld.m_script.Step();
        return WorldDigest();
    };
    // Script 61 stands after its first command, script 62 before it, both at frame 1.
    const u64 at61 = stepped(90);
    // Script 61 has passed its first idle command of 20 bytes, while script 62 still waits for its
    // own at offset 0.
    EXPECT_EQ(theWorld.m_script.CursorOffset(), 20u);
    // Makes the id and the sequence agree with those of the second world, while the cursors, 20
    // and 0, still differ.
    theWorld.m_script.m_scriptId = 62;
    theWorld.m_script.m_sequence = 92;
    const u64 moved = WorldDigest();
    const u64 at62 = stepped(92);
    EXPECT_EQ(theWorld.m_script.CursorOffset(), 0u);
    EXPECT_NE(moved, at62) << "the cursor";
    EXPECT_NE(at61, moved);

    const u64 base = stepped(90);
    EXPECT_EQ(base, at61);
    CScriptPlayer& s = theWorld.m_script;
    // Digests the changed state, then undoes the change and checks that the base digest is back,
    // so one trial cannot affect the next.
    auto differs = [&](auto change, auto undo) {
        change();
        const u64 d = WorldDigest();
        undo();
        EXPECT_EQ(WorldDigest(), base);
        return d != base;
    };
    EXPECT_TRUE(differs([&] { ++s.m_frame; }, [&] { --s.m_frame; }));
    EXPECT_TRUE(differs([&] { ++s.m_scriptId; }, [&] { --s.m_scriptId; }));
    // Element 14 is the last that can hold an id; the one behind it is the closing 0.
    EXPECT_TRUE(differs([&] { s.m_queue[14] = 1; }, [&] { s.m_queue[14] = 0; }));
    EXPECT_TRUE(differs([&] { ++s.m_sequence; }, [&] { --s.m_sequence; }));
    EXPECT_TRUE(differs([&] { s.m_finished = 1; }, [&] { s.m_finished = 0; }));
    EXPECT_TRUE(
        differs([&] { s.m_holds.Set(kHoldScenery); }, [&] { s.m_holds.Clear(kHoldScenery); }));
    // A loaded script and none at the same place.
    s.Reset();
    s.m_holds.Assign(0);
    const u64 none = WorldDigest();
    // An empty entry still counts as loaded, but with no bytes and the cursor at 0, just like the
    // state after Reset.
    Install({{61, {}}});
    s.Start(90);
    s.m_holds.Assign(0);
    // Start has set the id to 61, so it is put back to 0 to match the reset player. Reset leaves
    // m_sequence at 90, so that agrees too, and what remains different is whether a script is
    // loaded.
    s.m_scriptId = 0;
    EXPECT_NE(WorldDigest(), none);
}

}  // namespace
