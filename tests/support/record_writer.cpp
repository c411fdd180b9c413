/*
 * Builds record-table images in memory and can put a made-up resource archive in place of the
 * loaded one. Snapshot blobs are joined to encoded records to form a body, which is then packed
 * behind a 24-byte header whose fields can be overridden apart from the real contents. Numbers are
 * stored low byte first. The archive part swaps the globals theResourceBlock and theResourceSize
 * for the lifetime of an object.
 */
#include "tests/support/record_writer.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/data/data_file.h"
#include "engine/data/packer.h"
#include "engine/data/resource_rom.h"
#include "tests/support/fixture_failure.h"
#include "world/snapshots/snapshot_blob.h"

namespace fixtures {

namespace {

void Put32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}
u32 Get32(const u8* p) { return snapshot_blob::ReadU32(p); }

void Put24(std::vector<u8>& b, std::size_t at, u32 v) {
    for (int i = 0; i < 3; ++i) b[at + i] = static_cast<u8>(v >> (8 * i));
}

}  // namespace

std::vector<u8> MakeSnapshotBlob(u32 bands, u32 sprites, u32 tag) {
    std::vector<u8> b(snapshot_blob::BlobLength(14, bands, sprites), 0);
    Put32(b.data(), static_cast<u32>(b.size()));
    Put32(b.data() + 4, 14);
    Put32(b.data() + 8, bands);
    Put32(b.data() + 12, sprites);
    Put32(b.data() + 24, tag);
    // The sprites come after a 24-byte head, 14 four-byte slots (56 bytes) and four bytes per
    // band, so with one band the first sprite lies at offset 84.
    u8* sprite = b.data() + 24 + 56 + 4 * bands;
    for (u32 i = 0; i < sprites; ++i, sprite += 32) {
        Put32(sprite, i % 13);
        Put32(sprite + 20, tag + i);
        Put32(sprite + 24, tag * 3 + i);
        sprite[28] = 1;
    }
    return b;
}

std::vector<u8> MakeRecordBody(const RecordFiller& fill) {
    std::vector<u8> body;
    int index = 0;
    for (int variant = 1; variant >= 0; --variant) {
        for (int part = 0; part < 2; ++part) {
            const bool practice = part == 1;
            const int rows = practice ? CRecordTable::kPracticeRows : CRecordTable::kGameRows;
            for (int row = rows - 1; row >= 0; --row, ++index) {
                ScoreRecord record;
                // Game rows 8 to 10 take the defaults of rows 0 to 2. Index 0 is game row 10 of
                // variant 1 and so starts from default 2.
                CRecordTable::MakeDefaultRecord(record, practice ? row : (row < 8 ? row : row - 8),
                                                practice);
                record.snapshot = nullptr;
                record.snapshotSize = 0;
                std::vector<u8> blob = MakeSnapshotBlob(1, 0, static_cast<u32>(index));
                // Runs before the encoding, so its changes to the record reach the body; a blob it
                // resizes is written at its new length.
                if (fill) fill(index, variant, practice, row, record, blob);
                u8 bytes[kScoreRecordBytes];
                EncodeScoreRecord(record, bytes);
                body.insert(body.end(), bytes, bytes + kScoreRecordBytes);
                body.insert(body.end(), blob.begin(), blob.end());
            }
        }
    }
    return body;
}

std::vector<u8> MakeRecordFile(const std::vector<u8>& body, const RecordFileSpec& spec) {
    std::vector<u8> packed = body;
    i32 first = PackInPlace(packed.data(), static_cast<i32>(packed.size()));
    if (first == 0) ReportFixtureFailure("the fixture body does not pack");
    i32 stored = first;
    u32 firstField = 0;
    // The second pass packs the output of the first. If it returns 0, the one-pass length is kept
    // and the first-size field stays 0, as for a file packed once.
    if (spec.passes == 2 && first != 0) {
        const i32 second = PackInPlace(packed.data(), first);
        if (second != 0) {
            stored = second;
            firstField = static_cast<u32>(first);
        }
    }
    packed.resize(static_cast<std::size_t>(stored));
    if (spec.corruptCheck && !packed.empty()) packed[0] ^= 0x5A;

    std::vector<u8> file(24, 0);
    std::memcpy(file.data(), spec.magic.data(), std::min<std::size_t>(4, spec.magic.size()));
    std::memcpy(file.data() + 4, spec.version.data(),
                std::min<std::size_t>(4, spec.version.size()));
    // An override changes the header word alone; the packed bytes still come from the whole body.
    Put32(file.data() + 8, spec.unpackedSize.value_or(static_cast<u32>(body.size())));
    Put32(file.data() + 12, spec.firstPassSize.value_or(firstField));
    Put32(file.data() + 16, spec.options);
    Put32(file.data() + 20, spec.settings);
    file.insert(file.end(), packed.begin(), packed.end());
    return file;
}

u32 FirstPassSizeOf(const std::vector<u8>& file) {
    return file.size() >= 24 ? Get32(file.data() + 12) : 0;
}

ScopedResourceEntries::ScopedResourceEntries(const std::map<u16, std::vector<u8>>& entries)
    : m_oldBlock(theResourceBlock), m_oldSize(theResourceSize) {
    u16 maxId = 1;
    for (const auto& [id, bytes] : entries) maxId = std::max(maxId, id);
    std::vector<u8> block(3u * (maxId + 1u), 0);
    for (u16 id = 1; id <= maxId; ++id) {
        // The table holds maxId + 1 offsets, and an entry ends where the next one starts. A lone
        // 5-byte entry with id 2 gives a 9-byte table of 9, 9 and 14, which leaves id 1 empty.
        Put24(block, 3u * (id - 1u), static_cast<u32>(block.size()));
        const auto it = entries.find(id);
        if (it != entries.end()) block.insert(block.end(), it->second.begin(), it->second.end());
    }
    Put24(block, 3u * maxId, static_cast<u32>(block.size()));
    theResourceBlock = new u8[block.size()];
    std::memcpy(theResourceBlock, block.data(), block.size());
    theResourceSize = static_cast<u32>(block.size());
}

// Frees whichever block is installed at this moment, so nested objects must go in the reverse
// order of their making.
ScopedResourceEntries::~ScopedResourceEntries() {
    delete[] theResourceBlock;
    theResourceBlock = m_oldBlock;
    theResourceSize = m_oldSize;
}

}  // namespace fixtures
