#include "enemies/enemy_shot_list.h"

#include "engine/app/game_world.h"
#include "world/objects/call_trace.h"

namespace {

// Picks the family set-up by the top byte of the TypeId. A TypeId that no
// set-up knows keeps the base routine and ends on its first update.
void SetUpEnemyShotFamily(CEnemyShot& object, const SpawnRecord& record) {
    switch (TypeIdTopByte(object.m_typeId)) {
        default:
            (void)record;
            break;
    }
}

}  // namespace

EnemyShotAddWatcher theEnemyShotAddWatcher = nullptr;

CEnemyShot::CEnemyShot(const SpawnRecord& record) : CGameObject(record, kList) {
    m_next = nullptr;
    SetUpEnemyShotFamily(*this, record);
}

CEnemyShotList::CEnemyShotList() : CObjectList(kListEnemyShot, Link::kAtTail, true) {}

CEnemyShotList::~CEnemyShotList() = default;

void CEnemyShotList::Update() { Walk(); }

CEnemyShot* CEnemyShotList::Add(const SpawnRecord& record) {
    NoteSpawn(ListNumber(), record);
    // Refused before anything is built, so a refused object draws no random number.
    const bool refused =
        theWorld.m_shotsSuppressed != 0 && ((record.typeId >> 24) & 0x3Fu) != kItemFamily;
    if (theEnemyShotAddWatcher != nullptr) theEnemyShotAddWatcher(record, refused);
    if (refused) return nullptr;
    return Create<CEnemyShot>(record);
}
