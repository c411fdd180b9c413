#include "player/player_list.h"

#include "engine/app/game_world.h"
#include "world/objects/call_trace.h"

namespace {

// Picks the family set-up by the top byte of the TypeId. A TypeId that no
// set-up knows keeps the base routine and ends on its first update.
void SetUpPlayerUnitFamily(CPlayerUnit& object, const SpawnRecord& record) {
    switch (TypeIdTopByte(object.m_typeId)) {
        default:
            (void)record;
            break;
    }
}

}  // namespace

CPlayerUnit::CPlayerUnit(const SpawnRecord& record) : CGameObject(record, kList) {
    m_next = nullptr;
    SetUpPlayerUnitFamily(*this, record);
}

CPlayerList::CPlayerList() : CObjectList(kListPlayer, Link::kAtTail, true) {}

CPlayerList::~CPlayerList() = default;

void CPlayerList::Update() {
    // The lasers are released for one frame only.
    theWorld.m_releaseLasers = 0;
    Walk();
}

CPlayerUnit* CPlayerList::Add(const SpawnRecord& record) {
    NoteSpawn(ListNumber(), record);
    return Create<CPlayerUnit>(record);
}
