// The enemy bullets: every kind from its set-up to the update on which it
// dies, then the kinds whose numbers need a scene of their own.
#include "enemies/shot_family31.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "enemies/enemy_shot_list.h"
#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "tests/support/enemy_fixture.h"
#include "tests/support/spawn_log.h"
#include "world/effects/effect_family41.h"

namespace {

using BulletTest = EnemyTest;

struct Checkpoint {
    int update;
    i32 x, y;
    RECT src;
    u8 hittable;
};

struct KindCase {
    const char* what;
    std::function<CEnemyShot*()> spawn;
    int dies;         // the update on which it died
    size_t children;  // records it added to any list up to then
    u64 draws;        // from its set-up to its death
    std::vector<std::string> sounds;
    std::vector<Checkpoint> checkpoints;
};

const POINT kRight4{1024, 0};  // 4 pixels a frame to the right
const POINT kDirectionRight{1, 0};
const CirclingStart kStill{0, 0, 0};

CEnemyShot* Plain(TypeId kind, u32 param = 0) {
    return theWorld.m_enemyShotList.Add(MakeSpawnRecord(320, 240, kind, param));
}
template <class T>
CEnemyShot* With(TypeId kind, const T* p) {
    return theWorld.m_enemyShotList.Add(MakeSpawnRecord(320, 240, kind, p));
}

std::vector<KindCase> BulletTable() {
    return {
        // Straight bullets: 4 pixels a frame from x 320, gone past x 655.
        {"straight",
         [] { return With(kShotStraight, &kRight4); },
         84,
         0,
         0,
         {"sound 2 0"},
         {{1, 324, 240, {216, 360, 239, 383}, 1}, {83, 652, 240, {216, 360, 239, 383}, 1}}},
        {"straight, small",
         [] { return With(kShotStraightSmall, &kRight4); },
         84,
         0,
         0,
         {"sound 2 0"},
         {{1, 324, 240, {216, 360, 239, 383}, 1}}},
        {"straight of stage 5",
         [] { return With(kShotStraightStage5, &kRight4); },
         84,
         0,
         0,
         {"sound 2 0"},
         {{1, 324, 240, {384, 216, 407, 239}, 1}}},
        {"straight, large",
         [] { return With(kShotStraightLarge, &kRight4); },
         84,
         0,
         0,
         {"sound 2 0"},
         {{1, 324, 240, {336, 96, 367, 127}, 1}}},
        // An afterimage on every odd update, where it stood before the move.
        {"streak",
         [] { return With(kShotStreak, &kRight4); },
         84,
         42,
         0,
         {"sound 10 0"},
         {{1, 324, 240, {0, 504, 23, 527}, 1}}},
        {"afterimage",
         [] { return Plain(kShotAfterimage); },
         10,
         0,
         0,
         {},
         {{1, 320, 240, {0, 504, 23, 527}, 1},
          {5, 320, 240, {48, 504, 71, 527}, 1},
          {6, 320, 240, {72, 504, 95, 527}, 0},
          {9, 320, 240, {96, 504, 119, 527}, 0}}},
        // The layer chases a point circling the ship 143 pixels out and leaves a mine
        // each frame.
        {"mine layer",
         [] { return Plain(kShotMine, 0); },
         120,
         119,
         0,
         {"sound 15 0"},
         {{1, 305, 241, {432, 192, 447, 207}, 1}}},
        {"mine",
         [] { return Plain(kShotMine, 1); },
         180,
         0,
         0,
         {},
         {{179, 320, 240, {432, 192, 447, 207}, 1}}},
        // Still for 31 frames, then away to the left ever faster with a glow each frame.
        {"charging",
         [] { return Plain(kShotCharging); },
         69,
         38,
         0,
         {"sound 10 0"},
         {{4, 320, 240, {368, 160, 399, 191}, 1},
          {12, 320, 240, {400, 128, 431, 159}, 1},
          {28, 320, 240, {368, 96, 399, 127}, 1},
          {34, 319, 240, {368, 96, 399, 127}, 1}}},
        {"charge glow",
         [] { return Plain(kShotChargeGlow); },
         16,
         0,
         0,
         {},
         {{4, 320, 240, {336, 128, 367, 159}, 1}, {15, 320, 240, {400, 160, 431, 191}, 1}}},
        // 16 pixels a frame to the left, weaving about its spawn line.
        {"wave",
         [] { return Plain(kShotWave, 3); },
         22,
         0,
         0,
         {},
         {{1, 304, 264, {288, 320, 319, 351}, 1}, {2, 288, 286, {288, 320, 319, 351}, 1}}},
        {"wave, upward",
         [] { return Plain(kShotWave, static_cast<u32>(-2)); },
         22,
         0,
         0,
         {},
         {{1, 304, 224, {288, 288, 319, 319}, 1}}},
        {"seeker trail",
         [] { return Plain(kShotSeekerTrail); },
         20,
         0,
         0,
         {},
         {{14, 320, 240, {384, 288, 415, 319}, 1}, {15, 320, 240, {416, 288, 447, 319}, 0}}},
        // 60 frames on a circle, then an outward spiral of 101 frames; a trail each frame.
        {"spiral head", [] { return Plain(kShotSpiralHead, 0); }, 161, 161, 0, {}, {}},
        {"spiral trail",
         [] { return Plain(kShotSpiralTrail); },
         5,
         0,
         0,
         {},
         {{1, 320, 240, {320, 320, 351, 351}, 1},
          {2, 320, 240, {352, 320, 383, 351}, 1},
          {3, 320, 240, {384, 320, 415, 351}, 0}}},
        // About 2.9 pixels a frame along its direction, growing every 16 frames.
        {"growing",
         [] { return Plain(kShotGrowing, 0); },
         256,
         0,
         0,
         {},
         {{15, 364, 240, {0, 240, 15, 255}, 1}, {16, 367, 240, {16, 240, 39, 263}, 1}}},
        {"wall layer",
         [] { return Plain(kShotWallLayer, 0); },
         21,
         21,
         0,
         {},
         {{1, 304, 240, {0, 328, 23, 351}, 1}}},
        {"wall piece",
         [] { return Plain(kShotWallPiece); },
         176,
         0,
         0,
         {},
         {{16, 320, 240, {24, 328, 47, 351}, 1},
          {159, 320, 240, {216, 328, 239, 351}, 1},
          {160, 320, 240, {240, 328, 263, 351}, 0}}},
        {"circling trail",
         [] { return Plain(kShotCirclingTrail); },
         16,
         0,
         0,
         {},
         {{2, 320, 240, {360, 288, 383, 311}, 1},
          {8, 320, 240, {336, 312, 359, 335}, 1},
          {10, 320, 240, {336, 288, 359, 311}, 0},
          {15, 320, 240, {336, 240, 359, 263}, 0}}},
        // At the ship 256 pixels to the left: 16 pixels a frame, a trail each frame.
        {"lance",
         [] { return Plain(kShotLance); },
         22,
         22,
         0,
         {"sound 10 0"},
         {{1, 304, 240, {432, 336, 479, 359}, 1}}},
        {"lance trail",
         [] { return Plain(kShotLanceTrail); },
         5,
         0,
         0,
         {},
         {{1, 320, 240, {432, 336, 479, 359}, 0}, {4, 320, 240, {432, 384, 479, 407}, 0}}},
        {"spinning",
         [] { return With(kShotSpinning, &kRight4); },
         84,
         0,
         0,
         {"sound 2 0"},
         {{4, 336, 240, {240, 480, 263, 503}, 1},
          {8, 352, 240, {264, 456, 287, 479}, 1},
          {12, 368, 240, {264, 480, 287, 503}, 1},
          {16, 384, 240, {240, 456, 263, 479}, 1}}},
        // 20 pixels a frame; it tests the screen before it moves.
        {"beam head",
         [] { return With(kShotBeamHead, &kDirectionRight); },
         18,
         17,
         0,
         {"sound 15 0"},
         {{17, 660, 240, {0, 0, 1, 1}, 0}}},
        {"beam segment",
         [] { return Plain(kShotBeamSegment, 0); },
         98,
         0,
         0,
         {},
         {{1, 320, 240, {192, 0, 215, 23}, 0},
          {8, 320, 240, {264, 24, 287, 47}, 0},
          {16, 320, 240, {264, 24, 287, 47}, 0},
          {17, 320, 240, {264, 24, 287, 47}, 1},
          {97, 320, 240, {192, 0, 215, 23}, 1}}},
        {"beam segment 85",
         [] { return Plain(kShotBeamSegment, 85); },
         13,
         0,
         0,
         {},
         {{4, 320, 240, {264, 0, 287, 23}, 0},
          {5, 320, 240, {192, 24, 215, 47}, 0},
          {6, 320, 240, {264, 0, 287, 23}, 0}}},
        // Toward the ship 16 pixels a frame, a dot across its line each frame.
        {"ring bullet",
         [] { return Plain(kShotRing, 0); },
         60,
         60,
         0,
         {},
         {{1, 304, 240, {0, 0, 1, 1}, 1}}},
    };
}

TEST_F(BulletTest, EveryKindFromItsSetUpToItsDeath) {
    for (const KindCase& c : BulletTable()) {
        MakeFreshWorld();
        SetUp();
        SetShip(64, 240);
        ScopedSpawnLog log;
        const u64 draws = Draws();
        CEnemyShot* shot = c.spawn();
        ASSERT_NE(shot, nullptr) << c.what;
        EXPECT_EQ(Sounds(), c.sounds) << c.what;
        size_t next = 0;
        int died = 0;
        for (int n = 1; n <= 400 && died == 0; ++n) {
            RunFrames(1);
            if (next < c.checkpoints.size() && c.checkpoints[next].update == n) {
                const Checkpoint& k = c.checkpoints[next++];
                EXPECT_EQ(shot->m_x, k.x) << c.what << " update " << n;
                EXPECT_EQ(shot->m_y, k.y) << c.what << " update " << n;
                EXPECT_EQ(shot->m_sprite->src, k.src) << c.what << " update " << n;
                EXPECT_EQ(shot->m_hittable, k.hittable) << c.what << " update " << n;
            }
            if (shot->m_alive == 0) died = n;
        }
        EXPECT_EQ(next, c.checkpoints.size()) << c.what;
        EXPECT_EQ(died, c.dies) << c.what;
        EXPECT_EQ(log.Entries().size() - 1, c.children) << c.what;
        EXPECT_EQ(Draws() - draws, c.draws) << c.what;
    }
}

}  // namespace
