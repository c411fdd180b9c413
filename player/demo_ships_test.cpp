// The select screen's demonstration ship, the trial ship and its sweep shot.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/app/app_flags.h"
#include "engine/platform/sprite_list.h"
#include "player/player_shots.h"
#include "player/player_units.h"
#include "tests/support/player_fixture.h"

namespace {

using DemoTest = PlayerTest;

// What one full loop must give for a character: shots by kind, sounds on slots 0 and 1, and random
// draws.
struct DemoCase {
    u32 character;
    std::map<TypeId, size_t> shots;  // over one loop
    size_t sound0;
    size_t sound1;
    u64 draws;
};

// The counts follow from the volley table. Character 0 fires every 6 frames from t 0 to 84, 15
// times, then every 8 from 120 to 208, 12 times 4 shots, then every 3 from 240 to 327, 30 times.
// That is 15 + 30 = 45 sounds on slot 0 and 12 on slot 1. Character 2 draws once for each shot of
// its last two phases, 30 + 13 = 43.
TEST_F(DemoTest, OneLoopOfEachCharacter) {
    const std::vector<DemoCase> cases = {
        {0, {{kGunShotLinked11, 15}, {kGunShotLinkedPair, 48}, {kGunShotSplit, 30}}, 45, 12, 0},
        {1, {{kGunShotSwing7, 30}, {kGunShotSwing6, 60}, {kGunShotCurve, 60}}, 45, 15, 0},
        {2, {{kGunShotStraight, 18}, {kGunShotAccelerate, 30}, {kGunShotPierce, 13}}, 31, 30, 43},
        {3,
         {{kGunShotHomingSpeed12, 26}, {kGunShotHomingSpeed8, 36}, {kGunShotHomingSpeed16, 23}},
         36,
         9,
         0},
    };
    for (const DemoCase& c : cases) {
        SetUp();
        SetCharacter(c.character);
        CPlayerUnit* demo = AddUnit(160, 120, kSelectDemo);
        // The first frame is t = -1, the last of the loop t = 924.
        Step(926);
        EXPECT_EQ(SelectDemoWork(*demo).m_demoFrame, 0);
        std::map<TypeId, size_t> shots;
        for (const PlayerSpawn& s : Spawns()) {
            // The sight goes into the same list as the shots, so it has to be skipped by kind.
            if (s.list != kListPlayerShot || s.typeId == kSelectDemoSight) continue;
            ++shots[s.typeId];
            EXPECT_EQ(s.x, 176);
        }
        EXPECT_EQ(shots, c.shots) << "character " << c.character;
        size_t sound0 = 0;
        size_t sound1 = 0;
        for (const PlayerSound& s : Sounds()) {
            EXPECT_EQ(s.pan, 0);
            sound0 += s.slot == 0 ? 1 : 0;
            sound1 += s.slot == 1 ? 1 : 0;
        }
        EXPECT_EQ(sound0, c.sound0) << "character " << c.character;
        EXPECT_EQ(sound1, c.sound1) << "character " << c.character;
        EXPECT_EQ(Draws(), c.draws) << "character " << c.character;
        // Ten targets, every 16 frames from t 384, high and low in turn.
        const std::vector<PlayerSpawn> targets = SpawnsOf(kEnemyDemoTarget);
        ASSERT_EQ(targets.size(), 10u);
        for (size_t i = 0; i < targets.size(); ++i) {
            // Step 1 is t -1, so the step number is t + 2 and the first target, at t 384, comes on
            // step 386. The last comes at t 528.
            EXPECT_EQ(targets[i].step, 386 + 16 * static_cast<int>(i));
            EXPECT_EQ(targets[i].x, 664);
            // Bit 16 of t picks the height: it is clear at 384, giving 40, and set at 400, giving
            // 200.
            EXPECT_EQ(targets[i].y, i % 2 == 0 ? 40 : 200);
        }
        // The next loop starts at once.
        ClearSpawns();
        Step();
        // Step 927 is t 0, which is a multiple of each interval, so the first phase of every
        // character fires there.
        EXPECT_FALSE(SpawnsAt(927).empty()) << "character " << c.character;
    }
}

// The frame starts at -1, one before the loop. The source row is the character times 48, so
// character 2 starts at 96, and the cell of 48 is centred on (160, 120).
TEST_F(DemoTest, ConstructionShowsTheShipAndAddsTheSight) {
    SetCharacter(2);
    CPlayerUnit* demo = AddUnit(160, 120, kSelectDemo);
    EXPECT_EQ(demo->m_size, 12);
    EXPECT_EQ(demo->m_hittable, 0);
    EXPECT_EQ(SelectDemoWork(*demo).m_demoFrame, -1);
    EXPECT_EQ(SelectDemoWork(*demo).m_character, 2);
    EXPECT_EQ(demo->m_sprite->src, (RECT{0, 96, 47, 143}));
    EXPECT_EQ(demo->m_sprite->destX, 136);
    EXPECT_EQ(demo->m_sprite->destY, 96);
    EXPECT_EQ(demo->m_sprite->visible, 1);
    EXPECT_EQ(theWorld.m_playerX, 160);
    EXPECT_EQ(theWorld.m_playerY, 120);
    const std::vector<PlayerSpawn> sights = SpawnsOf(kSelectDemoSight);
    ASSERT_EQ(sights.size(), 1u);
    EXPECT_EQ(sights[0].x, 160);
    EXPECT_EQ(sights[0].y, 120);
    EXPECT_EQ(sights[0].param, demo->Handle());
}

// One volley, named by its frame t in the loop, with the height and param of its shots in the
// order they are added.
struct VolleyCase {
    u32 character;
    int t;
    TypeId kind;
    std::vector<std::pair<i32, u32>> shots;  // y and param
};

// Samples volleys from all phases, many of them the last of a phase, such as 84 for every 6 frames
// up to 89. In the circle volley at t 180 the angles are 3600 and 7200 tenths of a degree, both
// whole turns, so the two pairs are equal: 0x000007F8 and its complement 0xFFFFF807.
TEST_F(DemoTest, VolleysOfThePhases) {
    const std::vector<VolleyCase> cases = {
        {0, 0, kGunShotLinked11, {{120, 0x00000E00}}},
        {0,
         120,
         kGunShotLinkedPair,
         {{120, 0x04280D00}, {120, 0x07900C80}, {117, 0xFBD80D00}, {117, 0xF8700C80}}},
        {0, 327, kGunShotSplit, {{120, 0x00001000}}},
        {1, 84, kGunShotSwing7, {{120, 0xF4000A00}, {120, 0x0C000A00}}},
        {1,
         204,
         kGunShotSwing6,
         {{120, 0xF6000A00}, {120, 0x0A000A00}, {136, 0x0A0008E0}, {104, 0xF60008E0}}},
        {1, 240, kGunShotCurve, {{120, 0xFA000C00}, {120, 0x06000C00}}},
        {2, 85, kGunShotStraight, {{120, 0x00000F00}}},
        {3, 7, kGunShotHomingSpeed12, {{120, 0xFA000A64}, {120, 0x06000A64}}},
        {3,
         180,
         kGunShotHomingSpeed8,
         {{120, 0x000007F8}, {120, 0xFFFFF807}, {120, 0x000007F8}, {120, 0xFFFFF807}}},
        {3, 328, kGunShotHomingSpeed16, {{120, 0x0000F000}}},
    };
    for (const VolleyCase& c : cases) {
        SetUp();
        SetCharacter(c.character);
        AddUnit(160, 120, kSelectDemo);
        // The same offset as in the loop test: t is reached on step t + 2.
        Step(c.t + 2);
        std::vector<std::pair<i32, u32>> shots;
        for (const PlayerSpawn& s : SpawnsAt(c.t + 2)) {
            if (s.list != kListPlayerShot) continue;
            EXPECT_EQ(s.typeId, c.kind);
            shots.emplace_back(s.y, s.param);
        }
        EXPECT_EQ(shots, c.shots) << "character " << c.character << " t " << c.t;
        EXPECT_EQ(Sounds().back().step, c.t + 2);
        // The middle phase plays slot 1 and the other two play slot 0. The three kinds named here
        // are those of the middle phase for characters 0, 1 and 3.
        EXPECT_EQ(Sounds().back().slot, c.kind == kGunShotLinkedPair || c.kind == kGunShotSwing6 ||
                                                c.kind == kGunShotHomingSpeed8
                                            ? 1
                                            : 0);
    }
}

// Step 121 is t 119, in the pause before the second phase, and the first phase of this character
// has fixed params, so nothing has been drawn yet. The next step is t 120 and fires the first
// random shot.
TEST_F(DemoTest, RandomVolleysDrawOnceEach) {
    SetCharacter(2);
    AddUnit(160, 120, kSelectDemo);
    Step(121);
    EXPECT_EQ(Draws(), 0u);
    const std::vector<i32> draws = PeekDraws(1);
    Step();
    const std::vector<PlayerSpawn> shots = SpawnsOf(kGunShotAccelerate);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].step, 122);
    EXPECT_EQ(shots[0].typeId, kGunShotAccelerate);
    // The slant is -4095 to 4096 and fills the upper half, with 0x0400 below it. A draw of 0 gives
    // -4095, which is 0xF001 in 16 bits, so the param is 0xF0010400.
    EXPECT_EQ(shots[0].param, (static_cast<u32>((draws[0] & 0x1FFF) - 4095) << 16) | 0x0400u);
    EXPECT_EQ(Draws(), 1u);
}

// Records each frame on which the ship shows its second column, at source x 48, over a whole loop,
// and compares the list with the window worked out from its first frame.
TEST_F(DemoTest, FlashWindowByCharacter) {
    struct FlashCase {
        u32 character;
        int first;  // -1: none
    };
    for (const FlashCase& c :
         {FlashCase{0, 646}, FlashCase{1, 654}, FlashCase{2, 534}, FlashCase{3, -1}}) {
        SetUp();
        SetCharacter(c.character);
        CPlayerUnit* demo = AddUnit(160, 120, kSelectDemo);
        std::vector<int> flashed;
        for (int t = -1; t <= 924; ++t) {
            Step();
            if (demo->m_sprite->src.left == 48) flashed.push_back(t);
        }
        std::vector<int> expected;
        if (c.first >= 0) {
            for (int t = c.first; t < c.first + 28; ++t) {
                // Two frames on and two off. For 646 that is 646 and 647, then 650 and 651, up to
                // 671, 14 frames in all. The window's last two frames, 672 and 673, are off, so
                // the ship is left in its first column when the window closes.
                if ((t & 2) != 0) expected.push_back(t);
            }
        }
        EXPECT_EQ(flashed, expected) << "character " << c.character;
        // The flash changes the column only; the row still belongs to the character.
        EXPECT_EQ(demo->m_sprite->src.top, 48 * static_cast<i32>(c.character));
    }
}

// The update compares the current character with the one stored at construction before it does
// anything else, so the unit ends on the first update after the change and fires nothing.
TEST_F(DemoTest, EndsWhenTheCharacterChanges) {
    SetCharacter(1);
    CPlayerUnit* demo = AddUnit(160, 120, kSelectDemo);
    Step(50);
    EXPECT_EQ(demo->m_alive, 1);
    SetCharacter(2);
    ClearSpawns();
    Step();
    EXPECT_EQ(demo->m_alive, 0);
    EXPECT_TRUE(Spawns().empty());
}

// The trial ship, built at (200, 200) with 3 tries.
class TrialTest : public PlayerTest {
  protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // The cursor starts away from (200, 200), so the construction test can see the ship move
        // it there.
        theWorld.m_input.SetCursor(0, 0);
        ship = AddUnit(200, 200, kPracticeShip, 3);
    }
    // Brings the ship to the point where it obeys the cursor: four shifts of the picture, one
    // every 16 steps. With the cursor at (200, 200) the ship does not jump on its first free step.
    void Enter() {
        Cursor(200, 200);
        Step(64);
    }
    CPlayerUnit* ship = nullptr;
};

// The sprite is drawn 64 to the right of x and level with y, without an offset for the size: 200
// becomes 264. The constructor also raises the hold that the entry later clears.
TEST_F(TrialTest, Construction) {
    EXPECT_EQ(ship->m_size, 16);
    EXPECT_EQ(ship->m_hittable, 1);
    EXPECT_EQ(ship->m_life, 1);
    EXPECT_EQ(PracticeShipWork(*ship).m_tries, 3);
    EXPECT_EQ(ship->m_sprite->src, (RECT{128, 80, 159, 111}));
    EXPECT_EQ(ship->m_sprite->destX, 264);
    EXPECT_EQ(ship->m_sprite->destY, 200);
    EXPECT_EQ(ship->m_sprite->visible, 1);
    EXPECT_EQ(theWorld.m_playerX, 200);
    EXPECT_EQ(theWorld.m_playerY, 200);
    EXPECT_TRUE(theWorld.m_bonusFlags.Test(kBonusTrialHold));
    EXPECT_EQ(theWorld.m_input.m_cursorX, 200);
    EXPECT_EQ(theWorld.m_input.m_cursorY, 200);
}

// The source moves left by 32 on each 16th step: 128, 96, 64, 32, and 0 on step 64. The cursor is
// already at (300, 100), but the ship must stay at x 200 for the whole entry.
TEST_F(TrialTest, EntryAnimationThenTheFieldStarts) {
    Cursor(300, 100);
    const std::vector<std::pair<int, i32>> lefts = {
        {15, 128}, {16, 96}, {32, 64}, {48, 32}, {63, 32}};
    for (const auto& [step, left] : lefts) {
        // Steps() is the count so far, so the table can name absolute steps.
        Step(step - Steps());
        EXPECT_EQ(ship->m_sprite->src.left, left) << "step " << step;
        EXPECT_EQ(ship->m_sprite->src.right, left + 31);
        EXPECT_TRUE(theWorld.m_bonusFlags.Test(kBonusTrialHold));
        EXPECT_EQ(ship->m_x, 200);
    }
    Step();
    EXPECT_EQ(ship->m_sprite->src.left, 0);
    // The hold falls on the step that brings the last cell, but that step still returns early. The
    // cursor is first followed on the step after it.
    EXPECT_FALSE(theWorld.m_bonusFlags.Test(kBonusTrialHold));
    EXPECT_EQ(ship->m_x, 200);
    Step();
    EXPECT_EQ(ship->m_x, 300);
    EXPECT_EQ(ship->m_y, 100);
    EXPECT_EQ(theWorld.m_playerX, 300);
    EXPECT_EQ(ship->m_sprite->destX, 364);
    EXPECT_EQ(ship->m_sprite->destY, 100);
}

// 446 and 400 are the last allowed values. Beyond them the ship is held at the edge and the cursor
// is put back too, with both coordinates written even if only one was out of range.
TEST_F(TrialTest, CursorIsClampedToTheField) {
    Enter();
    struct ClampCase {
        POINT cursor;
        POINT at;
        bool putBack;
    };
    const std::vector<ClampCase> cases = {
        {{300, 100}, {300, 100}, false}, {{446, 400}, {446, 400}, false},
        {{500, 100}, {446, 100}, true},  {{300, 450}, {300, 400}, true},
        {{600, 470}, {446, 400}, true},
    };
    for (const ClampCase& c : cases) {
        // -1 marks the input's cursor as untouched. Cursor() sets only what the ship reads from
        // the pad, so -1 remains unless the ship itself puts the cursor back.
        theWorld.m_input.SetCursor(-1, -1);
        Cursor(c.cursor.x, c.cursor.y);
        Step();
        EXPECT_EQ(ship->m_x, c.at.x);
        EXPECT_EQ(ship->m_y, c.at.y);
        EXPECT_EQ(theWorld.m_input.m_cursorX, c.putBack ? c.at.x : -1);
        EXPECT_EQ(theWorld.m_input.m_cursorY, c.putBack ? c.at.y : -1);
    }
}

// Any hold bit stops both movement and firing. The button is held down and the cursor lies far
// from 200, so either would show at once.
TEST_F(TrialTest, TheFieldHeldStopsTheShip) {
    Enter();
    for (const u32 bit : {kBonusTargetAppearing, kBonusBannerShown}) {
        theWorld.m_bonusFlags.Set(bit);
        // The bit is added only to give each pass a cursor position of its own.
        Cursor(300 + static_cast<i32>(bit), 300);
        Hold(true, false);
        ClearSpawns();
        Step(3);
        EXPECT_EQ(ship->m_x, 200);
        EXPECT_TRUE(SpawnsOf(kSweepShot).empty());
        theWorld.m_bonusFlags.Clear(bit);
        // The hold and the button are released without a step in between, so the ship is still at
        // 200 when the next pass begins.
        Hold(false, false);
    }
}

// The button stays down for the whole test. The ship fires on the first step and then waits for
// the shot in flight to clear its flag.
TEST_F(TrialTest, OneSweepShotInFlight) {
    Enter();
    Cursor(300, 150);
    Hold(true, false);
    Step(10);
    const std::vector<PlayerSpawn> sweeps = SpawnsOf(kSweepShot);
    ASSERT_EQ(sweeps.size(), 1u);
    // The shot starts 19 to the right of the ship: 300 + 19 = 319.
    EXPECT_EQ(sweeps[0].x, 319);
    EXPECT_EQ(sweeps[0].y, 150);
    EXPECT_EQ(sweeps[0].param, 0u);
    EXPECT_TRUE(theWorld.m_bonusFlags.Test(kBonusSweepOut));
    // From x 319 at 7 a frame the shot ends on its 28th update; the next leaves a frame later.
    Step(18);
    EXPECT_EQ(SpawnsOf(kSweepShot).size(), 1u);
    EXPECT_FALSE(theWorld.m_bonusFlags.Test(kBonusSweepOut));
    Step();
    EXPECT_EQ(SpawnsOf(kSweepShot).size(), 2u);
}

// Each lost ship adds the next one at (200, 200) and passes the remaining tries in its param, 3
// becoming 2. The one that is lost with a single try left raises the no tries flag and adds
// nothing.
TEST_F(TrialTest, TriesRunDownToTheLast) {
    Enter();
    ship->m_life = 0;
    ClearSpawns();
    Step();
    EXPECT_EQ(ship->m_alive, 0);
    std::vector<PlayerSpawn> next = SpawnsOf(kPracticeShip);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].x, 200);
    EXPECT_EQ(next[0].y, 200);
    EXPECT_EQ(next[0].param, 2u);
    EXPECT_FALSE(theWorld.m_bonusFlags.Test(kBonusNoTriesLeft));
    // The new ship enters again.
    EXPECT_TRUE(theWorld.m_bonusFlags.Test(kBonusTrialHold));

    // The lost ship is no longer alive, so the only living one is its successor.
    CGameObject* last = LivingOf(theWorld.m_playerList, kPracticeShip).at(0);
    PracticeShipWork(*last).m_tries = 1;
    // The new ship must finish its entry first, since its life is not looked at before that.
    Step(64);
    last->m_life = 0;
    ClearSpawns();
    Step();
    EXPECT_EQ(last->m_alive, 0);
    EXPECT_TRUE(SpawnsOf(kPracticeShip).empty());
    EXPECT_TRUE(theWorld.m_bonusFlags.Test(kBonusNoTriesLeft));
}

// The hold returns before the life is tested, so a hit is neither lost nor counted twice: life
// stays at 0 and the try is taken on the first step after the hold.
TEST_F(TrialTest, AHitWhileTheFieldWaitsCostsTheTryWhenPlayResumes) {
    Enter();
    theWorld.m_bonusFlags.Set(kBonusTargetAppearing);
    ship->m_life = 0;
    Step(5);
    EXPECT_EQ(ship->m_alive, 1);
    theWorld.m_bonusFlags.Clear(kBonusTargetAppearing);
    Step();
    EXPECT_EQ(ship->m_alive, 0);
    // The count is written back to the ended ship as well, so it can still be read there.
    EXPECT_EQ(PracticeShipWork(*ship).m_tries, 2);
}

using SweepTest = PlayerTest;

// The set-up raises the flag that keeps the ship from firing another, and places the sprite with
// the trial field's shift of 64, from 300 to 364.
TEST_F(SweepTest, SetUpMarksTheShotInFlight) {
    CPlayerShot* s = AddShot(300, 150, kSweepShot);
    EXPECT_EQ(s->m_size, 16);
    EXPECT_EQ(s->m_hittable, 1);
    EXPECT_EQ(s->m_life, 1);
    EXPECT_EQ(s->m_sprite->src, (RECT{192, 48, 221, 79}));
    EXPECT_EQ(s->m_sprite->destX, 364);
    EXPECT_EQ(s->m_sprite->destY, 150);
    EXPECT_EQ(s->m_sprite->visible, 1);
    EXPECT_TRUE(theWorld.m_bonusFlags.Test(kBonusSweepOut));
}

// The right edge of the source is 224 or 704 - x, whichever is smaller, so that the picture stops
// at the field's edge of 512. At x 475 it is still 224, at 482 it is 222 and at 510 it is 194. The
// next update reaches 517, past the edge, and ends the shot.
TEST_F(SweepTest, FliesSevenAFrameAndIsCutAtTheFieldsEdge) {
    CPlayerShot* s = AddShot(300, 150, kSweepShot);
    struct SweepRow {
        int update;
        i32 x;
        i32 right;
    };
    const std::vector<SweepRow> rows = {
        {1, 307, 224}, {25, 475, 224}, {26, 482, 222}, {30, 510, 194}};
    for (const SweepRow& r : rows) {
        Step(r.update - Steps());
        EXPECT_EQ(s->m_x, r.x) << "update " << r.update;
        EXPECT_EQ(s->m_sprite->destX, r.x + 64);
        EXPECT_EQ(s->m_sprite->src.right, r.right) << "update " << r.update;
        EXPECT_EQ(s->m_alive, 1);
    }
    Step();
    EXPECT_EQ(s->m_alive, 0);
    EXPECT_FALSE(theWorld.m_bonusFlags.Test(kBonusSweepOut));
}

// Three steps under each hold bit must not move the shot. It neither ends nor catches up
// afterwards: one free step takes it from 300 to 307.
TEST_F(SweepTest, WaitsWhileTheFieldIsHeld) {
    CPlayerShot* s = AddShot(300, 150, kSweepShot);
    for (const u32 bit : {kBonusTrialHold, kBonusTargetAppearing, kBonusBannerShown}) {
        theWorld.m_bonusFlags.Set(bit);
        Step(3);
        EXPECT_EQ(s->m_x, 300);
        EXPECT_EQ(s->m_alive, 1);
        theWorld.m_bonusFlags.Clear(bit);
    }
    Step();
    EXPECT_EQ(s->m_x, 307);
}

// The shot tests its life before the hold, the other way round from the ship. It must also lower
// its flag as it ends, or the ship could not fire again.
TEST_F(SweepTest, AShotThatHitEndsEvenWhileTheFieldWaits) {
    CPlayerShot* s = AddShot(300, 150, kSweepShot);
    theWorld.m_bonusFlags.Set(kBonusTargetAppearing);
    // The judge uses the shot up on its hit.
    s->m_life = 0;
    Step();
    EXPECT_EQ(s->m_alive, 0);
    EXPECT_EQ(s->m_hittable, 0);
    EXPECT_FALSE(theWorld.m_bonusFlags.Test(kBonusSweepOut));
}

}  // namespace

using OrbitPieceTest = PlayerTest;

// The sixteen-pixel cell is centred on the position, from 300 to 292 and from 150 to 142. The
// piece neither hits nor can be hit, and it ends by its animation alone.
TEST_F(OrbitPieceTest, ShowsSixCellsOneAFrameThenEnds) {
    CPlayerShot* s = AddShot(300, 150, kOrbitPiece);
    EXPECT_EQ(s->m_size, 0);
    EXPECT_EQ(s->m_hittable, 0);
    EXPECT_EQ(s->m_life, -1);
    EXPECT_EQ(s->m_sprite->slot, 1);
    EXPECT_EQ(s->m_sprite->src, (RECT{160, 208, 175, 223}));
    EXPECT_EQ(s->m_sprite->destX, 292);
    EXPECT_EQ(s->m_sprite->destY, 142);
    std::vector<i32> lefts;
    // The limit of 10 only keeps the loop finite if the piece fails to end.
    for (int frame = 0; frame < 10 && s->m_alive != 0; ++frame) {
        lefts.push_back(s->m_sprite->src.left);
        theWorld.m_playerShotList.Update();
    }
    // 160 stands twice because the first entry is read before any update and the first update
    // shows the same cell. Five more updates step by 16 up to 240, and the seventh ends the piece.
    EXPECT_EQ(lefts, (std::vector<i32>{160, 160, 176, 192, 208, 224, 240}));
    EXPECT_EQ(s->m_alive, 0);
}
