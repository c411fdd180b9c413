// The score keeper: kills by score kind, lasers, extends, the record to beat,
// medals, rates and bonuses, the record submission, the display and
// "result.txt".
#include "player/score_keeper.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/data/resource_rom.h"
#include "flow/records/player_files.h"
#include "flow/records/record_table.h"
#include "tests/support/fresh_world.h"
#include "tests/support/rom_writer.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/snapshot_builder.h"
#include "tests/support/spawn_log.h"
#include "world/objects/world_digest.h"
#include "world/snapshots/snapshot_blob.h"

namespace {

// Killers by score kind.
constexpr TypeId kGunShot = 0x10000100;
// In the five killers the third hex digit from the right runs from 1 to 5: 0x10000100 has 1,
// 0x10008431 has 4 and 0x41400507 has 5. The score kind rows below use 0 and 6 in the same place.
constexpr TypeId kPodShot = 0x10000200;
constexpr TypeId kDetonation = 0x10000300;
constexpr TypeId kCaptureBeam = 0x10008431;
constexpr TypeId kLockOnLaser = 0x41400507;

// Stage 1 kinds used below (entry, points, flags, multiplier).
constexpr TypeId kWorth200 = 0x23000001;     // 200, multiplier 2
// Base points times the rate give the score of a laser, detonation or capture kill. The multiplier
// scales the rate, so 80 points at rate 440 pay 35200.
constexpr TypeId kWorth80 = 0x23000002;      // 80, multiplier 4
// With no multiplier a laser or detonation kill is still worth its base points once, at rate 1,
// however many hits or KUN levels there are.
constexpr TypeId kWorth1000 = 0x23000004;    // 1000, no multiplier
constexpr TypeId kWorth10 = 0x2300001A;      // 10, multiplier 1
constexpr TypeId kFlag1 = 0x23000015;        // 50000, flags 1
constexpr TypeId kFlag5 = 0x23000016;        // 10000, flags 5, multiplier 1
constexpr TypeId kFlag4 = 0x2300000F;        // 500, flags 4, multiplier 3
constexpr TypeId kStage7Flag3 = 0x2900000F;  // stage 7: 600, flags 3
constexpr TypeId kLateCounted = 0x28000015;  // stage 6: 120000, flags 1
constexpr TypeId kCarrier = 0x21000001;      // 100

class ScoreTest : public FreshWorldTest {
  protected:
    // Runs once per test suite, before its first test. The derived result file fixture inherits
    // it, so its suite builds the tables too.
    static void SetUpTestSuite() { ASSERT_TRUE(BuildMathTables()); }

    void SetUp() override {
        FreshWorldTest::SetUp();
        // A ranking no score below reaches unless a test lowers it.
        theWorld.m_records.MakeDefaults();
        // No u32 can be above 0xFFFFFFFF, so an ordinary kill never beats a row or takes a
        // snapshot. This must come before the Reset below, because Reset reads the record to beat
        // out of the ranking.
        SetRanking({0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                    0xFFFFFFFF, 0xFFFFFFFF});
        theWorld.m_records.SetMode(0, 0);
        // The 6 lives matter later: the clear bonus pays for them, and the carrier chooses its
        // item by them.
        theWorld.m_lives.Reset(6, 100);
        // Leaves the keeper with no stage table, KUN 0, bonus 0 and a gauge of 160. A test that
        // wants kills to count has to call SetStage itself.
        Score().Reset(0, 0);
    }

    static CScoreKeeper& Score() { return theWorld.m_score; }

    // Takes at least eight scores, row 0 being the best; a shorter vector would be read past its
    // end. A keeper that was already reset keeps its old target until the next Reset.
    static void SetRanking(const std::vector<u32>& rows) {
        for (int r = 0; r < 8; ++r)
            theWorld.m_records.GameRecord(0, r).score = rows[static_cast<size_t>(r)];
    }

    // The default position is what the expected popup columns are built on: two popups stand at
    // 300 - 12 and 300 + 12, three at 276, 300 and 324.
    static void Kill(TypeId enemy, TypeId killer, i32 x = 300, i32 y = 200) {
        Score().OnEnemyDestroyed(enemy, killer, x, y);
    }

    // Walks the list through m_next and compares whole type ids. No frames run in these tests, so
    // spawned objects stay in their list and the counts add up over a test.
    static int CountIn(const CObjectList& list, TypeId kind) {
        int n = 0;
        for (const CGameObject* o = list.Head(); o != nullptr; o = o->m_next)
            n += o->m_typeId == kind ? 1 : 0;
        return n;
    }
};

// These sums hold base points, not numbers of enemies: one enemy of 200 adds 200 to each sum it
// belongs to, whatever rate the kill was paid at.
struct Sums {
    u32 stageAppeared, stageDestroyed, stageLaser, totalAppeared, totalDestroyed, totalLaser;
    // The defaulted comparison checks every member, which lets one EXPECT_EQ cover the whole
    // struct.
    bool operator==(const Sums&) const = default;
};
// Part of PlayStats, in the order the case rows list it. maxLaserHit also takes the fixed base of
// other kills: 8 for a detonation and 2 for a capture.
struct StageCounts {
    u32 kills, laserKills;
    u16 captures, maxLaserHit, maxRate;
    bool operator==(const StageCounts&) const = default;
};
// Leaves out the type and the y, which the loop checks for each entry because they are the same
// for all popups.
struct Popup {
    i32 x;
    u32 param;
    bool operator==(const Popup&) const = default;
};

Sums SumsOf(const CScoreKeeper& s) {
    return {s.m_stageAppeared, s.m_stageDestroyed, s.m_stageLaser,
            s.m_totalAppeared, s.m_totalDestroyed, s.m_totalLaser};
}

// The rate is (base + KUN) x multiplier, the base being the laser hits, 8 for a detonation or 2
// for a capture. A detonation at KUN 3 with multiplier 2 gives (8 + 3) x 2 = 22, so 200 points pay
// 4400. A pod shot pays double without a rate.
TEST_F(ScoreTest, KillsScoreByKindIntoPointsGaugeSumsStatisticsAndPopups) {
    struct Case {
        const char* what;
        i16 stage;
        TypeId enemy;
        TypeId killer;
        i8 kunLevel;
        // 120 hits at KUN 12 would make 132, but the row expects 440 = 110 x 4, so the rate is
        // capped while maxLaserHit still records the full 120.
        u32 laserHits;
        u32 points;
        // Kills of kinds 1, 2 and 5 add 1, a detonation and kinds 0 and 6 add nothing, and a
        // capture empties the gauge.
        i16 gauge;  // from 100
        Sums sums;
        StageCounts counts;
        // Only laser and detonation kills show popups here. The first param is the leading digit
        // of the points less one: 4400 gives 3 and 1000 gives 0. Five-digit points put a 10 in
        // between, and 13 ends the row.
        std::vector<Popup> popups;  // at y 200, kill at x 300
    };
    // The flags decide which sums an enemy enters. With flag 1 it stays out of the stage sums,
    // with flags 3 out of the totals as well. With flag 4 OnEnemyAppear adds nothing and the kill
    // adds the appearance, so 500 is counted once, not twice.
    const Case cases[] = {
        {"gun kill of 200",
         1,
         kWorth200,
         kGunShot,
         3,
         0,
         200,
         101,
         {200, 200, 0, 200, 200, 0},
         {1, 0, 0, 0, 0},
         {}},
        {"double kill",
         1,
         kWorth200,
         kPodShot,
         3,
         0,
         400,
         101,
         {200, 200, 0, 200, 200, 0},
         {1, 0, 0, 0, 0},
         {}},
        {"detonation at KUN 3, multiplier 2",
         1,
         kWorth200,
         kDetonation,
         3,
         0,
         4400,
         100,
         {200, 200, 200, 200, 200, 200},
         {1, 0, 0, 8, 22},
         {{288, 3}, {312, 13}}},
        {"capture at KUN 3",
         1,
         kWorth200,
         kCaptureBeam,
         3,
         0,
         2000,
         0,
         {200, 200, 200, 200, 200, 200},
         {1, 0, 1, 2, 10},
         {}},
        {"laser at 120 hits, KUN 12, multiplier 4",
         1,
         kWorth80,
         kLockOnLaser,
         12,
         120,
         35200,
         101,
         {80, 80, 80, 80, 80, 80},
         {1, 1, 0, 120, 440},
         {{276, 2}, {300, 10}, {324, 13}}},
        {"laser, multiplier 0",
         1,
         kWorth1000,
         kLockOnLaser,
         12,
         5,
         1000,
         101,
         {1000, 1000, 1000, 1000, 1000, 1000},
         {1, 1, 0, 5, 1},
         {{288, 0}, {312, 13}}},
        {"detonation, multiplier 0",
         1,
         kWorth1000,
         kDetonation,
         12,
         0,
         1000,
         100,
         {1000, 1000, 1000, 1000, 1000, 1000},
         {1, 0, 0, 8, 1},
         {{288, 0}, {312, 13}}},
        {"flags 1: out of the stage sums",
         1,
         kFlag1,
         kGunShot,
         0,
         0,
         50000,
         101,
         {0, 0, 0, 50000, 50000, 0},
         {1, 0, 0, 0, 0},
         {}},
        {"flags 5 by laser at 3 hits",
         1,
         kFlag5,
         kLockOnLaser,
         0,
         3,
         30000,
         101,
         {0, 0, 0, 10000, 10000, 10000},
         {1, 1, 0, 3, 3},
         {{276, 2}, {300, 10}, {324, 13}}},
        {"flags 4: appears with the kill",
         1,
         kFlag4,
         kGunShot,
         0,
         0,
         500,
         101,
         {500, 500, 0, 500, 500, 0},
         {1, 0, 0, 0, 0},
         {}},
        {"flags 3: in no sums",
         7,
         kStage7Flag3,
         kPodShot,
         0,
         0,
         1200,
         101,
         {0, 0, 0, 0, 0, 0},
         {1, 0, 0, 0, 0},
         {}},
        {"0x28000015 appears with the kill only",
         6,
         kLateCounted,
         kGunShot,
         0,
         0,
         120000,
         101,
         {0, 0, 0, 0, 120000, 0},
         {1, 0, 0, 0, 0},
         {}},
        {"score kind 0",
         1,
         kWorth200,
         0x10000000,
         0,
         0,
         200,
         100,
         {200, 200, 0, 200, 200, 0},
         {1, 0, 0, 0, 0},
         {}},
        {"score kind 6",
         1,
         kWorth200,
         0x10000600,
         0,
         0,
         200,
         100,
         {200, 200, 0, 200, 200, 0},
         {1, 0, 0, 0, 0},
         {}},
        {"the carrier under stage 3",
         3,
         kCarrier,
         kGunShot,
         0,
         0,
         100,
         101,
         {100, 100, 0, 100, 100, 0},
         {1, 0, 0, 0, 0},
         {}},
        {"a kind past the stage's table",
         8,
         0x2A00000B,
         kGunShot,
         0,
         0,
         0,
         101,
         {0, 0, 0, 0, 0, 0},
         {1, 0, 0, 0, 0},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts every row from the fixture's state again, so that nothing from the row before is
        // left in the world.
        SetUp();
        CScoreKeeper& s = Score();
        s.Reset(c.kunLevel, 0);
        // SetStage comes after Reset, because Reset leaves the keeper without a stage table.
        s.SetStage(c.stage);
        // Reset fills the gauge to 160; 100 makes both a rise by 1 and the emptying by a capture
        // visible.
        s.m_gauge = 100;
        theWorld.m_laserHits = c.laserHits;
        // Made before the first call on the enemy, so that it sees every spawn of the row and none
        // from the setup.
        ScopedSpawnLog log;
        s.OnEnemyAppear(c.enemy);
        Kill(c.enemy, c.killer);
        EXPECT_EQ(s.m_score, c.points);
        EXPECT_EQ(s.m_stageScore, c.points);
        EXPECT_EQ(s.m_gauge, c.gauge);
        EXPECT_EQ(SumsOf(s), c.sums);
        const PlayStats& st = s.m_stageStats;
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        EXPECT_EQ((StageCounts{st.kills, st.laserKills, st.captures, st.maxLaserHit, st.maxRate}),
                  c.counts);
        std::vector<Popup> popups;
        for (const SpawnEntry& e : log.Entries()) {
            EXPECT_EQ(e.typeId, 0x4100000Cu);
            EXPECT_EQ(e.y, 200);
            popups.push_back({e.x, e.param});
        }
        EXPECT_EQ(popups, c.popups);
        // Expected even for a kill worth 0 points, so any counted kill asks for the score to be
        // drawn again.
        EXPECT_EQ(s.m_digitsDirty, 1);
    }
}

// With no table a kill does nothing at all: no points, no gauge, no statistics. That differs from
// a kind past the end of a loaded table, which pays 0 but still counts as a kill and adds to the
// gauge.
TEST_F(ScoreTest, WithoutAStageTableNothingCounts) {
    CScoreKeeper& s = Score();
    s.OnEnemyAppear(kWorth200);
    Kill(kWorth200, kGunShot);
    Kill(kCarrier, kGunShot);
    EXPECT_EQ(s.m_score, 0u);
    EXPECT_EQ(s.m_gauge, 160);
    EXPECT_EQ(SumsOf(s), (Sums{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s.m_stageStats.kills, 0u);
    EXPECT_EQ(s.GetCaptureKinds(kWorth200), 0);
    // Tables exist for stages 1 to 9; stage 10 leaves the keeper as if no stage had been set.
    s.SetStage(10);
    Kill(kWorth200, kGunShot);
    EXPECT_EQ(s.m_score, 0u);

    s.SetStage(1);
    EXPECT_EQ(s.GetCaptureKinds(kWorth200), 0x0003);
    EXPECT_EQ(s.GetCaptureKinds(0x26000001), 0x0003);  // any family reads the stage's table
    s.SetStage(4);
    EXPECT_EQ(s.GetCaptureKinds(0x2600000B), 0xB003);
    // The carrier has its own table, so its low digits are not looked up in the stage's, and it
    // reads as having no capture kinds.
    EXPECT_EQ(s.GetCaptureKinds(kCarrier), 0);
    s.SetStage(7);
    EXPECT_EQ(s.GetCaptureKinds(0x29000020), 0x0363);
    EXPECT_EQ(s.GetCaptureKinds(0x29000021), 0x0445);
    // An index past the stage's table gives 0 instead of reading beyond it.
    EXPECT_EQ(s.GetCaptureKinds(0x290000FF), 0);
}

TEST_F(ScoreTest, TheCarrierReadsItsOwnTableUnderEveryStage) {
    CScoreKeeper& s = Score();
    // Stages 0 and 10 are the two sides just outside the valid range. Even the carrier's own table
    // counts only while a stage table is set.
    for (i16 stage = 0; stage <= 10; ++stage) {
        s.Reset(0, 0);
        s.SetStage(stage);
        s.OnEnemyAppear(kCarrier);
        Kill(kCarrier, kLockOnLaser);
        const bool counted = stage >= 1 && stage <= 9;
        // A laser kill at 0 hits and KUN 0 has rate (0 + 0) x 1: no points.
        EXPECT_EQ(s.m_score, 0u) << stage;
        EXPECT_EQ(s.m_totalAppeared, counted ? 100u : 0u) << stage;
        // The laser sum takes the base 100 even though the kill itself paid nothing, since the
        // sums ignore the rate.
        EXPECT_EQ(s.m_totalLaser, counted ? 100u : 0u) << stage;
        EXPECT_EQ(s.m_stageStats.maxRate, 0) << stage;
        // Hits are in the world now, but a gun kill pays its plain 100: they raise the rate of
        // laser kills only.
        theWorld.m_laserHits = 3;
        Kill(kCarrier, kGunShot);
        EXPECT_EQ(s.m_score, counted ? 100u : 0u) << stage;
        // The loop resets the keeper but not the world. Left at 3, the next stage's laser kill
        // would pay (3 + 0) x 1 x 100 = 300 instead of 0.
        theWorld.m_laserHits = 0;
        // The carrier's kind 0 is empty, and kinds past its two read as empty.
        Kill(0x21000000, kGunShot);
        Kill(0x21000005, kGunShot);
        EXPECT_EQ(s.m_score, counted ? 100u : 0u) << stage;
    }
}

// The stage statistics outlive SetStage because they are cleared when the results are written,
// after being added to the totals. The total sums and the score carry on as well.
TEST_F(ScoreTest, SetStageClearsTheStageSumsButNotTheStageStatistics) {
    CScoreKeeper& s = Score();
    s.SetStage(1);
    s.OnEnemyAppear(kWorth200);
    Kill(kWorth200, kCaptureBeam);
    s.SetStage(2);
    EXPECT_EQ(s.m_stage, 2);
    EXPECT_EQ(s.m_stageScore, 0u);
    EXPECT_EQ(SumsOf(s), (Sums{0, 0, 0, 200, 200, 200}));
    EXPECT_EQ(s.m_stageStats.kills, 1u);
    EXPECT_EQ(s.m_stageStats.captures, 1);
    EXPECT_EQ(s.m_score, 800u);  // (2 + 0) x 2 x 200
}

// Two separate counters are at work: a volley reaching 8 hits arms one level-up that the next
// laser kill uses, and every laser kill counts towards the 50 that drop a KUN.
TEST_F(ScoreTest, LaserVolleysArmLevelUpsAndFiftyKillsDropAKun) {
    CScoreKeeper& s = Score();
    s.SetStage(1);
    // Starts from 0 so that the 8 below shows that each hit adds exactly 1, whatever its number in
    // the volley.
    s.m_gauge = 0;
    for (u16 hit = 1; hit <= 7; ++hit) s.OnLaserHit(hit);
    EXPECT_EQ(s.m_levelUpPending, 0);
    s.OnLaserHit(8);
    EXPECT_EQ(s.m_levelUpPending, 1);
    EXPECT_EQ(s.m_gauge, 8);
    s.OnLaserHit(9);
    EXPECT_EQ(s.m_levelUpPending, 1);  // stays until used

    ScopedSpawnLog log;
    theWorld.m_level = 4;
    theWorld.m_laserHits = 9;
    // The armed kill raises the level and leaves a SHOU at the enemy's position. The flag is used
    // up, so the same kill repeated below changes nothing.
    Kill(kWorth10, kLockOnLaser, 100, 50);
    EXPECT_EQ(theWorld.m_level, 5);
    EXPECT_EQ(s.m_levelUpPending, 0);
    EXPECT_EQ(CountIn(theWorld.m_enemyShotList, 0x32000005), 1);
    const SpawnEntry shou{kListEnemyShot, 100, 50, 0x32000005, 0, 0};
    EXPECT_EQ(log.Entries().back(), shou);
    Kill(kWorth10, kLockOnLaser, 100, 50);
    EXPECT_EQ(theWorld.m_level, 5);

    s.OnLaserHit(16);
    // A hit number of 0 leaves no level-up pending, whatever the volley before it reached.
    s.OnLaserHit(0);
    EXPECT_EQ(s.m_levelUpPending, 0);
    Kill(kWorth10, kLockOnLaser);
    EXPECT_EQ(theWorld.m_level, 5);
    EXPECT_EQ(CountIn(theWorld.m_enemyShotList, 0x32000005), 1);

    // Three laser kills so far; the 50th drops a KUN and starts again.
    EXPECT_EQ(s.m_laserKills50, 3);
    // Kills 4 to 49 bring the counter to one short of the drop, so the kill at 222, 111 is exactly
    // the 50th.
    for (int k = 4; k <= 49; ++k) Kill(kWorth10, kLockOnLaser);
    EXPECT_EQ(CountIn(theWorld.m_enemyShotList, 0x32000004), 0);
    Kill(kWorth10, kGunShot);  // other kinds do not count
    EXPECT_EQ(s.m_laserKills50, 49);
    Kill(kWorth10, kLockOnLaser, 222, 111);
    EXPECT_EQ(CountIn(theWorld.m_enemyShotList, 0x32000004), 1);
    // The drop is added at the end of the enemy shot list, so the tail is the new KUN.
    EXPECT_EQ(theWorld.m_enemyShotList.Tail()->m_x, 222);
    EXPECT_EQ(theWorld.m_enemyShotList.Tail()->m_y, 111);
    EXPECT_EQ(s.m_laserKills50, 0);
    // The statistic keeps the whole count; only the drop counter went back to 0.
    EXPECT_EQ(s.m_stageStats.laserKills, 50u);
}

TEST_F(ScoreTest, ExtendsFollowTheScheduleToOneHundredMillion) {
    // In millions: every million to 10, every 2 to 30, every 3 to 60, every 4 to 100.
    const u32 schedule[40] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 14, 16, 18,
                              20, 22, 24, 26, 28, 30, 33, 36, 39, 42, 45, 48, 51, 54,
                              57, 60, 64, 68, 72, 76, 80, 84, 88, 92, 96, 100};
    CScoreKeeper& s = Score();
    s.SetStage(1);
    i16 level = 0;
    for (int k = 0; k < 40; ++k) {
        const u32 threshold = schedule[k] * 1000000u;
        ASSERT_EQ(s.m_nextExtend, threshold) << k;
        // Ten below the threshold, so the first kill of 10 lands exactly on it and the second
        // passes it. An extend needs a score strictly above the threshold.
        s.m_score = threshold - 10;
        Kill(kWorth10, kGunShot);  // equal: none
        EXPECT_EQ(s.m_nextExtend, threshold) << k;
        // The carriers of earlier steps are still in the list, so the count equals the number of
        // extends given so far.
        EXPECT_EQ(CountIn(theWorld.m_enemyList, kCarrier), k);
        Kill(kWorth10, kGunShot);
        // Each extend raises the level by 8, which makes 320 after the fortieth, well inside an
        // i16.
        level = static_cast<i16>(level + 8);
        EXPECT_EQ(theWorld.m_level, level) << k;
        EXPECT_EQ(CountIn(theWorld.m_enemyList, kCarrier), k + 1);
    }
    // 0 marks the end of the schedule. It must not be taken for a threshold, or every later kill
    // would give an extend; the kill at 200 million checks that.
    EXPECT_EQ(s.m_nextExtend, 0u);
    s.m_score = 200000000;
    Kill(kWorth10, kGunShot);
    EXPECT_EQ(CountIn(theWorld.m_enemyList, kCarrier), 40);
    EXPECT_EQ(theWorld.m_level, level);
}

// The extend check runs only in the kill path and moves one step each time, so a large jump is
// paid out over the following kills.
TEST_F(ScoreTest, OneKillGivesAtMostOneExtendAndTheCarrierBringsWhatTheLivesAllow) {
    CScoreKeeper& s = Score();
    s.SetStage(1);
    s.AddScore(1999995);  // no extend from AddScore
    EXPECT_EQ(s.m_nextExtend, 1000000u);
    ScopedSpawnLog log;
    // The score becomes 2000005, above both 1 and 2 million, yet only the first threshold is used.
    // The next kill takes the second.
    Kill(kWorth10, kGunShot);
    EXPECT_EQ(s.m_nextExtend, 2000000u);
    ASSERT_EQ(log.Entries().size(), 1u);
    // The carrier enters at a fixed place, not where the enemy died, and holds the type of the
    // item it brings in its param.
    const SpawnEntry carrier{kListEnemy, 664, 120, kCarrier, 0x32000003, 0};
    EXPECT_EQ(log.Entries()[0], carrier);
    Kill(kWorth10, kGunShot);
    EXPECT_EQ(s.m_nextExtend, 3000000u);

    struct Case {
        i32 lives;
        u32 item;
    };
    // The limit lies between 9 and 10 lives left: up to 9 the item is 0x32000003, at 10 it is
    // 0x32000008. The value -1 gets the second item too.
    for (const Case c :
         {Case{6, 0x32000003}, Case{9, 0x32000003}, Case{10, 0x32000008}, Case{-1, 0x32000008}}) {
        theWorld.m_lives.m_livesLeft = c.lives;
        log.Clear();
        // Exactly on the threshold, so the one kill of 10 passes it and spawns a single carrier. A
        // gun kill shows no popups, which keeps the log at one entry.
        s.m_score = s.m_nextExtend;
        Kill(kWorth10, kGunShot);
        ASSERT_EQ(log.Entries().size(), 1u) << c.lives;
        EXPECT_EQ(log.Entries()[0].param, c.item) << c.lives;
    }
}

TEST_F(ScoreTest, TheRecordToBeatClimbsOneRowPerKillAndKeepsASnapshotOfEachBeat) {
    SetRanking({8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000});
    CScoreKeeper& s = Score();
    // Reset again, since the one in SetUp took its target from the old ranking.
    s.Reset(0, 0);
    s.SetStage(1);
    EXPECT_EQ(s.m_targetRow, 7);
    EXPECT_EQ(s.m_targetScore, 1000u);
    EXPECT_TRUE(s.m_snapshot.empty());  // no resource archive: no default picture

    // One kill passing two rows climbs one.
    s.m_score = 2500;
    // 2510 is above both 1000 and 2000, but only row 7 counts as beaten. The target moves to row 6
    // and waits for the next kill.
    Kill(kWorth10, kGunShot);
    EXPECT_EQ(s.m_targetRow, 6);
    EXPECT_EQ(s.m_targetScore, 2000u);
    s.Reset(0, 0);
    s.SetStage(1);
    s.AddScore(1000);
    EXPECT_EQ(s.m_targetRow, 7);  // AddScore beats nothing
    // The row must be signed, because the loop ends when it goes below 0. Row r holds 8000 - 1000
    // x r, so row 6 is 2000 and row 0 is 8000.
    for (i16 row = 6; row >= 0; --row) {
        // One more effect per step makes every snapshot different: with row 6 as the new target it
        // holds 1 sprite, with row 0 it holds 7.
        theWorld.m_effectList.Add(MakeSpawnRecord(row, 0, 0x41000001));
        Kill(kWorth10, kGunShot);
        EXPECT_EQ(s.m_targetRow, row);
        EXPECT_EQ(s.m_targetScore, 8000u - 1000u * static_cast<u32>(row));
        // Must hold before the sprite count is read, since that reads at a fixed offset inside the
        // blob.
        ASSERT_TRUE(snapshot_blob::IsValid(s.m_snapshot.data(), s.m_snapshot.size()));
        EXPECT_EQ(snapshot_blob::ReadU32(s.m_snapshot.data() + snapshot_blob::kSpriteCountOffset),
                  static_cast<u32>(7 - row));
        // Equal to the new target, so that the next kill of 10 is the one that beats it.
        s.m_score = 8000u - 1000u * static_cast<u32>(row);
    }
    s.m_score = 8000;
    Kill(kWorth10, kGunShot);
    // With the top row beaten the target becomes the largest u32, which no score can pass. The row
    // stays 0 instead of going negative.
    EXPECT_EQ(s.m_targetScore, 0xFFFFFFFFu);
    EXPECT_EQ(s.m_targetRow, 0);
    const std::vector<u8> last = s.m_snapshot;
    theWorld.m_effectList.Add(MakeSpawnRecord(0, 0, 0x41000001));
    Kill(kWorth10, kGunShot);
    // One more effect is in the world, so a new snapshot would differ; equality shows that none
    // was taken.
    EXPECT_EQ(s.m_snapshot, last);

    theWorld.m_options.Set(kOptPractice);
    s.Reset(0, 0);
    EXPECT_EQ(s.m_targetRow, 0);
    // In practice the target does not come from the ranking, which holds no 400000.
    EXPECT_EQ(s.m_targetScore, 400000u);
}

TEST_F(ScoreTest, ResetCopiesTheDefaultPictureOfTheArchive) {
    const std::vector<u8> blob = SnapshotBuilder().Build();
    // Resource numbers start at 1, so the last of the 78 entries, index 77, is the one read as
    // resource 78.
    std::vector<std::vector<u8>> entries(78);
    entries[77] = blob;
    std::vector<u8> body = romfile::BuildResourceBody(entries);
    u8* saved = theResourceBlock;
    const u32 savedSize = theResourceSize;
    theResourceBlock = body.data();
    theResourceSize = static_cast<u32>(body.size());
    // Kept in a variable and asserted only after the globals are restored. A failed ASSERT returns
    // at once and would leave them pointing into the local body, which is gone by the next test.
    const bool found = CResourceRom::GetSize(78) == blob.size();
    Score().Reset(0, 0);
    theResourceBlock = saved;
    theResourceSize = savedSize;
    ASSERT_TRUE(found);
    EXPECT_EQ(Score().m_snapshot, blob);
}

// A score must be strictly above row 7, or above row stage - 1 in practice. A playback answers
// true without comparing, but only when the practice row exists: stage 0 is false even then, and
// stage 13 has no row.
TEST_F(ScoreTest, IsRecordScoreReadsRankingRowSevenOrThePracticeRow) {
    struct Case {
        const char* what;
        bool practice;
        i16 stage;
        u32 score;
        u8 replaying;
        bool expected;
    };
    const Case cases[] = {
        {"equal to row 7", false, 1, 1000, 0, false},
        {"above row 7", false, 1, 1001, 0, true},
        {"playback", false, 1, 0, 1, true},
        {"practice row 2, equal", true, 3, 5000, 0, false},
        {"practice row 2, above", true, 3, 5001, 0, true},
        {"practice playback", true, 3, 0, 1, true},
        {"practice stage 0", true, 0, 99999, 0, false},
        {"practice stage 0, playback", true, 0, 99999, 1, false},
        {"practice row 12", true, 13, 99999, 0, false},
    };
    SetRanking({8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000});
    theWorld.m_records.PracticeRecord(0, 2).score = 5000;
    for (const Case& c : cases) {
        theWorld.m_options.SetTo(kOptPractice, c.practice ? 1 : 0);
        theWorld.m_records.SetMode(0, c.practice ? 1 : 0);
        theWorld.m_replaying = c.replaying;
        // Set directly, because the check needs only the stage number and SetStage would also
        // clear the stage sums.
        Score().m_stage = c.stage;
        Score().m_score = c.score;
        EXPECT_EQ(Score().IsRecordScore(), c.expected) << c.what;
    }
}

TEST_F(ScoreTest, SubmitRecordFillsEveryFieldAndEntersTheRow) {
    ScratchFolder folder(ScratchFolder::kOnlySearchFolder);
    SetRanking({8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000});
    CGameWorld& w = theWorld;
    // Emptied so that the 7500 below is sure to beat it. Row 10 is 8 + 2, the best score of
    // character 2, which follows the eight ranking rows.
    w.m_records.GameRecord(0, 10).score = 0;
    w.m_records.PracticeRecord(0, 2).score = 0;
    w.m_options.SetField(kOptCharacter, 2);
    w.m_options.Set(kOptCaptureShield);
    CScoreKeeper& s = Score();
    s.m_score = 7500;
    s.m_totalDestroyed = 300;
    s.m_totalAppeared = 400;
    s.m_totalLaser = 150;
    // Wider than 16 bits on purpose: the record keeps only the low half, 0x2345.
    s.m_shouBonus = 0x12345;
    s.m_kunLevel = 12;
    s.m_stage = 7;
    s.m_snapshot = SnapshotBuilder().Build();
    w.m_lives.m_missesTotal = 3;
    w.m_level = -17;
    w.m_frameCount = 123456;
    w.m_tickCount = 654321;
    w.m_timer.SetClock(98765);
    const u8 name[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

    // Taken before the call so that the year stored in the record can be compared with it.
    const std::time_t before = std::time(nullptr);
    s.SubmitRecord(name);
    // 7500 lies between 8000 and 7000, so it enters at row 1 and pushes 7000 down to row 2.
    const ScoreRecord& r = w.m_records.GameRecord(0, 1);
    EXPECT_EQ(r.score, 7500u);
    // 300 destroyed of 400 appeared is 750 per mille. The laser rate is measured against the
    // destroyed sum, so 150 of 300 is 500.
    EXPECT_EQ(r.shotRate, 750);
    EXPECT_EQ(r.laserRate, 500);
    EXPECT_EQ(r.misses, 3);
    EXPECT_EQ(r.level, -17);
    EXPECT_EQ(r.bonusCount, 0x2345);
    EXPECT_EQ(r.bonusLevel, 12);
    EXPECT_EQ(r.character, 2);
    EXPECT_EQ(r.stage, 7);
    EXPECT_EQ(r.captureShield, 1);
    EXPECT_EQ(std::vector<u8>(r.name, r.name + 10), std::vector<u8>(name, name + 10));
    std::tm local{};
    localtime_r(&before, &local);
    // The indexes follow the order of struct tm: 4 is the month from 0 to 11, 5 the years since
    // 1900, 7 the day of the year.
    EXPECT_EQ(r.time[5], local.tm_year);
    EXPECT_GE(r.time[7], 0);
    EXPECT_LE(r.time[4], 11);
    EXPECT_EQ(r.frames, 123456u);
    EXPECT_EQ(r.ticks, 654321u);
    EXPECT_EQ(r.milliseconds, 98765u);
    // Checked with ASSERT because the next line reads through the pointer.
    ASSERT_NE(r.snapshot, nullptr);
    EXPECT_EQ(std::vector<u8>(r.snapshot.get(), r.snapshot.get() + r.snapshotSize), s.m_snapshot);
    EXPECT_NE(r.snapshot.get(), s.m_snapshot.data());       // the table's own copy
    EXPECT_EQ(w.m_records.GameRecord(0, 10).score, 7500u);  // best of character 2
    EXPECT_EQ(w.m_records.GameRecord(0, 2).score, 7000u);

    // In practice the row is the stage's.
    w.m_options.Set(kOptPractice);
    // Practice needs both the option and the mode of the record table. The row is stage - 1, so
    // stage 3 writes row 2.
    w.m_records.SetMode(0, 1);
    s.m_stage = 3;
    s.m_score = 90000;
    s.SubmitRecord(name);
    EXPECT_EQ(w.m_records.PracticeRecord(0, 2).score, 90000u);

    // Nothing during a playback.
    w.m_replaying = 1;
    // Higher than the row's 90000, so it would be entered if the playback did not stop it.
    s.m_score = 95000;
    s.SubmitRecord(name);
    EXPECT_EQ(w.m_records.PracticeRecord(0, 2).score, 90000u);
}

// AddKun raises the level up to 12 and turns into a SHOU beyond that. A SHOU first raises the
// bonus by 1 and then pays the new bonus x 1000, so a bonus of 4 pays 5000.
TEST_F(ScoreTest, MedalsBuildKunLevelsAndShouBonuses) {
    CScoreKeeper& s = Score();
    s.SetStage(1);
    s.m_gauge = 0;
    s.m_kunLevel = 11;
    s.m_shouBonus = 4;
    ScopedSpawnLog log;
    s.AddKun(50, 60);
    EXPECT_EQ(s.m_kunLevel, 12);
    EXPECT_EQ(s.m_gauge, 8);
    EXPECT_EQ(s.m_score, 0u);
    EXPECT_TRUE(log.Entries().empty());
    s.AddKun(50, 60);  // at 12: a SHOU
    EXPECT_EQ(s.m_kunLevel, 12);
    EXPECT_EQ(s.m_shouBonus, 5u);
    EXPECT_EQ(s.m_score, 5000u);
    EXPECT_EQ(s.m_stageScore, 5000u);
    // A medal taken at level 12 fills 16 here, from 8 to 24, while one that raises the level fills
    // 8. It also counts as both a KUN and a SHOU in the statistics.
    EXPECT_EQ(s.m_gauge, 24);
    EXPECT_EQ(s.m_stageStats.kun, 2);
    EXPECT_EQ(s.m_stageStats.shou, 1);
    const std::vector<SpawnEntry> popup = {{kListEffect, 38, 60, 0x4100000C, 4, 0},
                                           {kListEffect, 62, 60, 0x4100000C, 13, 0}};
    EXPECT_EQ(log.Entries(), popup);

    s.m_gauge = 30;
    s.AddShouFullGauge(0, 0);
    // The gauge ends 8 above the full mark of 160, and the 30 it held before does not add to that.
    EXPECT_EQ(s.m_gauge, 168);
    EXPECT_EQ(s.m_shouBonus, 6u);
    EXPECT_EQ(s.m_score, 11000u);

    // No record or extend check.
    SetRanking({1, 1, 1, 1, 1, 1, 1, 1});
    s.Reset(0, 999);
    s.AddShou(0, 0);
    // 999 becomes 1000 and pays 1000 x 1000. The second SHOU pays 1001000 and puts the score above
    // 2 million, yet no extend is given, because only kills check for one.
    EXPECT_EQ(s.m_score, 1000000u);
    EXPECT_EQ(s.m_nextExtend, 1000000u);
    s.AddShou(0, 0);
    EXPECT_EQ(s.m_score, 2001000u);
    EXPECT_EQ(s.m_nextExtend, 1000000u);
    EXPECT_EQ(s.m_targetRow, 7);
    EXPECT_EQ(CountIn(theWorld.m_enemyList, kCarrier), 0);

    // A loss takes 5 and stops at 0. The bonus is unsigned, so 3 - 5 would otherwise wrap to a
    // huge number.
    for (auto [before, after] : {std::pair<u32, u32>{5, 0}, {7, 2}, {3, 0}, {0, 0}, {100, 95}}) {
        s.m_shouBonus = before;
        s.LoseShouBonus();
        EXPECT_EQ(s.m_shouBonus, after) << before;
    }
}

TEST_F(ScoreTest, TheGaugeHoldsAtItsTop) {
    CScoreKeeper& s = Score();
    s.SetStage(1);
    s.m_gauge = 32760;
    s.AddKun(0, 0);
    // 32760 + 8 is one more than an i16 can hold; the gauge stops at 32767 instead of turning
    // negative.
    EXPECT_EQ(s.m_gauge, 32767);
    s.OnLaserHit(1);
    Kill(kWorth10, kGunShot);
    EXPECT_EQ(s.m_gauge, 32767);
    EXPECT_TRUE(s.IsGaugeFull());
    s.m_gauge = 159;
    EXPECT_FALSE(s.IsGaugeFull());
    // Adds 1 although the hit number is 3, and 159 + 1 is just enough: the gauge counts as full
    // from 160 on.
    s.OnLaserHit(3);
    EXPECT_TRUE(s.IsGaugeFull());
}

// A miss takes 2 KUN levels and 5 of the SHOU bonus, each stopping at 0, so 1 KUN becomes 0 and a
// bonus of 7 becomes 2. A full gauge comes in return.
TEST_F(ScoreTest, AMissCostsShouKunAndTheLaserCountsAndFillsTheGauge) {
    CScoreKeeper& s = Score();
    struct Case {
        i16 kunBefore, kunAfter;
        u32 shouBefore, shouAfter;
    };
    for (const Case c :
         {Case{5, 3, 7, 2}, Case{1, 0, 5, 0}, Case{0, 0, 0, 0}, Case{12, 10, 20, 15}}) {
        s.m_kunLevel = c.kunBefore;
        s.m_shouBonus = c.shouBefore;
        s.m_gauge = 40;
        s.m_laserKills50 = 33;
        s.m_levelUpPending = 1;
        s.OnMiss();
        EXPECT_EQ(s.m_kunLevel, c.kunAfter);
        EXPECT_EQ(s.m_shouBonus, c.shouAfter);
        EXPECT_EQ(s.m_gauge, 160);
        EXPECT_EQ(s.m_laserKills50, 0);
        EXPECT_EQ(s.m_levelUpPending, 0);
    }
}

// Unlike Reset, a continue keeps the stage and its table, so kills count again at once. The KUN
// level and bonus go to 0, not back to the 5 and 10 given to Reset.
TEST_F(ScoreTest, AContinueRestartsTheCountsButKeepsTheStageAndTheAccount) {
    CScoreKeeper& s = Score();
    s.Reset(5, 10);
    s.SetStage(4);
    s.OnEnemyAppear(0x26000001);
    Kill(0x26000001, kGunShot);
    // Both values are tried, to show that the flag is carried over and not set. It decides whether
    // the next section is appended to the file.
    s.m_resultStarted = 1;
    s.OnContinue();
    EXPECT_EQ(s.m_stage, 4);
    EXPECT_EQ(s.GetCaptureKinds(0x2600000B), 0xB003);
    EXPECT_EQ(s.m_score, 0u);
    EXPECT_EQ(s.m_kunLevel, 0);
    EXPECT_EQ(s.m_shouBonus, 0u);
    EXPECT_EQ(s.m_nextExtend, 1000000u);
    EXPECT_EQ(SumsOf(s), (Sums{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s.m_resultStarted, 1);
    s.m_resultStarted = 0;
    s.OnContinue();
    EXPECT_EQ(s.m_resultStarted, 0);
}

// While the part is above 0x200000 both numbers are halved, which keeps part x 1000 within 32
// bits: 0x200000 x 1000 is 2097152000. Low bits are lost on the way, and a small whole can reach
// 0, which then gives 0 instead of a division by zero.
TEST_F(ScoreTest, RatePerMilleHalvesLargeSums) {
    struct Case {
        u32 part, whole, expected;
    };
    const Case cases[] = {
        {5, 0, 0},                       // whole 0
        {0, 0, 0},                       //
        {3, 4, 750},                     //
        {1500, 1000, 1500},              // above 1000
        {0x200000, 0x200000, 1000},      // at the limit, no halving
        {0x200001, 0x400000, 500},       // halved once
        {0xFFFFFFFF, 0xFFFFFFFF, 1000},  // halved eleven times
        {0x400000, 1, 0},                // the halving brings whole to 0
        {0x800000, 0x3, 0},              //
        {0x800000, 0x400, 8192000},      // 0x200000 / 0x100 after two halvings
    };
    for (const Case& c : cases)
        EXPECT_EQ(RatePerMille(c.part, c.whole), c.expected) << c.part << "/" << c.whole;
}

TEST_F(ScoreTest, StageAndClearBonusesFollowTheRates) {
    ScratchFolder folder(ScratchFolder::kOnlySearchFolder);
    CScoreKeeper& s = Score();
    s.SetStage(2);
    s.m_stageDestroyed = 750;
    s.m_stageAppeared = 1000;
    s.m_stageLaser = 375;
    s.m_score = 10;
    EXPECT_EQ(s.GetStageShootRate(), 750);
    EXPECT_EQ(s.GetStageLaserRate(), 500);
    s.FinishStage();
    // Each per mille is worth 200 points at the end of a stage: 750 x 200 = 150000 and 500 x 200 =
    // 100000.
    EXPECT_EQ(s.m_score, 10u + 150000u + 100000u);
    EXPECT_EQ(s.m_stageScore, 250000u);
    EXPECT_TRUE(folder.Has("result.txt"));

    s.m_totalDestroyed = 600;
    s.m_totalAppeared = 800;
    s.m_totalLaser = 300;
    s.m_score = 0;
    s.m_stageScore = 0;
    s.m_digitsDirty = 0;
    s.AddClearBonus();
    // At the clear each per mille is worth 400, now taken from the total sums: 750 x 400 and 500 x
    // 400. The 6 lives left add 200000 each.
    EXPECT_EQ(s.m_score, 300000u + 200000u + 1200000u);
    // The clear bonus goes to the score only, so the stage score is left alone.
    EXPECT_EQ(s.m_stageScore, 0u);
    EXPECT_EQ(s.m_digitsDirty, 1);
    // A count of -1 must add nothing, not take 200000 away; only the 500000 for the rates remains.
    theWorld.m_lives.m_livesLeft = -1;
    s.m_score = 0;
    s.AddClearBonus();
    EXPECT_EQ(s.m_score, 500000u);
}

// The source cell of each shown digit sprite, from sprite 0 leftwards: the
// left and top edges (every cell is 24 square).
struct Cell {
    i32 left, top;
    bool operator==(const Cell&) const = default;
};
constexpr Cell kTrailing{0, 384};
constexpr Cell kTen{24, 384};
constexpr Cell kHundred{48, 384};
constexpr Cell kThousand{72, 384};
constexpr Cell kMan{96, 384};   // 10^4
constexpr Cell kOku{120, 384};  // 10^8
// The ten digits lie side by side in one row, 24 pixels apart, so digit 3 starts at 72.
constexpr Cell Digit(i32 d) { return {24 * d, 336}; }

// The picture shows ten times the score, with the trailing cell as the last 0. Groups of four
// digits end in the 10^4 or 10^8 glyph, and a group of zeros shows nothing. A 1 before ten,
// hundred or thousand is left out: 123 reads as thousand, 2 hundred, 3 ten, trailing.
TEST_F(ScoreTest, TheScoreShowsAsANumeralWithUnitGlyphs) {
    struct Case {
        u32 score;
        std::vector<Cell> cells;
    };
    const Case cases[] = {
        {0, {kTrailing, Digit(0)}},
        {7, {kTrailing, kTen, Digit(7)}},
        {1, {kTrailing, kTen}},
        {10010, {kTrailing, kHundred, kMan, kTen}},
        {1000, {kTrailing, kMan, Digit(1)}},
        {50000, {kTrailing, kMan, kTen, Digit(5)}},
        {200000003, {kTrailing, kTen, Digit(3), kOku, kTen, Digit(2)}},
        {123, {kTrailing, kTen, Digit(3), kHundred, Digit(2), kThousand}},
        {4294967295u, {kTrailing, kTen,     Digit(5), kHundred, Digit(9), kThousand, Digit(2),
                       kMan,      Digit(7), kTen,     Digit(6), kHundred, Digit(9),  kThousand,
                       Digit(4),  kOku,     Digit(9), kTen,     Digit(2), kHundred}},
    };
    CScoreKeeper& s = Score();
    for (const Case& c : cases) {
        s.m_score = c.score;
        // The score was set directly, which does not mark it as changed. Draw rebuilds the digits
        // when this is set and then clears it.
        s.m_digitsDirty = 1;
        s.Draw();
        EXPECT_EQ(s.m_digitsDirty, 0);
        std::vector<Cell> shown;
        for (int k = 0; k < CScoreKeeper::kDigitSprites; ++k) {
            const Sprite* d = s.m_digits[k];
            ASSERT_NE(d, nullptr);
            // Sprite 0 is the rightmost, and each following one stands 24 pixels further left.
            EXPECT_EQ(d->destX, 604 - 24 * k);
            EXPECT_EQ(d->destY, 12);
            EXPECT_EQ(d->slot, 0);
            if (!d->visible) continue;
            // The visible sprites have to form one unbroken run from sprite 0, so the sprite
            // number must match the number of cells found so far.
            EXPECT_EQ(static_cast<size_t>(k), shown.size()) << "a hidden sprite between shown ones";
            EXPECT_EQ(d->src.right, d->src.left + 23);
            EXPECT_EQ(d->src.bottom, d->src.top + 23);
            shown.push_back({d->src.left, d->src.top});
        }
        EXPECT_EQ(shown, c.cells) << c.score;
    }
}

TEST_F(ScoreTest, TheGaugeShowsItsCellAndSlidesWhenFull) {
    CScoreKeeper& s = Score();
    const Sprite* g = s.m_gaugeSprite;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->destX, 72);
    EXPECT_EQ(g->destY, 48);
    ASSERT_NE(s.m_gaugeFrame, nullptr);
    EXPECT_EQ(s.m_gaugeFrame->src.left, 144);
    EXPECT_EQ(s.m_gaugeFrame->src.right, 191);
    // Below full, the cell is gauge / 16, each 24 wide: 100 / 16 = 6 gives 144, and 159 still
    // shows the tenth cell at 216.
    for (auto [gauge, left] :
         {std::pair<i16, i32>{0, 0}, {15, 0}, {16, 24}, {100, 144}, {159, 216}}) {
        s.m_gauge = gauge;
        s.Draw();
        EXPECT_EQ(g->src.left, left) << gauge;
        EXPECT_EQ(g->src.top, 480);
        EXPECT_EQ(g->src.bottom, 503);
    }
    s.m_gauge = 160;
    std::vector<i32> slide;
    // A full gauge uses another row of cells and moves one cell per Draw, turning round at 0 and
    // at 120. Eleven draws cover both turns.
    for (int frame = 0; frame < 11; ++frame) {
        s.Draw();
        EXPECT_EQ(g->src.top, 456);
        EXPECT_EQ(g->src.right, g->src.left + 23);
        slide.push_back(g->src.left);
    }
    EXPECT_EQ(slide, (std::vector<i32>{72, 48, 24, 0, 24, 48, 72, 96, 120, 96, 72}));
}

// "result.txt": the section texts and how they reach the file.
class ResultFileTest : public ScoreTest {
  protected:
    void SetUp() override {
        ScoreTest::SetUp();
        // Made after the base setup, and anew for each test, so no test finds the result file of
        // another.
        m_folder = std::make_unique<ScratchFolder>(ScratchFolder::kOnlySearchFolder);
    }
    void TearDown() override {
        // Cleared first, so that a test that stopped early cannot leave its write fault to the
        // next one.
        player_files::ClearFaultPlan();
        m_folder.reset();
        ScoreTest::TearDown();
    }

    // A stage with distinct numbers in every line.
    static void PlayAStage() {
        CScoreKeeper& s = Score();
        s.m_stage = 2;
        // In order: kills, laser kills, captures, highest laser hit, highest rate, SHOU, KUN.
        // Writing the results adds these to the totals, except the two maxima, where the larger
        // wins: kills become 42, the laser hit max(24, 40) = 40.
        s.m_stageStats = {12, 5, 1, 24, 96, 2, 3};
        s.m_total = {30, 10, 2, 40, 50, 1, 1};
        s.m_stageScore = 123456;
        s.m_score = 2345678;
        s.m_shouBonus = 4;
        // 750 of 1000 prints as 75% and 300 of 750 as 40%. The totals below give 900 of 1200 and
        // 450 of 900, so the laser lines of the two sections differ.
        s.m_stageDestroyed = 750;
        s.m_stageAppeared = 1000;
        s.m_stageLaser = 300;
        s.m_totalDestroyed = 900;
        s.m_totalAppeared = 1200;
        s.m_totalLaser = 450;
        theWorld.m_level = 9;
        CLifeCounter& l = theWorld.m_lives;
        l.m_missesStage = 2;
        l.m_missesTotal = 4;
        l.m_continuesStage = 1;
        l.m_continuesTotal = 1;
    }

    std::unique_ptr<ScratchFolder> m_folder;
};

// Scores print ten times their value, as on the display: 123456 becomes 1234560. The SHOU bonus of
// 4 prints as 40000, its 4 x 1000 points times 10.
const std::string kStageSection =
    "---Stage2---\r\n"
    "BrokenEnemy                12\r\n"
    "BrokenEnemy(Laser)          5\r\n"
    "Capture                     1\r\n"
    "MaxLaserHit                24\r\n"
    "MaxRate                  x 96\r\n"
    "SHOU                        2\r\n"
    "KUN                         3\r\n"
    "SHOUBonus               40000\r\n"
    "Score                 1234560\r\n"
    "ShootRate                  75%\r\n"
    "ShootRate(Laser)           40%\r\n"
    "Level                       9\r\n"
    "MissCount                   2\r\n"
    "Continue                    1\r\n";

const std::string kTotalSection =
    "---Total---\r\n"
    "BrokenEnemy                42\r\n"
    "BrokenEnemy(Laser)         15\r\n"
    "Capture                     3\r\n"
    "MaxLaserHit                40\r\n"
    "MaxRate                  x 96\r\n"
    "SHOU                        3\r\n"
    "KUN                         4\r\n"
    "SHOUBonus               40000\r\n"
    "Score                23456780\r\n"
    "ShootRate                  75%\r\n"
    "ShootRate(Laser)           50%\r\n"
    "Level                       9\r\n"
    "MissCount                   4\r\n"
    "Continue                    1\r\n";

TEST_F(ResultFileTest, AStageAndATotalSectionInTheirBytes) {
    ASSERT_TRUE(m_folder->Write("result.txt", "an older play\r\n"));
    PlayAStage();
    // The first section of a play replaces the older file and sets m_resultStarted, and the total
    // is then appended to it.
    Score().WriteFinalResults(false);
    EXPECT_EQ(m_folder->Read("result.txt"), kStageSection + kTotalSection);
    EXPECT_EQ(Score().m_resultStarted, 1);
    // Writing clears the stage counts here and in the life counter once they are in the totals;
    // the total misses stay.
    EXPECT_EQ(Score().m_stageStats.kills, 0u);
    EXPECT_EQ(theWorld.m_lives.m_missesStage, 0u);
    EXPECT_EQ(theWorld.m_lives.m_continuesStage, 0u);
    EXPECT_EQ(theWorld.m_lives.m_missesTotal, 4u);

    // The total alone, in a new play.
    Score().Reset(0, 0);
    PlayAStage();
    Score().WriteFinalResults(true);
    std::string total = kTotalSection;
    // The stage section is left out, but its counts still enter the totals, so the 42 kills are
    // the same as before.
    EXPECT_EQ(m_folder->Read("result.txt"), total);
}

TEST_F(ResultFileTest, LargeUnsignedValuesPrintUnsigned) {
    CScoreKeeper& s = Score();
    // Too large for a signed 32-bit number, and ten times it is 30000000000, so the line needs a
    // 64-bit value. The SHOU bonus is multiplied by 10000 and goes further still.
    s.m_score = 3000000000u;
    s.m_shouBonus = 3000000000u;
    s.m_total.kills = 4000000000u;
    const std::string text = s.FormatSection(true);
    EXPECT_NE(text.find("BrokenEnemy              4000000000\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SHOUBonus             30000000000000\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Score              30000000000\r\n"), std::string::npos) << text;
}

TEST_F(ResultFileTest, AContinueAppendsAndANewPlayReplaces) {
    CScoreKeeper& s = Score();
    PlayAStage();
    s.WriteResults(false);
    s.OnContinue();
    // Sets the numbers again, since both the write and the continue cleared some of them.
    PlayAStage();
    s.WriteResults(false);
    EXPECT_EQ(m_folder->Read("result.txt"), kStageSection + kStageSection);

    s.Reset(0, 0);
    PlayAStage();
    s.WriteResults(false);
    EXPECT_EQ(m_folder->Read("result.txt"), kStageSection);
}

TEST_F(ResultFileTest, AFailedWriteKeepsTheOldFileAndStillClearsTheStage) {
    CScoreKeeper& s = Score();
    ASSERT_TRUE(m_folder->Write("result.txt", "an older play\r\n"));
    PlayAStage();
    player_files::FaultPlan plan;
    // Falls inside the first section, which is longer than 100 bytes, so the write breaks off half
    // way.
    plan.failAtByte = 100;
    player_files::SetFaultPlan(plan);
    s.WriteResults(false);
    EXPECT_EQ(m_folder->Read("result.txt"), "an older play\r\n");
    // The flag is set only by a write that succeeded. Otherwise the next section would be appended
    // to the older play.
    EXPECT_EQ(s.m_resultStarted, 0);
    EXPECT_EQ(s.m_stageStats.kills, 0u);
    // The stage counts move into the totals even though the write failed: 30 + 12 = 42.
    EXPECT_EQ(s.m_total.kills, 42u);
    EXPECT_EQ(theWorld.m_lives.m_missesStage, 0u);
    // A failed write must leave no partial or temporary file beside the old one.
    EXPECT_EQ(m_folder->List(), std::vector<std::string>{"result.txt"});

    // The next section is still the first of the play.
    player_files::ClearFaultPlan();
    PlayAStage();
    s.WriteResults(false);
    EXPECT_EQ(m_folder->Read("result.txt"), kStageSection);
    EXPECT_EQ(s.m_resultStarted, 1);

    // A failed append leaves what was written.
    PlayAStage();
    player_files::SetFaultPlan(plan);
    s.WriteResults(false);
    EXPECT_EQ(m_folder->Read("result.txt"), kStageSection);
}

TEST_F(ResultFileTest, APlaybackWritesNoAccount) {
    theWorld.m_replaying = 1;
    PlayAStage();
    Score().WriteFinalResults(false);
    EXPECT_FALSE(m_folder->Has("result.txt"));
    EXPECT_EQ(Score().m_resultStarted, 0);
    // A playback skips only the file; the statistics are still added up.
    EXPECT_EQ(Score().m_total.kills, 42u);
}

// The same frames with the display drawn every frame or every eighth.
u64 PlayFrames(int drawEvery) {
    MakeFreshWorld();
    theWorld.m_records.MakeDefaults();
    theWorld.m_lives.Reset(6, 100);
    CScoreKeeper& s = theWorld.m_score;
    s.Reset(2, 3);
    s.SetStage(1);
    for (int frame = 0; frame < 64; ++frame) {
        s.OnEnemyAppear(kWorth200);
        // Runs through 0 to 11, so the volleys reach the 8 hits that arm a level-up and also drop
        // back to 0.
        s.OnLaserHit(static_cast<u16>(frame % 12));
        theWorld.m_laserHits = static_cast<u32>(frame % 12);
        const TypeId killers[] = {kGunShot, kPodShot, kDetonation, kCaptureBeam, kLockOnLaser};
        // Every fifth kill is a laser kill, so the run passes through each killer's own way of
        // scoring, with level-ups and captures among them.
        s.OnEnemyDestroyed(kWorth200, killers[frame % 5], 10 * frame, 100);
        if (frame % 16 == 0) s.AddKun(0, 0);
        if (frame % drawEvery == 0) {
            s.Draw();
            theWorld.m_lives.Draw();
        }
    }
    return WorldDigest();
}

TEST_F(ScoreTest, TheDigestFollowsTheCountingButNotTheDisplay) {
    CScoreKeeper& s = Score();
    s.SetStage(1);
    const u64 before = WorldDigest();
    s.Draw();
    theWorld.m_lives.Draw();
    EXPECT_EQ(WorldDigest(), before);
    s.OnEnemyDestroyed(kWorth200, kGunShot, 0, 0);
    const u64 afterKill = WorldDigest();
    EXPECT_NE(afterKill, before);
    s.Draw();
    // The kill left the digits marked for drawing, and this Draw clears the mark. The digest is
    // unchanged, so the mark is not part of it.
    EXPECT_EQ(WorldDigest(), afterKill);
    theWorld.m_lives.OnMiss();
    EXPECT_NE(WorldDigest(), afterKill);

    // Equal digests say something only because the checks above show that a kill and a miss do
    // change the digest.
    EXPECT_EQ(PlayFrames(1), PlayFrames(8));
}

}  // namespace
