// The sample data set: the generator's output is the same on every run and
// passes its own check, the check catches damage, and the program starts and
// ends cleanly on the set.
#include "tools/sample_data/sample_data.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app_flags.h"
#include "engine/platform/picture_paths.h"
#include "tests/support/replay_writer.h"
#include "tests/support/rom_writer.h"
#include "tests/support/sanitized_build.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

using fixtures::kSanitized;

// Runs a shell command; its exit status (-1 when it did not exit).
int Shell(const std::string& command) {
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file under folder by its relative path.
std::map<std::string, std::string> Files(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = Slurp(entry.path());
    return files;
}

// The generator beside the test program, and the program itself.
std::string Generator() { return KOLVAREN_SAMPLE_DATA_TOOL; }
std::string Program() {
    const char* path = std::getenv("KOLVAREN_BINARY");
    return path != nullptr ? path : "";
}

TEST(SampleData, TwoRunsWriteTheSameBytesAndPassTheCheck) {
    const std::string generator = Generator();
    ScratchFolder first, second;
    ASSERT_EQ(Shell("'" + generator + "' '" + first.Prefix() + "set'"), 0);
    ASSERT_EQ(Shell("'" + generator + "' '" + second.Prefix() + "set'"), 0);
    const auto a = Files(first.Path() / "set"), b = Files(second.Path() / "set");
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        ASSERT_TRUE(b.count(name)) << name;
        EXPECT_TRUE(bytes == b.at(name)) << name << " differs between runs";
    }
    // The archive, the movie, the settings, three palettes and every picture.
    std::size_t pictures = 0;
    for (u32 id = 6; id < kResourceStringCount; ++id)
        pictures += ResourceString(id) != nullptr ? 1 : 0;
    EXPECT_EQ(a.size(), 3 + 3 + pictures);
    EXPECT_TRUE(a.count("resource.rom") && a.count("opmovie.kmv") && a.count("environment.txt"));
    EXPECT_TRUE(a.count("bmcm/bm_pal.bmp") && a.count("bmotr/bm_ota0.kgd"));
}

TEST(SampleData, TheCheckFindsADamagedFile) {
    const sample_data::FileSet files = sample_data::BuildSampleSet();
    struct Case {
        const char* file;
        std::size_t keep;  // bytes kept of it
    };
    const Case cases[] = {
        {"bms3/bm_s3l4.kgd", 100},  // a picture a script loads
        {"bmetc/bm_end2.kgd", 12},  // a picture no script loads
        {"bmcm/bm_pals.bmp", 20},   // a palette
        {"opmovie.kmv", 5000},      // the file movie, cut inside a frame
        {"resource.rom", 1000},     // the archive
    };
    {
        ScratchFolder whole;
        ASSERT_TRUE(sample_data::WriteSampleSet(files, whole.Path().string()));
        EXPECT_TRUE(sample_data::CheckSampleSet(whole.Path().string()));
    }
    for (const Case& c : cases) {
        ScratchFolder folder;
        sample_data::FileSet damaged = files;
        damaged[c.file].resize(c.keep);
        ASSERT_TRUE(sample_data::WriteSampleSet(damaged, folder.Path().string()));
        EXPECT_FALSE(sample_data::CheckSampleSet(folder.Path().string())) << c.file;
    }
    // A demonstration the archive reads well but that stops short: the
    // recording's start with 600 frames of no input, which leave its stage
    // still running when they are out.
    {
        sample_data::Entries entries = sample_data::BuildEntries();
        fixtures::ReplayFileSpec spec;
        ASSERT_GE(entries[90].size(), sizeof spec.header);
        std::memcpy(&spec.header, entries[90].data(), sizeof spec.header);
        spec.frames.assign(600, 0);
        entries[90] = fixtures::MakeDemoEntry(spec);
        std::vector<std::vector<u8>> table(97);
        for (const auto& [id, bytes] : entries)
            if (id >= 1 && id <= 97) table[id - 1u] = bytes;
        sample_data::FileSet cut = files;
        cut["resource.rom"] = romfile::BuildResourceFile(table);
        ScratchFolder folder;
        ASSERT_TRUE(sample_data::WriteSampleSet(cut, folder.Path().string()));
        EXPECT_FALSE(sample_data::CheckSampleSet(folder.Path().string()))
            << "a demonstration that does not end by itself";
    }
}

TEST(SampleData, TheProgramStartsOnTheSetAndEndsCleanly) {
    const std::string program = Program();
    if (program.empty()) GTEST_SKIP() << "the program was not found";
    ScratchFolder folder;
    const fs::path set = folder.Path() / "set";
    ASSERT_TRUE(sample_data::WriteSampleSet(sample_data::BuildSampleSet(), set.string()));
    // Started from another folder with the set's settings file, as `make run` does.
    const fs::path errors = folder.Path() / "stderr.txt";
    const int status =
        Shell("cd '" + folder.Path().string() +
              "' && env KOLVAREN_HOST=headless KOLVAREN_MAX_FRAMES=900 '" + program + "' '" +
              (set / "environment.txt").string() + "' 2>'" + errors.string() + "' >/dev/null");
    const std::string messages = Slurp(errors);
    EXPECT_EQ(status, 0) << messages;
    EXPECT_EQ(messages.find("ROM"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("Could not"), std::string::npos) << messages;
    EXPECT_TRUE(fs::exists(set / "state.dat")) << "the player's files go to the set's folder";
}

// With no input the program runs the boot screen, the opening and the title,
// whose idle time starts the demonstration of the player's character: the
// recorded practice run, which ends by itself. The player's files stay as
// they were but for the character their options keep.
TEST(SampleData, WithoutInputTheProgramShowsADemonstrationAndLeavesThePlayersFiles) {
    const std::string program = Program();
    if (program.empty()) GTEST_SKIP() << "the program was not found";
    ScratchFolder folder;
    const fs::path set = folder.Path() / "set";
    ASSERT_TRUE(sample_data::WriteSampleSet(sample_data::BuildSampleSet(), set.string()));
    const fs::path errors = folder.Path() / "stderr.txt", digests = folder.Path() / "digests.txt";
    auto run = [&](int frames) {
        return Shell(
            "cd '" + folder.Path().string() +
            "' && env KOLVAREN_HOST=headless KOLVAREN_MAX_FRAMES=" + std::to_string(frames) +
            " KOLVAREN_DIGEST='" + digests.string() + "' '" + program + "' '" +
            (set / "environment.txt").string() + "' 2>'" + errors.string() + "' >/dev/null");
    };
    // A first start makes the player's files (character 0, the default); the
    // second runs from the boot screen through a demonstration into the next
    // opening. Under the sanitizers the player's character is first made 3,
    // as an ending leaves it, for the short demonstration 93, after which
    // the next is 0.
    ASSERT_EQ(run(300), 0) << Slurp(errors);
    const u32 character = kSanitized ? 3 : 0, next = kSanitized ? 0 : 1;
    if (kSanitized) {
        std::string state = Slurp(set / "state.dat");
        ASSERT_GE(state.size(), 20u);
        u32 options = 0;
        std::memcpy(&options, state.data() + 16, 4);
        options = (options & ~kOptCharacter) | character << 14;
        std::memcpy(state.data() + 16, &options, 4);
        std::ofstream(set / "state.dat", std::ios::binary | std::ios::trunc) << state;
    }
    const auto before = Files(set);
    const sample_data::DemoRecording* demo = nullptr;
    for (const sample_data::DemoRecording& d : sample_data::SampleDemonstrations())
        if (d.entry == 90 + character) demo = &d;
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(run(6500 + static_cast<int>(demo->frames) + 300), 0) << Slurp(errors);
    const std::string messages = Slurp(errors);
    EXPECT_EQ(messages.find("This program will be closed."), std::string::npos) << messages;
    // The modes of the logic frames (the front end's scenes run none), each
    // with its number of frames: the demonstration's, which stops on its
    // recording's last frame, well before the frame limit would stop it.
    std::vector<std::pair<int, int>> modes;
    // A line: logic frame, mode, digest (and what follows).
    std::istringstream lines(Slurp(digests));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        unsigned long long frame = 0;
        int mode = 0;
        if (!(fields >> frame >> mode)) continue;
        if (modes.empty() || modes.back().first != mode) modes.emplace_back(mode, 0);
        ++modes.back().second;
    }
    std::string visited;
    for (const auto& [m, n] : modes) visited += " " + std::to_string(m) + "x" + std::to_string(n);
    const auto shown = std::find_if(modes.begin(), modes.end(),
                                    [](const auto& m) { return m.first == kModeDemo; });
    ASSERT_TRUE(shown != modes.end()) << visited;
    EXPECT_EQ(shown->second, static_cast<int>(demo->frames)) << visited;
    // The one change: the option word that "state.dat" keeps at offset 16
    // holds the character of the next demonstration (the demonstration steps
    // it; the program saves its options as it closes).
    const auto after = Files(set);
    EXPECT_EQ(after.size(), before.size());
    for (auto [name, bytes] : after) {
        const auto old = before.find(name);
        ASSERT_TRUE(old != before.end()) << name << " is new";
        if (name == "state.dat" && bytes.size() >= 20 && old->second.size() >= 20) {
            u32 now = 0, then = 0;
            std::memcpy(&now, bytes.data() + 16, 4);
            std::memcpy(&then, old->second.data() + 16, 4);
            EXPECT_EQ(now & ~kOptCharacter, then & ~kOptCharacter);
            EXPECT_EQ(then & kOptCharacter, character << 14);
            EXPECT_EQ(now & kOptCharacter, next << 14);
            bytes.replace(16, 4, old->second, 16, 4);
        }
        EXPECT_TRUE(old->second == bytes) << name << " changed";
    }
}

}  // namespace
