// The built-in demonstrations of the sample set play the same way every
// time: in process, each entry twice in a row and again in a fresh world;
// through the program left idle at the title, every demonstration it shows
// gives the in-process digests of its character's entry, in the first
// process and after a restart in a second one on the same player files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/game_world.h"
#include "flow/modes/game_mode.h"
#include "tests/program/frame_log.h"
#include "tests/support/sanitized_build.h"
#include "tests/support/scratch_folder.h"
#include "tools/sample_data/sample_pilot.h"

namespace {

namespace fs = std::filesystem;
using program_checks::FirstDifference;
using program_checks::FrameLog;
using program_checks::KeepFrames;

using fixtures::kSanitized;

// A demonstration ends by itself well within this many frames.
constexpr int kDemoFrames = 40000;

struct DemoRun {
    FrameLog log;
    bool ended = false;
    i32 next = -1;  // the mode after it
};

// The demonstration of entry 90 + character (94 + character with the extra
// set) played to its end in the rig's world.
DemoRun PlayDemo(fixtures::GameModeRig& rig, i32 character, bool extra) {
    CGameWorld& w = theWorld;
    w.m_options.SetField(kOptCharacter, static_cast<u32>(character));
    w.m_options.SetTo(kOptExtraSet, extra ? 1 : 0);
    DemoRun run;
    KeepFrames(rig, run.log, false);
    if (rig.Enter(kModeDemo)) rig.Run(kDemoFrames);
    run.ended = rig.Ended();
    rig.Leave();
    run.next = rig.Frame().m_mode;
    return run;
}

struct DemoCase {
    const char* name;
    i32 character;
    bool extra;
};

class BuiltInDemonstration : public ::testing::TestWithParam<DemoCase> {};

TEST_P(BuiltInDemonstration, PlaysTheSameTwiceInARowAndInAFreshWorld) {
    if (kSanitized) GTEST_SKIP() << "whole demonstrations are left to the normal build";
    const DemoCase& c = GetParam();
    auto rig = sample_data::MakeSampleRig();
    const DemoRun first = PlayDemo(*rig, c.character, c.extra);
    const DemoRun second = PlayDemo(*rig, c.character, c.extra);
    rig.reset();
    rig = sample_data::MakeSampleRig();
    const DemoRun fresh = PlayDemo(*rig, c.character, c.extra);
    std::printf("[ %s ] %zu frames\n", c.name, first.log.digests.size());
    ASSERT_FALSE(first.log.digests.empty());
    EXPECT_TRUE(first.ended) << "the demonstration did not end within " << kDemoFrames;
    EXPECT_EQ(first.next, kModeOpening) << "it ended by its script running out";
    EXPECT_EQ(FirstDifference(first.log, second.log), "") << "played again at once";
    EXPECT_EQ(FirstDifference(first.log, fresh.log), "") << "played in a fresh world";
}

// clang-format off
const DemoCase kDemoCases[] = {
    {"entry90", 0, false}, {"entry91", 1, false}, {"entry92", 2, false}, {"entry93", 3, false},
    {"entry94", 0, true},  {"entry95", 1, true},  {"entry96", 2, true},  {"entry97", 3, true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Entries, BuiltInDemonstration, ::testing::ValuesIn(kDemoCases),
                         [](const auto& info) { return std::string(info.param.name); });

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The digests of the program's logic frames, from its digest file.
std::vector<u64> ProgramDigests(const fs::path& file) {
    std::vector<u64> digests;
    std::istringstream lines(Slurp(file));
    for (std::string line; std::getline(lines, line);) {
        unsigned long long frame = 0, digest = 0;
        int mode = 0;
        if (std::sscanf(line.c_str(), "%llu %d %llx", &frame, &mode, &digest) == 3 &&
            mode == kModeDemo)
            digests.push_back(digest);
    }
    return digests;
}

// Frame waits of the boot screen, the opening and the title's idle time
// before a demonstration (measured by the modes' own lengths, with room).
constexpr int kBootWaits = 600;
constexpr int kLoopWaits = 5600;

TEST(ProgramDemonstrations, EachShownDemonstrationMatchesItsEntryAfterARestartToo) {
    if (kSanitized) GTEST_SKIP() << "whole demonstrations are left to the normal build";
    const char* binary = std::getenv("KOLVAREN_BINARY");
    if (binary == nullptr || !fs::is_regular_file(binary))
        GTEST_SKIP() << "the program was not found";
    // The demonstrations of the first three characters, in process.
    std::vector<std::vector<u64>> want;
    {
        auto rig = sample_data::MakeSampleRig();
        for (i32 c = 0; c < 3; ++c) want.push_back(PlayDemo(*rig, c, false).log.digests);
    }
    for (const auto& digests : want) ASSERT_FALSE(digests.empty());

    ScratchFolder folder;
    const fs::path set = folder.Path() / "set";
    const std::string make =
        std::string("'") + KOLVAREN_SAMPLE_DATA_TOOL + "' '" + set.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0) << "the generator failed";
    // Left idle, the program shows the demonstrations of characters 0, 1,
    // 2, 0, ...; each process is closed in the opening after its second,
    // and the next starts with the character the last one stepped to.
    struct Shown {
        std::vector<u64> digests;
        std::vector<i32> characters;
    };
    std::vector<Shown> runs;
    i32 character = 0;
    for (int process = 0; process < 2; ++process) {
        const i32 a = character % 3, b = (character + 1) % 3;
        const int waits = kBootWaits + 2 * kLoopWaits + static_cast<int>(want[a].size()) +
                          static_cast<int>(want[b].size()) + 1000;
        const fs::path digests = folder.Path() / "digests.txt";
        const std::string command =
            "cd '" + folder.Path().string() +
            "' && env KOLVAREN_HOST=headless KOLVAREN_MAX_FRAMES=" + std::to_string(waits) +
            " KOLVAREN_DIGEST='" + digests.string() + "' '" + binary + "' '" +
            (set / "environment.txt").string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        runs.push_back({ProgramDigests(digests), {a, b}});
        character = b + 1;
    }
    for (std::size_t p = 0; p < runs.size(); ++p) {
        SCOPED_TRACE("process " + std::to_string(p + 1));
        const Shown& run = runs[p];
        std::size_t at = 0;
        for (const i32 c : run.characters) {
            const std::vector<u64>& expected = want[static_cast<std::size_t>(c)];
            ASSERT_LE(at + expected.size(), run.digests.size())
                << "the demonstration of character " << c << " was cut short";
            std::size_t same = 0;
            while (same < expected.size() && run.digests[at + same] == expected[same]) ++same;
            EXPECT_EQ(same, expected.size())
                << "character " << c << "'s demonstration parts from its entry at frame " << same;
            at += expected.size();
        }
        EXPECT_EQ(at, run.digests.size()) << "frames of a demonstration beyond the two";
    }
}

}  // namespace
