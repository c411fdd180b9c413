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

// Stretched keyed copies into the back buffer, as the opening's frames draw
// them: a 320x240 picture doubled over the whole screen, the whole 256x256
// picture shrunk to 160x120 and copied 1:1, and a part stretched unevenly.
void BM_StretchedKeyed(benchmark::State& state) {
    BenchScreen b;
    b.screen.CreateSlot(2, 320, 240);
    CSurface* s = b.screen.Slot(2);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            s->Row(y)[x] = static_cast<u8>(((x + y) % 7 == 0) ? 0 : (x * 3) ^ y);
    const RECT whole{0, 0, 640, 480}, half{0, 0, 320, 240};
    const RECT shrunk{10, 10, 170, 130}, all{0, 0, 256, 256}, same{300, 100, 556, 356};
    const RECT uneven{200, 300, 637, 471}, part{13, 7, 213, 100};
    for (auto _ : state) {
        b.screen.DrawStretchedKeyed(&whole, 2, &half);
        b.screen.DrawStretchedKeyed(&shrunk, 1, &all);
        b.screen.DrawStretchedKeyed(&same, 1, &all);
        b.screen.DrawStretchedKeyed(&uneven, 1, &part);
        benchmark::DoNotOptimize(b.screen.BackBuffer()->pixels.data());
    }
}
BENCHMARK(BM_StretchedKeyed)->Unit(benchmark::kMicrosecond);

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
