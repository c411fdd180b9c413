// Sprite blits and presenting a frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/host/headless_host.h"
#include "engine/platform/screen.h"
#include "engine/platform/sprite_list.h"

namespace {

// A screen on the headless host with a 256x256 keyed picture in slot 1.
struct BenchScreen {
    BenchScreen() {
        host::SetHost(std::make_unique<host::HeadlessHost>());
        screen.Init(nullptr, true);
        screen.CreateSlot(1, 256, 256);
        CSurface* s = screen.Slot(1);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) s->Row(y)[x] = static_cast<u8>(((x * 7 + y * 3) % 5 == 0) ? 0 : x ^ y);
    }
    ~BenchScreen() { screen.Shutdown(); }
    CScreen screen;
};

// 1,000 colour-keyed 32x32 sprites spread over the screen, through a sprite list.
void BM_ThousandKeyedSprites(benchmark::State& state) {
    BenchScreen b;
    CSpriteList list;
    for (int i = 0; i < 1000; ++i) {
        Sprite* s = list.Add();
        s->slot = 1;
        const int cell = i % 64;
        s->src = RECT{(cell % 8) * 32, (cell / 8) * 32, (cell % 8) * 32 + 32, (cell / 8) * 32 + 32};
        s->destX = (i * 37) % 608;
        s->destY = (i * 53) % 448;
        s->visible = 1;
    }
    for (auto _ : state) {
        list.Draw(b.screen);
        benchmark::DoNotOptimize(b.screen.BackBuffer()->pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThousandKeyedSprites)->Unit(benchmark::kMillisecond);

// One present on the headless host (with a fade pending every other frame),
// then the kept frame converted through the palette as a display would.
void BM_PresentAndConvertFrame(benchmark::State& state) {
    BenchScreen b;
    auto& video = static_cast<host::HeadlessHost&>(host::GetHost()).m_video;
    std::vector<u32> shown;
    int level = 0;
    for (auto _ : state) {
        b.screen.SetFadeLevel(level = (level + 1) & 63, 0);
        b.screen.Present(0, 0);
        video.ShownRgb(&shown);
        benchmark::DoNotOptimize(shown.data());
    }
}
BENCHMARK(BM_PresentAndConvertFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
