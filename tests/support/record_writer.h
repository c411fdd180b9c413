#pragma once
// Fixture writers for the record tables: snapshot blobs, record bodies in
// the file's order, whole "state.dat" images packed once or twice with any
// header field overridden, and an in-memory resource archive.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "flow/records/record_table.h"

namespace fixtures {

// A valid snapshot blob with the counts given; tag goes into slot 0's
// picture id and every sprite's coordinates so blobs can be told apart.
std::vector<u8> MakeSnapshotBlob(u32 bands, u32 sprites, u32 tag = 0);

// The 46 records in file order (variant 1 then 0; game rows 10..0, then
// practice rows 11..0), each followed by its blob. fill may change each
// record (index 0..45 in file order) and its blob.
using RecordFiller = std::function<void(int index, int variant, bool practice, int row,
                                        ScoreRecord& record, std::vector<u8>& blob)>;
std::vector<u8> MakeRecordBody(const RecordFiller& fill = {});

struct RecordFileSpec {
    std::string magic = "KRCD";
    std::string version = "106A";
    u32 options = kDefaultRecordOptions;
    u32 settings = kDefaultRecordSettings;
    int passes = 2;                   // 1 or 2; 2 stores one pass when the second gains nothing
    std::optional<u32> unpackedSize;  // header overrides
    std::optional<u32> firstPassSize;
    bool corruptCheck = false;  // flips the packed block's check byte
};
// A whole file image of the body.
std::vector<u8> MakeRecordFile(const std::vector<u8>& body, const RecordFileSpec& spec = {});
// The packed size the file's first pass produced (0 when packed once).
u32 FirstPassSizeOf(const std::vector<u8>& file);

// Installs an archive body holding the given entries (ids 1..maxId, the
// rest empty) and removes it again on destruction.
class ScopedResourceEntries {
  public:
    explicit ScopedResourceEntries(const std::map<u16, std::vector<u8>>& entries);
    ~ScopedResourceEntries();
    ScopedResourceEntries(const ScopedResourceEntries&) = delete;
    ScopedResourceEntries& operator=(const ScopedResourceEntries&) = delete;

  private:
    u8* m_oldBlock;
    u32 m_oldSize;
};

}  // namespace fixtures
