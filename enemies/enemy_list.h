#pragma once
// The enemies and their list. Every enemy added is reported to the score
// keeper's appearance tally.
//
// Hit points: -1 (any value with one of the top four bits set) marks an
// enemy that damage does not destroy; the destroy tests compare unsigned.
// The collision judge never removes an enemy: it sets m_life and m_hittable
// to 0, and the enemy's own routine sees m_life 0 on its next update.
//
// Where a routine tests life 0 (one rule for every enemy, bullet and chain
// routine): where a kind's own description places the test or ties an
// action to it, that order holds, after the moves and adds written before
// it. Otherwise a routine whose only life-0 behaviour is to end tests
// m_life == 0 first, before it moves. So a spiral head that was consumed
// still adds its trail (its adds come first), and the item carrier moves
// first and then tests its life (its item appears at the moved position).
#include "engine/base/geometry.h"
#include "engine/base/types.h"
#include "world/objects/game_object.h"
#include "world/objects/object_list.h"

// An enemy.
class CEnemy : public CGameObject {
  public:
    static constexpr u8 kList = kListEnemy;
    explicit CEnemy(const SpawnRecord& record);

    bool RunUpdate() { return m_update(this); }

    // How many more locks the enemy takes now (0: none).
    u32 LockCapacity() const;
    // When the enemy is hittable and within 48 pixels of the field, makes it
    // best if it lies strictly nearer to from than best (by |dx| + |dy|) and
    // returns true; false when it does not qualify.
    bool OfferAsTarget(const POINT& from, POINT& best) const;
    // The same, and false while LockCapacity gives 0.
    bool OfferAsLockTarget(const POINT& from, POINT& best) const;

    // Lock-on lasers aimed at this enemy now.
    u32 m_lockCount = 0;
    // 1 once a lock marker has been put on this enemy.
    u8 m_lockMarked = 0;
    // The frame number before which no further laser aimed at it may leave.
    u32 m_nextLaserFrame = 0;
    // The frame number up to which, inclusive, it takes no new lock.
    u32 m_lockBlockedUntil = 0;
    // The kind's shot value: the default strength of every fire operation.
    i32 m_shotValue = 0;
};

class CEnemyList : public CObjectList {
  public:
    CEnemyList();
    ~CEnemyList() override;

    void Update();
    // Creates the enemy, links it at the tail and reports its TypeId to the
    // score keeper.
    CEnemy* Add(const SpawnRecord& record);

    // best := (10000, 0), then every enemy from the head is offered; true when
    // at least one qualified. Of equally near enemies the one nearer the head wins.
    bool FindNearestTarget(const POINT& from, POINT& best) const;
    // The same with CEnemy::OfferAsLockTarget.
    bool FindNearestLockable(const POINT& from, POINT& best) const;
};
