// The twelve guns: volley frames, shots, params and sounds; the pause, the power-up pairs, the
// aimed pair's targets, the circle's restart and the random slant's draws.
#include "player/guns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/player_shots.h"
#include "player/player_units.h"
#include "tests/support/player_fixture.h"

namespace {

// A ship at (100, 200) that is still entering (so it brings no gun of its own) and one gun of
// the character, its button 1 held from the gun's first update.
class GunTest : public PlayerTest {
  protected:
    // Runs SetUp again so that a loop can start one case after another in a single test. The gun's
    // spawn param is the ship's handle, which InitGun stores in m_ship. ClearSpawns comes after
    // both units are added, so the record holds only what the gun fires. No frame has run on
    // return: the first Step takes the clock from 0 to 1.
    CGameObject* StartGun(u32 character, int gun) {
        SetUp();
        SetCharacter(character);
        ship = AddShip(100, 200, true);
        CGameObject* unit = AddUnit(0, 0, 0x01000000u + static_cast<u32>(gun), ship->Handle());
        ClearSpawns();
        Hold(true, false);
        return unit;
    }
    // The gun shots added, without the power-up pairs.
    std::vector<PlayerSpawn> ShotsOf(TypeId kind) const { return SpawnsOf(kind); }
    // The shots added (not the trail effects of the shots in flight).
    std::vector<PlayerSpawn> ShotSpawns(int step = -1) const {
        // Filters by list and not by type, so a shot of an unexpected kind is found too. A step of
        // -1 takes every step.
        std::vector<PlayerSpawn> found;
        for (const PlayerSpawn& s : Spawns()) {
            if (s.list == kListPlayerShot && (step < 0 || s.step == step)) found.push_back(s);
        }
        return found;
    }
    // One entry for each volley: neighbouring shots with the same step count once, so a four-shot
    // volley at step 8 gives a single 8.
    std::vector<int> VolleySteps(TypeId kind) const {
        std::vector<int> steps;
        for (const PlayerSpawn& s : SpawnsOf(kind)) {
            if (steps.empty() || steps.back() != s.step) steps.push_back(s.step);
        }
        return steps;
    }
    // Also checks slot and pan of each sound heard, so a caller that only compares steps still
    // covers both.
    std::vector<int> SoundSteps(int slot) const {
        std::vector<int> steps;
        for (const PlayerSound& s : Sounds()) {
            EXPECT_EQ(s.slot, slot);
            EXPECT_EQ(s.pan, -3520);
            steps.push_back(s.step);
        }
        return steps;
    }

    // Set anew by each StartGun. Tests change its m_powerClock and m_life to steer the gun, which
    // looks the ship up on every update.
    CPlayerUnit* ship = nullptr;
};

struct Shot {
    i32 x, y;
    u32 param;  // kRandomParam: a random slant
};
// No fixed param in the table below is 1, so the value can stand for "compare only vx".
constexpr u32 kRandomParam = 1;

// One row for each gun and character: what the gun must do when button 1 is held from clock 0,
// with its ship at (100, 200).
struct GunCase {
    u32 character;
    int gun;
    TypeId kind;
    std::vector<int> volleys;  // the first three volleys
    std::vector<int> sounds;   // within the first 12 steps
    int slot;
    std::vector<Shot> first;
};

// Expected params hold vy in the high half and vx in the low half, as 16-bit two's complement. The
// linked pair's (3328, -1064) becomes 0xFBD80D00. The circle gun's opposite shot is the bitwise
// complement, so 0x000007F8 pairs with 0xFFFFF807: vx 2040 against -2041, and vy 0 against -1.
std::vector<GunCase> GunCases() {
    // The sound plays at clocks 3, 4, 5 and 6. The clock goes back to 0 at step 6, so step 9 is
    // clock 3 again and steps 7 and 8 are silent.
    const std::vector<int> threeAndSix = {3, 4, 5, 6, 9, 10, 11, 12};
    return {
        {0, 1, kGunShotLinked11, {6, 12, 18}, {6, 12}, 0, {{116, 200, 0x00000E00}}},
        {0,
         2,
         kGunShotLinkedPair,
         {8, 16, 24},
         {8},
         1,
         {{116, 203, 0x04280D00},
          {116, 203, 0x07900C80},
          {116, 197, 0xFBD80D00},
          {116, 197, 0xF8700C80}}},
        {0, 3, kGunShotSplit, {3, 6, 9}, threeAndSix, 0, {{116, 200, 0x00001000}}},
        {1,
         1,
         kGunShotSwing7,
         {6, 12, 18},
         {6, 12},
         0,
         {{116, 200, 0xF4000A00}, {116, 200, 0x0C000A00}}},
        {1,
         2,
         kGunShotSwing6,
         {6, 12, 18},
         {6, 12},
         1,
         {{116, 200, 0xF6000A00},
          {116, 200, 0x0A000A00},
          {116, 216, 0x0A0008E0},
          {116, 184, 0xF60008E0}}},
        {1,
         3,
         kGunShotCurve,
         {3, 6, 9},
         threeAndSix,
         0,
         {{116, 200, 0xFA000C00}, {116, 200, 0x06000C00}}},
        {2, 1, kGunShotStraight, {5, 10, 15}, {5, 10}, 0, {{116, 200, 0x00000F00}}},
        {2, 2, kGunShotAccelerate, {4, 8, 12}, {4, 8, 12}, 1, {{116, 200, kRandomParam}}},
        {2, 3, kGunShotPierce, {7, 14, 21}, {7}, 0, {{116, 200, kRandomParam}}},
        {3,
         1,
         kGunShotHomingSpeed12,
         {7, 14, 21},
         {7},
         0,
         {{116, 200, 0xFA000A64}, {116, 200, 0x06000A64}}},
        {3,
         2,
         kGunShotHomingSpeed8,
         {10, 20, 30},
         {10},
         1,
         {{100, 200, 0x000007F8},
          {100, 200, 0xFFFFF807},
          {100, 200, 0x000007F8},
          {100, 200, 0xFFFFF807}}},
        {3, 3, kGunShotHomingSpeed16, {4, 8, 12}, {4, 8, 12}, 0, {{116, 200, 0x0000F000}}},
    };
}

std::string Name(const GunCase& c) {
    return "gun " + std::to_string(c.gun) + " character " + std::to_string(c.character);
}

TEST_F(GunTest, EachGunHeldFromItsFirstUpdate) {
    for (const GunCase& c : GunCases()) {
        StartGun(c.character, c.gun);
        Step(12);
        // Taken before any further step, since the expected sounds cover the first 12 steps only.
        const std::vector<int> sounds = SoundSteps(c.slot);
        Step(c.volleys.back() - 12);
        std::vector<int> volleys = VolleySteps(c.kind);
        // A three-and-six gun has already fired a fourth volley at step 12, which this drops. A
        // gun with too few volleys gets zeros, and these fail the comparison.
        volleys.resize(3);
        EXPECT_EQ(volleys, c.volleys) << Name(c);
        EXPECT_EQ(sounds, c.sounds) << Name(c);
        // The first volley, in order (the list keeps the newest shot at its head).
        std::vector<PlayerSpawn> first;
        for (const PlayerSpawn& s : ShotsOf(c.kind)) {
            if (s.step == c.volleys[0]) first.push_back(s);
        }
        // The loop below indexes both vectors by the same i, so a difference in size has to stop
        // the test here.
        ASSERT_EQ(first.size(), c.first.size()) << Name(c);
        for (size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(first[i].x, c.first[i].x) << Name(c) << " shot " << i;
            EXPECT_EQ(first[i].y, c.first[i].y) << Name(c) << " shot " << i;
            if (c.first[i].param == kRandomParam) {
                EXPECT_EQ(first[i].param & 0xFFFFu, 0x0400u) << Name(c);
            } else {
                EXPECT_EQ(first[i].param, c.first[i].param) << Name(c) << " shot " << i;
            }
        }
        // No other shot was added: no power-up pairs without power-up.
        EXPECT_EQ(ShotSpawns().size(), ShotsOf(c.kind).size()) << Name(c);
    }
}

// The clock goes on counting while the button is up; only the end of a cycle sets it to 0. After
// 20 idle frames it is past the longest interval, 10, so the first held frame fires. A
// three-and-six gun was released at clock 3 without a restart, reaches 24 and fires by its "6 or
// more" branch.
TEST_F(GunTest, AfterAPauseTheFirstVolleyLeavesAtOnce) {
    for (const GunCase& c : GunCases()) {
        StartGun(c.character, c.gun);
        Step(c.volleys[0]);
        Hold(false, false);
        Step(20);
        EXPECT_EQ(VolleySteps(c.kind).size(), 1u) << Name(c);
        Hold(true, false);
        Step();
        EXPECT_EQ(VolleySteps(c.kind).back(), Steps()) << Name(c);
        EXPECT_EQ(Sounds().back().step, Steps()) << Name(c);
    }
}

// Partners are stored as handles, not pointers. The volley at clock 8 makes two pairs, shots 0
// with 1 and 2 with 3, and the second pair is examined here.
TEST_F(GunTest, LinkedPairsKnowEachOther) {
    StartGun(0, 2);
    Step(8);
    const std::vector<CGameObject*> shots = LivingOf(theWorld.m_playerShotList, kGunShotLinkedPair);
    ASSERT_EQ(shots.size(), 4u);
    // The head of the list holds the newest: the second pair's second shot.
    CGameObject* first = shots[1];
    CGameObject* second = shots[0];
    EXPECT_EQ(static_cast<u32>(ShotWork(*first).m_partner), second->Handle());
    EXPECT_EQ(static_cast<u32>(ShotWork(*second).m_partner), first->Handle());
    // After their first update: the first turned not hittable, the second hittable.
    EXPECT_EQ(first->m_hittable, 0);
    EXPECT_EQ(second->m_hittable, 1);
}

// The order is part of the check: volley, upper shot, lower shot. With no target the params are
// the fixed diagonals, vx 3258 and vy -3258 or 3258, whose length is about the 4608 that aimed
// shots ask for.
TEST_F(GunTest, PowerUpAddsTheAimedPairAfterTheVolley) {
    StartGun(0, 1);
    ShipWork(*ship).m_powerClock = -240;
    Step(6);
    const std::vector<PlayerSpawn> added = ShotSpawns(6);
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(added[0].typeId, kGunShotLinked11);
    EXPECT_EQ(added[1].typeId, kGunShotTrail);
    EXPECT_EQ(added[1].x, 112);
    EXPECT_EQ(added[1].y, 188);
    EXPECT_EQ(added[1].param, 0xF3460CBAu);
    EXPECT_EQ(added[2].typeId, kGunShotTrail);
    EXPECT_EQ(added[2].x, 112);
    EXPECT_EQ(added[2].y, 212);
    EXPECT_EQ(added[2].param, 0x0CBA0CBAu);
}

// The pair belongs to the end of the cycle and not to the volley, so the volleys at steps 3 and 9
// bring none. Each step appears twice because the pair is two shots.
TEST_F(GunTest, ThreeAndSixAddsThePairOnlyAtSix) {
    for (const u32 character : {0u, 1u}) {
        StartGun(character, 3);
        ShipWork(*ship).m_powerClock = -240;
        Step(12);
        const TypeId pair = character == 0 ? kGunShotTrail : kGunShotHoming;
        std::vector<int> steps;
        for (const PlayerSpawn& s : SpawnsOf(pair)) steps.push_back(s.step);
        EXPECT_EQ(steps, (std::vector<int>{6, 6, 12, 12})) << "character " << character;
    }
}

TEST_F(GunTest, PowerUpAddsTheDiagonalPairAfterTheVolley) {
    StartGun(1, 2);
    ShipWork(*ship).m_powerClock = -240;
    Step(6);
    const std::vector<PlayerSpawn> added = ShotSpawns(6);
    // Four shots of the volley come first, which puts the pair at indexes 4 and 5. Its x is 100 -
    // 12 = 88, behind the ship, and 0xF8EE is -1810.
    ASSERT_EQ(added.size(), 6u);
    EXPECT_EQ(added[4].typeId, kGunShotHoming);
    EXPECT_EQ(added[4].x, 88);
    EXPECT_EQ(added[4].y, 188);
    EXPECT_EQ(added[4].param, 0xF8EEF8EEu);
    EXPECT_EQ(added[5].typeId, kGunShotHoming);
    EXPECT_EQ(added[5].x, 88);
    EXPECT_EQ(added[5].y, 212);
    EXPECT_EQ(added[5].param, 0x0712F8EEu);
    // The power-up over, the pair stops.
    ShipWork(*ship).m_powerClock = 0;
    ClearSpawns();
    Step(6);
    EXPECT_TRUE(SpawnsOf(kGunShotHoming).empty());
}

struct AimedCase {
    const char* what;
    std::vector<POINT> targets;
    u32 upper;
    u32 lower;
};

// Calls FireAimedPair directly, without a gun. For (262, 38) the upper shot starts at (112, 188),
// so the offset is (150, -150). The aimed result, vx 3240 and vy -3222, still differs from the
// fallback's 3258, which tells the two paths apart. Straight below, the expected vy is 0x11DC,
// 4572, a little under the 4608 asked for. The target at y 600 is on the lower side but gets the
// fallback, so the search must pass it over.
TEST_F(GunTest, AimedPairAimsOnlyAtTargetsOnItsSide) {
    const std::vector<AimedCase> cases = {
        {"no enemy", {}, 0xF3460CBA, 0x0CBA0CBA},
        {"one straight below", {{112, 400}}, 0xF3460CBA, 0x11DC0000},
        {"one above right", {{262, 38}}, 0xF36A0CA8, 0x0CBA0CBA},
        {"one far outside the field", {{112, 600}}, 0xF3460CBA, 0x0CBA0CBA},
    };
    for (const AimedCase& c : cases) {
        SetUp();
        for (const POINT& p : c.targets) AddTarget(p.x, p.y);
        ClearSpawns();
        FireAimedPair(100, 200);
        const std::vector<PlayerSpawn> added = SpawnsOf(kGunShotTrail);
        ASSERT_EQ(added.size(), 2u) << c.what;
        EXPECT_EQ(added[0].param, c.upper) << c.what;
        EXPECT_EQ(added[1].param, c.lower) << c.what;
    }
}

// m_volley is 0 for the volley at step 10 and so 9 at step 100, which gives angles 200 * 9 and 400
// * 9. Any frame with the button up sets it to 0. The clock keeps counting through the pause, so
// step 116 fires at once, with both angles 0.
TEST_F(GunTest, CircleRunsRoundAndStartsAgainWhenButton1IsLetGo) {
    StartGun(3, 2);
    Step(100);
    // The tenth volley: angles 1800 and 3600.
    std::vector<u32> tenth;
    for (const PlayerSpawn& s : ShotSpawns(100)) tenth.push_back(s.param);
    EXPECT_EQ(tenth, (std::vector<u32>{0x0000F808, 0xFFFF07F7, 0x000007F8, 0xFFFFF807}));
    Hold(false, false);
    Step(15);
    Hold(true, false);
    Step();
    std::vector<u32> restart;
    for (const PlayerSpawn& s : ShotSpawns(116)) restart.push_back(s.param);
    EXPECT_EQ(restart, (std::vector<u32>{0x000007F8, 0xFFFFF807, 0x000007F8, 0xFFFFF807}));
}

TEST_F(GunTest, OneDrawPerRandomVolley) {
    for (const int gun : {2, 3}) {
        StartGun(2, gun);
        const TypeId kind = gun == 2 ? kGunShotAccelerate : kGunShotPierce;
        // Read before stepping, because shot i is matched with draw i. Ten volleys take 40 frames
        // at interval 4 and 70 at interval 7.
        const std::vector<i32> draws = PeekDraws(10);
        Step(gun == 2 ? 40 : 70);
        EXPECT_EQ(Draws(), 10u);
        const std::vector<PlayerSpawn> shots = SpawnsOf(kind);
        ASSERT_EQ(shots.size(), 10u);
        for (size_t i = 0; i < shots.size(); ++i) {
            // The mask leaves 0 to 8191, so vy runs from -4095 to 4096. A masked draw of 0 gives
            // -4095, stored as 0xF001, and the cast to i16 below brings the sign back.
            const i32 vy = (draws[i] & 0x1FFF) - 4095;
            EXPECT_EQ(static_cast<i16>(shots[i].param >> 16), vy) << "gun " << gun << " shot " << i;
            EXPECT_EQ(shots[i].param & 0xFFFFu, 0x0400u);
        }
    }
}

// Three ways to end: the gun's own m_life is 0, its ship is no longer alive, or its handle finds
// no ship. In the first two RunGun fires before it tests; in the last it returns before any shot.
TEST_F(GunTest, AGunEndsWithItsShipOrWhenReplaced) {
    CGameObject* gun = StartGun(0, 1);
    Step(2);
    gun->m_life = 0;
    Step();
    EXPECT_EQ(gun->m_alive, 0);

    gun = StartGun(0, 1);
    Step(5);
    ship->m_life = 0;
    // The volley still leaves on the frame the ship is lost.
    Step();
    EXPECT_EQ(gun->m_alive, 0);
    EXPECT_EQ(VolleySteps(kGunShotLinked11), (std::vector<int>{6}));

    SetUp();
    // 4242 is not the handle of a ship here, so the gun ends on its first update. The nine further
    // steps go past clock 6, where a living gun would have fired.
    CGameObject* stray = AddUnit(0, 0, kGun1, 4242);
    Hold(true, false);
    Step();
    EXPECT_EQ(stray->m_alive, 0);
    Step(9);
    EXPECT_TRUE(SpawnsOf(kGunShotLinked11).empty());
}

// A clock that wrapped round after a long pause would fall below the interval and delay the next
// volley. Held at the ceiling it stays above 6, so the first held frame, step 4, fires.
TEST_F(GunTest, FireClockStopsAtItsCeiling) {
    CGameObject* gun = StartGun(0, 1);
    Hold(false, false);
    GunWork(*gun).m_fireClock = kCounterCeiling - 1;
    Step(3);
    EXPECT_EQ(GunWork(*gun).m_fireClock, kCounterCeiling);
    Hold(true, false);
    Step();
    EXPECT_EQ(VolleySteps(kGunShotLinked11), (std::vector<int>{4}));
}

}  // namespace
