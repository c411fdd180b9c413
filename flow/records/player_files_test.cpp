#include "flow/records/player_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/data_file.h"
#include "tests/support/record_writer.h"
#include "tests/support/scratch_folder.h"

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
    CDataFile::SetSearchPaths(missing.c_str(), second.Prefix().c_str(), third.Prefix().c_str());
    EXPECT_EQ(player_files::PlayerFolder(), second.Prefix());
    third.Write("rp_last.dat", Bytes("old"));
    ASSERT_TRUE(Replace("state.dat", "new"));
    ASSERT_TRUE(player_files::CopyOver(third.File("rp_last.dat"), "rp_gm_m_01_kol.dat"));
    ASSERT_TRUE(player_files::RenameWithin("rp_gm_m_01_kol.dat", "rp_gm_m_02_kol.dat"));
    EXPECT_EQ(second.List(), (std::vector<std::string>{"rp_gm_m_02_kol.dat", "state.dat"}));
    EXPECT_EQ(third.List(), std::vector<std::string>{"rp_last.dat"});

    std::vector<u8> read;
    std::string found;
    ASSERT_TRUE(player_files::ReadWholeFile("rp_last.dat", 100, read, &found));
    EXPECT_EQ(found, third.File("rp_last.dat"));
    EXPECT_FALSE(player_files::ReadWholeFile("rp_last.dat", 2, read));  // longer than the limit
    CDataFile::SetSearchPaths(nullptr, nullptr, nullptr);
    EXPECT_EQ(player_files::PlayerFolder(), "");
    EXPECT_FALSE(Replace("state.dat", "lost"));
}

TEST(PlayerFiles, AFileOfAnotherLetterCaseIsReplacedInPlace) {
    ScratchFolder folder(ScratchFolder::kOnlySearchFolder);
    folder.Write("STATE.DAT", Bytes("old"));
    folder.Write("Rp_Gm_M_01_Kol.dat", Bytes("replay"));
    ASSERT_TRUE(Replace("state.dat", "new"));
    EXPECT_EQ(folder.Bytes("STATE.DAT"), Bytes("new"));
    EXPECT_TRUE(player_files::Exists("rp_gm_m_01_kol.dat"));
    ASSERT_TRUE(player_files::Remove("rp_gm_m_01_kol.dat"));
    EXPECT_TRUE(player_files::Remove("rp_gm_m_01_kol.dat"));  // already gone
    EXPECT_EQ(folder.List(), std::vector<std::string>{"STATE.DAT"});
}
