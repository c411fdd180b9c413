#pragma once
// The program's one way to open files: a name is tried under three search
// folders in order, and files opened for reading may be served from a
// whole-file read cache in memory.
//
// Names come from a Windows installation: backslashes become '/', and when
// the exact path does not exist each component is matched without regard to
// case. A write reuses the case of an existing file.
//
// Writes (modes 1 and 2) go to one folder: the first search folder that
// takes new files, so a read-only installation folder searched before the
// player's own folder never receives them. Mode 1 writes go to a temporary
// file beside the target, which only a successful Close flushes to disk and
// renames over the target; a write dropped by Discard, by the destructor or
// by a failure leaves the old file as it was.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/base/types.h"

// The cache holds at most this many files; a full table makes further opens
// direct.
inline constexpr i32 kCacheSlots = 250;

// Search folders in order; each is plain text put in front of a file name
// (so it ends with a separator or is empty); an empty one is skipped.
extern std::string theSearchPaths[3];
extern u8 theCacheEnabled;
// Cached file names (empty: free slot) and blocks: a u32 size followed by the
// whole file's bytes. Slots fill from 0 upward and are never evicted.
extern std::string theCacheNames[kCacheSlots];
extern std::unique_ptr<u8[]> theCacheBlocks[kCacheSlots];

// Turns every backslash into '/' and, when the path does not exist, resolves
// its components without regard to case. forWrite: the last component may be
// new (an existing file of another case is reused). Returns an empty string
// when the path cannot be resolved.
std::string ResolveDataPath(const std::string& path, bool forWrite);

// The path name takes in the folder that writes go to: the first search
// folder whose folder (letter case resolved) exists and takes new files.
// Empty when there is none or the name there is a folder.
std::string ResolveWritePath(const std::string& name);

class CDataFile {
public:
    enum Mode : i32 { kRead = 0, kWrite = 1, kAppend = 2 };
    enum Origin : i32 { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };
    static constexpr i32 kNoSlot = kCacheSlots;

    CDataFile() = default;
    // Closes the file; a mode-1 write not completed by Close is dropped.
    virtual ~CDataFile();
    CDataFile(const CDataFile&) = delete;
    CDataFile& operator=(const CDataFile&) = delete;

    // All three become empty, then each given one (null: none) is copied.
    // The cache tables are cleared.
    static void SetSearchPaths(const char* first, const char* second, const char* third);
    static void EnableCache(u8 on);
    // Frees every cached name and block.
    static void FreeCache();
    // Opens search path + name with the mode's string ("rb", "wb", "ab")
    // under each non-empty search path in order; the first that opens wins.
    // Null when none does.
    static std::FILE* OpenOnSearchPath(const char* name, i32 mode);

    // Closes any open file (dropping a mode-1 write in progress), then opens
    // name in the mode. Reads go through the
    // cache when it is on and noCache is 0; writes go to the folder of
    // ResolveWritePath.
    bool Open(const char* name, i32 mode, u8 noCache = 0);
    // Closes the file; false when a flush, a close or the final rename failed.
    bool Close();
    // Drops a write in progress without touching the target file.
    void Discard();
    bool IsOpen() const { return m_file != nullptr || m_cacheSlot != kNoSlot; }

    u32 GetSize();
    // True when the new position lies within the file (0 to its size); a
    // failed seek leaves the position where it was.
    bool Seek(i32 offset, i32 origin);
    // True when all count bytes were read.
    bool Read(void* buffer, i32 count);
    // Reads up to count bytes; returns how many were read (0 on failure).
    i32 ReadUpTo(void* buffer, i32 count);
    bool Write(const void* buffer, i32 count);
    // Writes the text and then CR LF.
    bool WriteLine(const char* text);
    // Writes the format with the one integer value, then CR LF.
    bool WriteFormatLine(const char* format, i32 value);
    // The read or write position; -1 without a file.
    i32 Tell();

    std::FILE* m_file = nullptr;
    i32 m_mode = kRead;
    i32 m_cacheSlot = kNoSlot;
    // Position in the cached block, counted from its start (4 = first byte).
    i32 m_cachePos = 0;

private:
    bool OpenCached(const char* name);
    bool OpenForReplace(const char* name);

    // Mode 1: the temporary file being written and the file it replaces.
    std::string m_tempPath;
    std::string m_targetPath;
};
