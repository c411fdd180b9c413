// The play step's own cost: a frame that is not shown (nothing drawn or
// presented, no wait) against the collision judge and the world update
// alone, on the game-mode rig's scene.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/headless_main.h"
#include "enemies/collision_judge.h"
#include "engine/app/game_world.h"
#include "tests/support/game_mode_fixture.h"
#include "tests/support/script_writer.h"
#include "world/world_frame.h"

namespace {

// A game whose scripts last long enough for any run of the benchmark.
std::unique_ptr<fixtures::GameModeRig> StartGame() {
    std::map<u16, std::vector<u8>> entries;
    for (u16 id = 45; id <= 76; ++id) entries[id] = scriptfile::ScriptWriter().End(65000).Bytes();
    auto rig = std::make_unique<fixtures::GameModeRig>(entries);
    rig->Enter(kModeGame);
    // Frame 0 is shown; every later one is not.
    rig->Frame().m_playSpeed = 1 << 30;
    rig->Run(1);
    return rig;
}

void BM_UnshownPlayFrame(benchmark::State& state) {
    auto rig = StartGame();
    CMainFrame& frame = rig->Frame();
    for (auto _ : state) benchmark::DoNotOptimize(frame.StepGame());
    state.counters["waits"] = static_cast<double>(frame.FramesWaited());
}
BENCHMARK(BM_UnshownPlayFrame);

void BM_JudgeAndUpdateWorld(benchmark::State& state) {
    auto rig = StartGame();
    CGameWorld& w = theWorld;
    for (auto _ : state) {
        CCollisionJudge::SweepPlayerSideVsEnemies(&w.m_playerList, &w.m_enemyList);
        CCollisionJudge::SweepPlayerShotsVsEnemies(&w.m_playerShotList, &w.m_enemyList);
        CCollisionJudge::SweepPlayerSideVsEnemyShots(&w.m_playerList, &w.m_enemyShotList);
        UpdateWorld();
        w.m_frameCount += 1;
    }
}
BENCHMARK(BM_JudgeAndUpdateWorld);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnHeadlessHost(argc, argv); }
