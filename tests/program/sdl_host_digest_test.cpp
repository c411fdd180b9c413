// The program on the SDL host, on a virtual X display with the dummy audio
// driver, against the program on the headless host: with no input both run
// the generated set's boot screen, opening and title into the title's first
// demonstration, whose world digest is the same on every frame on both.
// About two minutes of real time at 60 frames a second, so the normal build
// alone runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/app_flags.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/virtual_display.h"

namespace {

namespace fs = std::filesystem;

// Frame waits of each run: the boot screen (580), the opening (4,790) and
// the title (670) on the set, then some 660 frames of the demonstration.
constexpr int kWaits = 6700;
// Demonstration frames both runs must have reached.
constexpr std::size_t kLeastDemoFrames = 300;

struct ProgramRun {
    int status = -1;
    std::vector<std::string> demo;  // frame and digest of each demonstration frame
    std::string errors;
};

// The program with the environment settings on a fresh set in its own
// folder, for kWaits frame waits.
ProgramRun RunProgram(const std::string& binary, const std::string& settings) {
    ProgramRun run;
    ScratchFolder folder;
    const fs::path set = folder.Path() / "set";
    const std::string make =
        std::string("'") + KOLVAREN_SAMPLE_DATA_TOOL + "' '" + set.string() + "' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
        run.errors = "the generator failed";
        return run;
    }
    const std::string command = "cd '" + folder.Path().string() + "' && env " + settings +
                                " KOLVAREN_MAX_FRAMES=" + std::to_string(kWaits) +
                                " KOLVAREN_DIGEST=digests.txt '" + binary + "' '" +
                                (set / "environment.txt").string() + "' >/dev/null 2>stderr.txt";
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.errors = folder.Read("stderr.txt");
    std::istringstream lines(folder.Read("digests.txt"));
    for (std::string line; std::getline(lines, line);) {
        // The frame, the mode and the digest; the wait it came after may
        // differ between the hosts.
        std::istringstream fields(line);
        std::string frame, digest;
        int mode = 0;
        if (fields >> frame >> mode >> digest && mode == kModeDemo)
            run.demo.push_back(frame + " " + digest);
    }
    return run;
}

TEST(SdlHostDigests, TheDemonstrationGivesTheHeadlessHostsDigests) {
#ifdef KOLVAREN_NORMAL_BINARY
    GTEST_SKIP() << "the normal build compares the hosts";
#endif
    const char* binary = std::getenv("KOLVAREN_BINARY");
    if (binary == nullptr || !fs::is_regular_file(binary))
        GTEST_SKIP() << "the program was not found";
    if (!VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    VirtualDisplay display;
    ASSERT_TRUE(display.Start());

    const ProgramRun headless = RunProgram(binary, "KOLVAREN_HOST=headless");
    const ProgramRun sdl = RunProgram(
        binary, "DISPLAY=" + display.Name() + " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy");
    ASSERT_EQ(headless.status, 0) << headless.errors;
    ASSERT_EQ(sdl.status, 0) << sdl.errors;
    EXPECT_EQ(headless.errors, "");
    EXPECT_EQ(sdl.errors, "");
    ASSERT_GE(headless.demo.size(), kLeastDemoFrames)
        << "the headless run reached no demonstration";
    ASSERT_GE(sdl.demo.size(), kLeastDemoFrames) << "the SDL run reached no demonstration";
    // The hosts may take a few frames more or less to the demonstration (the
    // opening keeps to the clock): the frames both reached are compared.
    const std::size_t n = std::min(headless.demo.size(), sdl.demo.size());
    std::printf("[ demonstration ] %zu frames on the headless host, %zu on the SDL host\n",
                headless.demo.size(), sdl.demo.size());
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(sdl.demo[i], headless.demo[i]) << "the SDL host parts from the headless host";
}

}  // namespace
