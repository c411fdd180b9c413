// The score keeper under the loads of play: a run of ordinary kills, and a
// kill that beats the record to beat and so takes a snapshot of a busy screen.
#include <benchmark/benchmark.h>

#include "bench/headless_main.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "tests/support/fresh_world.h"

namespace {

constexpr TypeId kWorth200 = 0x23000001;
constexpr TypeId kGunShot = 0x10000100;

void SetUpScoring() {
    MakeFreshWorld();
    theWorld.m_records.MakeDefaults();
    for (int row = 0; row < 8; ++row) theWorld.m_records.GameRecord(0, row).score = 0xFFFFFFFF;
    theWorld.m_records.SetMode(0, 0);
    theWorld.m_lives.Reset(6, 100);
    theWorld.m_score.Reset(0, 0);
    theWorld.m_score.SetStage(1);
}

// A thousand gun kills that beat no record and give no extend.
void BM_ThousandKills(benchmark::State& state) {
    SetUpScoring();
    CScoreKeeper& s = theWorld.m_score;
    for (auto _ : state) {
        s.m_score = 0;
        for (int k = 0; k < 1000; ++k) s.OnEnemyDestroyed(kWorth200, kGunShot, 320, 240);
        benchmark::DoNotOptimize(s.m_score);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    MakeFreshWorld();
}
BENCHMARK(BM_ThousandKills)->Unit(benchmark::kMicrosecond);

// One kill above the record to beat with 3,000 sprites on screen.
void BM_RecordBeatingKill(benchmark::State& state) {
    SetUpScoring();
    for (int k = 0; k < 3000; ++k)
        theWorld.m_effectList.Add(MakeSpawnRecord(k % 640, k % 480, 0x41000001));
    CScoreKeeper& s = theWorld.m_score;
    for (auto _ : state) {
        s.m_score = 0;
        s.m_targetRow = 0;
        s.m_targetScore = 0;
        s.OnEnemyDestroyed(kWorth200, kGunShot, 320, 240);
        benchmark::DoNotOptimize(s.m_snapshot.data());
    }
    state.counters["snapshotBytes"] = static_cast<double>(s.m_snapshot.size());
    MakeFreshWorld();
}
BENCHMARK(BM_RecordBeatingKill)->Unit(benchmark::kMicrosecond);

bool SetUp() { return BuildMathTables(); }

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnHeadlessHost(argc, argv, &SetUp); }
