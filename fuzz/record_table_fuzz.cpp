// Record tables: a "state.dat" or "netstate.dat" image read as the game
// reads it; an accepted image is saved as "state.dat", read back, and must
// give the same records and header words.
#include <cstring>
#include <vector>

#include "engine/app/app_flags.h"
#include "flow/records/player_files.h"
#include "flow/records/record_table.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/record_writer.h"

namespace {

bool SameRecord(const ScoreRecord& a, const ScoreRecord& b) {
    u8 x[kScoreRecordBytes];
    u8 y[kScoreRecordBytes];
    EncodeScoreRecord(a, x);
    EncodeScoreRecord(b, y);
    if (std::memcmp(x, y, sizeof x) != 0 || a.snapshotSize != b.snapshotSize) return false;
    if (!a.snapshot || !b.snapshot) return !a.snapshot && !b.snapshot;
    return std::memcmp(a.snapshot.get(), b.snapshot.get(), a.snapshotSize) == 0;
}

}  // namespace

std::vector<FuzzSeed> FuzzSeeds() {
    fixtures::RecordFileSpec once;
    once.passes = 1;
    fixtures::RecordFileSpec old;
    old.version = "105A";
    const std::vector<u8> body = fixtures::MakeRecordBody();
    const std::vector<u8> scored = fixtures::MakeRecordBody(
        [](int index, int, bool, int, ScoreRecord& record, std::vector<u8>& blob) {
            record.score = 1000u * static_cast<u32>(index);
            record.name[0] = static_cast<u8>(index);
            if (index % 5 == 0) blob = fixtures::MakeSnapshotBlob(2, 2, static_cast<u32>(index));
        });
    return {{"default", fixtures::MakeRecordFile(body)},
            {"packed-once", fixtures::MakeRecordFile(body, once)},
            {"old-version", fixtures::MakeRecordFile(body, old)},
            {"scored", fixtures::MakeRecordFile(scored)}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFolder();
    // The image is held in a buffer of its exact length.
    const std::vector<u8> image(data, data + size);
    CRecordTable table;
    RecordFileHeader header;
    if (!table.ReadImage(image.data(), image.size(), header)) return 0;

    RemoveFuzzFile("state.dat");
    FUZZ_CHECK(table.Save(header));
    CRecordTable again;
    RecordFileHeader headerAgain;
    again.Load(headerAgain, true);
    FUZZ_CHECK(!player_files::Exists("state.dat.bad"));
    // Loading brings the stage reached, contrast and brightness into range;
    // every other bit comes back as it was.
    FUZZ_CHECK((headerAgain.options & ~kOptStageReached) == (header.options & ~kOptStageReached));
    FUZZ_CHECK((headerAgain.settings & ~(kSetContrast | kSetBrightness)) ==
               (header.settings & ~(kSetContrast | kSetBrightness)));
    for (int i = 0; i < 2 * CRecordTable::kGameRows; ++i)
        FUZZ_CHECK(SameRecord(table.m_game[i], again.m_game[i]));
    for (int i = 0; i < 2 * CRecordTable::kPracticeRows; ++i)
        FUZZ_CHECK(SameRecord(table.m_practiceBest[i], again.m_practiceBest[i]));
    return 0;
}
