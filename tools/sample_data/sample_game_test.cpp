// The game on the sample set, in process on the headless host: each stage's
// practice run, the extra stages and the special runs with a scripted player
// reach their end within their frame budget, every kind the run's scripts
// and their parents spawn appears, the bosses are destroyed, and every cell
// drawn lies inside its picture; the kinds' table cells fit the stage
// sheets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "enemies/stage1/enemy_family23.h"
#include "enemies/stage2/enemy_family24.h"
#include "enemies/stage3/enemy_family25.h"
#include "enemies/stage4/enemy_family26.h"
#include "enemies/stage5/enemy_family27.h"
#include "enemies/stage6/enemy_family28.h"
#include "enemies/stage7/enemy_family29.h"
#include "engine/app/game_world.h"
#include "engine/data/data_file.h"
#include "engine/data/picture_file.h"
#include "engine/platform/picture_paths.h"
#include "flow/modes/game_mode.h"
#include "flow/tasks/front_end_scenes.h"
#include "flow/tasks/stage_controllers.h"
#include "tests/support/game_mode_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tools/sample_data/sample_data.h"
#include "tools/sample_data/sample_pilot.h"
#include "world/objects/call_trace.h"

namespace {

using fixtures::GameModeRig;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The bosses that break up on their own rule once beaten, not through the
// kill path, and otherwise only leave across the top or left edge: gone from
// the enemy list while inside the field means beaten.
constexpr TypeId kBreaksUpWhenBeaten[] = {0x2700000f, 0x2a00000a};
constexpr TypeId kFinalBoss = 0x2a000001;
// Bosses that go down with another kind: the rolling boss with its second
// wheel, the splitting boss with the copy that carries on as the boss.
constexpr std::pair<TypeId, TypeId> kGoesDownWith[] = {{0x2c000002, 0x2c000001},
                                                       {0x28000015, 0x28000014}};

// What a run saw: every TypeId of the enemy and task lists after some
// logic frame, the enemies destroyed (the score keeper told of them through
// the kill path, or beaten by their own rule), the lives lost, and every
// sprite drawn outside its picture.
struct Sightings {
    std::set<TypeId> kinds;
    std::set<TypeId> destroyed;
    std::set<TypeId> present;  // enemy kinds after the last frame
    int livesLost = 0;
    i64 lastMisses = -1;
    std::vector<std::string> trace;

    Sightings() { theCallTrace = &trace; }
    ~Sightings() { theCallTrace = nullptr; }
    Sightings(const Sightings&) = delete;
    Sightings& operator=(const Sightings&) = delete;

    void Look() {
        constexpr char kKill[] = "score.OnEnemyDestroyed ";
        for (const std::string& call : trace)
            if (call.rfind(kKill, 0) == 0)
                destroyed.insert(
                    static_cast<TypeId>(std::stoul(call.substr(sizeof kKill - 1, 8), nullptr, 16)));
        trace.clear();
        std::set<TypeId> now;
        for (const CGameObject* o = theWorld.m_enemyList.Head(); o != nullptr; o = o->m_next) {
            kinds.insert(o->m_typeId);
            if (o->m_x > -100 && o->m_y > -100) now.insert(o->m_typeId);
        }
        for (const TypeId kind : kBreaksUpWhenBeaten)
            if (present.count(kind) && !now.count(kind) && !KindIn(kind)) destroyed.insert(kind);
        if (theWorld.m_progress.Test(kProgFinalBossBeaten)) destroyed.insert(kFinalBoss);
        for (const auto& [part, boss] : kGoesDownWith)
            if (destroyed.count(part)) destroyed.insert(boss);
        present = now;
        for (const CGameObject* o = theWorld.m_taskList.Head(); o != nullptr; o = o->m_next)
            kinds.insert(o->m_typeId);
        const i64 misses = theWorld.m_lives.GetMisses();
        if (lastMisses >= 0 && misses > lastMisses) {
            livesLost += static_cast<int>(misses - lastMisses);
        }
        lastMisses = misses;
    }
    static bool KindIn(TypeId kind) {
        for (const CGameObject* o = theWorld.m_enemyList.Head(); o != nullptr; o = o->m_next)
            if (o->m_typeId == kind) return true;
        return false;
    }
    // Every visible sprite of the object lists must lie wholly inside the
    // picture of its slot (a blit that does not draws nothing).
    void CheckCells() {
        CGameWorld& w = theWorld;
        const CObjectList* lists[] = {&w.m_playerList,    &w.m_playerShotList, &w.m_enemyList,
                                      &w.m_enemyShotList, &w.m_effectList,     &w.m_overlayList,
                                      &w.m_taskList};
        int index = 0;
        for (const CObjectList* list : lists)
            for (const Sprite* s = (++index, list->Sprites().First()); s != list->Sprites().m_tail;
                 s = s->next) {
                if (s->visible == 0 || s->src.right <= s->src.left || s->src.bottom <= s->src.top)
                    continue;
                const CSurface* slot = w.m_screen.Slot(s->slot);
                if (slot != nullptr && slot->Holds(s->src)) continue;
                char text[96];
                std::snprintf(text, sizeof text, "list %d slot %d (picture %u) cell %d,%d-%d,%d",
                              index, s->slot, w.m_screen.SlotPictureId(s->slot), s->src.left,
                              s->src.top, s->src.right, s->src.bottom);
                outside.insert(text);
            }
    }
    std::set<std::string> outside;

    static std::string Missing(const std::vector<TypeId>& wanted, const std::set<TypeId>& in) {
        std::string text;
        char word[16];
        for (const TypeId kind : wanted)
            if (!in.count(kind)) {
                std::snprintf(word, sizeof word, " %08x", kind);
                text += word;
            }
        return text;
    }
};

struct StageRun {
    const char* name;
    u32 selection;             // the practice choice: stage index, sub-option << 16
    i16 sequence;              // the script sequence it starts
    std::vector<u16> scripts;  // its stage scripts
    int budget;                // logic frames within which the run ends
    // Kinds their parents make, which must appear as well.
    std::vector<TypeId> children;
    // The bosses, which the scripted player must destroy.
    std::vector<TypeId> bosses;
};

void PrintTo(const StageRun& run, std::ostream* out) { *out << run.name; }

class SamplePracticeRun : public ::testing::TestWithParam<StageRun> {};

TEST_P(SamplePracticeRun, ReachesItsEndWithEveryKindSeenAndTheBossesDestroyed) {
    const StageRun& stage = GetParam();
    if (kSanitized && stage.selection != 0)
        GTEST_SKIP() << "long runs are left to the normal build";
    auto rig = sample_data::MakeSampleRig();
    CGameWorld& w = theWorld;
    w.m_options.Set(kOptPractice);
    w.m_selection = stage.selection;
    Sightings seen;
    rig->Frame().m_onLogicFrame = [&seen] {
        seen.Look();
        seen.CheckCells();
    };
    sample_data::FollowNameEntry(*rig);
    sample_data::ScriptPilot(*rig, stage.budget + 60);
    ASSERT_TRUE(rig->Enter(kModeGame));
    // The stage fades in from the black the game mode starts with.
    const int fadeFrames = rig->Run(40);
    EXPECT_EQ(w.m_screen.FadeLevel(), 0) << "still faded after " << fadeFrames << " frames";
    const int frames = fadeFrames + rig->Run(stage.budget - fadeFrames);
    const bool ended = rig->Ended();
    rig->Leave();
    std::printf("[ %s ] %d frames, %d lives lost; seen:", stage.name, frames, seen.livesLost);
    for (const TypeId kind : seen.kinds) std::printf(" %08x", kind);
    std::printf("; destroyed:");
    for (const TypeId kind : seen.destroyed) std::printf(" %08x", kind);
    std::printf("\n");
    EXPECT_TRUE(ended) << "the run did not end within " << stage.budget << " frames";
    EXPECT_EQ(w.m_script.Sequence(), stage.sequence);
    for (const u16 script : stage.scripts) {
        const std::vector<TypeId> own = sample_data::StageScriptKinds(script);
        EXPECT_FALSE(own.empty()) << "script " << script;
        EXPECT_EQ(Sightings::Missing(own, seen.kinds), "")
            << "kinds of script " << script << " that never appeared";
    }
    EXPECT_EQ(Sightings::Missing(stage.children, seen.kinds), "")
        << "kinds of parents that never appeared";
    EXPECT_EQ(Sightings::Missing(stage.bosses, seen.destroyed), "") << "bosses not destroyed";
    for (const std::string& cell : seen.outside) ADD_FAILURE() << "outside its picture: " << cell;
}

constexpr u32 kSpecial = 8;  // the stage index of the special runs
constexpr u32 Sub(u32 subOption) { return subOption << 16; }

// clang-format off
const StageRun kStageRuns[] = {
    {"stage1", 0, 11, {46}, 14000, {0x23000006, 0x23000009, 0x2300000c, 0x23000013, 0x23000014,
                                   0x23000016, 0x23000017, 0x23000018}, {0x23000015}},
    {"stage2", 1, 15, {47}, 17000, {0x24000003, 0x24000004, 0x24000011}, {}},
    {"stage3", 2, 19, {48}, 20000, {0x2500000a}, {0x25000009}},
    {"stage4", 3, 23, {49}, 11000, {0x26000001, 0x26000002, 0x26000003, 0x26000004, 0x26000005,
                                   0x26000006, 0x26000007, 0x26000008, 0x26000009, 0x2600000a,
                                   0x2600000b, 0x2600000c, 0x26000018, kTaskColumnSpawner}, {}},
    // The item carrier 0x2700000f crosses the field in about 300 frames and
    // breaks up only after 4000 points of damage; it is left out here.
    {"stage5", 4, 27, {50}, 16000, {0x2700000a}, {0x27000010}},
    {"stage6", 5, 31, {51}, 21000, {0x28000016, 0x28000018}, {0x28000013, 0x28000014}},
    {"stage7", 6, 35, {52}, 23000, {0x29000003, 0x29000007, 0x2900000d, 0x2900000f, 0x29000010,
                                   0x29000013, 0x29000016, 0x29000019}, {0x29000002, 0x29000018}},
    {"finalboss", 7, 39, {60}, 27000, {0x2a000002, 0x2a000003, 0x2a000004}, {0x2a000001}},
    // The special runs: two bosses of family 0x2c; the extra stages one after
    // another, the last with the zoom-in boss; the pattern boss and the
    // giant boss of family 0x2d.
    {"special0", kSpecial | Sub(0), 43, {65}, 20000, {0x2c000002, 0x2c000003, 0x2c00000a},
     {0x2c000001, 0x2c000008}},
    {"special1", kSpecial | Sub(1), 46, {73}, 20000, {}, {0x2a00000a}},
    {"special3", kSpecial | Sub(3), 88, {74}, 30000, {0x2c000011, 0x2c000013},
     {0x2c000010, 0x2d000018}},
    {"extra8", 7 | Sub(4), 84, {73}, 12000, {}, {0x2a00000a}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Stages, SamplePracticeRun, ::testing::ValuesIn(kStageRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// Every file of a folder by its relative path.
std::map<std::string, std::string> FilesOf(const ScratchFolder& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            files[std::filesystem::relative(entry.path(), folder.Path()).string()] = bytes.str();
        }
    return files;
}

// With no input the modes run boot screen, opening and title; the title's
// idle time asks for the demonstration. Whatever the modes do from there,
// nothing is fatal and the player's files and options stay as they were.
TEST(SampleModes, WithoutInputTheModesGoRoundAndTouchNoPlayerFile) {
    auto rig = sample_data::MakeSampleRig();
    CGameWorld& w = theWorld;
    {
        // Without input only the opening's own task ends the opening.
        const CSystemTask* opening = w.m_taskList.Add(MakeSpawnRecord(0, 0, kTaskOpening, 0));
        const bool built = opening->m_update != &CGameObject::EndAtOnce;
        w.m_taskList.Clear();
        if (!built) GTEST_SKIP() << "the opening's task is not built yet";
    }
    const u32 options = w.m_options.m_bits;
    const auto before = FilesOf(rig->Folder());
    std::vector<i32> modes;
    i32 mode = kModeBoot;
    // Each mode ends by itself well within this many frames.
    constexpr int kModeFrames = 6000;
    for (int round = 0; round < 8 && mode != kModeExit; ++round) {
        modes.push_back(mode);
        const ModeHandlers* handlers = rig->Frame().Handlers(mode);
        if (handlers == nullptr || !handlers->enter) break;  // a mode not built yet
        const u64 waits = rig->Frame().FramesWaited();
        mode = rig->RunMode(mode, kModeFrames);
        std::printf("[ mode %d ] %llu frame waits\n", modes.back(),
                    static_cast<unsigned long long>(rig->Frame().FramesWaited() - waits));
        EXPECT_TRUE(rig->Ended()) << "mode " << modes.back() << " did not end";
        if (!rig->Ended()) break;
    }
    std::string visited;
    for (const i32 m : modes) visited += " " + std::to_string(m);
    std::printf("[ modes ]%s\n", visited.c_str());
    ASSERT_GE(modes.size(), 4u) << visited;
    EXPECT_EQ(modes[0], kModeBoot);
    EXPECT_EQ(modes[1], kModeOpening);
    EXPECT_EQ(modes[2], kModeTitle);
    EXPECT_EQ(modes[3], kModeDemo) << "the title's idle time asks for the demonstration";
    EXPECT_NE(mode, kModeFatal) << visited;
    EXPECT_FALSE(w.m_requests.Test(kReqPictureFailed));
    // Each demonstration steps the character on to the next one's: 0, 1, 2, 0.
    const auto demos = std::count(modes.begin(), modes.end(), kModeDemo);
    EXPECT_EQ(w.m_options.m_bits & ~kOptCharacter, options & ~kOptCharacter);
    EXPECT_EQ(w.m_options.GetField(kOptCharacter), static_cast<u32>(demos % 3));
    const auto after = FilesOf(rig->Folder());
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [name, bytes] : after) {
        const auto old = before.find(name);
        EXPECT_TRUE(old != before.end() && old->second == bytes) << name << " changed";
    }
}

// The cell of every row of a family's kind table fits the sheet its stage
// loads into slot 2.
TEST(SampleSheets, EveryKindTableCellFitsItsStageSheet) {
    struct Family {
        const char* name;
        const EnemyKindRow* rows;
        std::size_t count;
        u16 script;  // the stage's script
    };
    const Family families[] = {
        {"23", kEnemyKinds23, std::size(kEnemyKinds23), 46},
        {"24", kEnemyKinds24, std::size(kEnemyKinds24), 47},
        {"25", kEnemyKinds25, std::size(kEnemyKinds25), 48},
        {"26", kEnemyKinds26, std::size(kEnemyKinds26), 49},
        {"27", kEnemyKinds27, std::size(kEnemyKinds27), 50},
        {"28", kEnemyKinds28, std::size(kEnemyKinds28), 51},
        {"29", kEnemyKinds29, std::size(kEnemyKinds29), 52},
    };
    const sample_data::FileSet files = sample_data::BuildSampleSet();
    ScratchFolder folder(ScratchFolder::kOnlySearchFolder);
    for (const auto& [name, bytes] : files) folder.Write(name, bytes);
    for (const Family& f : families) {
        const u32 sheet = sample_data::StageSheet(f.script);
        CPictureFile picture;
        ASSERT_TRUE(picture.Open(ResourceString(sheet))) << f.name;
        for (std::size_t k = 0; k < f.count; ++k) {
            const EnemyKindRow& row = f.rows[k];
            if (row.radius == 0) continue;
            EXPECT_LE(row.spriteX + 2 * row.radius, picture.Width()) << f.name << " kind " << k + 1;
            EXPECT_LE(row.spriteY + 2 * row.radius, picture.Height())
                << f.name << " kind " << k + 1;
        }
    }
}

}  // namespace
