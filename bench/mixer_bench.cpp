// Cost of mixing every sound-effect voice for one frame of the game (735
// output frames at 44100 Hz), as the audio callback does.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/platform/mixer.h"

namespace {

void BM_MixAllVoicesOneGameFrame(benchmark::State& state) {
    CMixer mixer;
    const int voices = static_cast<int>(state.range(0));
    for (int v = 0; v < voices; ++v) {
        std::vector<i16> samples(200000);
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<i16>((i * 37 + v * 1000) & 0x3FFF);
        mixer.CreateBuffer(v, std::move(samples));
        mixer.SetFrequency(v, 11025 + 1000u * static_cast<u32>(v));
        mixer.SetPan(v, v * 900 - 9000);
        mixer.Play(v);
    }
    std::vector<i16> out(735 * 2);
    int mixed = 0;
    for (auto _ : state) {
        mixer.Mix(out.data(), 735);
        benchmark::DoNotOptimize(out.data());
        // Keep every voice playing: restart the ones that ran out.
        if (++mixed % 200 == 0)
            for (int v = 0; v < voices; ++v) mixer.PlayOrRestart(v);
    }
    state.SetItemsProcessed(state.iterations() * 735);
}
BENCHMARK(BM_MixAllVoicesOneGameFrame)->Arg(0)->Arg(1)->Arg(21)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
