#pragma once
// The record tables: a ranking of eight, the best game of each of the first
// three characters and the best run of each practice stage, each for mouse
// and for key control, each record with the screen snapshot taken when it
// was set. "state.dat" holds one table and, in its header, the option and
// settings words; "netstate.dat" holds another that is only ever read.
#include <memory>
#include <string>
#include <vector>

#include "engine/base/types.h"

// A snapshot blob shared between the table and the copies handed out; the
// blob's first u32 is its own length.
using SnapshotBlob = std::shared_ptr<const u8[]>;

// One record: 84 bytes on disk, followed there by its snapshot blob.
struct ScoreRecord {
    u32 score = 0;
    u16 shotRate = 0;  // per mille
    u16 laserRate = 0;  // per mille
    u16 misses = 0;
    i16 level = 0;
    u16 bonusCount = 0;
    i8 bonusLevel = 0;
    u8 character = 0;  // 0 to 3
    u8 stage = 0;
    u8 captureShield = 0;  // 1 when option bit 0x200 was set
    u8 name[10] = {};  // glyph codes of the letter picture
    // Local time of submission: seconds, minutes, hours, day of month,
    // month 0 to 11, years since 1900, day of week, day of year, DST flag.
    i32 time[9] = {};
    u32 frames = 0;
    u32 ticks = 0;
    u32 milliseconds = 0;
    SnapshotBlob snapshot;  // on disk: offset 76, written as 0
    u32 snapshotSize = 0;  // bytes of the blob (0 without one)
    u32 unused = 0;  // offset 80, written as 0
};

inline constexpr u32 kScoreRecordBytes = 84;
// Encodes the 84 disk bytes (snapshot word and the spare word as 0).
void EncodeScoreRecord(const ScoreRecord& record, u8* out);
// Decodes the 84 disk bytes; the snapshot stays as it was.
void DecodeScoreRecord(const u8* in, ScoreRecord& record);

// The first 24 bytes of a record file.
struct RecordFileHeader {
    char magic[4] = {};
    char version[4] = {};
    u32 unpackedSize = 0;
    u32 firstPassSize = 0;  // 0 when the body was packed once
    u32 options = 0;  // the option word
    u32 settings = 0;  // the settings word
};

// The defaults when no table can be read.
inline constexpr u32 kDefaultRecordOptions = 0x0010181C;
inline constexpr u32 kDefaultRecordSettings = 0x64C80210;
// The resource entry holding the default records' snapshot.
inline constexpr u16 kDefaultSnapshotEntry = 78;
// The name of every default record.
extern const u8 kDefaultRecordName[10];
// Largest unpacked body a reader accepts.
inline constexpr u32 kRecordBodyLimit = 64u << 20;
// A record read from a file must hold a character 0 to 3 and a stage the
// row it is filed under can hold: a game row the score keeper's stage index
// 0 to kMaxRecordStage, practice row r the stage r + 1. Any other value is
// damage, so the readers of a record may index tables with both.
inline constexpr u8 kMaxRecordCharacter = 3;
inline constexpr u8 kMaxRecordStage = 9;

// Every name of the player's own files: "state.dat", its damaged copy
// "state.dat.bad", every replay file name and the account "result.txt".
std::vector<std::string> PlayerFileNames();

class CRecordTable {
public:
    static constexpr int kGameRows = 11;  // 0-7 ranking, 8-10 characters 0-2
    static constexpr int kPracticeRows = 12;
    static constexpr int kRecordCount = 2 * (kGameRows + kPracticeRows);

    CRecordTable() = default;
    virtual ~CRecordTable();
    CRecordTable(const CRecordTable&) = delete;
    CRecordTable& operator=(const CRecordTable&) = delete;

    // Reads "state.dat" (stateFile) or "netstate.dat"; when that fails, the
    // default records and the default header. A "state.dat" that exists but
    // cannot be read is first copied aside as "state.dat.bad".
    void Load(RecordFileHeader& header, bool stateFile);
    // Writes "state.dat" with the caller's option and settings words. False
    // when nothing was written (the old file then stays). Nothing is written
    // either while a damaged "state.dat" could not be copied aside, so the
    // player's file is never replaced before a copy of it exists.
    bool Save(const RecordFileHeader& header);
    void SetMode(u8 keyControl, u8 practice);
    // A copy of record (m_variant, row) of the practice table when
    // m_practice, else of the game table; it shares the snapshot. A row out
    // of range gives an empty record.
    void GetRecord(i32 row, ScoreRecord& out) const;
    // Enters a finished game (row = its stage - 1 in practice), saving and
    // moving the replay files of the rows it changes, then saving the table.
    void Insert(const ScoreRecord& record, i32 row);
    // The destination takes the 84 bytes and its own copy of the source's
    // blob (none when memory runs out).
    static void CopyRecord(ScoreRecord& destination, const ScoreRecord& source);
    void FreeSnapshots();
    // A default record of the row: see the file's defaults.
    static void MakeDefaultRecord(ScoreRecord& record, i32 row, bool practice);
    // Magic "KRCD", version "106A", the default option and settings words.
    static void MakeDefaultHeader(RecordFileHeader& header);
    // Fills both tables with default records.
    void MakeDefaults();

    // Record (variant, row) of either table.
    ScoreRecord& GameRecord(i32 variant, i32 row) { return m_game[variant + 2 * row]; }
    ScoreRecord& PracticeRecord(i32 variant, i32 row) { return m_practiceBest[variant + 2 * row]; }

    // The body in the file's order, unpacked; empty when a record lacks its
    // snapshot (after giving it entry 78's when it can).
    bool BuildBody(std::vector<u8>& body);
    // Reads a whole file image; false (tables untouched) when it is refused.
    bool ReadImage(const u8* image, u64 length, RecordFileHeader& header);

    u8 m_variant = 0;
    u8 m_practice = 0;
    ScoreRecord m_game[2 * kGameRows];
    ScoreRecord m_practiceBest[2 * kPracticeRows];

private:
    bool ReadFile(RecordFileHeader& header, bool stateFile);
    bool m_keepDamagedFile = false;
    void SaveReplay(i32 slot, const ScoreRecord& record);
    void MoveReplays(i32 toSlot, i32 fromSlot);
};

// A copy of a blob of length bytes; null when memory runs out.
SnapshotBlob CopySnapshotBlob(const u8* blob, u32 length);
