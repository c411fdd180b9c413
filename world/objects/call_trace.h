#pragma once
// Switchable records of what reaches the parts of the world, for tests that
// check the order in which a frame reaches them. Both are off (null) unless a
// test installs one.
//
// The call trace: the stand-ins of parts still to be built note their calls.
// The spawn hook: called with each record that reaches a list's Add, before
// anything is built (so a caller's pointer param can still be read), also for
// kinds that have no set-up yet and for records the list then refuses.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "world/objects/spawn_record.h"

extern std::vector<std::string>* theCallTrace;

inline void TraceCall(const char* what) {
    if (theCallTrace != nullptr) theCallTrace->emplace_back(what);
}

// list: the number of the list whose Add was called (ObjectListId).
using SpawnHook = std::function<void(u8 list, const SpawnRecord& record)>;
extern const SpawnHook* theSpawnHook;

inline void NoteSpawn(u8 list, const SpawnRecord& record) {
    if (theSpawnHook != nullptr) (*theSpawnHook)(list, record);
}
