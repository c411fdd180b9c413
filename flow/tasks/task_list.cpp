#include "flow/tasks/task_list.h"

#include "engine/app/game_world.h"
#include "flow/tasks/front_end_scenes.h"
#include "flow/tasks/opening_scenes.h"
#include "flow/tasks/stage_controllers.h"
#include "flow/tasks/task_family61.h"
#include "flow/tasks/trial_stage.h"
#include "player/pod_controllers.h"
#include "world/objects/call_trace.h"

namespace {

// Picks the set-up by the TypeId: the directors by kind, the stage
// controllers by identifier, the front end's scenes (the timed scenes of
// the opening and the endings apart), the option pods by kind and the trial
// stage. A TypeId that no set-up knows keeps the base routine and ends on
// its first update.
void SetUpSystemTask(CSystemTask& task, const SpawnRecord& record) {
    switch (TypeIdTopByte(task.m_typeId)) {
        case 0x61:
            InitTaskFamily61(task, record);
            break;
        case 0x63:
        case 0x64:
        case 0x65:
        case 0x66:
        case 0x67:
        case 0x69:
        case 0x6a:
        case 0x6d:
            InitStageController(task, record);
            break;
        case 0x6b:
            InitTrialTask(task, record);
            break;
        case 0x6f:
            if (!InitOpeningScene(task, record)) InitFrontEndScene(task, record);
            break;
        case TypeIdTopByte(kPodControllerBase):
            InitPodController(task, record);
            break;
        default:
            break;
    }
}

}  // namespace

CSystemTask::CSystemTask(const SpawnRecord& record) : CGameObject(record, kList) {
    m_next = nullptr;
    SetUpSystemTask(*this, record);
}

CTaskList::CTaskList() : CObjectList(kListTask, Link::kAtTail, false) {}

CTaskList::~CTaskList() = default;

void CTaskList::Update() { Walk(); }

CSystemTask* CTaskList::Add(const SpawnRecord& record) {
    NoteSpawn(ListNumber(), record);
    return Create<CSystemTask>(record);
}
