#pragma once
// The list of system tasks: scenes, stage controllers and directors. It is never drawn.
#include "engine/base/types.h"
#include "world/objects/game_object.h"
#include "world/objects/object_list.h"

// An invisible system task.
class CSystemTask : public CGameObject {
  public:
    static constexpr u8 kList = kListTask;
    explicit CSystemTask(const SpawnRecord& record);
};

class CTaskList : public CObjectList {
  public:
    CTaskList();
    ~CTaskList() override;

    void Update();
    // Creates the object from the record and links it at the tail.
    CSystemTask* Add(const SpawnRecord& record);
};
