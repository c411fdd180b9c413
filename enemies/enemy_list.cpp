/*
 * Builds enemies from spawn records and answers which of them is nearest to a point, for plain
 * aiming and for lock-on. Add notes the spawn, creates the enemy and reports it to the score;
 * during creation the constructor hands the enemy to its family's set-up, and InitFromKindTable
 * can fill in its stats and sprite from a table row. Both searches walk the list from the head and
 * pass one running best point to each enemy, which replaces it when it lies nearer.
 */
#include "enemies/enemy_list.h"

#include "enemies/boss2c/enemy_family2c.h"
#include "enemies/boss2d/boss_family2d.h"
#include "enemies/enemy_family21_2b.h"
#include "enemies/final_boss/final_boss.h"
#include "enemies/stage1/enemy_family23.h"
#include "enemies/stage2/enemy_family24.h"
#include "enemies/stage3/enemy_family25.h"
#include "enemies/stage4/enemy_family26.h"
#include "enemies/stage5/enemy_family27.h"
#include "enemies/stage6/enemy_family28.h"
#include "enemies/stage7/enemy_family29.h"
#include "engine/app/game_world.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "world/objects/call_trace.h"

namespace {

constexpr i32 WrapAbs(i32 v) { return v < 0 ? WrapNeg(v) : v; }

// The sum of both axis distances, without a root, so diagonals count for more: 30 right and 30
// down is 60, farther than 50 straight down.
i32 Distance(i32 x, i32 y, const POINT& from) {
    return WrapAdd(WrapAbs(WrapSub(x, from.x)), WrapAbs(WrapSub(y, from.y)));
}

// Picks the family set-up by m_typeId & 0x2f000000 (bit 28 plays no part).
// An enemy that no set-up knows keeps the base routine and ends on its first
// update; the stage and boss families 0x23 to 0x2d join here.
void SetUpEnemyFamily(CEnemy& e, const SpawnRecord& record) {
    switch (e.m_typeId & 0x2f000000u) {
        case 0x21000000:
            // The whole TypeId is compared here, so bit 28 does count within this family, and its
            // other types get no set-up.
            if (e.m_typeId == kEnemyItemCarrier) InitEnemyFamily21(e, record);
            break;
        case 0x23000000:
            InitEnemyFamily23(e, record);
            break;
        case 0x24000000:
            InitEnemyFamily24(e, record);
            break;
        case 0x25000000:
            InitEnemyFamily25(e, record);
            break;
        case 0x26000000:
            InitEnemyFamily26(e, record);
            break;
        case 0x27000000:
            InitEnemyFamily27(e, record);
            break;
        case 0x28000000:
            InitEnemyFamily28(e, record);
            break;
        case 0x29000000:
            InitEnemyFamily29(e, record);
            break;
        case 0x2a000000:
            InitEnemyFamily2A(e, record);
            break;
        case 0x2b000000:
            InitEnemyFamily2B(e, record);
            break;
        case 0x2c000000:
            InitEnemyFamily2C(e, record);
            break;
        case 0x2d000000:
            InitEnemyFamily2D(e, record);
            break;
        default:
            break;
    }
}

}  // namespace

CEnemy::CEnemy(const SpawnRecord& record) : CGameObject(record, kList) {
    m_next = nullptr;
    // Runs after the base and the member defaults are in place, so what the set-up writes, such as
    // m_shotValue, is not overwritten.
    SetUpEnemyFamily(*this, record);
}

bool CEnemy::InitFromKindTable(const EnemyKindRow* table, u32 rows) {
    const u32 kind = m_typeId & 0xffu;
    // Must come before any write and before kind - 1, which would wrap around for kind 0.
    if (kind == 0 || kind > rows) return false;
    const EnemyKindRow& row = table[kind - 1];
    const i32 r = row.radius;
    m_size = r;
    // -1 has the top four bits set, the mark LockCapacity tests; a u16 count can never reach those
    // bits.
    m_life = row.hitPoints != 0 ? static_cast<i32>(row.hitPoints) : -1;
    m_shotValue = row.shotValue;
    m_hittable = 1;
    if (Sprite* s = m_sprite) {
        s->slot = 2;
        // Right and bottom are exclusive: 2r - 1 pixels square are drawn.
        MakeRect(&s->src, row.spriteX, row.spriteY, row.spriteX + 2 * r - 1,
                 row.spriteY + 2 * r - 1);
        s->destX = WrapSub(m_x, r);
        s->destY = WrapSub(m_y, r);
        s->visible = 1;
    }
    return true;
}

u32 CEnemy::LockCapacity() const {
    if (theWorld.m_frameCount <= m_lockBlockedUntil) return 0;
    // An enemy that cannot be destroyed takes a single lock, since its life gives no count.
    if ((static_cast<u32>(m_life) & 0xF0000000u) != 0) return m_lockCount == 0 ? 1 : 0;
    // One lock per 64 hit points or part of them; a count of n or more leaves none.
    const u32 n = static_cast<u32>(Sar(WrapAdd(m_life, 63), 6));
    return m_lockCount < n ? n - m_lockCount : 0;
}

bool CEnemy::OfferAsTarget(const POINT& from, POINT& best) const {
    if (m_hittable == 0 || !IsOnScreen(48)) return false;
    // Strictly nearer, so on a tie the earlier offer stays; the result is true even when best is
    // not replaced.
    if (Distance(m_x, m_y, from) < Distance(best.x, best.y, from)) best = POINT{m_x, m_y};
    return true;
}

bool CEnemy::OfferAsLockTarget(const POINT& from, POINT& best) const {
    if (LockCapacity() == 0) return false;
    return OfferAsTarget(from, best);
}

CEnemyList::CEnemyList() : CObjectList(kListEnemy, Link::kAtTail, true) {}

CEnemyList::~CEnemyList() = default;

void CEnemyList::Update() { Walk(); }

CEnemy* CEnemyList::Add(const SpawnRecord& record) {
    NoteSpawn(ListNumber(), record);
    CEnemy* enemy = Create<CEnemy>(record);
    theWorld.m_score.OnEnemyAppear(record.typeId);
    return enemy;
}

bool CEnemyList::FindNearestTarget(const POINT& from, POINT& best) const {
    // A far starting point: seen from (100, 100) it is 10000 away, so an enemy at (300, 200), 300
    // away, replaces it.
    best = POINT{10000, 0};
    bool found = false;
    for (const CGameObject* o = Head(); o != nullptr; o = o->m_next) {
        if (static_cast<const CEnemy*>(o)->OfferAsTarget(from, best)) found = true;
    }
    return found;
}

bool CEnemyList::FindNearestLockable(const POINT& from, POINT& best) const {
    best = POINT{10000, 0};
    bool found = false;
    for (const CGameObject* o = Head(); o != nullptr; o = o->m_next) {
        if (static_cast<const CEnemy*>(o)->OfferAsLockTarget(from, best)) found = true;
    }
    return found;
}
