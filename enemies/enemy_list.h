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

// One row of a family's kind table: row k - 1 describes kind k (the low byte
// of the TypeId; kind 0 has no row).
struct EnemyKindRow {
    u8 radius;      // half the cell size; becomes m_size
    u16 hitPoints;  // 0: the kind cannot be destroyed (stored as -1)
    i16 shotValue;  // becomes m_shotValue
    u16 spriteX;    // the kind's cell in picture slot 2
    u16 spriteY;
};

// An enemy.
class CEnemy : public CGameObject {
  public:
    static constexpr u8 kList = kListEnemy;
    // Builds the base, then runs the family set-up chosen by m_typeId & 0x2f000000.
    explicit CEnemy(const SpawnRecord& record);

    bool RunUpdate() { return m_update(this); }

    // Applies the enemy's row of a table of `rows` rows: size, hit points,
    // shot value, hittable, and the kind's cell in slot 2 centred on the
    // enemy. False, changing nothing, for kind 0 or a kind past the table.
    bool InitFromKindTable(const EnemyKindRow* table, u32 rows);
    template <u32 N>
    bool InitFromKindTable(const EnemyKindRow (&table)[N]) {
        return InitFromKindTable(table, N);
    }

    // The aimed-fire rule: the speed of one shot in 1/256 pixel a frame, 0
    // for none. value 0 means m_shotValue. A value below 0 (after character
    // 3 doubles it) always fires and draws nothing; any other makes exactly
    // one draw.
    i32 RollShotSpeed(i32 value);
    // The family's ordinary and second bullet.
    TypeId BulletType() const;
    TypeId AltBulletType() const;

    // The fire operations: each rolls its speed (value 0: m_shotValue) and
    // posts one bullet along its direction at about that speed, or nothing
    // when the velocity comes out (0, 0). The twin makes two rolls, first
    // bullet first, each turned about 26.6 degrees from the aim line.
    void FireAtPlayer(i32 value);
    void FireTwinAtPlayer(i32 value);
    void FireInDirection(i32 dx, i32 dy, i32 value);
    void FireAtPoint(i32 x, i32 y, i32 value);
    void FireFromInDirection(i32 x, i32 y, i32 dx, i32 dy, i32 value);
    void FireFromToward(i32 x1, i32 y1, i32 x2, i32 y2, i32 value);
    void FireAltAtPoint(i32 x, i32 y, i32 value);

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

  private:
    // Rolls the speed and posts `bullet` from (x, y) along (dx, dy).
    void Fire(i32 x, i32 y, i32 dx, i32 dy, i32 value, TypeId bullet);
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
