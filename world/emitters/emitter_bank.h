#pragma once
// The twelve particle emitters of the backdrop. The stage script starts,
// morphs and stops them; the world updates them first and draws them beneath
// every object list.
#include "engine/base/types.h"
#include "engine/platform/sprite_list.h"
#include "world/emitters/particle_emitter.h"

inline constexpr u32 kEmitterCount = 12;

class CEmitterBank {
  public:
    CEmitterBank() = default;
    virtual ~CEmitterBank() = default;
    CEmitterBank(const CEmitterBank&) = delete;
    CEmitterBank& operator=(const CEmitterBank&) = delete;

    // An index of 12 or more is ignored by Start, Morph and Stop.
    // Sets the flags and parameters, makes the emitter active and builds its
    // track; particles already under way stay.
    void Start(u32 index, const EmitterParams& params, u32 trackFlags);
    // Only on an active emitter: a morph of `frames` steps by delta.
    void Morph(u32 index, const EmitterParams& delta, u32 trackFlags, i32 frames);
    void Stop(u32 index);
    void ResetAll();
    void Update();
    // The sprite lists of the active emitters, emitter 0 first.
    void Draw();

    // Sprites of all twelve lists.
    i32 SpriteCount() const;
    // Emitter index's sprite list; null for an index of 12 or more.
    const CSpriteList* Sprites(u32 index) const;

    CParticleEmitter m_emitters[kEmitterCount];
};
