// The front end's heaviest frames on the headless host with the front end's
// data: the text scroller's first update (the whole 80 x 60 text screen
// drawn cell by cell), one frame of the character select, and the opening's
// heaviest updates.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/headless_main.h"
#include "engine/app/game_world.h"
#include "engine/base/version.h"
#include "flow/tasks/front_end_scenes.h"
#include "flow/tasks/opening_scenes.h"
#include "tests/support/game_mode_fixture.h"
#include "tests/support/screen_rle_encoder.h"

namespace {

std::unique_ptr<fixtures::GameModeRig> CharacterSelect() {
    auto rig = std::make_unique<fixtures::GameModeRig>();
    rig->UseFrontEndData();
    theWorld.m_records.MakeDefaults();
    rig->Enter(kModePlayerSelect);
    return rig;
}

void BM_TextScrollerFirstUpdate(benchmark::State& state) {
    auto rig = CharacterSelect();
    CGameWorld& w = theWorld;
    w.m_options.Set(kOptShowPictures);
    for (auto _ : state) {
        state.PauseTiming();
        w.m_taskList.Clear();
        w.m_effectList.Clear();
        w.m_taskList.Add(MakeSpawnRecord(0, 0, kTaskTextScroller, 0));
        state.ResumeTiming();
        w.m_taskList.Update();
    }
}
BENCHMARK(BM_TextScrollerFirstUpdate)->Unit(benchmark::kMicrosecond);

void BM_CharacterSelectFrame(benchmark::State& state) {
    auto rig = CharacterSelect();
    CMainFrame& frame = rig->Frame();
    // Past the fade in, with the demonstration firing at its targets.
    rig->Run(400);
    for (auto _ : state) benchmark::DoNotOptimize(frame.StepPlayerSelect());
}
BENCHMARK(BM_CharacterSelectFrame)->Unit(benchmark::kMicrosecond);

// The opening's task on three frames an iteration: 1032 plays a frame of
// the file movie (a busy picture of 20 colours in short runs), 1548 reveals two text
// columns and two rows into slots 5 and 6, 172 copies a capture into slot 6
// and draws it whole as a keyed piece.
void BM_OpeningMovieRevealAndPieces(benchmark::State& state) {
    auto rig = std::make_unique<fixtures::GameModeRig>();
    rig->UseFrontEndData();
    std::vector<u8> px(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            px[static_cast<std::size_t>(y) * 640 + x] = static_cast<u8>(1 + (x / 3 + y * 7) % 20);
    const std::vector<u8> chunk = EncodeScreenRle(px.data());
    std::vector<u8> movie = {'K', 'M', 'V', 'D'};
    const u32 version = FourCC(kCurrentVersion);
    for (int k = 0; k < 4; ++k) movie.push_back(static_cast<u8>(version >> (8 * k)));
    for (int n = 0; n < 2; ++n) {
        for (int k = 0; k < 3; ++k) movie.push_back(static_cast<u8>(chunk.size() >> (8 * k)));
        movie.insert(movie.end(), chunk.begin(), chunk.end());
    }
    rig->Folder().Write("opmovie.kmv", movie);
    std::vector<u8> map(11368);
    for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<u8>(i * 7 + 3);
    rig->SetEntries({{kOpeningMapA, std::vector<u8>(map.begin(), map.begin() + 7437)},
                     {kOpeningMapB, map},
                     {kOpeningMapC, std::vector<u8>(map.begin(), map.begin() + 7360)}});
    std::snprintf(rig->Frame().m_environment, sizeof rig->Frame().m_environment, "OPMOVIE=0");
    theWorld.m_records.MakeDefaults();
    rig->Enter(kModeOpening);
    CGameWorld& w = theWorld;
    w.m_options.Set(kOptShowPictures);
    w.m_screen.LoadPictureIntoSlot(4, 180);
    w.m_timer.SetClock(0x7FFFFFFF);
    for (auto _ : state) {
        for (const i32 t : {1032, 1548, 172}) {
            state.PauseTiming();
            w.m_taskList.Clear();
            w.m_effectList.Clear();
            if (t == 1032) w.m_movie.Open(false);
            w.m_taskList.Add(MakeSpawnRecord(0, 0, kTaskOpening, 0))->m_work[0] = t;
            state.ResumeTiming();
            w.m_taskList.Update();
        }
    }
    if (w.m_requests.m_bits != 0)
        state.SkipWithError(
            ("the opening raised requests " + std::to_string(w.m_requests.m_bits)).c_str());
}
BENCHMARK(BM_OpeningMovieRevealAndPieces)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnHeadlessHost(argc, argv); }
