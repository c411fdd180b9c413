/*
 * Tests loading and lookup of the resource archive on files written to a scratch folder. The
 * romfile helpers build sound or deliberately faulty archives, Load finds them through the search
 * paths, and the tests then compare entries or expect a refusal. The loaded body and the search
 * paths are static state shared by all tests, so the fixture sets the paths before each test and
 * resets both afterwards.
 */
#include "engine/data/resource_rom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/data_file.h"
#include "tests/support/allocation_probe.h"
#include "tests/support/rom_writer.h"
#include "tests/support/scratch_folder.h"

namespace {

using romfile::RomFault;

class ResourceRomTest : public ::testing::Test {
  protected:
    void SetUp() override { CDataFile::SetSearchPaths(folder_.Prefix().c_str(), nullptr, nullptr); }
    void TearDown() override {
        // The body is global and would otherwise still be loaded when the next test starts.
        CResourceRom::Free();
        CDataFile::SetSearchPaths(nullptr, nullptr, nullptr);
    }

    void WriteRom(const std::vector<u8>& file) const {
        // A fatal assertion in a helper leaves only the helper; the calling test runs on.
        ASSERT_FALSE(file.empty());
        folder_.Write("resource.rom", file);
    }

    ScratchFolder folder_;
};

// Four entries of 300, 0, 1000 and 3 bytes. The empty second one covers equal start and end
// offsets, and the damage test relies on the 300.
std::vector<std::vector<u8>> SampleEntries() {
    return {romfile::PatternBytes(300, 1), {}, romfile::PatternBytes(1000, 2), {'A', 'B', 'C'}};
}

TEST_F(ResourceRomTest, LoadsEntriesByNumber) {
    const auto entries = SampleEntries();
    WriteRom(romfile::BuildResourceFile(entries));
    ASSERT_TRUE(CResourceRom::Load());
    ASSERT_NE(theResourceBlock, nullptr);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const u16 id = static_cast<u16>(i + 1);
        SCOPED_TRACE(id);
        ASSERT_EQ(CResourceRom::GetSize(id), entries[i].size());
        const u8* data = CResourceRom::GetData(id);
        // This holds for the empty entry too: it is present, with size 0, unlike an id that does
        // not exist.
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(std::vector<u8>(data, data + entries[i].size()), entries[i]);
    }
    // Id 0 is none; ids past the offset table are none.
    EXPECT_EQ(CResourceRom::GetData(0), nullptr);
    EXPECT_EQ(CResourceRom::GetSize(0), 0u);
    // Four entries make five offsets, and the fifth only marks the end of entry 4, so 5 is the
    // first id refused.
    EXPECT_EQ(CResourceRom::GetData(5), nullptr);
    EXPECT_EQ(CResourceRom::GetSize(5), 0u);
    EXPECT_EQ(CResourceRom::GetData(0xFFFF), nullptr);

    CResourceRom::Free();
    EXPECT_EQ(theResourceBlock, nullptr);
    EXPECT_EQ(CResourceRom::GetData(1), nullptr);
    EXPECT_EQ(CResourceRom::GetSize(1), 0u);
}

TEST_F(ResourceRomTest, NameAndFolderMayDifferInCase) {
    ScratchFolder other;
    other.Write("DATA/RESOURCE.ROM", romfile::BuildResourceFile(SampleEntries()));
    // The file is stored as DATA/RESOURCE.ROM, while this prefix says data and Load asks for
    // resource.rom, so only a lookup that ignores case finds it.
    const std::string prefix = other.Prefix() + "data\\";
    CDataFile::SetSearchPaths(nullptr, prefix.c_str(), nullptr);
    EXPECT_TRUE(CResourceRom::Load());
}

TEST_F(ResourceRomTest, OffsetTableGivesStartAndLength) {
    // 99 offsets, so entry 1 starts at 0x129 right after the table; it runs
    // to 0x200, and entries 2 to 98 are empty.
    std::vector<std::vector<u8>> entries(98);
    // 99 offsets of 3 bytes fill 297 = 0x129 bytes, and 0x200 - 0x129 = 0xD7 is the length of
    // entry 1.
    entries[0] = romfile::PatternBytes(0xD7, 7);
    const std::vector<u8> body = romfile::BuildResourceBody(entries);
    ASSERT_EQ(body[0] | (body[1] << 8) | (body[2] << 16), 0x129);
    ASSERT_EQ(body[3] | (body[4] << 8) | (body[5] << 16), 0x200);
    WriteRom(romfile::PackResourceFile(body));
    ASSERT_TRUE(CResourceRom::Load());
    EXPECT_EQ(CResourceRom::GetData(1), theResourceBlock + 0x129);
    EXPECT_EQ(CResourceRom::GetSize(1), 0xD7u);
    // Id 98 uses the last two offsets, its end being read at bytes 294 to 296. Id 99 would need
    // bytes 297 to 299, which already belong to entry 1.
    EXPECT_EQ(CResourceRom::GetSize(98), 0u);
    EXPECT_NE(CResourceRom::GetData(98), nullptr);
    EXPECT_EQ(CResourceRom::GetData(99), nullptr);
}

TEST_F(ResourceRomTest, BadEntriesAreRefusedOneByOne) {
    // Entry 2 runs backwards, entry 4 past the body; entries 1 and 3 are fine.
    std::vector<u8> body;
    // The first offset, 15, is also the length of this five-offset table. Entry 1 spans 15 to 20
    // and entry 3 spans 18 to 30, giving the sizes 5 and 12 below; that they overlap does not
    // matter, as each range is checked by itself.
    const u32 offsets[] = {15, 20, 18, 30, 0x7FFFFF};
    for (u32 o : offsets) {
        for (int i = 0; i < 3; ++i) body.push_back(static_cast<u8>(o >> (8 * i)));
    }
    const std::vector<u8> filler = romfile::PatternBytes(40, 3);
    body.insert(body.end(), filler.begin(), filler.end());
    // The last byte brings the XOR of the body to zero. Without it Load would refuse the whole
    // archive and no single entry could be tested.
    u8 balance = 0;
    for (u8 b : body) balance ^= b;
    body.push_back(balance);
    WriteRom(romfile::PackResourceFile(body));
    ASSERT_TRUE(CResourceRom::Load());
    const struct {
        u16 id;
        bool present;
        u32 size;
    } cases[] = {{1, true, 5}, {2, false, 0}, {3, true, 12}, {4, false, 0}, {5, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(CResourceRom::GetData(c.id) != nullptr, c.present);
        EXPECT_EQ(CResourceRom::GetSize(c.id), c.size);
    }
}

TEST_F(ResourceRomTest, DamagedArchivesAreRefusedWhole) {
    const struct {
        RomFault fault;
        const char* what;
        // Trailing bytes are accepted while the packed part is at most 4 bytes longer than the
        // unpacked size, since the unpacker stops once it has produced its output and ignores the
        // rest.
        bool loads;
    } cases[] = {
        {RomFault::kShortHeader, "ends inside the header", false},
        {RomFault::kWrongMagic, "wrong magic", false},
        {RomFault::kOldVersion, "version 105A", false},
        {RomFault::kTooLarge, "size 0xA00000", false},
        {RomFault::kNegativeSize, "negative size", false},
        {RomFault::kTinySize, "size below the offset table", false},
        {RomFault::kTruncated, "truncated body", false},
        {RomFault::kTrailingBytes, "body longer than the buffer", false},
        {RomFault::kXorOne, "body XORs to 1", false},
        {RomFault::kDamagedCheck, "damaged check byte", false},
        {RomFault::kClaimsTooMuch, "size far beyond what the packed body gives", false},
        {RomFault::kTrailingBytesInBuffer, "a few trailing bytes within the buffer", true},
        {RomFault::kNone, "sound archive", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A loaded archive stands until the next load, which drops it first.
        folder_.Write("resource.rom", romfile::BuildResourceFile(SampleEntries()));
        // Without a body in place first, the checks below could not tell a load that drops the old
        // archive from one that leaves it alone.
        ASSERT_TRUE(CResourceRom::Load());
        WriteRom(romfile::BuildResourceFile(SampleEntries(), c.fault));
        // The probe starts after the good load, next to the load under test. The 64 KiB limit is
        // far above what the small sample needs, but well below a buffer of 0xA00000 bytes.
        AllocationProbe probe;
        EXPECT_EQ(CResourceRom::Load(), c.loads);
        // Nothing is allocated beyond what the file can hold unpacked.
        if (AllocationProbe::Available()) {
            EXPECT_LT(probe.Largest(), 64u * 1024u);
        }
        EXPECT_EQ(theResourceBlock != nullptr, c.loads);
        EXPECT_EQ(CResourceRom::GetSize(1), c.loads ? 300u : 0u);
    }

    // A missing file must drop the body as well; the last case above left one loaded.
    std::filesystem::remove(folder_.Path() / "resource.rom");
    EXPECT_FALSE(CResourceRom::Load());
    EXPECT_EQ(theResourceBlock, nullptr);
}

TEST_F(ResourceRomTest, NeverComesFromTheReadCache) {
    WriteRom(romfile::BuildResourceFile(SampleEntries()));
    CDataFile::EnableCache(1);
    {
        CDataFile file;
        ASSERT_TRUE(file.Open("resource.rom", CDataFile::kRead));  // now cached
    }
    // The file on disk is now bad while the copy read earlier was sound, so a Load served from the
    // cache would succeed and fail the test.
    WriteRom(romfile::BuildResourceFile(SampleEntries(), RomFault::kXorOne));
    EXPECT_FALSE(CResourceRom::Load());
    // The cache is static too, and TearDown does not reset it, so the test does so itself.
    CDataFile::FreeCache();
    CDataFile::EnableCache(0);
}

}  // namespace
