/*
 * Addresses a fixed array of emitters by index and runs them all once per update. Start, Morph and
 * Stop drop an index past the end. Update leaves it to each emitter to skip itself while inactive,
 * whereas Draw tests the active flag here.
 */
#include "world/emitters/emitter_bank.h"

#include "world/objects/call_trace.h"

void CEmitterBank::Start(u32 index, const EmitterParams& params, u32 trackFlags) {
    if (index >= kEmitterCount) return;
    CParticleEmitter& e = m_emitters[index];
    e.m_trackFlags = trackFlags;
    // Ends a morph still running, which would otherwise go on adding its deltas to the new
    // parameters.
    e.m_morphFramesLeft = 0;
    e.m_active = 1;
    e.m_params = params;
    // Comes last because it reads the flags and parameters stored above.
    e.BuildTrack();
}

void CEmitterBank::Morph(u32 index, const EmitterParams& delta, u32 trackFlags, i32 frames) {
    if (index >= kEmitterCount) return;
    CParticleEmitter& e = m_emitters[index];
    if (!e.m_active) return;
    e.m_trackFlags = trackFlags;
    e.m_morphFramesLeft = frames;
    e.m_morphDelta = delta;
}

void CEmitterBank::Stop(u32 index) {
    if (index >= kEmitterCount) return;
    m_emitters[index].Reset();
}

void CEmitterBank::ResetAll() {
    TraceCall("emitters.ResetAll");
    for (CParticleEmitter& e : m_emitters) e.Reset();
}

void CEmitterBank::Update() {
    TraceCall("emitters.Update");
    for (CParticleEmitter& e : m_emitters) e.Update();
}

void CEmitterBank::Draw() {
    TraceCall("emitters.Draw");
    for (CParticleEmitter& e : m_emitters)
        if (e.m_active) e.m_sprites.Draw();
}

i32 CEmitterBank::SpriteCount() const {
    i32 n = 0;
    for (const CParticleEmitter& e : m_emitters) n += e.m_sprites.m_count;
    return n;
}

const CSpriteList* CEmitterBank::Sprites(u32 index) const {
    return index < kEmitterCount ? &m_emitters[index].m_sprites : nullptr;
}
