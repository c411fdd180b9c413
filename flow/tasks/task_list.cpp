#include "flow/tasks/task_list.h"

#include "engine/app/game_world.h"
#include "world/objects/call_trace.h"

namespace {

// Picks the family set-up by the top byte of the TypeId. A TypeId that no
// set-up knows keeps the base routine and ends on its first update.
void SetUpSystemTaskFamily(CSystemTask& object, const SpawnRecord& record) {
    switch (TypeIdTopByte(object.m_typeId)) {
        default:
            (void)record;
            break;
    }
}

}  // namespace

CSystemTask::CSystemTask(const SpawnRecord& record) : CGameObject(record, kList) {
    m_next = nullptr;
    SetUpSystemTaskFamily(*this, record);
}

CTaskList::CTaskList() : CObjectList(kListTask, Link::kAtTail, false) {}

CTaskList::~CTaskList() = default;

void CTaskList::Update() { Walk(); }

CSystemTask* CTaskList::Add(const SpawnRecord& record) {
    NoteSpawn(ListNumber(), record);
    return Create<CSystemTask>(record);
}
