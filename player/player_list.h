#pragma once
// The list of player units: the ship, its guns, the lock-on control and sight, the capture beam,
// the captured enemy and its pods.
#include "engine/base/types.h"
#include "world/objects/game_object.h"
#include "world/objects/object_list.h"

// A player unit.
class CPlayerUnit : public CGameObject {
  public:
    static constexpr u8 kList = kListPlayer;
    explicit CPlayerUnit(const SpawnRecord& record);
};

class CPlayerList : public CObjectList {
  public:
    CPlayerList();
    ~CPlayerList() override;

    void Update();
    // Creates the object from the record and links it at the tail.
    CPlayerUnit* Add(const SpawnRecord& record);
};
