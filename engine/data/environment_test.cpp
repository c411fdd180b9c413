/*
 * Checks the settings lookup, the command-line split and the choice of search folders. The lookup
 * and splitting tests work on plain strings in memory, while the LoadEnvironment tests write
 * settings files into three scratch folders that stand for the program's, the argument's and the
 * current folder. Those tests judge the outcome by the text buffer and by the global
 * theSearchPaths, which each call to LoadEnvironment sets anew. The fixture empties the paths
 * again after each test.
 */
#include "engine/data/environment.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "engine/data/data_file.h"
#include "tests/support/scratch_folder.h"

namespace {

struct ValueCase {
    const char* text;  // already upper-cased, as the reader keeps it
    const char* key;
    // Most cases use a default that differs from the number in the text, so a fallback cannot pass
    // for a number that was read.
    i32 defaultValue;
    i32 expected;
};

TEST(EnvironmentValueTest, KeysAreFoundByPlainSubstringAfterOneSeparator) {
    const ValueCase cases[] = {
        {"SND=0", "SND", 1, 0},
        {"SND 0", "SND", 1, 0},
        {"SND:0", "SND", 1, 0},
        {"SND==0", "SND", 1, 1},                     // the second '=' is no number
        {"SND0\r\nLINE=1", "SND", 1, 1},             // '0' is the separator; 'L' no number
        {"SND0\r\n  7", "SND", 1, 7},                // the number is looked for across line ends
        {"JOY10=3", "JOY1", 0, 0},                   // JOY1 matches inside JOY10
        {"XSND=0", "SND", 1, 0},                     // ...and inside a longer word
        {"SND=", "SND", 1, 1},                       // separator alone at the end
        {"SND", "SND", 1, 1},
        {"SND=2\r\nSND=3", "SND", 1, 2},             // the first match wins
        {"SND=-5", "SND", 1, -5},
        {"SND= +42X", "SND", 1, 42},
        {"SND=- 4", "SND", 1, 1},
        {"FIRSTPATH=99999999999", "FIRSTPATH", 2, INT_MAX},
        {"FIRSTPATH=-99999999999999999999999", "FIRSTPATH", 2, INT_MIN},
        {"OTHER=1", "SND", 1, 1},
        {"", "SND", 1, 1},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.text);
        char text[kEnvironmentSize] = {};
        // The cases are short literals, so the copy and its terminator fit well within the 512
        // bytes.
        std::strcpy(text, c.text);
        EXPECT_EQ(GetEnvironmentValue(text, c.key, c.defaultValue), c.expected);
    }
}

TEST(EnvironmentValueTest, EveryKeyHasItsDefault) {
    const char empty[kEnvironmentSize] = {};
    // The expected defaults are written out a second time, so a changed default in the header
    // fails here.
    const std::pair<EnvironmentKey, i32> keys[] = {
        {kEnvFirstPath, 2}, {kEnvSecondPath, 1}, {kEnvThirdPath, 0},   {kEnvResetMidiPort, 0},
        {kEnvPlayCdAudio, 0}, {kEnvJoy1, 0},     {kEnvJoy2, 0},        {kEnvJoy3, 0},
        {kEnvOpeningMovie, 1}, {kEnvScopeVisible, 1}, {kEnvShowSpeed, 0}, {kEnvSound, 1},
        {kEnvMouse1, 0},     {kEnvMouse2, 1},    {kEnvChangeDisplay, 1},
    };
    // With an empty text no key can match, so each lookup returns the default stored with its key.
    for (const auto& [key, expected] : keys) EXPECT_EQ(GetEnvironmentValue(empty, key), expected) << key.name;
    for (i32 n = 1; n <= 16; ++n) EXPECT_EQ(GetCdListValue(empty, n), n + 1) << n;

    // Song 3 has the default 4 and song 16 the default 17, so 9 and 2 can only come from the text.
    char text[kEnvironmentSize] = "CDLIST03=9\r\nCDLIST16=2\r\n";
    EXPECT_EQ(GetCdListValue(text, 3), 9);
    EXPECT_EQ(GetCdListValue(text, 16), 2);
    // CDLIST01 is not in the text, and neither of the other two keys contains it, so song 1 gets 1
    // + 1 = 2.
    EXPECT_EQ(GetCdListValue(text, 1), 2);
}

TEST(EnvironmentValueTest, AFullTextIsNeverReadPastItsEnd) {
    // 512 bytes with no terminator at all: the search stops at the buffer.
    char text[kEnvironmentSize];
    std::memset(text, 'A', sizeof text);
    // The key stands at 508 to 510 and its separator at 511, so the number would start at 512,
    // outside the buffer, and the default 1 is returned.
    std::memcpy(text + kEnvironmentSize - 4, "SND=", 4);
    EXPECT_EQ(GetEnvironmentValue(text, "SND", 1), 1);
    // One byte earlier, the digit 7 falls on index 511, the last byte, and is still read.
    std::memcpy(text + kEnvironmentSize - 5, "SND=7", 5);
    EXPECT_EQ(GetEnvironmentValue(text, "SND", 1), 7);
}

TEST(CommandLineTest, SplitsTwoWordsWithQuotes) {
    struct {
        const char* line;
        const char* first;
        const char* second;
    } cases[] = {
        {"\"C:\\My Game\\prog.exe\" \"D:\\cfg\\set.txt\"", "C:\\My Game\\prog.exe", "D:\\cfg\\set.txt"},
        {"  prog.exe   set.txt  third", "prog.exe", "set.txt"},
        {"prog.exe", "prog.exe", ""},
        {"a\"b c\"d e", "ab cd", "e"},
        {"\"unclosed quote", "unclosed quote", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The words start out filled, so a missing word must be actively emptied to pass.
        std::string first = "x";
        std::string second = "y";
        SplitCommandLine(first, second, c.line);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
}

TEST(CommandLineTest, FolderCandidatesCutAfterTheLastSeparator) {
    // With an empty current folder nothing is put in front of the argument's folder, and the
    // Windows paths come back as they were written.
    EnvironmentInputs inputs{"C:\\My Game\\prog.exe", "D:\\cfg\\set.txt", ""};
    auto folders = EnvironmentFolders(inputs);
    EXPECT_EQ(folders[0], "C:\\My Game\\");
    EXPECT_EQ(folders[1], "D:\\cfg\\");
    EXPECT_EQ(folders[2], "");

    // Without an argument the second candidate stays empty instead of turning into the current
    // folder; the third gains the separator it lacked.
    inputs = {"/opt/game/kolvaren", "", "/home/me/play"};
    folders = EnvironmentFolders(inputs);
    EXPECT_EQ(folders[0], "/opt/game/");
    EXPECT_EQ(folders[1], "");
    EXPECT_EQ(folders[2], "/home/me/play/");

    // A relative argument lies under the current folder; a bare name has no
    // folder of its own.
    inputs = {"kolvaren", "cfg/set.txt", "/home/me/"};
    folders = EnvironmentFolders(inputs);
    EXPECT_EQ(folders[0], "");
    EXPECT_EQ(folders[1], "/home/me/cfg/");
    EXPECT_EQ(folders[2], "/home/me/");
    inputs.argument = "set.txt";
    // The folder is cut from "set.txt" before the current folder is put in front, so nothing is
    // left to extend and the result is empty, not /home/me/.
    EXPECT_EQ(EnvironmentFolders(inputs)[1], "");
}

// Holds one scratch folder for each candidate, so a path found in theSearchPaths tells which
// candidate was picked.
class LoadEnvironmentTest : public ::testing::Test {
protected:
    void TearDown() override { CDataFile::SetSearchPaths(nullptr, nullptr, nullptr); }

    // The program file itself is never created; only the folder part of its path is used.
    EnvironmentInputs Inputs(const std::string& argument = "") const {
        return {(program_.Path() / "kolvaren").string(), argument, current_.Path().string()};
    }

    ScratchFolder program_;
    ScratchFolder settings_;
    ScratchFolder current_;
    char text_[kEnvironmentSize] = {};
};

TEST_F(LoadEnvironmentTest, DefaultSearchOrderIsCurrentThenSettingsThenProgramFolder) {
    // With no settings file in any folder the call returns false, yet it still sets the search
    // paths from the key defaults 2, 1 and 0.
    EXPECT_FALSE(LoadEnvironment(text_, Inputs()));
    EXPECT_EQ(text_[0], '\0');
    EXPECT_EQ(theSearchPaths[0], current_.Prefix());
    // Without an argument the settings folder is empty, and its place in the order stays empty
    // too; the other paths do not move up.
    EXPECT_EQ(theSearchPaths[1], "");
    EXPECT_EQ(theSearchPaths[2], program_.Prefix());

    settings_.Write("set.txt", "snd=0\r\n");
    EXPECT_TRUE(LoadEnvironment(text_, Inputs((settings_.Path() / "set.txt").string())));
    // The lower-case text comes back upper-cased with its line end kept.
    EXPECT_STREQ(text_, "SND=0\r\n");
    EXPECT_EQ(GetEnvironmentValue(text_, kEnvSound), 0);
    EXPECT_EQ(theSearchPaths[0], current_.Prefix());
    EXPECT_EQ(theSearchPaths[1], settings_.Prefix());
    EXPECT_EQ(theSearchPaths[2], program_.Prefix());
}

TEST_F(LoadEnvironmentTest, PathKeysPickCandidatesAndOutOfRangeMeansTheProgramFolder) {
    struct {
        // Keys left out of a text keep their defaults: "FIRSTPATH=5" gives the program's folder
        // for the bad 5, then candidate 1, the settings folder, and candidate 0, the program's
        // folder again.
        const char* text;
        std::string expected[3];
    } cases[] = {
        {"FIRSTPATH=0 SECONDPATH=2 THIRDPATH=1", {program_.Prefix(), current_.Prefix(), settings_.Prefix()}},
        {"FIRSTPATH=5", {program_.Prefix(), settings_.Prefix(), program_.Prefix()}},
        {"FIRSTPATH=-1 THIRDPATH=3", {program_.Prefix(), settings_.Prefix(), program_.Prefix()}},
        {"FIRSTPATH=1 SECONDPATH=1 THIRDPATH=1", {settings_.Prefix(), settings_.Prefix(), settings_.Prefix()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        settings_.Write("set.txt", c.text);
        LoadEnvironment(text_, Inputs((settings_.Path() / "set.txt").string()));
        // The same folder may fill several places; repeated paths are not merged.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(theSearchPaths[i], c.expected[i]) << i;
    }
}

TEST_F(LoadEnvironmentTest, TheArgumentFileIsTakenAsItStandsUpTo511Bytes) {
    // Ten bytes: only those form the text.
    settings_.Write("ten.txt", "snd=0 joy1");
    EXPECT_TRUE(LoadEnvironment(text_, Inputs((settings_.Path() / "ten.txt").string())));
    EXPECT_EQ(std::strlen(text_), 10u);
    EXPECT_STREQ(text_, "SND=0 JOY1");

    // A long file is cut at 511 bytes and terminated.
    std::string longText(600, 'x');
    // The six characters replace indexes 505 to 510, so the text stays 600 long and the key, its
    // number and the blank are the last bytes that fit.
    longText.replace(505, 6, "snd=3 ");
    settings_.Write("long.txt", longText);
    LoadEnvironment(text_, Inputs((settings_.Path() / "long.txt").string()));
    EXPECT_EQ(std::strlen(text_), 511u);
    // Index 510 is the last byte before the terminator; the x that followed it in the file is cut
    // off.
    EXPECT_EQ(text_[510], ' ');
    EXPECT_EQ(GetEnvironmentValue(text_, kEnvSound), 3);

    // A relative argument in another case with backslashes, under the current folder.
    current_.Write("Cfg/Set.TXT", "changedisplay=0");
    EXPECT_TRUE(LoadEnvironment(text_, Inputs("cfg\\set.txt")));
    EXPECT_EQ(GetEnvironmentValue(text_, kEnvChangeDisplay), 0);
    // The search path keeps the argument's own spelling, with its backslash and lower case,
    // although the file was found in Cfg; such a path is resolved when a file is opened under it.
    EXPECT_EQ(theSearchPaths[1], current_.Prefix() + "cfg\\");
}

TEST_F(LoadEnvironmentTest, WithoutAUsableArgumentEnvironmentTxtIsSearched) {
    program_.Write("environment.txt", "snd=2");
    // The upper-case name also shows that the search for environment.txt ignores letter case.
    current_.Write("ENVIRONMENT.TXT", "snd=3");
    // A missing argument file and an empty one both fall back; the current
    // folder comes before the program's.
    EXPECT_TRUE(LoadEnvironment(text_, Inputs((settings_.Path() / "missing.txt").string())));
    // The settings folder is searched first but has no environment.txt yet, so the current
    // folder's 3 is found before the program's 2.
    EXPECT_EQ(GetEnvironmentValue(text_, kEnvSound), 3);
    settings_.Write("empty.txt", "");
    settings_.Write("environment.txt", "snd=4");
    EXPECT_TRUE(LoadEnvironment(text_, Inputs((settings_.Path() / "empty.txt").string())));
    EXPECT_EQ(GetEnvironmentValue(text_, kEnvSound), 4);  // the argument's folder comes first
    EXPECT_TRUE(LoadEnvironment(text_, Inputs()));
    // Without an argument the settings folder is no longer searched, so its 4 gives way to the
    // current folder's 3.
    EXPECT_EQ(GetEnvironmentValue(text_, kEnvSound), 3);
    std::filesystem::remove(current_.Path() / "ENVIRONMENT.TXT");
    EXPECT_TRUE(LoadEnvironment(text_, Inputs()));
    // Only the program's folder, last in the order, still has the file.
    EXPECT_EQ(GetEnvironmentValue(text_, kEnvSound), 2);

    // Nothing to read: an empty text, every key at its default.
    std::filesystem::remove(program_.Path() / "environment.txt");
    // The filler stands for an old text without a terminator; LoadEnvironment has to clear it even
    // when it finds nothing to read.
    std::memset(text_, 'Q', sizeof text_);
    EXPECT_FALSE(LoadEnvironment(text_, Inputs()));
    EXPECT_EQ(text_[0], '\0');
    EXPECT_EQ(GetEnvironmentValue(text_, kEnvSound), 1);
}

}  // namespace
