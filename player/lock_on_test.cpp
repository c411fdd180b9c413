// The lock-on: the controllers by control and character, the sights of the four characters, the
// select screen's sight, and whole volleys through the collision judge and the lasers.
#include "player/lock_on.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/platform/sprite_list.h"
#include "player/player_shots.h"
#include "player/player_units.h"
#include "tests/support/player_fixture.h"
#include "world/effects/effect_family41.h"
#include "world/objects/call_trace.h"

namespace {

// An enemy that stands still until it is destroyed.
bool StandUntilDestroyed(CGameObject* self) { return self->m_life != 0; }

// Most tests here move the world with Step after setting input through Hold (its second argument
// is button 2) and Cursor. No locks are made on that path, so they write the laser counters and a
// sight's wait themselves. The volley tests use RunPlayFrames instead, where locks and lasers
// arise on their own.
class LockOnTest : public PlayerTest {
  protected:
    // Tests that run several cases call this again at the top of each pass. Counts such as "one
    // sight spawned" and lookups of the first living object hold only if nothing is left from the
    // pass before.
    void SetUp() override {
        PlayerTest::SetUp();
        theWorld.m_sightVisible = 1;
    }

    // A ship that appears at once and takes its equipment in the first step.
    CPlayerUnit* Equip(u32 character, bool keys, i32 x = 100, i32 y = 240) {
        // Character and control must be set before the ship takes its equipment, because the
        // controller picks its routine from both: character 1 under keys gives routine 4 + 1 = 5.
        // Changing them after Step would test the wrong routine.
        SetCharacter(character);
        SetKeyControl(keys);
        CPlayerUnit* ship = AddShip(x, y);
        Step();
        return ship;
    }
    // The at(0) throws when no controller lives, so a test that looks at a controller after its
    // end must take the pointer beforehand.
    static CGameObject* Control() { return LivingOf(theWorld.m_playerList, kLockOnControl).at(0); }
    static std::vector<CGameObject*> Sights() {
        return LivingOf(theWorld.m_playerShotList, kLockOnSight);
    }
    // The update routine is replaced so that the enemy keeps its place, which lets the tests
    // compute exact sight positions. It ends only at life 0, so a life of -1 also keeps it
    // standing.
    static CEnemy* Target(i32 x, i32 y, i32 life = 64) {
        CEnemy* e = AddTarget(x, y);
        e->m_life = life;
        e->m_update = &StandUntilDestroyed;
        return e;
    }
    // Writes the counters that the controllers read, with no laser objects behind them. A test
    // therefore has to set the state that follows a release itself, for example Pending(3, 0, 0)
    // for three lasers that have left.
    static void Pending(u32 live, u32 pending, u32 fired) {
        theWorld.m_liveLasers = live;
        theWorld.m_lasersPending = pending;
        theWorld.m_lasersFired = fired;
    }
    static bool Locking(CGameObject& ship) {
        return (ShipWork(ship).m_shipFlags & static_cast<i32>(kShipLocking)) != 0;
    }
    // The count rises for more than hits: the end of a volley adds one, and so does a press under
    // keys. Tests compare it with a value taken earlier rather than with a fixed number.
    static u32 LaserHitCalls() { return theWorld.m_score.m_laserHitCalls; }
};

// Character 0 under both controls: the sight comes with the press, and letting go releases
// whatever is pending. The flash depends on the fired counter, which must be 0 for it to start.
TEST_F(LockOnTest, HoldingControllersReleaseWithButtonTwo) {
    for (bool keys : {false, true}) {
        SetUp();
        CPlayerUnit* ship = Equip(0, keys);
        // Drops what the equipping step spawned, so that the sights counted below come from the
        // press alone.
        ClearSpawns();
        const u32 calls = LaserHitCalls();
        Hold(false, true);
        Step();
        const std::vector<PlayerSpawn> sights = SpawnsOf(kLockOnSight);
        ASSERT_EQ(sights.size(), 1u) << "keys " << keys;
        EXPECT_EQ(sights[0].x, 100);
        EXPECT_EQ(sights[0].y, 240);
        EXPECT_EQ(sights[0].param, ship->Handle());
        EXPECT_EQ(LockOnControlWork(*Control()).m_sightOut, 1);
        EXPECT_TRUE(Locking(*ship));
        // Under keys the press calls off a level-up still pending.
        EXPECT_EQ(LaserHitCalls(), calls + (keys ? 1u : 0u));
        Step(5);

        // Three locked, none fired yet: all released and 30 frames of flash.
        Pending(3, 3, 0);
        Hold(false, false);
        Step();
        EXPECT_EQ(theWorld.m_releaseLasers, 1);
        EXPECT_EQ(ShipWork(*ship).m_flashFrames, 30);
        EXPECT_EQ(LockOnControlWork(*Control()).m_sightOut, 0);
        EXPECT_FALSE(Locking(*ship));
        // The flag lasts one frame.
        Pending(3, 0, 0);
        Step();
        EXPECT_EQ(theWorld.m_releaseLasers, 0);

        // A volley of which a laser already flies: no flash; a longer flash is kept.
        for (i32 fired : {1, 0}) {
            Hold(false, true);
            Step();
            // With a laser already flying the flash starts at 0 and must stay there. With none
            // flying it starts at 45: the frame's countdown makes it 44, and the 30 of the release
            // must not shorten that.
            ShipWork(*ship).m_flashFrames = fired == 1 ? 0 : 45;
            Pending(2, 2, static_cast<u32>(fired));
            Hold(false, false);
            Step();
            EXPECT_EQ(theWorld.m_releaseLasers, 1);
            EXPECT_EQ(ShipWork(*ship).m_flashFrames, fired == 1 ? 0 : 44) << "keys " << keys;
        }
        // Nothing pending: nothing released.
        Pending(0, 0, 0);
        // The pass before leaves 44 frames of flash, which would hide whether this empty release
        // starts one.
        ShipWork(*ship).m_flashFrames = 0;
        Hold(false, true);
        Step();
        Hold(false, false);
        Step();
        EXPECT_EQ(theWorld.m_releaseLasers, 0);
        EXPECT_EQ(ShipWork(*ship).m_flashFrames, 0);
    }
}

// Character 1 differs from character 0 in two ways: a press is ignored while the live counter is
// above 0, and the fired counter has no say in the flash.
TEST_F(LockOnTest, PressControllerPutsOutNoSightWhileALaserLives) {
    for (bool keys : {false, true}) {
        SetUp();
        CPlayerUnit* ship = Equip(1, keys);
        ClearSpawns();
        Pending(1, 0, 1);
        Hold(false, true);
        Step();
        EXPECT_TRUE(SpawnsOf(kLockOnSight).empty());
        EXPECT_FALSE(Locking(*ship));
        // The button goes up first, so that the sight below answers a new press made with no laser
        // alive.
        Hold(false, false);
        Step();
        Pending(0, 0, 0);
        Hold(false, true);
        Step();
        EXPECT_EQ(SpawnsOf(kLockOnSight).size(), 1u);
        EXPECT_TRUE(Locking(*ship));
        // The flash comes with every release of pending lasers, flying ones or not.
        Pending(3, 2, 1);
        Hold(false, false);
        Step();
        EXPECT_EQ(theWorld.m_releaseLasers, 1);
        EXPECT_EQ(ShipWork(*ship).m_flashFrames, 30);
        EXPECT_FALSE(Locking(*ship));
        EXPECT_EQ(LockOnControlWork(*Control()).m_sightOut, 0);
    }
}

// This is character 2 counted from 0. Its spawns are not cleared after Equip, because the sight
// has to come in that very first step, and ten more steps must not add another.
TEST_F(LockOnTest, SecondCharacterHasItsSightOutFromTheFirstFrame) {
    for (bool keys : {false, true}) {
        SetUp();
        CPlayerUnit* ship = Equip(2, keys);
        const std::vector<PlayerSpawn> sights = SpawnsOf(kLockOnSight);
        ASSERT_EQ(sights.size(), 1u);
        EXPECT_EQ(sights[0].step, 1);
        EXPECT_FALSE(Locking(*ship));
        Step(10);
        EXPECT_EQ(SpawnsOf(kLockOnSight).size(), 1u);

        // Locked lasers wait; once one is out, the rest follow frame by frame.
        Pending(2, 2, 0);
        // Two pending and none fired gives no release without a press. The same two pending with
        // one fired gives a release although the button is up.
        Step();
        EXPECT_EQ(theWorld.m_releaseLasers, 0);
        Pending(3, 2, 1);
        Step();
        EXPECT_EQ(theWorld.m_releaseLasers, 1);
        // A press sends them off, with 60 frames of flash when none flies yet.
        Pending(2, 2, 0);
        Hold(false, true);
        Step();
        EXPECT_EQ(theWorld.m_releaseLasers, 1);
        EXPECT_EQ(ShipWork(*ship).m_flashFrames, 60);
        // Under keys the held button also sets the locking flag; under the mouse this character
        // never gets it here, although the press releases its lasers in both cases.
        EXPECT_EQ(Locking(*ship), keys);
        Hold(false, false);
        Step();
        EXPECT_FALSE(Locking(*ship));
        // Clears what is left of the 60 frames, so that the 0 below proves that a press with one
        // laser flying starts no flash.
        ShipWork(*ship).m_flashFrames = 0;
        Pending(3, 2, 1);
        Hold(false, true);
        Step();
        EXPECT_EQ(ShipWork(*ship).m_flashFrames, 0);
        // The sight stays out, with the ship.
        EXPECT_EQ(Sights().size(), 1u);
        EXPECT_NE(SightWork(*Sights()[0]).m_ship, 0);
    }
}

// Character 3's controller raises the release flag with nothing pending and with the button up or
// down, so a lock never waits for the player. The sight still needs a press made while no laser
// lives.
TEST_F(LockOnTest, FourthCharacterReleasesEveryFrame) {
    for (bool keys : {false, true}) {
        SetUp();
        CPlayerUnit* ship = Equip(3, keys);
        EXPECT_EQ(theWorld.m_releaseLasers, 1);
        Pending(1, 0, 1);
        Hold(false, true);
        Step();
        EXPECT_EQ(theWorld.m_releaseLasers, 1);
        EXPECT_TRUE(SpawnsOf(kLockOnSight).empty());
        Hold(false, false);
        Step();
        Pending(0, 0, 0);
        Hold(false, true);
        Step();
        EXPECT_EQ(SpawnsOf(kLockOnSight).size(), 1u);
        EXPECT_TRUE(Locking(*ship));
        Step(3);
        EXPECT_EQ(theWorld.m_releaseLasers, 1);
        Hold(false, false);
        Step();
        EXPECT_FALSE(Locking(*ship));
        EXPECT_EQ(LockOnControlWork(*Control()).m_sightOut, 0);
        EXPECT_EQ(theWorld.m_releaseLasers, 1);
    }
}

TEST_F(LockOnTest, ALostShipReleasesThePendingLasersAndEndsTheController) {
    for (u32 character : {0u, 1u, 3u}) {
        SetUp();
        CPlayerUnit* ship = Equip(character, false);
        Hold(false, true);
        Step();
        // Taken while the controller lives, since Control() looks among the living only and the
        // checks below read the controller after its end.
        CGameObject* control = Control();
        Pending(2, 2, 0);
        // Button 2 stays held, so the release can come only from the loss of the ship. Ship,
        // controller and sight all react within the same step, which needs the ship to be handled
        // before the other two.
        ship->m_life = 0;
        Step();
        EXPECT_EQ(ship->m_alive, 0);
        EXPECT_EQ(control->m_alive, 0) << "character " << character;
        EXPECT_EQ(theWorld.m_releaseLasers, 1) << "character " << character;
        EXPECT_EQ(LockOnControlWork(*control).m_sightOut, 0);
        // The sight detaches with the ship.
        ASSERT_EQ(SpawnsOf(kLockOnSight).size(), 1u);
        for (CGameObject* sight : Sights()) {
            EXPECT_EQ(SightWork(*sight).m_ship, 0);
            EXPECT_EQ(sight->m_hittable, 0);
        }
    }
}

// The picture grows by 3 on each side per frame and is drawn centred, so its screen position moves
// with both the cursor and the opening.
TEST_F(LockOnTest, FirstCharactersSightFollowsTheCursorOpensAndCloses) {
    Equip(0, false);
    Hold(false, true);
    Step();
    CGameObject* sight = Sights().at(0);
    EXPECT_EQ(sight->m_size, 48);
    EXPECT_EQ(sight->m_hittable, 1);
    EXPECT_EQ(sight->m_life, -1);
    EXPECT_EQ(sight->m_sprite->visible, 1);
    EXPECT_EQ(sight->m_sprite->src, (RECT{138, 42, 150, 53}));
    // The cell is 12 wide after the first step, so it is drawn at 100 - 6 = 94. One step later it
    // is 18 wide, and at cursor x 300 it is drawn at 300 - 9 = 291.
    EXPECT_EQ(sight->m_sprite->destX, 94);
    EXPECT_EQ(sight->m_sprite->destY, 234);
    Cursor(300, 200);
    Step();
    EXPECT_EQ(sight->m_x, 300);
    EXPECT_EQ(sight->m_y, 200);
    EXPECT_EQ(sight->m_sprite->destX, 291);
    EXPECT_EQ(sight->m_sprite->destY, 191);
    // Open after 15 frames, and there it stays.
    Step(13);
    EXPECT_EQ(sight->m_sprite->src, (RECT{96, 0, 192, 95}));
    EXPECT_EQ(sight->m_sprite->destX, 252);
    EXPECT_EQ(sight->m_sprite->destY, 152);
    Step(3);
    EXPECT_EQ(sight->m_sprite->src, (RECT{96, 0, 192, 95}));
    // Let go: detached at once, closed in 16 frames, gone in the 17th.
    Hold(false, false);
    Step();
    EXPECT_EQ(SightWork(*sight).m_ship, 0);
    EXPECT_EQ(sight->m_hittable, 0);
    EXPECT_EQ(sight->m_sprite->src, (RECT{99, 3, 189, 92}));
    // The first closing step left the edge at 99, and 15 more bring it to 99 + 45 = 144. The sight
    // ends only on the next step, when it already stands at the closed limit.
    Step(15);
    EXPECT_EQ(sight->m_sprite->src.left, 144);
    EXPECT_EQ(sight->m_alive, 1);
    Step();
    EXPECT_EQ(sight->m_alive, 0);
}

// Character 1's sight goes for an enemy by itself and uses the cursor only as a brake. The halving
// drops the remainder, so 11 becomes 5.
TEST_F(LockOnTest, SecondCharactersSightHomesElevenOrFourteenHalvedWhileTheCursorMoves) {
    struct Case {
        bool speedItem;
        bool cursorMoves;
        i32 step;
    };
    // 64 pixels away the line's step is exactly s: 11, 14, and halved 5 and 7.
    const Case cases[] = {{false, false, 11}, {true, false, 14}, {false, true, 5}, {true, true, 7}};
    for (const Case& c : cases) {
        SetUp();
        CPlayerUnit* ship = Equip(1, false);
        if (c.speedItem) ShipWork(*ship).m_shipFlags |= static_cast<i32>(kShipSpeedItem);
        Target(164, 240);
        // The sight is added by hand with the ship's handle, which it needs to count as attached.
        // The press in the same step also brings out the controller's own sight; the checks read
        // only this one.
        CGameObject* sight = AddShot(100, 240, kLockOnSight, ship->Handle());
        Hold(false, true);
        if (c.cursorMoves) Cursor(100, 250);
        Step();
        EXPECT_EQ(sight->m_x, 100 + c.step) << c.speedItem << c.cursorMoves;
        EXPECT_EQ(sight->m_y, 240);
        EXPECT_EQ(sight->m_sprite->destX, 97 + c.step - 3);
    }
    // With nothing to lock the sight holds still.
    SetUp();
    CPlayerUnit* ship = Equip(1, false);
    CEnemy* blocked = Target(164, 240);
    // The block outlasts the three steps, so the only enemy in reach cannot be chosen and the
    // sight has no goal.
    blocked->m_lockBlockedUntil = 1000;
    CGameObject* sight = AddShot(100, 240, kLockOnSight, ship->Handle());
    Hold(false, true);
    Step(3);
    EXPECT_EQ(sight->m_x, 100);
    EXPECT_EQ(sight->m_y, 240);
}

// The lead over the ship is not constant: 108 pixels at x 100, 208 at x 300, and only 140 at x
// 500, where the sight stands at 640.
TEST_F(LockOnTest, ThirdCharactersSightStandsAheadAndLeansTowardAnEnemy) {
    struct Case {
        i32 shipX;
        i32 sightX;
    };
    for (const Case& c : {Case{100, 208}, Case{300, 508}, Case{500, 640}}) {
        SetUp();
        Equip(2, false, c.shipX, 240);
        CGameObject* sight = Sights().at(0);
        EXPECT_EQ(sight->m_x, c.sightX);
        EXPECT_EQ(sight->m_y, 240);
        // Centred, one step open.
        EXPECT_EQ(sight->m_sprite->destX, c.sightX - 6);
        EXPECT_EQ(sight->m_sprite->destY, 234);
    }
    // An enemy 70 pixels up: the offset grows by 2 a frame up to 48.
    SetUp();
    Equip(2, false);
    CGameObject* sight = Sights().at(0);
    CEnemy* e = Target(208, 170);
    // The sight is placed before its offset changes, so y lags a frame behind m_sightWait: after
    // step 1 the offset is -2 while y is still 240. After step 24 the offset rests at -48 and from
    // step 25 y rests at 192, short of the enemy at 170.
    for (int k = 1; k <= 26; ++k) {
        Step();
        EXPECT_EQ(sight->m_y, 240 - std::min(2 * (k - 1), 48)) << k;
        EXPECT_EQ(SightWork(*sight).m_sightWait, -std::min(2 * k, 48)) << k;
    }
    // Gone: back to the ship's line by 2 a frame.
    e->m_hittable = 0;
    Step();
    EXPECT_EQ(SightWork(*sight).m_sightWait, -46);
    Step(30);
    EXPECT_EQ(SightWork(*sight).m_sightWait, 0);
    EXPECT_EQ(sight->m_y, 240);
    // Button 2 does not detach it.
    Hold(false, true);
    Step();
    Hold(false, false);
    Step();
    EXPECT_NE(SightWork(*sight).m_ship, 0);
}

// Two positions are kept apart here: the ring is drawn circling the ship, while the sight's own x
// and y, where locks are judged, stand on the enemy. The picture has its full size from the first
// frame.
TEST_F(LockOnTest, FourthCharactersRingCirclesTheShipOpensAtNinetyAndSpiralsAway) {
    CPlayerUnit* ship = Equip(3, false);
    Target(300, 240, -1);
    Hold(false, true);
    Step();
    CGameObject* sight = Sights().at(0);
    EXPECT_EQ(sight->m_sprite->src, (RECT{96, 96, 191, 191}));
    // t = 0: radius 800 at angle 0; the sight itself stands on the enemy.
    EXPECT_EQ(sight->m_x, 300);
    EXPECT_EQ(sight->m_y, 240);
    // Horizontal offset 796, plus the ship's 100, less 48 for half the picture.
    EXPECT_EQ(sight->m_sprite->destX, 796 + 100 - 48);
    EXPECT_EQ(sight->m_sprite->destY, 240 - 48);
    EXPECT_EQ(sight->m_hittable, 0);
    Step(89);  // t = 89
    EXPECT_EQ(sight->m_hittable, 0);
    Step();  // t = 90
    EXPECT_EQ(sight->m_hittable, 1);
    // t = 120: radius 200 at 120 degrees.
    sight->m_hittable = 0;
    // For this character m_sightWait is a countdown, not an offset as with character 2. With 4 in
    // it the sight stays unhittable for four steps, t = 91 to 94, and can be hit again at t = 95.
    SightWork(*sight).m_sightWait = 4;  // as a lock leaves it
    Step(4);
    EXPECT_EQ(sight->m_hittable, 0);
    Step();
    EXPECT_EQ(sight->m_hittable, 1);
    Step(24);  // t = 119
    Step();
    EXPECT_EQ(sight->m_sprite->destX, -100 + 100 - 48);
    EXPECT_EQ(sight->m_sprite->destY, 171 + 240 - 48);
    // Without an enemy it stands on the ship.
    LivingOf(theWorld.m_enemyList, 0x2f0000ff).at(0)->m_hittable = 0;
    Step();
    EXPECT_EQ(sight->m_x, ship->m_x);
    EXPECT_EQ(sight->m_y, ship->m_y);
    // Let go at radius 200: the count starts at -20 and the ring leaves at -80.
    Hold(false, false);
    Step();
    EXPECT_EQ(SightWork(*sight).m_ship, 0);
    EXPECT_EQ(sight->m_hittable, 0);
    EXPECT_EQ(SightWork(*sight).m_sightWait, -21);
    // From -21 another 58 steps lead to -79, where the ring still lives; the next one reaches -80
    // and ends it.
    Step(58);
    EXPECT_EQ(sight->m_alive, 1);
    Step();
    EXPECT_EQ(sight->m_alive, 0);
}

// The wait of 4 after each lock makes the rhythm of five frames. The eighth lock falls on frame 91
// + 35 = 126, inside the 140 run here. The enemies have life -1, so that none is destroyed and
// leaves the count short.
TEST_F(LockOnTest, FourthCharacterLocksOneEnemyEveryFiveFramesFromItsNinetyFirst) {
    Equip(3, false);
    for (int k = 0; k < 8; ++k) Target(300, 240, -1);
    Hold(false, true);
    RunPlayFrames(1);
    const int pressed = Steps();
    RunPlayFrames(140);
    std::vector<int> locks;
    for (const PlayerSpawn& s : SpawnsOf(kEffectLockOnLaser)) locks.push_back(s.step - pressed);
    ASSERT_GE(locks.size(), 8u);
    for (size_t k = 0; k < 8; ++k) EXPECT_EQ(locks[k], 91 + 5 * static_cast<int>(k)) << k;
}

// The state expected after the step numbered t, counting from 0, so t = 0 means after the first
// step.
struct DemoPoint {
    i32 t;
    i32 x, y;
    bool visible;
    bool hittable;
    bool release;
};

// The points must stand in rising order of t, because the test only steps forward and would
// compare an earlier point with a later state.
struct DemoCase {
    u32 character;
    std::vector<DemoPoint> points;
};

TEST_F(LockOnTest, TheSelectScreensSightKeyFrames) {
    // Character 0's path runs at 10 pixels a frame on each axis in use: from (170, 110) at t =
    // 385, seven frames of +10 and -10 give (240, 40) at 392, then 36 frames to the right give x
    // 600 at 428. Its release lasts one frame, while those of characters 2 and 3 stay up over
    // many.
    const std::vector<DemoCase> cases = {
        {0,
         {{383, 160, 120, false, true, false},
          {385, 170, 110, true, true, false},
          {392, 240, 40, true, true, false},
          {428, 600, 40, true, true, false},
          {563, 600, 40, true, true, false},
          {564, 590, 50, true, true, false},
          {579, 440, 200, true, true, false},
          {618, 50, 200, true, true, false},
          {619, 50, 190, true, true, false},
          {634, 50, 40, true, true, false},
          {644, 50, 40, true, false, true},
          {645, 50, 40, true, false, false}}},
        {2,
         {{0, 160, 120, false, true, false},
          {1, 368, 120, true, true, false},
          {533, 368, 120, true, true, false},
          {534, 368, 120, true, true, true},
          {900, 368, 120, true, true, true}}},
        {3,
         {{383, 160, 120, false, false, false},
          {504, 160, 120, false, true, true},
          {505, 357, 140, true, true, true},
          {773, -918, 230, true, true, true},
          {774, -936, 120, true, false, true},
          {803, 1533, -22, true, false, true},
          {804, 1554, 120, true, false, false}}},
    };
    for (const DemoCase& c : cases) {
        SetUp();
        SetCharacter(c.character);
        AddUnit(160, 120, kSelectDemo);
        // The sight is there before any Step, so the select screen's unit puts it out while it is
        // being added.
        CGameObject* sight = Sights().at(0);
        EXPECT_EQ(sight->m_size, c.character == 3 ? 65536 : 48);
        i32 t = 0;
        for (const DemoPoint& p : c.points) {
            // Runs up to and including step p.t; a first point at t = 383 takes 384 steps.
            while (t <= p.t) {
                Step();
                ++t;
            }
            const std::string at =
                "character " + std::to_string(c.character) + " t " + std::to_string(p.t);
            EXPECT_EQ(sight->m_x, p.x) << at;
            EXPECT_EQ(sight->m_y, p.y) << at;
            EXPECT_EQ(sight->m_sprite->visible != 0, p.visible) << at;
            EXPECT_EQ(sight->m_hittable != 0, p.hittable) << at;
            EXPECT_EQ(theWorld.m_releaseLasers != 0, p.release) << at;
        }
        // Another character chosen: the sight ends.
        SetCharacter((c.character + 1) & 3);
        Step();
        EXPECT_EQ(sight->m_alive, 0);
    }
}

TEST_F(LockOnTest, TheSelectScreensSecondCharacterSightHomesOnTheTargets) {
    SetCharacter(1);
    AddUnit(160, 120, kSelectDemo);
    CGameObject* sight = Sights().at(0);
    Step(506);  // t = 505: told to open, still closed
    EXPECT_EQ(sight->m_sprite->visible, 0);
    EXPECT_EQ(sight->m_x, 160);
    EXPECT_EQ(sight->m_y, 120);
    // t = 506: open one step, and 8 pixels toward the first target at (664, 40).
    Step();
    EXPECT_EQ(sight->m_sprite->visible, 1);
    // The target lies 504 to the right and 80 up, about 510 away. Eight pixels along that line are
    // about 7.9 and -1.25, which come out as 7 and -2.
    EXPECT_EQ(sight->m_x, 167);
    EXPECT_EQ(sight->m_y, 118);
    EXPECT_EQ(sight->m_hittable, 1);
    EXPECT_EQ(theWorld.m_releaseLasers, 0);
    Step(138);  // t = 644
    EXPECT_EQ(theWorld.m_releaseLasers, 1);
    EXPECT_EQ(sight->m_hittable, 1);
    // Release and hittable flag stay up together through t = 653 and both drop at 654, whereas
    // character 0's sight stops being hittable in the frame of its release.
    Step(9);  // t = 653
    EXPECT_EQ(sight->m_hittable, 1);
    Step();
    EXPECT_EQ(sight->m_hittable, 0);
    EXPECT_EQ(theWorld.m_releaseLasers, 0);
}

struct VolleyCase {
    u32 character;
    bool keys;
};

TEST_F(LockOnTest, OneVolleyPerCharacterUnderMouseAndKeys) {
    const VolleyCase cases[] = {{0, false}, {0, true}, {1, false}, {1, true},
                                {2, false}, {2, true}, {3, false}, {3, true}};
    for (const VolleyCase& c : cases) {
        SetUp();
        std::vector<std::string> trace;
        CPlayerUnit* ship = Equip(c.character, c.keys);
        theCallTrace = &trace;
        const std::string at =
            "character " + std::to_string(c.character) + " keys " + std::to_string(c.keys);
        // Three enemies of 64 hit points: one lock each, one laser hit destroys each.
        const i32 ex = c.character == 2 ? 208 : 300;
        Target(ex, 240);
        Target(ex + 16, 256);
        Target(ex + 16, 224);
        if (c.character == 0) Cursor(ex, 240);
        // The second character's sight is out without a press.
        Hold(false, c.character != 2);
        RunPlayFrames(1);
        // Taken after the press, because under keys the press itself can add a call that belongs
        // to no hit.
        const u32 callsAfterPress = LaserHitCalls();
        // Hold until the three are locked (the fourth character's ring opens at its 91st frame).
        for (int n = 0; n < 200 && SpawnsOf(kEffectLockOnLaser).size() < 3; ++n) RunPlayFrames(1);
        ASSERT_EQ(SpawnsOf(kEffectLockOnLaser).size(), 3u) << at;
        // Character 3 releases every frame, so its first lasers have left before the third lock is
        // made.
        if (c.character != 3) {
            EXPECT_EQ(theWorld.m_lasersPending, 3u) << at;
        }
        if (c.character == 2) {
            // The second character's lasers wait for a press.
            Hold(false, false);
            // For character 2 letting go must change nothing: after five frames all three lasers
            // still wait, and only the new press sends them off.
            RunPlayFrames(5);
            EXPECT_EQ(theWorld.m_lasersPending, 3u) << at;
            Hold(false, true);
        } else {
            Hold(false, false);
        }
        RunPlayFrames(1);
        if (c.character != 3) {
            EXPECT_EQ(theWorld.m_lasersPending, 0u) << at;
            EXPECT_EQ(ShipWork(*ship).m_flashFrames, c.character == 2 ? 60 : 30) << at;
        }
        Hold(false, false);
        Cursor(100, 240);
        for (int n = 0; n < 400 && theWorld.m_liveLasers != 0; ++n) RunPlayFrames(1);
        EXPECT_EQ(theWorld.m_liveLasers, 0u) << at;
        EXPECT_EQ(theWorld.m_lasersPending, 0u) << at;
        EXPECT_EQ(theWorld.m_lasersFired, 0u) << at;
        EXPECT_EQ(theWorld.m_laserHits, 0u) << at;
        int killed = 0;
        for (const std::string& line : trace) {
            // The whole trace line has to match, so a change to its wording or numbers makes this
            // count 0 even if the enemies are destroyed.
            if (line == "score.OnEnemyDestroyed 2f0000ff 41400507") ++killed;
        }
        EXPECT_EQ(killed, 3) << at;
        // Three hits, then the volley's end once.
        EXPECT_EQ(LaserHitCalls() - callsAfterPress, 4u) << at;
        EXPECT_EQ(theWorld.m_score.m_lastLaserHits, 0u) << at;
        theCallTrace = nullptr;
    }
}

}  // namespace
