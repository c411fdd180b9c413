#pragma once
// The list of effects.
#include "engine/base/types.h"
#include "world/objects/game_object.h"
#include "world/objects/object_list.h"

// An effect.
class CEffect : public CGameObject {
public:
    static constexpr u8 kList = kListEffect;
    explicit CEffect(const SpawnRecord& record);
};

class CEffectList : public CObjectList {
public:
    CEffectList();
    ~CEffectList() override;

    void Update();
    // Creates the object from the record and links it at the tail.
    CEffect* Add(const SpawnRecord& record);
};
