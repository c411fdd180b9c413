// The game on the sample set, in process on the headless host: each stage's
// practice run, the extra stages and the special runs with a scripted player
// reach their end within their frame budget, every kind the run's scripts
// and their parents spawn appears, the bosses are destroyed, and every cell
// drawn lies inside its picture; the kinds' table cells fit the stage
// sheets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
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
#include "flow/overlays/overlay_family51.h"
#include "flow/tasks/front_end_scenes.h"
#include "flow/tasks/stage_controllers.h"
#include "tests/support/game_mode_fixture.h"
#include "tests/support/sanitized_build.h"
#include "tests/support/scratch_folder.h"
#include "tools/sample_data/sample_data.h"
#include "tools/sample_data/sample_pilot.h"
#include "world/objects/call_trace.h"

namespace {

using fixtures::GameModeRig;

using fixtures::kSanitized;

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
    // The bosses the player spares until their later phases have made
    // their parts.
    std::vector<sample_data::Patience> patience = {};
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
    sample_data::ScriptPilot(*rig, stage.budget + 60, stage.patience);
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
    // The item carrier 0x2700000f crosses the field in about 300 frames
    // (never slower than two pixels a frame, wherever it starts) and breaks
    // up only after 4000 points of damage, some six times what the ship's
    // guns deal a large body in that time; it is left out here.
    {"stage5", 4, 27, {50}, 16000, {0x2700000a}, {0x27000010}},
    {"stage6", 5, 31, {51}, 21000, {0x28000016, 0x28000018}, {0x28000013, 0x28000014}},
    // The arm boss makes its sweep bar and whip only in two of its seven
    // attack phases, drawn at random; the player spares it until both have
    // shown.
    {"stage7", 6, 35, {52}, 23000, {0x29000003, 0x29000007, 0x2900000d, 0x2900000f, 0x29000010,
                                   0x29000013, 0x29000016, 0x29000019, 0x2900001c, 0x2900001f},
     {0x29000002, 0x29000018}, {{0x29000018, 1200, {0x2900001c, 0x2900001f}}}},
    {"finalboss", 7, 39, {60}, 27000, {0x2a000002, 0x2a000003, 0x2a000004}, {0x2a000001}},
    // The special runs: two bosses of family 0x2c; the extra stages one after
    // another, the last with the zoom-in boss; the pattern boss and the
    // giant boss of family 0x2d, spared in its third form until its
    // sweeping spring arms have shown.
    {"special0", kSpecial | Sub(0), 43, {65}, 20000, {0x2c000002, 0x2c000003, 0x2c00000a},
     {0x2c000001, 0x2c000008}},
    {"special1", kSpecial | Sub(1), 46, {66, 67, 68, 69, 70, 71, 72, 73}, 32000,
     {0x23000006, 0x2300000c, 0x29000007, 0x2900000d}, {0x2a00000a}},
    {"special3", kSpecial | Sub(3), 88, {74}, 30000, {0x2c000011, 0x2c000013, 0x2d00001b},
     {0x2c000010, 0x2d000018}, {{0x2d000018, 4800, {0x2d00001b}}}},
    // The extra stages, each a remix of its stage's kinds with no boss.
    {"extra1", 0 | Sub(4), 56, {66}, 5000, {0x23000006, 0x2300000c}, {}},
    {"extra2", 1 | Sub(4), 60, {67}, 5000, {}, {}},
    {"extra3", 2 | Sub(4), 64, {68}, 5000, {}, {}},
    {"extra4", 3 | Sub(4), 68, {69}, 5000, {}, {}},
    {"extra5", 4 | Sub(4), 72, {70}, 5000, {}, {}},
    {"extra6", 5 | Sub(4), 76, {71}, 5000, {}, {}},
    {"extra7", 6 | Sub(4), 80, {72}, 7000, {0x29000007, 0x2900000d}, {}},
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

// The recording of a built-in entry, or none.
const sample_data::DemoRecording* RecordingOf(u16 entry) {
    for (const sample_data::DemoRecording& d : sample_data::SampleDemonstrations())
        if (d.entry == entry) return &d;
    return nullptr;
}

ReplayHeader HeaderOf(const sample_data::DemoRecording& d) {
    ReplayHeader header{};
    std::memcpy(&header, d.image.data(), std::min(d.image.size(), sizeof header));
    return header;
}

bool NameEntryOpen() {
    for (const CGameObject* o = theWorld.m_overlayList.Head(); o != nullptr; o = o->m_next)
        if (o->m_typeId == kOverlayNameEntry) return true;
    return false;
}

// The script sequences that start a practice run of one stage: stages 1-7
// and the final boss, the extra stages, and the first special run.
constexpr i16 kOneStageRuns[] = {11, 15, 19, 23, 27, 31, 35, 39, 56,
                                 60, 64, 68, 72, 76, 80, 84, 43};

// What one pass of the demonstration mode did.
struct DemoPass {
    int steps = 0;
    u32 lowest = 0;  // the request that ended it
    bool ended = false;
    bool nameEntry = false;
    bool continueAsked = false;
    bool lastLifeLost = false;
    u32 syncTime = 0;  // the recording clock's time reached
    std::vector<u64> digests;
};

// The demonstration of the current options, through the demonstration mode
// for up to limit frames.
DemoPass PlayDemo(GameModeRig& rig, int limit) {
    DemoPass pass;
    const std::size_t from = rig.Digests().size();
    if (rig.Enter(kModeDemo)) {
        while (!rig.Ended() && pass.steps < limit) {
            pass.steps += rig.Run(1);
            pass.nameEntry = pass.nameEntry || NameEntryOpen();
            pass.continueAsked = pass.continueAsked || theWorld.m_continuePrompt != 0;
            pass.lastLifeLost = pass.lastLifeLost || theWorld.m_lives.GetLives() == 0;
        }
    }
    pass.lowest = theWorld.m_requests.LowestSetBit();
    pass.ended = rig.Ended();
    pass.syncTime = theWorld.m_replay.SyncTime();
    rig.Leave();
    pass.digests.assign(rig.Digests().begin() + static_cast<std::ptrdiff_t>(from),
                        rig.Digests().end());
    return pass;
}

// Every built-in demonstration is a practice run of one stage by its entry's
// character; played twice in a row through the demonstration mode it gives
// the same world every frame and ends by itself on the frame its recording
// ended, having met the name entry just as the recording did. Where the
// player's records stand above every score, the banner asks for no name and
// the demonstration still ends by itself, sooner.
TEST(SampleDemonstrations, EachPlaysTheSameTwiceAndEndsByItself) {
    const auto& recordings = sample_data::SampleDemonstrations();
    ASSERT_EQ(recordings.size(), 8u);
    auto rig = sample_data::MakeSampleRig();
    CGameWorld& w = theWorld;
    for (u16 entry = 90; entry <= 97; ++entry) {
        SCOPED_TRACE("entry " + std::to_string(entry));
        const sample_data::DemoRecording* d = RecordingOf(entry);
        ASSERT_NE(d, nullptr);
        const ReplayHeader header = HeaderOf(*d);
        const int character = entry >= 94 ? entry - 94 : entry - 90;
        EXPECT_EQ(d->character, character);
        EXPECT_EQ(header.character, character);
        EXPECT_EQ(header.practice, 1);
        EXPECT_EQ(header.frames, d->frames);
        EXPECT_NE(std::find(std::begin(kOneStageRuns), std::end(kOneStageRuns), header.sequence),
                  std::end(kOneStageRuns))
            << "sequence " << header.sequence;
        std::printf(
            "[ demo %u ] character %d, practice stage index %d sub-option %d: %u frames, "
            "name entry %s, %zu bytes\n",
            entry, d->character, d->stageIndex, d->subOption, d->frames,
            d->nameEntry ? "yes" : "no", d->image.size());
        // Under the sanitizers the extra stages 1, 2 and 5; the rest in the normal build.
        if (kSanitized && d->frames > 3000) continue;
        const int limit = static_cast<int>(d->frames) + 600;
        std::vector<u64> first;
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE("pass " + std::to_string(pass));
            w.m_records.MakeDefaults();
            w.m_options.SetTo(kOptExtraSet, entry >= 94 ? 1 : 0);
            w.m_options.SetField(kOptCharacter, static_cast<u32>(character));
            const DemoPass played = PlayDemo(*rig, limit);
            EXPECT_TRUE(played.ended);
            EXPECT_EQ(played.lowest, kReqDone);
            EXPECT_EQ(played.steps, static_cast<int>(d->frames)) << "ends where its recording did";
            EXPECT_EQ(played.nameEntry, d->nameEntry);
            EXPECT_FALSE(played.continueAsked);
            EXPECT_FALSE(played.lastLifeLost);
            // Recorded at 60 frames a second: a sync mark every 5 seconds.
            EXPECT_NEAR(played.syncTime, 5000.0 + 5000.0 * (d->frames / 300), 5000.0);
            if (pass == 0) {
                first = played.digests;
                continue;
            }
            ASSERT_EQ(played.digests.size(), first.size());
            const auto differs = std::mismatch(first.begin(), first.end(), played.digests.begin());
            EXPECT_TRUE(differs.first == first.end())
                << "the second pass parts at frame " << differs.first - first.begin();
        }
        if (!d->nameEntry) continue;
        w.m_records.MakeDefaults();
        for (int variant = 0; variant < 2; ++variant)
            for (int row = 0; row < CRecordTable::kPracticeRows; ++row)
                w.m_records.PracticeRecord(variant, row).score = 0xFFFFFFFFu;
        w.m_options.SetTo(kOptExtraSet, entry >= 94 ? 1 : 0);
        w.m_options.SetField(kOptCharacter, static_cast<u32>(character));
        const DemoPass above = PlayDemo(*rig, limit);
        EXPECT_TRUE(above.ended && above.lowest == kReqDone) << "above the player's records";
        EXPECT_FALSE(above.nameEntry);
        EXPECT_LT(above.steps, static_cast<int>(d->frames));
    }
}

// With no input the modes run boot screen, opening and title; the title's
// idle time starts the demonstration, a stage run that ends by itself, and
// the opening and title come again, round the characters from the one an
// ending leaves (3): 93, 90, 91, 92, 90 (one round under the sanitizers).
// Nothing is fatal, and the player's files and options stay as they were.
TEST(SampleModes, WithoutInputTheModesGoRoundTheDemonstrations) {
    auto rig = sample_data::MakeSampleRig();
    CGameWorld& w = theWorld;
    w.m_options.SetField(kOptCharacter, 3);
    const u32 options = w.m_options.m_bits;
    const auto before = FilesOf(rig->Folder());
    const std::vector<int> wanted =
        kSanitized ? std::vector<int>{3} : std::vector<int>{3, 0, 1, 2, 0};
    std::vector<i32> modes;
    std::vector<int> shown;  // the character of each demonstration
    i32 mode = kModeBoot;
    // Each mode ends by itself well within this many frames.
    constexpr int kModeFrames = 30000;
    while (mode != kModeExit && shown.size() < wanted.size() &&
           modes.size() < 4 * wanted.size() + 4) {
        modes.push_back(mode);
        const u64 waits = rig->Frame().FramesWaited();
        ASSERT_TRUE(rig->Frame().Handlers(mode) != nullptr) << "mode " << mode;
        const bool entered = rig->Enter(mode);
        if (mode == kModeDemo) {
            const int character = static_cast<int>(w.m_options.GetField(kOptCharacter));
            shown.push_back(character);
            const sample_data::DemoRecording* d = RecordingOf(static_cast<u16>(90 + character));
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(entered);
            EXPECT_EQ(w.m_script.Sequence(), HeaderOf(*d).sequence);
            const int steps = rig->Run(kModeFrames);
            EXPECT_EQ(steps, static_cast<int>(d->frames)) << "demonstration " << 90 + character;
            EXPECT_EQ(w.m_requests.LowestSetBit(), kReqDone);
        } else if (entered) {
            rig->Run(kModeFrames);
        }
        rig->Leave();
        std::printf("[ mode %d ] %llu frame waits\n", modes.back(),
                    static_cast<unsigned long long>(rig->Frame().FramesWaited() - waits));
        EXPECT_TRUE(rig->Ended()) << "mode " << modes.back() << " did not end";
        if (!rig->Ended()) break;
        mode = rig->Frame().m_mode;
    }
    std::string visited;
    for (const i32 m : modes) visited += " " + std::to_string(m);
    std::printf("[ modes ]%s\n", visited.c_str());
    EXPECT_EQ(shown, wanted) << visited;
    // Boot screen, then opening, title and demonstration in turn.
    ASSERT_GE(modes.size(), 4u) << visited;
    EXPECT_EQ(modes[0], kModeBoot);
    for (std::size_t k = 1; k < modes.size(); ++k) {
        const i32 cycle[] = {kModeOpening, kModeTitle, kModeDemo};
        EXPECT_EQ(modes[k], cycle[(k - 1) % 3]) << visited;
    }
    EXPECT_EQ(mode, kModeOpening) << "a demonstration that ran out leads to the opening";
    EXPECT_FALSE(w.m_requests.Test(kReqPictureFailed));
    EXPECT_EQ(w.m_options.m_bits & ~kOptCharacter, options & ~kOptCharacter);
    EXPECT_EQ(w.m_options.GetField(kOptCharacter), kSanitized ? 0u : 1u) << "the next one's";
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
