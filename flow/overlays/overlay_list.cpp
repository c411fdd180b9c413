#include "flow/overlays/overlay_list.h"

#include "engine/app/game_world.h"
#include "world/objects/call_trace.h"
#include "flow/overlays/overlay_family5a.h"

namespace {

// Picks the family set-up by the top byte of the TypeId. A TypeId that no
// set-up knows keeps the base routine and ends on its first update.
void SetUpOverlayTaskFamily(COverlayTask& object, const SpawnRecord& record) {
    switch (TypeIdTopByte(object.m_typeId)) {
        case 0x5a:
            InitOverlayFamily5A(object, record);
            break;
        default:
            break;
    }
}

}  // namespace

COverlayTask::COverlayTask(const SpawnRecord& record) : CGameObject(record, kList) {
    m_next = nullptr;
    SetUpOverlayTaskFamily(*this, record);
}

COverlayList::COverlayList() : CObjectList(kListOverlay, Link::kAtTail, false) {}

COverlayList::~COverlayList() = default;

void COverlayList::Update() { Walk(); }

COverlayTask* COverlayList::Add(const SpawnRecord& record) {
    NoteSpawn(ListNumber(), record);
    return Create<COverlayTask>(record);
}
