// The backdrop: twelve busy emitters stepping and drawing, a track rebuilt on
// every frame of a morph, the colour bands drawn, and screen snapshots taken
// and restored from a full world.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench/headless_main.h"
#include "engine/app/game_world.h"
#include "engine/platform/screen.h"
#include "tests/support/fresh_world.h"
#include "world/effects/effect_family41.h"
#include "world/emitters/emitter_bank.h"
#include "world/snapshots/screen_snapshot.h"
#include "world/world_frame.h"

namespace {

using P = EmitterParams;
constexpr u32 kAllBuilds = kTrackBuildX | kTrackBuildY | kTrackBuildSizes;

// A stream from the right edge to the left over 800 points, growing from
// size 6 to 48, one particle every fourth point at two points a frame: about
// 200 particles each once steady.
EmitterParams Stream(int i) {
    EmitterParams p;
    p[P::kX0] = 660 * 64;
    p[P::kY0] = (20 + 36 * i) * 64;
    p[P::kSize0] = 384;
    p[P::kVx] = -52;
    p[P::kVy] = 3;
    p[P::kVsize] = 0;
    p[P::kAx] = 0;
    p[P::kSpreadX] = 200;
    p[P::kSpreadY] = 300;
    p[P::kTrackCount] = 800;
    p[P::kVisibleFrom] = 0;
    p[P::kVisibleTo] = 799;
    p[P::kSpawnPeriod] = 4;
    p[P::kSpeed] = 2;
    p[P::kWeight0] = 4;
    p[P::kWeight1] = 3;
    p[P::kWeight2] = 2;
    p[P::kWeight3] = 1;
    p[P::kVisible] = 1;
    return p;
}

void SetUpBackdrop() {
    MakeFreshWorld();
    ResetWorld(0, 0, 0, 0);
    CScreen& screen = theWorld.m_screen;
    screen.InitWindowed(nullptr);
    for (int i = 0; i < kSizeClassCount; ++i) {
        const i32 size = kSizeClasses[i];
        screen.CreateSlot(kFirstParticleSlot + i, size, 4 * size);
        CSurface* s = screen.Slot(kFirstParticleSlot + i);
        std::fill(s->pixels.begin(), s->pixels.end(), static_cast<u8>(30 + i));
    }
    for (u32 e = 0; e < kEmitterCount; ++e) {
        EmitterParams p = Stream(static_cast<int>(e));
        // Every third emitter grows its particles along the way.
        p[P::kVsize] = e % 3 == 0 ? 1 : 0;
        theWorld.m_emitters.Start(e, p, kAllBuilds);
    }
    for (int i = 0; i < 500; ++i) theWorld.m_emitters.Update();
}

i32 Particles() { return theWorld.m_emitters.SpriteCount(); }

void BM_EmittersUpdate(benchmark::State& state) {
    SetUpBackdrop();
    for (auto _ : state) theWorld.m_emitters.Update();
    state.counters["particles"] = Particles();
    MakeFreshWorld();
}
BENCHMARK(BM_EmittersUpdate)->Unit(benchmark::kMicrosecond);

void BM_EmittersDraw(benchmark::State& state) {
    SetUpBackdrop();
    for (auto _ : state) theWorld.m_emitters.Draw();
    state.counters["particles"] = Particles();
    MakeFreshWorld();
}
BENCHMARK(BM_EmittersDraw)->Unit(benchmark::kMicrosecond);

// Every emitter morphing: twelve track rebuilds of 800 points each frame.
void BM_EmittersMorphing(benchmark::State& state) {
    SetUpBackdrop();
    EmitterParams delta;
    delta[P::kY0] = 1;
    delta[P::kVisible] = 1;
    for (auto _ : state) {
        for (u32 e = 0; e < kEmitterCount; ++e) theWorld.m_emitters.Morph(e, delta, kAllBuilds, 1);
        theWorld.m_emitters.Update();
    }
    state.counters["particles"] = Particles();
    MakeFreshWorld();
}
BENCHMARK(BM_EmittersMorphing)->Unit(benchmark::kMicrosecond);

void BM_BandsDraw(benchmark::State& state) {
    SetUpBackdrop();
    const ColorBand bands[] = {{180, 0, 60}, {181, 0, 40},  {182, 0, 30},
                               {183, 0, 20}, {184, 0, 200}, {185, 0, 400}};
    theWorld.m_bands.SetBands(bands, 6, 1, 17);
    for (auto _ : state) theWorld.m_bands.Draw();
    MakeFreshWorld();
}
BENCHMARK(BM_BandsDraw)->Unit(benchmark::kMicrosecond);

// The backdrop's particles and 600 effects.
void SetUpFullWorld() {
    SetUpBackdrop();
    for (int i = 0; i < 600; ++i) {
        StillPiece piece{RECT{0, 0, 6, 6}, POINT{i % 640, i % 480}, 3};
        theWorld.m_effectList.Add(MakeStillPieceRecord(kEffectStillPiece, &piece));
    }
}

void BM_SnapshotTake(benchmark::State& state) {
    SetUpFullWorld();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::vector<u8> blob = CScreenSnapshot::Take();
        bytes = blob.size();
        benchmark::DoNotOptimize(blob.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    MakeFreshWorld();
}
BENCHMARK(BM_SnapshotTake)->Unit(benchmark::kMicrosecond);

// Restoring with the replay kind, whose pictures stay loaded; the effects it
// adds are cleared outside the timing.
void BM_SnapshotRestore(benchmark::State& state) {
    SetUpFullWorld();
    const std::vector<u8> blob = CScreenSnapshot::Take();
    theWorld.m_emitters.ResetAll();
    theWorld.m_effectList.Clear();
    for (auto _ : state) {
        CScreenSnapshot::Restore(blob.data(), blob.size(), kEffectReplayStill);
        state.PauseTiming();
        theWorld.m_effectList.Clear();
        state.ResumeTiming();
    }
    state.counters["sprites"] = static_cast<double>((blob.size() - 84) / 32);
    MakeFreshWorld();
}
BENCHMARK(BM_SnapshotRestore)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnHeadlessHost(argc, argv); }
