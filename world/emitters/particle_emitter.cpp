/*
 * Moves particles along a curve that is computed ahead of time. BuildTrack turns the parameter
 * words into whole-pixel positions and size classes. Each particle points at its emitter's track
 * and parameters, so a morph also reaches particles already under way. Update keeps a fixed order:
 * morph and rebuild, step the particles and unlink the dead, then perhaps append one newborn,
 * which stays hidden until the next update. A particle's sprite stays in the emitter's list until
 * the particle is deleted.
 */
#include "world/emitters/particle_emitter.h"

#include <cstdlib>

#include "engine/base/random.h"
#include "engine/base/wrap.h"

namespace {

// Points beyond the stored ones read as this: not drawn, but on the track.
constexpr TrackPoint kNoPoint{};

// Number of points a build or shift runs over.
int PointsInUse(const EmitterParams& p) {
    const i32 n = p[EmitterParams::kTrackCount];
    if (n <= 0) return 0;
    return n > kTrackPoints ? kTrackPoints : n;
}

// x / y from start and step with a growing step, in 1/64 pixel.
template <i32 TrackPoint::*Field>
void BuildAxis(TrackPoint* track, int n, i32 start, i32 step, i32 growth) {
    i32 p = start;
    i32 v = step;
    for (int i = 0; i < n; ++i) {
        // The point is stored before the advance, so point 0 is the start itself. With start 6400,
        // step 64 and growth 64, p runs 6400, 6464, 6592, 6848 and gives 100, 101, 103, 107.
        track[i].*Field = Sar(p, 6);
        p = WrapAdd(p, v);
        v = WrapAdd(v, Sar(WrapMul(v, growth), 6));
    }
}

template <i32 TrackPoint::*Field>
void ShiftAxis(TrackPoint* track, int n, i32 start) {
    // Taken before the loop, which overwrites track[0]. The distance is in whole pixels, so the
    // curve keeps its shape.
    const i32 d = WrapSub(Sar(start, 6), track[0].*Field);
    for (int i = 0; i < n; ++i) track[i].*Field = WrapAdd(track[i].*Field, d);
}

// A draw in 0..range-1, or 0 when the range is 0; the draw is made either way.
i32 DrawBelow(i32 range) {
    const i32 r = NextRandom();
    return range == 0 ? 0 : r % range;
}

}  // namespace

namespace {

// The classes' lower bounds in 1/64 pixel.
constexpr i32 kBounds[kSizeClassCount] = {6 * 64,  10 * 64, 16 * 64,  24 * 64,  32 * 64,
                                          48 * 64, 72 * 64, 108 * 64, 160 * 64, 240 * 64};

// The index of the class of s (-1: below the smallest), searched from a
// guess: sizes along a track change slowly, so the walk is mostly one step.
int ClassIndexFrom(int guess, i32 s) {
    // Only one of the two loops can move i. A guess of -1 is valid: the first loop then tests
    // bound 0, and the second checks i before it reads a bound.
    int i = guess;
    while (i < kSizeClassCount - 1 && s >= kBounds[i + 1]) ++i;
    while (i >= 0 && s < kBounds[i]) --i;
    return i;
}

i32 ClassAt(int index) { return index < 0 ? 0 : kSizeClasses[index]; }

}  // namespace

i32 SizeClassOf(i32 s) { return ClassAt(ClassIndexFrom(-1, s)); }

i32 SlotOfSizeClass(i32 size) {
    for (int i = 0; i < kSizeClassCount; ++i)
        if (kSizeClasses[i] == size) return kFirstParticleSlot + i;
    return -1;
}

// ---------------------------------------------------------------- particle

CParticle::CParticle(CParticleEmitter& emitter, i32 trackIndex)
    : m_track(emitter.m_track),
      m_params(&emitter.m_params),
      m_trackIndex(trackIndex),
      m_ownerSprites(&emitter.m_sprites) {
    const EmitterParams& p = *m_params;
    // Adding 1 makes the spread itself reachable: 63 draws from 0..63, while -1 gives range 0 and
    // so 0.
    m_spreadX = DrawBelow(WrapAdd(p[EmitterParams::kSpreadX], 1));
    m_spreadY = DrawBelow(WrapAdd(p[EmitterParams::kSpreadY], 1));
    const u32 w0 = static_cast<u32>(p[EmitterParams::kWeight0]);
    // Running sums split the draw among the kinds. Weights 1, 2, 3, 4 give 1, 3, 6, 10, so a
    // remainder of 9 is kind 3. With all weights 0, r is 0, below no sum, and the kind is 3 too.
    const u32 w1 = w0 + static_cast<u32>(p[EmitterParams::kWeight1]);
    const u32 w2 = w1 + static_cast<u32>(p[EmitterParams::kWeight2]);
    const u32 w3 = w2 + static_cast<u32>(p[EmitterParams::kWeight3]);
    const u32 draw = static_cast<u32>(NextRandom());
    const u32 r = w3 == 0 ? 0 : draw % w3;
    m_kind = r < w0 ? 0 : r < w1 ? 1 : r < w2 ? 2 : 3;

    m_sprite = m_ownerSprites->Add();
    if (m_sprite != nullptr) {
        m_sprite->slot = 0;
        m_sprite->src = RECT{0, 0, 1, 1};
        m_sprite->destX = 0;
        m_sprite->destY = 1;
        m_sprite->visible = 0;
    }
}

CParticle::~CParticle() {
    if (m_sprite != nullptr) m_ownerSprites->Remove(m_sprite);
}

bool CParticle::Step() {
    const EmitterParams& p = *m_params;
    m_trackIndex = WrapAdd(m_trackIndex, p[EmitterParams::kSpeed]);
    const i32 index = m_trackIndex;
    Sprite* s = m_sprite;
    const bool shown = p[EmitterParams::kVisibleFrom] <= index &&
                       index <= p[EmitterParams::kVisibleTo] &&
                       (p[EmitterParams::kVisible] & 0xFF) != 0;
    if (s != nullptr) s->visible = shown ? 1 : 0;
    // Life ends at kTrackCount, not at the stored points: with a count of 1000, indices 890 to 999
    // are alive but read kNoPoint.
    if (index < 0 || index >= p[EmitterParams::kTrackCount]) return false;

    const TrackPoint& point = index < kTrackPoints ? m_track[index] : kNoPoint;
    const i32 size = point.size;
    // m_size starts at -1, which no built point holds, so the first step sets offsets and cell.
    // The spread scales with the size: 32 at size 16 gives an offset of 8.
    if (size != m_size) {
        m_offsetX = Sar(WrapMul(m_spreadX, size), 6);
        m_offsetY = Sar(WrapMul(m_spreadY, size), 6);
        m_size = size;
        if (s != nullptr) {
            const i32 slot = SlotOfSizeClass(size);
            if (slot >= 0) s->slot = slot;
            s->src =
                RECT{0, WrapMul(m_kind, size), size - 1, WrapSub(WrapMul(m_kind + 1, size), 1)};
        }
    }
    if (s == nullptr) return true;
    if (size == 0 || SlotOfSizeClass(size) < 0) {
        s->visible = 0;
        return true;
    }
    s->destX = WrapSub(WrapAdd(point.x, m_offsetX), Sar(size, 1));
    s->destY = WrapSub(WrapAdd(point.y, m_offsetY), Sar(size, 1));
    return true;
}

// ---------------------------------------------------------------- emitter

CParticleEmitter::CParticleEmitter() = default;

CParticleEmitter::~CParticleEmitter() { FreeParticles(); }

void CParticleEmitter::FreeParticles() {
    CParticle* p = m_head;
    while (p != nullptr) {
        CParticle* next = p->m_next;
        delete p;
        p = next;
    }
    m_head = nullptr;
    m_tail = nullptr;
}

void CParticleEmitter::Reset() {
    // Must precede m_sprites.Reset, since each particle's destructor still removes its sprite from
    // that list.
    FreeParticles();
    m_params = EmitterParams{};
    m_morphDelta = EmitterParams{};
    for (TrackPoint& t : m_track) t = TrackPoint{};
    m_morphFramesLeft = 0;
    m_trackFlags = 0;
    m_active = 0;
    m_spawnAccumulator = 0;
    m_sprites.Reset();
}

void CParticleEmitter::BuildTrack() {
    const int n = PointsInUse(m_params);
    if (n == 0) return;
    const EmitterParams& p = m_params;
    // Shifts run before builds, so an axis with both flags ends up built from scratch.
    if (m_trackFlags & kTrackShiftX) ShiftAxis<&TrackPoint::x>(m_track, n, p[EmitterParams::kX0]);
    if (m_trackFlags & kTrackBuildX)
        BuildAxis<&TrackPoint::x>(m_track, n, p[EmitterParams::kX0], p[EmitterParams::kVx],
                                  p[EmitterParams::kAx]);
    if (m_trackFlags & kTrackShiftY) ShiftAxis<&TrackPoint::y>(m_track, n, p[EmitterParams::kY0]);
    if (m_trackFlags & kTrackBuildY)
        BuildAxis<&TrackPoint::y>(m_track, n, p[EmitterParams::kY0], p[EmitterParams::kVy],
                                  p[EmitterParams::kAy]);
    if (m_trackFlags & kTrackBuildSizes) {
        i32 s = p[EmitterParams::kSize0];
        const i32 growth = p[EmitterParams::kVsize];
        int index = -1;
        for (int i = 0; i < n; ++i) {
            index = ClassIndexFrom(index, s);
            m_track[i].size = ClassAt(index);
            s = WrapAdd(s, Sar(WrapMul(growth, s), 6));
        }
    }
}

void CParticleEmitter::Append(CParticle* particle) {
    if (m_tail == nullptr)
        m_head = particle;
    else
        m_tail->m_next = particle;
    m_tail = particle;
}

void CParticleEmitter::Update() {
    if (!m_active) return;
    if (m_morphFramesLeft != 0) {
        for (int i = 0; i < EmitterParams::kVisible; ++i)
            m_params[i] = WrapAdd(m_params[i], m_morphDelta[i]);
        m_params[EmitterParams::kVisible] = m_morphDelta[EmitterParams::kVisible];
        m_morphFramesLeft = WrapSub(m_morphFramesLeft, 1);
        BuildTrack();
    }

    // The last survivor, needed to unlink from a singly linked list; null as long as no particle
    // has survived this pass.
    CParticle* previous = nullptr;
    for (CParticle* p = m_head; p != nullptr;) {
        CParticle* next = p->m_next;
        if (p->Step()) {
            previous = p;
        } else {
            if (previous == nullptr)
                m_head = next;
            else
                previous->m_next = next;
            if (m_tail == p) m_tail = previous;
            delete p;
        }
        p = next;
    }

    const i32 speed = m_params[EmitterParams::kSpeed];
    const i32 period = m_params[EmitterParams::kSpawnPeriod];
    m_spawnAccumulator = WrapAdd(m_spawnAccumulator, speed);
    // Widened to 64 bits because the magnitude of the lowest i32 does not fit in an i32. A single
    // test, not a loop, limits births to one per update.
    if (std::llabs(static_cast<i64>(m_spawnAccumulator)) >= period) {
        i32 index;
        if (speed >= 0) {
            // The remainder becomes the starting index, which keeps the spacing even: speed 5 and
            // period 16 reach 20 on the fourth update, so the particle starts at 4.
            m_spawnAccumulator = WrapSub(m_spawnAccumulator, period);
            index = m_spawnAccumulator;
        } else {
            m_spawnAccumulator = WrapAdd(m_spawnAccumulator, period);
            // A negative speed counts from the far end: a track count of 100 with -2 left over
            // gives 99 - 2 = 97.
            index = WrapAdd(WrapSub(m_params[EmitterParams::kTrackCount], 1), m_spawnAccumulator);
        }
        Append(new CParticle(*this, index));
    }
}

i32 CParticleEmitter::ParticleCount() const {
    i32 n = 0;
    for (const CParticle* p = m_head; p != nullptr; p = p->m_next) ++n;
    return n;
}
