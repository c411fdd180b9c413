// The chains: set-ups, the links' step queue, the look rule, the heads and
// seeds, and the ends of owners and front pieces.
#include "enemies/shot_family33.h"

#include <gtest/gtest.h>

#include <vector>

#include "enemies/enemy_shot_list.h"
#include "engine/app/game_world.h"
#include "engine/base/wrap.h"
#include "tests/support/enemy_fixture.h"
#include "tests/support/spawn_log.h"
#include "world/effects/effect_family41.h"

namespace {

using ChainTest = EnemyTest;

CEnemyShot* Piece(const CGameObject* owner, i32 y, TypeId kind, u32 param) {
    return theWorld.m_enemyShotList.Add(
        MakeSpawnRecord(static_cast<i32>(owner->Handle()), y, kind, param));
}

TEST_F(ChainTest, SetUpsByKind) {
    CEnemy* owner = AddKeptEnemy(320, 240);
    struct Case {
        TypeId kind;
        i32 size;
        u8 hittable;
        u8 visible;
    };
    const Case table[] = {
        {kChainLink, 12, 1, 1},     {kChainWavingHead, 8, 1, 0}, {kChainSeekingHead, 8, 1, 1},
        {kChainLinkLate, 12, 1, 1}, {kChainLinkLate2, 12, 1, 1}, {kChainDivingHead, 12, 1, 1},
        {kChainSpiral, 12, 1, 1},   {kChainFlower, 12, 0, 0},    {kChainRing, 1, 0, 0},
    };
    for (const Case& c : table) {
        CEnemyShot* p = Piece(owner, PackHalves(200, 100), c.kind, 0);
        EXPECT_EQ(p->m_size, c.size) << std::hex << c.kind;
        EXPECT_EQ(p->m_hittable, c.hittable) << std::hex << c.kind;
        EXPECT_EQ(p->m_sprite->visible, c.visible) << std::hex << c.kind;
        EXPECT_EQ(p->m_life, -1) << std::hex << c.kind;
        EXPECT_EQ(p->m_work[0], static_cast<i32>(owner->Handle())) << std::hex << c.kind;
        EXPECT_EQ(p->m_sprite->src, RECT{}) << std::hex << c.kind;
        EXPECT_EQ(p->m_sprite->slot, 2);
    }
    // A link stands at its packed position.
    CEnemyShot* link = Piece(owner, PackHalves(200, -30), kChainLink, 0);
    EXPECT_EQ(link->m_x, 200);
    EXPECT_EQ(link->m_y, -30);
    // Other kinds of the group have no set-up.
    CEnemyShot* none = Piece(owner, 0, 0x3300002a, 0);
    RunFrames(1);
    EXPECT_EQ(none->m_alive, 0);
}

TEST_F(ChainTest, GrowingShotAcceleratesAndGrowsEveryThirdFrameUpTo48) {
    const POINT v{256, 0};
    CEnemyShot* g = theWorld.m_enemyShotList.Add(MakeSpawnRecord(100, 200, kChainGrowingShot, &v));
    EXPECT_EQ(g->m_life, 256);
    EXPECT_EQ(g->m_sprite->src, (RECT{144, 0, 159, 15}));
    RunFrames(1);
    EXPECT_EQ(g->m_x, 101);
    EXPECT_EQ(g->m_work[0], 256 + 4);  // (256 + 32) >> 6
    RunFrames(2);
    EXPECT_EQ(g->m_size, 16);
    EXPECT_EQ(g->m_sprite->src, (RECT{144, 16, 175, 47}));
    RunFrames(12);
    EXPECT_EQ(g->m_size, 48);
    RunFrames(3);
    EXPECT_EQ(g->m_size, 48);
}

// The front piece: a kept enemy the test moves by hand.
struct QueueCase {
    TypeId kind;
    int behind;
};

TEST_F(ChainTest, ALinkRepeatsItsFrontsPathThreeOrFourFramesLateAndStopsWithIt) {
    for (const QueueCase c :
         {QueueCase{kChainLink, 3}, QueueCase{kChainLinkLate, 4}, QueueCase{kChainLinkLate2, 4}}) {
        MakeFreshWorld();
        SetUp();
        CEnemy* owner = AddKeptEnemy(100, 100);
        CEnemy* front = AddKeptEnemy(200, 200);
        CEnemyShot* link = Piece(owner, PackHalves(200, 200), c.kind, front->Handle());
        RunFrames(5);  // the front stands: nothing moves
        EXPECT_EQ(link->m_x, 200);
        std::vector<i32> xs;
        std::vector<i32> fronts;
        for (int f = 1; f <= 8; ++f) {
            front->m_x += 10;
            front->m_y += f;  // the y steps differ frame by frame
            fronts.push_back(front->m_x);
            RunFrames(1);
            xs.push_back(link->m_x);
            if (f > c.behind) {
                EXPECT_EQ(link->m_x, fronts[f - 1 - c.behind]) << c.behind << " frame " << f;
            } else {
                EXPECT_EQ(link->m_x, 200) << c.behind << " frame " << f;
            }
        }
        // y follows the same steps: after frame 8 it stands where the front stood.
        const i32 behindY = 200 + (8 - c.behind) * (8 - c.behind + 1) / 2;
        EXPECT_EQ(link->m_y, behindY) << c.behind;
        const i32 x = link->m_x;
        RunFrames(10);  // the front stands again: the link is frozen
        EXPECT_EQ(link->m_x, x);
        EXPECT_EQ(link->m_y, behindY);
    }
}

TEST_F(ChainTest, ALinkClampsItsStepToASignedByte) {
    CEnemy* owner = AddKeptEnemy(100, 100);
    CEnemy* front = AddKeptEnemy(500, 100);
    CEnemyShot* link = Piece(owner, PackHalves(200, 100), kChainLink, front->Handle());
    front->m_x += 1;
    RunFrames(1);
    EXPECT_EQ(LowHalf(link->m_work[5]), 327);  // the base point moved 127
    for (int f = 0; f < 3; ++f) {
        front->m_x += 1;
        RunFrames(1);
    }
    EXPECT_EQ(link->m_x, 327);
}

struct LookCase {
    const char* what;
    i32 dx, dy;
    i32 column;  // 0: drawn off the field
    i32 row;
};

TEST_F(ChainTest, LookRuleColumnsByDistanceAndRowsByDirection) {
    const LookCase table[] = {
        {"closer than 32 pixels", 20, 0, 0, 0},
        {"40 to the right", 40, 0, 368, 0},
        {"70", 70, 0, 336, 0},
        {"100", 100, 0, 304, 0},
        {"130", 130, 0, 272, 0},
        {"160", 160, 0, 240, 0},
        {"below", 0, 200, 240, 96},
        {"left", -200, 0, 240, 224},
        {"above", 0, -200, 240, 320},
        {"just short of a full turn", 200, -3, 240, 416},
    };
    CEnemy* owner = AddKeptEnemy(320, 240);
    for (const LookCase& c : table) {
        CEnemyShot* p = Piece(owner, PackHalves(320 + c.dx, 240 + c.dy), kChainLink, 0);
        SetChainLinkLook(*p, *owner);
        if (c.column == 0) {
            EXPECT_EQ(p->m_sprite->destX, 800) << c.what;
            EXPECT_EQ(p->m_sprite->src, RECT{}) << c.what;
            // Drawn off the field, it still collides.
            EXPECT_TRUE(p->HitTest(p->m_x, p->m_y, 16)) << c.what;
            continue;
        }
        EXPECT_EQ(p->m_sprite->src, (RECT{c.column, c.row, c.column + 31, c.row + 31})) << c.what;
        EXPECT_EQ(p->m_sprite->destX, 320 + c.dx - 16) << c.what;
        EXPECT_EQ(p->m_sprite->destY, 240 + c.dy - 16) << c.what;
    }
    // Once in column 240 a piece stays there, close or not.
    CEnemyShot* p = Piece(owner, PackHalves(480, 240), kChainLink, 0);
    SetChainLinkLook(*p, *owner);
    p->m_x = 330;
    SetChainLinkLook(*p, *owner);
    EXPECT_EQ(p->m_sprite->src.left, 240);
    EXPECT_EQ(p->m_sprite->destX, 314);
    // A hidden piece keeps its look.
    p->m_sprite->visible = 0;
    p->m_x = 400;
    SetChainLinkLook(*p, *owner);
    EXPECT_EQ(p->m_sprite->destX, 314);
}

TEST_F(ChainTest, ALinkWhoseOwnerOrFrontIsGoneFallsAsAWreckOnlyOnTheField) {
    struct Case {
        const char* what;
        i32 x;  // of the link, its owner at (320, 240)
        bool ownerGone;
        bool wreck;
    };
    const Case table[] = {
        {"owner gone, link on the field", 400, true, true},
        {"front gone, link on the field", 400, false, true},
        {"owner gone, link drawn off the field", 330, true, false},
    };
    for (const Case& c : table) {
        MakeFreshWorld();
        SetUp();
        CEnemy* owner = AddKeptEnemy(320, 240);
        CEnemy* front = AddKeptEnemy(c.x, 240);
        CEnemyShot* link = Piece(owner, PackHalves(c.x, 240), kChainLink, front->Handle());
        RunFrames(1);                                // the look rule places it
        (c.ownerGone ? owner : front)->m_alive = 0;  // ended, not yet freed
        ScopedSpawnLog log;
        const u64 before = Draws();
        theWorld.m_enemyShotList.Update();
        EXPECT_EQ(link->m_alive, 0) << c.what;
        EXPECT_EQ(Draws() - before, c.wreck ? 1u : 0u) << c.what;
        ASSERT_EQ(log.Entries().size(), c.wreck ? 1u : 0u) << c.what;
        if (!c.wreck) continue;
        EXPECT_EQ(log.Entries()[0].typeId, kEffectFallingWreck);
        EXPECT_GE(log.Entries()[0].x, 4);
        EXPECT_LE(log.Entries()[0].x, 7);
        EXPECT_EQ(log.Entries()[0].y, kWreckSilent);
        EXPECT_EQ(log.Entries()[0].param, link->Handle());
    }
}

TEST_F(ChainTest, ALinkWhoseFrontWasFreedEnds) {
    CEnemy* owner = AddKeptEnemy(320, 240);
    CEnemy* front = AddKeptEnemy(400, 240);
    CEnemyShot* link = Piece(owner, PackHalves(400, 240), kChainLink, front->Handle());
    front->m_alive = 0;  // freed by the enemy list before the link runs
    RunFrames(1);
    EXPECT_EQ(link->m_alive, 0);
    // A plain number as front: gone as well.
    CEnemyShot* numbered = Piece(owner, PackHalves(400, 240), kChainLink, 12);
    RunFrames(1);
    EXPECT_EQ(numbered->m_alive, 0);
}

TEST_F(ChainTest, WavingHeadAddsItsLinksOnItsFirstFrameAndCutsItsStepsTo16Bits) {
    CEnemy* owner = AddKeptEnemy(100, 100);
    CEnemyShot* head =
        Piece(owner, PackHalves(320 * 16, 240 * 16), kChainWavingHead, WavingHeadParam(0, 16, 2));
    EXPECT_EQ(head->m_work[4], 128);  // the margin: 64 for each link beyond the first
    RunFrames(1);
    const auto links = ShotAddsOf(kChainLink);
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0].param, head->Handle());
    for (const ShotAdd& l : links) EXPECT_EQ(l.y, PackHalves(320, 240));
    EXPECT_EQ(links[0].x, static_cast<i32>(owner->Handle()));
    // Heading 0, speed 16: 16 x 255 / 16 a frame.
    EXPECT_EQ(head->m_x, (320 * 16 + 255) >> 4);
    EXPECT_EQ(head->m_y, 240);
    RunFrames(1);
    EXPECT_EQ(ShotAddsOf(kChainLink).size(), 3u);  // only on the first frame

    // Speed 200: 200 x 255 = 51000 cut to 16 bits is negative; the head goes left.
    CEnemyShot* fast =
        Piece(owner, PackHalves(320 * 16, 240 * 16), kChainWavingHead, WavingHeadParam(0, 200, 0));
    RunFrames(1);
    EXPECT_EQ(fast->m_x, (320 * 16 + ((51000 - 65536) >> 4)) >> 4);
}

TEST_F(ChainTest, WhileSuppressedAHeadGetsNoLinksAndFliesAlone) {
    CEnemy* owner = AddKeptEnemy(100, 100);
    CEnemyShot* head =
        Piece(owner, PackHalves(320 * 16, 240 * 16), kChainWavingHead, WavingHeadParam(0, 16, 2));
    theWorld.m_shotsSuppressed = 1;
    RunFrames(1);
    EXPECT_EQ(ShotAddsOf(kChainLink).size(), 3u);
    for (const ShotAdd& l : ShotAddsOf(kChainLink)) EXPECT_TRUE(l.refused);
    EXPECT_TRUE(LivingOf(theWorld.m_enemyShotList, kChainLink).empty());
    RunFrames(5);
    EXPECT_EQ(head->m_alive, 1);
    EXPECT_GT(head->m_x, 320 + 5 * 15);
    // And a new head is refused itself.
    EXPECT_EQ(Piece(owner, 0, kChainSpiral, 0), nullptr);
}

TEST_F(ChainTest, SeekingHeadTurnsTowardItsTargetThenItsFinalHeading) {
    CEnemy* owner = AddKeptEnemy(320, 240);
    owner->m_work[1] = PackHalves(320 * 16, 240 * 16);
    // Target 100 pixels to the right; final heading 900 (down); speed 64 (4 pixels a frame).
    CEnemyShot* head = Piece(owner, PackHalves(420 * 16, 240 * 16), kChainSeekingHead,
                             static_cast<u32>(PackHalves(900, 64)));
    RunFrames(1);
    EXPECT_EQ(ShotAddsOf(kChainLink).size(), 3u);
    EXPECT_EQ(ShotAddsOf(kChainLink)[0].y, PackHalves(320, 240));
    EXPECT_EQ(head->m_work[5], 1);
    // From heading 450 toward 0 by at most 70 tenths a frame.
    EXPECT_EQ(head->m_work[4], 380);
    int frames = 1;
    while (head->m_work[5] == 1 && frames < 200) {
        RunFrames(1);
        ++frames;
    }
    EXPECT_EQ(head->m_work[5], 2);
    EXPECT_LT(frames, 60);
    // At most 300 tenths a frame toward 900; the last turn below 300 is taken whole.
    for (int f = 0; f < 10 && head->m_work[5] == 2; ++f) RunFrames(1);
    EXPECT_EQ(head->m_work[5], 3);
    EXPECT_EQ(head->m_work[4], 900);
}

TEST_F(ChainTest, ASeekingHeadThatNeverReachesItsTargetNeverLeaves) {
    CEnemy* owner = AddKeptEnemy(320, 240);
    owner->m_work[1] = PackHalves(320 * 16, 240 * 16);
    // A target 2000 pixels off, a speed of one pixel a frame.
    CEnemyShot* head = Piece(owner, PackHalves(32000, 32000), kChainSeekingHead,
                             static_cast<u32>(PackHalves(900, 16)));
    RunFrames(600);
    EXPECT_EQ(head->m_alive, 1);
    EXPECT_EQ(head->m_work[5], 1);
}

TEST_F(ChainTest, DivingHeadFallsThenHomesThenFliesStraight) {
    CEnemy* owner = AddKeptEnemy(320, 100);
    owner->m_work[1] = PackHalves(320 * 16, 100 * 16);
    CEnemyShot* head = Piece(owner, 0, kChainDivingHead, 4);
    RunFrames(1);
    const auto links = ShotAddsOf(kChainLinkLate);
    ASSERT_EQ(links.size(), 5u);
    EXPECT_EQ(links[0].y, PackHalves(320, 100));
    EXPECT_EQ(head->m_y, 107);
    RunFrames(9);
    EXPECT_EQ(head->m_x, 320);
    EXPECT_EQ(head->m_y, 170);
    // No links for a count below 0.
    CEnemyShot* bare = Piece(owner, 0, kChainDivingHead, static_cast<u32>(-3));
    ClearShotAdds();
    RunFrames(1);
    EXPECT_TRUE(ShotAddsOf(kChainLinkLate).empty());
    EXPECT_EQ(bare->m_alive, 1);
}

TEST_F(ChainTest, SpiralSeedMakes305PiecesAndNeverPlacesItself) {
    CEnemy* owner = AddKeptEnemy(320, 240);
    CEnemyShot* seed = Piece(owner, 0, kChainSpiral, 0);
    const i32 handle = static_cast<i32>(owner->Handle());
    int frames = 0;
    while (seed->m_alive != 0 && frames < 1000) {
        RunFrames(1);
        ++frames;
        EXPECT_EQ(seed->m_x, handle);
        EXPECT_EQ(seed->m_y, 0);
    }
    EXPECT_EQ(frames, 305);
    EXPECT_EQ(ShotAddsOf(kChainSpiral).size(), 1u + 305u);
    // The outer, later pieces go first: the last piece lives 203 frames, the first 811.
    const auto pieces = LivingOf(theWorld.m_enemyShotList, kChainSpiral);
    EXPECT_EQ(pieces.size(), 305u);
    // Each piece is placed about its owner.
    for (const CGameObject* p : pieces) {
        EXPECT_LT(std::abs(p->m_x - 320) + std::abs(p->m_y - 240), 1300);
    }
}

TEST_F(ChainTest, SpiralPieceRadiusAndMirror) {
    CEnemy* owner = AddKeptEnemy(320, 240);
    // Radius factor 9600: the offset is the sine and cosine themselves.
    CEnemyShot* up = Piece(owner, 9600, kChainSpiral, 5);
    CEnemyShot* mirrored = Piece(owner, 9600, kChainSpiral, static_cast<u32>(-5));
    up->m_work[4] = -12;  // the next step turns it to angle 0
    mirrored->m_work[4] = -12;
    RunFrames(1);
    EXPECT_EQ(up->m_x, 320 + 255);
    EXPECT_EQ(up->m_y, 240);
    RunFrames(1);  // angle 12
    EXPECT_GT(up->m_y, 240);
    EXPECT_EQ(mirrored->m_y - 240, -(up->m_y - 240));
    EXPECT_EQ(mirrored->m_x, up->m_x);
    RunFrames(3);
    EXPECT_EQ(up->m_alive, 1);  // a countdown of 5: five frames
    RunFrames(1);
    EXPECT_EQ(up->m_alive, 0);
}

TEST_F(ChainTest, FlowerGrowsFourArmsOfTenAroundItsRoot) {
    CEnemy* owner = AddKeptEnemy(400, 200);
    Piece(owner, 0, kChainFlower, 0);
    RunFrames(46);
    EXPECT_EQ(LivingOf(theWorld.m_enemyShotList, kChainFlower).size(), 41u);
    RunFrames(60);  // age 106: the root rests 20 pixels below and right of the owner
    const CGameObject* root = LivingOf(theWorld.m_enemyShotList, kChainFlower)[0];
    EXPECT_EQ(root->m_x, 420);
    EXPECT_EQ(root->m_y, 220);
    EXPECT_EQ(root->m_sprite->visible, 0);
    int shown = 0;
    for (const CGameObject* p : LivingOf(theWorld.m_enemyShotList, kChainFlower)) {
        shown += p->m_sprite->visible;
        EXPECT_EQ(p->m_hittable, p->m_sprite->visible);
    }
    EXPECT_GT(shown, 0);
}

TEST_F(ChainTest, RingOf91PiecesLives155Frames) {
    CEnemy* owner = AddKeptEnemy(320, 240);
    CEnemyShot* first = Piece(owner, PackHalves(320, 240), kChainRing, 0);
    RunFrames(1);
    EXPECT_EQ(LivingOf(theWorld.m_enemyShotList, kChainRing).size(), 91u);
    // Index 0 sits at angle 0, the radius 411 out from the centre.
    EXPECT_EQ(first->m_x, 320 + ((255 * 411) >> 8));
    EXPECT_EQ(first->m_y, 240);
    RunFrames(153);
    EXPECT_EQ(first->m_alive, 1);
    RunFrames(1);
    EXPECT_EQ(first->m_alive, 0);
}

TEST_F(ChainTest, EveryPieceEndsWithItsOwner) {
    CEnemy* owner = AddKeptEnemy(320, 240);
    owner->m_work[1] = PackHalves(320 * 16, 240 * 16);
    Piece(owner, 0, kChainSpiral, 0);
    Piece(owner, PackHalves(320 * 16, 240 * 16), kChainWavingHead, WavingHeadParam(0, 16, 4));
    Piece(owner, 0, kChainDivingHead, 3);
    Piece(owner, 0, kChainFlower, 0);
    Piece(owner, PackHalves(320, 240), kChainRing, 0);
    RunFrames(20);
    EXPECT_GT(theWorld.m_enemyShotList.Count(), 100);
    owner->m_alive = 0;
    RunFrames(1);
    for (const CGameObject* o = theWorld.m_enemyShotList.Head(); o != nullptr; o = o->m_next) {
        EXPECT_EQ(o->m_alive, 0) << std::hex << o->m_typeId;
    }
    RunFrames(1);
    EXPECT_EQ(theWorld.m_enemyShotList.Count(), 0);
}

}  // namespace
