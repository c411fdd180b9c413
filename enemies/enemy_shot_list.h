#pragma once
// The list of enemy bullets (family 0x31), items (0x32) and chains (0x33). While shots are
// suppressed only items are created.
#include "engine/base/types.h"
#include "world/objects/game_object.h"
#include "world/objects/object_list.h"

// An enemy bullet, item or chain.
class CEnemyShot : public CGameObject {
  public:
    static constexpr u8 kList = kListEnemyShot;
    explicit CEnemyShot(const SpawnRecord& record);

    bool RunUpdate() { return m_update(this); }
    // A bullet (group 0x31) is no longer hittable, its life is 0 and a spark
    // marks where it was; items and chains are left alone.
    void Cancel();
};

// Told of every Add before anything is built, a refused one included (tests
// record what the enemies post). Null: no watcher.
using EnemyShotAddWatcher = void (*)(const SpawnRecord& record, bool refused);
extern EnemyShotAddWatcher theEnemyShotAddWatcher;

class CEnemyShotList : public CObjectList {
  public:
    static constexpr u32 kItemFamily = 0x32;

    CEnemyShotList();
    ~CEnemyShotList() override;

    void Update();
    // Creates the object and links it at the tail; while m_shotsSuppressed is
    // set, only items are created and anything else gives none.
    CEnemyShot* Add(const SpawnRecord& record);
    // Cancel on every object of the list, head first.
    void CancelBullets();
};
