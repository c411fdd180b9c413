#include "flow/overlays/overlay_list.h"

#include "engine/app/game_world.h"
#include "flow/overlays/overlay_family51.h"
#include "flow/overlays/overlay_family5a.h"
#include "flow/overlays/overlay_family5f.h"
#include "flow/overlays/overlay_tasks.h"
#include "world/objects/call_trace.h"

namespace {

// Picks the set-up by the whole TypeId: families 0x51, 0x5a and 0x5f by
// their own set-ups, the other kinds by their exact ids. A TypeId that no
// set-up knows keeps the base routine and ends on its first update.
void SetUpOverlayTaskFamily(COverlayTask& object, const SpawnRecord& record) {
    switch (TypeIdTopByte(object.m_typeId)) {
        case 0x51:
            InitOverlayFamily51(object, record);
            break;
        case 0x5a:
            InitOverlayFamily5A(object, record);
            break;
        case 0x5f:
            InitOverlayFamily5F(object, record);
            break;
        default:
            InitOverlayTask(object, record);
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
