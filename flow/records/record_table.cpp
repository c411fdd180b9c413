/*
 * Keeps the best games in memory, as two variants of 11 game rows and 12 practice rows, and stores
 * them with their snapshots in state.dat. Load checks a whole file before taking it and otherwise
 * falls back to defaults; it also resets the mode, so SetMode must follow it. Insert enters a
 * finished game in the chosen table, keeps the replay slots in step with the rows of the same
 * number, and saves at once. BuildBody and ReadImage must agree on record order and layout.
 */
#include "flow/records/record_table.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/version.h"
#include "engine/data/packer.h"
#include "engine/data/resource_rom.h"
#include "flow/records/player_files.h"
#include "flow/replay/replay_recorder.h"
#include "world/snapshots/snapshot_blob.h"

static_assert(kDefaultRecordOptions == kDefaultOptions && kDefaultRecordSettings == kDefaultSettings,
              "the record file's default words are the program's defaults");

// Ten blank cells of the name entry's letter picture.
const u8 kDefaultRecordName[10] = {142, 142, 142, 142, 142, 142, 142, 142, 142, 142};

namespace {

constexpr u32 kRecordMagic = FourCC("KRCD");
// Six 32-bit words: magic at 0, version at 4, body length at 8, first-pass length at 12, options
// at 16 and settings at 20.
constexpr u32 kFileHeaderBytes = 24;
// A record and the smallest blob header must fit before a record is taken.
constexpr u64 kRecordStep = kScoreRecordBytes + 24;


void Put16(u8* p, u16 v) {
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}
void Put32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}
u16 Get16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
u32 Get32(const u8* p) { return snapshot_blob::ReadU32(p); }

// Counts the zero bits below the mask's lowest set bit: 0xF0 gives 4. The mask must not be 0,
// because the loop ends only at a set bit.
u32 FieldShift(u32 mask) {
    u32 shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    return shift;
}

// Limits one bit field and keeps the other bits. Word 0xA5 with mask 0xF0 and range 1 to 8 holds
// 10 there, so it becomes 0x85. The value is not masked again, so high must fit the field.
u32 ClampField(u32 word, u32 mask, u32 low, u32 high) {
    const u32 shift = FieldShift(mask);
    const u32 value = std::clamp((word & mask) >> shift, low, high);
    return (word & ~mask) | (value << shift);
}

// The records in the order of the body: variant 1, then 0; in each the game
// rows from 10 down, then the practice rows from 11 down.
template <class Visit>
void ForEachInFileOrder(CRecordTable& table, Visit visit) {
    // ReadImage walks the same order with loops of its own, so a change here must be made there
    // too.
    for (int variant = 1; variant >= 0; --variant) {
        for (int row = CRecordTable::kGameRows - 1; row >= 0; --row) visit(table.GameRecord(variant, row));
        for (int row = CRecordTable::kPracticeRows - 1; row >= 0; --row) visit(table.PracticeRecord(variant, row));
    }
}

// A fresh copy of entry 78's snapshot; null when the archive has no valid one.
SnapshotBlob DefaultSnapshot(u32& size) {
    const u8* data = CResourceRom::GetData(kDefaultSnapshotEntry);
    const u32 length = CResourceRom::GetSize(kDefaultSnapshotEntry);
    size = 0;
    if (!snapshot_blob::IsValid(data, length)) return nullptr;
    SnapshotBlob blob = CopySnapshotBlob(data, length);
    if (blob) size = length;
    return blob;
}

// Keeps the size at 0 whenever the blob is null. BuildBody adds up and copies by snapshotSize, so
// snapshots should be set through here.
void SetSnapshot(ScoreRecord& record, SnapshotBlob blob, u32 size) {
    record.snapshot = std::move(blob);
    record.snapshotSize = record.snapshot ? size : 0;
}

}  // namespace

// Returns null for null or empty input and when memory runs out, without throwing. The array
// deleter is needed because the bytes come from new[].
SnapshotBlob CopySnapshotBlob(const u8* blob, u32 length) {
    if (blob == nullptr || length == 0) return nullptr;
    u8* copy = new (std::nothrow) u8[length];
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, blob, length);
    return SnapshotBlob(copy, std::default_delete<const u8[]>());
}

void EncodeScoreRecord(const ScoreRecord& r, u8* out) {
    // Clearing first means that bytes no field covers are stored as zero and not as leftovers of
    // the buffer.
    std::memset(out, 0, kScoreRecordBytes);
    Put32(out + 0, r.score);
    Put16(out + 4, r.shotRate);
    Put16(out + 6, r.laserRate);
    Put16(out + 8, r.misses);
    Put16(out + 10, static_cast<u16>(r.level));
    Put16(out + 12, r.bonusCount);
    out[14] = static_cast<u8>(r.bonusLevel);
    out[15] = r.character;
    out[16] = r.stage;
    out[17] = r.captureShield;
    std::memcpy(out + 18, r.name, 10);
    for (int i = 0; i < 9; ++i) Put32(out + 28 + 4 * i, static_cast<u32>(r.time[i]));
    Put32(out + 64, r.frames);
    Put32(out + 68, r.ticks);
    Put32(out + 72, r.milliseconds);
}

// Must mirror EncodeScoreRecord offset by offset. It checks no values, which ReadImage does
// afterwards, and leaves the snapshot to the caller.
void DecodeScoreRecord(const u8* in, ScoreRecord& r) {
    r.score = Get32(in + 0);
    r.shotRate = Get16(in + 4);
    r.laserRate = Get16(in + 6);
    r.misses = Get16(in + 8);
    r.level = static_cast<i16>(Get16(in + 10));
    r.bonusCount = Get16(in + 12);
    r.bonusLevel = static_cast<i8>(in[14]);
    r.character = in[15];
    r.stage = in[16];
    r.captureShield = in[17];
    std::memcpy(r.name, in + 18, 10);
    for (int i = 0; i < 9; ++i) r.time[i] = static_cast<i32>(Get32(in + 28 + 4 * i));
    r.frames = Get32(in + 64);
    r.ticks = Get32(in + 68);
    r.milliseconds = Get32(in + 72);
    r.unused = 0;
}

std::vector<std::string> PlayerFileNames() {
    // Gives 142 names: 11 game slots and 12 practice slots, each with two key control settings and
    // three characters, make 138, plus four single files. netstate.dat, which is only read here,
    // is not among them.
    std::vector<std::string> names = {"state.dat", "state.dat.bad", MakeReplayFileName(false, false, kLastReplaySlot, 0)};
    for (const bool practice : {false, true})
        for (const bool keyControl : {false, true})
            for (i32 slot = 0; slot < (practice ? CRecordTable::kPracticeRows : CRecordTable::kGameRows); ++slot)
                for (i32 character = 0; character < 3; ++character)
                    names.push_back(MakeReplayFileName(practice, keyControl, slot, character));
    names.push_back("result.txt");
    return names;
}

CRecordTable::~CRecordTable() { FreeSnapshots(); }

void CRecordTable::FreeSnapshots() {
    for (ScoreRecord& r : m_game) SetSnapshot(r, nullptr, 0);
    for (ScoreRecord& r : m_practiceBest) SetSnapshot(r, nullptr, 0);
}

void CRecordTable::SetMode(u8 keyControl, u8 practice) {
    m_variant = keyControl != 0 ? 1 : 0;
    m_practice = practice;
}

// The two variants are interleaved: variant 1 of row 3 is element 1 + 2 * 3 = 7. A row outside the
// table gives a blank record.
void CRecordTable::GetRecord(i32 row, ScoreRecord& out) const {
    if (m_practice) {
        out = row >= 0 && row < kPracticeRows ? m_practiceBest[m_variant + 2 * row] : ScoreRecord{};
    } else {
        out = row >= 0 && row < kGameRows ? m_game[m_variant + 2 * row] : ScoreRecord{};
    }
}

void CRecordTable::CopyRecord(ScoreRecord& destination, const ScoreRecord& source) {
    if (&destination == &source) return;
    // The destination gets a blob of its own instead of the source's. If the copy fails it has no
    // snapshot and size 0, and BuildBody puts the default one there at the next save.
    SnapshotBlob blob = CopySnapshotBlob(source.snapshot.get(), source.snapshotSize);
    const u32 size = source.snapshotSize;
    destination = source;
    SetSnapshot(destination, std::move(blob), size);
}

void CRecordTable::MakeDefaultRecord(ScoreRecord& record, i32 row, bool practice) {
    record = ScoreRecord{};
    // Game row 0 gets 100000 points, rate 500 and stage 4; row 7 gets 30000, 150 and stage 1. Game
    // rows above 7 must not be passed, as the stage would fall to 0 and below. The practice stage
    // row + 1 is what ReadImage demands.
    record.score = practice ? 10000 : static_cast<u32>((10 - row) * 10000);
    const u16 rate = practice ? 250 : static_cast<u16>((10 - row) * 50);
    record.shotRate = rate;
    record.laserRate = rate;
    record.misses = 5;
    record.character = static_cast<u8>(row % 3);
    record.stage = practice ? static_cast<u8>(row + 1) : static_cast<u8>(4 - row / 2);
    record.time[2] = 12;
    record.time[3] = 30;
    record.time[4] = 8;
    record.time[5] = 78;
    std::memcpy(record.name, kDefaultRecordName, sizeof record.name);
    u32 size = 0;
    SnapshotBlob blob = DefaultSnapshot(size);
    SetSnapshot(record, std::move(blob), size);
}

void CRecordTable::MakeDefaultHeader(RecordFileHeader& header) {
    header = RecordFileHeader{};
    std::memcpy(header.magic, "KRCD", 4);
    std::memcpy(header.version, kCurrentVersion, 4);
    header.options = kDefaultRecordOptions;
    header.settings = kDefaultRecordSettings;
}

void CRecordTable::MakeDefaults() {
    // Row 8 + c thus starts with character c, which is how Insert finds a character's best row.
    for (int variant = 0; variant < 2; ++variant) {
        // The character rows 8, 9, 10 repeat the defaults of rows 0, 1, 2.
        for (int row = 0; row < kGameRows; ++row)
            MakeDefaultRecord(GameRecord(variant, row), row < 8 ? row : row - 8, false);
        for (int row = 0; row < kPracticeRows; ++row) MakeDefaultRecord(PracticeRecord(variant, row), row, true);
    }
}

void CRecordTable::Load(RecordFileHeader& header, bool stateFile) {
    FreeSnapshots();
    // Cleared for state.dat alone: loading the other file must not lift the block on overwriting a
    // damaged state.dat.
    if (stateFile) m_keepDamagedFile = false;
    m_variant = 0;
    m_practice = 0;
    if (!ReadFile(header, stateFile)) {
        FreeSnapshots();
        MakeDefaults();
        MakeDefaultHeader(header);
    }
    // Applies to file words and defaults alike. A stage of 0 becomes 1, and a contrast of 120
    // becomes 99.
    header.options = ClampField(header.options, kOptStageReached, 1, 8);
    header.settings = ClampField(header.settings, kSetContrast, 0, 99);
    header.settings = ClampField(header.settings, kSetBrightness, 0, 99);
}

bool CRecordTable::ReadFile(RecordFileHeader& header, bool stateFile) {
    const char* name = stateFile ? "state.dat" : "netstate.dat";
    std::vector<u8> image;
    std::string found;
    // The player's own table is read from the folder it is written to; the
    // table of another player is only read.
    const u64 limit = kFileHeaderBytes + u64{kRecordBodyLimit};
    const bool read = stateFile ? player_files::ReadPlayerFile({name}, limit, image, &found)
                                : player_files::ReadWholeFile(name, limit, image, &found);
    // No file at all is the plain first start, with nothing to set aside. A file that was found
    // but not accepted is copied to state.dat.bad, and if that fails, Save refuses to write over
    // it.
    if (found.empty()) return false;
    if (read && ReadImage(image.data(), image.size(), header)) return true;
    // The player's own table is kept aside before the defaults can replace it.
    if (stateFile && !player_files::CopyOver(found, "state.dat.bad")) m_keepDamagedFile = true;
    return false;
}

bool CRecordTable::ReadImage(const u8* image, u64 length, RecordFileHeader& header) {
    if (image == nullptr || length < kFileHeaderBytes) return false;
    if (Get32(image) != kRecordMagic || !IsKnownVersion(Get32(image + 4))) return false;
    const u32 unpacked = Get32(image + 8);
    const u32 firstPass = Get32(image + 12);
    if (unpacked == 0 || unpacked > kRecordBodyLimit) return false;
    if (firstPass != 0 && firstPass >= unpacked) return false;
    const u64 stored = length - kFileHeaderBytes;
    // Packed data may not be longer than what it unpacks to. As firstPass is below unpacked, this
    // also keeps the copy into body within its bounds.
    if (stored > (firstPass != 0 ? firstPass : unpacked)) return false;
    // Sizes the stored bytes cannot unpack to are refused before the body is made.
    if ((firstPass != 0 ? firstPass : unpacked) > MaxUnpackedLength(static_cast<i64>(stored))) return false;
    if (firstPass != 0 && unpacked > MaxUnpackedLength(firstPass)) return false;

    // Memory that runs out fails the reading like damage does.
    std::vector<u8> body;
    try {
        body.assign(unpacked, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::memcpy(body.data(), image + kFileHeaderBytes, static_cast<std::size_t>(stored));
    i32 packedLength = static_cast<i32>(stored);
    // Undoes Save's passes in reverse. For a body of 40000 packed to 9000 and then to 8500, the
    // 8500 stored bytes first become 9000 and then 40000. A first-pass length of 0 means a single
    // pass.
    if (firstPass != 0) {
        if (UnpackInPlace(body.data(), static_cast<i32>(firstPass), packedLength) == 0) return false;
        packedLength = static_cast<i32>(firstPass);
    }
    if (UnpackInPlace(body.data(), static_cast<i32>(unpacked), packedLength) == 0) return false;

    // Records are taken into a scratch table and kept only when all are whole.
    ScoreRecord game[2 * kGameRows];
    ScoreRecord practice[2 * kPracticeRows];
    u64 offset = 0;
    bool ok = true;
    // Takes one record and moves offset past it. After a failure the later calls do nothing,
    // because the start of the next record is no longer known.
    const auto take = [&](ScoreRecord& record, bool practiceRow, int row) {
        if (!ok) return;
        if (offset + kRecordStep > unpacked) {
            ok = false;
            return;
        }
        DecodeScoreRecord(body.data() + offset, record);
        const bool stageFits = practiceRow ? record.stage == row + 1 : record.stage <= kMaxRecordStage;
        if (record.character > kMaxRecordCharacter || !stageFits) {
            ok = false;
            return;
        }
        // The blob's first word is its own length, so size and blob are read from the same place.
        // The bounds test must come before IsValid, which is given that length.
        const u32 blobSize = Get32(body.data() + offset + kScoreRecordBytes);
        const u8* blob = body.data() + offset + kScoreRecordBytes;
        if (offset + kScoreRecordBytes + blobSize > unpacked || !snapshot_blob::IsValid(blob, blobSize)) {
            ok = false;
            return;
        }
        SetSnapshot(record, CopySnapshotBlob(blob, blobSize), blobSize);
        if (!record.snapshot) ok = false;
        offset += kScoreRecordBytes + blobSize;
    };
    for (int variant = 1; variant >= 0; --variant) {
        for (int row = kGameRows - 1; row >= 0; --row) take(game[variant + 2 * row], false, row);
        for (int row = kPracticeRows - 1; row >= 0; --row) take(practice[variant + 2 * row], true, row);
    }
    // Bytes left after the last record are accepted, because Save may have added zeros there.
    if (!ok) return false;

    std::copy(std::begin(game), std::end(game), m_game);
    std::copy(std::begin(practice), std::end(practice), m_practiceBest);
    std::memcpy(header.magic, image, 4);
    std::memcpy(header.version, image + 4, 4);
    header.unpackedSize = unpacked;
    header.firstPassSize = firstPass;
    header.options = Get32(image + 16);
    header.settings = Get32(image + 20);
    return true;
}

bool CRecordTable::BuildBody(std::vector<u8>& body) {
    body.clear();
    u64 size = 0;
    bool complete = true;
    // The first walk gives rows without a snapshot the default one, in the table itself, and adds
    // up the sizes; the second walk writes. One row still without a snapshot fails the whole body,
    // and state.dat stays as it was.
    ForEachInFileOrder(*this, [&](ScoreRecord& record) {
        if (!record.snapshot) {
            u32 blobSize = 0;
            SnapshotBlob blob = DefaultSnapshot(blobSize);
            SetSnapshot(record, std::move(blob), blobSize);
        }
        if (!record.snapshot) complete = false;
        size += kScoreRecordBytes + record.snapshotSize;
    });
    if (!complete || size > kRecordBodyLimit) return false;
    try {
        body.assign(static_cast<std::size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    u64 offset = 0;
    ForEachInFileOrder(*this, [&](ScoreRecord& record) {
        EncodeScoreRecord(record, body.data() + offset);
        std::memcpy(body.data() + offset + kScoreRecordBytes, record.snapshot.get(), record.snapshotSize);
        offset += kScoreRecordBytes + record.snapshotSize;
    });
    return true;
}

bool CRecordTable::Save(const RecordFileHeader& header) {
    if (m_keepDamagedFile) return false;
    std::vector<u8> body;
    if (!BuildBody(body)) return false;
    const std::size_t bodySize = body.size();
    // A result of 0 means no gain. The bytes are then used again, here and after the second pass,
    // so the code relies on a failed pass leaving them unchanged.
    i32 firstPass = PackInPlace(body.data(), static_cast<i32>(body.size()));
    if (firstPass == 0) {
        // A body the packer cannot shrink gets zero bytes after its records,
        // which the reader never walks; they give the packer its gain.
        try {
            // A body of 6400 bytes grows by 200 + 256 to 6856. The padded length goes into the
            // header, and the limit is checked again because BuildBody checked the shorter one.
            body.resize(bodySize + bodySize / 32 + 256, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        firstPass = PackInPlace(body.data(), static_cast<i32>(body.size()));
        if (firstPass == 0) return false;
    }
    const u32 unpacked = static_cast<u32>(body.size());
    if (unpacked > kRecordBodyLimit) return false;
    const i32 secondPass = PackInPlace(body.data(), firstPass);
    const i32 stored = secondPass != 0 ? secondPass : firstPass;

    u8 head[kFileHeaderBytes];
    Put32(head, kRecordMagic);
    std::memcpy(head + 4, kCurrentVersion, 4);
    Put32(head + 8, unpacked);
    Put32(head + 12, secondPass != 0 ? static_cast<u32>(firstPass) : 0);
    Put32(head + 16, header.options);
    Put32(head + 20, header.settings);
    return player_files::ReplaceFile("state.dat", {{head, kFileHeaderBytes}, {body.data(), static_cast<u64>(stored)}});
}

// Stores the game now held by theWorld.m_replay, so Insert must run before another game is
// recorded. File names include the character, and the replaced game may have had a different one,
// so a failed save removes the files of all three.
void CRecordTable::SaveReplay(i32 slot, const ScoreRecord& record) {
    CReplayRecorder& replay = theWorld.m_replay;
    if (replay.Save(slot, record.score, record.name)) return;
    // The row now holds a game without a replay; the slot's old files belong
    // to the game it replaced and must not be played back as this one.
    for (int c = 0; c < 3; ++c)
        player_files::Remove(
            MakeReplayFileName(replay.m_header.practice != 0, replay.m_header.keyControl != 0, slot, c));
}

// The source slot keeps its files: the insert tests expect game 109 in slots 6 and 9 after
// character row 9 is copied into the ranking.
void CRecordTable::MoveReplays(i32 toSlot, i32 fromSlot) { theWorld.m_replay.MoveReplayFiles(toSlot, fromSlot, false); }

void CRecordTable::Insert(const ScoreRecord& record, i32 row) {
    const i32 v = m_variant;
    bool changed = false;
    if (m_practice) {
        if (row < 0 || row >= kPracticeRows) return;
        ScoreRecord& best = PracticeRecord(v, row);
        // A tie replaces the stored practice run, while a character's best row further down needs
        // a higher score.
        if (record.score >= best.score) {
            CopyRecord(best, record);
            SaveReplay(row, record);
            changed = true;
        }
    } else {
        // The best game of its character; the fourth character has no row.
        if (record.character <= 2) {
            ScoreRecord& best = GameRecord(v, 8 + record.character);
            if (record.score > best.score) {
                CopyRecord(best, record);
                SaveReplay(8 + record.character, record);
                changed = true;
            }
        }
        // Stops at the first row that is not higher, so an equal score goes above the older one.
        // With 8 the game is below the whole ranking.
        i32 place = 0;
        while (place < 8 && GameRecord(v, place).score > record.score) ++place;
        if (place < 8) {
            // Goes from the bottom up so that each row and its files are copied before being
            // overwritten; row 7 drops out. From the top down, one game would fill the rows below.
            for (i32 r = 7; r > place; --r) {
                GameRecord(v, r) = GameRecord(v, r - 1);
                MoveReplays(r, r - 1);
            }
            CopyRecord(GameRecord(v, place), record);
            // Must follow the shift, or the new replay would overwrite files that had yet to move
            // down.
            SaveReplay(place, record);
            changed = true;

            // Every character 0 to 2 shown in the ranking's first seven rows.
            bool shown[3] = {false, false, false};
            for (i32 r = 0; r < 7; ++r) {
                const u8 c = GameRecord(v, r).character;
                if (c <= 2) shown[c] = true;
            }
            i32 missing[3];
            i32 count = 0;
            for (i32 c = 0; c < 3; ++c)
                if (!shown[c]) missing[count++] = c;
            // The lowest-scoring character row goes to row 7, the next to row
            // 6 (the later character first when scores are equal).
            const auto lower = [&](i32 a, i32 b) {
                const u32 sa = GameRecord(v, 8 + a).score;
                const u32 sb = GameRecord(v, 8 + b).score;
                return sa < sb || (sa == sb && a > b);
            };
            // Sorts the lowest first. With characters 1 and 2 absent at 7000 and 6000 the list
            // becomes 2, 1, so row 7 gets 6000 and row 6 gets 7000. If all of the first seven rows
            // hold the fourth character, three are absent and row 5 is used too.
            for (i32 i = 1; i < count; ++i)
                for (i32 j = i; j > 0 && lower(missing[j], missing[j - 1]); --j) std::swap(missing[j], missing[j - 1]);
            for (i32 i = 0; i < count; ++i) {
                const i32 target = 7 - i;
                // This can overwrite the game just entered: a score of 1500 placed in row 7 is
                // lost from the ranking when a character row is copied there.
                CopyRecord(GameRecord(v, target), GameRecord(v, 8 + missing[i]));
                MoveReplays(target, 8 + missing[i]);
            }
        }
    }
    if (changed) {
        // The table on disk follows its replay files at once.
        RecordFileHeader header;
        MakeDefaultHeader(header);
        // Save rewrites the whole file, so the current words are passed along; with the defaults,
        // entering a game would reset the player's stored options and settings.
        header.options = theWorld.m_options.m_bits;
        header.settings = theWorld.m_settings.m_bits;
        Save(header);
    }
}
