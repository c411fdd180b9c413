// The serpent: its phases with the chains they build, its fire and
// warnings, the chains breaking away, the link kinds, the broken piece, the
// small snake, the count end and the whole fight run twice.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "enemies/boss2c/enemy_family2c.h"
#include "enemies/collision_judge.h"
#include "enemies/shot_family32.h"
#include "enemies/shot_family33.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/overlays/overlay_family51.h"
#include "tests/support/enemy_fixture.h"
#include "world/effects/effect_family41.h"
#include "world/objects/world_digest.h"

namespace {

using SerpentTest = EnemyTest;
using namespace boss2c;

// The lists hand out const pointers to objects that are themselves mutable, so writing through the
// cast is allowed.
CEnemy* Mutable(const CGameObject* o) { return const_cast<CEnemy*>(static_cast<const CEnemy*>(o)); }

bool IsChainKind(TypeId k) {
    return k == kEnemyTrailSegment || k == kEnemySpringArmPiece || k == kEnemyWhipLink;
}

// Holds the chain records added in one frame. For arm pieces and whip links x is a leader's handle
// and not a place, so the test compares it for trail chains only.
struct Built {
    TypeId kind;
    size_t count;
    i32 x, y;  // the first record's
};

struct PassLog {
    std::map<i32, Built> chains;                     // by phase, on the first pass
    std::vector<std::pair<i32, i32>> warnings;       // (phase, clock)
    std::vector<std::pair<i32, SpawnEntry>> snakes;  // (clock, record)
    std::map<i32, std::vector<i32>> fireClocks;      // phase -> clocks with fire
    std::map<std::pair<i32, i32>, POINT> positions;  // (phase, clock) -> head position
    // Both flags start true and are cleared by the first violation, so they cover every phase
    // change of the run.
    bool chainsEndInTheirFrame = true;
    bool wrecksOnlyOnScreen = true;
};

// Runs a head from its entry until it is in phase `until` of the second pass.
PassLog RunFirstPass(EnemyTest& t, CEnemy* head, i32 until) {
    PassLog log;
    // Counts entries into phase 1. Phase 0 therefore runs with pass 0, the rest of the first round
    // with 1, and the return from phase 6 makes it 2.
    int pass = 0;
    for (int frame = 0; frame < 20000 && head->m_alive != 0; ++frame) {
        // Read before the frame runs, because these are the values the head's update will work
        // with; afterwards the clock has already moved on.
        const i32 p = head->m_work[serpent::kPhase];
        const i32 c = head->m_work[serpent::kClock];
        if (p == 1 && c == 0) ++pass;
        if (pass == 2 && p == until) break;
        // Taken before the frame, so it holds the old chain and not the one built later. Trail
        // segments of small snakes are in it too, so these must also be gone by the time phase 1
        // changes.
        std::vector<const CGameObject*> old;
        for (TypeId k : {kEnemyTrailSegment, kEnemySpringArmPiece, kEnemyWhipLink}) {
            for (const CGameObject* o : EnemyTest::LivingOf(theWorld.m_enemyList, k)) {
                old.push_back(o);
            }
        }
        t.ClearAdds();
        t.ClearShotAdds();
        EnemyTest::RunFrames(1);
        // A later pass overwrites the entry of the same phase and clock, so phases 1 to 3 end up
        // with second-pass places when the run goes on to phase 4.
        log.positions[{p, c}] = POINT{head->m_x, head->m_y};
        if (pass <= 1 && c == 0) {
            Built b{0, 0, 0, 0};
            for (const SpawnEntry& a : t.AddsTo(kListEnemy)) {
                if (!IsChainKind(a.typeId)) continue;
                // Bit 1 of the flags tells the two apart: small snakes build their trail with 2
                // and 3, the head with 0 and 1.
                if (a.typeId == kEnemyTrailSegment && (a.y & 2) != 0) continue;  // small snakes'
                if (b.count == 0) b = Built{a.typeId, 0, a.x, a.y};
                ++b.count;
            }
            log.chains[p] = b;
        }
        for (const SpawnEntry& a : t.AddsTo(kListOverlay, kOverlayWarning)) {
            // The head's warnings carry a param of 0; others are left out.
            if (a.param == 0) log.warnings.push_back({p, c});
        }
        for (const SpawnEntry& a : t.AddsTo(kListEnemy, kEnemySmallSnake)) {
            if (pass <= 1) log.snakes.push_back({c, a});
        }
        // The head's own shots (bullets it fired may add pieces of their own).
        if (pass <= 1 &&
            (!t.ShotAddsOf(0x31000003).empty() || !t.ShotAddsOf(kChainGrowingShot).empty())) {
            // One entry for each frame with fire, however many shots it added: phase 5 adds two
            // per volley and still gives one clock.
            log.fireClocks[p].push_back(c);
        }
        if (head->m_work[serpent::kPhase] != p) {
            // The old chain: every piece ended this frame, the ones on screen as wrecks.
            for (const CGameObject* o : old) {
                if (o->m_alive != 0) log.chainsEndInTheirFrame = false;
            }
            for (const SpawnEntry& a : t.AddsTo(kListEffect, kEffectFallingWreck)) {
                // Segments leave wrecks with (draw & 3) + 4, so 4 to 7, and a second value of 0.
                // The head's 2 and 2 or a small snake's 16 to 31 would fail here, so nothing else
                // may be destroyed in a change frame.
                if (a.x < 4 || a.x > 7 || a.y != 0) log.wrecksOnlyOnScreen = false;
            }
        }
    }
    return log;
}

TEST_F(SerpentTest, FirstPassBuildsAChainPerPhaseAndFiresOnItsClocks) {
    SetShip(120, 240);
    SetLevel(0);
    CEnemy* head = AddEnemy(740, 120, kEnemySerpentBoss);
    // Going on to phase 4 of the second pass takes in phases 2 and 3 twice, which the warning
    // check below relies on.
    const PassLog log = RunFirstPass(*this, head, 4);
    ASSERT_EQ(head->m_alive, 1);
    struct Row {
        i32 phase;
        TypeId kind;
        size_t count;
        i32 x, y;
    };
    const Row rows[] = {
        {0, kEnemyTrailSegment, 31, PackHalves(770, 120), 0},
        {1, kEnemyTrailSegment, 13, PackHalves(740, 320), 0},
        {2, kEnemyTrailSegment, 11, PackHalves(891, 565), 0},
        {3, kEnemySpringArmPiece, 7, 0, 0},
        {4, kEnemyTrailSegment, 61, PackHalves(384, -100), 0},
        {5, kEnemyTrailSegment, 21, PackHalves(700, 36), 0},
        {6, kEnemyWhipLink, 11, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.phase);
        ASSERT_EQ(log.chains.count(r.phase), 1u);
        const Built& b = log.chains.at(r.phase);
        EXPECT_EQ(b.kind, r.kind);
        EXPECT_EQ(b.count, r.count);
        // The packed start position is the same for the whole trail chain, so the first record is
        // enough.
        if (r.kind == kEnemyTrailSegment) {
            EXPECT_EQ(b.x, r.x);
        }
        // The first record never carries the tail flag, because each of these chains has more than
        // one piece.
        EXPECT_EQ(b.y, 0);
    }
    struct Place {
        i32 phase, c, x, y;
    };
    // Worked from the course formulas: phase 0 at 200 gives 11 * 200 - 2080 = 120, phase 3 at 20
    // gives 400 + 100 / 3 = 433, and phase 6 at 620 gives 320 + 400 / 8 = 370. A -1 skips the
    // axis, as y in phase 3 depends on the ship.
    for (const Place& q :
         {Place{0, 10, 630, 120}, Place{0, 200, 120, 400}, Place{2, 20, 515, 445},
          Place{3, 20, 433, -1}, Place{6, 10, 632, 240}, Place{6, 620, 370, 240}}) {
        SCOPED_TRACE(testing::Message() << q.phase << " " << q.c);
        ASSERT_EQ(log.positions.count({q.phase, q.c}), 1u);
        const POINT at = log.positions.at({q.phase, q.c});
        if (q.x >= 0) {
            EXPECT_EQ(at.x, q.x);
        }
        if (q.y >= 0) {
            EXPECT_EQ(at.y, q.y);
        }
    }
    // Phase 5 holds still from 175 to 809.
    EXPECT_EQ(log.positions.at({5, 175}).x, log.positions.at({5, 809}).x);
    EXPECT_EQ(log.positions.at({5, 175}).y, log.positions.at({5, 809}).y);

    // Small snakes: two at each of 150, 210, 270 and 330.
    ASSERT_EQ(log.snakes.size(), 8u);
    for (size_t k = 0; k < 8; ++k) {
        // k / 2 pairs the records: 0 and 1 belong to clock 150, 2 and 3 to 210, up to 6 and 7 at
        // 330.
        EXPECT_EQ(log.snakes[k].first, 150 + 60 * static_cast<i32>(k / 2));
        EXPECT_EQ(log.snakes[k].second.x, k % 2 == 0 ? PackHalves(700, 120) : PackHalves(700, 360));
        EXPECT_EQ(log.snakes[k].second.y, k % 2 == 0 ? 2100 : 1500);
    }
    // Fire: phase 2 from 128 every 4th frame to 600, phase 3 on even clocks
    // 180..478, phase 5 every 8th from 240 to 808.
    std::vector<i32> p2, p3, p5;
    // The last clock is 600, since 602 already belongs to the flight out.
    for (i32 c = 128; c < 602; c += 4) p2.push_back(c);
    for (i32 c = 180; c < 480; c += 2) p3.push_back(c);
    for (i32 c = 240; c < 810; c += 8) p5.push_back(c);
    EXPECT_EQ(log.fireClocks.at(2), p2);
    EXPECT_EQ(log.fireClocks.at(3), p3);
    EXPECT_EQ(log.fireClocks.at(5), p5);
    EXPECT_EQ(log.fireClocks.count(0), 0u);
    EXPECT_EQ(log.fireClocks.count(1), 0u);  // small snakes and segments do not fire
    // Warnings: phase 0 at 120; phases 2 and 3 only on the first pass.
    const std::vector<std::pair<i32, i32>> warnings{{0, 120}, {2, 690}, {3, 480}};
    // Warnings are logged without regard to the pass, so a repeat in phase 2 or 3 of the second
    // pass would show up as an extra entry.
    EXPECT_EQ(log.warnings, warnings);
    EXPECT_TRUE(log.chainsEndInTheirFrame);
    EXPECT_TRUE(log.wrecksOnlyOnScreen);
}

TEST_F(SerpentTest, SecondPassShowsNoWarningsAndTheChainsStillBreak) {
    SetShip(120, 240);
    CEnemy* head = AddEnemy(740, 120, kEnemySerpentBoss);
    // The run stops before the second pass has executed a frame of phase 1, so the loop below sees
    // phases 1 to 3 whole.
    RunFirstPass(*this, head, 1);  // to the second pass's phase 1
    ASSERT_EQ(head->m_alive, 1);
    ClearAdds();
    int frames = 0;
    // Phases 1 to 3 take 701 + 751 + 541 = 1993 frames, so the bound of 5000 is reached only if
    // the head gets stuck.
    while (head->m_work[serpent::kPhase] != 4 && frames < 5000) {
        RunFrames(1);
        ++frames;
        // Adds pile up over the loop, so every frame checks again all warnings seen so far.
        for (const SpawnEntry& a : AddsTo(kListOverlay, kOverlayWarning)) EXPECT_NE(a.param, 0u);
    }
    EXPECT_EQ(head->m_alive, 1);
}

TEST_F(SerpentTest, AtAChangeTheOldChainEndsOnScreenPiecesAsWrecks) {
    // last is the clock value on which the phase changes, and length is the number of trail
    // segments it built.
    struct Case {
        i32 phase, last;
        size_t length;
        TypeId next;
    };
    for (const Case& k :
         {Case{0, 600, 31, kEnemyTrailSegment}, Case{2, 750, 11, kEnemySpringArmPiece},
          Case{4, 1350, 61, kEnemyTrailSegment}}) {
        SCOPED_TRACE(k.phase);
        MakeFreshWorld();
        SetUp();
        SetShip(120, 240);
        CEnemy* head = AddEnemy(740, 120, kEnemySerpentBoss);
        head->m_work[serpent::kPhase] = k.phase;
        // Clock 0 is the first of these frames, so afterwards the clock stands at last and the
        // frame that changes the phase is still to come.
        RunFrames(k.last);
        ASSERT_EQ(head->m_work[serpent::kClock], k.last);
        std::vector<const CGameObject*> chain = LivingOf(theWorld.m_enemyList, kEnemyTrailSegment);
        ASSERT_EQ(chain.size(), k.length);
        size_t shown = 0;
        // Visibility has to be counted before the change, because the segments decide by where
        // their sprites stand when the link is cut.
        for (const CGameObject* s : chain) shown += s->IsSpriteOnScreen() ? 1 : 0;
        const u64 draws = Draws();
        ClearAdds();
        RunFrames(1);
        EXPECT_EQ(head->m_work[serpent::kPhase], k.phase + 1);
        for (const CGameObject* s : chain) EXPECT_EQ(s->m_alive, 0);
        EXPECT_EQ(AddsTo(kListEffect, kEffectFallingWreck).size(), shown);
        // Off-screen segments must not draw either, or the random sequence would depend on chain
        // length.
        EXPECT_EQ(Draws() - draws, shown);                // one draw for each wreck's acceleration
        EXPECT_TRUE(AddsTo(kListEnemy, k.next).empty());  // the new chain comes next frame
        // These chains end outside the screen, all silently (a chain partly on
        // it is the destroyed head's case below).
        EXPECT_EQ(shown, 0u);
    }
}

TEST_F(SerpentTest, DestroyedHeadFallsBurningAndItsChainComesApart) {
    SetShip(120, 240);
    CEnemy* head = AddEnemy(740, 120, kEnemySerpentBoss);
    // By then the head is at 740 - 11 * 49 = 201, with part of the chain drawn in behind it.
    RunFrames(50);
    const std::vector<const CGameObject*> chain =
        LivingOf(theWorld.m_enemyList, kEnemyTrailSegment);
    ASSERT_EQ(chain.size(), 31u);
    size_t shown = 0;
    for (const CGameObject* s : chain) shown += s->IsSpriteOnScreen() ? 1 : 0;
    ASSERT_GT(shown, 0u);
    ASSERT_LT(shown, chain.size());  // the rest still waits beyond the right edge
    // Little life is left, so a single shot is enough to destroy the head.
    head->m_life = 3;
    AimShot(head, 10);
    ClearAdds();
    RunFrames(1);
    EXPECT_EQ(head->m_alive, 0);
    for (const CGameObject* s : chain) EXPECT_EQ(s->m_alive, 0);
    const std::vector<SpawnEntry> wrecks = AddsTo(kListEffect, kEffectFallingWreck);
    ASSERT_EQ(wrecks.size(), 1 + shown);  // the head's, then one for each piece on the screen
    // The head is updated before its segments, so its wreck is the first in the list. The values 2
    // and 2 belong to it alone.
    EXPECT_EQ(wrecks[0].x, 2);
    EXPECT_EQ(wrecks[0].y, 2);
    EXPECT_EQ(wrecks[0].param, head->Handle());
}

TEST_F(SerpentTest, TheCountEndsTheHeadOnlyWhenPhase4LeavesItNear25) {
    struct Case {
        i32 count;
        bool endsAtFive, endsAtSix;
    };
    // The end comes when the count reaches 25. Starting from 24 the change out of phase 4 does it;
    // from 23 that change gives 24 and the one out of phase 5 gives 25; from 22 the second change
    // only gives 24.
    for (const Case& k : {Case{24, true, false}, Case{23, false, true}, Case{22, false, false}}) {
        SCOPED_TRACE(k.count);
        MakeFreshWorld();
        SetUp();
        SetShip(120, 240);
        CEnemy* head = AddEnemy(740, 120, kEnemySerpentBoss);
        head->m_work[serpent::kPhase] = 4;
        // Clock 1350 neither aims, which stops after 750, nor tests the edges, as 1350 % 150 is 0.
        // The planted count therefore reaches the change untouched.
        head->m_work[serpent::kClock] = 1350;  // its last frame, the heading left as the count
        head->m_work[serpent::kChanges] = k.count;
        for (const bool ends : {k.endsAtFive, k.endsAtSix}) {
            ClearAdds();
            RunFrames(1);
            EXPECT_EQ(head->m_alive, ends ? 0 : 1);
            for (const SpawnEntry& a : AddsTo(kListEffect, kEffectFallingWreck)) {
                EXPECT_NE(a.param, head->Handle());  // it ends with no effect
            }
            if (head->m_alive == 0) break;
            // Jumps over the start of phase 5, so no new chain is built and the very next frame
            // makes the second change.
            head->m_work[serpent::kClock] = 1200;  // phase 5's last frame
        }
        // The life is untouched, which shows that the count ended the head and not damage.
        EXPECT_EQ(head->m_life, 3200);
    }
}

// ---- the chain kinds ----

TEST_F(SerpentTest, BodyRepeatsItsLeadersMovesSevenLaterSmallOnesFive) {
    // Flags 0 give a body segment of the head's chain and flags 2 one of the small snake's.
    for (const i32 flags : {0, 2}) {
        SCOPED_TRACE(flags);
        MakeFreshWorld();
        SetUp();
        CEnemy* leader = AddKeptEnemy(300, 200);
        CEnemy* s = AddEnemy(PackHalves(300, 200), flags, kEnemyTrailSegment, leader->Handle());
        const int lag = flags == 0 ? 7 : 5;
        std::vector<POINT> path{{300, 200}};
        for (int k = 1; k <= 30; ++k) {
            // The horizontal step is always 4 to 6, so the leader moves in every frame and the
            // queue advances each time.
            leader->m_x += (k % 3) - 1 + 5;
            leader->m_y += (k % 5) - 2;
            path.push_back(POINT{leader->m_x, leader->m_y});
            RunFrames(1);
            // Until lag moves have been made the queue holds only zero steps, so the segment waits
            // at its start, path[0].
            const POINT expected = path[static_cast<size_t>(std::max(0, k - lag))];
            EXPECT_EQ(s->m_x, expected.x) << k;
            EXPECT_EQ(s->m_y, expected.y) << k;
            if (k == 12) {  // a still leader freezes it
                const POINT at{s->m_x, s->m_y};
                // These frames add nothing to path, yet the later checks still hold: the lag
                // counts the leader's moves and not frames.
                RunFrames(5);
                EXPECT_EQ(s->m_x, at.x);
                EXPECT_EQ(s->m_y, at.y);
            }
        }
        EXPECT_EQ(s->m_sprite->destX, s->m_x - s->m_size);
    }
}

TEST_F(SerpentTest, DestroyedBodyStaysBrokenAndThrowsAPieceOnlyOnScreen) {
    struct Case {
        i32 x;
        bool onScreen;
    };
    // At 300 the segment is on the screen and can be shot; at 800 it lies beyond the right edge
    // and is destroyed directly.
    for (const Case& c : {Case{300, true}, Case{800, false}}) {
        SCOPED_TRACE(c.x);
        MakeFreshWorld();
        SetUp();
        CEnemy* leader = AddKeptEnemy(c.x, 200);
        CEnemy* s = AddEnemy(PackHalves(c.x, 200), 0, kEnemyTrailSegment, leader->Handle());
        RunFrames(1);
        if (c.onScreen) {
            AimShot(s, 40);
        } else {
            DestroyEnemy(*s, 0x12000000);
        }
        ClearAdds();
        RunFrames(1);
        // It lives on as a link although its life ran out, so that the chain behind it would keep
        // its leader.
        EXPECT_EQ(s->m_alive, 1);
        EXPECT_EQ(s->m_life, -1);
        EXPECT_EQ(s->m_hittable, 1);
        // The picture has moved down by 192 from rows 96 to 191.
        EXPECT_EQ(s->m_sprite->src, (RECT{0, 288, 95, 383}));
        EXPECT_EQ(AddsTo(kListEnemy, kEnemyBrokenPiece).size(), c.onScreen ? 1u : 0u);
        if (c.onScreen) {
            AimShot(s, 255);  // no longer destructible
            // A second frame would reveal another break, which would need the life to be 0 again.
            RunFrames(2);
            EXPECT_EQ(s->m_alive, 1);
            EXPECT_EQ(s->m_life, -1);
        }
    }
}

TEST_F(SerpentTest, TailEndsAndSmallSegmentsAreNeverDestroyed) {
    CEnemy* leader = AddKeptEnemy(300, 200);
    // Bit 0 marks the tail and bit 1 the small kind, and 3 is a small snake's tail.
    for (const i32 flags : {1, 2, 3}) {
        SCOPED_TRACE(flags);
        CEnemy* s = AddEnemy(PackHalves(300, 200), flags, kEnemyTrailSegment, leader->Handle());
        RunFrames(1);
        for (int k = 0; k < 3; ++k) {
            AimShot(s, 255);
            RunFrames(1);
        }
        EXPECT_EQ(s->m_alive, 1);
        // The life is -1 from the start, so three hits in a row never bring it to 0.
        EXPECT_EQ(s->m_life, -1);
        ClearAdds();
        // Takes the segment out by hand, so the next round's shots meet only their own target.
        s->m_alive = 0;
    }
}

TEST_F(SerpentTest, ArmPiecesFollowTheSpringRules) {
    CEnemy* leader = AddKeptEnemy(300, 200);
    // The x value links a piece to its leader and the last argument is its index. Index 0 makes
    // the first piece pull towards angle 0 and index 1 makes the second follow the first.
    CEnemy* first = AddEnemy(static_cast<i32>(leader->Handle()), 0, kEnemySpringArmPiece, 0);
    CEnemy* second = AddEnemy(static_cast<i32>(first->Handle()), 1, kEnemySpringArmPiece, 1);
    // Works out the turn independently of the code under test, with the same range of -1799 to
    // 1800.
    const auto turnTo = [](const CEnemy* p, const CEnemy* l, i32 a) {
        const i32 b = static_cast<i32>(AngleOf(p->m_y - l->m_y, p->m_x - l->m_x));
        i32 d = (a - b) % 3600;
        if (d > 1800) d -= 3600;
        if (d < -1799) d += 3600;
        return d;
    };
    i32 widest = 0;
    for (int n = 0; n < 200; ++n) {
        // The second piece sees the first one's angle and place after its move.
        const i32 d0 = turnTo(first, leader, 0);
        const i32 w0 = first->m_work[chain::kArmSpin];
        const i32 w1 = second->m_work[chain::kArmSpin];
        RunFrames(1);
        const i32 d1 = turnTo(second, first, first->m_work[chain::kArmAngle]);
        (void)d1;
        const i32 step = first->m_work[chain::kArmSpin] - w0;
        // Turning back is braked by 8, speeding up adds 7 while below 60, and a spin past 60
        // coasts with 0.
        const i32 want = d0 > 0   ? (w0 < 0    ? 8
                                     : w0 < 60 ? 7
                                               : 0)
                         : d0 < 0 ? (w0 > 0     ? -8
                                     : w0 > -60 ? -7
                                                : 0)
                                  : 0;
        EXPECT_EQ(step, want) << n;
        const i32 step2 = second->m_work[chain::kArmSpin] - w1;
        // The second piece's leader moves within the frame, so its turn cannot be computed
        // beforehand; only the size of the step is checked.
        EXPECT_TRUE(step2 == 0 || std::abs(step2) == 7 || std::abs(step2) == 8) << n;
        widest = std::max({widest, std::abs(first->m_work[chain::kArmSpin]),
                           std::abs(second->m_work[chain::kArmSpin])});
        const i32 angle = first->m_work[chain::kArmAngle];
        // The first term is the fixed angle 0 of piece 0, the second its own angle after this
        // frame's spin.
        EXPECT_EQ(first->m_x, 300 + (((CosTenths(0) + CosTenths(angle)) * 5) >> 5));
        EXPECT_EQ(first->m_y, 200 + ((SinTenths(angle) * 5) >> 5));
    }
    // The lower bound shows that the spin really reaches its limit; the upper one allows for the
    // last step of 7 taken from below 60.
    EXPECT_GE(widest, 60);
    EXPECT_LE(widest, 67);
}

TEST_F(SerpentTest, WhipLinksNeverDieAndSixteenHitFramesReverseTheTurn) {
    SetShip(120, 240);
    CEnemy* head = AddEnemy(740, 120, kEnemySerpentBoss);
    head->m_work[serpent::kPhase] = 6;
    // Clocks 90 to 119 have made 30 turns of -30, so the angle is -900 and the next step crosses
    // no seam.
    RunFrames(120);
    std::vector<const CGameObject*> links = LivingOf(theWorld.m_enemyList, kEnemyWhipLink);
    ASSERT_EQ(links.size(), 11u);
    const i32 turning = head->m_work[serpent::kChanges];
    RunFrames(1);
    EXPECT_EQ(head->m_work[serpent::kChanges] - turning, -30);
    CEnemy* link = Mutable(links[0]);
    // The head runs before its links, so it sees each hit one frame late and keeps turning the old
    // way through all 16 frames.
    for (int k = 0; k < 16; ++k) {
        AimShot(link, 200);
        RunFrames(1);
        EXPECT_EQ(link->m_alive, 1);
        EXPECT_EQ(link->m_life, 10000);
    }
    EXPECT_EQ(head->m_work[serpent::kExtra], 16);
    const i32 now = head->m_work[serpent::kChanges];
    RunFrames(1);
    i32 d = head->m_work[serpent::kChanges] - now;
    // Takes out a wrap, in case the turn crosses the seam of the angle range.
    if (d < -1800) d += 3600;
    EXPECT_EQ(d, 30);
}

TEST_F(SerpentTest, BrokenPieceFallsOutOfReachThenShootsBackWhenDestroyed) {
    SetShip(100, 400);
    bool sawItem = false, sawNone = false;
    // An item comes on about one draw in 63, so the test repeats until it has seen both outcomes,
    // and the bound ends it if one never comes.
    for (int tries = 0; tries < 3000 && !(sawItem && sawNone); ++tries) {
        MakeFreshWorld();
        SetUp();
        SetShip(100, 400);
        // Skipping a different number of draws moves each attempt to another place in the random
        // sequence.
        for (int k = 0; k < tries % 97; ++k) NextRandom();
        CEnemy* p = AddEnemy(400, 100, kEnemyBrokenPiece);
        for (int n = 1; n <= 16; ++n) {
            RunFrames(1);
            // The countdown ends in the 16th frame; up to then the piece must report 0.
            EXPECT_EQ(p->m_hittable, n == 16 ? 1 : 0) << n;
            // Stops at the first failure, which would otherwise be repeated for thousands of
            // attempts.
            if (HasFailure()) return;
        }
        DestroyEnemy(*p, 0x12000000);
        // Looked up just before the frame that uses them: the first decides whether there is an
        // item, the second which one.
        const std::vector<i32> d = PeekDraws(2);
        ClearShotAdds();
        RunFrames(1);
        EXPECT_EQ(p->m_alive, 0);
        const std::vector<ShotAdd> shots = ShotAdds();
        const bool item = d[0] % 63 == 0;
        ASSERT_EQ(shots.size(), item ? 6u : 5u);
        // Aimed first, then 35 degrees to each side, then 20.
        const i32 aim = static_cast<i32>(AngleOf(400 - p->m_y, 100 - p->m_x));
        const i32 turns[] = {0, 350, -350, 200, -200};
        for (int k = 0; k < 5; ++k) {
            const i32 a = static_cast<i32>(AngleOf(shots[k].velocity.y, shots[k].velocity.x));
            i32 diff = (a - aim - turns[k]) % 3600;
            if (diff > 1800) diff -= 3600;
            if (diff < -1800) diff += 3600;
            // Shot velocities are whole numbers, so their angle may differ by up to 1.5 degrees
            // from the one asked for.
            EXPECT_LE(std::abs(diff), 15) << k;
        }
        if (item) {
            EXPECT_EQ(shots[5].typeId, (d[1] & 1) != 0 ? kItemGun3 : kItemGun2);
            sawItem = true;
        } else {
            sawNone = true;
        }
    }
    EXPECT_TRUE(sawItem);
    EXPECT_TRUE(sawNone);
}

TEST_F(SerpentTest, SmallSnakeTurnsAtMost40UntilWithinReachThenFliesStraight) {
    SetShip(100, 240);
    CEnemy* s = AddEnemy(PackHalves(600, 100), 2100, kEnemySmallSnake);
    // The first frame builds the trail and already makes a turn, so the heading is sampled after
    // it.
    RunFrames(1);
    EXPECT_EQ(LivingOf(theWorld.m_enemyList, kEnemyTrailSegment).size(), 9u);
    i32 heading = s->m_work[1];
    bool reached = false;
    int frames = 0;
    while (s->m_alive != 0 && frames < 2000) {
        RunFrames(1);
        ++frames;
        // The stored heading is kept within 0..3599, so a small turn across 0 looks like nearly
        // 3600 and has to be unwrapped.
        i32 d = s->m_work[1] - heading;
        if (d > 1800) d -= 3600;
        if (d < -1800) d += 3600;
        if (reached) {
            EXPECT_EQ(d, 0);
        } else {
            EXPECT_LE(std::abs(d), 40);
        }
        // Updated after the check, because the snake still turns in the frame in which it comes
        // within reach; only the following ones must be straight.
        reached = reached || s->m_work[2] == 2;
        heading = s->m_work[1];
    }
    EXPECT_TRUE(reached);
    EXPECT_EQ(s->m_alive, 0);
    // Outside 384 but still inside 400: it was removed in the first frame beyond the margin, not
    // some time later.
    EXPECT_FALSE(s->IsOnScreen(384));
    EXPECT_TRUE(s->IsOnScreen(400));
}

// ---- the whole fight ----

std::vector<u64> RunSerpentFight() {
    MakeFreshWorld();
    EnemyTest::SetShip(120, 260);
    EnemyTest::SetLevel(500);
    CEnemy* head = EnemyTest::AddEnemy(740, 120, kEnemySerpentBoss);
    std::vector<u64> digests;
    // Runs until the enemy list is empty, so the chain and small snakes have to end as well; 9000
    // is only a guard.
    for (int frame = 0; frame < 9000 && theWorld.m_enemyList.Count() > 0; ++frame) {
        EnemyTest::RunFrames(1);
        if (frame % 37 == 5) {
            for (const CGameObject* o :
                 EnemyTest::LivingOf(theWorld.m_enemyList, kEnemyTrailSegment)) {
                // Takes the first segment that can still be destroyed. Tails, small segments and
                // those already broken have -1 and are passed over.
                if (o->m_life > 0) {
                    DestroyEnemy(*Mutable(o), 0x12000000);
                    break;
                }
            }
        }
        // Forces an end if the head is still alive, so the fight always comes to its close within
        // the bound.
        if (frame == 8000 && head->m_alive != 0) DestroyEnemy(*head, 0x12000000);
        // One digest per frame, so a difference is found in the frame where it arises and not only
        // in the final result.
        digests.push_back(WorldDigest());
    }
    return digests;
}

TEST_F(SerpentTest, TheSerpentFightRunsTheSameTwice) {
    const std::vector<u64> first = RunSerpentFight();
    SetUp();
    const std::vector<u64> second = RunSerpentFight();
    ASSERT_EQ(first.size(), second.size());
    // A shorter run means that the enemies are all gone; a full 9000 would mean the guard cut the
    // fight off.
    EXPECT_LT(first.size(), 9000u);
    // Stops at the first differing frame, as every later one would differ too.
    for (size_t k = 0; k < first.size(); ++k) ASSERT_EQ(first[k], second[k]) << k;
}

}  // namespace
