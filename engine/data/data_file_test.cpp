/*
 * Checks CDataFile end to end on real files: search order, name resolution, replacing writes,
 * failing closes, line endings and the read cache. Tests put files into scratch folders, hand
 * those folders over as search paths and then compare what CDataFile returns with what is on disk.
 * The search paths, the cache switch and the cache tables are globals shared by all tests, so the
 * fixture resets them around each one. Setting the search paths clears the cache tables, so a test
 * sets its paths before it fills the cache.
 */
#include "engine/data/data_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

class DataFileTest : public ::testing::Test {
protected:
    // Three null paths leave all search paths empty and clear the cache tables, so a test starts
    // without folders until it names its own.
    void SetUp() override { CDataFile::SetSearchPaths(nullptr, nullptr, nullptr); }
    void TearDown() override {
        // A block left here could be served to a later test that uses the same file name, since
        // cached names do not include the folder given as search path.
        CDataFile::FreeCache();
        CDataFile::EnableCache(0);
        CDataFile::SetSearchPaths(nullptr, nullptr, nullptr);
    }

    // The whole file as read through CDataFile; "<none>" when it will not open.
    static std::string ReadAll(const char* name, u8 noCache = 0) {
        CDataFile file;
        if (!file.Open(name, CDataFile::kRead, noCache)) return "<none>";
        // The buffer takes its length from GetSize, so a size that is too large shows up as
        // "<short>" and one that is too small as cut text.
        std::string text(file.GetSize(), '\0');
        if (!file.Read(text.data(), static_cast<i32>(text.size()))) return "<short>";
        return text;
    }

    // Prefix() ends with a separator and can serve as a search path directly; Path() does not, and
    // the tests use it to build other paths.
    ScratchFolder first_;
    ScratchFolder second_;
};

TEST_F(DataFileTest, SearchPathsAreTriedInOrderAndEmptyOnesSkipped) {
    first_.Write("both.txt", "first");
    second_.Write("both.txt", "second");
    second_.Write("only.txt", "only in second");
    const std::string a = first_.Prefix();
    const std::string b = second_.Prefix();

    // The empty middle path has to be skipped: put in front of a name it would leave the bare
    // name, which means a file in the current folder.
    CDataFile::SetSearchPaths(a.c_str(), "", b.c_str());
    EXPECT_EQ(ReadAll("both.txt"), "first");
    EXPECT_EQ(ReadAll("only.txt"), "only in second");
    EXPECT_EQ(ReadAll("missing.txt"), "<none>");

    // The order is now reversed and the null comes first, so "second" shows that the position in
    // the list decides, not the folder.
    CDataFile::SetSearchPaths(nullptr, b.c_str(), a.c_str());
    EXPECT_EQ(ReadAll("both.txt"), "second");

    // The prefix is plain text in front of the name: a folder given without
    // its separator makes another name.
    CDataFile::SetSearchPaths((first_.Path() / "bo").string().c_str(), nullptr, nullptr);
    // The prefix ends in "bo", so "bo" + "th.txt" names both.txt.
    EXPECT_EQ(ReadAll("th.txt"), "first");

    // A folder of the name is no file.
    first_.Write("sub/x.txt", "x");
    // On Linux fopen can open a folder for reading without an error, so a non-null stream alone
    // would not prove that the name is a file.
    CDataFile::SetSearchPaths(a.c_str(), b.c_str(), nullptr);
    EXPECT_EQ(ReadAll("sub"), "<none>");
}

TEST_F(DataFileTest, BackslashesAndLetterCaseResolveOnRead) {
    first_.Write("BMCM/BM_PAL.BMP", "palette");
    first_.Write("Stage/Sub/Pic.KGD", "picture");
    CDataFile::SetSearchPaths(first_.Prefix().c_str(), nullptr, nullptr);
    // Three things differ from the disk here: the separator, the case of the folder and the case
    // of the file.
    EXPECT_EQ(ReadAll("bmcm\\bm_pal.bmp"), "palette");
    EXPECT_EQ(ReadAll("BMCM/BM_PAL.BMP"), "palette");
    EXPECT_EQ(ReadAll("stage\\SUB\\pic.kgd"), "picture");
    // One component without a match fails the whole path, although Stage and Pic.KGD both exist.
    EXPECT_EQ(ReadAll("stage\\nothere\\pic.kgd"), "<none>");

    // The prefix itself may be written the Windows way and in another case.
    std::string windowsPrefix = first_.Prefix() + "Bmcm\\";
    CDataFile::SetSearchPaths(windowsPrefix.c_str(), nullptr, nullptr);
    EXPECT_EQ(ReadAll("bm_pal.bmp"), "palette");
}

TEST_F(DataFileTest, WritesReuseTheCaseOfAnExistingFileAndReplaceItWhole) {
    first_.Write("SAVE/STATE.DAT", "old contents that are long");
    CDataFile::SetSearchPaths(first_.Prefix().c_str(), nullptr, nullptr);
    {
        CDataFile file;
        ASSERT_TRUE(file.Open("save\\state.dat", CDataFile::kWrite));
        ASSERT_TRUE(file.Write("new", 3));
        // Until the write is complete the old file stands.
        EXPECT_EQ(first_.Read("SAVE/STATE.DAT"), "old contents that are long");
        EXPECT_TRUE(file.Close());
    }
    // A single entry shows two things: the name on disk kept its upper case, and the temporary
    // file is gone after the rename.
    EXPECT_EQ(first_.List("SAVE"), std::vector<std::string>{"STATE.DAT"});
    EXPECT_EQ(first_.Read("SAVE/STATE.DAT"), "new");

    // A new file keeps the name as given.
    {
        CDataFile file;
        // The existing folder SAVE is matched without regard to case, while the new last component
        // is created as Result.txt.
        ASSERT_TRUE(file.Open("save\\Result.txt", CDataFile::kWrite));
        EXPECT_TRUE(file.WriteLine("one"));
        EXPECT_TRUE(file.Close());
    }
    {
        CDataFile file;
        // The append has to find Result.txt under its other spelling; otherwise a second file
        // would appear and the listing below would have three names.
        ASSERT_TRUE(file.Open("SAVE\\RESULT.TXT", CDataFile::kAppend));
        EXPECT_TRUE(file.WriteLine("two"));
        EXPECT_TRUE(file.Close());
    }
    EXPECT_EQ(first_.List("SAVE"), (std::vector<std::string>{"Result.txt", "STATE.DAT"}));
    EXPECT_EQ(first_.Read("SAVE/Result.txt"), "one\r\ntwo\r\n");

    // A write dropped by Discard, or by a writer that gives up part-way and
    // returns without closing, leaves the old file alone and no temporary
    // behind; so does reopening the object for something else.
    const auto dropped = [&](const char* what, auto drop) {
        SCOPED_TRACE(what);
        {
            // The inner block ends the object's life before the checks, so in the "abandoned" case
            // it is the destructor that drops the write.
            CDataFile file;
            ASSERT_TRUE(file.Open("save/state.dat", CDataFile::kWrite));
            ASSERT_TRUE(file.Write("half", 4));
            drop(file);
        }
        EXPECT_EQ(first_.Read("SAVE/STATE.DAT"), "new");
        EXPECT_EQ(first_.List("SAVE"), (std::vector<std::string>{"Result.txt", "STATE.DAT"}));
    };
    dropped("discarded", [](CDataFile& file) { file.Discard(); });
    dropped("abandoned", [](CDataFile&) {});
    // Open first drops the write in progress and only then opens the other file, so no Close or
    // Discard is needed between the two.
    dropped("reopened", [](CDataFile& file) { EXPECT_TRUE(file.Open("save/result.txt", CDataFile::kRead)); });

    // No folder to write into.
    CDataFile file;
    // Only the last component of a written name may be new; a missing folder is not created.
    EXPECT_FALSE(file.Open("nofolder\\x.dat", CDataFile::kWrite));
}

TEST_F(DataFileTest, CloseReportsAFailedFlushOrReplace) {
    // Appends go to the folder writes go to, so this needs a writable /dev.
    if (fs::exists("/dev/full") && ::access("/dev", W_OK | X_OK) == 0) {
        CDataFile::SetSearchPaths("/dev/", nullptr, nullptr);
        CDataFile full;
        // The device /dev/full refuses written data with a "no space" error. Append mode writes to
        // the target itself, where mode 1 would go through a temporary file in /dev.
        ASSERT_TRUE(full.Open("full", CDataFile::kAppend));
        // Eight bytes fit into the stream's buffer, so the write succeeds and the error first
        // appears when Close flushes.
        EXPECT_TRUE(full.Write("buffered", 8));
        EXPECT_FALSE(full.Close());
    }

    first_.Write("gone/keep.txt", "");
    CDataFile::SetSearchPaths(first_.Prefix().c_str(), nullptr, nullptr);
    CDataFile file;
    ASSERT_TRUE(file.Open("gone\\state.dat", CDataFile::kWrite));
    EXPECT_TRUE(file.Write("data", 4));
    // Removing the folder takes away both the temporary file and the place to rename it to, while
    // the open stream still accepts data; the failure is left for Close to report.
    fs::remove_all(first_.Path() / "gone");
    EXPECT_FALSE(file.Close());
    // Even a failed Close leaves the object closed, so it can be used for another Open.
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(DataFileTest, FormattedAndPlainLinesEndWithCarriageReturnAndLineFeed) {
    CDataFile::SetSearchPaths(first_.Prefix().c_str(), nullptr, nullptr);
    {
        CDataFile file;
        ASSERT_TRUE(file.Open("result.txt", CDataFile::kWrite));
        EXPECT_TRUE(file.WriteFormatLine("STAGE %4d", 5));
        // The width covers the sign: -12 is padded to nine characters and the literal 0 follows,
        // which gives "      -120".
        EXPECT_TRUE(file.WriteFormatLine("%9d0", -12));
        EXPECT_TRUE(file.WriteLine(""));
        EXPECT_TRUE(file.WriteLine("END"));
        // The lines take 10 + 2, 10 + 2, 0 + 2 and 3 + 2 bytes, 31 in all, with CR LF counted as
        // two bytes.
        EXPECT_EQ(file.Tell(), 31);
        // Reading a file open for writing fails.
        char c = 0;
        EXPECT_FALSE(file.Read(&c, 1));
        EXPECT_TRUE(file.Close());
    }
    EXPECT_EQ(first_.Read("result.txt"), "STAGE    5\r\n      -120\r\n\r\nEND\r\n");

    CDataFile reader;
    ASSERT_TRUE(reader.Open("result.txt", CDataFile::kRead));
    // The mode is enforced in the other direction too: all three ways of writing fail on a file
    // open for reading.
    EXPECT_FALSE(reader.Write("x", 1));
    EXPECT_FALSE(reader.WriteLine("x"));
    EXPECT_FALSE(reader.WriteFormatLine("%d", 1));
}

TEST_F(DataFileTest, TheCacheReadsEachFileFromDiskOnce) {
    first_.Write("pic.kgd", "picture bytes");
    CDataFile::SetSearchPaths(first_.Prefix().c_str(), nullptr, nullptr);
    CDataFile::EnableCache(1);
    EXPECT_EQ(ReadAll("pic.kgd"), "picture bytes");
    // With the file gone from the disk, the next read can only succeed from memory.
    fs::remove(first_.Path() / "pic.kgd");
    EXPECT_EQ(ReadAll("pic.kgd"), "picture bytes");
    // noCache goes to the disk.
    EXPECT_EQ(ReadAll("pic.kgd", 1), "<none>");
    // Names are compared exactly: another spelling is another file.
    EXPECT_EQ(ReadAll("PIC.KGD"), "<none>");

    // Switching the cache off bypasses the blocks but does not free them, as the read after
    // switching it on again shows.
    CDataFile::EnableCache(0);
    EXPECT_EQ(ReadAll("pic.kgd"), "<none>");

    CDataFile::EnableCache(1);
    EXPECT_EQ(ReadAll("pic.kgd"), "picture bytes");
    CDataFile::FreeCache();
    EXPECT_EQ(ReadAll("pic.kgd"), "<none>");
}

TEST_F(DataFileTest, CachedOpensThatFailLeaveNoSlotBehind) {
    first_.Write("empty.kgd", "");
    first_.Write("good.kgd", "good");
    CDataFile::SetSearchPaths(first_.Prefix().c_str(), nullptr, nullptr);
    CDataFile::EnableCache(1);

    CDataFile file;
    // An empty file is refused by the cache; a missing one by everything.
    EXPECT_FALSE(file.Open("empty.kgd", CDataFile::kRead));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_FALSE(file.Open("missing.kgd", CDataFile::kRead));
    EXPECT_FALSE(file.IsOpen());
    // Slots fill from 0 upward, so an empty name in slot 0 proves that neither failed open claimed
    // one.
    EXPECT_TRUE(theCacheNames[0].empty());

    // The same object is used again after two failed opens, and it takes the first slot.
    ASSERT_TRUE(file.Open("good.kgd", CDataFile::kRead));
    EXPECT_EQ(theCacheNames[0], "good.kgd");
    EXPECT_EQ(file.GetSize(), 4u);
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsOpen());
    // Close detaches the object from its slot; from here on it answers as a file that was never
    // opened: size 0, failing reads and seeks, position -1.
    EXPECT_EQ(file.GetSize(), 0u);
    char c = 0;
    EXPECT_FALSE(file.Read(&c, 1));
    EXPECT_FALSE(file.Seek(0, CDataFile::kFromStart));
    EXPECT_EQ(file.Tell(), -1);
}

TEST_F(DataFileTest, AFullCacheOpensFurtherFilesDirectly) {
    CDataFile::SetSearchPaths(first_.Prefix().c_str(), nullptr, nullptr);
    // The loop runs to kCacheSlots inclusive and so makes 251 files, f0 to f250, one more than the
    // table holds.
    for (int i = 0; i <= kCacheSlots; ++i) first_.Write("f" + std::to_string(i), "file " + std::to_string(i));
    CDataFile::EnableCache(1);
    for (int i = 0; i < kCacheSlots; ++i) {
        ASSERT_EQ(ReadAll(("f" + std::to_string(i)).c_str()), "file " + std::to_string(i));
    }
    EXPECT_FALSE(theCacheNames[kCacheSlots - 1].empty());
    EXPECT_EQ(ReadAll("f250"), "file 250");
    // The 251st was not cached, the first ones still are.
    fs::remove(first_.Path() / "f250");
    // Both files are removed, but f0 still has its block in the table while f250 has to come from
    // the disk.
    fs::remove(first_.Path() / "f0");
    EXPECT_EQ(ReadAll("f250"), "<none>");
    EXPECT_EQ(ReadAll("f0"), "file 0");
}

// Reads and seeks on a 120-byte file, served from the cache and from disk:
// both must agree.
struct BoundaryCase {
    const char* what;
    i32 seekOffset;
    i32 seekOrigin;
    // The result Seek must give on a cached file; the next field holds the one for a file read
    // from disk.
    bool seekOk;
    bool directSeekOk;  // the C library lets a stream seek past its end
    i32 readCount;  // 0: no read
    bool readOk;
    // Not zero for each failing read: a read that runs over the end still delivers the bytes that
    // are left.
    i32 bytesCopied;
    // The position after the read. The start of the compared bytes is derived from it, as
    // tellAfter - bytesCopied.
    i32 tellAfter;
};

// The parameter is the cache switch itself: 1 serves the file from memory, 0 from disk.
class DataFileBoundaryTest : public DataFileTest, public ::testing::WithParamInterface<u8> {};

TEST_P(DataFileBoundaryTest, ReadsAndSeeksAtTheEdgesOfTheFile) {
    std::string contents(120, '\0');
    // Byte i holds i + 1, so the values run from 1 to 120: each position can be told apart, and
    // none equals the filler 0x7F (127).
    for (int i = 0; i < 120; ++i) contents[static_cast<std::size_t>(i)] = static_cast<char>(i + 1);
    first_.Write("f.bin", contents);
    CDataFile::SetSearchPaths(first_.Prefix().c_str(), nullptr, nullptr);
    const bool cached = GetParam() != 0;
    CDataFile::EnableCache(GetParam());

    const BoundaryCase cases[] = {
        {"read 100 at 90 copies the last 30 and fails", 90, CDataFile::kFromStart, true, true, 100, false, 30, 120},
        {"read the last 30 exactly", 90, CDataFile::kFromStart, true, true, 30, true, 30, 120},
        {"read at the end", 120, CDataFile::kFromStart, true, true, 1, false, 0, 120},
        {"seek to 121 fails", 121, CDataFile::kFromStart, false, true, 0, false, 0, 0},
        {"seek before the start fails", -1, CDataFile::kFromStart, false, false, 0, false, 0, 0},
        {"seek from the end", -20, CDataFile::kFromEnd, true, true, 20, true, 20, 120},
        {"seek from the current position", 7, CDataFile::kFromCurrent, true, true, 3, true, 3, 10},
        {"read nothing", 5, CDataFile::kFromStart, true, true, 0, true, 0, 5},
    };
    for (const BoundaryCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object per case starts at position 0, which the seek from the current position
        // relies on: 0 + 7, then 3 bytes read, gives 10.
        CDataFile file;
        ASSERT_TRUE(file.Open("f.bin", CDataFile::kRead));
        EXPECT_EQ(file.m_cacheSlot != CDataFile::kNoSlot, cached);
        EXPECT_EQ(file.GetSize(), 120u);
        EXPECT_EQ(file.Seek(c.seekOffset, c.seekOrigin), cached ? c.seekOk : c.directSeekOk);
        std::string got(128, '\x7F');
        // "read nothing" has count 0 but expects success, so it still calls Read; the two failing
        // seeks have 0 and false and skip it.
        if (c.readCount > 0 || c.readOk) {
            EXPECT_EQ(file.Read(got.data(), c.readCount), c.readOk);
            // For the read of 100 at 90 this is 120 - 30 = 90; for the seek from the current
            // position it is 10 - 3 = 7.
            const i32 start = c.tellAfter - c.bytesCopied;
            EXPECT_EQ(got.substr(0, static_cast<std::size_t>(c.bytesCopied)),
                      contents.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(c.bytesCopied)));
            // The byte after the copied ones must still be the filler, so Read has not written
            // beyond what it delivered.
            EXPECT_EQ(got[static_cast<std::size_t>(c.bytesCopied)], '\x7F');
            if (c.seekOk) {
                EXPECT_EQ(file.Tell(), c.tellAfter);
            }
        }
        // After the end every read fails.
        if (c.tellAfter == 120) {
            EXPECT_FALSE(file.Read(got.data(), 1));
        }
    }

    // A failed seek leaves the position where it was.
    CDataFile file;
    ASSERT_TRUE(file.Open("f.bin", CDataFile::kRead));
    ASSERT_TRUE(file.Seek(10, CDataFile::kFromStart));
    // Position 10 with offset -11 gives -1, one byte before the start.
    EXPECT_FALSE(file.Seek(-11, CDataFile::kFromCurrent));
    EXPECT_FALSE(file.Seek(-1, CDataFile::kFromStart));
    // Both seeks aim at 121, one past the end (120 + 1 and 10 + 111). A direct stream would accept
    // them and move, so the check for position 10 holds only without them.
    if (cached) {
        EXPECT_FALSE(file.Seek(1, CDataFile::kFromEnd));
        EXPECT_FALSE(file.Seek(111, CDataFile::kFromCurrent));
    }
    EXPECT_EQ(file.Tell(), 10);
    char c = 0;
    ASSERT_TRUE(file.Read(&c, 1));
    // The byte at position 10 has the value 11, so the data agrees with what Tell reports.
    EXPECT_EQ(c, 11);
}

INSTANTIATE_TEST_SUITE_P(CachedAndDirect, DataFileBoundaryTest, ::testing::Values(u8{1}, u8{0}));

TEST_F(DataFileTest, ReadUpToStopsAtTheEnd) {
    first_.Write("e.txt", "0123456789");
    CDataFile::SetSearchPaths(first_.Prefix().c_str(), nullptr, nullptr);
    for (u8 cache : {u8{0}, u8{1}}) {
        CDataFile::EnableCache(cache);
        CDataFile file;
        ASSERT_TRUE(file.Open("e.txt", CDataFile::kRead));
        // The buffer is zeroed and larger than the file, so the ten bytes read are followed by a
        // terminator and compare as a string.
        char text[512] = {};
        EXPECT_EQ(file.ReadUpTo(text, 512), 10);
        EXPECT_EQ(std::string(text), "0123456789");
        // At the end the result is 0, the same value a failed read gives.
        EXPECT_EQ(file.ReadUpTo(text, 512), 0);
    }
}

}  // namespace
