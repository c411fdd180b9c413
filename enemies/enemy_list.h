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

    // Lock-on lasers aimed at this enemy now.
    u32 m_lockCount = 0;
    // 1 once a lock marker has been put on this enemy.
    u8 m_lockMarked = 0;
    // The frame number before which no further laser aimed at it may leave.
    u32 m_nextLaserFrame = 0;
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
