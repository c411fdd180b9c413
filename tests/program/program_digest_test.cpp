// The program itself on the generated sample set, from the boot screen
// through the title into a game by scripted presses: the world digest of
// every logic frame is the same in the sanitizer build as in the normal one.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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

// Runs binary on a copy of the set (so the runs share no player files) with
// the environment settings; the digest file's lines.
ProgramRun RunOnSet(const std::string& binary, const std::string& settings) {
    ProgramRun run;
    ScratchFolder folder;
    const fs::path set = folder.Path() / "set";
    fs::copy(SampleSet(), set, fs::copy_options::recursive);
    // The copy's settings file names the copy's folder.
    {
        std::string env = Slurp(set / "environment.txt");
        const std::string from = SampleSet().string(), to = set.string();
        for (std::size_t at = env.find(from); at != std::string::npos;
             at = env.find(from, at + to.size()))
            env.replace(at, from.size(), to);
        std::ofstream(set / "environment.txt", std::ios::binary) << env;
    }
    // Button 1 pressed twice a second from the title on.
    {
        std::ofstream input(folder.Path() / "input.txt");
        for (int f = 300; f < kFrames; f += 30)
            input << f << " button 0 down\n" << f + 2 << " button 0 up\n";
    }
    const fs::path digests = folder.Path() / "digests.txt", errors = folder.Path() / "stderr.txt";
    const std::string command =
        "cd '" + folder.Path().string() + "' && env " + settings +
        " KOLVAREN_INPUT=input.txt KOLVAREN_MAX_FRAMES=" + std::to_string(kFrames) +
        " KOLVAREN_DIGEST='" + digests.string() + "' '" + binary + "' '" +
        (set / "environment.txt").string() + "' >/dev/null 2>'" + errors.string() + "'";
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.errors = Slurp(errors);
    std::istringstream lines(Slurp(digests));
    for (std::string line; std::getline(lines, line);) run.digests.push_back(line);
    return run;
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
    u64 wait = 0, micros = 0, count = 0, lastMicros = 0;
    while (lines >> wait >> micros) {
        EXPECT_EQ(wait, count);
        EXPECT_GE(micros, lastMicros);
        lastMicros = micros;
        ++count;
    }
    EXPECT_EQ(count, 120u);
}

}  // namespace
