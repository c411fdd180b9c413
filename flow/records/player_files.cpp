/*
 * Finds the player's files, reads them whole, and replaces, copies, renames or deletes them.
 * PathInPlayerFolder turns a name into a path, and an empty path from it means that nothing is
 * written. New contents pass from ReplaceFile or CopyOver to WriteReplacing, which fills a
 * temporary file through WriteAll and renames it over the target. Reads end in ReadPath, which
 * gives the whole file or nothing. The writer and RenameWithin share one fault plan, which stays
 * in force until it is set again or cleared.
 */
#include "flow/records/player_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/data/data_file.h"

namespace player_files {

namespace {

// The defaults, -1 and false, turn the faults off. WriteAll counts diskBytes down in place, so the
// plan changes as files are written.
FaultPlan thePlan;

// The suffix WriteReplacing's temporary names add: ".tmp" and the six
// letters or digits mkstemp puts in place of its Xs.
constexpr char kTempMark[] = ".tmp";
constexpr std::size_t kTempMarkLength = sizeof kTempMark - 1;
constexpr std::size_t kTempUniqueLength = 6;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The exact length is compared first, which keeps the later indexing inside entry. For "state.dat"
// it is 9 + 4 + 6 = 19 characters, as in "state.dat.tmpAb12Cd". The name part ignores case because
// a target may keep the case of an older file; the mark must match exactly.
bool IsOwnTemporary(const std::string& entry, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (entry.size() != name.size() + kTempMarkLength + kTempUniqueLength) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i)
            same = Lower(entry[i]) == Lower(name[i]);
        if (!same || entry.compare(name.size(), kTempMarkLength, kTempMark) != 0) continue;
        bool unique = true;
        for (std::size_t i = name.size() + kTempMarkLength; i < entry.size(); ++i) {
            const char c = entry[i];
            unique = unique &&
                     ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
        }
        if (unique) return true;
    }
    return false;
}

std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "./";
    return path.substr(0, slash + 1);
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Writes count bytes, honouring the fault plan; false on any short write.
bool WriteAll(int fd, const u8* data, u64 count, u64& written) {
    while (count > 0) {
        u64 chunk = count;
        bool fail = false;
        // The write is cut at the planned byte, so the bytes before it still reach the file. With
        // failAtByte 10 and pieces of 6 and 8 bytes, the second is cut to 4 and the call then
        // fails; a file of exactly 10 bytes passes.
        if (thePlan.failAtByte >= 0 && written + chunk > static_cast<u64>(thePlan.failAtByte)) {
            chunk = static_cast<u64>(thePlan.failAtByte) - written;
            fail = true;
        }
        if (thePlan.diskBytes >= 0 && chunk > static_cast<u64>(thePlan.diskBytes)) {
            chunk = static_cast<u64>(thePlan.diskBytes);
            fail = true;
        }
        if (chunk > 0) {
            const ssize_t n = ::write(fd, data, static_cast<std::size_t>(chunk));
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (thePlan.diskBytes >= 0) thePlan.diskBytes -= n;
            written += static_cast<u64>(n);
            data += n;
            count -= static_cast<u64>(n);
            // A partial write by the system is not a failure: the loop goes on with the rest and
            // works out the planned limits again.
            if (static_cast<u64>(n) < chunk) continue;
        }
        if (fail) return false;
    }
    return true;
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Writes the pieces into a new temporary file beside target and renames it
// over target.
bool WriteReplacing(const std::string& target, const std::vector<Piece>& pieces) {
    if (target.empty()) return false;
    const std::string folder = ParentOf(target);
    // The temporary file shares the target's folder because rename works only within one file
    // system.
    std::string temp = target + kTempMark + std::string(kTempUniqueLength, 'X');
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    ::fchmod(fd, 0644);
    bool ok = true;
    u64 written = 0;
    for (const Piece& piece : pieces) {
        // Empty pieces are skipped before the null check, so a null pointer with size 0 is
        // accepted, as an empty vector may give.
        if (piece.size == 0) continue;
        if (piece.data == nullptr || !WriteAll(fd, piece.data, piece.size, written)) {
            ok = false;
            break;
        }
    }
    // The data is flushed before the rename; otherwise a crash could leave the target's name on
    // contents that never reached the disk.
    ok = ok && ::fsync(fd) == 0 && !thePlan.failClose;
    // close stands first so that the descriptor is released even after an earlier failure.
    ok = ::close(fd) == 0 && ok;
    ok = ok && !thePlan.failRename && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename is a change to the folder, so the folder is flushed too. The new file is already
    // in place, and a failure here is not reported.
    SyncFolder(folder);
    return true;
}

// The size is measured first, so a file over the limit is refused before memory is taken; a size
// equal to the limit passes. A file that shrinks before fread gives a short count and fails.
// Failures after the opening leave out empty.
bool ReadPath(const std::string& path, u64 limit, std::vector<u8>& out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && static_cast<u64>(size) <= limit && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        try {
            out.assign(static_cast<std::size_t>(size), 0);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        ok = ok && (size == 0 || std::fread(out.data(), 1, out.size(), file) == out.size());
    }
    std::fclose(file);
    if (!ok) out.clear();
    return ok;
}

}  // namespace

void SetFaultPlan(const FaultPlan& plan) { thePlan = plan; }
void ClearFaultPlan() { thePlan = FaultPlan{}; }

std::string PlayerFolder() {
    // The folder part of a name where the data layer writes it.
    const std::string probe = ResolveWritePath("state.dat");
    return probe.empty() ? std::string() : ParentOf(probe);
}

std::string PathInPlayerFolder(const std::string& name) {
    const std::string folder = PlayerFolder();
    if (folder.empty() || name.empty()) return {};
    const std::string path = ResolveDataPath(folder + name, true);
    if (path.empty() || IsDirectory(path)) return {};
    return path;
}

bool ReadWholeFile(const std::string& name, u64 limit, std::vector<u8>& out,
                   std::string* foundPath) {
    out.clear();
    for (const std::string& prefix : theSearchPaths) {
        if (prefix.empty()) continue;
        const std::string path = ResolveDataPath(prefix + name, false);
        if (path.empty() || !IsRegularFile(path)) continue;
        if (foundPath != nullptr) *foundPath = path;
        // The first regular file found decides the result: if it is too long or unreadable, later
        // folders are not tried.
        return ReadPath(path, limit, out);
    }
    return false;
}

bool ReadPlayerFile(const std::vector<std::string>& names, u64 limit, std::vector<u8>& out,
                    std::string* foundPath) {
    out.clear();
    if (foundPath != nullptr) foundPath->clear();
    for (const std::string& name : names) {
        const std::string path = PathInPlayerFolder(name);
        if (path.empty() || !IsRegularFile(path)) continue;
        if (foundPath != nullptr) *foundPath = path;
        return ReadPath(path, limit, out);
    }
    for (const std::string& name : names) {
        // found starts empty for each name, which tells a missing file from one that was found but
        // could not be read; only a missing one lets the loop go on.
        std::string found;
        const bool read = ReadWholeFile(name, limit, out, &found);
        if (found.empty()) continue;
        if (foundPath != nullptr) *foundPath = found;
        return read;
    }
    return false;
}

int RemoveStaleTemporaries(const std::vector<std::string>& names) {
    const std::string folder = PlayerFolder();
    if (folder.empty()) return 0;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    // The names are read first and deleted afterwards.
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (IsOwnTemporary(entryName, names)) stale.push_back(entryName);
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& name : stale) {
        const std::string path = folder + name;
        struct stat st {};
        // lstat looks at the link itself, so a symbolic link with a matching name is left alone.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    if (removed > 0) SyncFolder(folder);
    return removed;
}

bool ReplaceFile(const std::string& name, const std::vector<Piece>& pieces) {
    return WriteReplacing(PathInPlayerFolder(name), pieces);
}

bool CopyOver(const std::string& fromPath, const std::string& name) {
    std::vector<u8> bytes;
    // Player files are small; a copy reads the source whole.
    if (!ReadPath(fromPath, u64{1} << 31, bytes)) return false;
    // The source is whole in memory before the target changes. bytes must live until ReplaceFile
    // returns, as the piece only points into it.
    return ReplaceFile(name, {{bytes.data(), bytes.size()}});
}

bool CopyWithin(const std::string& fromName, const std::string& toName) {
    const std::string from = PathInPlayerFolder(fromName);
    if (from.empty() || !IsRegularFile(from)) return false;
    return CopyOver(from, toName);
}

bool RenameWithin(const std::string& fromName, const std::string& toName) {
    const std::string from = PathInPlayerFolder(fromName);
    const std::string to = PathInPlayerFolder(toName);
    if (from.empty() || to.empty() || !IsRegularFile(from)) return false;
    if (thePlan.failRename) return false;
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    // Both paths are in the player folder, so one flush covers the old and the new entry.
    SyncFolder(ParentOf(to));
    return true;
}

bool Remove(const std::string& name) {
    const std::string path = PathInPlayerFolder(name);
    if (path.empty()) return false;
    if (!IsRegularFile(path)) return true;
    // A file that vanished between the check and unlink counts as removed.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool Exists(const std::string& name) {
    const std::string path = PathInPlayerFolder(name);
    return !path.empty() && IsRegularFile(path);
}

}  // namespace player_files
