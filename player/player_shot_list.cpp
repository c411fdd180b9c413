#include "player/player_shot_list.h"

#include "engine/app/game_world.h"
#include "world/objects/call_trace.h"

namespace {

// Picks the family set-up by the top byte of the TypeId. A TypeId that no
// set-up knows keeps the base routine and ends on its first update.
void SetUpPlayerShotFamily(CPlayerShot& object, const SpawnRecord& record) {
    switch (TypeIdTopByte(object.m_typeId)) {
        default:
            (void)record;
            break;
    }
}

}  // namespace

CPlayerShot::CPlayerShot(const SpawnRecord& record) : CGameObject(record, kList) {
    m_next = nullptr;
    SetUpPlayerShotFamily(*this, record);
}

CPlayerShotList::CPlayerShotList() : CObjectList(kListPlayerShot, Link::kAtHead, true) {}

CPlayerShotList::~CPlayerShotList() = default;

void CPlayerShotList::Update() { Walk(); }

CPlayerShot* CPlayerShotList::Add(const SpawnRecord& record) {
    NoteSpawn(ListNumber(), record);
    return Create<CPlayerShot>(record);
}
