// The trial stage's task: the menu and its wait, each target phase's pieces
// and targets, the hold of a long phase, a destroyed target and a lost ship,
// the results' timeline and the failure screen.
#include "flow/tasks/trial_stage.h"

#include "enemies/enemy_family21_2b.h"
#include "player/player_units.h"
#include "tests/support/task_fixture.h"
#include "world/effects/effect_family4b.h"

namespace {

// Drives the trial's task by hand and compares the spawns, sounds, songs and state word it leaves
// behind. SetUp adds one task to the world, and Step calls its update directly, so ships and
// targets it creates never act and the tests set the bonus flags in their place. StepTo jumps
// straight to a phase and frame, which spares the long waits. Piece and Target build the log
// entries expected for each spawn.
class TrialTest : public TaskTest {
  protected:
    void SetUp() override {
        TaskTest::SetUp();
        task = AddTask(kTaskTrial);
        // Adding the task may itself be logged, so the log starts empty for the test's own checks.
        log->Clear();
    }
    // One update of the task alone (the lists it fills do not run).
    bool Step() { return task->m_update(task); }
    // Runs the given frame once, so afterwards the word normally holds frame + 1, unless the phase
    // rewrote it.
    void StepTo(u32 phase, u32 frame) {
        task->m_work[0] = TrialWord(phase, frame);
        Step();
    }
    u32 Phase() const { return TrialPhase(task->m_work[0]); }
    u32 Frame() const { return TrialFrame(task->m_work[0]); }
    // Repeats the packing of the code under test, as that helper is local to its own file.
    static i32 Pack(i32 low, i32 high) {
        return static_cast<i32>((static_cast<u32>(low) & 0xFFFFu) | (static_cast<u32>(high) << 16));
    }
    static SpawnEntry Piece(TypeId kind, i32 x, i32 y, i32 l, i32 t, i32 w, i32 h) {
        return {kListEffect, Pack(x, y), Pack(l, t), kind, static_cast<u32>(Pack(w, h)), 0};
    }
    static SpawnEntry Target(i32 x, i32 y, u32 pattern) {
        return {kListEnemy, x, y, kEnemyBonusTarget, pattern, 0};
    }
    // Any number other than 1 or 2 releases both buttons.
    void Press(int button) {
        theWorld.m_pad.pressed1 = button == 1 ? 1 : 0;
        theWorld.m_pad.pressed2 = button == 2 ? 1 : 0;
    }

    CSystemTask* task = nullptr;
};

TEST_F(TrialTest, TheMenuWaitsForAPressOnAnyUpdate) {
    // Starting with flags set and a stray effect in the list makes the later checks for zero flags
    // and exactly three effects prove that the menu clears both.
    theWorld.m_bonusFlags.Assign(0xFF);
    theWorld.m_effectList.Add(MakeSpawnRecord(0, 0, kEffectTrialStill, 0));
    log->Clear();
    Step();
    EXPECT_EQ(Spawns(),
              (std::vector<SpawnEntry>{Piece(kEffectTrialStill, 120, 80, 0, 0, 176, 16),
                                       Piece(kEffectTrialStill, 200, 150, 0, 240, 224, 64),
                                       Piece(kEffectTrialStill, 296, 240, 0, 16, 224, 16)}));
    EXPECT_EQ(theWorld.m_effectList.Count(), 3);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"sound 0 0"}));
    EXPECT_EQ(theWorld.m_bonusFlags.m_bits, 0u);
    // The wait: frame 240 on every update until a press.
    for (int i = 1; i < 240; ++i) Step();
    // The first step ran frame 0 and the loop frames 1 to 239, so frame 240 is the next to run.
    EXPECT_EQ(Frame(), 240u);
    for (int i = 0; i < 7; ++i) {
        Step();
        EXPECT_EQ(Frame(), 240u);
    }
    Press(1);
    Step();
    // The press skips the write that puts 240 back, so the ordinary advance to 241 stands.
    EXPECT_EQ(Frame(), 241u);
    EXPECT_EQ(Spawns(kPracticeShip),
              (std::vector<SpawnEntry>{{kListPlayer, 200, 200, kPracticeShip, 3, 0}}));
    EXPECT_EQ(theWorld.m_effectList.Count(), 0);
    EXPECT_TRUE(theWorld.m_bonusFlags.Test(kBonusTrialHold)) << "the ship enters";
    Press(0);
    Step();
    EXPECT_EQ(Phase(), 0u) << "held while the ship enters";
    // The ship's own update doesn't run here, so the test lowers the flag for it.
    theWorld.m_bonusFlags.Clear(kBonusTrialHold);
    Step();
    EXPECT_EQ(task->m_work[0], TrialWord(1, 0));
}

TEST_F(TrialTest, ButtonTwoLeavesFromTheWait) {
    // 240 updates reach the wait and five more are spent inside it, so the press arrives while the
    // menu is holding.
    for (int i = 0; i < 245; ++i) Step();
    EXPECT_EQ(theWorld.m_requests.m_bits, 0u);
    Press(2);
    Step();
    EXPECT_EQ(theWorld.m_requests.m_bits, kReqBack);
    EXPECT_TRUE(Spawns(kPracticeShip).empty());
}

TEST_F(TrialTest, EachPhasesMarkersTargetsAndSong) {
    for (u32 phase = 1; phase <= 7; ++phase) {
        SCOPED_TRACE(phase);
        log->Clear();
        devices.songs.clear();
        theWorld.m_enemyList.Clear();
        // Read before the step, which will take the same draws itself. Two are enough, as phase 7
        // uses the most.
        const std::vector<i32> d = PeekDraws(2);
        const i32 a = static_cast<i32>(static_cast<u32>(d[0]));
        const i32 b = static_cast<i32>(static_cast<u32>(d[1]));
        // The remainder is taken unsigned, as in the stage's code; a signed one could be negative
        // for a draw with the top bit set.
        auto mod = [](i32 v, u32 m) { return static_cast<i32>(static_cast<u32>(v) % m); };
        std::vector<SpawnEntry> targets;
        switch (phase) {
            case 1:
                targets = {Target(500, mod(a, 300) + 60, 1)};
                break;
            case 2:
                targets = {Target(500, mod(a, 100) + 300, 2)};
                break;
            case 3:
                targets = {Target(500, mod(a, 100) + 300, 3), Target(0, mod(a, 100) + 300, 3)};
                break;
            case 4:
                targets = {Target(mod(a, 100) + 170, 250, 4), Target(mod(a, 100) + 70, 250, 5)};
                break;
            case 5:
                targets = {Target(20, 200, 6)};
                break;
            case 6:
                targets = {Target(400, 200, 7)};
                break;
            default:
                // Phase 7 draws y first, so the first value goes to y and the second to x.
                targets = {Target(mod(b, 300), mod(a, 428), 8)};
                break;
        }
        StepTo(phase, 0);
        std::vector<SpawnEntry> want;
        // Phase 7 has no row of markers, so only its target is expected.
        if (phase < 7)
            for (i32 k = 0; k < 16; ++k)
                want.push_back(Piece(kEffectTrialStill, 64 + 32 * k, 430,
                                     32 * static_cast<i32>(phase - 1), 48, 32, 32));
        want.insert(want.end(), targets.begin(), targets.end());
        std::vector<SpawnEntry> got;
        for (const SpawnEntry& e : Spawns())
            if (e.typeId == kEffectTrialStill || e.typeId == kEnemyBonusTarget) got.push_back(e);
        EXPECT_EQ(got, want);
        // The recorded song holds PlaySong's first argument in the high half: phase 7 gives 65536
        // + 17 = 65553.
        EXPECT_EQ(devices.songs, (std::vector<u32>{(1u << 16) | (phase == 7 ? 17u : 16u)}));
    }
}

TEST_F(TrialTest, ALongPhaseHoldsItsFrame) {
    // Starts just below the hold: frame 65533 advances to 65534, then 65535, and running 65535
    // writes 65534 back, so the pair repeats.
    StepTo(3, 65533);
    EXPECT_EQ(Frame(), 65534u);
    Step();
    EXPECT_EQ(Frame(), 65535u);
    Step();
    EXPECT_EQ(Frame(), 65534u);
    Step();
    EXPECT_EQ(Frame(), 65535u);
    EXPECT_EQ(Phase(), 3u);
}

TEST_F(TrialTest, ADestroyedTargetEndsThePhaseOnceTheBannerHasGone) {
    StepTo(2, 0);
    theWorld.m_bonusFlags.Set(kBonusTargetDown | kBonusBannerShown);
    // Without a target present, the zero count after the step would prove nothing.
    ASSERT_GT(theWorld.m_enemyList.Count(), 0);
    trace.clear();
    Step();
    EXPECT_EQ(theWorld.m_enemyList.Count(), 0);
    // 65536 is the phase-over mark rather than a counted frame, since the step ran frame 1.
    EXPECT_EQ(Frame(), 65536u);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "music.Stop"), 1);
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(Phase(), 2u) << "the banner is awaited";
    // The five waiting updates run frames from 65536 up, past the limit, so the count of stops
    // stays at one.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "music.Stop"), 1);
    theWorld.m_bonusFlags.Clear(kBonusBannerShown);
    Step();
    EXPECT_EQ(task->m_work[0], TrialWord(3, 0));

    // After phase 7: the results.
    StepTo(7, 10);
    // With the target down and no banner, one update both ends the phase and moves on.
    theWorld.m_bonusFlags.Assign(kBonusTargetDown);
    StepTo(7, 11);
    EXPECT_EQ(task->m_work[0], TrialWord(8, 0));
    // The word is signed and turns negative from phase 8 on. TrialPhase casts to unsigned before
    // shifting; an arithmetic shift would give -8.
    EXPECT_LT(task->m_work[0], 0) << "phase 8 sets bit 31";
}

TEST_F(TrialTest, TheLastTryLostShowsTheFailureAndTheMenu) {
    StepTo(5, 100);
    theWorld.m_bonusFlags.Set(kBonusNoTriesLeft);
    trace.clear();
    Step();
    EXPECT_EQ(task->m_work[0], TrialWord(9, 0));
    // The target isn't down here, so the single stop comes from the branch for lost tries.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "music.Stop"), 1);
    theWorld.m_bonusFlags.Assign(0);
    // Gives the failure screen a ship to leave alone; with an empty list the count below couldn't
    // tell.
    theWorld.m_playerList.Add(MakeSpawnRecord(0, 0, kPracticeShip, 3));
    log->Clear();
    trace.clear();
    Step();
    EXPECT_EQ(Spawns(),
              (std::vector<SpawnEntry>{Piece(kEffectTrialStill, 240, 192, 0, 32, 224, 16)}));
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"sound 1 0"}));
    EXPECT_EQ(theWorld.m_enemyList.Count(), 0);
    EXPECT_EQ(theWorld.m_playerList.Count(), 1) << "the ship's list stays";
    // Frame 0 has already run, so this covers frames 1 to 299 and the next step runs frame 300,
    // which returns to the menu.
    for (int i = 1; i < 300; ++i) Step();
    EXPECT_EQ(Phase(), 9u);
    Step();
    EXPECT_EQ(task->m_work[0], 0);
}

TEST_F(TrialTest, TheResultsTimeline) {
    theWorld.m_options.SetField(kOptClearGrade, 2);
    std::vector<SpawnEntry> pieces, lines;
    task->m_work[0] = TrialWord(8, 0);
    // Runs beyond frame 3616 with no button down, to show that the results stay until a press.
    for (u32 f = 0; f <= 3620; ++f) {
        if (f == 3376) trace.clear();
        Step();
    }
    // Stills and scrolling pieces are told apart by type, each group keeping its spawn order.
    for (const SpawnEntry& e : Spawns())
        (e.typeId == kEffectTrialStill ? pieces : lines).push_back(e);
    ASSERT_EQ(pieces.size(), 6u);
    EXPECT_EQ(pieces[0], Piece(kEffectTrialStill, 288, 80, 176, 0, 64, 16));
    EXPECT_EQ(pieces[5], Piece(kEffectTrialStill, 304, 320, 256, 32, 64, 16));
    // Two large scrolling pictures at frame 540 and thirteen text lines make 15.
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[0], Piece(kEffectScrollUpPiece, 60, 100, 0, 304, 192, 192));
    EXPECT_EQ(lines[1], Piece(kEffectScrollUpPiece, 380, 100, 192, 304, 192, 192));
    // The last two rows are swapped, matching the order in which the picture holds them.
    const i32 rows[13] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 11};
    for (int n = 0; n < 13; ++n)
        EXPECT_EQ(lines[2 + n], Piece(kEffectScrollUpPiece, 392, 424, 0, 32 * rows[n], 416, 32))
            << n;
    EXPECT_EQ(devices.songs, (std::vector<u32>{(1u << 16) | 18u}));
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"sound 0 0"}));
    EXPECT_EQ(Phase(), 8u);
    Press(1);
    Step();
    EXPECT_EQ(task->m_work[0], 0);
    EXPECT_EQ(theWorld.m_options.GetField(kOptClearGrade), 4u);

    // A higher grade stays.
    theWorld.m_options.SetField(kOptClearGrade, 6);
    // 3617 is the first frame that accepts a press, and button one is still down from above.
    StepTo(8, 3617);
    EXPECT_EQ(theWorld.m_options.GetField(kOptClearGrade), 6u);
}

TEST_F(TrialTest, PhasesTenToFifteenDoNothing) {
    for (u32 phase = 10; phase <= 15; ++phase) {
        log->Clear();
        trace.clear();
        StepTo(phase, 0);
        // The frame moves from 0 to 1 and the phase stays.
        EXPECT_EQ(task->m_work[0], TrialWord(phase, 1));
        EXPECT_TRUE(Spawns().empty());
        EXPECT_TRUE(trace.empty());
    }
}

}  // namespace
