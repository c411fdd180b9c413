#pragma once
// The list of enemies. Every enemy added is reported to the score keeper's appearance tally.
#include "engine/base/types.h"
#include "world/objects/game_object.h"
#include "world/objects/object_list.h"

// An enemy.
class CEnemy : public CGameObject {
public:
    static constexpr u8 kList = kListEnemy;
    explicit CEnemy(const SpawnRecord& record);
};

class CEnemyList : public CObjectList {
public:
    CEnemyList();
    ~CEnemyList() override;

    void Update();
    // Creates the enemy, links it at the tail and reports its TypeId to the
    // score keeper.
    CEnemy* Add(const SpawnRecord& record);
};
