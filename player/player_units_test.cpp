// The ship (movement, cursor modes, entry, flash), the bomb control and the barrier.
#include "player/player_units.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/app/app_flags.h"
#include "engine/platform/input_device.h"
#include "engine/platform/sprite_list.h"
#include "player/player_shots.h"
#include "tests/support/player_fixture.h"
#include "world/effects/effect_family41.h"

namespace {

using ShipTest = PlayerTest;

constexpr TypeId kShipKind = 0x00000001;

// Compares the nine fields named here one by one, so a mode counts as equal only when the whole
// row was loaded. A field left out of this list could differ without failing a test.
bool SameMode(const InputModeRow& a, const InputModeRow& b) {
    return a.keyMove == b.keyMove && a.mouseMove == b.mouseMove &&
           a.straightBoost == b.straightBoost && a.oneStep == b.oneStep && a.speed == b.speed &&
           a.mouseShift == b.mouseShift && a.radius == b.radius && a.altSpeed == b.altSpeed &&
           a.innerClip == b.innerClip;
}

// The mode a fresh input device takes from a row.
InputModeRow ModeOfRow(i32 row, bool altSpeed) {
    // Uses a device of its own, so the expected mode comes from LoadMode itself and the world's
    // input device, which the tests inspect, is left untouched.
    CInputDevice device;
    device.LoadMode(row, altSpeed);
    return device.m_mode;
}

// d is the cursor's offset from the ship along one axis, step the distance in pixels the ship
// should cover in a single frame.
struct EasedCase {
    i32 d;
    i32 step;
};

// The step is (d + 3) >> 2 for d >= 0 and d >> 2 below zero. For d = 5 that is 8 >> 2 = 2, and for
// d = -5 the shift rounds -1.25 down to -2. A plain division would give 0 for d = 1, and the ship
// would stop just short of the cursor.
TEST_F(ShipTest, EasedStepIsAQuarterRoundedAwayFromZero) {
    const std::vector<EasedCase> cases = {
        {1, 1}, {-1, -1}, {3, 1}, {-3, -1},    {4, 1},        {-4, -1},
        {5, 2}, {-5, -2}, {0, 0}, {1000, 250}, {-1000, -250}, {9, 3},
    };
    for (const EasedCase& c : cases) {
        // gtest runs SetUp once per test, so it is called again here to start each case anew;
        // otherwise the ships of earlier cases would stay in the lists and also move.
        SetUp();
        SetCharacter(1);
        CPlayerUnit* ship = AddShip(300, 200);
        Cursor(300 + c.d, 200);
        Step();
        EXPECT_EQ(ship->m_x, 300 + c.step) << "d " << c.d;
        EXPECT_EQ(ship->m_y, 200);
        // The world holds a copy of the ship's position for other code to read, and the copy has
        // to be from this frame, not the one before.
        EXPECT_EQ(theWorld.m_playerX, ship->m_x);
        EXPECT_EQ(theWorld.m_playerY, ship->m_y);
        // The ship's cell is 48 pixels wide and high, so the sprite's top left corner lies 24
        // pixels left of and above its centre.
        EXPECT_EQ(ship->m_sprite->destX, ship->m_x - 24);
        EXPECT_EQ(ship->m_sprite->destY, ship->m_y - 24);
    }
}

TEST_F(ShipTest, EasedStepUpAndDownTable) {
    // The same rounding on y, on its own: cursor straight below or above.
    const std::vector<EasedCase> cases = {{1, 1}, {-1, -1}, {5, 2}, {-5, -2}, {4, 1}, {-4, -1}};
    // y is tested separately from x, so a mix-up of the two axes shows up: x must stay at 300
    // while y alone changes.
    for (const EasedCase& c : cases) {
        SetUp();
        SetCharacter(2);
        CPlayerUnit* ship = AddShip(300, 200);
        Cursor(300, 200 + c.d);
        Step();
        EXPECT_EQ(ship->m_x, 300);
        EXPECT_EQ(ship->m_y, 200 + c.step) << "d " << c.d;
    }
}

// With key control on there is no easing: the ship covers 283 pixels left and 201 down in one
// frame, and the world's copy of its position follows in that same frame.
TEST_F(ShipTest, DirectShipStandsOnTheCursor) {
    SetKeyControl(true);
    SetCharacter(3);
    CPlayerUnit* ship = AddShip(300, 200);
    Cursor(17, 401);
    Step();
    EXPECT_EQ(ship->m_x, 17);
    EXPECT_EQ(ship->m_y, 401);
    EXPECT_EQ(theWorld.m_playerX, 17);
    EXPECT_EQ(theWorld.m_playerY, 401);
}

// Covers character 0 under both kinds of control. Three frames with button 2 down must not move
// the ship although the cursor is 40 pixels away on both axes, and the frame of the release must
// not move it either.
TEST_F(ShipTest, HoldingShipsStandStillWhileButton2IsHeldAndPutTheCursorBackOnRelease) {
    for (const bool keys : {false, true}) {
        SetUp();
        SetKeyControl(keys);
        SetCharacter(0);
        CPlayerUnit* ship = AddShip(300, 200);
        Step();
        Hold(false, true);
        Cursor(340, 240);
        Step(3);
        EXPECT_EQ(ship->m_x, 300) << "keys " << keys;
        EXPECT_EQ(ship->m_y, 200);
        // The release frame: no move, the cursor back on the ship.
        theWorld.m_input.SetCursor(999, 999);
        // The cursor has just been set far away from the ship, so reading (300, 200) after the
        // step shows that the release frame wrote the ship's position into it.
        Hold(false, false);
        Step();
        EXPECT_EQ(ship->m_x, 300);
        EXPECT_EQ(ship->m_y, 200);
        EXPECT_EQ(theWorld.m_input.m_cursorX, 300);
        EXPECT_EQ(theWorld.m_input.m_cursorY, 200);
        Step();
        // On the next frame the ship heads for (340, 240) again. Eased control covers (40 + 3) >>
        // 2 = 10 pixels on each axis, key control the full 40.
        EXPECT_EQ(ship->m_x, keys ? 340 : 310);
        EXPECT_EQ(ship->m_y, keys ? 240 : 210);
    }
}

// The counterpart of the holding test: for characters 1 to 3 button 2 does not stop the ship. The
// first frame covers 43 >> 2 = 10 pixels with eased control and all 40 with key control.
TEST_F(ShipTest, OtherCharactersMoveWhileButton2IsHeld) {
    for (const bool keys : {false, true}) {
        for (u32 c = 1; c <= 3; ++c) {
            SetUp();
            SetKeyControl(keys);
            SetCharacter(c);
            CPlayerUnit* ship = AddShip(300, 200);
            Hold(false, true);
            Cursor(340, 200);
            Step();
            EXPECT_EQ(ship->m_x, keys ? 340 : 310) << "character " << c;
        }
    }
}

// The expected row is 7 + 8 for key control + 2 * character + 1 for locking. Key control,
// character 2 and locking give 7 + 8 + 4 + 1 = 20.
struct CursorModeCase {
    bool keys;
    u32 character;
    bool locking;
    i32 row;
};

TEST_F(ShipTest, CursorModeRowsByControlCharacterAndLocking) {
    const std::vector<CursorModeCase> cases = {
        {false, 0, false, 7},  {false, 0, true, 8},  {false, 1, false, 9},  {false, 1, true, 10},
        {false, 2, false, 11}, {false, 2, true, 12}, {false, 3, false, 13}, {false, 3, true, 14},
        {true, 0, false, 15},  {true, 0, true, 16},  {true, 1, false, 17},  {true, 1, true, 18},
        {true, 2, false, 19},  {true, 2, true, 20},  {true, 3, false, 21},  {true, 3, true, 22},
    };
    for (const CursorModeCase& c : cases) {
        for (const bool alt : {false, true}) {
            SetUp();
            SetKeyControl(c.keys);
            SetCharacter(c.character);
            CPlayerUnit* ship = AddShip(120, 130);
            ShipWork w(*ship);
            // Bit 0 of the ship's flags picks the alternative speed, so all sixteen rows are tried
            // with the bit clear and with it set.
            w.m_shipFlags = alt ? 1 : 0;
            // The cursor starts away from the ship, which makes the last argument of
            // SetShipCursorMode visible: with false it stays at (5, 6), with true it jumps to the
            // ship at (120, 130). The mode loaded is the same for both.
            theWorld.m_input.SetCursor(5, 6);
            SetShipCursorMode(*ship, c.locking, false);
            EXPECT_TRUE(SameMode(theWorld.m_input.m_mode, ModeOfRow(c.row, alt)))
                << "row " << c.row << " alt " << alt;
            EXPECT_EQ(theWorld.m_input.m_cursorX, 5);
            SetShipCursorMode(*ship, c.locking, true);
            EXPECT_TRUE(SameMode(theWorld.m_input.m_mode, ModeOfRow(c.row, alt)));
            EXPECT_EQ(theWorld.m_input.m_cursorX, 120);
            EXPECT_EQ(theWorld.m_input.m_cursorY, 130);
        }
    }
}

// Bit 1 is rewritten from the locking argument on each call, while bit 0 and the higher bits keep
// their values. So 3 without locking becomes 1, and 0x7C with locking becomes 0x7E.
TEST_F(ShipTest, CursorModeKeepsTheSpeedBitAndSetsTheLockingBit) {
    struct FlagCase {
        i32 before;
        bool locking;
        i32 after;
    };
    const std::vector<FlagCase> cases = {
        {0, false, 0}, {0, true, 2},  {1, false, 1}, {1, true, 3},
        {2, false, 0}, {3, false, 1}, {3, true, 3},  {0x7C, true, 0x7E},
    };
    CPlayerUnit* ship = AddShip(100, 100);
    // One ship serves all the cases, because the flags are written afresh before each call and
    // nothing carries over.
    for (const FlagCase& c : cases) {
        ShipWork(*ship).m_shipFlags = c.before;
        SetShipCursorMode(*ship, c.locking, false);
        EXPECT_EQ(ShipWork(*ship).m_shipFlags, c.after) << "before " << c.before;
    }
}

// The last argument of AddShip asks for the entry sequence, so the ship is built hidden and
// unhittable with its timer at 0. The source row is the character times 48, here 96, and the
// cursor mode is row 7 + 2 * 2 = 11.
TEST_F(ShipTest, ConstructionSetsSizeSpriteCursorAndPosition) {
    SetCharacter(2);
    // Puts the cursor somewhere else first, so that finding it at (150, 250) later proves that
    // construction moved it to the ship.
    theWorld.m_input.SetCursor(0, 0);
    CPlayerUnit* ship = AddShip(150, 250, true);
    ShipWork w(*ship);
    EXPECT_EQ(ship->m_size, 10);
    EXPECT_EQ(ship->m_hittable, 0);
    EXPECT_EQ(ship->m_life, 1);
    EXPECT_EQ(w.m_entryTimer, 0);
    EXPECT_EQ(ship->m_sprite->src, (RECT{0, 96, 47, 143}));
    EXPECT_EQ(ship->m_sprite->destX, 126);
    EXPECT_EQ(ship->m_sprite->destY, 226);
    EXPECT_EQ(ship->m_sprite->visible, 0);
    EXPECT_EQ(theWorld.m_playerX, 150);
    EXPECT_EQ(theWorld.m_playerY, 250);
    EXPECT_EQ(theWorld.m_input.m_cursorX, 150);
    EXPECT_EQ(theWorld.m_input.m_cursorY, 250);
    EXPECT_TRUE(SameMode(theWorld.m_input.m_mode, ModeOfRow(11, false)));
}

// Without the entry sequence the timer is already at or past kEntryDone after one frame, and that
// frame does what the entry would have spread over many: it shows the ship, makes it hittable and
// adds its equipment.
TEST_F(ShipTest, AShipThatAppearsAtOnceIsEquippedAndSolidOnItsFirstFrame) {
    CPlayerUnit* ship = AddShip(100, 200);
    Step();
    ShipWork w(*ship);
    EXPECT_EQ(ship->m_hittable, 1);
    EXPECT_EQ(ship->m_sprite->visible, 1);
    EXPECT_GE(w.m_entryTimer, kEntryDone);
    // The order matters to this test: gun, lock-on control, bomb control. Each is handed the
    // ship's handle, through which it finds its ship later, and starts at (0, 0).
    const std::vector<PlayerSpawn> added = SpawnsAt(1);
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(added[0].typeId, kGun1);
    EXPECT_EQ(added[1].typeId, kLockOnControl);
    EXPECT_EQ(added[2].typeId, kBombControl);
    for (const PlayerSpawn& s : added) {
        EXPECT_EQ(s.param, ship->Handle());
        EXPECT_EQ(s.x, 0);
        EXPECT_EQ(s.y, 0);
    }
    const std::vector<CGameObject*> guns = LivingOf(theWorld.m_playerList, kGun1);
    ASSERT_EQ(guns.size(), 1u);
    // The ship remembers its gun by handle, so the stored value must be that of the one living gun
    // and not merely nonzero.
    EXPECT_EQ(static_cast<u32>(w.m_gun), guns[0]->Handle());
    EXPECT_EQ(LivingOf(theWorld.m_playerList, kLockOnControl).size(), 1u);
    EXPECT_EQ(LivingOf(theWorld.m_playerList, kBombControl).size(), 1u);
}

// step is the absolute count of steps since the test began, not the distance from the row before.
struct EntryRow {
    int step;
    bool visible;
    bool hittable;
    size_t equipment;  // units added in this step
};

// The ship is hidden through step 120. At 121 it becomes hittable and gets its equipment, still
// unseen. From 122 to 300 it shows on even steps only, and from 301 on it stays visible.
TEST_F(ShipTest, EntrySequenceFrameByFrame) {
    CPlayerUnit* ship = AddShip(100, 200, true);
    // Suppression is switched on by hand, so that its end at step 301 can be seen as a change from
    // 1 to 0.
    theWorld.m_shotsSuppressed = 1;
    const std::vector<EntryRow> rows = {
        {1, false, false, 0},  {40, false, false, 0}, {41, false, false, 0}, {120, false, false, 0},
        {121, false, true, 3}, {122, true, true, 0},  {123, false, true, 0}, {124, true, true, 0},
        {299, false, true, 0}, {300, true, true, 0},  {301, true, true, 0},  {302, true, true, 0},
        {400, true, true, 0},
    };
    for (const EntryRow& r : rows) {
        // Advances by the difference to the row's step, so the rows must be in rising order: from
        // step 41 to the row for 120 it takes 79 steps.
        Step(r.step - Steps());
        EXPECT_EQ(ship->m_sprite->visible != 0, r.visible) << "step " << r.step;
        EXPECT_EQ(ship->m_hittable != 0, r.hittable) << "step " << r.step;
        EXPECT_EQ(SpawnsAt(r.step).size(), r.equipment) << "step " << r.step;
        EXPECT_EQ(ship->m_alive, 1);
        // Enemy fire comes back with the ship's solid frame.
        EXPECT_EQ(theWorld.m_shotsSuppressed, r.step <= 300 ? 1 : 0) << "step " << r.step;
    }
    // The timer stops at 301 although 400 steps have run. If it went on or started over, the blink
    // or the equipping could happen again.
    EXPECT_EQ(ShipWork(*ship).m_entryTimer, 301);
    // The ship itself and one set of equipment.
    EXPECT_EQ(Spawns().size(), 4u);
}

// With no lives left the ship still lives through 40 frames and ends on the 41st, well before the
// frame that would equip it. The single spawn on record is therefore the ship itself.
TEST_F(ShipTest, WithoutLivesTheShipLeavesAtFrame40UnseenAndUnequipped) {
    theWorld.m_lives.m_livesLeft = 0;
    CPlayerUnit* ship = AddShip(100, 200, true);
    Step(40);
    EXPECT_EQ(ship->m_alive, 1);
    Step();
    EXPECT_EQ(ship->m_alive, 0);
    EXPECT_EQ(ship->m_sprite->visible, 0);
    EXPECT_EQ(Spawns().size(), 1u);
}

// A count of -1 must not be taken for an empty one. If the check at frame 41 were for zero or
// less, the ship would be gone before it could get its gun at frame 121.
TEST_F(ShipTest, EndlessLivesKeepTheShip) {
    theWorld.m_lives.m_livesLeft = -1;
    CPlayerUnit* ship = AddShip(100, 200, true);
    Step(121);
    EXPECT_EQ(ship->m_alive, 1);
    EXPECT_EQ(SpawnsOf(kGun1).size(), 1u);
}

// Setting the timer back gives a ship already in play the blink without the hidden part. From 121
// the steps lead to 122, shown, then 123, hidden, and after 178 more to 301, where the ship is
// solid and enemy fire returns. Because the blink starts past the equipping frame, the ship keeps
// its single gun.
TEST_F(ShipTest, ShieldBlinkRestartsAt121AndEndsSolid) {
    CPlayerUnit* ship = AddShip(100, 200);
    Step();
    theWorld.m_shotsSuppressed = 1;
    ShipWork(*ship).m_entryTimer = kEntryBlinkStart;
    Step();
    EXPECT_EQ(ship->m_sprite->visible, 1);
    Step();
    EXPECT_EQ(ship->m_sprite->visible, 0);
    Step(178);
    EXPECT_EQ(ship->m_sprite->visible, 1);
    EXPECT_EQ(theWorld.m_shotsSuppressed, 0);
    EXPECT_EQ(ShipWork(*ship).m_entryTimer, 301);
    // No second set of equipment.
    EXPECT_EQ(SpawnsOf(kGun1).size(), 1u);
}

// The column follows bit 1 of the frames left: 5 and 4 give column 0, 3 and 2 give column 48, 1
// and 0 give column 0 again. The row at y = 48 belongs to character 1 and does not change. The
// seventh step checks that the counter rests at 0 and does not go negative.
TEST_F(ShipTest, FlashAlternatesTheColumnsEveryTwoFrames) {
    SetCharacter(1);
    CPlayerUnit* ship = AddShip(100, 200);
    Step();
    ShipWork(*ship).m_flashFrames = 6;
    // The flash frames left after each step, and the column shown.
    const std::vector<std::pair<i32, i32>> expected = {{5, 0}, {4, 0}, {3, 48}, {2, 48},
                                                       {1, 0}, {0, 0}, {0, 0}};
    for (const auto& [left, column] : expected) {
        Step();
        EXPECT_EQ(ShipWork(*ship).m_flashFrames, left);
        EXPECT_EQ(ship->m_sprite->src, (RECT{column, 48, column + 47, 95})) << "left " << left;
    }
}

TEST_F(ShipTest, PowerClockCountsUpAndStopsAtItsCeiling) {
    CPlayerUnit* ship = AddShip(100, 200);
    // ShipWork is a view of the ship's own words and not a copy: made once before the steps, it
    // reads the values after them, and writing through it changes the ship.
    ShipWork w(*ship);
    Step(3);
    EXPECT_EQ(w.m_powerClock, 3);
    // A negative clock is the power-up time still to run. It rises by one a frame like any other
    // value, so -240 lasts exactly 240 frames.
    w.m_powerClock = -240;
    Step(240);
    EXPECT_EQ(w.m_powerClock, 0);
    w.m_powerClock = kCounterCeiling - 1;
    Step(3);
    EXPECT_EQ(w.m_powerClock, kCounterCeiling);
}

// The bomb: two presses at most 3 frames apart.
class BombTest : public PlayerTest {
  protected:
    // Reads the member character, so a test that wants another ship sets character and calls SetUp
    // again. The one step lets the ship add its equipment, without which there is no bomb control
    // to look up. Spawns and sounds are cleared afterwards, so the tests see only what their own
    // presses cause.
    void SetUp() override {
        PlayerTest::SetUp();
        SetCharacter(character);
        ship = AddShip(100, 200);
        Step();
        bomb = LivingOf(theWorld.m_playerList, kBombControl).at(0);
        ClearSpawns();
        ClearSounds();
    }
    // Presses one button, then the other `offset` frames later; the step of the second press.
    int PressBoth(bool button1First, int offset) {
        Hold(button1First, !button1First);
        // Replaces the single press before a step has run, so both buttons go down in the same
        // frame.
        if (offset == 0) Hold(true, true);
        Step();
        if (offset > 0) {
            // The first press has already used one step, so offset - 1 more pass before the
            // second. With offset 3 the first press falls on step s, two steps follow, and the
            // second press falls on s + 3.
            Step(offset - 1);
            Hold(true, true);
            Step();
        }
        return Steps();
    }

    u32 character = 0;
    // The beam sounds (the gun fires too while button 1 is held).
    std::vector<PlayerSound> BeamSounds() const {
        std::vector<PlayerSound> found;
        for (const PlayerSound& s : Sounds()) {
            if (s.slot == 12) found.push_back(s);
        }
        return found;
    }

    CPlayerUnit* ship = nullptr;
    CGameObject* bomb = nullptr;
};

// state is the capture state before the presses and stateAfter the one expected afterwards; beam
// tells whether one capture beam must appear on the step of the second press.
struct BombCase {
    int offset;
    bool button1First;
    bool gaugeFull;
    i32 state;
    bool beam;
    i32 stateAfter;
    i32 timerAfter;  // 0: unchanged
};

// Presses up to 3 frames apart count as one command, in either order; 4 or 5 apart do nothing.
// From state 0 the command needs a full gauge, fires a beam and leads to state 1. In state 1 it is
// ignored. In states 2 and 3 it works without a full gauge: no beam, the state goes back to 0 and
// the ship's timer is set to 121, which starts the blink.
TEST_F(BombTest, PressesGaugeAndCaptureState) {
    const std::vector<BombCase> cases = {
        {0, true, true, 0, true, 1, 0},      {1, true, true, 0, true, 1, 0},
        {2, false, true, 0, true, 1, 0},     {3, true, true, 0, true, 1, 0},
        {3, false, true, 0, true, 1, 0},     {4, true, true, 0, false, 0, 0},
        {4, false, true, 0, false, 0, 0},    {0, true, false, 0, false, 0, 0},
        {0, true, true, 1, false, 1, 0},     {2, true, true, 2, false, 0, 121},
        {1, false, false, 3, false, 0, 121}, {5, true, false, 2, false, 2, 0},
    };
    for (const BombCase& c : cases) {
        SetUp();
        // 160 is the lowest value that counts as full, so 159 tests the edge.
        theWorld.m_score.m_gauge = c.gaugeFull ? 160 : 159;
        ShipWork w(*ship);
        w.m_captureState = c.state;
        const i32 timer = w.m_entryTimer;
        const int step = PressBoth(c.button1First, c.offset);
        const std::vector<PlayerSpawn> beams = SpawnsOf(kCaptureBeam);
        const std::string what = "offset " + std::to_string(c.offset) + " state " +
                                 std::to_string(c.state) + " gauge " + std::to_string(c.gaugeFull);
        if (c.beam) {
            ASSERT_EQ(beams.size(), 1u) << what;
            EXPECT_EQ(beams[0].step, step);
            EXPECT_EQ(beams[0].x, 100);
            EXPECT_EQ(beams[0].y, 200);
            EXPECT_EQ(beams[0].param, ship->Handle());
            EXPECT_EQ(BeamSounds(), (std::vector<PlayerSound>{{step, 12, -3520}})) << what;
        } else {
            EXPECT_TRUE(beams.empty()) << what;
            EXPECT_TRUE(BeamSounds().empty()) << what;
        }
        EXPECT_EQ(w.m_captureState, c.stateAfter) << what;
        EXPECT_EQ(w.m_entryTimer, c.timerAfter != 0 ? c.timerAfter : timer) << what;
    }
}

// Starting at 5 keeps the counters outside the 3-frame window. If they started at 0, the first
// press of one button would look like the second half of a pair.
TEST_F(BombTest, CountersStartAtFiveAndStopAtTheirCeiling) {
    BombWork b(*bomb);
    // Built with 5 and 5, then one update in the ship's first frame.
    EXPECT_EQ(b.m_sincePress1, 6);
    EXPECT_EQ(b.m_sincePress2, 6);
    // One counter starts just below the ceiling and has to stop there after its first step; the
    // other starts on it and must not move at all.
    b.m_sincePress1 = kCounterCeiling - 1;
    b.m_sincePress2 = kCounterCeiling;
    Step(2);
    EXPECT_EQ(b.m_sincePress1, kCounterCeiling);
    EXPECT_EQ(b.m_sincePress2, kCounterCeiling);
    // A single press long after the other never fires.
    Hold(true, false);
    Step();
    EXPECT_TRUE(SpawnsOf(kCaptureBeam).empty());
}

// The presses fall in the frame in which the control sees a ship without life. It must end itself
// then, without a beam and without touching the capture state.
TEST_F(BombTest, ADeadShipFiresNothingAndEndsTheControl) {
    ship->m_life = 0;
    PressBoth(true, 0);
    EXPECT_TRUE(SpawnsOf(kCaptureBeam).empty());
    EXPECT_EQ(ShipWork(*ship).m_captureState, 0);
    EXPECT_EQ(bomb->m_alive, 0);
}

// 12345 is a handle that belongs to no unit, so the control finds no ship on its first update.
TEST_F(BombTest, AControlWithoutAShipEndsAtOnce) {
    CPlayerUnit* stray = AddUnit(0, 0, kBombControl, 12345);
    Step();
    EXPECT_EQ(stray->m_alive, 0);
}

// This character gets a volley in place of a capture. 59 frames are left after the step of the
// second press, and a beam leaves whenever the frames left are a multiple of 4: at 56 three steps
// later, then every fourth step down to 0, which makes 15. The 70 steps run past the end to show
// that no sixteenth follows.
TEST_F(BombTest, TheFourthCharacterFiresFifteenBeamsAndNeverHolds) {
    character = 3;
    SetUp();
    ShipWork w(*ship);
    const int step = PressBoth(true, 1);
    EXPECT_EQ(BombWork(*bomb).m_volleyFrames, 59);
    EXPECT_EQ(w.m_entryTimer, 121);
    Step(70);
    const std::vector<PlayerSpawn> beams = SpawnsOf(kCaptureBeam);
    ASSERT_EQ(beams.size(), 15u);
    std::vector<PlayerSound> expected;
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(beams[i].step, step + 3 + 4 * i);
        expected.push_back({step + 3 + 4 * i, 12, -3520});
    }
    EXPECT_EQ(BeamSounds(), expected);
    EXPECT_EQ(w.m_captureState, 0);
    // Without a full gauge nothing starts.
    theWorld.m_score.m_gauge = 10;
    ClearSpawns();
    // Both buttons are released for a frame, so that the next PressBoth makes new presses and not
    // a continued hold.
    Hold(false, false);
    Step();
    PressBoth(false, 0);
    // A volley's first beam comes three steps after the press, so a check made at once would pass
    // even if a volley had started.
    Step(10);
    EXPECT_TRUE(SpawnsOf(kCaptureBeam).empty());
}

TEST_F(BombTest, TheFourthCharacterHasNoCaptureState) {
    character = 3;
    SetUp();
    ShipWork(*ship).m_captureState = 2;
    Step();
    EXPECT_EQ(ShipWork(*ship).m_captureState, 0);
}

// The recall flag ends the pod controllers while it is set, see IsPodControllerAlive. The bomb
// control lets it stand in states 2 and 3 and clears it in states 0 and 1, so an old recall cannot
// end the next pod's controllers.
TEST_F(BombTest, PodsRecallIsClearedUnlessAnEnemyIsHeld) {
    struct RecallCase {
        i32 state;
        u8 after;
    };
    for (const RecallCase& c : std::vector<RecallCase>{{0, 0}, {1, 0}, {2, 1}, {3, 1}}) {
        ShipWork(*ship).m_captureState = c.state;
        theWorld.m_podsRecall = 1;
        Step();
        EXPECT_EQ(theWorld.m_podsRecall, c.after) << "state " << c.state;
    }
}

// The barrier around a ship at (300, 200).
class BarrierTest : public PlayerTest {
  protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ship = AddShip(300, 200);
        Step();
        // The barrier is added by hand and finds its ship through the handle it is given. The
        // record of this spawn is cleared, which leaves only the barrier's own pieces to count.
        barrier = AddUnit(300, 200, kBarrier, ship->Handle());
        ClearSpawns();
    }
    // Steps until the barrier's spin is `spin`; the pieces of that last step.
    std::vector<PlayerSpawn> PiecesAtSpin(i32 spin) {
        // Clears the record before each step, so only the last step's pieces remain. Ask for
        // rising spins: if the barrier is already at the spin wanted, no step is made and the
        // pieces of the step before are returned.
        while (BarrierWork(*barrier).m_spin < spin) {
            ClearSpawns();
            Step();
        }
        return Spawns();
    }

    CPlayerUnit* ship = nullptr;
    CGameObject* barrier = nullptr;
};

// The three positions stand in the order in which the barrier adds its pieces.
struct PieceCase {
    i32 spin;
    TypeId kind;
    POINT pieces[3];
};

// The pattern repeats after 32 frames, so spins 4 and 36 match, as do 8 and 40. Spins 8 and 24
// have the same three positions but different kinds, which shows that the kind depends on the spin
// and not on where a piece lies.
TEST_F(BarrierTest, PiecesTurnAroundTheShipInFrontOrBehind) {
    const std::vector<PieceCase> cases = {
        {4, kEffectSmallFlash, {{300, 161}, {334, 220}, {265, 220}}},
        {8, kBarrierPiece, {{284, 200}, {307, 214}, {307, 187}}},
        {16, kBarrierPiece, {{315, 200}, {292, 187}, {292, 214}}},
        {24, kEffectSmallFlash, {{284, 200}, {307, 214}, {307, 187}}},
        {36, kEffectSmallFlash, {{300, 161}, {334, 220}, {265, 220}}},
        {40, kBarrierPiece, {{284, 200}, {307, 214}, {307, 187}}},
    };
    for (const PieceCase& c : cases) {
        const std::vector<PlayerSpawn> pieces = PiecesAtSpin(c.spin);
        ASSERT_EQ(pieces.size(), 3u) << "spin " << c.spin;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(pieces[i].typeId, c.kind) << "spin " << c.spin;
            EXPECT_EQ(pieces[i].x, c.pieces[i].x) << "spin " << c.spin << " piece " << i;
            EXPECT_EQ(pieces[i].y, c.pieces[i].y) << "spin " << c.spin << " piece " << i;
            // A plain piece gets the number 0 and no pointer, so it has no drift and stays where
            // it was put.
            EXPECT_EQ(pieces[i].param, 0u);
            EXPECT_FALSE(pieces[i].pointer);
        }
    }
}

TEST_F(BarrierTest, FrontAndBehindBySpin) {
    for (i32 spin = 1; spin <= 64; ++spin) {
        const std::vector<PlayerSpawn> pieces = PiecesAtSpin(spin);
        ASSERT_EQ(pieces.size(), 3u);
        // Two full turns are covered. Spin 40 has phase 8 and gives barrier pieces, spin 24 is
        // just past the range and gives flashes, and spin 64 is back at phase 0.
        const i32 phase = spin & 31;
        EXPECT_EQ(pieces[0].typeId, phase >= 8 && phase <= 23 ? kBarrierPiece : kEffectSmallFlash)
            << "spin " << spin;
    }
}

// The fourth piece is thrown from outside towards the ship. At spin 8 it starts 80 pixels to the
// right and drifts left, at 16 it starts 79 to the left and drifts right. At spin 1 it starts 146
// left and 60 above, and its drift of 4700 to 1940 has about the same proportion.
TEST_F(BarrierTest, WithTheExtraBitAFourthPieceIsThrown) {
    theWorld.m_progress.Set(kProgBarrierExtra);
    struct ThrowCase {
        i32 spin;
        POINT at;
        POINT drift;
    };
    const std::vector<ThrowCase> cases = {
        {1, {154, 140}, {4700, 1940}},
        {8, {380, 200}, {-2550, 0}},
        {16, {221, 200}, {2550, 0}},
    };
    for (const ThrowCase& c : cases) {
        const std::vector<PlayerSpawn> pieces = PiecesAtSpin(c.spin);
        ASSERT_EQ(pieces.size(), 4u);
        const PlayerSpawn& thrown = pieces[3];
        EXPECT_EQ(thrown.typeId, kBarrierPiece);
        EXPECT_EQ(thrown.x, c.at.x) << "spin " << c.spin;
        EXPECT_EQ(thrown.y, c.at.y) << "spin " << c.spin;
        EXPECT_TRUE(thrown.pointer);
        EXPECT_EQ(thrown.pair, c.drift) << "spin " << c.spin;
    }
}

// The barrier sets the bit while its ship lives. When the ship has no life left, one step both
// clears the bit and ends the barrier, so the bit never outlasts it.
TEST_F(BarrierTest, ProgressBit16LastsWhileTheShipLives) {
    Step();
    EXPECT_TRUE(theWorld.m_progress.Test(kProgBarrier));
    ship->m_life = 0;
    Step();
    EXPECT_FALSE(theWorld.m_progress.Test(kProgBarrier));
    EXPECT_EQ(barrier->m_alive, 0);
}

TEST_F(BarrierTest, ABarrierWithoutAShipEndsAndClearsTheBit) {
    theWorld.m_progress.Set(kProgBarrier);
    // No ship has the handle 77. The bit was set beforehand, so its clearing can only be this
    // barrier's work.
    CPlayerUnit* stray = AddUnit(0, 0, kBarrier, 77);
    // The fixture's own barrier still has a living ship. Left alive, it would set the bit again
    // and add pieces of its own.
    barrier->m_alive = 0;
    Step();
    EXPECT_EQ(stray->m_alive, 0);
    EXPECT_FALSE(theWorld.m_progress.Test(kProgBarrier));
    EXPECT_TRUE(SpawnsOf(kBarrierPiece).empty());
    EXPECT_TRUE(SpawnsOf(kEffectSmallFlash).empty());
}

// The piece's source's left edge after each update, 0 when it ended on that update.
std::vector<i32> PieceTimeline(CPlayerShot* piece, int updates) {
    std::vector<i32> lefts;
    for (int i = 0; i < updates; ++i) {
        theWorld.m_playerShotList.Update();
        // An update that ends the piece adds -1, which cannot be confused with the left edge 0 of
        // the first cell. The list stops there, so its size is the number of updates the piece
        // took to end.
        lefts.push_back(piece->m_alive != 0 ? piece->m_sprite->src.left : -1);
        if (piece->m_alive == 0) break;
    }
    return lefts;
}

// The cells are 16 pixels wide and change on each update, so the left edge runs 0, 16, 32, 48, 64
// and the sixth update finds no cell left. The sprite starts 8 pixels left of x, half a cell.
TEST_F(PlayerTest, PlainBarrierPieceShowsFiveCellsAndEndsOnItsSixthUpdate) {
    CPlayerShot* piece = AddShot(100, 50, kBarrierPiece);
    EXPECT_EQ(piece->m_size, 1);
    EXPECT_EQ(piece->m_hittable, 0);
    EXPECT_EQ(piece->m_life, -1);
    EXPECT_EQ(piece->m_sprite->slot, 3);
    EXPECT_EQ(piece->m_sprite->src, (RECT{0, 432, 15, 447}));
    EXPECT_EQ(piece->m_sprite->destX, 92);
    EXPECT_EQ(piece->m_sprite->visible, 1);
    EXPECT_EQ(PieceTimeline(piece, 10), (std::vector<i32>{0, 16, 32, 48, 64, -1}));
    EXPECT_EQ(piece->m_x, 100);
    EXPECT_EQ(piece->m_y, 50);
}

// Each of the five cells lasts four updates, so the piece ends on update 21 and not on 6. The
// drift is in 1/1024 pixel per update: 2048 is 2 pixels and -512 half a pixel upwards.
TEST_F(PlayerTest, ThrownBarrierPieceStepsEveryFourthFrameAndDrifts) {
    const POINT drift{2048, -512};
    CPlayerShot* piece =
        theWorld.m_playerShotList.Add(MakeSpawnRecord(100, 50, kBarrierPiece, &drift));
    const std::vector<i32> lefts = PieceTimeline(piece, 30);
    const std::vector<i32> expected = {0,  0,  0,  0,  16, 16, 16, 16, 32, 32, 32,
                                       32, 48, 48, 48, 48, 64, 64, 64, 64, -1};
    EXPECT_EQ(lefts, expected);
    // 21 updates of 2 and -1/2 pixels.
    EXPECT_EQ(piece->m_x, 142);
    // 21 half pixels up from 50 is 39.5, rounded down to 39. The last update moves the piece too;
    // 20 updates would have ended at 40.
    EXPECT_EQ(piece->m_y, 39);
}

// A record can carry a number or a pointer to a drift. A nonzero number must not be read as an
// address, so the piece behaves like a plain one: no drift, ended on the sixth update.
TEST_F(PlayerTest, BarrierPieceGivenANumberStandsStill) {
    CPlayerShot* piece = AddShot(100, 50, kBarrierPiece, 0x12345);
    EXPECT_EQ(PieceTimeline(piece, 10).size(), 6u);
    EXPECT_EQ(piece->m_x, 100);
    EXPECT_EQ(piece->m_y, 50);
}

}  // namespace
