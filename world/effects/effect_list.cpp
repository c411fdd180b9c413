#include "world/effects/effect_list.h"

#include "engine/app/game_world.h"

namespace {

// Picks the family set-up by the top byte of the TypeId. A TypeId that no
// set-up knows keeps the base routine and ends on its first update.
void SetUpEffectFamily(CEffect& object, const SpawnRecord& record) {
    switch (TypeIdTopByte(object.m_typeId)) {
        default:
            (void)record;
            break;
    }
}

}  // namespace

CEffect::CEffect(const SpawnRecord& record) : CGameObject(record, kList) {
    m_next = nullptr;
    SetUpEffectFamily(*this, record);
}

CEffectList::CEffectList() : CObjectList(kListEffect, Link::kAtTail, false) {}

CEffectList::~CEffectList() = default;

void CEffectList::Update() { Walk(); }

CEffect* CEffectList::Add(const SpawnRecord& record) { return Create<CEffect>(record); }
