// The enemy-shot list under a heavy load of play: 1,500 mixed bullets and a
// 305-piece spiral chain, updated, and updated and drawn.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/headless_main.h"
#include "enemies/enemy_list.h"
#include "enemies/enemy_shot_list.h"
#include "enemies/shot_family31.h"
#include "enemies/shot_family33.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/platform/screen.h"
#include "tests/support/fresh_world.h"

namespace {

bool KeepAlive(CGameObject*) { return true; }

void SetUpScene(bool withScreen) {
    MakeFreshWorld();
    CGameWorld& w = theWorld;
    if (withScreen) {
        w.m_screen.InitWindowed(nullptr);
        for (int slot = 0; slot < 4; ++slot) {
            w.m_screen.CreateSlot(slot, 640, 480);
            CSurface* s = w.m_screen.Slot(slot);
            std::fill(s->pixels.begin(), s->pixels.end(), static_cast<u8>(slot + 3));
        }
    }
    w.m_playerX = 100;
    w.m_playerY = 240;
    // Bullets that crawl (1/256 pixel a frame) from the middle of the field, so
    // the load stays the same for the whole run.
    const TypeId kinds[] = {kBulletStraight, kBulletStraightLarge, kBulletSpinning,
                            kBulletStraightStage5, kBulletBouncing};
    for (int i = 0; i < 1500; ++i) {
        const POINT v{(i & 1) != 0 ? 1 : -1, (i & 2) != 0 ? 1 : -1};
        const i32 x = 160 + (i * 37) % 320;
        const i32 y = 160 + (i * 53) % 160;
        w.m_enemyShotList.Add(MakeSpawnRecord(x, y, kinds[i % 5], &v));
    }
    // A spiral of 305 pieces about its owner, as the seed lays them, made to last.
    CEnemy* owner = w.m_enemyList.Add(MakeSpawnRecord(320, 240, 0x2f0000ff));
    owner->m_update = &KeepAlive;
    i32 angle = 2400;
    for (int n = 0; n < 305; ++n) {
        w.m_enemyShotList.Add(
            MakeSpawnRecord(static_cast<i32>(owner->Handle()), angle, kChainSpiral, 1000000u));
        angle += 720000 / angle;
    }
}

void BM_EnemyShotsUpdate(benchmark::State& state) {
    SetUpScene(false);
    for (auto _ : state) theWorld.m_enemyShotList.Update();
    state.counters["objects"] = theWorld.m_enemyShotList.Count();
    MakeFreshWorld();
}
BENCHMARK(BM_EnemyShotsUpdate)->Unit(benchmark::kMicrosecond);

void BM_EnemyShotsUpdateAndDraw(benchmark::State& state) {
    SetUpScene(true);
    for (auto _ : state) {
        theWorld.m_enemyShotList.Update();
        theWorld.m_enemyShotList.Draw();
    }
    state.counters["objects"] = theWorld.m_enemyShotList.Count();
    MakeFreshWorld();
}
BENCHMARK(BM_EnemyShotsUpdateAndDraw)->Unit(benchmark::kMicrosecond);

bool SetUp() { return BuildMathTables(); }

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnHeadlessHost(argc, argv, &SetUp); }
