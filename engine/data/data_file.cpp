/*
 * Opens, reads and writes files named relative to up to three search folders, matching names
 * without regard to ASCII case. Open picks the route: a C stream, a shared in-memory copy when the
 * cache is on, or a temporary file for a replacing write. The read, size and position methods test
 * m_cacheSlot first and fall back to the stream. A replacing write takes effect when Close
 * succeeds, so callers must call it and check its result. Search paths and cached blocks are
 * shared by all objects.
 */
#include "engine/data/data_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

// File names are appended directly, so a folder needs its own trailing slash; an empty entry is
// skipped.
std::string theSearchPaths[3];
u8 theCacheEnabled = 0;
// An empty name marks a free slot. Slots fill from 0 upwards and are emptied all together, so the
// first free one ends the used part.
std::string theCacheNames[kCacheSlots];
// Each block holds the file size in 4 bytes, then the file's bytes; the slot number is shared with
// theCacheNames.
std::unique_ptr<u8[]> theCacheBlocks[kCacheSlots];

namespace {

const char* ModeString(i32 mode) {
    switch (mode) {
        case CDataFile::kWrite: return "wb";
        case CDataFile::kAppend: return "ab";
        default: return "rb";
    }
}

// Folds only ASCII letters, whatever the locale; all other bytes must match exactly.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    // The link itself is examined, not its target, so a dangling symbolic link counts as existing.
    return fs::exists(fs::symlink_status(path, ec)) && !ec;
}

bool IsDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// The entry of folder whose name equals name without regard to case; the
// lowest such name by byte order when several do. Empty when none.
std::string FindIgnoringCase(const std::string& folder, const std::string& name) {
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? std::string(".") : folder, ec);
    if (ec) return {};
    std::string best;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        std::string entry = it->path().filename().string();
        // Directory order is unspecified; taking the lowest name makes the choice repeatable, such
        // as "Data" before "data".
        if (SameIgnoringCase(entry, name) && (best.empty() || entry < best)) best = std::move(entry);
    }
    return best;
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // Keeps the slash, so the parent of "/a" is "/" and not an empty string.
    return path.substr(0, slash + 1);
}

}  // namespace

// Tries the path as given, then walks it part by part and replaces each missing part with an entry
// that differs only in case. With "Data/a.bin" on disk, "data\\A.BIN" resolves to "Data/a.bin".
// The result is empty when a part can't be found, except for a new last part when writing.
std::string ResolveDataPath(const std::string& path, bool forWrite) {
    std::string slashed = path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    if (slashed.empty()) return {};
    if (Exists(slashed)) return slashed;

    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= slashed.size()) {
        const std::size_t slash = slashed.find('/', start);
        const std::size_t stop = slash == std::string::npos ? slashed.size() : slash;
        // Empty parts from doubled or trailing slashes are dropped: "a//b/" gives "a" and "b".
        if (stop > start) parts.push_back(slashed.substr(start, stop - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (parts.empty()) return {};

    std::string resolved = slashed.front() == '/' ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        const bool last = i + 1 == parts.size();
        std::string exact = Join(resolved, part);
        // Directory iteration doesn't list "." and "..", so they are taken as they stand.
        if (part == "." || part == ".." || Exists(exact)) {
            resolved = std::move(exact);
            continue;
        }
        std::string found = FindIgnoringCase(resolved, part);
        if (!found.empty()) {
            resolved = Join(resolved, found);
        } else if (forWrite && last) {
            // A new file keeps the caller's spelling. Missing folders are not accepted, since only
            // the last part may be new.
            resolved = std::move(exact);
        } else {
            return {};
        }
    }
    return resolved;
}

// Picks the first search folder in which the target's parent exists and can be written.
std::string ResolveWritePath(const std::string& name) {
    if (name.empty()) return {};
    for (const std::string& folder : theSearchPaths) {
        if (folder.empty()) continue;
        const std::string target = ResolveDataPath(folder + name, true);
        if (target.empty()) continue;
        const std::string parent = ParentOf(target);
        // Creating or renaming an entry needs both write and search permission on the folder.
        if (!IsDirectory(parent) || ::access(parent.c_str(), W_OK | X_OK) != 0) continue;
        // A folder with the target's name ends the search; later search paths are not tried.
        if (IsDirectory(target)) return {};
        return target;
    }
    return {};
}

CDataFile::~CDataFile() {
    // Must come before Close, which would otherwise rename a half-finished file over the target.
    if (!m_tempPath.empty()) Discard();
    Close();
}

void CDataFile::SetSearchPaths(const char* first, const char* second, const char* third) {
    const char* given[3] = {first, second, third};
    for (int i = 0; i < 3; ++i) theSearchPaths[i] = given[i] != nullptr ? given[i] : "";
    // Nothing is cached yet when the paths are set; the tables start afresh.
    for (i32 i = 0; i < kCacheSlots; ++i) {
        theCacheNames[i].clear();
        theCacheBlocks[i].reset();
    }
}

void CDataFile::EnableCache(u8 on) { theCacheEnabled = on; }

// Open objects keep only a slot number, not the block, so none may be reading from the cache when
// this runs.
void CDataFile::FreeCache() {
    for (i32 i = 0; i < kCacheSlots; ++i) {
        theCacheNames[i].clear();
        // clear alone may keep the string's memory.
        theCacheNames[i].shrink_to_fit();
        theCacheBlocks[i].reset();
    }
}

// Tries the folders in order until one yields a file that opens; a failure in one folder moves on
// to the next.
std::FILE* CDataFile::OpenOnSearchPath(const char* name, i32 mode) {
    if (name == nullptr || *name == '\0') return nullptr;
    for (const std::string& folder : theSearchPaths) {
        if (folder.empty()) continue;
        const std::string path = ResolveDataPath(folder + name, mode != kRead);
        if (path.empty()) continue;
        // A folder is no file, though the C library opens one for reading.
        if (IsDirectory(path)) continue;
        if (std::FILE* file = std::fopen(path.c_str(), ModeString(mode))) return file;
    }
    return nullptr;
}

bool CDataFile::Open(const char* name, i32 mode, u8 noCache) {
    // Only Close completes a mode-1 write; a reopen drops it.
    if (!m_tempPath.empty()) Discard();
    Close();
    // Set after Close, which still needs the old mode to decide whether to flush.
    m_mode = mode;
    if (mode != kRead && mode != kWrite && mode != kAppend) return false;
    if (mode == kWrite) return OpenForReplace(name);
    if (mode == kAppend) {
        // Appending works on the target itself, with no temporary file, so written data isn't
        // undone by Discard.
        const std::string target = ResolveWritePath(name != nullptr ? name : "");
        m_file = target.empty() ? nullptr : std::fopen(target.c_str(), "ab");
        return m_file != nullptr;
    }
    if (theCacheEnabled && mode == kRead && !noCache) {
        // An empty or null name also fails without a slot; the direct open below then refuses it
        // too.
        if (OpenCached(name)) return true;
        // The file failed; only a full table lets the open go on directly.
        if (m_cacheSlot != kNoSlot) {
            m_cacheSlot = kNoSlot;
            m_cachePos = 0;
            return false;
        }
    }
    m_file = OpenOnSearchPath(name, mode);
    return m_file != nullptr;
}

// Serves name from its cache slot, reading it into a free slot first. False
// with m_cacheSlot set when the file failed; false with no slot when the
// table is full (the caller then opens the file directly).
bool CDataFile::OpenCached(const char* name) {
    if (name == nullptr || *name == '\0') return false;
    // The scan stops at a match, the first free slot or the table's end. Names are compared
    // exactly, so two spellings of one file take two slots.
    i32 slot = 0;
    while (slot < kCacheSlots && !theCacheNames[slot].empty() && theCacheNames[slot] != name) ++slot;
    if (slot == kCacheSlots) return false;
    // Positions count from the start of the block, so 4 is the first byte of the file.
    m_cachePos = 4;
    if (!theCacheNames[slot].empty()) {
        m_cacheSlot = slot;
        return true;
    }

    // Recorded before anything can fail, so that Open can tell a failed file from a full table.
    m_cacheSlot = slot;
    std::FILE* file = OpenOnSearchPath(name, kRead);
    if (file == nullptr) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    // Empty files are refused, as are sizes that would push the end position, size + 4, past the
    // i32 range.
    ok = ok && size > 0 && size <= std::numeric_limits<i32>::max() - 4 && std::fseek(file, 0, SEEK_SET) == 0;
    std::unique_ptr<u8[]> block;
    if (ok) {
        block.reset(new (std::nothrow) u8[static_cast<std::size_t>(size) + 4]);
        ok = block != nullptr;
    }
    if (ok) {
        const u32 size32 = static_cast<u32>(size);
        std::memcpy(block.get(), &size32, 4);
        ok = std::fread(block.get() + 4, 1, static_cast<std::size_t>(size), file) == static_cast<std::size_t>(size);
    }
    std::fclose(file);
    if (!ok) return false;
    // The name is stored last, so a failed load leaves the slot free for another attempt.
    theCacheNames[slot] = name;
    theCacheBlocks[slot] = std::move(block);
    return true;
}

// A mode-1 write goes to a temporary file in the target's folder; Close
// flushes it to disk and renames it over the target.
bool CDataFile::OpenForReplace(const char* name) {
    if (name == nullptr || *name == '\0') return false;
    const std::string target = ResolveWritePath(name);
    if (target.empty()) return false;
    // Staying in the same folder normally keeps both names on one file system, which rename needs.
    const std::string temp = target + ".tmp";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr) return false;
    m_file = file;
    // A non-empty m_tempPath is what marks a replacing write as pending.
    m_tempPath = temp;
    m_targetPath = target;
    return true;
}

// Gives true when nothing is open. For a replacing write, a failed flush, sync, close or rename
// removes the temporary file and gives false, leaving the target as it was.
bool CDataFile::Close() {
    m_cacheSlot = kNoSlot;
    m_cachePos = 0;
    if (m_file == nullptr) return true;
    bool ok = true;
    if (m_mode != kRead) {
        ok = std::fflush(m_file) == 0;
        // fsync stands before "&& ok" so that it runs even after a failed flush; fclose below is
        // ordered the same way, so the stream is released in every case.
        if (!m_tempPath.empty()) ok = ::fsync(::fileno(m_file)) == 0 && ok;
    }
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    if (!m_tempPath.empty()) {
        std::error_code ec;
        if (ok) {
            // Comes after the sync and close, so the new contents are on disk before the target's
            // name leads to them.
            fs::rename(m_tempPath, m_targetPath, ec);
            ok = !ec;
        }
        if (!ok) fs::remove(m_tempPath, ec);
        m_tempPath.clear();
        m_targetPath.clear();
    }
    return ok;
}

// Drops a pending write and its temporary file. The final Close then finds no stream and just
// resets the cache fields; for any other open file this acts as a plain Close.
void CDataFile::Discard() {
    if (m_file != nullptr && !m_tempPath.empty()) {
        std::fclose(m_file);
        m_file = nullptr;
        std::error_code ec;
        fs::remove(m_tempPath, ec);
        m_tempPath.clear();
        m_targetPath.clear();
    }
    Close();
}

// Returns 0 on failure as well as for an empty file, and leaves the stream position where it was.
u32 CDataFile::GetSize() {
    if (m_cacheSlot != kNoSlot) {
        u32 size = 0;
        std::memcpy(&size, theCacheBlocks[m_cacheSlot].get(), 4);
        return size;
    }
    if (m_file == nullptr) return 0;
    const long here = std::ftell(m_file);
    if (here < 0 || std::fseek(m_file, 0, SEEK_END) != 0) return 0;
    const long size = std::ftell(m_file);
    std::fseek(m_file, here, SEEK_SET);
    if (size < 0 || size > static_cast<long>(std::numeric_limits<u32>::max())) return 0;
    return static_cast<u32>(size);
}

bool CDataFile::Seek(i32 offset, i32 origin) {
    if (m_cacheSlot != kNoSlot) {
        const i64 size = GetSize();
        i64 position = 0;
        switch (origin) {
            case kFromStart: position = i64{offset} + 4; break;
            case kFromCurrent: position = i64{m_cachePos} + offset; break;
            case kFromEnd: position = size + offset + 4; break;
            default: return false;
        }
        // The end itself is allowed: a 10-byte file accepts positions 4 to 14. A refused seek
        // leaves the old position in place.
        if (position < 4 || position > size + 4) return false;
        m_cachePos = static_cast<i32>(position);
        return true;
    }
    if (m_file == nullptr) return false;
    const int whence = origin == kFromStart ? SEEK_SET : origin == kFromCurrent ? SEEK_CUR : origin == kFromEnd ? SEEK_END : -1;
    if (whence < 0) return false;
    return std::fseek(m_file, offset, whence) == 0;
}

i32 CDataFile::ReadUpTo(void* buffer, i32 count) {
    if (m_mode != kRead || count <= 0 || buffer == nullptr) return 0;
    if (m_cacheSlot != kNoSlot) {
        const i64 end = i64{GetSize()} + 4;
        // With 10 bytes and position 12 the end is 14, so a request for 5 bytes gets 2.
        const i64 left = std::max<i64>(0, end - m_cachePos);
        const i32 copied = static_cast<i32>(std::min<i64>(left, count));
        if (copied > 0) std::memcpy(buffer, theCacheBlocks[m_cacheSlot].get() + m_cachePos, static_cast<std::size_t>(copied));
        m_cachePos += copied;
        return copied;
    }
    if (m_file == nullptr) return 0;
    return static_cast<i32>(std::fread(buffer, 1, static_cast<std::size_t>(count), m_file));
}

bool CDataFile::Read(void* buffer, i32 count) {
    if (m_mode != kRead || count < 0 || !IsOpen()) return false;
    if (count == 0) return true;
    // A short read gives false, yet the bytes that were there have been copied and the position
    // has moved.
    return ReadUpTo(buffer, count) == count;
}

bool CDataFile::Write(const void* buffer, i32 count) {
    if (m_file == nullptr || m_mode == kRead || count < 0) return false;
    if (count == 0) return true;
    if (buffer == nullptr) return false;
    // True means the stream took the bytes; an error when they are flushed shows up in Close.
    return std::fwrite(buffer, 1, static_cast<std::size_t>(count), m_file) == static_cast<std::size_t>(count);
}

bool CDataFile::WriteLine(const char* text) {
    if (m_file == nullptr || m_mode == kRead || text == nullptr) return false;
    // The line end is always CR LF, and a failed text write skips it.
    return Write(text, static_cast<i32>(std::strlen(text))) && Write("\r\n", 2);
}

bool CDataFile::WriteFormatLine(const char* format, i32 value) {
    if (m_file == nullptr || m_mode == kRead || format == nullptr) return false;
    // The format must consume exactly one integer argument, as value is all that is passed.
    if (std::fprintf(m_file, format, value) < 0) return false;
    return Write("\r\n", 2);
}

i32 CDataFile::Tell() {
    // Takes off the 4 size bytes, so cached and streamed files report the same positions.
    if (m_cacheSlot != kNoSlot) return m_cachePos - 4;
    if (m_file == nullptr) return -1;
    const long position = std::ftell(m_file);
    if (position < 0 || position > std::numeric_limits<i32>::max()) return -1;
    return static_cast<i32>(position);
}
