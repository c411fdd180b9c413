#include "enemies/enemy_list.h"

#include "engine/app/game_world.h"

namespace {

// Picks the family set-up by the top byte of the TypeId. A TypeId that no
// set-up knows keeps the base routine and ends on its first update.
void SetUpEnemyFamily(CEnemy& object, const SpawnRecord& record) {
    switch (TypeIdTopByte(object.m_typeId)) {
        default:
            (void)record;
            break;
    }
}

}  // namespace

CEnemy::CEnemy(const SpawnRecord& record) : CGameObject(record, kList) {
    m_next = nullptr;
    SetUpEnemyFamily(*this, record);
}

CEnemyList::CEnemyList() : CObjectList(kListEnemy, Link::kAtTail, true) {}

CEnemyList::~CEnemyList() = default;

void CEnemyList::Update() { Walk(); }

CEnemy* CEnemyList::Add(const SpawnRecord& record) {
    CEnemy* enemy = Create<CEnemy>(record);
    theWorld.m_score.OnEnemyAppear(record.typeId);
    return enemy;
}
