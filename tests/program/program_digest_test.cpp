// The program itself on the generated sample set, driven by input scripts:
// from the boot screen through the title into a game, the world digest of
// every logic frame is the same in the sanitizer build as in the normal one;
// options changed in the options menu are in "state.dat" after the program
// closes and are still there after the next start.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/types.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// The frames each run takes: the boot screen, the opening, the title, the
// character select and some 2,500 frames of the first stage.
constexpr int kFrames = 3000;

std::string Program() {
    const char* binary = std::getenv("KOLVAREN_BINARY");
    return binary != nullptr && fs::is_regular_file(binary) ? binary : std::string();
}

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The set, made once for the test program by the generator.
const fs::path& SampleSet() {
    static ScratchFolder folder;
    static const fs::path set = [] {
        const fs::path made = folder.Path() / "set";
        const std::string command = std::string("'") + KOLVAREN_SAMPLE_DATA_TOOL + "' '" +
                                    made.string() + "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0 ? made : fs::path();
    }();
    return set;
}

struct ProgramRun {
    int status = -1;
    std::vector<std::string> digests;  // "frame mode digest"
    std::string errors;
};

// A copy of the set in folder/set (so runs share no player files), its
// settings file naming the copy's folder.
fs::path CopyOfSet(const ScratchFolder& folder) {
    const fs::path set = folder.Path() / "set";
    fs::copy(SampleSet(), set, fs::copy_options::recursive);
    std::string env = Slurp(set / "environment.txt");
    const std::string from = SampleSet().string(), to = set.string();
    for (std::size_t at = env.find(from); at != std::string::npos;
         at = env.find(from, at + to.size()))
        env.replace(at, from.size(), to);
    std::ofstream(set / "environment.txt", std::ios::binary) << env;
    return set;
}

// Runs binary on the set in folder/set for `frames` frame waits with the
// input script and the environment settings; the digest file's lines.
ProgramRun RunProgram(const std::string& binary, const ScratchFolder& folder,
                      const std::string& input, int frames, const std::string& settings) {
    ProgramRun run;
    const fs::path set = folder.Path() / "set";
    std::ofstream(folder.Path() / "input.txt") << input;
    const fs::path digests = folder.Path() / "digests.txt", errors = folder.Path() / "stderr.txt";
    fs::remove(digests);
    const std::string command =
        "cd '" + folder.Path().string() + "' && env " + settings +
        " KOLVAREN_INPUT=input.txt KOLVAREN_MAX_FRAMES=" + std::to_string(frames) +
        " KOLVAREN_DIGEST='" + digests.string() + "' '" + binary + "' '" +
        (set / "environment.txt").string() + "' >/dev/null 2>'" + errors.string() + "'";
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.errors = Slurp(errors);
    std::istringstream lines(Slurp(digests));
    for (std::string line; std::getline(lines, line);) run.digests.push_back(line);
    return run;
}

// Runs binary on a copy of the set with button 1 pressed twice a second
// from the title on.
ProgramRun RunOnSet(const std::string& binary, const std::string& settings) {
    ScratchFolder folder;
    CopyOfSet(folder);
    std::ostringstream input;
    for (int f = 300; f < kFrames; f += 30)
        input << f << " button 0 down\n" << f + 2 << " button 0 up\n";
    return RunProgram(binary, folder, input.str(), kFrames, settings);
}

// Empty when b gives a's digests on every frame.
std::string Compare(const ProgramRun& a, const ProgramRun& b) {
    const std::size_t n = std::min(a.digests.size(), b.digests.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a.digests[i] != b.digests[i])
            return "first difference: " + a.digests[i] + " against " + b.digests[i];
    if (a.digests.size() != b.digests.size())
        return std::to_string(a.digests.size()) + " frames against " +
               std::to_string(b.digests.size());
    return {};
}

TEST(ProgramDigests, TheSanitizerBuildGivesTheNormalBuildsDigests) {
    const std::string binary = Program();
#ifdef KOLVAREN_NORMAL_BINARY
    const char* other = KOLVAREN_NORMAL_BINARY;
#else
    const char* other = nullptr;
#endif
    if (binary.empty() || other == nullptr || !fs::is_regular_file(other))
        GTEST_SKIP() << "not the sanitizer build, or the normal build's program is missing";
    ASSERT_FALSE(SampleSet().empty()) << "the generator failed";
    const ProgramRun sanitized = RunOnSet(binary, "KOLVAREN_HOST=headless");
    const ProgramRun normal = RunOnSet(other, "KOLVAREN_HOST=headless");
    ASSERT_EQ(sanitized.status, 0) << sanitized.errors;
    ASSERT_EQ(normal.status, 0) << normal.errors;
    ASSERT_GT(normal.digests.size(), kFrames / 2u) << "no game was reached";
    EXPECT_EQ(Compare(normal, sanitized), "");
}

TEST(ProgramDigests, TheWaitLogHasALineForEveryFrameWait) {
    const std::string binary = Program();
    if (binary.empty()) GTEST_SKIP() << "the program was not found";
    ASSERT_FALSE(SampleSet().empty()) << "the generator failed";
    ScratchFolder folder;
    const fs::path log = folder.Path() / "waits.txt";
    const std::string command =
        "cd '" + folder.Path().string() +
        "' && env KOLVAREN_HOST=headless KOLVAREN_MAX_FRAMES=120 KOLVAREN_WAIT_LOG='" +
        log.string() + "' '" + binary + "' '" + (SampleSet() / "environment.txt").string() +
        "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::istringstream lines(Slurp(log));
    u64 wait = 0, micros = 0, mode = 0, late = 0, count = 0, lastMicros = 0;
    while (lines >> wait >> micros >> mode >> late) {
        EXPECT_EQ(wait, count);
        EXPECT_GE(micros, lastMicros);
        // The headless clock moves by itself: no frame is ever taken late.
        EXPECT_EQ(late, 0u) << wait;
        EXPECT_NE(mode, 0u) << wait;
        lastMicros = micros;
        ++count;
    }
    EXPECT_EQ(count, 120u);
}

// The option and settings words of "state.dat" in folder/set (0, 0 when the
// file is missing or short).
std::pair<u32, u32> StoredWords(const ScratchFolder& folder) {
    const std::string bytes = Slurp(folder.Path() / "set" / "state.dat");
    if (bytes.size() < 24) return {0, 0};
    auto word = [&bytes](std::size_t at) {
        u32 v = 0;
        for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<u8>(bytes[at + k]);
        return v;
    };
    return {word(16), word(20)};
}

// A press of button 1 at a frame wait (released two waits later), after
// the mouse moved by (dx, dy) two waits before; lines of the input script.
std::string PressAt(int wait, int dx = 0, int dy = 0) {
    std::ostringstream text;
    if (dx != 0 || dy != 0) text << wait - 2 << " mouse " << dx << " " << dy << "\n";
    text << wait << " button 0 down\n" << wait + 2 << " button 0 up\n";
    return text.str();
}

// Presses that skip the boot screen and the opening, then choose the
// options on the title's first page; the options menu takes input from
// about wait 400 on, with the cursor at the top of its first page.
std::string IntoTheOptions() { return PressAt(100) + PressAt(200) + PressAt(302, 0, 300); }

// The options menu's rows are 54 pixels apart; the seventh turns the page
// (the cursor goes back to the top) and the ninth row of the second page
// leaves.
constexpr int kOptionRow = 54;

TEST(ProgramOnTheSet, OptionsChangedInTheMenuAreKeptOverARestart) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "left to the normal build";
#endif
    const std::string binary = Program();
    if (binary.empty()) GTEST_SKIP() << "the program was not found";
    ASSERT_FALSE(SampleSet().empty()) << "the generator failed";
    ScratchFolder folder;
    CopyOfSet(folder);
    constexpr u32 kShield = 0x200, kMusic = 0x4, kPictures = 0x400, kBlink = 0x800;
    constexpr u32 kBrightness = 0xFE000000u;
    const auto brightness = [](u32 settings) { return settings >> 25; };

    // A first start writes the player's files with the words it began with.
    ProgramRun run = RunProgram(binary, folder, "", 300, "KOLVAREN_HOST=headless");
    ASSERT_EQ(run.status, 0) << run.errors;
    const auto [options0, settings0] = StoredWords(folder);
    ASSERT_NE(options0, 0u) << "no state.dat after the first start";

    // The capture shield, the music and the pictures switched, the page
    // turned and the brightness raised twice, then the menu left.
    const std::string changes = IntoTheOptions() + PressAt(422, 0, -1000) +
                                PressAt(432, 0, 2 * kOptionRow) + PressAt(442, 0, kOptionRow) +
                                PressAt(452, 0, 4 * kOptionRow) + PressAt(472, 0, kOptionRow) +
                                PressAt(476) + PressAt(492, 0, 7 * kOptionRow);
    run = RunProgram(binary, folder, changes, 700, "KOLVAREN_HOST=headless");
    ASSERT_EQ(run.status, 0) << run.errors;
    const auto [options1, settings1] = StoredWords(folder);
    EXPECT_EQ(options1, options0 ^ (kShield | kMusic | kPictures));
    EXPECT_EQ(brightness(settings1), brightness(settings0) + 2);
    EXPECT_EQ(settings1 & ~kBrightness, settings0 & ~kBrightness);

    // Started again: the menu shows what was kept; the blink switched on
    // the second page keeps company with the first run's changes.
    const std::string blink = IntoTheOptions() + PressAt(452, 0, 7 * kOptionRow) +
                              PressAt(472, 0, 5 * kOptionRow) + PressAt(492, 0, 3 * kOptionRow);
    run = RunProgram(binary, folder, blink, 700, "KOLVAREN_HOST=headless");
    ASSERT_EQ(run.status, 0) << run.errors;
    const auto [options2, settings2] = StoredWords(folder);
    EXPECT_EQ(options2, options1 ^ kBlink);
    EXPECT_EQ(settings2, settings1);
}

}  // namespace
