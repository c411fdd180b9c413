/*
 * While a log lives, its hook replaces the previous one, so nested logs must end in reverse order.
 */
#include "tests/support/spawn_log.h"

ScopedSpawnLog::ScopedSpawnLog() : m_previous(theSpawnHook) {
    m_hook = [this](u8 list, const SpawnRecord& record) {
        m_entries.push_back(
            {list, record.x, record.y, record.typeId, record.Word(), record.paramIsPointer});
    };
    theSpawnHook = &m_hook;
}

ScopedSpawnLog::~ScopedSpawnLog() { theSpawnHook = m_previous; }
