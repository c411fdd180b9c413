// The program on the headless host, started in a folder with an archive and
// no record table, leaves the default table behind at shut-down.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/data/data_file.h"
#include "flow/records/record_table.h"
#include "tests/support/record_writer.h"
#include "tests/support/rom_writer.h"
#include "tests/support/scratch_folder.h"
#include "world/snapshots/snapshot_blob.h"

namespace {

// Gives an empty string both when KOLVAREN_BINARY is unset and when it names something other than
// a regular file. The tests take empty as their cue to skip.
std::string ProgramPath() {
    const char* binary = std::getenv("KOLVAREN_BINARY");
    return binary != nullptr && std::filesystem::is_regular_file(binary) ? binary : std::string();
}

bool RunIn(const ScratchFolder& folder, const std::string& binary) {
    // The cd comes first so that the files the program opens by bare name are those of the scratch
    // folder, and && keeps it from starting anywhere else. The quotes let both paths hold spaces.
    // std::system waits for the command, so the program has to end by itself.
    const std::string command = "cd '" + folder.Prefix() +
                                "' && env KOLVAREN_HOST=headless KOLVAREN_MAX_FRAMES=120 '" +
                                binary + "' >/dev/null 2>&1";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw);
}

}  // namespace

TEST(RecordsProgram, FirstRunLeavesTheDefaultTable) {
    const std::string binary = ProgramPath();
    if (binary.empty()) GTEST_SKIP() << "the program was not found";
    ScratchFolder folder(ScratchFolder::kOnlySearchFolder);
    // 78 entries make index 77 the last one; the others stay empty.
    std::vector<std::vector<u8>> entries(78);
    const std::vector<u8> snapshot = fixtures::MakeSnapshotBlob(1, 3, 7);
    entries[77] = snapshot;
    ASSERT_TRUE(romfile::WriteResourceFile(folder.File("resource.rom"), entries));

    ASSERT_TRUE(RunIn(folder, binary));
    ASSERT_TRUE(folder.Has("state.dat"));

    const std::vector<u8> file = folder.Bytes("state.dat");
    // The two words read below end at byte 16 + 4 = 20 and byte 20 + 4 = 24, so a shorter file has
    // to stop the test here.
    ASSERT_GE(file.size(), 24u);
    EXPECT_EQ(std::memcmp(file.data(), "KRCD", 4), 0);
    EXPECT_EQ(std::memcmp(file.data() + 4, "106A", 4), 0);
    EXPECT_EQ(snapshot_blob::ReadU32(file.data() + 16), 0x0010181Cu);
    EXPECT_EQ(snapshot_blob::ReadU32(file.data() + 20), 0x64C80210u);

    // Its 46 records are the defaults, each with the archive's snapshot.
    fixtures::ScopedResourceEntries rom({});
    auto table = std::make_unique<CRecordTable>();
    RecordFileHeader header;
    ASSERT_TRUE(table->ReadImage(file.data(), file.size(), header));
    for (int v = 0; v < 2; ++v) {
        // One counter runs over the game rows and then the practice rows, so the row number
        // printed on a failure counts through both groups. r is the row within its own group.
        for (int row = 0; row < CRecordTable::kGameRows + CRecordTable::kPracticeRows; ++row) {
            const bool practice = row >= CRecordTable::kGameRows;
            const int r = practice ? row - CRecordTable::kGameRows : row;
            ScoreRecord want;
            // Game rows from 8 on start the defaults over: row 9 expects default 1. Practice rows
            // use their number as it is.
            CRecordTable::MakeDefaultRecord(want, practice ? r : (r < 8 ? r : r - 8), practice);
            const ScoreRecord& got =
                practice ? table->PracticeRecord(v, r) : table->GameRecord(v, r);
            // Records are compared in their encoded form, which leaves out the snapshot's address
            // in memory. The snapshot bytes are compared separately below.
            u8 a[kScoreRecordBytes], b[kScoreRecordBytes];
            EncodeScoreRecord(want, a);
            EncodeScoreRecord(got, b);
            EXPECT_EQ(std::memcmp(a, b, sizeof a), 0) << v << "/" << row;
            // The size must match first, since the comparison after it reads that many bytes from
            // the record.
            ASSERT_EQ(got.snapshotSize, snapshot.size());
            EXPECT_EQ(std::memcmp(got.snapshot.get(), snapshot.data(), snapshot.size()), 0);
        }
    }
}

TEST(RecordsProgram, OptionAndSettingsWordsSurviveARestart) {
    const std::string binary = ProgramPath();
    if (binary.empty()) GTEST_SKIP() << "the program was not found";
    ScratchFolder folder(ScratchFolder::kOnlySearchFolder);
    std::vector<std::vector<u8>> entries(78);
    entries[77] = fixtures::MakeSnapshotBlob(1, 0, 7);
    ASSERT_TRUE(romfile::WriteResourceFile(folder.File("resource.rom"), entries));
    fixtures::RecordFileSpec spec;
    // Both words differ from the defaults the first test expects, 0x0010181C and 0x64C80210, so a
    // run that fell back to defaults would be noticed.
    spec.options = 0x0050381C;
    spec.settings = 0x0A140210;
    const std::vector<u8> body =
        fixtures::MakeRecordBody([](int index, int, bool, int, ScoreRecord& r, std::vector<u8>&) {
            r.score = 5000u + static_cast<u32>(index);
        });
    folder.Write("state.dat", fixtures::MakeRecordFile(body, spec));

    ASSERT_TRUE(RunIn(folder, binary));
    const std::vector<u8> file = folder.Bytes("state.dat");
    ASSERT_GE(file.size(), 24u);
    EXPECT_EQ(snapshot_blob::ReadU32(file.data() + 16), 0x0050381Cu);
    EXPECT_EQ(snapshot_blob::ReadU32(file.data() + 20), 0x0A140210u);
    auto table = std::make_unique<CRecordTable>();
    RecordFileHeader header;
    ASSERT_TRUE(table->ReadImage(file.data(), file.size(), header));
    // Record index 0 is game row 10 of the second group and index 45, the last, is practice row 0
    // of the first, hence 5000 and 5000 + 45.
    EXPECT_EQ(table->GameRecord(1, 10).score, 5000u);
    EXPECT_EQ(table->PracticeRecord(0, 0).score, 5045u);
    EXPECT_FALSE(folder.Has("state.dat.bad"));
}

TEST(RecordsProgram, StartUpRemovesTheTemporariesOfKilledSavesOnly) {
    const std::string binary = ProgramPath();
    if (binary.empty()) GTEST_SKIP() << "the program was not found";
    ScratchFolder folder(ScratchFolder::kOnlySearchFolder);
    std::vector<std::vector<u8>> entries(78);
    entries[77] = fixtures::MakeSnapshotBlob(1, 0, 7);
    ASSERT_TRUE(romfile::WriteResourceFile(folder.File("resource.rom"), entries));
    folder.Write("state.dat.tmpAb12Cd", "half a table");
    folder.Write("rp_gm_j_02_kan.dat.tmp9Zx0Qw", "half a replay");
    // Each name misses the pattern of the two above in one way: another base name, nothing after
    // ".tmp", or five characters there in place of six.
    const std::vector<std::string> others = {"notes.txt.tmpAb12Cd", "state.dat.tmp", "state.dat.tmpAb12C"};
    for (const std::string& name : others) folder.Write(name, "not ours");

    ASSERT_TRUE(RunIn(folder, binary));
    std::vector<std::string> want = others;
    // The folder held no finished state.dat, so the run adds one.
    want.insert(want.end(), {"resource.rom", "state.dat"});
    std::sort(want.begin(), want.end());
    EXPECT_EQ(folder.List(), want);
}
