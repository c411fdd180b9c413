#include "flow/tasks/stage_controllers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "engine/platform/sprite_list.h"
#include "flow/tasks/task_family61.h"
#include "flow/tasks/task_list.h"
#include "tests/support/task_fixture.h"
#include "world/objects/object_handles.h"
#include "world/world_frame.h"

namespace {

// A spawn seen by the hook, with the update (or frame) it came in.
struct Seen {
    int update;
    u8 list;
    TypeId kind;
    i32 x;
    i32 y;
    u32 param;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << "{" << s.update << ", " << int(s.list) << ", " << std::hex << s.kind << std::dec
               << ", " << s.x << ", " << s.y << ", " << s.param << "}";
}

class ControllerTest : public TaskTest {
  protected:
    void SetUp() override {
        TaskTest::SetUp();
        m_hook = [this](u8 list, const SpawnRecord& r) {
            m_seen.push_back({m_update, list, r.typeId, r.x, r.y, r.Word()});
        };
        theSpawnHook = &m_hook;
    }
    void TearDown() override {
        theSpawnHook = nullptr;
        TaskTest::TearDown();
    }

    // One update of the task list, counted.
    void Step() {
        ++m_update;
        theWorld.m_taskList.Update();
    }
    // Updates until task died: the number of its last update (0: still alive after limit).
    int StepUntilDeath(const CGameObject* task, int limit = 5000) {
        for (int i = 0; i < limit; ++i) {
            Step();
            if (task->m_alive == 0) return m_update;
        }
        return 0;
    }
    // The spawns of a kind (0: every kind but the task under test's own record).
    std::vector<Seen> Of(TypeId kind) const {
        std::vector<Seen> found;
        for (const Seen& s : m_seen)
            if (s.kind == kind) found.push_back(s);
        return found;
    }
    // The first draw of the next update (left for it to make).
    static i32 NextDraw() { return PeekDraws(1)[0]; }

    SpawnHook m_hook;
    std::vector<Seen> m_seen;
    int m_update = 0;
};

// ---- stage 1 ----

TEST_F(ControllerTest, SegmentSpawnerReleasesTwentyThreeSegments) {
    const CSystemTask* task = AddTask(kTaskSegmentSpawner, 100, 200);
    m_seen.clear();
    EXPECT_EQ(StepUntilDeath(task), 177);
    std::vector<Seen> expected;
    for (int frame = 0; frame <= 176; frame += 8) {
        const TypeId kind = frame == 0 || frame == 176 ? 0x23000014 : 0x23000013;
        expected.push_back({frame + 1, kListEnemy, kind, 100, 200, static_cast<u32>(frame)});
    }
    EXPECT_EQ(m_seen, expected);
    EXPECT_EQ(m_seen.size(), 23u);
}

// ---- stage 2 ----

TEST_F(ControllerTest, Stage2TrainsComeEvery192FramesWithTheirLinks) {
    std::vector<WagonLink> links;
    std::vector<int> linkUpdates;
    const SpawnHook hook = [&](u8, const SpawnRecord& r) {
        if (r.typeId != kEnemyWagon) return;
        const WagonLink* link = r.Pointer<WagonLink>();
        ASSERT_NE(link, nullptr);
        links.push_back(*link);
        linkUpdates.push_back(m_update);
        m_seen.push_back({m_update, kListEnemy, r.typeId, r.x, r.y, 0});
    };
    theSpawnHook = &hook;
    const CSystemTask* task = AddTask(kTaskStage2Waves);
    for (int i = 0; i < 600; ++i) Step();
    EXPECT_NE(task->m_alive, 0);
    const std::vector<Seen> wagons = Of(kEnemyWagon);
    ASSERT_EQ(wagons.size(), 16u);  // updates 1, 193, 385 and 577
    const int trainUpdates[4] = {1, 193, 385, 577};
    const POINT places[4] = {{688, 432}, {736, 336}, {784, 240}, {832, 144}};
    // The wagons in the enemy list, in spawn order: each links to the one before.
    std::vector<u32> handles;
    for (const CGameObject* o = theWorld.m_enemyList.Head(); o != nullptr; o = o->m_next)
        if (o->m_typeId == kEnemyWagon) handles.push_back(o->Handle());
    ASSERT_EQ(handles.size(), 16u);
    for (int t = 0; t < 4; ++t) {
        for (int k = 0; k < 4; ++k) {
            const int i = 4 * t + k;
            EXPECT_EQ(wagons[i].update, trainUpdates[t]);
            EXPECT_EQ(wagons[i].x, places[k].x);
            EXPECT_EQ(wagons[i].y, places[k].y);
            EXPECT_EQ(links[i].controller, task->Handle());
            EXPECT_EQ(links[i].leader, k == 0 ? 0u : handles[i - 1]) << i;
        }
    }
}

TEST_F(ControllerTest, Stage2PicksAWaveFromTwoDraws) {
    const CSystemTask* task = AddTask(kTaskStage2Waves);
    // The four wagons of the first update draw their wobble phases first.
    const std::vector<i32> draws = PeekDraws(6);
    Step();
    EXPECT_EQ(task->m_work[1], draws[4] % 60 - 180 + 1);  // counted on at the end of the update
    EXPECT_EQ(task->m_work[2], draws[5] % 5 + 1);
}

// Each wave from its frame 0 (the test puts it there), easy (w5 = 0) and
// hard: what it spawns, on which update, and where it hands back to wave 0.
TEST_F(ControllerTest, Stage2WavesSpawnByTheirTables) {
    struct Spawned {
        int w1;
        TypeId kind;
        i32 x, y;  // kRand: 80 + rand 320 (x or y); kRandX: 240 + rand 320
        u32 param;
    };
    constexpr i32 kRand = -1000;
    constexpr i32 kRandX = -2000;
    constexpr i32 kRain = -3000;  // rand 960
    struct Case {
        i32 wave;
        i32 hard;
        std::vector<Spawned> spawns;
        int backToZero;  // the w1 at which the wave hands back
    };
    std::vector<Spawned> easy2, hard2, easy3, hard3, storm;
    for (int t = 0; t <= 240; t += 32) easy2.push_back({t, 0x24000002, 664, kRand, 0});
    for (int t = 0; t <= 192; t += 64) hard2.push_back({t, 0x2400000b, 664, kRand, 0});
    for (int t = 0; t <= 192; t += 64) easy3.push_back({t, 0x24000004, kRandX, 504, 0});
    for (int t = 0; t <= 192; t += 64) hard3.push_back({t, 0x2400000f, 664, kRand, 0});
    for (int t = 1; t <= 119; t += 2) storm.push_back({t, 0x44000002, kRain, -24, 0});
    for (int t = 128; t <= 224; t += 16) storm.push_back({t, 0x24000003, 5 * t, 5 * t - 110, 0});
    const Case cases[] = {
        {1, 0, {{0, 0x24000009, 720, -24, 14}}, 240},
        {1, 1, {{0, 0x2400000a, 664, kRand, 0}}, 240},
        {2, 0, easy2, 240},
        {2, 1, hard2, 240},
        {3, 0, easy3, 240},
        {3, 1, hard3, 240},
        {4, 0, storm, 420},
        {5, 1, storm, 420},
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        theSpawnHook = &m_hook;
        m_seen.clear();
        m_update = 0;
        CSystemTask* task = AddTask(kTaskStage2Waves, 0, 0, static_cast<u32>(c.hard));
        m_seen.clear();
        task->m_work[0] = 1;  // no train in the way
        task->m_work[2] = c.wave;
        std::vector<Seen> expected;
        std::vector<i32> fire;
        for (i32 w1 = 0; w1 <= c.backToZero; ++w1) {
            const i32 draw = NextDraw();
            Step();
            for (const Spawned& s : c.spawns) {
                if (s.w1 != w1) continue;
                const u8 list = TypeIdList(s.kind);
                const i32 x = s.x == kRand    ? 80 + draw % 320
                              : s.x == kRandX ? 240 + draw % 320
                              : s.x == kRain  ? draw % 960
                                              : s.x;
                const i32 y = s.y == kRand ? 80 + draw % 320 : s.y;
                expected.push_back({w1 + 1, list, s.kind, x, y, s.param});
            }
            fire.push_back(task->m_work[kWagonsFire]);
            EXPECT_EQ(task->m_work[2], w1 == c.backToZero ? 0 : c.wave) << w1;
        }
        EXPECT_EQ(m_seen, expected) << "wave " << c.wave << " hard " << c.hard;
        if (c.wave >= 4) {
            // The wagons hold fire from w1 = 120 to 419.
            for (i32 w1 = 0; w1 <= 420; ++w1)
                EXPECT_EQ(fire[w1], w1 >= 120 && w1 < 420 ? 0 : 1) << w1;
        }
    }
}

TEST_F(ControllerTest, Stage2EndsWhenEightyWagonsAreLost) {
    for (i32 lost : {79, 80, 95}) {
        MakeFreshWorld();
        theWorld.m_script.m_holds.Assign(0);
        trace.clear();
        theCallTrace = &trace;
        CSystemTask* task = AddTask(kTaskStage2Waves);
        EXPECT_TRUE(theWorld.m_script.m_holds.Test(kHoldStage2Waves));
        for (int i = 0; i < 10; ++i) theWorld.m_taskList.Update();
        task->m_work[kWagonsLost] = lost;  // as the wagons count themselves
        theWorld.m_taskList.Update();
        const bool ended = lost >= 80;
        EXPECT_EQ(task->m_alive == 0, ended) << lost;
        EXPECT_EQ(theWorld.m_script.m_holds.Test(kHoldStage2Waves), !ended) << lost;
        EXPECT_EQ(Sounds(),
                  ended ? std::vector<std::string>{"sound 11 5120"} : std::vector<std::string>{})
            << lost;
    }
}

// ---- banner scroll ----

TEST_F(ControllerTest, BannerScrollEntersStopsAndLeavesOnTheSignal) {
    const CSystemTask* task = AddTask(kTaskBannerScroll);
    m_seen.clear();
    for (int i = 0; i < 99; ++i) Step();
    // The row comes in at 10 pixels a frame while it rises 2 a frame for 61
    // frames to y 398, a new 96-pixel piece whenever the last one has moved
    // in far enough; each piece rides on this task.
    const std::vector<Seen> pieces = Of(kOverlayBannerPiece);
    const u32 self = task->Handle();
    const std::vector<Seen> first = {
        {1, kListOverlay, kOverlayBannerPiece, 630, 518, self},
        {10, kListOverlay, kOverlayBannerPiece, 636, 500, self},
        {20, kListOverlay, kOverlayBannerPiece, 632, 480, self},
        {29, kListOverlay, kOverlayBannerPiece, 638, 462, self},
        {39, kListOverlay, kOverlayBannerPiece, 634, 442, self},
        {49, kListOverlay, kOverlayBannerPiece, 630, 422, self},
        {58, kListOverlay, kOverlayBannerPiece, 636, 404, self},
        {68, kListOverlay, kOverlayBannerPiece, 632, 398, self},
    };
    ASSERT_GE(pieces.size(), first.size());
    EXPECT_EQ(std::vector<Seen>(pieces.begin(), pieces.begin() + 8), first);
    EXPECT_EQ(task->m_work[0], 1);
    EXPECT_EQ(task->m_work[4], 398);

    // The signal stops the row (update 100) for 120 frames...
    theWorld.m_progress.Set(kProgStageSignal);
    m_seen.clear();
    Step();
    EXPECT_EQ(task->m_work[0], 2);
    EXPECT_EQ(task->m_work[2], 0);
    for (int i = 0; i < 119; ++i) Step();
    EXPECT_TRUE(m_seen.empty());
    // ...then it runs out to the right at 36 a frame, pieces filling in from
    // the left edge.
    for (int i = 0; i < 9; ++i) Step();
    EXPECT_EQ(task->m_work[0], 3);
    std::vector<Seen> leaving;
    for (const auto& [update, x] : std::vector<std::pair<int, i32>>{
             {220, 36}, {221, -24}, {222, -84}, {225, -72}, {228, -60}})
        leaving.push_back({update, kListOverlay, kOverlayBannerPiece, x, 398, self});
    EXPECT_EQ(m_seen, leaving);

    // The end: 120 frames after the signal has been cleared.
    for (int i = 0; i < 11; ++i) Step();  // to update 239
    theWorld.m_progress.Clear(kProgStageSignal);
    Step();
    EXPECT_EQ(task->m_work[0], 4);
    EXPECT_EQ(StepUntilDeath(task), 360);
}

// ---- line wipe and tile reveal ----

// The index of the (r + 1)-th line still unset.
int NthUnset(const std::vector<bool>& set, i32 r) {
    for (std::size_t i = 0; i < set.size(); ++i) {
        if (set[i]) continue;
        if (r-- == 0) return static_cast<int>(i);
    }
    return -1;
}

TEST_F(ControllerTest, LineWipeFillsEachLineOnceAndRedrawsThemAll) {
    ASSERT_TRUE(theWorld.m_screen.InitWindowed(nullptr));
    CSurface& back = *theWorld.m_screen.BackBuffer();
    const CSystemTask* task = AddTask(kTaskLineWipe, 0, 100, 7);
    std::vector<bool> filled(80, false);
    for (int n = 1; n <= 80; ++n) {
        const int line = NthUnset(filled, NextDraw() % (81 - n));
        ASSERT_GE(line, 0);
        filled[line] = true;
        std::fill(back.pixels.begin(), back.pixels.end(), u8{0});  // each frame starts afresh
        Step();
        EXPECT_EQ(task->m_alive != 0, n < 80) << n;
        for (int y = 99; y <= 180; ++y) {
            const bool inBand = y >= 100 && y < 180 && filled[y - 100];
            const u8* row = back.Row(y);
            const bool all =
                std::all_of(row, row + 640, [&](u8 p) { return p == (inBand ? 7 : 0); });
            EXPECT_TRUE(all) << "update " << n << " row " << y;
        }
    }
    theWorld.m_screen.Shutdown();
}

TEST_F(ControllerTest, TileRevealShowsEachLineOnce) {
    const CSystemTask* task = AddTask(kTaskTileReveal);
    m_seen.clear();
    std::vector<bool> shown(64, false);
    std::vector<Seen> expected;
    for (int n = 1; n <= 64; ++n) {
        const int line = NthUnset(shown, NextDraw() % (65 - n));
        shown[line] = true;
        expected.push_back({n, kListOverlay, kOverlayRevealLine, 0, line, 0});
        Step();
        EXPECT_EQ(task->m_alive != 0, n < 64) << n;
    }
    EXPECT_EQ(m_seen, expected);
}

// ---- stage 4 ----

class Stage4Test : public ControllerTest {
  protected:
    // Runs the timetable in whole world frames until it ends. Every enemy it
    // releases stays on the field for linger frames (0: it ends on its first
    // update, as a fast player would have it), whatever its own routine.
    int Run(u32 character, int linger, int limit = 20000) {
        theWorld.m_options.SetField(kOptCharacter, character);
        const CSystemTask* task = AddTask(kTaskStage4Timeline);
        m_seen.clear();
        EXPECT_TRUE(theWorld.m_script.m_holds.Test(kHoldStage4Timeline));
        for (int frame = 1; frame <= limit; ++frame) {
            m_update = frame;
            UpdateWorld();
            for (CGameObject* o = theWorld.m_enemyList.Head(); o != nullptr; o = o->m_next) {
                if (o->m_update == &CGameObject::UpdateCountdown) continue;
                if (linger > 0) {
                    o->m_update = &CGameObject::UpdateCountdown;
                    o->m_work[0] = linger;
                } else {
                    o->m_update = &CGameObject::EndAtOnce;
                }
            }
            if (task->m_alive == 0) {
                m_endWork = task->m_work[0];
                return frame;
            }
        }
        return 0;
    }
    // The spawns other than the random ones of the wave generators and the
    // column spawners (kinds 0x26000001, 0x26000007, 0x2600000a), which only
    // have their frames checked, and the second and third warning markers
    // that each marker adds itself.
    std::vector<Seen> Timed() const {
        std::vector<Seen> found;
        for (const Seen& s : m_seen) {
            if (s.kind == 0x26000001 || s.kind == 0x26000007 || s.kind == 0x2600000a) continue;
            if (s.kind == kOverlayWarning && (s.param == 1 || s.param == 2)) continue;
            found.push_back(s);
        }
        return found;
    }
    std::vector<int> FramesOf(TypeId kind) const {
        std::vector<int> frames;
        for (const Seen& s : m_seen) {
            if (s.kind != kind) continue;
            frames.push_back(s.update);
            EXPECT_EQ(s.x == 664 || kind == 0x2600000a, true);
            EXPECT_GE(s.y, 60);
            EXPECT_LE(s.y, 419);
        }
        return frames;
    }

    i32 m_endWork = 0;
};

Seen At(int frame, TypeId kind, i32 x, i32 y, u32 param = 0) {
    return {frame, static_cast<u8>(TypeIdList(kind)), kind, x, y, param};
}

// A fast player: each enemy gone the frame after it came. A group's last
// enemy is freed two frames after its spawn, when the mark lets the next
// group start on the frame after; the column spawners leave the field empty
// between their enemies, so group 12 starts at once and group 13 with it.
TEST_F(Stage4Test, AFastPlayerGetsEveryGroupAndTheItems) {
    const int end = Run(0, 0);
    EXPECT_EQ(end, 1178);
    EXPECT_FALSE(theWorld.m_script.m_holds.Test(kHoldStage4Timeline));
    std::vector<Seen> expected = {
        At(1, 0x61000001, 7, 12, 0x26000001),
        At(92, 0x5100000a, 24, 240),
        At(152, 0x26000002, -24, 240),
        At(155, 0x5100000a, 600, 24),
        At(155, 0x5100000a, 600, 456, 0xFFFFFFFFu),
    };
    const i32 ys3[8] = {-125, 596, -120, 598, -118, 602, -122, 600};
    for (int k = 0; k < 8; ++k) expected.push_back(At(215 + 10 * k, 0x26000003, 600, ys3[k]));
    expected.push_back(At(288, 0x5100000a, 400, 24));
    expected.push_back(At(288, 0x5100000a, 400, 456, 0xFFFFFFFFu));
    const i32 ys4[8] = {-117, 604, -120, 600, -116, 599, -125, 595};
    for (int k = 0; k < 8; ++k) expected.push_back(At(348 + 10 * k, 0x26000003, 400, ys4[k]));
    expected.push_back(At(428, 0x2600000f, 400, -80, 1));
    expected.push_back(At(438, 0x2600000f, 400, 560, 1));
    expected.push_back(At(501, 0x26000004, 664, 120));
    expected.push_back(At(501, 0x26000004, 664, 360));
    expected.push_back(At(564, 0x26000005, 0, 0));
    expected.push_back(At(627, 0x26000006, 0, 0));
    expected.push_back(At(690, 0x61000001, 15, 8, 0x26000007));
    expected.push_back(At(865, 0x26000008, 664, 240));
    for (i32 y : {60, 180, 300, 420}) expected.push_back(At(928, 0x26000009, 664, y));
    expected.push_back(At(991, 0x66000002, 0, 0, 8));
    expected.push_back(At(1052, 0x66000002, 0, 0, 8));
    expected.push_back(At(1113, 0x2600000b, 664, 240));
    expected.push_back(At(1116, 0x5100000a, 616, 400));
    expected.push_back(At(1176, 0x2600000c, 0, 0, 8));
    for (i32 y : {60, 120, 180, 240, 300, 360, 420, 420})
        expected.push_back(At(1178, 0x32000005, 664, y));
    EXPECT_EQ(Timed(), expected);

    std::vector<int> leads, waves, columns;
    for (int k = 0; k < 12; ++k) leads.push_back(1 + 8 * k);
    for (int k = 0; k < 8; ++k) waves.push_back(690 + 16 * k);
    for (int k = 0; k < 8; ++k) columns.push_back(991 + 16 * k);
    for (int k = 0; k < 8; ++k) columns.push_back(1052 + 16 * k);
    std::sort(columns.begin(), columns.end());
    EXPECT_EQ(FramesOf(0x26000001), leads);
    EXPECT_EQ(FramesOf(0x26000007), waves);
    EXPECT_EQ(FramesOf(0x2600000a), columns);
}

TEST_F(Stage4Test, ASlowLastCharacterStopsAtAWaitMarkWithoutItems) {
    // Enemies that stay 300 frames and are freed 302 frames after they came:
    // group 1's last (frame 89) is freed at 391, w0 390 earns back 270;
    // group 2 (from 392, its enemy at 452) ends at 754 with w0 483, back to
    // 213; group 3 (from 755, its last enemy at 885) reaches its mark at
    // 1187 with w0 646, beyond the budget of 600: the timetable ends there.
    const int end = Run(3, 300);
    EXPECT_EQ(end, 1187);
    EXPECT_FALSE(theWorld.m_script.m_holds.Test(kHoldStage4Timeline));
    EXPECT_TRUE(Of(0x32000005).empty());
    EXPECT_EQ(Of(0x26000003).size(), 8u);  // group 3 ran
    for (const Seen& s : Of(0x26000003)) EXPECT_EQ(s.x, 600) << "group 4 must not start";
    EXPECT_EQ(m_endWork, 646);
}

TEST_F(Stage4Test, ASlowFirstCharacterKeepsEveryGroupWithinItsBudget) {
    const int end = Run(0, 300);
    ASSERT_GT(end, 0);
    EXPECT_FALSE(theWorld.m_script.m_holds.Test(kHoldStage4Timeline));
    EXPECT_EQ(Of(0x2600000c).size(), 1u);  // group 14 ran
    EXPECT_EQ(Of(0x32000005).size(), 8u);
    EXPECT_LT(m_endWork, 2400);
}

// ---- column spawner ----

TEST_F(ControllerTest, ColumnSpawnerPlacesItsColumns) {
    struct Case {
        u32 param;
        std::vector<i32> xs;
    };
    const Case cases[] = {
        {8, {576, 512, 448, 384, 320, 256, 192, 128}},
        {1, {128}},
        {0, {64}},  // ends once its count is not above 0
        {0xFFFFFFFDu, {-128}},
    };
    for (const Case& c : cases) {
        m_seen.clear();
        m_update = 0;
        const CSystemTask* task = AddTask(kTaskColumnSpawner, 0, 0, c.param);
        m_seen.clear();
        std::vector<Seen> expected;
        int n = 0;
        while (task->m_alive != 0 && n < 1000) {
            const i32 draw = NextDraw();
            Step();
            ++n;
            if ((n - 1) % 16 == 0)
                expected.push_back(At(n, kEnemyColumn, c.xs[expected.size()], 60 + draw % 360));
        }
        EXPECT_EQ(n, 1 + 16 * (static_cast<int>(c.xs.size()) - 1)) << c.param;
        EXPECT_EQ(m_seen, expected) << c.param;
    }
}

// ---- shadows, sparks, trail ----

// Gives an object's sprite a place and a slot, shown or not.
void ShowSprite(CGameObject* o, i32 x, i32 y, i32 slot, bool visible) {
    o->m_sprite->destX = x;
    o->m_sprite->destY = y;
    o->m_sprite->slot = slot;
    o->m_sprite->visible = visible ? 1 : 0;
}

TEST_F(ControllerTest, ShadowsFallUnderTheShipAndTheEnemies) {
    CGameWorld& w = theWorld;
    ShowSprite(w.m_playerList.Add(MakeSpawnRecord(0, 0, 0x0f000001)), 100, 200, 0, true);
    ShowSprite(w.m_playerList.Add(MakeSpawnRecord(0, 0, 0x0f000002)), 300, 200, 3,
               true);  // another slot: no shadow
    ShowSprite(w.m_enemyList.Add(MakeSpawnRecord(0, 0, 0x2f000001)), 50, 60, 5, true);
    ShowSprite(w.m_enemyList.Add(MakeSpawnRecord(0, 0, 0x2f000002)), 70, 80, 5,
               false);  // hidden
    w.m_progress.Set(kProgUntouchable);
    const CSystemTask* task = AddTask(kTaskShadows);
    m_seen.clear();
    Step();
    EXPECT_EQ(m_seen, (std::vector<Seen>{At(1, kEffectHeldPiece, 123, 672),
                                         At(1, kEffectHeldPiece, 73, 102)}));
    for (int i = 0; i < 50; ++i) Step();
    EXPECT_EQ(task->m_work[0], 160);  // down by 8 a frame to 160
    m_seen.clear();
    w.m_progress.Clear(kProgUntouchable);
    Step();
    EXPECT_EQ(task->m_alive, 0);
    EXPECT_EQ(m_seen, (std::vector<Seen>{At(52, kEffectHeldPiece, 123, 360),
                                         At(52, kEffectHeldPiece, 73, 102)}));
}

TEST_F(ControllerTest, SparksComeTwiceIn64FramesAroundTheShip) {
    theWorld.m_playerX = 300;
    theWorld.m_playerY = 250;
    theWorld.m_progress.Set(kProgFlagRise);
    AddTask(kTaskSparkSpawner);
    m_seen.clear();
    std::vector<Seen> expected;
    for (int n = 1; n <= 130; ++n) {
        const std::vector<i32> d = PeekDraws(3);
        const u64 draws = theRandomDraws;
        Step();
        if (n % 64 == 47 || n % 64 == 63) {
            expected.push_back(At(n, kEffectFlagRiser, 300 - d[2] % 24, 250 - d[1] % 24,
                                  static_cast<u32>(d[0] % 16 + 8)));
            EXPECT_EQ(theRandomDraws, draws + 3);
        } else {
            EXPECT_EQ(theRandomDraws, draws);
        }
    }
    EXPECT_EQ(m_seen, expected);
    EXPECT_EQ(expected.size(), 4u);  // updates 47, 63, 111, 127
}

TEST_F(ControllerTest, ShipTrailFollowsTheShipEveryOtherFrame) {
    CGameWorld& w = theWorld;
    ShowSprite(w.m_playerList.Add(MakeSpawnRecord(0, 0, 0x0f000001)), 10, 20, 0, true);
    w.m_playerX = 320;
    w.m_playerY = 240;
    const CSystemTask* task = AddTask(kTaskShipTrail);
    m_seen.clear();
    for (int i = 0; i < 6; ++i) Step();
    EXPECT_EQ(m_seen, (std::vector<Seen>{At(2, kEffectShipBlink, 320, 240),
                                         At(4, kEffectShipBlink, 320, 240),
                                         At(6, kEffectShipBlink, 320, 240)}));
    EXPECT_NE(task->m_alive, 0);
}

TEST_F(ControllerTest, BitWatchersEndAtTheFirstUpdateThatFindsTheirBitClear) {
    struct Case {
        TypeId kind;
        u32 bit;
    };
    const Case cases[] = {
        {kTaskShadows, kProgUntouchable},
        {kTaskSparkSpawner, kProgFlagRise},
        {kTaskPlaneDriver, kProgStageHold},
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        const CSystemTask* unset = AddTask(c.kind);
        EXPECT_EQ(UpdatesUntilDeath(unset), 1) << std::hex << c.kind;
        theWorld.m_progress.Set(c.bit);
        const CSystemTask* task = AddTask(c.kind);
        for (int i = 0; i < 20; ++i) theWorld.m_taskList.Update();
        EXPECT_NE(task->m_alive, 0);
        theWorld.m_progress.Clear(c.bit);
        EXPECT_EQ(UpdatesUntilDeath(task), 1) << std::hex << c.kind;
    }
}

// ---- formation parents ----

TEST_F(ControllerTest, FormationParentSpawnsTwentyChildrenAndEndsByTheirCounts) {
    CSystemTask* task = AddTask(kTaskFormationParent, 500, 200, 3);
    m_seen.clear();
    for (int i = 0; i < 200; ++i) Step();
    std::vector<Seen> expected;
    for (int k = 1; k <= 20; ++k)
        expected.push_back(At(8 * k, kEnemyFormationChild, 500, 200, task->Handle()));
    EXPECT_EQ(m_seen, expected);

    struct Case {
        i32 inField;  // w2
        i32 gone;     // w4
        bool ends;
    };
    const Case cases[] = {{1, 19, false}, {0, 19, true}, {5, 20, true}, {5, 25, true}};
    for (const Case& c : cases) {
        task->m_work[2] = c.inField;
        task->m_work[4] = c.gone;
        Step();
        EXPECT_EQ(task->m_alive == 0, c.ends) << c.inField << " " << c.gone;
        task->m_alive = 1;
    }
}

TEST_F(ControllerTest, RingFormationDrivesItsEightChildren) {
    CSystemTask* task = AddTask(kTaskRingFormation, 100, 240, 3);
    m_seen.clear();
    Step();
    std::vector<Seen> children;
    for (i32 i = 0; i < 8; ++i) children.push_back(At(1, kEnemyRingChild, i, 0, task->Handle()));
    EXPECT_EQ(m_seen, children);
    for (int i = 0; i < 100; ++i) Step();
    EXPECT_EQ(task->m_x, 300);
    EXPECT_EQ(task->m_y, 540);
    EXPECT_EQ(task->m_work[1], 18000);
    Step();  // w0 101: back left by (101 - 90) / 4
    EXPECT_EQ(task->m_x, 298);
    EXPECT_EQ(task->m_work[1], 0);
    task->m_work[2] = 257;  // the children's words
    Step();
    EXPECT_EQ(task->m_work[3], 1);
    task->m_work[3] = 2;
    Step();
    EXPECT_EQ(task->m_alive, 0);

    // Upwards the angle turns the other way; it ends once it has left at the left.
    MakeFreshWorld();
    CSystemTask* up = AddTask(kTaskRingFormation, 100, 240, static_cast<u32>(-2));
    for (int i = 0; i < 101; ++i) theWorld.m_taskList.Update();
    EXPECT_EQ(up->m_y, 40);
    EXPECT_EQ(up->m_work[1], -18000);
    int n = 0;
    while (up->m_alive != 0 && n < 1000) {
        theWorld.m_taskList.Update();
        ++n;
    }
    EXPECT_LE(up->m_x, -48);
}

TEST_F(ControllerTest, GridFormationDrivesItsThirtyFiveChildren) {
    CSystemTask* task = AddTask(kTaskGridFormation, 600, 100);
    m_seen.clear();
    Step();
    std::vector<Seen> children;
    for (i32 column = 0; column < 5; ++column)
        for (i32 row = 0; row < 7; ++row)
            children.push_back(At(1, kEnemyGridChild, column, row, task->Handle()));
    EXPECT_EQ(m_seen, children);
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_EQ(task->m_x, 360);
    for (int i = 0; i < 149; ++i) Step();
    EXPECT_EQ(task->m_work[1], 5960);
    EXPECT_EQ(task->m_x, 360);
    task->m_work[2] = 513;
    Step();
    EXPECT_EQ(task->m_work[3], 1);
    const int end = StepUntilDeath(task);
    EXPECT_GE(task->m_x, 665);
    EXPECT_GT(end, 0);

    MakeFreshWorld();
    CSystemTask* cut = AddTask(kTaskGridFormation, 600, 100);
    theWorld.m_taskList.Update();
    cut->m_work[3] = 2;
    EXPECT_EQ(UpdatesUntilDeath(cut), 1);
}

// ---- music bar sync ----

TEST_F(ControllerTest, BarSyncCutsTheSongAtTheNextBar) {
    struct Case {
        u32 start;
        std::vector<u32> positions;  // one update each
        int endsAt;                  // 0: still running
    };
    const Case cases[] = {
        {6 * 768, {5 * 768, 6 * 768, 7 * 768 + 767, 8 * 768}, 4},
        {8 * 768, {8 * 768, 8 * 768 + 500, 9 * 768, 12 * 768}, 4},  // its own bar does not count
        {0, {0, 767, 3 * 768}, 0},
        {4 * 768, {0}, 1},  // the position went back to the song's start
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        SetStageDevices(&devices);
        devices.playToEnd = 0;
        devices.position = c.start;
        const CSystemTask* task = AddTask(kTaskMusicBarSync);
        EXPECT_EQ(task->m_work[0], static_cast<i32>(c.start / 768));
        int ended = 0;
        for (std::size_t i = 0; i < c.positions.size() && ended == 0; ++i) {
            devices.position = c.positions[i];
            theWorld.m_taskList.Update();
            if (task->m_alive == 0) ended = static_cast<int>(i) + 1;
        }
        EXPECT_EQ(ended, c.endsAt) << c.start;
        EXPECT_EQ(devices.playToEnd, c.endsAt != 0 ? 1 : 0) << c.start;
    }
}

// ---- star field, plane driver ----

TEST_F(ControllerTest, StarFieldSeederAddsItsLayersOnceAndEnds) {
    const CSystemTask* task = AddTask(kTaskStarFieldSeeder);
    m_seen.clear();
    Step();
    EXPECT_NE(task->m_alive, 0);
    std::vector<Seen> expected;
    const std::pair<i32, i32> layers[4] = {{0, 319}, {0, 95}, {64, 159}, {50, 309}};
    for (i32 layer = 0; layer < 4; ++layer)
        for (i32 y = layers[layer].first; y <= layers[layer].second; ++y)
            expected.push_back(At(1, kEffectTimedAccelerator, layer, y));
    EXPECT_EQ(expected.size(), 772u);
    EXPECT_EQ(m_seen, expected);
    Step();
    EXPECT_EQ(task->m_alive, 0);
    EXPECT_EQ(m_seen.size(), 772u);
}

TEST_F(ControllerTest, PlaneDriverMorphsTheTwoGroupsInA90FrameLoop) {
    for (CParticleEmitter& e : theWorld.m_emitters.m_emitters) e.m_active = 1;
    theWorld.m_progress.Set(kProgStageHold);
    const CSystemTask* task = AddTask(kTaskPlaneDriver);
    struct Morph {
        int update;
        int first;  // emitter 0 or 6: the group of six
        i32 y, vy, visible, frames;
        bool operator==(const Morph&) const = default;
    };
    std::vector<Morph> morphs;
    for (int n = 1; n <= 320; ++n) {
        for (CParticleEmitter& e : theWorld.m_emitters.m_emitters) e.m_morphFramesLeft = -1;
        Step();
        for (int first : {0, 6}) {
            const CParticleEmitter& e = theWorld.m_emitters.m_emitters[first];
            if (e.m_morphFramesLeft == -1) continue;
            morphs.push_back({n, first, e.m_morphDelta[1], e.m_morphDelta[4], e.m_morphDelta[19],
                              e.m_morphFramesLeft});
            for (int i = first; i < first + 6; ++i) {
                const CParticleEmitter& g = theWorld.m_emitters.m_emitters[i];
                EXPECT_EQ(g.m_morphFramesLeft, e.m_morphFramesLeft);
                EXPECT_EQ(g.m_trackFlags, 4096u);
                for (int p = 0; p < EmitterParams::kCount; ++p)
                    EXPECT_EQ(g.m_morphDelta[p], p == 1    ? e.m_morphDelta[1]
                                                 : p == 4  ? e.m_morphDelta[4]
                                                 : p == 19 ? 1
                                                           : 0);
            }
            EXPECT_EQ(theWorld.m_emitters.m_emitters[first == 0 ? 6 : 0].m_morphFramesLeft, -1);
        }
    }
    // w0 runs 0..139 and then loops 50..139: the jumps back at 89 and 134,
    // the drift at 90 and 135, every 90 frames.
    std::vector<Morph> expected;
    for (int base : {0, 90, 180}) {
        expected.push_back({90 + base, 0, 34176, 356, 1, 1});
        expected.push_back({91 + base, 0, -384, -4, 1, 135});
        expected.push_back({135 + base, 6, 34176, 356, 1, 1});
        expected.push_back({136 + base, 6, -384, -4, 1, 135});
    }
    std::sort(expected.begin(), expected.end(),
              [](const Morph& a, const Morph& b) { return a.update < b.update; });
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [](const Morph& m) { return m.update > 320; }),
                   expected.end());
    EXPECT_EQ(morphs, expected);
    EXPECT_NE(task->m_alive, 0);
}

// A controller freed while its children still refer to it resolves to none.
TEST_F(ControllerTest, AFreedControllerResolvesToNone) {
    CSystemTask* task = AddTask(kTaskFormationParent, 0, 0);
    const u32 handle = task->Handle();
    EXPECT_EQ(ResolveObject(handle), task);
    task->m_work[4] = 20;
    theWorld.m_taskList.Update();
    theWorld.m_taskList.Update();
    EXPECT_EQ(ResolveObject(handle), nullptr);
}

}  // namespace
