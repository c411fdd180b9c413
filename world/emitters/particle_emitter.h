#pragma once
// One particle emitter: a precomputed track of up to 890 points (position
// and size class) and the particles that run along it, each with a random
// offset and one of four looks. Positions and sizes in the parameters are
// in 1/64 pixel; the track holds whole pixels.
#include "engine/base/types.h"
#include "engine/platform/sprite_list.h"

// The twenty parameter words of an emitter, also the block a morph adds.
struct EmitterParams {
    enum Index : int {
        kX0 = 0,
        kY0,
        kSize0,
        kVx,
        kVy,
        kVsize,
        kAx,
        kAy,
        kSpreadX,
        kSpreadY,
        kTrackCount,
        kVisibleFrom,
        kVisibleTo,
        kSpawnPeriod,
        kSpeed,
        kWeight0,
        kWeight1,
        kWeight2,
        kWeight3,
        kVisible,
        kCount
    };
    i32& operator[](int i) { return value[i]; }
    const i32& operator[](int i) const { return value[i]; }

    i32 value[kCount] = {};
};

struct TrackPoint {
    i32 x = 0;     // pixels
    i32 y = 0;     // pixels
    i32 size = 0;  // size class in pixels; 0: not drawn
};

inline constexpr int kTrackPoints = 890;

// What a (re)build of the track does.
inline constexpr u32 kTrackShiftX = 0x1;
inline constexpr u32 kTrackShiftY = 0x10;
inline constexpr u32 kTrackBuildX = 0x100;
inline constexpr u32 kTrackBuildY = 0x1000;
inline constexpr u32 kTrackBuildSizes = 0x10000;

// The size classes, smallest first; picture slot 3 + i holds the cells of class i.
inline constexpr int kSizeClassCount = 10;
inline constexpr i32 kSizeClasses[kSizeClassCount] = {6, 10, 16, 24, 32, 48, 72, 108, 160, 240};
inline constexpr i32 kFirstParticleSlot = 3;

// The size class for a size in 1/64 pixel: the largest class whose 64-fold
// is at most s, 0 below the smallest.
i32 SizeClassOf(i32 s);
// Picture slot of a size class, -1 for a size that has none (0 included).
i32 SlotOfSizeClass(i32 size);

class CParticleEmitter;

class CParticle {
  public:
    // Makes the particle's three draws (spread x, spread y, kind) and takes a
    // hidden sprite from the emitter's list.
    CParticle(CParticleEmitter& emitter, i32 trackIndex);
    virtual ~CParticle();
    CParticle(const CParticle&) = delete;
    CParticle& operator=(const CParticle&) = delete;

    // One move along the track; false: the particle ran off the track.
    bool Step();

    const TrackPoint* m_track;
    const EmitterParams* m_params;
    i32 m_trackIndex;
    i32 m_kind = 0;
    i32 m_spreadX = 0;
    i32 m_spreadY = 0;
    i32 m_size = -1;
    i32 m_offsetX = 0;
    i32 m_offsetY = 0;
    CSpriteList* m_ownerSprites;
    Sprite* m_sprite = nullptr;
    CParticle* m_next = nullptr;
};

class CParticleEmitter {
  public:
    CParticleEmitter();
    virtual ~CParticleEmitter();
    CParticleEmitter(const CParticleEmitter&) = delete;
    CParticleEmitter& operator=(const CParticleEmitter&) = delete;

    // Frees every particle and zeroes everything; the emitter is inactive.
    void Reset();
    // Runs the steps of m_trackFlags over the points in use.
    void BuildTrack();
    // Morph step, particle steps, then at most one birth. Nothing while inactive.
    void Update();
    // Particles held, oldest first.
    i32 ParticleCount() const;

    CParticle* m_head = nullptr;
    CParticle* m_tail = nullptr;
    CSpriteList m_sprites;
    EmitterParams m_params;
    EmitterParams m_morphDelta;
    TrackPoint m_track[kTrackPoints];
    i32 m_morphFramesLeft = 0;
    u32 m_trackFlags = 0;
    u8 m_active = 0;
    i32 m_spawnAccumulator = 0;

  private:
    void FreeParticles();
    void Append(CParticle* particle);
};
