#pragma once
// The player's own files ("state.dat" and the replay files): where they live,
// and the few operations that change them. Every change goes through a
// temporary file in the same folder that is checked at every write, flushed
// to disk and renamed over its target, so a crash, a kill or a full disk
// leaves either the old file or the new one, never a broken one.
//
// All of them are created, replaced, copied and deleted in one folder: the
// first search folder that accepts a new file (the folder where the data
// layer writes), and they are read from that folder first, so an old copy in
// a read-only folder searched earlier cannot hide them.
#include <string>
#include <vector>

#include "engine/base/types.h"

namespace player_files {

// A planned failure of the writer, for tests: the write that would pass
// byte failAtByte of a file fails (as a full disk does), or the flush and
// close fail, or the final rename fails. diskBytes, when not negative, is
// the room left on the disk across every file written while it is set.
struct FaultPlan {
    i64 failAtByte = -1;
    bool failClose = false;
    bool failRename = false;
    i64 diskBytes = -1;
};
void SetFaultPlan(const FaultPlan& plan);
void ClearFaultPlan();

// The folder new files go to, with a trailing '/' (or empty when no search
// folder accepts a file).
std::string PlayerFolder();

// The path of name inside the player folder (an existing file of another
// letter case is reused); empty without a player folder.
std::string PathInPlayerFolder(const std::string& name);

// Reads the whole of name, found through the search folders in order and
// never through the read cache. False when it cannot be opened or read, or
// when it is longer than limit bytes. foundPath is the path of the file
// found (empty when none was).
bool ReadWholeFile(const std::string& name, u64 limit, std::vector<u8>& out,
                   std::string* foundPath = nullptr);

// Reads the first of names that the player folder holds; only when it holds
// none of them, the first found through the search folders (name by name,
// each through the folders in order). Otherwise as ReadWholeFile.
bool ReadPlayerFile(const std::vector<std::string>& names, u64 limit, std::vector<u8>& out,
                    std::string* foundPath = nullptr);

// Deletes the temporary files a killed write of one of names left in the
// player folder: regular files named as one of names (in any letter case)
// followed by ".tmp" and six letters or digits. Nothing else is touched.
// Returns how many were deleted.
int RemoveStaleTemporaries(const std::vector<std::string>& names);

// Writes the pieces, one after another, as the new contents of name in the
// player folder. On any failure the old file stays and nothing of the new
// one is left behind.
struct Piece {
    const u8* data;
    u64 size;
};
bool ReplaceFile(const std::string& name, const std::vector<Piece>& pieces);

// Copies the file at fromPath over name in the player folder, through a
// temporary file; false (target untouched) on failure.
bool CopyOver(const std::string& fromPath, const std::string& name);
// Copies name in the player folder to toName there; false when the source
// is missing or the copy failed.
bool CopyWithin(const std::string& fromName, const std::string& toName);
// Renames name in the player folder to toName there, replacing it.
bool RenameWithin(const std::string& fromName, const std::string& toName);
// Deletes name in the player folder; true when it is gone (also when it
// never existed).
bool Remove(const std::string& name);
bool Exists(const std::string& name);

}  // namespace player_files
