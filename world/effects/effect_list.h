#pragma once
// The list of effects: explosions, debris, sparks, lock-on marks, score
// pop-ups, the pieces of a lost ship, still pictures and the lock-on lasers.
// Effects take no part in collisions and draw beneath every other list.
#include "engine/base/types.h"
#include "world/objects/game_object.h"
#include "world/objects/object_list.h"

// An effect. It has no fields of its own: each kind keeps its state in the
// base's work words, as its set-up (effect_family41.h) describes.
class CEffect : public CGameObject {
  public:
    static constexpr u8 kList = kListEffect;
    explicit CEffect(const SpawnRecord& record);
    // A lock-on laser gives back its share of the world's laser counters.
    ~CEffect() override;
};

class CEffectList : public CObjectList {
  public:
    CEffectList();
    ~CEffectList() override;

    void Update();
    // Creates the object from the record and links it at the tail.
    CEffect* Add(const SpawnRecord& record);

    // One frame of a lasting explosion around (x, y): debris on odd frames,
    // an explosion when frame & 7 is 4, and with withSound the explosion
    // sound when frame & 15 is 8. A radius below 1 adds nothing.
    void SpawnExplosionStep(i32 x, i32 y, i32 frame, i32 radius, bool withSound);
    // size >> 3 explosions scattered within size of (x, y), then with
    // withSound the burst sound.
    void SpawnExplosionBurst(i32 x, i32 y, i32 size, bool withSound);
};
