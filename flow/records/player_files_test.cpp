/*
 * Checks the player-file operations against real folders on disk. Each test arranges scratch
 * folders as search folders, acts through player_files or the classes that save through it, and
 * compares complete folder listings, so a leftover temporary or a file in the wrong folder fails
 * as surely as wrong contents. The search paths are shared by the whole process, so they must be
 * set before the operations run.
 */
#include "flow/records/player_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/data_file.h"
#include "flow/records/record_table.h"
#include "flow/replay/replay_recorder.h"
#include "tests/support/record_writer.h"
#include "tests/support/replay_writer.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/unprivileged.h"

namespace {

std::vector<u8> Bytes(const std::string& text) { return std::vector<u8>(text.begin(), text.end()); }

bool Replace(const std::string& name, const std::string& text) {
    const std::vector<u8> bytes = Bytes(text);
    return player_files::ReplaceFile(name, {{bytes.data(), bytes.size()}});
}

}  // namespace

TEST(PlayerFiles, EverythingGoesToTheFirstFolderThatTakesFiles) {
    ScratchFolder second;
    ScratchFolder third;
    // A first search folder that does not exist is passed over; a later one
    // holding an older "state.dat" is still read first when it comes first.
    const std::string missing = second.Prefix() + "no-such-folder/";
    // The missing folder cannot take files, so writes must go to second; third serves only for
    // reading.
    CDataFile::SetSearchPaths(missing.c_str(), second.Prefix().c_str(), third.Prefix().c_str());
    EXPECT_EQ(player_files::PlayerFolder(), second.Prefix());
    third.Write("rp_last.dat", Bytes("old"));
    ASSERT_TRUE(Replace("state.dat", "new"));
    ASSERT_TRUE(player_files::CopyOver(third.File("rp_last.dat"), "rp_gm_m_01_kol.dat"));
    ASSERT_TRUE(player_files::RenameWithin("rp_gm_m_01_kol.dat", "rp_gm_m_02_kol.dat"));
    // Only the renamed copy and the table are left: neither the name it was first copied to nor a
    // temporary remains.
    EXPECT_EQ(second.List(), (std::vector<std::string>{"rp_gm_m_02_kol.dat", "state.dat"}));
    EXPECT_EQ(third.List(), std::vector<std::string>{"rp_last.dat"});

    std::vector<u8> read;
    std::string found;
    ASSERT_TRUE(player_files::ReadWholeFile("rp_last.dat", 100, read, &found));
    EXPECT_EQ(found, third.File("rp_last.dat"));
    EXPECT_FALSE(player_files::ReadWholeFile("rp_last.dat", 2, read));  // longer than the limit
    // With no search folders PlayerFolder is empty, the target path is empty too, and the write is
    // refused before a file is created.
    CDataFile::SetSearchPaths(nullptr, nullptr, nullptr);
    EXPECT_EQ(player_files::PlayerFolder(), "");
    EXPECT_FALSE(Replace("state.dat", "lost"));
}

TEST(PlayerFiles, AFileOfAnotherLetterCaseIsReplacedInPlace) {
    ScratchFolder folder(ScratchFolder::kOnlySearchFolder);
    folder.Write("STATE.DAT", Bytes("old"));
    folder.Write("Rp_Gm_M_01_Kol.dat", Bytes("replay"));
    ASSERT_TRUE(Replace("state.dat", "new"));
    // The lower-case name resolves to the existing file, so its spelling survives and no second
    // file appears beside it.
    EXPECT_EQ(folder.Bytes("STATE.DAT"), Bytes("new"));
    EXPECT_TRUE(player_files::Exists("rp_gm_m_01_kol.dat"));
    ASSERT_TRUE(player_files::Remove("rp_gm_m_01_kol.dat"));
    EXPECT_TRUE(player_files::Remove("rp_gm_m_01_kol.dat"));  // already gone
    EXPECT_EQ(folder.List(), std::vector<std::string>{"STATE.DAT"});
}

TEST(PlayerFiles, OnlyTheTemporariesOfOwnNamesAreStale) {
    ScratchFolder folder(ScratchFolder::kOnlySearchFolder);
    const std::vector<std::string> own = {"state.dat", "rp_last.dat", "rp_gm_m_03_rin.dat"};
    const std::vector<std::string> stale = {
        "state.dat.tmpAb12Cd",
        "STATE.DAT.tmpZZZZZZ",  // the target kept the case of an older file
        "rp_last.dat.tmp000000",
        "Rp_Gm_M_03_Rin.dat.tmpqwerty",
    };
    // Apart from "state.dat" itself, each of these breaks a part of the pattern: the length, the
    // characters at the end, the mark or the name.
    const std::vector<std::string> kept = {
        "state.dat",
        "state.dat.tmp",         // no unique part
        "state.dat.tmpAB12C",    // five characters
        "state.dat.tmpAB12CDE",  // seven
        "state.dat.tmpAB-12C",
        "state.dat.TMPAB12CD",  // another mark
        "state.datx.tmpAB12CD",
        "xstate.dat.tmpAB12CD",
        "rp_gm_m_04_rin.dat.tmpAB12CD",  // not among the names
        "notes.txt.tmpABCDEF",
    };
    for (const std::string& name : stale) folder.Write(name, "half");
    for (const std::string& name : kept) folder.Write(name, "keep");
    // Only regular files go: a folder or a link of the pattern stays, and
    // so does what the link points at.
    folder.Write("rp_last.dat.tmpFOLDER/inside", "keep");
    folder.Write("target", "keep");
    // LINK01 has six letters and digits, so the name passes and only the check of the file type
    // saves the link. Deleting by name alone would remove it.
    std::filesystem::create_symlink(folder.File("target"), folder.File("state.dat.tmpLINK01"));

    EXPECT_EQ(player_files::RemoveStaleTemporaries(own), 4);
    // The link and the folder match by name but survive, so they join the kept names; sorting
    // gives the order in which List is compared.
    std::vector<std::string> want = kept;
    want.insert(want.end(), {"rp_last.dat.tmpFOLDER", "state.dat.tmpLINK01", "target"});
    std::sort(want.begin(), want.end());
    EXPECT_EQ(folder.List(), want);
    EXPECT_EQ(folder.Read("target"), "keep");
    EXPECT_EQ(player_files::RemoveStaleTemporaries(own), 0);

    // The names of the program's own files.
    const std::vector<std::string> names = PlayerFileNames();
    for (const char* name : {"state.dat", "state.dat.bad", "rp_last.dat", "rp_gm_m_01_kol.dat",
                             "rp_gm_j_11_kan.dat", "rp_tr_m_12_rin.dat", "rp_tr_j_01_kan.dat", "result.txt"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    // Four single names, 66 rp_gm replays (11 numbers) and 72 rp_tr replays (12 numbers) make 142.
    EXPECT_EQ(names.size(), 4u + 2u * 3u * 11u + 2u * 3u * 12u);  // two controls, three characters
    // The two replay names lie one past the last number of their kind, 11 and 12.
    for (const char* name : {"netstate.dat", "rp_gm_m_12_kol.dat", "rp_tr_m_13_kol.dat"})
        EXPECT_EQ(std::find(names.begin(), names.end(), name), names.end()) << name;
}

// A game installed read-only with an old "state.dat", replay and
// "result.txt" in its folder, searched before the player's own folder: what
// the player saves is what the next start reads, and appends go beside it.
TEST(PlayerFiles, AReadOnlyFolderSearchedFirstHidesNoSave) {
    ScratchFolder installed;
    ScratchFolder mine;
    fixtures::ScopedResourceEntries rom(
        {{kDefaultSnapshotEntry, fixtures::MakeSnapshotBlob(1, 0, 78)}});
    // The scores 1111 and 2222, and the game ids 7 and 8 below, show whether a load took the
    // installed file or the player's.
    const std::vector<u8> oldTable = fixtures::MakeRecordFile(fixtures::MakeRecordBody(
        [](int, int, bool, int, ScoreRecord& r, std::vector<u8>&) { r.score = 1111; }));
    installed.Write("state.dat", oldTable);
    fixtures::ReplayFileSpec oldReplay;
    oldReplay.frames = fixtures::GameFrames(7);
    installed.Write("rp_gm_m_01_kol.dat", fixtures::MakeReplayFile(oldReplay));
    installed.Write("rp_last.dat", fixtures::MakeReplayFile(oldReplay));
    installed.Write("result.txt", "old\r\n");
    namespace fs = std::filesystem;
    // The old result file itself may be written; its folder may not.
    fs::permissions(installed.Path() / "result.txt", fs::perms::all & ~fs::perms::owner_exec &
                                                         ~fs::perms::group_exec &
                                                         ~fs::perms::others_exec);
    // Mode 0555 lets files be found and read but none be created, so the player folder must be
    // mine although installed is searched first.
    fs::permissions(installed.Path(), fs::perms::owner_read | fs::perms::owner_exec |
                                          fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(mine.Path(), fs::perms::all);
    CDataFile::SetSearchPaths(installed.Prefix().c_str(), mine.Prefix().c_str(), nullptr);

    // The steps run without privileges because root passes over permission bits and could write
    // into installed. The ASSERT macros need a function that returns void; on failure they leave
    // only this lambda.
    const auto asThePlayer = [&] {
        EXPECT_EQ(player_files::PlayerFolder(), mine.Prefix());
        // Before the first save the old table is all there is.
        auto table = std::make_unique<CRecordTable>();
        RecordFileHeader header;
        table->Load(header, true);
        EXPECT_EQ(table->GameRecord(0, 0).score, 1111u);
        table->GameRecord(0, 0).score = 2222;
        ASSERT_TRUE(table->Save(header));
        // A new table object must get 2222 from the disk; the old one would show it from memory.
        auto back = std::make_unique<CRecordTable>();
        back->Load(header, true);
        EXPECT_EQ(back->GameRecord(0, 0).score, 2222u);

        // A slot saved under another character than the old file's.
        auto recorder = std::make_unique<CReplayRecorder>();
        EXPECT_TRUE(recorder->Load(0, false, false));
        EXPECT_EQ(fixtures::GameIdOf(*recorder), 7);
        ReplayHeader replayHeader = fixtures::ReplayFileSpec::DefaultReplayHeader();
        // Character 1 changes the file's name from the _kol to the _rin form, so slot 0 then has
        // two files of different names. The load below must take the one in mine, though installed
        // comes first in the search order.
        replayHeader.character = 1;
        fixtures::RecordGame(*recorder, replayHeader, 8);
        ASSERT_TRUE(recorder->Save(0, 0, nullptr));
        ASSERT_TRUE(recorder->Save(kLastReplaySlot, 0, nullptr));
        for (const i32 slot : {0, kLastReplaySlot}) {
            auto replay = std::make_unique<CReplayRecorder>();
            EXPECT_TRUE(replay->Load(slot, false, false));
            EXPECT_EQ(fixtures::GameIdOf(*replay), 8) << "slot " << slot;
        }

        CDataFile result;
        // Opening to append must start a new file in mine, not extend the old one, whose own mode
        // permits writing.
        ASSERT_TRUE(result.Open("result.txt", CDataFile::kAppend));
        EXPECT_TRUE(result.WriteLine("new"));
        EXPECT_TRUE(result.Close());
    };
    EXPECT_TRUE(RunWithoutPrivileges(asThePlayer)) << "the player's part failed";

    EXPECT_EQ(installed.Bytes("state.dat"), oldTable);
    EXPECT_EQ(installed.Read("result.txt"), "old\r\n");
    EXPECT_EQ(installed.List(), (std::vector<std::string>{"result.txt", "rp_gm_m_01_kol.dat",
                                                          "rp_last.dat", "state.dat"}));
    EXPECT_EQ(mine.List(), (std::vector<std::string>{"result.txt", "rp_gm_m_01_rin.dat",
                                                     "rp_last.dat", "state.dat"}));
    EXPECT_EQ(mine.Read("result.txt"), "new\r\n");
    // The paths outlast this test, so they are cleared before its folders go out of scope.
    CDataFile::SetSearchPaths(nullptr, nullptr, nullptr);
}
