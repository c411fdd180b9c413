/*
 * Drives CRecordTable through its public interface against a scratch folder, comparing records,
 * header words and raw file bytes with values the tests build themselves. Most tests write or save
 * "state.dat", load it back and look at three things: the table, the RecordFileHeader the load
 * filled in, and which files the folder then holds. The helpers at the top give the expected
 * defaults and a numbered body whose scores reveal the file order. Damage is tested twice, with
 * hand-made faults that each aim at one check and with truncations and bit flips of a good image.
 * The last test pins the 84-byte disk layout against literal bytes, independently of the encoder
 * and decoder.
 */
#include "flow/records/record_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/app/game_world.h"
#include "engine/data/packer.h"
#include "flow/records/player_files.h"
#include "tests/support/allocation_probe.h"
#include "tests/support/record_writer.h"
#include "tests/support/replay_writer.h"
#include "tests/support/scratch_folder.h"
#include "world/snapshots/snapshot_blob.h"

namespace {

using fixtures::MakeRecordBody;
using fixtures::MakeRecordFile;
using fixtures::RecordFileSpec;

// The default snapshot the archive ships as entry 78.
const std::vector<u8>& DefaultBlob() {
    // Built once and handed out by reference, so the bytes installed as the resource entry and the
    // bytes the tests compare against come from the same vector.
    static const std::vector<u8> blob = fixtures::MakeSnapshotBlob(1, 2, 78);
    return blob;
}

// Members are built in declaration order and destroyed in reverse, so the folder and the resource
// entries are in place before the table exists and outlive it.
struct RecordsFixture : ::testing::Test {
    ScratchFolder folder{ScratchFolder::kOnlySearchFolder};
    fixtures::ScopedResourceEntries rom{{{kDefaultSnapshotEntry, DefaultBlob()}}};
    std::unique_ptr<CRecordTable> table = std::make_unique<CRecordTable>();
    RecordFileHeader header;
};

// Compares contents, not pointers, so it holds for shared blobs and for copies alike. The null and
// size tests come first because memcmp would otherwise read through null or past the shorter blob.
bool SameBlob(const ScoreRecord& r, const std::vector<u8>& blob) {
    return r.snapshot && r.snapshotSize == blob.size() &&
           std::memcmp(r.snapshot.get(), blob.data(), blob.size()) == 0;
}

// The two size fields are left out, since this helper is about the magic, the version and the two
// words the caller goes on to use.
void ExpectDefaultHeader(const RecordFileHeader& h) {
    EXPECT_EQ(std::memcmp(h.magic, "KRCD", 4), 0);
    EXPECT_EQ(std::memcmp(h.version, "106A", 4), 0);
    EXPECT_EQ(h.options, 0x0010181Cu);
    EXPECT_EQ(h.settings, 0x64C80210u);
}

// Every record of both tables is the default of its row.
void ExpectDefaultRecords(CRecordTable& t) {
    for (int v = 0; v < 2; ++v) {
        for (int row = 0; row < CRecordTable::kGameRows; ++row) {
            ScoreRecord expected;
            // Rows 8 to 10 wrap round to the defaults of rows 0 to 2: row 9 is compared with
            // default row 1, which is 90000 points and character 1.
            CRecordTable::MakeDefaultRecord(expected, row < 8 ? row : row - 8, false);
            const ScoreRecord& r = t.GameRecord(v, row);
            EXPECT_EQ(r.score, expected.score) << v << "/" << row;
            EXPECT_EQ(r.character, expected.character);
            EXPECT_EQ(r.stage, expected.stage);
            EXPECT_TRUE(SameBlob(r, DefaultBlob()));
        }
        for (int row = 0; row < CRecordTable::kPracticeRows; ++row) {
            const ScoreRecord& r = t.PracticeRecord(v, row);
            EXPECT_EQ(r.score, 10000u);
            // Practice row r is filed under stage r + 1, so the twelve rows run from stage 1 to
            // stage 12.
            EXPECT_EQ(r.stage, row + 1);
            EXPECT_TRUE(SameBlob(r, DefaultBlob()));
        }
    }
}

// A body whose record scores and blobs tell each record apart.
std::vector<u8> NumberedBody() {
    return MakeRecordBody([](int index, int, bool, int, ScoreRecord& r, std::vector<u8>& blob) {
        // The index counts records in file order, 0 to 45, so a score of 1000 + index shows which
        // disk position ended up in a given table slot.
        r.score = 1000u + static_cast<u32>(index);
        r.name[0] = static_cast<u8>(index);
        // The blob arguments vary with the index as well, so a snapshot attached to the wrong
        // record shows up. Index 45, for example, gives MakeSnapshotBlob(1, 1, 45).
        blob = fixtures::MakeSnapshotBlob(1 + index % 3, static_cast<u32>(index % 4),
                                          static_cast<u32>(index));
    });
}

}  // namespace

TEST(RecordDefaults, RowsOfTheDefaultTables) {
    struct Case {
        int row;
        bool practice;
        u32 score;
        u16 rate;
        u8 character, stage;
    };
    // The sampled game rows fall by 10000 points a row, with a rate of score / 200 (90000 gives
    // 450) and a character of row % 3, so row 7 has character 1. The practice rows keep 10000
    // points and a rate of 250, and take stage row + 1.
    const Case cases[] = {
        {0, false, 100000, 500, 0, 4}, {1, false, 90000, 450, 1, 4}, {2, false, 80000, 400, 2, 3},
        {7, false, 30000, 150, 1, 1},  {0, true, 10000, 250, 0, 1},  {11, true, 10000, 250, 2, 12},
    };
    for (const Case& c : cases) {
        ScoreRecord r;
        CRecordTable::MakeDefaultRecord(r, c.row, c.practice);
        EXPECT_EQ(r.score, c.score);
        EXPECT_EQ(r.shotRate, c.rate);
        EXPECT_EQ(r.laserRate, c.rate);
        EXPECT_EQ(r.misses, 5);
        EXPECT_EQ(r.character, c.character);
        EXPECT_EQ(r.stage, c.stage);
        // In the order of ScoreRecord::time this is 12:00:00 on 30 September 1978: month 8 counts
        // from 0 and year 78 from 1900. The last three entries stay 0, day of week included.
        const i32 time[9] = {0, 0, 12, 30, 8, 78, 0, 0, 0};
        EXPECT_EQ(std::memcmp(r.time, time, sizeof time), 0);
        EXPECT_EQ(std::memcmp(r.name, kDefaultRecordName, 10), 0);
        EXPECT_EQ(r.frames + r.ticks + r.milliseconds, 0u);
        EXPECT_FALSE(r.snapshot);  // no archive installed here
    }
}

TEST_F(RecordsFixture, NoFilesGiveTheDefaults) {
    table->Load(header, false);
    ExpectDefaultHeader(header);
    // The second load takes the other file name into the same table and header, so both names are
    // shown to fall back alike before the records are checked.
    table->Load(header, true);
    ExpectDefaultHeader(header);
    ExpectDefaultRecords(*table);
    EXPECT_TRUE(folder.List().empty());  // loading writes nothing

    // The character rows 8, 9, 10 are characters 0, 1, 2.
    EXPECT_EQ(table->GameRecord(1, 9).score, 90000u);
    EXPECT_EQ(table->GameRecord(1, 10).character, 2);
}

TEST_F(RecordsFixture, SaveAndLoadRoundTrip) {
    table->Load(header, true);
    table->GameRecord(1, 3).score = 77777;
    // Years count from 1900, so 126 stands for 2026.
    table->GameRecord(1, 3).time[5] = 126;
    table->PracticeRecord(0, 11).misses = 9;
    // The limits of the values readers index with are kept.
    table->GameRecord(1, 4).character = 3;
    // Stage 9 is kMaxRecordStage, the highest a game row may hold; the stage 0 set next is the
    // lowest. A practice row follows another rule: row 11 must hold exactly 12, although that is
    // above kMaxRecordStage.
    table->GameRecord(1, 4).stage = 9;
    table->GameRecord(0, 5).stage = 0;
    table->PracticeRecord(1, 11).stage = 12;
    const std::vector<u8> blob = fixtures::MakeSnapshotBlob(3, 5, 1234);
    table->GameRecord(0, 0).snapshot = CopySnapshotBlob(blob.data(), static_cast<u32>(blob.size()));
    // The size is a separate field and has to be set together with the pointer; SameBlob compares
    // both.
    table->GameRecord(0, 0).snapshotSize = static_cast<u32>(blob.size());
    RecordFileHeader out;
    CRecordTable::MakeDefaultHeader(out);
    // Bits 20 to 23 are cleared and then set to 3, inside the range 1 to 8 that a load leaves
    // alone. A value outside it would come back clamped and the comparison of the words would
    // fail.
    out.options = 0x12345678 & ~0xF00000u;
    out.options |= 0x300000;
    // The two 7-bit fields at bits 25 and 18 are both 5 here (0x0A140000 >> 25 is 5), below the 99
    // a load clamps them to.
    out.settings = 0x0A140000;
    ASSERT_TRUE(table->Save(out));

    CRecordTable back;
    RecordFileHeader in;
    back.Load(in, true);
    EXPECT_EQ(std::memcmp(in.magic, "KRCD", 4), 0);
    EXPECT_EQ(std::memcmp(in.version, "106A", 4), 0);
    EXPECT_EQ(in.options, out.options);
    EXPECT_EQ(in.settings, out.settings);
    const std::vector<u8> file = folder.Bytes("state.dat");
    // The unpacked size is the u32 at offset 8, after the 4-byte magic and the 4-byte version. It
    // is checked against the file because the header passed to Save still had 0 there.
    EXPECT_EQ(in.unpackedSize, snapshot_blob::ReadU32(file.data() + 8));
    EXPECT_EQ(in.firstPassSize, fixtures::FirstPassSizeOf(file));
    EXPECT_EQ(back.GameRecord(1, 3).score, 77777u);
    EXPECT_EQ(back.GameRecord(1, 3).time[5], 126);
    EXPECT_EQ(back.PracticeRecord(0, 11).misses, 9);
    EXPECT_EQ(back.GameRecord(1, 4).character, 3);
    EXPECT_EQ(back.GameRecord(1, 4).stage, 9);
    EXPECT_EQ(back.GameRecord(0, 5).stage, 0);
    EXPECT_EQ(back.PracticeRecord(1, 11).stage, 12);
    EXPECT_TRUE(SameBlob(back.GameRecord(0, 0), blob));
    EXPECT_TRUE(SameBlob(back.GameRecord(1, 0), DefaultBlob()));
    // Neither a leftover work file nor a "state.dat.bad" may remain after a good save and load.
    EXPECT_EQ(folder.List(), std::vector<std::string>{"state.dat"});
}

TEST_F(RecordsFixture, FilesPackedOnceOrTwiceInAnyAcceptedVersion) {
    const std::vector<u8> body = NumberedBody();
    struct Case {
        int passes;
        const char* version;
    };
    // Versions other than the one a default header carries are accepted too, and the header must
    // report the version found in the file, not "106A".
    const Case cases[] = {{1, "106A"}, {2, "106A"}, {1, "998F"}, {2, "100B"}};
    for (const Case& c : cases) {
        RecordFileSpec spec;
        spec.passes = c.passes;
        spec.version = c.version;
        spec.options = 0x00501234;
        spec.settings = 0x32640000;
        const std::vector<u8> file = MakeRecordFile(body, spec);
        // A second pass that was not applied would leave firstPassSize at 0, and the case would
        // then quietly repeat the once-packed one.
        if (c.passes == 2) {
            ASSERT_NE(fixtures::FirstPassSizeOf(file), 0u) << "the fixture must pack twice";
        }
        folder.Write("state.dat", file);
        table->Load(header, true);
        EXPECT_EQ(std::memcmp(header.version, c.version, 4), 0);
        EXPECT_EQ(header.unpackedSize, body.size());
        EXPECT_EQ(header.firstPassSize, fixtures::FirstPassSizeOf(file));
        EXPECT_EQ(header.options, 0x00501234u);
        EXPECT_EQ(header.settings, 0x32640000u);
        // File order: variant 1 game rows 10..0 are indices 0..10.
        EXPECT_EQ(table->GameRecord(1, 10).score, 1000u);
        EXPECT_EQ(table->GameRecord(1, 0).score, 1010u);
        // Each variant takes 23 records: 11 game rows from 10 down to 0, then 12 practice rows
        // from 11 down to 0. Variant 1 comes first, so its practice row 0 is index 22, variant 0's
        // game row 10 is index 23, and the last record is index 45.
        EXPECT_EQ(table->PracticeRecord(1, 0).score, 1022u);
        EXPECT_EQ(table->GameRecord(0, 10).score, 1023u);
        EXPECT_EQ(table->PracticeRecord(0, 0).score, 1045u);
        EXPECT_TRUE(SameBlob(table->PracticeRecord(0, 0),
                             fixtures::MakeSnapshotBlob(1 + 45 % 3, 45 % 4, 45)));
        EXPECT_FALSE(folder.Has("state.dat.bad"));
    }
}

TEST_F(RecordsFixture, HeaderWordsThatIndexAreClamped) {
    struct Case {
        u32 options, settings, wantOptions, wantSettings;
    };
    // The stage sits in bits 20 to 23 of the options and is held to 1 to 8. The settings hold two
    // 7-bit numbers from bits 25 and 18, each held to 99: 99 << 25 plus 99 << 18 is 0xC78C0000.
    // Both have no lower clamp, as the third row shows, and the remaining option bits pass
    // through. None of the expected words equals a default, so a refused file would fail here too.
    const Case cases[] = {
        {0x00000000, 0xFFFC0000, 0x00100000, 0xC78C0000},  // stage 0 -> 1; 127/127 -> 99/99
        {0x00F00000, 0xC78C0000, 0x00800000, 0xC78C0000},  // stage 15 -> 8; 99/99 stay
        {0x00800004, 0x00000000, 0x00800004, 0x00000000},
    };
    const std::vector<u8> body = NumberedBody();
    for (const Case& c : cases) {
        RecordFileSpec spec;
        spec.options = c.options;
        spec.settings = c.settings;
        folder.Write("state.dat", MakeRecordFile(body, spec));
        table->Load(header, true);
        EXPECT_EQ(header.options, c.wantOptions);
        EXPECT_EQ(header.settings, c.wantSettings);
    }
}

TEST_F(RecordsFixture, DamagedFilesGiveTheDefaultsAndAreKeptAside) {
    const std::vector<u8> body = NumberedBody();
    struct Case {
        const char* what;
        std::vector<u8> file;
    };
    std::vector<Case> cases;
    const auto add = [&](const char* what, std::vector<u8> file) {
        cases.push_back({what, std::move(file)});
    };
    const auto spec = [](auto change) {
        RecordFileSpec s;
        change(s);
        return s;
    };
    add("empty file", {});
    {
        std::vector<u8> file = MakeRecordFile(body);
        // Twenty bytes end inside the 24-byte header, after the first-pass size and the option
        // word.
        file.resize(20);
        add("short header", file);
    }
    add("wrong magic", MakeRecordFile(body, spec([](RecordFileSpec& s) { s.magic = "KRCE"; })));
    // "107A" lies between the accepted "106A" and "998F", so acceptance is not a plain range test
    // on the version text.
    add("unknown version",
        MakeRecordFile(body, spec([](RecordFileSpec& s) { s.version = "107A"; })));
    add("unpacked size 0", MakeRecordFile(body, spec([](RecordFileSpec& s) {
                                              s.unpackedSize = 0;
                                              s.firstPassSize = 0;
                                          })));
    // 0x7FFFFFFF is above kRecordBodyLimit, which is 64 << 20.
    add("unpacked size absurd",
        MakeRecordFile(body, spec([](RecordFileSpec& s) { s.unpackedSize = 0x7FFFFFFF; })));
    // 60 << 20 is under kRecordBodyLimit, so that limit lets it through; it has to be refused for
    // being more than the stored bytes can unpack to.
    add("unpacked size beyond what the stored bytes give",
        MakeRecordFile(body, spec([](RecordFileSpec& s) { s.unpackedSize = 60u << 20; })));
    // The first-pass size is one below the unpacked size, so the pair is in a valid order and the
    // refusal must come from comparing it with the stored bytes.
    add("first pass beyond what the stored bytes give",
        MakeRecordFile(body, spec([](RecordFileSpec& s) {
                           s.firstPassSize = (60u << 20) - 1;
                           s.unpackedSize = 60u << 20;
                       })));
    add("first pass not below the unpacked size",
        MakeRecordFile(body, spec([&](RecordFileSpec& s) {
                           s.firstPassSize = static_cast<u32>(body.size());
                       })));
    add("first pass larger than the unpacked size",
        MakeRecordFile(body, spec([&](RecordFileSpec& s) {
                           s.passes = 1;
                           s.unpackedSize = 64;
                           s.firstPassSize = static_cast<u32>(body.size());
                       })));
    add("stored body longer than it unpacks into",
        MakeRecordFile(body, spec([](RecordFileSpec& s) { s.firstPassSize = 8; })));
    // One less than the body size satisfies the order rule for the two sizes, so the header looks
    // plausible and the fault has to be found in the body itself.
    add("once-packed body read as twice-packed",
        MakeRecordFile(body, spec([&](RecordFileSpec& s) {
                           s.passes = 1;
                           s.firstPassSize = static_cast<u32>(body.size()) - 1;
                       })));
    add("damaged check byte",
        MakeRecordFile(body, spec([](RecordFileSpec& s) { s.corruptCheck = true; })));
    {
        // Forty-five records: the last one runs past the body.
        std::vector<u8> shortBody(
            body.begin(),
            body.end() - static_cast<long>(84 + fixtures::MakeSnapshotBlob(1, 1, 45).size()));
        // Cutting 84 bytes plus the blob NumberedBody gave index 45 removes exactly the last
        // record. The other 45 stay whole, and the reader runs out at the start of the 46th.
        add("a record past the body", MakeRecordFile(shortBody));
    }
    add("a blob past the body",
        MakeRecordFile(
            MakeRecordBody([](int index, int, bool, int, ScoreRecord&, std::vector<u8>& blob) {
                // Byte 0 is the low byte of the blob's own length. On the last record there are no
                // following bytes that an overlong length could borrow from.
                if (index == 45) blob[0] = 0xFF;
            })));
    add("a blob failing validation",
        MakeRecordFile(
            MakeRecordBody([](int index, int, bool, int, ScoreRecord&, std::vector<u8>& blob) {
                // The length word is untouched, so the records after this one still start where
                // expected and the refusal has to come from validating the blob.
                if (index == 7) blob[4] = 13;
            })));
    add("a blob size word of 0",
        MakeRecordFile(
            MakeRecordBody([](int index, int, bool, int, ScoreRecord&, std::vector<u8>& blob) {
                // A length of 0 does not even cover the four bytes of the length word, so it
                // cannot be a real blob.
                if (index == 0) blob.assign(24, 0);
            })));

    // Values later readers use as table indices.
    const auto recordChange = [](auto change) {
        // Adapts a change that thinks in (variant, practice, row) to the body builder's callback,
        // so the cases below can name a table slot without working out its file index.
        return MakeRecordFile(
            MakeRecordBody([change](int, int variant, bool practice, int row, ScoreRecord& record,
                                    std::vector<u8>&) { change(variant, practice, row, record); }));
    };
    // 4 is the first value above kMaxRecordCharacter; the round-trip test shows that 3 is kept.
    add("a character of 4", recordChange([](int variant, bool practice, int row, ScoreRecord& r) {
            if (variant == 0 && !practice && row == 9) r.character = 4;
        }));
    add("a character of 255", recordChange([](int variant, bool practice, int row, ScoreRecord& r) {
            if (variant == 1 && practice && row == 0) r.character = 255;
        }));
    add("a game stage of 10", recordChange([](int variant, bool practice, int row, ScoreRecord& r) {
            if (variant == 1 && !practice && row == 2) r.stage = 10;
        }));
    // Stage 4 would be fine in a game row, but practice row 4 must hold 5, so a mere range check
    // would miss this one.
    add("a practice run filed under another stage",
        recordChange([](int variant, bool practice, int row, ScoreRecord& r) {
            if (variant == 0 && practice && row == 4) r.stage = 4;
        }));
    // Practice row 0 must hold 1, while a game row may hold 0.
    add("a practice stage of 0",
        recordChange([](int variant, bool practice, int row, ScoreRecord& r) {
            if (variant == 0 && practice && row == 0) r.stage = 0;
        }));

    for (const Case& c : cases) {
        folder.Write("state.dat", c.file);
        // Removes the copy left by the previous case, so the check on "state.dat.bad" below can be
        // met only by this load.
        std::remove(folder.File("state.dat.bad").c_str());
        {
            AllocationProbe probe;
            table->Load(header, true);
            // No body is made larger than the stored bytes can unpack to.
            if (AllocationProbe::Available()) {
                // Some cases claim 60 << 20 bytes; staying under 1 << 20 shows that the claim is
                // refused before memory is taken for it.
                EXPECT_LT(probe.Largest(), 1u << 20) << c.what;
            }
        }
        ExpectDefaultHeader(header);
        EXPECT_EQ(table->GameRecord(0, 0).score, 100000u) << c.what;
        EXPECT_TRUE(SameBlob(table->PracticeRecord(1, 5), DefaultBlob())) << c.what;
        EXPECT_EQ(folder.Bytes("state.dat.bad"), c.file) << c.what;
        // The original must still be there beside the copy: a damaged file is copied, not moved.
        EXPECT_EQ(folder.Bytes("state.dat"), c.file) << c.what;
    }
    // "netstate.dat" is someone else's: a damaged one is never copied.
    std::remove(folder.File("state.dat.bad").c_str());
    std::remove(folder.File("state.dat").c_str());
    // Index 2 is the "wrong magic" file. "state.dat" and its copy were removed first, so the
    // folder listing proves that this load created nothing.
    folder.Write("netstate.dat", cases[2].file);
    table->Load(header, false);
    ExpectDefaultHeader(header);
    EXPECT_EQ(folder.List(), std::vector<std::string>{"netstate.dat"});
}

TEST_F(RecordsFixture, TruncatedAndBitFlippedImagesNeverReadOutside) {
    const std::vector<u8> body =
        MakeRecordBody([](int index, int, bool, int, ScoreRecord& r, std::vector<u8>& blob) {
            r.score = static_cast<u32>(index) * 7;
            blob = fixtures::MakeSnapshotBlob(1, index % 2, static_cast<u32>(index));
        });
    for (int passes : {1, 2}) {
        RecordFileSpec spec;
        spec.passes = passes;
        const std::vector<u8> file = MakeRecordFile(body, spec);
        // The whole image has to be accepted first; otherwise the refusals below would prove
        // nothing about the cuts.
        ASSERT_TRUE(table->ReadImage(file.data(), file.size(), header));
        for (std::size_t n = 0; n < file.size(); ++n) {
            // The vector is exactly as long as the cut, so a read past the end leaves the
            // allocation and a memory checker can see it.
            std::vector<u8> cut(file.begin(), file.begin() + static_cast<long>(n));
            EXPECT_FALSE(table->ReadImage(cut.data(), cut.size(), header)) << "cut at " << n;
        }
        // One bit of each byte, each bit position in turn; the twice-packed
        // file goes through both unpacking passes.
        for (std::size_t at = 0; passes == 2 && at < file.size(); ++at) {
            std::vector<u8> flipped = file;
            // With two passes, byte 0 has bit 2 flipped, byte 1 bit 3, and byte 6 wraps round to
            // bit 0.
            flipped[at] ^= static_cast<u8>(1u << ((at + passes) % 8));
            // Either answer is allowed for a flipped image. What must hold is that an accepted one
            // leaves valid blobs in the game records.
            if (table->ReadImage(flipped.data(), flipped.size(), header)) {
                // A flip the check cannot see still leaves whole records.
                for (int i = 0; i < CRecordTable::kGameRows * 2; ++i)
                    ASSERT_TRUE(snapshot_blob::IsValid(table->m_game[i].snapshot.get(),
                                                       table->m_game[i].snapshotSize));
            }
        }
    }
}

TEST_F(RecordsFixture, NetRecordsMissingStillTakeTheWordsFromTheStateFile) {
    RecordFileSpec spec;
    spec.options = 0x00301C1C;
    spec.settings = 0x0A0A0000;
    folder.Write("state.dat", MakeRecordFile(NumberedBody(), spec));
    CRecordTable net;
    net.Load(header, false);
    // Both loads fill the same header, so the order counts: the failed net load puts the default
    // words there and this one replaces them. The other way round the player's words would be
    // lost.
    table->Load(header, true);
    ExpectDefaultRecords(net);
    EXPECT_EQ(header.options, 0x00301C1Cu);
    EXPECT_EQ(header.settings, 0x0A0A0000u);
    EXPECT_EQ(table->GameRecord(1, 10).score, 1000u);
}

TEST_F(RecordsFixture, FailedSavesKeepTheOldFile) {
    table->Load(header, true);
    ASSERT_TRUE(table->Save(header));
    const std::vector<u8> before = folder.Bytes("state.dat");
    // Makes the new body differ from the saved one, so a save that got through would show in the
    // file's bytes.
    table->GameRecord(0, 0).score = 1;
    // Each plan departs from the idle values -1 and false in one field, so every refusal has a
    // single cause.
    const player_files::FaultPlan plans[] = {
        {0, false, false, -1},  {1, false, false, -1},   {23, false, false, -1},
        {24, false, false, -1}, {60, false, false, -1},  {-1, true, false, -1},
        {-1, false, true, -1},  {-1, false, false, 100},
    };
    for (const player_files::FaultPlan& plan : plans) {
        player_files::SetFaultPlan(plan);
        EXPECT_FALSE(table->Save(header));
        player_files::ClearFaultPlan();
        EXPECT_EQ(folder.Bytes("state.dat"), before);
        // A failed save must clean up after itself as well: no partly written file may stay beside
        // the old one.
        EXPECT_EQ(folder.List(), std::vector<std::string>{"state.dat"});
    }
    // The same table and header save once the plan is cleared, so the refusals above came from the
    // plans and not from the data.
    EXPECT_TRUE(table->Save(header));
    EXPECT_NE(folder.Bytes("state.dat"), before);
}

// A damaged "state.dat" that cannot be copied aside (a full disk) is kept:
// saving the defaults over it would lose the player's only copy.
TEST_F(RecordsFixture, DamagedFileThatCannotBeCopiedAsideIsNotOverwritten) {
    // Five bytes with the right magic: the file exists but is shorter than the header, so it
    // counts as damaged, not as absent.
    const std::vector<u8> damaged = {'K', 'R', 'C', 'D', 'x'};
    folder.Write("state.dat", damaged);
    player_files::SetFaultPlan({-1, false, false, 0});
    table->Load(header, true);
    player_files::ClearFaultPlan();
    ExpectDefaultHeader(header);
    EXPECT_FALSE(folder.Has("state.dat.bad"));
    // The fault plan is already cleared, so nothing hinders the writing itself. The refusal comes
    // from what the table remembers of the failed copy.
    EXPECT_FALSE(table->Save(header));
    EXPECT_EQ(folder.Bytes("state.dat"), damaged);
    // A later load that can copy it aside lets saving go on.
    table->Load(header, true);
    EXPECT_EQ(folder.Bytes("state.dat.bad"), damaged);
    EXPECT_TRUE(table->Save(header));
    EXPECT_NE(folder.Bytes("state.dat"), damaged);
}

TEST_F(RecordsFixture, RecordsWithoutSnapshotsAndBodiesThatDoNotPack) {
    table->Load(header, true);
    table->GameRecord(1, 4).snapshot = nullptr;
    // With no blob of its own, the record is given entry 78's while Save builds the body, so the
    // reloaded table holds the default snapshot.
    table->GameRecord(1, 4).snapshotSize = 0;
    ASSERT_TRUE(table->Save(header));
    CRecordTable back;
    back.Load(header, true);
    EXPECT_TRUE(SameBlob(back.GameRecord(1, 4), DefaultBlob()));

    // Records and blobs of noise: the packer finds no gain in the plain body.
    u32 noise = 12345;
    const auto next = [&noise] {
        noise = noise * 1103515245u + 12345u;
        // The low bits of a generator modulo 2^32 repeat after short periods, so the lowest eight
        // are dropped. The seed is fixed, which makes each run produce the same body.
        return noise >> 8;
    };
    const auto scramble = [&](ScoreRecord& r) {
        r.score = next();
        r.shotRate = static_cast<u16>(next());
        r.laserRate = static_cast<u16>(next());
        r.misses = static_cast<u16>(next());
        r.level = static_cast<i16>(next());
        r.bonusCount = static_cast<u16>(next());
        r.bonusLevel = static_cast<i8>(next());
        // Character and stage stay within 0 to 3 and 0 to 9, because the load at the end would
        // refuse other values. The shield byte and the name take full-range noise.
        r.character = static_cast<u8>(next() & 3);
        r.stage = static_cast<u8>(next() % 10);
        r.captureShield = static_cast<u8>(next());
        for (u8& c : r.name) c = static_cast<u8>(next());
        // next() yields at most 24 bits; the odd factor, wrapping in u32, spreads them into the
        // top byte so that it is not a run of zeros the packer could use.
        for (i32& t : r.time) t = static_cast<i32>(next() * 977u);
        r.frames = next() * 31u;
        r.ticks = next() * 17u;
        r.milliseconds = next() * 13u;
        std::vector<u8> blob = fixtures::MakeSnapshotBlob(1, 40, 0);
        // The first 16 bytes and, from offset 84, the first 4 of every 32 keep their built values
        // (84 to 87, 116 to 119), so the blob still loads while the rest becomes noise. The i < 84
        // test comes first because i - 84 would wrap below that.
        for (std::size_t i = 16; i < blob.size(); ++i)
            if (i < 84 || (i - 84) % 32 >= 4) blob[i] = static_cast<u8>(next());
        r.snapshot = CopySnapshotBlob(blob.data(), static_cast<u32>(blob.size()));
        r.snapshotSize = static_cast<u32>(blob.size());
    };
    for (ScoreRecord& r : table->m_game) scramble(r);
    for (int i = 0; i < 2 * CRecordTable::kPracticeRows; ++i) {
        scramble(table->m_practiceBest[i]);
        // The index is variant + 2 * row, so i / 2 is the row: i = 23 is row 11 and gets stage 12.
        // This replaces the random stage, which the load would refuse in a practice row.
        table->m_practiceBest[i].stage =
            static_cast<u8>(i / 2 + 1);  // practice row r holds stage r + 1
    }
    std::vector<u8> plain;
    ASSERT_TRUE(table->BuildBody(plain));
    // A result of 0 means the packer gained nothing, the precondition for this part. It works in
    // place on this local body; Save builds its own from the records.
    ASSERT_EQ(PackInPlace(plain.data(), static_cast<i32>(plain.size())), 0)
        << "the noise must not pack";
    ASSERT_TRUE(table->Save(header));
    back.Load(header, true);
    EXPECT_FALSE(folder.Has("state.dat.bad"));
    for (int row = 0; row < CRecordTable::kGameRows; ++row) {
        const ScoreRecord& r = table->GameRecord(1, row);
        EXPECT_TRUE(SameBlob(back.GameRecord(1, row),
                             std::vector<u8>(r.snapshot.get(), r.snapshot.get() + r.snapshotSize)));
    }

    // Without a default snapshot a record that lacks one stops the save.
    fixtures::ScopedResourceEntries empty({});
    // The same gap was filled from entry 78 earlier in this test. With the empty entry set
    // installed there is nothing to fill it with, so BuildBody fails and the old file has to stay.
    table->PracticeRecord(0, 0).snapshot = nullptr;
    const std::vector<u8> before = folder.Bytes("state.dat");
    EXPECT_FALSE(table->Save(header));
    EXPECT_EQ(folder.Bytes("state.dat"), before);
}

TEST_F(RecordsFixture, GetRecordAndCopyRecord) {
    table->Load(header, true);
    table->GameRecord(1, 2).score = 5;
    table->PracticeRecord(1, 2).score = 6;
    ScoreRecord r;
    table->SetMode(1, 0);
    table->GetRecord(2, r);
    EXPECT_EQ(r.score, 5u);
    EXPECT_EQ(r.snapshot.get(), table->GameRecord(1, 2).snapshot.get());  // shared
    table->SetMode(7, 1);
    // Any nonzero key-control value has to become 1, because the variant is used in variant + 2 *
    // row: a raw 7 with row 11 gives 29, past the 24 practice records.
    EXPECT_EQ(table->m_variant, 1);
    table->GetRecord(2, r);
    EXPECT_EQ(r.score, 6u);
    // Row 12 is the first one past the practice rows. The record still holds the score 6 and a
    // snapshot from the call before, so this also shows that the output is cleared, not left as it
    // was.
    table->GetRecord(12, r);
    EXPECT_EQ(r.score, 0u);
    EXPECT_FALSE(r.snapshot);

    ScoreRecord copy;
    CRecordTable::CopyRecord(copy, table->GameRecord(0, 0));
    EXPECT_NE(copy.snapshot.get(), table->GameRecord(0, 0).snapshot.get());  // its own
    EXPECT_TRUE(SameBlob(copy, DefaultBlob()));
    // Drops the table's references. The copy owns a separate blob and stays readable.
    table->FreeSnapshots();
    EXPECT_FALSE(table->GameRecord(0, 0).snapshot);
    EXPECT_TRUE(SameBlob(copy, DefaultBlob()));
}

// The disk layout of a record, byte by byte as the format lays it out: a
// writer and a reader sharing a wrong offset would pass every other test.
TEST(RecordLayout, ADefaultRecordAndOneOfDistinctFieldsByteForByte) {
    fixtures::ScopedResourceEntries rom({});
    ScoreRecord record;
    CRecordTable::MakeDefaultRecord(record, 0, false);
    // Game row 0: 100000 points, both rates 500, 5 misses, character 0,
    // stage 4, the default name, 1978-09-30 12:00:00.
    const std::vector<u8> defaultBytes = {
        0xA0, 0x86, 0x01, 0x00,  // score
        0xF4, 0x01, 0xF4, 0x01,  // shot and laser rate
        0x05, 0x00, 0x00, 0x00,  // misses, level
        0x00, 0x00, 0x00, 0x00,  // bonus count, bonus level, character
        0x04, 0x00,              // stage, capture shield
        142,  142,  142,  142,  142, 142, 142, 142, 142, 142,  // name
        0,    0,    0,    0,    0,   0,   0,   0,   12,  0,   0, 0,
        30,   0,    0,    0,  // s, min, h, day
        8,    0,    0,    0,    78,  0,   0,   0,   0,   0,   0, 0,
        0,    0,    0,    0,                                         // month, year, wday, yday
        0,    0,    0,    0,                                         // dst
        0,    0,    0,    0,    0,   0,   0,   0,   0,   0,   0, 0,  // frames, waits, ms
        0,    0,    0,    0,    0,   0,   0,   0,                    // snapshot, unused
    };
    ASSERT_EQ(defaultBytes.size(), kScoreRecordBytes);
    u8 encoded[kScoreRecordBytes];
    // The expected bytes are literals, so a wrong offset cannot cancel out: 100000 is 0x000186A0
    // and is stored low byte first as A0 86 01 00.
    EncodeScoreRecord(record, encoded);
    EXPECT_EQ(std::vector<u8>(encoded, encoded + kScoreRecordBytes), defaultBytes);

    // Every field a value of its own.
    std::vector<u8> bytes(kScoreRecordBytes, 0);
    const auto put = [&bytes](std::size_t at, u64 value, int size) {
        // Writes the low byte first whatever the host's byte order: put(0, 0x0A0B0C0D, 4) stores
        // 0D 0C 0B 0A.
        for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<u8>(value >> (8 * i));
    };
    put(0, 0x0A0B0C0D, 4);
    put(4, 0x0102, 2);
    put(6, 0x0304, 2);
    put(8, 0x0506, 2);
    // The top bit is set so that a decoder that fails to sign-extend gives 63495 instead. The
    // bonus level below does the same for one byte, 246 against -10.
    put(10, 0xF807, 2);  // level -2041
    put(12, 0x0809, 2);
    put(14, 0xF6, 1);  // bonus level -10
    put(15, 3, 1);
    put(16, 7, 1);
    put(17, 1, 1);
    for (int i = 0; i < 10; ++i) put(18 + i, 0x60 + i, 1);
    // Nine words of 4 bytes fill offsets 28 to 63, right up to the frames at 64. The last one is
    // 0x908, and its nonzero second byte exposes a reader that takes one byte per entry.
    for (int i = 0; i < 9; ++i) put(28 + 4 * i, 0x100 * (i + 1) + i, 4);
    put(64, 0x11121314, 4);
    put(68, 0x21222324, 4);
    put(72, 0x31323334, 4);
    ScoreRecord decoded;
    DecodeScoreRecord(bytes.data(), decoded);
    EXPECT_EQ(decoded.score, 0x0A0B0C0Du);
    EXPECT_EQ(decoded.shotRate, 0x0102);
    EXPECT_EQ(decoded.laserRate, 0x0304);
    EXPECT_EQ(decoded.misses, 0x0506);
    EXPECT_EQ(decoded.level, -2041);
    EXPECT_EQ(decoded.bonusCount, 0x0809);
    EXPECT_EQ(decoded.bonusLevel, -10);
    EXPECT_EQ(decoded.character, 3);
    EXPECT_EQ(decoded.stage, 7);
    EXPECT_EQ(decoded.captureShield, 1);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(decoded.name[i], 0x60 + i) << i;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(decoded.time[i], 0x100 * (i + 1) + i) << i;
    EXPECT_EQ(decoded.frames, 0x11121314u);
    EXPECT_EQ(decoded.ticks, 0x21222324u);
    EXPECT_EQ(decoded.milliseconds, 0x31323334u);
    EncodeScoreRecord(decoded, encoded);
    // Bytes 76 to 83 were left 0 in the input because the encoder writes the snapshot and spare
    // words as 0; other values there would not survive the round trip.
    EXPECT_EQ(std::vector<u8>(encoded, encoded + kScoreRecordBytes), bytes);
}
