/*
 * Loads the resource archive and looks up its entries. Load unpacks the body in a work buffer and
 * sets the two globals only after the last check has passed. GetData and GetSize both find an
 * entry through EntryRange, which reads the offset table at the front of the body. GetData returns
 * a pointer into the shared block, so it dies with the next Free or Load.
 */
#include "engine/data/resource_rom.h"

#include <cstring>
#include <new>

#include "engine/base/byte_buffer.h"
#include "engine/base/version.h"
#include "engine/data/data_file.h"
#include "engine/data/packer.h"

u8* theResourceBlock = nullptr;
u32 theResourceSize = 0;

namespace {

constexpr i32 kHeaderSize = 12;

u32 ReadWord(const u8* p) {
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

u32 Read24(const u8* p) {
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16);
}

// Offsets of entry id within the body: its start and its end. False for id 0,
// an id beyond the offset table, and offsets that run backwards or past it.
bool EntryRange(u16 id, u32& start, u32& end) {
    if (theResourceBlock == nullptr || id == 0) return false;
    // The table ends where entry 1 begins.
    const u32 tableEnd = Read24(theResourceBlock);
    // Entry id starts at the offset stored at 3 * (id - 1) and ends at the next one, so a table of
    // five offsets serves four entries. For id 1 these are read at bytes 0 and 3.
    const u32 endAt = 3u * id;
    if (endAt + 3 > tableEnd || endAt + 3 > theResourceSize) return false;
    start = Read24(theResourceBlock + endAt - 3);
    end = Read24(theResourceBlock + endAt);
    // Equal offsets are allowed: an empty entry has size 0 but a non-null pointer.
    return start <= end && end <= theResourceSize;
}

// The XOR of n bytes, eight at a time.
u8 XorOfBytes(const u8* data, i32 n) {
    u64 wide = 0;
    i32 i = 0;
    for (; i + 8 <= n; i += 8) {
        u64 word = 0;
        std::memcpy(&word, data + i, 8);
        wide ^= word;
    }
    u8 check = 0;
    // Folding all eight lanes into one byte makes the result independent of the machine's byte
    // order.
    for (int shift = 0; shift < 64; shift += 8) check ^= static_cast<u8>(wide >> shift);
    for (; i < n; ++i) check ^= data[i];
    return check;
}

}  // namespace

bool CResourceRom::Load() {
    // Dropping the old body first means every failing return below leaves none loaded.
    Free();
    CDataFile file;
    if (!file.Open("resource.rom", CDataFile::kRead, 1)) return false;

    u8 header[kHeaderSize];
    if (!file.Read(header, kHeaderSize)) return false;
    if (ReadWord(header) != FourCC("KROD") || ReadWord(header + 4) != FourCC("106A")) return false;
    // A stored size of 0x80000000 or more turns negative here and fails the lower bound.
    const i32 unpacked = static_cast<i32>(ReadWord(header + 8));
    // The offset table alone takes 3 bytes.
    if (unpacked < 3 || unpacked >= kResourceSizeLimit) return false;

    const u32 fileSize = file.GetSize();
    if (fileSize < static_cast<u32>(kHeaderSize)) return false;
    const u32 packed = fileSize - kHeaderSize;
    CByteBuffer buffer;
    // The first test keeps the read within the unpacked + 4 bytes allocated below; the second
    // refuses an inflated size before that allocation.
    if (packed > static_cast<u32>(unpacked) + 4 || unpacked > MaxUnpackedLength(packed)) return false;
    if (!buffer.Allocate(unpacked + 4)) return false;
    if (!file.Read(buffer.m_data, static_cast<i32>(packed))) return false;
    if (UnpackInPlace(buffer.m_data, unpacked, static_cast<i32>(packed)) == 0) return false;

    if (XorOfBytes(buffer.m_data, unpacked) != 0) return false;

    u8* block = new (std::nothrow) u8[static_cast<std::size_t>(unpacked)];
    if (block == nullptr) return false;
    std::memcpy(block, buffer.m_data, static_cast<std::size_t>(unpacked));
    theResourceBlock = block;
    theResourceSize = static_cast<u32>(unpacked);
    return true;
}

void CResourceRom::Free() {
    delete[] theResourceBlock;
    theResourceBlock = nullptr;
    theResourceSize = 0;
}

const u8* CResourceRom::GetData(u16 id) {
    u32 start = 0;
    u32 end = 0;
    if (!EntryRange(id, start, end)) return nullptr;
    return theResourceBlock + start;
}

u32 CResourceRom::GetSize(u16 id) {
    u32 start = 0;
    u32 end = 0;
    if (!EntryRange(id, start, end)) return 0;
    return end - start;
}
