// The player-shot list under a full screen of fire: 400 shots of the guns, a quarter of them
// homing, against 100 enemies. Shots that leave are replaced between frames, so every frame
// updates 400 shots; the trail effects they leave are cleared between frames too.
#include <benchmark/benchmark.h>

#include <array>

#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "player/player_shots.h"
#include "tests/support/fresh_world.h"

namespace {

constexpr std::array<TypeId, 4> kHoming = {kGunShotHoming, kGunShotHomingSpeed8,
                                           kGunShotHomingSpeed16, kGunShotHomingSpeed12};
constexpr std::array<TypeId, 6> kOthers = {kGunShotLinked11, kGunShotStraight, kGunShotAccelerate,
                                           kGunShotPierce,   kGunShotSwing6,   kGunShotCurve};

bool IsHoming(TypeId kind) {
    for (const TypeId h : kHoming) {
        if (h == kind) return true;
    }
    return false;
}

u32 Velocity(i32 vx, i32 vy) {
    return (static_cast<u32>(vy) << 16) | (static_cast<u32>(vx) & 0xFFFFu);
}

void AddEnemies() {
    for (int i = 0; i < 100; ++i) {
        CEnemy* e = theWorld.m_enemyList.Add(
            MakeSpawnRecord(200 + (i % 10) * 40, 40 + (i / 10) * 40, 0x2f0000ff));
        e->m_hittable = 1;
        e->m_size = 16;
        e->m_life = 1000;
    }
}

// Adds shots from the left until 100 homing and 300 other shots fly.
void TopUp(int& serial) {
    int homing = 0;
    int others = 0;
    for (const CGameObject* o = theWorld.m_playerShotList.Head(); o != nullptr; o = o->m_next) {
        if (o->m_alive == 0) continue;
        (IsHoming(o->m_typeId) ? homing : others) += 1;
    }
    CPlayerShotList& shots = theWorld.m_playerShotList;
    for (; homing < 100; ++homing, ++serial) {
        shots.Add(MakeSpawnRecord(40, 40 + (serial * 37) % 400, kHoming[serial % kHoming.size()],
                                  Velocity(2048, (serial % 7) * 128 - 384)));
    }
    for (; others < 300; ++others, ++serial) {
        shots.Add(MakeSpawnRecord(40 + (serial * 13) % 200, 40 + (serial * 29) % 400,
                                  kOthers[serial % kOthers.size()],
                                  Velocity(2560, (serial % 9) * 256 - 1024)));
    }
}

void BM_PlayerShotsAgainstEnemies(benchmark::State& state) {
    MakeFreshWorld();
    AddEnemies();
    int serial = 0;
    TopUp(serial);
    for (auto _ : state) {
        theWorld.m_frameCount += 1;
        theWorld.m_playerY = 240;
        theWorld.m_playerShotList.Update();
        state.PauseTiming();
        theWorld.m_effectList.Clear();
        TopUp(serial);
        state.ResumeTiming();
    }
    MakeFreshWorld();
}
BENCHMARK(BM_PlayerShotsAgainstEnemies)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (!BuildMathTables()) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
