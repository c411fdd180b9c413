// The option pods' shots, the pieces they leave and the final wave.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/math_tables.h"
#include "engine/platform/sprite_list.h"
#include "flow/overlays/overlay_family5a.h"
#include "player/player_shots.h"
#include "tests/support/player_fixture.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_family4a.h"
#include "world/objects/object_handles.h"

namespace {

// A shot followed by its handle: a shot that ends is freed by the list's next walk.
struct Tracked {
    explicit Tracked(CPlayerShot* shot) : handle(shot->Handle()) {}
    CPlayerShot* operator->() const { return ResolveAs<CPlayerShot>(handle); }
    u32 handle;
};
bool Alive(const Tracked& t) {
    const CGameObject* o = ResolveObject(t.handle);
    return o != nullptr && o->m_alive != 0;
}

using PodShotTest = PlayerTest;

u32 Aim(i32 x, i32 y) { return (static_cast<u32>(y) << 16) | (static_cast<u32>(x) & 0xFFFFu); }

struct SetUpRow {
    TypeId kind;
    i32 size;
    u8 hittable;
    i32 vx;  // word 0 (burst shot: the acceleration)
    i32 vy;  // word 1
    RECT source;
    bool shown;
    bool endsWithoutAim;
};

TEST_F(PodShotTest, SetUpOfEachKind) {
    // The aim (181, -181), up and right.
    const std::vector<SetUpRow> rows = {
        {kPodRapidShot, 12, 1, 1810, -1810, {192, 192, 207, 207}, true, true},
        {kPodBouncer, 8, 0, 2172, -2172, {0, 0, 1, 1}, false, true},
        {kPodBurstShot, 8, 1, 90, -91, {160, 192, 175, 207}, true, true},
        {kPodCurveDown, 12, 1, 1086, -1086, {192, 192, 207, 207}, true, true},
        {kPodCurveUp, 12, 1, 1086, -1086, {192, 192, 207, 207}, true, true},
        {kPodHomingShot, 12, 1, 1448, -1448, {192, 192, 207, 207}, true, true},
    };
    for (const SetUpRow& r : rows) {
        for (const bool aimed : {true, false}) {
            SetUp();
            const std::string what = std::to_string(r.kind) + (aimed ? " aimed" : " no aim");
            Tracked s = Tracked(AddShot(100, 200, r.kind, aimed ? Aim(181, -181) : 0));
            EXPECT_EQ(s->m_size, r.size) << what;
            EXPECT_EQ(s->m_hittable, r.hittable) << what;
            EXPECT_EQ(s->m_life, aimed || !r.endsWithoutAim ? 1 : 0) << what;
            if (!aimed) continue;
            EXPECT_EQ(s->m_work[0], r.vx) << what;
            EXPECT_EQ(s->m_work[1], r.vy) << what;
            EXPECT_EQ(s->m_work[2], 100 << 8) << what;
            EXPECT_EQ(s->m_work[3], 200 << 8) << what;
            ASSERT_NE(s->m_sprite, nullptr);
            EXPECT_EQ(s->m_sprite->src.left, r.source.left) << what;
            EXPECT_EQ(s->m_sprite->src.top, r.source.top) << what;
            EXPECT_EQ(s->m_sprite->visible, r.shown ? 1 : 0) << what;
            if (r.shown) {
                EXPECT_EQ(s->m_sprite->slot, 1) << what;
                EXPECT_EQ(s->m_sprite->destX, 92) << what;
                EXPECT_EQ(s->m_sprite->destY, 192) << what;
            }
        }
    }
    SetUp();
    EXPECT_EQ(AddShot(0, 0, kPodCurveDown, Aim(256, 0))->m_work[4], 128);
    EXPECT_EQ(AddShot(0, 0, kPodCurveUp, Aim(256, 0))->m_work[4], -128);
    // A shot with no direction ends on its first update.
    Tracked still = Tracked(AddShot(100, 200, kPodRapidShot, 0));
    Step();
    EXPECT_FALSE(Alive(still));
}

TEST_F(PodShotTest, TheBouncerSoundsOnEachBounceButTheFifthAndLeavesATrail) {
    // Up and left from near the top-left corner: it bounces off both edges in turn.
    Tracked s = Tracked(AddShot(40, 20, kPodBouncer, Aim(-181, -181)));
    Step();  // the sound of its making; no bounce yet
    ASSERT_EQ(Sounds().size(), 1u);
    EXPECT_EQ(Sounds()[0].slot, 15);
    EXPECT_EQ(Sounds()[0].pan, (40 - 320) * 16);
    ClearSounds();
    int steps = 1;
    while (Alive(s) && steps < 2000) {
        Step();
        ++steps;
    }
    ASSERT_FALSE(Alive(s));
    // Four bounces sound; the fifth, on the frame it ends, is silent.
    int bounceSounds = 0;
    for (const PlayerSound& sound : Sounds()) {
        EXPECT_EQ(sound.slot, 15);
        EXPECT_LT(sound.step, steps);
        ++bounceSounds;
    }
    EXPECT_EQ(bounceSounds, 4);
    // A trail piece on every frame, the last included.
    EXPECT_EQ(SpawnsOf(kBounceTrailPiece).size(), static_cast<size_t>(steps));
    EXPECT_EQ(SpawnsOf(kBounceTrailPiece).back().step, steps);
}

TEST_F(PodShotTest, TheTrailPiecePingPongsRunsOutAndComesBackAfterAHit) {
    Tracked s = Tracked(AddShot(300, 200, kBounceTrailPiece, 120));
    std::vector<i32> lefts;
    for (int i = 0; i < 8; ++i) {
        Step();
        lefts.push_back(s->m_sprite->src.left);
    }
    EXPECT_EQ(lefts, (std::vector<i32>{176, 192, 208, 192, 176, 160, 176, 192}));
    // A hit: the piece stays and misses the collision tests of the next five frames.
    s->m_life = 0;
    std::vector<u8> hittable;
    for (int i = 0; i < 7; ++i) {
        Step();
        EXPECT_EQ(s->m_life, 1);
        hittable.push_back(s->m_hittable);
    }
    EXPECT_EQ(hittable, (std::vector<u8>{0, 0, 0, 0, 0, 1, 1}));
    // After 75 frames it runs on to 240 and ends there.
    int steps = 15;
    i32 lastLeft = 0;
    while (Alive(s)) {
        lastLeft = s->m_sprite->src.left;
        Step();
        ++steps;
    }
    EXPECT_EQ(steps, 79);
    EXPECT_EQ(lastLeft, 224);
}

TEST_F(PodShotTest, TheBurstShotAcceleratesAndRingsOnOddFrames) {
    Tracked s = Tracked(AddShot(100, 200, kPodBurstShot, Aim(256, 0)));
    theWorld.m_frameCount = 0;
    Step();  // frame 1: velocity 128, position + 128
    EXPECT_EQ(s->m_work[4], 128);
    EXPECT_EQ(s->m_work[2], (100 << 8) + 128);
    Step();  // frame 2: velocity 256
    EXPECT_EQ(s->m_work[2], (100 << 8) + 384);
    EXPECT_EQ(s->m_x, 101);
    EXPECT_EQ(s->m_sprite->destX, 93);
    const std::vector<PlayerSpawn> rings = SpawnsOf(kEffectRing);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0].step, 1);
    i32 lastX = 0;
    while (Alive(s)) {
        lastX = s->m_x;
        Step();
    }
    EXPECT_GT(lastX, 600);
    EXPECT_LE(lastX, 647);
}

TEST_F(PodShotTest, TheBurstPieceFliesItsSpokeAndSkipsThreeFramesAfterAHit) {
    Tracked s = Tracked(AddShot(300, 200, kBurstPiece, 5));  // 90 degrees: straight down
    EXPECT_EQ(s->m_work[0], CosTenths(900) * 5 / 2);
    EXPECT_EQ(s->m_work[1], SinTenths(900) * 5 / 2);
    Step();
    EXPECT_EQ(s->m_hittable, 1);
    // The judge clears the flag and the life.
    s->m_life = 0;
    s->m_hittable = 0;
    std::vector<u8> hittable;
    for (int i = 0; i < 5; ++i) {
        Step();
        hittable.push_back(s->m_hittable);
    }
    EXPECT_EQ(hittable, (std::vector<u8>{0, 0, 0, 1, 1}));
    EXPECT_EQ(s->m_life, 1);
    // The picture steps every fourth frame; the piece ends at age 24.
    EXPECT_EQ(s->m_sprite->src.left, 160 + 16);
    Step(17);
    EXPECT_TRUE(Alive(s));
    EXPECT_EQ(s->m_sprite->src.left, 160 + 5 * 16);
    Step();
    EXPECT_FALSE(Alive(s));
}

TEST_F(PodShotTest, TheCurvePairBendsApart) {
    Tracked down = Tracked(AddShot(100, 240, kPodCurveDown, Aim(256, 0)));
    Tracked up = Tracked(AddShot(100, 240, kPodCurveUp, Aim(256, 0)));
    Step(4);
    // vy after n frames is 128 n; the height 128 (1 + 2 + 3 + 4).
    EXPECT_EQ(down->m_work[1], 512);
    EXPECT_EQ(down->m_work[3], (240 << 8) + 1280);
    EXPECT_EQ(up->m_work[3], (240 << 8) - 1280);
    EXPECT_EQ(down->m_x, 100 + 24);
}

TEST_F(PodShotTest, TheHomingShotTurnsAtEightPixelsAFrame) {
    AddTarget(300, 100);
    Tracked s = Tracked(AddShot(100, 240, kPodHomingShot, Aim(256, 0)));
    // It turns up towards the target and flies through it.
    i64 nearest = 1 << 30;
    for (int i = 0; i < 60 && Alive(s); ++i) {
        Step();
        const i64 dx = s->m_x - 300, dy = s->m_y - 100;
        nearest = std::min(nearest, dx * dx + dy * dy);
        if (i < 20) {
            EXPECT_LT(s->m_work[1], 0) << i;
        }
    }
    EXPECT_LT(nearest, 12 * 12);
    // Without a target the velocity is left as it is.
    SetUp();
    s = Tracked(AddShot(100, 240, kPodHomingShot, Aim(181, 181)));
    Step(3);
    EXPECT_EQ(s->m_work[0], 1448);
    EXPECT_EQ(s->m_work[1], 1448);
    EXPECT_EQ(s->m_x, 100 + ((3 * 1448) >> 8));
}

TEST_F(PodShotTest, TheChargePairSwingsAboutItsAimAndTakesThreeHits) {
    ChargeShotAim left{static_cast<i32>(Aim(256, 0)), 48};
    ChargeShotAim right{static_cast<i32>(Aim(256, 0)), -48};
    Tracked a =
        Tracked(theWorld.m_playerShotList.Add(MakeSpawnRecord(100, 240, kChargeShot, &left)));
    Tracked b =
        Tracked(theWorld.m_playerShotList.Add(MakeSpawnRecord(100, 240, kChargeShot, &right)));
    // The blocks are copied at set-up.
    left.sway = 0;
    EXPECT_EQ(a->m_life, 3);
    EXPECT_EQ(a->m_work[5], 48);
    for (i32 t = 1; t <= 20; ++t) {
        Step();
        const i32 along = ((224 - 48) * t) >> 4;
        i32 side = (SinTenths(90 * t) * 48 + 127) >> 8;
        side += side >> 1;
        EXPECT_EQ(a->m_x, 100 + ((256 * along) >> 8)) << t;
        EXPECT_EQ(a->m_y, 240 + ((256 * side) >> 8)) << t;
        EXPECT_EQ(b->m_x, a->m_x) << t;
        EXPECT_LE(b->m_y, 240) << t;
    }
    EXPECT_EQ(SpawnsOf(kEffectRing).size(), 40u);
    // A plain number carries no direction: the shot ends on its first update.
    Tracked plain = Tracked(AddShot(100, 240, kChargeShot, Aim(256, 0)));
    Step();
    EXPECT_FALSE(Alive(plain));
}

TEST_F(PodShotTest, TheFinalWaveSwellsAndAddsByItsPhase) {
    for (const u32 phase : {0u, 1u, 2u, 3u}) {
        SetUp();
        Tracked s = Tracked(AddShot(0, 240, kFinalWave, phase));
        EXPECT_EQ(s->m_size, 64);
        EXPECT_EQ(s->m_life, -1);
        std::vector<i32> offsets;
        int steps = 0;
        while (Alive(s)) {
            Step();
            ++steps;
        }
        // x runs 16, 32, ..., 672; it ends on reaching 664.
        EXPECT_EQ(steps, 42) << phase;
        const std::vector<PlayerSpawn> overlays = SpawnsOf(kOverlaySparkFrames);
        ASSERT_EQ(overlays.size(), 42u) << phase;
        const i32 cosine = CosTenths(static_cast<i32>(phase & 7) * 225);
        for (size_t k = 0; k < overlays.size(); ++k) {
            const i32 f = k < 8 ? 2 * static_cast<i32>(k + 1) : 16;
            const i32 d = (cosine * f + 63) >> 7;
            EXPECT_EQ(overlays[k].x, 16 * static_cast<i32>(k + 1)) << phase;
            EXPECT_EQ(overlays[k].y, 240 - d) << phase << " " << k;
        }
        const std::vector<PlayerSpawn> effects = SpawnsOf(kEffectShotSpark);
        EXPECT_EQ(effects.size(), phase % 2 == 1 ? 42u : 0u) << phase;
        if (!effects.empty()) {
            EXPECT_EQ(effects[7].y, 240 + ((cosine * 16 + 63) >> 7));
        }
    }
}

}  // namespace
