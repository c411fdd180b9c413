// The kolvaren program itself, run on the headless host.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/platform/picture_paths.h"
#include "tests/support/front_end_data.h"
#include "tests/support/rom_writer.h"
#include "tests/support/scratch_folder.h"

namespace {

// A status of -1 means that no exit code was obtained. A program that runs and fails by itself
// gives its own code instead, so the tests can tell the two apart.
struct RunResult {
    int status = -1;
    std::string errors;
};

// The program: KOLVAREN_BINARY, else "kolvaren" in the folder the tests run
// in (the build folder); empty when neither is there.
std::string ProgramPath() {
    if (const char* binary = std::getenv("KOLVAREN_BINARY")) return binary;
    // With the error code passed in, a current folder that cannot be read yields an empty path
    // here instead of an exception, and the tests are skipped.
    std::error_code error;
    const auto beside = std::filesystem::current_path(error) / "kolvaren";
    return !error && std::filesystem::is_regular_file(beside) ? beside.string() : std::string();
}

// Runs the program in the folder with the extra environment settings.
RunResult RunProgram(const ScratchFolder& folder, const std::string& settings) {
    const std::string binary = ProgramPath();
    RunResult result;
    const std::string errors = (folder.Path() / "stderr.txt").string();
    // The cd comes first so that relative names in the settings, such as input.txt, are found in
    // the scratch folder. A relative KOLVAREN_BINARY would be looked up there too. The settings
    // stand unquoted because the shell must split them at spaces into separate NAME=value words
    // for env; a value therefore cannot hold a space.
    const std::string command = "cd '" + folder.Path().string() +
                                "' && env KOLVAREN_HOST=headless " + settings + " '" + binary +
                                "' 2>'" + errors + "' >/dev/null";
    // The result is a wait status, not an exit code: on Linux an exit with 2 arrives as 512, and
    // WEXITSTATUS turns it back into 2.
    const int raw = std::system(command.c_str());
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    result.errors = text.str();
    return result;
}

TEST(Program, WithoutArchiveReportsTheRomAndFails) {
    if (ProgramPath().empty()) GTEST_SKIP() << "the program was not found";
    ScratchFolder folder;
    const RunResult run = RunProgram(folder, "");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.status, -1);
    EXPECT_NE(run.errors.find("ROM読み込みエラー"), std::string::npos) << run.errors;
    // RunMode reports this text when it meets a mode it cannot run, so its absence shows that the
    // failure came before that point.
    EXPECT_EQ(run.errors.find("This program will be closed."), std::string::npos);
}

TEST(Program, WithArchiveRunsTheModesAndEndsCleanly) {
    if (ProgramPath().empty()) GTEST_SKIP() << "the program was not found";
    ScratchFolder folder;
    ASSERT_TRUE(
        romfile::WriteResourceFile(folder.Path() / "resource.rom",
                                   {romfile::PatternBytes(64, 1), romfile::PatternBytes(64, 2)}));
    // The boot screen's palette and picture.
    ASSERT_TRUE(folder.Write(ResourceString(1), fixtures::FrontEndPalette(1)));
    ASSERT_TRUE(folder.Write(ResourceString(9), fixtures::FrontEndPictureFile(9)));
    // The limit of 600 lies well above the boot screen's 290 steps, leaving frames for the opening
    // before WaitFrame calls OnClose.
    const RunResult run = RunProgram(folder, "KOLVAREN_MAX_FRAMES=600");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors.find("ROM読み込みエラー"), std::string::npos) << run.errors;
    // The boot screen runs its 290 steps, the opening takes over and the
    // frame limit closes the window: no mode fails.
    EXPECT_EQ(run.errors.find("This program will be closed."), std::string::npos) << run.errors;
}

TEST(Program, AMalformedInputScriptEndsTheProgramBeforeStartUp) {
    if (ProgramPath().empty()) GTEST_SKIP() << "the program was not found";
    ScratchFolder folder;
    ASSERT_TRUE(folder.Write("input.txt", "# moves\n3 mouse 4 4\n5 key 25 sideways\n"));
    const RunResult run = RunProgram(folder, "KOLVAREN_INPUT=input.txt KOLVAREN_MAX_FRAMES=60");
    EXPECT_EQ(run.status, 2) << run.errors;
    EXPECT_NE(run.errors.find("KOLVAREN_INPUT: line 3"), std::string::npos) << run.errors;
    // No start-up: the missing archive is never looked for.
    EXPECT_EQ(run.errors.find("ROM読み込みエラー"), std::string::npos) << run.errors;
}

TEST(Program, RunsWithScriptedInputAndADigestFileAlike) {
    if (ProgramPath().empty()) GTEST_SKIP() << "the program was not found";
    std::string digests[2];
    for (std::string& digest : digests) {
        // Each pass gets a fresh folder, so the second run cannot pick up a digest or any other
        // file left by the first.
        ScratchFolder folder;
        ASSERT_TRUE(romfile::WriteResourceFile(
            folder.Path() / "resource.rom",
            {romfile::PatternBytes(64, 1), romfile::PatternBytes(64, 2)}));
        ASSERT_TRUE(folder.Write("input.txt",
                                 "1 key 25 down\n2 key 25 up\n4 button 0 down\n6 mouse -3 2\n"));
        const RunResult run = RunProgram(
            folder, "KOLVAREN_INPUT=input.txt KOLVAREN_DIGEST=digest.txt KOLVAREN_MAX_FRAMES=120");
        EXPECT_EQ(run.status, 0) << run.errors;
        // Checked before reading, so that two missing files cannot pass as equal digests.
        ASSERT_TRUE(folder.Has("digest.txt"));
        digest = folder.Read("digest.txt");
    }
    EXPECT_EQ(digests[0], digests[1]);
}

}  // namespace
