// The stage-2 enemies: set-up, timelines, destruction, the chains, the flame
// arc and the wagon train.
#include "enemies/stage2/enemy_family24.h"

#include <gtest/gtest.h>

#include <vector>

#include "enemies/collision_judge.h"
#include "enemies/enemy_list.h"
#include "enemies/shot_family31.h"
#include "engine/app/game_world.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/tasks/stage_controllers.h"
#include "tests/support/enemy_fixture.h"
#include "tests/support/spawn_log.h"
#include "world/effects/effect_family44.h"
#include "world/objects/object_handles.h"
#include "world/objects/world_digest.h"

namespace {

using Family24Test = EnemyTest;

// Level at which every roll fires, and at which none does.
constexpr i32 kAlwaysFires = 2000;
constexpr i32 kNeverFires = -3000;

std::vector<SpawnEntry> EntriesIn(const ScopedSpawnLog& log, u8 list) {
    std::vector<SpawnEntry> found;
    for (const SpawnEntry& e : log.Entries()) {
        if (e.list == list) found.push_back(e);
    }
    return found;
}

TEST_F(Family24Test, SetUpOfEveryKind) {
    struct Case {
        TypeId kind;
        u32 param;
        i32 size, life, shotValue;
        u8 hittable;
        RECT src;
        i32 work[6];
        u64 draws;
    };
    constexpr i32 x = 400;
    constexpr i32 y = 200;
    const Case cases[] = {
        {0x24000001, 1, 24, 1, 512, 1, {0, 0, 47, 47}, {y * 8, -32, 1, 48, 1, 0}, 0},
        {0x24000002, 1, 24, 20, 640, 1, {0, 48, 47, 95}, {y * 16, 64, -1, 48, 1, 0}, 0},
        {0x24000003, 0, 24, -1, 0, 1, {0, 96, 47, 143}, {0, -32, 0, 0, 0, 0}, 0},
        {0x24000004, 0, 24, 60, 704, 1, {288, 144, 335, 191}, {0, y * 8, -16, 0, 0, 0}, 0},
        {0x24000005,
         1,
         24,
         30,
         576,
         1,
         {336, 0, 383, 47},
         {1, PackHalves(x, y), PackHalves(18, 36), 0, 0, 0},
         0},
        {0x24000006,
         0,
         24,
         50,
         -640,
         1,
         {336, 48, 383, 95},
         {0, PackHalves(x, y), PackHalves(18, 36), 0, 0, 0},
         0},
        {0x24000007, 0, 24, 10, 0, 1, {336, 96, 383, 143}, {}, 0},
        {0x24000008, 0, 24, 160, 0, 1, {336, 144, 383, 191}, {}, 0},
        {0x24000009, 3, 24, 15, 0, 0, {0, 192, 47, 239}, {0, 3, 0, 0, 0, 0}, 0},
        {0x24000009, 0, 24, 15, 0, 1, {0, 192, 47, 239}, {}, 0},
        {0x2400000a, 1, 24, 240, 704, 1, {48, 192, 95, 239}, {0, -20, 1, 0, 0, 0}, 0},
        {0x2400000b, 0, 24, 320, -512, 1, {96, 192, 143, 239}, {8, 0, 0, 0, 0, 0}, 0},
        {0x2400000c, 2, 24, 10, 0, 0, {144, 192, 191, 239}, {8, 40, 2, 0, 0, 0}, 0},
        {0x2400000d, 0, 24, 1, 640, 1, {192, 192, 239, 239}, {x - 600, -8, 0, 0, 0, 0}, 0},
        {0x2400000e,
         static_cast<u32>(PackHalves(-3, 2)),
         24,
         30,
         0,
         1,
         {240, 192, 287, 239},
         {0, -3, 2, 0, 0, 0},
         0},
        {0x2400000f, 0, 24, 60, 1920, 1, {288, 192, 335, 239}, {32, x * 8, y * 8, -48, 48, 0}, 0},
        {0x24000010, 0, 24, 1, 576, 1, {384, 192, 431, 239}, {32, x * 16, y * 16, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        const u64 before = Draws();
        const CEnemy* e = AddEnemy(x, y, c.kind, c.param);
        ASSERT_NE(e, nullptr);
        SCOPED_TRACE(testing::Message() << std::hex << c.kind << " param " << c.param);
        EXPECT_EQ(e->m_size, c.size);
        EXPECT_EQ(e->m_life, c.life);
        EXPECT_EQ(e->m_shotValue, c.shotValue);
        EXPECT_EQ(e->m_hittable, c.hittable);
        EXPECT_EQ(e->m_sprite->src, c.src);
        EXPECT_EQ(e->m_sprite->destX, x - c.size);
        EXPECT_EQ(e->m_sprite->destY, y - c.size);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(e->m_work[i], c.work[i]) << "word " << i;
        EXPECT_EQ(Draws() - before, c.draws);
        EXPECT_NE(e->m_update, &CGameObject::EndAtOnce);
    }

    // The wagon copies its record and draws its wobble phase.
    const CEnemy* leader = AddKeptEnemy(0, 0);
    const CEnemy* controller = AddKeptEnemy(0, 0);
    WagonLink link{leader->Handle(), controller->Handle()};
    const i32 phase = PeekDraws(1)[0] % 40;
    const u64 before = Draws();
    const CEnemy* w = theWorld.m_enemyList.Add(MakeSpawnRecord(x, y, kEnemyWagon, &link));
    link = WagonLink{};
    EXPECT_EQ(Draws() - before, 1u);
    EXPECT_EQ(w->m_size, 48);
    EXPECT_EQ(w->m_life, 120);
    EXPECT_EQ(w->m_shotValue, 576);
    EXPECT_EQ(w->m_sprite->src, (RECT{384, 0, 479, 95}));
    EXPECT_EQ(w->m_sprite->destX, x - 48);
    EXPECT_EQ(w->m_work[wagon::kLeader], static_cast<i32>(leader->Handle()));
    EXPECT_EQ(w->m_work[wagon::kController], static_cast<i32>(controller->Handle()));
    EXPECT_EQ(w->m_work[wagon::kWobble], phase);
    // A plain number reads as no leader and no controller.
    const CEnemy* plain = AddEnemy(x, y, kEnemyWagon, 12345);
    EXPECT_EQ(plain->m_work[wagon::kLeader], 0);
    EXPECT_EQ(plain->m_work[wagon::kController], 0);
}

TEST_F(Family24Test, OtherIdsOfTheFamilyGetNoRoutine) {
    ExpectNoRoutine({0x24000000u, 0x24000012u, 0x240000ffu, 0x24000101u, 0x34000001u});
}

struct Timeline {
    TypeId kind;
    u32 param;
    i32 x, y;
    i32 level;
    // Frames (from 1) on which bullets are posted, and how many on each.
    std::vector<std::pair<int, int>> fire;
    // The frame whose update ends it; 0: still there after `frames`.
    int end;
    int frames;
};

TEST_F(Family24Test, TimelinesOfTheSmallKinds) {
    const Timeline cases[] = {
        // Swinging flier: one of the two zero crossings, by param.
        {0x24000001, 1, 664, 240, kAlwaysFires, {{32, 1}, {160, 1}, {288, 1}}, 345, 400},
        {0x24000001, static_cast<u32>(-1), 664, 240, kAlwaysFires, {{96, 1}, {224, 1}}, 345, 400},
        {0x24000001, 0, 664, 240, kAlwaysFires, {}, 345, 400},
        {0x24000002,
         1,
         664,
         240,
         kAlwaysFires,
         {{64, 1}, {128, 1}, {192, 1}, {256, 1}, {320, 1}},
         345,
         400},
        {0x24000002, 0, 664, 240, kAlwaysFires, {}, 345, 400},
        {0x24000004, 0, 300, 400, kAlwaysFires, {{105, 1}, {145, 1}}, 0, 150},
        // Orbiters: origin x 512, 256 and 0; B four frames in a row at 518..512
        // and at 6..0.
        {0x24000005, 1, 664, 240, kAlwaysFires, {{76, 1}, {204, 1}, {332, 1}}, 0, 340},
        {0x24000005, 0, 664, 240, kAlwaysFires, {}, 0, 340},
        {0x24000006,
         1,
         664,
         240,
         kNeverFires,
         {{73, 1}, {74, 1}, {75, 1}, {76, 1}, {329, 1}, {330, 1}, {331, 1}, {332, 1}},
         336,
         340},
        {0x24000007, 0, 300, 504, kAlwaysFires, {}, 264, 300},
        {0x24000008, 0, 664, 200, kAlwaysFires, {}, 86, 100},
        // Gunship: the mine layer at 100, then a sure shot and a twin.
        {0x2400000a, 0, 664, 200, kAlwaysFires, {{100, 1}}, 360, 400},
        {0x2400000a, 1, 664, 200, kNeverFires, {{100, 1}, {160, 1}, {220, 1}, {280, 1}}, 360, 400},
        {0x2400000a, 1, 664, 200, kAlwaysFires, {{100, 1}, {160, 3}, {220, 3}, {280, 3}}, 360, 400},
        // Hopper: the top of its first hop.
        {0x2400000d, 0, 664, 300, kAlwaysFires, {{100, 1}}, 0, 120},
        {0x2400000f,
         0,
         600,
         400,
         kAlwaysFires,
         {{32, 1}, {33, 1}, {34, 1}, {35, 1}, {36, 1}, {37, 1}, {38, 1}, {39, 1}},
         0,
         40},
        {0x24000010, 0, 600, 100, kAlwaysFires, {{96, 2}, {224, 2}}, 0, 230},
    };
    for (const Timeline& c : cases) {
        MakeFreshWorld();
        SetUp();
        SetShip(100, 240);
        SetLevel(c.level);
        SCOPED_TRACE(testing::Message() << std::hex << c.kind << std::dec << " param "
                                        << static_cast<i32>(c.param) << " level " << c.level);
        CEnemy* e = AddEnemy(c.x, c.y, c.kind, c.param);
        std::vector<std::pair<int, int>> fired;
        int end = 0;
        for (int frame = 1; frame <= c.frames && end == 0; ++frame) {
            ClearShotAdds();
            RunFrames(1);
            // The mines the gunship's layer lays itself are not the gunship's.
            int posted = 0;
            for (const ShotAdd& a : ShotAdds())
                posted += a.typeId == kBulletMine && a.param != 0 ? 0 : 1;
            if (posted != 0) fired.emplace_back(frame, posted);
            if (e->m_alive == 0) end = frame;
        }
        EXPECT_EQ(fired, c.fire);
        EXPECT_EQ(end, c.end);
    }
}

TEST_F(Family24Test, GunshipLaysOneMineFromWhereItStands) {
    AddEnemy(664, 200, kEnemyBrakingGunship, 0);
    RunFrames(99);
    EXPECT_TRUE(ShotAdds().empty());
    RunFrames(1);
    ASSERT_FALSE(ShotAdds().empty());
    EXPECT_EQ(ShotAdds()[0].typeId, kBulletMine);
    EXPECT_EQ(ShotAdds()[0].x, 474);  // braked from -20 to 0
    EXPECT_EQ(ShotAdds()[0].y, 200);
    EXPECT_EQ(ShotAdds()[0].param, 0u);
}

TEST_F(Family24Test, TurretShotsTurnByOneSixteenthFromTheLeft) {
    SetLevel(0);
    const CEnemy* e = AddEnemy(520, 200, kEnemyTurretShip);
    const u64 before = Draws();
    while (e->m_alive != 0) RunFrames(1);
    EXPECT_EQ(Draws(), before);  // a negative shot value always fires
    // 17 shots between x 384 and 512, 16 between 96 and 156.
    ASSERT_EQ(ShotAdds().size(), 33u);
    EXPECT_EQ(ShotAdds()[0].x, 512);
    EXPECT_LT(ShotAdds()[0].velocity.x, 0);
    EXPECT_EQ(ShotAdds()[0].velocity.y, 0);
    EXPECT_EQ(ShotAdds()[16].x, 384);
    EXPECT_EQ(ShotAdds()[17].x, 156);
    EXPECT_EQ(ShotAdds()[32].x, 96);
    // Every 16th shot points left again; the eighth after it right.
    EXPECT_EQ(ShotAdds()[16].velocity, ShotAdds()[0].velocity);
    EXPECT_GT(ShotAdds()[8].velocity.x, 0);
    EXPECT_EQ(ShotAdds()[8].velocity.y, 0);
    EXPECT_LT(ShotAdds()[4].velocity.y, 0);  // a quarter turn on: up the field
}

TEST_F(Family24Test, DestroyedKindsEndInTheirNextUpdateWithoutActing) {
    struct Case {
        TypeId kind;
        u32 param;
        i32 x, y;
        int before;  // frames before the destruction
    };
    // Each is destroyed on a frame on which it would otherwise act.
    const Case cases[] = {
        {0x24000001, 1, 664, 240, 31},
        {0x24000002, 1, 664, 240, 63},
        {0x24000003, 0, 664, 240, 3},
        {0x24000003, 1, 300, 240, 3},
        {0x24000004, 0, 300, 400, 104},
        {0x24000005, 1, 664, 240, 75},
        {0x24000006, 1, 664, 240, 72},
        {0x24000007, 0, 300, 400, 5},
        {0x24000008, 0, 600, 200, 5},
        {0x24000009, 2, 300, -24, 9},
        {0x2400000a, 1, 664, 200, 99},
        {0x2400000b, 0, 514, 200, 1},
        {0x2400000c, 1, 600, 504, 7},
        {0x2400000d, 0, 664, 300, 99},
        {0x2400000e, static_cast<u32>(PackHalves(-3, 2)), 300, 200, 5},
        {0x2400000f, 0, 600, 400, 31},
        {0x24000010, 0, 600, 100, 95},
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        SetUp();
        SetShip(100, 240);
        SetLevel(kAlwaysFires);
        SCOPED_TRACE(testing::Message() << std::hex << c.kind);
        CEnemy* e = AddEnemy(c.x, c.y, c.kind, c.param);
        RunFrames(c.before);
        ASSERT_NE(e->m_alive, 0);
        e->m_life = 0;  // as the judge leaves it
        e->m_hittable = 0;
        const i32 x = e->m_x;
        const i32 y = e->m_y;
        const RECT src = e->m_sprite->src;
        const u64 draws = Draws();
        const i32 enemies = theWorld.m_enemyList.Count();
        ClearShotAdds();
        RunFrames(1);
        EXPECT_EQ(e->m_alive, 0);
        EXPECT_EQ(e->m_x, x);
        EXPECT_EQ(e->m_y, y);
        EXPECT_EQ(e->m_sprite->src, src);
        EXPECT_EQ(Draws(), draws);
        EXPECT_TRUE(ShotAdds().empty());
        EXPECT_EQ(theWorld.m_enemyList.Count(), enemies);
    }
}

TEST_F(Family24Test, FlameHeadLaysOnePiecePerFrameEachLiving56Frames) {
    CEnemy* head = AddEnemy(700, 300, kEnemyFlameArc, 0);
    RunFrames(1);
    std::vector<const CGameObject*> pieces = LivingOf(theWorld.m_enemyList, kEnemyFlameArc);
    ASSERT_EQ(pieces.size(), 2u);
    const CGameObject* first = pieces[1];
    EXPECT_EQ(first->m_x, 688);
    EXPECT_EQ(first->m_y, 268);
    EXPECT_EQ(first->m_work[2], 1);
    // The head's picture stays where it was spawned.
    EXPECT_EQ(head->m_sprite->destX, 676);
    EXPECT_EQ(head->m_sprite->destY, 276);
    RunFrames(1);
    EXPECT_EQ(head->m_x, 676);
    EXPECT_EQ(head->m_y, 237);  // steps -32, then -31
    EXPECT_EQ(head->m_sprite->destX, 676);
    EXPECT_EQ(LivingOf(theWorld.m_enemyList, kEnemyFlameArc).size(), 3u);

    // A piece: six more cells, one every 8 frames, gone on its 56th update;
    // damage cannot take it.
    MakeFreshWorld();
    SetUp();
    CEnemy* piece = AddEnemy(300, 200, kEnemyFlameArc, 1);
    int frame = 0;
    while (piece->m_alive != 0 && frame < 100) {
        piece->m_life = 5;
        RunFrames(1);
        ++frame;
        if (piece->m_alive != 0) {
            EXPECT_EQ(piece->m_life, -1);
            EXPECT_EQ(piece->m_sprite->src.left, 48 * (frame / 8)) << frame;
            EXPECT_EQ(piece->m_x, 300);
        }
    }
    EXPECT_EQ(frame, 56);

    // The head passes x -24 after 61 frames, leaving one piece per frame; a
    // piece runs its first update in the pass that adds it, so those of the
    // last 55 frames are still there.
    MakeFreshWorld();
    SetUp();
    head = AddEnemy(700, 300, kEnemyFlameArc, 0);
    frame = 0;
    while (head->m_alive != 0) {
        RunFrames(1);
        ++frame;
    }
    EXPECT_EQ(frame, 61);
    EXPECT_EQ(LivingOf(theWorld.m_enemyList, kEnemyFlameArc).size(), 55u);
}

TEST_F(Family24Test, FallingChainSpawnsItsLinksTenFramesApart) {
    ScopedSpawnLog log;
    CEnemy* first = AddEnemy(300, -24, kEnemyFallingChain, 3);
    log.Clear();
    std::vector<std::pair<int, SpawnEntry>> links;
    for (int frame = 1; frame <= 40; ++frame) {
        if (frame == 9) {
            EXPECT_EQ(first->m_hittable, 0);
        }
        RunFrames(1);
        if (frame == 10) {
            EXPECT_EQ(first->m_hittable, 1);
        }
        for (const SpawnEntry& s : EntriesIn(log, kListEnemy)) links.emplace_back(frame, s);
        log.Clear();
    }
    ASSERT_EQ(links.size(), 3u);
    // Param 3, 2, 1 spawn at (3 + 2) x 80, (2 + 2) x 80 and (1 + 2) x 80, each
    // on its own tenth update; a new link has its first in the pass that adds it.
    const i32 xs[] = {400, 320, 240};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(links[i].first, 10 + 9 * i);
        EXPECT_EQ(links[i].second.x, xs[i]);
        EXPECT_EQ(links[i].second.y, -24);
        EXPECT_EQ(links[i].second.param, static_cast<u32>(2 - i));
    }
    // The last link is hittable at once and makes none.
    const std::vector<const CGameObject*> chain =
        LivingOf(theWorld.m_enemyList, kEnemyFallingChain);
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(chain[3]->m_hittable, 1);
}

TEST_F(Family24Test, RisingChainDrawsOnlyWhenItHasASuccessor) {
    ScopedSpawnLog log;
    CEnemy* a = AddEnemy(600, 504, kEnemyRisingChain, 1);
    log.Clear();
    RunFrames(7);
    EXPECT_EQ(a->m_hittable, 0);
    EXPECT_TRUE(log.Entries().empty());
    const std::vector<i32> draws = PeekDraws(2);
    const u64 before = Draws();
    RunFrames(1);
    EXPECT_EQ(a->m_hittable, 1);
    EXPECT_EQ(Draws() - before, 2u);
    const std::vector<SpawnEntry> spawned = EntriesIn(log, kListEnemy);
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].y, 504 + draws[0] % 240);  // y drawn first
    EXPECT_EQ(spawned[0].x, 320 + draws[1] % 480);
    EXPECT_EQ(spawned[0].param, 0u);
    // The successor, param 0, spawns nothing and draws nothing.
    log.Clear();
    const u64 later = Draws();
    RunFrames(8);
    EXPECT_TRUE(EntriesIn(log, kListEnemy).empty());
    EXPECT_EQ(Draws(), later);
    // The rise slows to a stop: 19 + 19 + 18 + 18 + ... + 0.
    EXPECT_EQ(a->m_y, 504 - (19 + 19 + 18 + 18 + 17 + 17 + 16 + 16 + 15 + 15 + 14 + 14 + 13 + 13 +
                             12 + 12));
}

TEST_F(Family24Test, BothSwingingFliersAnimateOnlyOnEvenX) {
    CEnemy* odd = AddEnemy(665, 240, kEnemySwingingFlier, 0);
    CEnemy* even = AddEnemy(664, 240, kEnemySwingingFlier, 0);
    const i32 expected[] = {48, 48, 96, 96, 144, 144, 192, 192, 240, 240, 288, 288, 240, 240};
    for (const i32 left : expected) {
        RunFrames(1);
        EXPECT_EQ(odd->m_sprite->src.left, 0);
        EXPECT_EQ(even->m_sprite->src.left, left);
    }
}

TEST_F(Family24Test, PursuerCannotLeaveBeforeItsFrame1280) {
    SetShip(-1000, -1000);  // far off the field: it chases the ship out
    CEnemy* e = AddEnemy(100, 100, kEnemyPursuer);
    int frame = 0;
    while (e->m_alive != 0 && frame < 3000) {
        RunFrames(1);
        ++frame;
        if (frame < 1248) {
            ASSERT_NE(e->m_alive, 0) << frame;
        }
    }
    EXPECT_LT(e->m_x, -23);
    EXPECT_EQ(frame, 1248);  // t = 1280 on its 1248th update
}

// A stand-in for the stage-2 controller: an enemy that stays where it is and
// whose words the wagons share.
struct Train {
    CEnemy* controller = nullptr;
    CEnemy* wagons[4] = {};
};

Train MakeTrain() {
    Train t;
    t.controller = EnemyTest::AddKeptEnemy(0, 0);
    WagonLink link{0, t.controller->Handle()};
    const POINT at[4] = {{688, 432}, {736, 336}, {784, 240}, {832, 144}};
    for (int i = 0; i < 4; ++i) {
        t.wagons[i] =
            theWorld.m_enemyList.Add(MakeSpawnRecord(at[i].x, at[i].y, kEnemyWagon, &link));
        link.leader = t.wagons[i]->Handle();
    }
    return t;
}

TEST_F(Family24Test, TrainClosesUpOverALostWagon) {
    ScopedSpawnLog log;
    Train t = MakeTrain();
    RunFrames(20);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(t.wagons[i]->m_y, 432 - 96 * i);
        EXPECT_EQ(t.wagons[i]->m_x, t.wagons[0]->m_x + 48 * i);
    }
    // The middle wagon is shot down: its fire, drift and follow steps still
    // run, then it ends with three pieces in order and counts one loss.
    log.Clear();
    CEnemy* lost = t.wagons[1];
    lost->m_life = 0;
    RunFrames(1);
    EXPECT_EQ(lost->m_alive, 0);
    const std::vector<SpawnEntry> pieces = EntriesIn(log, kListEffect);
    ASSERT_EQ(pieces.size(), 3u);
    const i32 x = lost->m_x;
    const i32 y = lost->m_y;
    EXPECT_EQ(y, 336);
    const POINT at[3] = {{x, y - 24}, {x - 24, y + 24}, {x + 24, y + 24}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pieces[i].typeId, kEffectFallingPiece);
        EXPECT_EQ(pieces[i].x, at[i].x);
        EXPECT_EQ(pieces[i].y, at[i].y);
        EXPECT_EQ(pieces[i].param, 0u);
    }
    EXPECT_EQ(t.controller->m_work[kWagonsLost], 1);
    // The third follows the first now, in the same pass.
    EXPECT_EQ(t.wagons[2]->m_work[wagon::kLeader], static_cast<i32>(t.wagons[0]->Handle()));
    RunFrames(1);
    EXPECT_EQ(t.wagons[2]->m_y, 336);
    EXPECT_EQ(t.wagons[3]->m_y, 240);
}

TEST_F(Family24Test, TrainSinksTo432OnceItsFirstIsLost) {
    Train t = MakeTrain();
    RunFrames(10);
    t.wagons[0]->m_life = 0;
    RunFrames(1);
    EXPECT_EQ(t.wagons[0]->m_alive, 0);
    EXPECT_EQ(t.wagons[1]->m_work[wagon::kLeader], 0);
    RunFrames(1);
    EXPECT_EQ(t.wagons[1]->m_y, 432);
    EXPECT_EQ(t.wagons[2]->m_y, 336);
    EXPECT_EQ(t.wagons[3]->m_y, 240);
}

TEST_F(Family24Test, WagonsFireOnlyWhileTheControllerSaysSo) {
    SetShip(100, 240);
    SetLevel(kAlwaysFires);
    Train t = MakeTrain();
    RunFrames(200);
    EXPECT_TRUE(ShotAdds().empty());
    t.controller->m_work[kWagonsFire] = 1;
    // Each wagon's clock passes 256 on the same frame.
    std::vector<int> frames;
    for (int frame = 201; frame <= 400; ++frame) {
        ClearShotAdds();
        RunFrames(1);
        if (!ShotAdds().empty()) {
            frames.push_back(frame);
            EXPECT_EQ(ShotAdds().size(), 4u);
        }
    }
    EXPECT_EQ(frames, (std::vector<int>{257, 385}));
}

TEST_F(Family24Test, WagonsEndTheFrameAfterTheirControllerTask) {
    ScopedSpawnLog log;
    CGameObject* task = Spawn(MakeSpawnRecord(0, 0, kTaskStage2Waves, 0));
    ASSERT_NE(task, nullptr);
    RunFrames(1);
    std::vector<const CGameObject*> wagons = LivingOf(theWorld.m_enemyList, kEnemyWagon);
    ASSERT_EQ(wagons.size(), 4u);
    RunFrames(5);
    task->m_update = &CGameObject::EndAtOnce;
    RunFrames(1);
    EXPECT_EQ(task->m_alive, 0);
    for (const CGameObject* w : wagons) EXPECT_NE(w->m_alive, 0);
    log.Clear();
    RunFrames(1);
    for (const CGameObject* w : wagons) EXPECT_EQ(w->m_alive, 0);
    std::vector<SpawnEntry> pieces;
    for (const SpawnEntry& s : EntriesIn(log, kListEffect)) {
        if (s.typeId == kEffectFallingPiece) pieces.push_back(s);
    }
    EXPECT_EQ(pieces.size(), 12u);
}

TEST_F(Family24Test, WagonWithAFreedControllerOrLeaderActsOrphaned) {
    ScopedSpawnLog log;
    SetLevel(kAlwaysFires);
    CEnemy* gone = AddKeptEnemy(0, 0);
    gone->m_work[kWagonsFire] = 1;
    const u32 handle = gone->Handle();
    gone->m_update = &CGameObject::EndAtOnce;
    RunFrames(2);  // ended, then freed
    ASSERT_EQ(ResolveObject(handle), nullptr);
    CEnemy* controller = AddKeptEnemy(0, 0);
    // Freed controller: it ends at once with its pieces and counts nowhere.
    WagonLink link{0, handle};
    CEnemy* a = theWorld.m_enemyList.Add(MakeSpawnRecord(400, 432, kEnemyWagon, &link));
    // Freed leader: it sinks as a first wagon.
    link = WagonLink{handle, controller->Handle()};
    CEnemy* b = theWorld.m_enemyList.Add(MakeSpawnRecord(500, 100, kEnemyWagon, &link));
    log.Clear();
    RunFrames(1);
    EXPECT_EQ(a->m_alive, 0);
    EXPECT_TRUE(ShotAdds().empty());
    EXPECT_EQ(EntriesIn(log, kListEffect).size(), 3u);
    EXPECT_NE(b->m_alive, 0);
    EXPECT_EQ(b->m_y, 432);
    EXPECT_EQ(controller->m_work[kWagonsLost], 0);
}

TEST_F(Family24Test, WagonLeftOfMinus48EndsWithoutPieces) {
    ScopedSpawnLog log;
    CEnemy* controller = AddKeptEnemy(0, 0);
    WagonLink link{0, controller->Handle()};
    CEnemy* w = theWorld.m_enemyList.Add(MakeSpawnRecord(-47, 432, kEnemyWagon, &link));
    log.Clear();
    RunFrames(1);
    EXPECT_NE(w->m_alive, 0);  // clock 0 is even: no drift yet
    RunFrames(1);
    EXPECT_EQ(w->m_x, -48);
    EXPECT_NE(w->m_alive, 0);
    RunFrames(2);
    EXPECT_EQ(w->m_alive, 0);
    EXPECT_TRUE(EntriesIn(log, kListEffect).empty());
    EXPECT_EQ(controller->m_work[kWagonsLost], 1);
}

TEST_F(Family24Test, EveryKindInOneSceneRunsTheSameTwice) {
    auto run = []() {
        MakeFreshWorld();
        SetShip(200, 240);
        SetLevel(600);
        std::vector<u64> digests;
        for (int frame = 0; frame < 3000; ++frame) {
            if (frame % 300 == 0) {
                for (TypeId k = 0x24000001; k <= 0x24000010; ++k) {
                    AddEnemy(600 - static_cast<i32>(k & 0xff) * 8,
                             100 + static_cast<i32>(k & 0xff) * 16, k,
                             k == kEnemyDrifter ? static_cast<u32>(PackHalves(-2, 1)) : 1);
                }
                Spawn(MakeSpawnRecord(0, 0, kTaskStage2Waves, 0));
            }
            RunFrames(1);
            digests.push_back(WorldDigest());
        }
        return digests;
    };
    const std::vector<u64> first = run();
    const std::vector<u64> second = run();
    EXPECT_EQ(first, second);
}

// Whole runs to the exit: the frame whose update ends the kind and where it
// stands then, with the frames it fires on (ship at (100, 240)).
TEST_F(Family24Test, ExitsOfTheSmallKinds) {
    struct Case {
        TypeId kind;
        u32 param;
        i32 x, y;
        std::vector<std::pair<int, int>> fire;
        int end;
        i32 endX, endY;
    };
    const Case cases[] = {
        // Turns right at 105 and climbs off the top.
        {0x24000004, 0, 300, 400, {{105, 1}, {145, 1}}, 168, 546, -31},
        // Its origin runs out past x 0; the body swings on below.
        {0x24000005, 1, 664, 240, {{76, 1}, {204, 1}, {332, 1}}, 344, -33, 402},
        // Four hops to the right, firing at the top of each.
        {0x2400000d, 0, 664, 300, {{100, 1}, {186, 1}, {272, 1}, {358, 1}}, 373, 672, 120},
        {0x2400000f,
         0,
         600,
         400,
         {{32, 1},
          {33, 1},
          {34, 1},
          {35, 1},
          {36, 1},
          {37, 1},
          {38, 1},
          {39, 1},
          {96, 1},
          {97, 1},
          {98, 1},
          {99, 1},
          {100, 1},
          {101, 1},
          {102, 1},
          {103, 1}},
         148,
         -28,
         -29},
        // The volleys of 480, 736 and 1120 find it standing on the ship:
        // aims of (0, 0) post nothing.
        {0x24000010,
         0,
         600,
         100,
         {{96, 2}, {224, 2}, {352, 2}, {608, 2}, {864, 2}, {992, 2}, {1248, 2}},
         1310,
         -27,
         238},
        // The drifter: off the left edge first.
        {0x2400000e, static_cast<u32>(PackHalves(-3, 2)), 300, 200, {}, 108, -24, 416},
        {0x2400000e, static_cast<u32>(PackHalves(1, 4)), 300, 200, {}, 76, 376, 504},
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        SetUp();
        SetShip(100, 240);
        SetLevel(kAlwaysFires);
        SCOPED_TRACE(testing::Message() << std::hex << c.kind);
        CEnemy* e = AddEnemy(c.x, c.y, c.kind, c.param);
        std::vector<std::pair<int, int>> fired;
        int end = 0;
        for (int frame = 1; frame <= 3000 && end == 0; ++frame) {
            const size_t before = ShotAdds().size();
            RunFrames(1);
            const int posted = static_cast<int>(ShotAdds().size() - before);
            if (posted != 0) fired.emplace_back(frame, posted);
            if (e->m_alive == 0) end = frame;
        }
        EXPECT_EQ(fired, c.fire);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(e->m_x, c.endX);
        EXPECT_EQ(e->m_y, c.endY);
    }
}

// The judge's own destruction of the kinds that test life 0 first: a shot of
// damage 255 where one kills, DestroyEnemy for the tougher and the
// indestructible; each ends in the same frame without moving or adding.
TEST_F(Family24Test, KindsDestroyedByTheJudgeEndInTheSameFrame) {
    for (TypeId kind = 0x24000001; kind <= 0x24000010; ++kind) {
        MakeFreshWorld();
        SetUp();
        SetShip(100, 240);
        SetLevel(kAlwaysFires);
        const u32 param = kind == 0x2400000e ? static_cast<u32>(PackHalves(-3, 2)) : 1u;
        CEnemy* e = AddEnemy(300, 200, kind, param);
        SCOPED_TRACE(testing::Message() << std::hex << kind);
        RunFrames(1);
        const i32 x = e->m_x;
        const i32 y = e->m_y;
        const bool byShot = KillByJudge(e);
        ClearAdds();
        ClearShotAdds();
        const u64 draws = Draws();
        RunFrames(1);
        EXPECT_EQ(e->m_alive, 0);
        EXPECT_EQ(e->m_x, x);
        EXPECT_EQ(e->m_y, y);
        if (!byShot) {
            EXPECT_EQ(Draws(), draws);  // a shot's kill makes the score keeper's roll
        }
        EXPECT_TRUE(AddsTo(kListEnemy).empty());
        EXPECT_TRUE(ShotAdds().empty());
        EXPECT_EQ(AddsTo(kListEffect).size(), byShot ? 1u : 0u);
    }
}

}  // namespace
