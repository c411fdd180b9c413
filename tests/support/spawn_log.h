#pragma once
// Logs every record that reaches a list's Add while it lives (the world's
// spawn hook), in order.
#include <vector>

#include "engine/base/types.h"
#include "world/objects/call_trace.h"

struct SpawnEntry {
    u8 list = 0;
    i32 x = 0;
    i32 y = 0;
    TypeId typeId = 0;
    u32 param = 0;
    u8 paramIsPointer = 0;
    bool operator==(const SpawnEntry&) const = default;
};

class ScopedSpawnLog {
  public:
    ScopedSpawnLog();
    ~ScopedSpawnLog();
    ScopedSpawnLog(const ScopedSpawnLog&) = delete;
    ScopedSpawnLog& operator=(const ScopedSpawnLog&) = delete;

    const std::vector<SpawnEntry>& Entries() const { return m_entries; }
    void Clear() { m_entries.clear(); }

  private:
    std::vector<SpawnEntry> m_entries;
    SpawnHook m_hook;
    const SpawnHook* m_previous;
};
