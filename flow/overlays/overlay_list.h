#pragma once
// The list of overlay tasks: banners, menus, tallies and name entry.
#include "engine/base/types.h"
#include "world/objects/game_object.h"
#include "world/objects/object_list.h"

// An overlay task.
class COverlayTask : public CGameObject {
  public:
    static constexpr u8 kList = kListOverlay;
    explicit COverlayTask(const SpawnRecord& record);
};

class COverlayList : public CObjectList {
  public:
    COverlayList();
    ~COverlayList() override;

    void Update();
    // Creates the object from the record and links it at the tail.
    COverlayTask* Add(const SpawnRecord& record);
};
