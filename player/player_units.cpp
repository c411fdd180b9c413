// The player units: the set-up of every kind, the ship with its entry, movement and flash, the
// two-button bomb and the barrier. The ship is the one object whose position the rest of the game
// reads: every frame it writes m_playerX and m_playerY.
#include "player/player_units.h"

#include "engine/base/math_tables.h"
#include "player/capture.h"
#include "player/guns.h"
#include "player/lock_on.h"
#include "player/player_common.h"
#include "player/player_shots.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_list.h"

using namespace player;

namespace {

// Ship routines by (key control ? 4 : 0) + character.
constexpr UpdateRoutine kShipRoutines[8] = {
    &UpdateShipEasedHold,  &UpdateShipEased,  &UpdateShipEased,  &UpdateShipEased,
    &UpdateShipDirectHold, &UpdateShipDirect, &UpdateShipDirect, &UpdateShipDirect,
};

// The three barrier pieces around the ship before they turn.
constexpr POINT kBarrierPoints[3] = {{256, 0}, {-128, 222}, {-128, -222}};

void InitShip(CPlayerUnit& s, const SpawnRecord& record) {
    ShipWork w(s);
    s.m_size = 10;
    s.m_hittable = 0;
    // Cleared before SetShipCursorMode runs below, which reads the speed bit from this word and
    // writes the word back.
    w.m_shipFlags = 0;
    w.m_entryTimer = record.Word() == 1 ? 0 : kEntryAtOnce;
    w.m_gun = 0;
    w.m_captureState = kCaptureIdle;
    w.m_powerClock = 0;
    w.m_flashFrames = 0;
    s.m_life = 1;
    const i32 c = Character();
    // Each character has its own row of 48-pixel cells: character 2 takes rows 96 to 143. The
    // sprite starts hidden, and the entry steps in UpdateShipCommon show it.
    SetSprite(s, 0, 0, 48 * c, 47, 48 * c + 47, WrapSub(s.m_x, 24), WrapSub(s.m_y, 24), false);
    // Key control with character 2 gives 4 + 2 = 6, UpdateShipDirect. Only character 0 gets a
    // holding routine. The choice is made once here, while SetShipCursorMode reads the options
    // again at each call.
    s.m_update = kShipRoutines[(KeyControl() ? 4 : 0) + c];
    SetShipCursorMode(s, false, true);
    // Set here as well as in MoveShip, so the position is already right before the ship's first
    // update.
    theWorld.m_playerX = s.m_x;
    theWorld.m_playerY = s.m_y;
}

void InitBombControl(CPlayerUnit& u, const SpawnRecord& record) {
    BombWork w(u);
    u.m_update = &UpdateBombControl;
    w.m_ship = record.SignedWord();
    // Both counts start too high to pair up: a single press on the first frame gives 0 + 5 = 5,
    // and UpdateBombControl wants less than 4.
    w.m_sincePress1 = 5;
    w.m_sincePress2 = 5;
    w.m_volleyFrames = 0;
}

void InitBarrier(CPlayerUnit& u, const SpawnRecord& record) {
    BarrierWork w(u);
    u.m_update = &UpdateBarrier;
    w.m_ship = record.SignedWord();
    w.m_spin = 0;
}

// The demonstration ship uses the same picture rows as the real one but is visible from the start
// and can't be hit. It keeps its own copy of the character, and its sight gets its handle.
void InitSelectDemo(CPlayerUnit& u) {
    SelectDemoWork w(u);
    u.m_update = &UpdateSelectDemo;
    u.m_size = 12;
    u.m_hittable = 0;
    w.m_demoFrame = -1;
    w.m_character = Character();
    u.m_work[5] = 0;
    const i32 c = w.m_character;
    SetSprite(u, 0, 0, 48 * c, 47, 48 * c + 47, WrapSub(u.m_x, 24), WrapSub(u.m_y, 24), true);
    theWorld.m_playerX = u.m_x;
    theWorld.m_playerY = u.m_y;
    theWorld.m_playerShotList.Add(MakeSpawnRecord(160, 120, kSelectDemoSight, u.Handle()));
}

// Unlike InitShip there is no entry sequence: the ship is visible and can be hit as soon as it is
// built.
void InitPracticeShip(CPlayerUnit& u, const SpawnRecord& record) {
    PracticeShipWork w(u);
    u.m_update = &UpdatePracticeShip;
    u.m_size = 16;
    u.m_hittable = 1;
    w.m_clock = 0;
    w.m_tries = record.SignedWord();
    u.m_life = 1;
    // The trial field is drawn 64 pixels right of its coordinates.
    SetSprite(u, 0, 128, 80, 159, 111, WrapAdd(u.m_x, 64), u.m_y, true);
    theWorld.m_playerX = u.m_x;
    theWorld.m_playerY = u.m_y;
    theWorld.m_bonusFlags.Set(kBonusTrialHold);
    theWorld.m_input.SetCursor(u.m_x, u.m_y);
}

// The ship's movement after its common step; eased or on the cursor, and for the holding kinds
// still while button 2 is held.
bool MoveShip(CGameObject* self, bool eased, bool holds) {
    // When the common step ends the ship, nothing below runs, so m_playerX and m_playerY keep the
    // last position.
    if (!UpdateShipCommon(self)) return false;
    CGameWorld& world = theWorld;
    const PadState& pad = world.m_pad;
    bool moves = true;
    if (holds) {
        if (pad.released2 != 0) {
            // The ship stays where it is and the cursor comes back onto it.
            moves = false;
            SetShipCursorMode(*self, false, true);
        } else {
            moves = pad.button2 == 0;
        }
    }
    if (moves) {
        if (eased) {
            // A quarter of the distance, rounded away from zero: 10 gives 13 >> 2 = 3, and -10
            // gives -3. The + 3 matters close to the cursor, where a distance of 1 to 3 would
            // otherwise give 0 and the ship would stop short on that side.
            const auto step = [](i32 d) { return d >= 0 ? WrapAdd(d, 3) >> 2 : d >> 2; };
            self->m_x = WrapAdd(self->m_x, step(WrapSub(pad.cursorX, self->m_x)));
            self->m_y = WrapAdd(self->m_y, step(WrapSub(pad.cursorY, self->m_y)));
        } else {
            self->m_x = pad.cursorX;
            self->m_y = pad.cursorY;
        }
    }
    // Written on every frame that gets here, also while the ship holds still and on the frame its
    // life is found to be 0.
    world.m_playerX = self->m_x;
    world.m_playerY = self->m_y;
    SetDestination(*self, WrapSub(self->m_x, 24), WrapSub(self->m_y, 24));
    return self->m_life != 0;
}

// A capture beam from the ship, with its sound.
void AddCaptureBeam(CGameObject& ship) {
    theWorld.m_playerShotList.Add(MakeSpawnRecord(ship.m_x, ship.m_y, kCaptureBeam, ship.Handle()));
    PlayEffectSound(12, PanOf(ship.m_x));
}

}  // namespace

void InitPlayerUnit(CPlayerUnit& unit, const SpawnRecord& record) {
    // The guns are matched by top byte alone, so this test comes before the switch, which compares
    // whole TypeIds.
    if (TypeIdTopByte(unit.m_typeId) == kGunFamily) {
        InitGun(unit, record);
        return;
    }
    switch (unit.m_typeId) {
        case kShip:
            InitShip(unit, record);
            break;
        case kLockOnControl:
            InitLockOnControl(unit, record);
            break;
        case kBombControl:
            InitBombControl(unit, record);
            break;
        case kBarrier:
            InitBarrier(unit, record);
            break;
        case kSelectDemo:
            InitSelectDemo(unit);
            break;
        case kPracticeShip:
            InitPracticeShip(unit, record);
            break;
        case kCapturedEnemy:
            InitCapturedEnemy(unit, record);
            break;
        default:
            break;
    }
}

void SetShipCursorMode(CGameObject& ship, bool locking, bool moveCursor) {
    CGameWorld& world = theWorld;
    ShipWork w(ship);
    // Each control has eight rows, two per character with the locking one second: 7 to 14 without
    // key control, 15 to 22 with it. Key control, character 2 and locking give 15 + 4 + 1 = 20.
    const i32 row = (KeyControl() ? 15 : 7) + 2 * Character() + (locking ? 1 : 0);
    const bool altSpeed = (w.m_shipFlags & kShipSpeedItem) != 0;
    if (moveCursor) {
        world.m_input.SetMode(row, ship.m_x, ship.m_y, altSpeed);
    } else {
        world.m_input.LoadMode(row, altSpeed);
    }
    const u32 flags = static_cast<u32>(w.m_shipFlags);
    w.m_shipFlags = static_cast<i32>(locking ? (flags | kShipLocking) : (flags & kShipSpeedItem));
}

// Each unit gets the ship's handle, but the ship keeps only the gun's. The bomb control ends by
// itself once that handle no longer resolves. Each call adds a full new set, so it must run once
// per entry.
void SpawnShipEquipment(CGameObject& ship) {
    CPlayerList& list = theWorld.m_playerList;
    const u32 handle = ship.Handle();
    CPlayerUnit* gun = list.Add(MakeSpawnRecord(0, 0, kGun1, handle));
    ShipWork(ship).m_gun = HandleWord(*gun);
    list.Add(MakeSpawnRecord(0, 0, kLockOnControl, handle));
    list.Add(MakeSpawnRecord(0, 0, kBombControl, handle));
}

bool UpdateShipCommon(CGameObject* self) {
    ShipWork w(*self);
    // One step of the entry a frame.
    if (w.m_entryTimer <= 300) {
        const i32 t = w.m_entryTimer;
        if (t == kEntryAtOnce) {
            SpawnShipEquipment(*self);
            self->m_hittable = 1;
            ShowSprite(*self, true);
            // The increment below still runs and makes this 302, which is also past the last entry
            // step, so the equipment is not added twice.
            w.m_entryTimer = kEntryDone;
        } else if (t == 40) {
            // No life left: the game is over and the ship leaves unseen.
            if (theWorld.m_lives.GetLives() == 0) return false;
        } else if (t == 120) {
            SpawnShipEquipment(*self);
            self->m_hittable = 1;
        } else if (t >= kEntryBlinkStart && t <= 299) {
            // Odd steps show the ship and even ones hide it. The bomb control also sets the timer
            // back to kEntryBlinkStart; that is one past step 120, so a repeated blink adds no
            // second set of equipment.
            ShowSprite(*self, (t & 1) != 0);
        } else if (t == 300) {
            ShowSprite(*self, true);
            // A blink restarted at 121 reaches this step too, on its 180th update, so it also
            // clears the suppression.
            theWorld.m_shotsSuppressed = 0;
        }
        w.m_entryTimer = WrapAdd(w.m_entryTimer, 1);
    }
    // A negative clock climbs through 0 by the same step: -240 reaches 0 after 240 frames.
    w.m_powerClock = CountUp(w.m_powerClock);
    if (w.m_flashFrames != 0) {
        w.m_flashFrames = WrapSub(w.m_flashFrames, 1);
        // Tested after the countdown, so the picture changes every two frames and the last one, at
        // 0, restores the plain column. From 8, the counts 7 and 6 flash, 5 and 4 are plain, 3 and
        // 2 flash, 1 and 0 are plain.
        SetShipColumns(*self, (w.m_flashFrames & 2) != 0);
    }
    return true;
}

bool UpdateShipEasedHold(CGameObject* self) { return MoveShip(self, true, true); }
bool UpdateShipEased(CGameObject* self) { return MoveShip(self, true, false); }
bool UpdateShipDirectHold(CGameObject* self) { return MoveShip(self, false, true); }
bool UpdateShipDirect(CGameObject* self) { return MoveShip(self, false, false); }

bool UpdateBombControl(CGameObject* self) {
    CGameWorld& world = theWorld;
    const PadState& pad = world.m_pad;
    BombWork b(*self);
    // The order is reset, add, then count up. A button pressed three frames ago reads 3 and the
    // one pressed now 0, so the sum 3 still counts as a pair; one frame later it is 4 and does
    // not.
    if (pad.pressed1 != 0) b.m_sincePress1 = 0;
    if (pad.pressed2 != 0) b.m_sincePress2 = 0;
    // The frames between the two presses, as they stand after this frame's presses.
    const i32 between = WrapAdd(b.m_sincePress1, b.m_sincePress2);
    b.m_sincePress1 = CountUp(b.m_sincePress1);
    b.m_sincePress2 = CountUp(b.m_sincePress2);

    CPlayerUnit* ship = UnitOf(b.m_ship);
    if (ship == nullptr) return false;
    ShipWork s(*ship);
    const bool fourth = Character() == 3;
    // A new press is required because the sum stays small after a pair: both buttons together give
    // 0, then 1 + 1 = 2 on the next frame, which would act a second time.
    const bool pressed = pad.pressed1 != 0 || pad.pressed2 != 0;
    if (between < 4 && pressed && s.m_captureState != kCaptureBeamOut && ship->m_alive != 0) {
        if (fourth) {
            if (world.m_score.IsGaugeFull()) {
                b.m_volleyFrames = 60;
                s.m_entryTimer = kEntryBlinkStart;
            }
        } else if (s.m_captureState == kCaptureIdle) {
            if (world.m_score.IsGaugeFull()) {
                AddCaptureBeam(*ship);
                s.m_captureState = kCaptureBeamOut;
            }
        } else {
            // Letting the captured enemy go: it detonates, and the ship blinks safe again.
            s.m_captureState = kCaptureIdle;
            s.m_entryTimer = kEntryBlinkStart;
        }
    }
    if (fourth) {
        // The fourth character never holds an enemy: a beam every 4 frames, 15 in all.
        s.m_captureState = kCaptureIdle;
        // The old value decides: from 60, beams leave at 57, 53 and so on down to 1, so the first
        // comes on the fourth frame. Another accepted press during the volley starts it again at
        // 60.
        if (b.m_volleyFrames != 0) {
            const i32 old = b.m_volleyFrames;
            b.m_volleyFrames = WrapSub(old, 1);
            if ((old & 3) == 1) AddCaptureBeam(*ship);
        }
    }
    // A recall stands only while an enemy is held. With none it is dropped here, so it can't carry
    // over to the next capture.
    if (world.m_podsRecall != 0 && s.m_captureState != kCaptureHolding &&
        s.m_captureState != kCaptureShielded) {
        world.m_podsRecall = 0;
    }
    return ship->m_alive != 0;
}

bool UpdateBarrier(CGameObject* self) {
    CGameWorld& world = theWorld;
    BarrierWork b(*self);
    CPlayerUnit* ship = UnitOf(b.m_ship);
    if (ship == nullptr) {
        // The flag is normally renewed at the end of each update; with the ship gone this is the
        // last chance to clear it.
        world.m_progress.Clear(kProgBarrier);
        return false;
    }
    b.m_spin = WrapAdd(b.m_spin, 1);
    // 22.5 degrees a frame in tenths, so the angle repeats every 16 frames: spin 17 gives 225
    // again.
    const i32 angle = (b.m_spin & 15) * 225;
    // The unequal factors 2 and 5 stretch the path: the first piece, whose y is 0, swings 2.5
    // times as far up and down as sideways.
    const i32 c = CosTenths(angle) * 2;
    const i32 s = SinTenths(angle) * 5;
    // The pieces pass in front of the ship for half a turn and behind it for the other half.
    const bool front = (b.m_spin & 31) >= 8 && (b.m_spin & 31) <= 23;
    for (const POINT& p : kBarrierPoints) {
        const i32 x = WrapAdd(ship->m_x, (p.x * c + p.y * s) >> 13);
        const i32 y = WrapSub(ship->m_y, (p.x * s + p.y * c) >> 13);
        // New pieces are made every frame. Spin counts 8 to 23 of each 32 add player shots, and
        // the other 16 frames add effects instead.
        if (front) {
            world.m_playerShotList.Add(MakeSpawnRecord(x, y, kBarrierPiece, 0u));
        } else {
            world.m_effectList.Add(MakeSpawnRecord(x, y, kEffectSmallFlash, 0u));
        }
    }
    if (world.m_progress.Test(kProgBarrierExtra)) {
        // Odd frames take twice the drift of even ones, and the piece starts back from the ship by
        // a 32nd of it. The spawn record carries a pointer to this local, which is valid only
        // until the block ends, so the piece must read it during Add.
        const POINT drift = (b.m_spin & 1) != 0 ? POINT{c * 10, s * 4} : POINT{c * 5, s * 2};
        world.m_playerShotList.Add(MakeSpawnRecord(WrapSub(ship->m_x, drift.x >> 5),
                                                   WrapSub(ship->m_y, drift.y >> 5), kBarrierPiece,
                                                   &drift));
    }
    world.m_progress.SetTo(kProgBarrier, ship->m_alive);
    return ship->m_alive != 0;
}
