#pragma once
// The list of player shots. New shots go to the front of the chain, so a shot added during the walk
// is first updated by the next walk.
#include "engine/base/types.h"
#include "world/objects/game_object.h"
#include "world/objects/object_list.h"

// A player shot; its TypeId carries damage, pass bit, sparks and score kind.
class CPlayerShot : public CGameObject {
  public:
    static constexpr u8 kList = kListPlayerShot;
    explicit CPlayerShot(const SpawnRecord& record);
};

class CPlayerShotList : public CObjectList {
  public:
    CPlayerShotList();
    ~CPlayerShotList() override;

    void Update();
    // Creates the object from the record and links it at the head of the chain.
    CPlayerShot* Add(const SpawnRecord& record);
};
