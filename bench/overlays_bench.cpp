// The warp scene, frame by frame: the camera with its 120 stars and its
// riders, the scenery column with its 60 far pieces, the ring stars at the
// end; the effects and the overlays updated and drawn, from the camera's
// first frame to its last, the scenery released at frame 1000.
#include <benchmark/benchmark.h>

#include "bench/headless_main.h"
#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/platform/screen.h"
#include "flow/overlays/overlay_list.h"
#include "flow/overlays/overlay_tasks.h"
#include "tests/support/fresh_world.h"

namespace {

void SetUpWorld() {
    MakeFreshWorld();
    theWorld.m_screen.InitWindowed(nullptr);
    for (int slot = 1; slot <= 13; ++slot) {
        theWorld.m_screen.CreateSlot(slot, 640, 640);
        CSurface* s = theWorld.m_screen.Slot(slot);
        for (std::size_t p = 0; p < s->pixels.size(); ++p)
            s->pixels[p] = static_cast<u8>(p % 11 == 0 ? 0 : 40 + p % 5);
    }
}

// A new scene: the camera and the column, the scenery running.
const COverlayTask* StartScene() {
    theWorld.m_effectList.Clear();
    theWorld.m_overlayList.Clear();
    theWorld.m_progress.Clear(kProgSceneryScroll);
    return theWorld.m_overlayList.Add(MakeSpawnRecord(0, 0, kOverlayWarpCamera));
}

void BM_WarpSceneFrame(benchmark::State& state) {
    SetUpWorld();
    const COverlayTask* camera = StartScene();
    int frame = 0;
    i64 frames = 0, most = 0;
    for (auto _ : state) {
        if (camera->m_alive == 0) {
            state.PauseTiming();
            camera = StartScene();
            frame = 0;
            state.ResumeTiming();
        }
        frame += 1;
        if (frame == 1000) {
            // The scenery starts: the column with its pieces and the camera's jump.
            theWorld.m_progress.Set(kProgSceneryScroll);
            theWorld.m_overlayList.Add(MakeSpawnRecord(0, 0, kOverlaySceneryColumn));
        }
        theWorld.m_effectList.Update();
        theWorld.m_overlayList.Update();
        theWorld.m_effectList.Draw();
        theWorld.m_overlayList.Draw();
        const i64 live = theWorld.m_effectList.Count() + theWorld.m_overlayList.Count();
        most = live > most ? live : most;
        ++frames;
    }
    state.counters["most objects"] = static_cast<double>(most);
    state.SetItemsProcessed(frames);
    MakeFreshWorld();
}
BENCHMARK(BM_WarpSceneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksOnHeadlessHost(argc, argv, [] { return BuildMathTables(); });
}
