#pragma once
// The player units: the ship, its guns, the invisible controllers of the lock-on sight and of the
// two-button bomb, the captured enemy, the barrier, the select screen's demonstration ship and the
// ship of the trial stage, with what their spawn records carry and the names of their work words.
//
// Positions are whole screen pixels. A unit that refers to another (its ship, the ship's gun) keeps
// the other's handle (object_handles.h); a handle that no longer resolves, or a plain number where
// a handle belongs, is a dead object: the unit that follows it ends. The counters that grow every
// frame stop at kCounterCeiling instead of wrapping into a negative value.
#include "enemies/stage1/enemy_family23.h"
#include "engine/app/app_flags.h"
#include "engine/base/types.h"
#include "world/objects/game_object.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

// Kinds of the player list.
// param: 1 enters with the entry sequence, anything else appears at once.
inline constexpr TypeId kShip = 0x00000001;
inline constexpr TypeId kGun1 = 0x01000001;           // param: the ship
inline constexpr TypeId kGun2 = 0x01000002;           // param: the ship
inline constexpr TypeId kGun3 = 0x01000003;           // param: the ship
inline constexpr TypeId kLockOnControl = 0x00000005;  // param: the ship
inline constexpr TypeId kCapturedEnemy = 0x00000006;  // x: the enemy; y: capture kinds; param: ship
inline constexpr TypeId kBombControl = 0x00000008;    // param: the ship
inline constexpr TypeId kBarrier = 0x00000009;        // param: the ship
inline constexpr TypeId kSelectDemo = 0x0000000a;     // param: not read
inline constexpr TypeId kPracticeShip = 0x0b000001;   // param: tries left

// The top byte shared by the three guns.
inline constexpr u32 kGunFamily = 0x01;

// The target that the select screen's demonstration adds is the first
// stage's kEnemyDemoTarget.

// What the ship's m_captureState holds.
enum ShipCaptureState : i32 {
    kCaptureIdle = 0,
    kCaptureBeamOut = 1,   // the capture beam is in flight
    kCaptureHolding = 2,   // a captured enemy flies with the ship
    kCaptureShielded = 3,  // the captured enemy absorbs one hit
};

// Bits of the ship's m_shipFlags.
inline constexpr u32 kShipSpeedItem = 0x1;
inline constexpr u32 kShipLocking = 0x2;

// The ship's entry: invisible up to 120, equipped at 120, blinking to 299, solid from 300; the
// ship is in normal play (and can be hit) from kEntryDone on.
inline constexpr i32 kEntryAtOnce = -1;
inline constexpr i32 kEntryBlinkStart = 121;
inline constexpr i32 kEntryDone = 301;

inline constexpr i32 kCounterCeiling = 1 << 30;
// One frame more on a counter that stops at kCounterCeiling.
constexpr i32 CountUp(i32 v) { return v < kCounterCeiling ? v + 1 : v; }

// The work words by kind. Each view names the words of one unit; handles are kept as 32-bit words.
struct ShipWork {
    explicit ShipWork(CGameObject& o)
        : m_shipFlags(o.m_work[0]),
          m_entryTimer(o.m_work[1]),
          m_gun(o.m_work[2]),
          m_captureState(o.m_work[3]),
          m_powerClock(o.m_work[4]),
          m_flashFrames(o.m_work[5]) {}
    i32& m_shipFlags;     // kShipSpeedItem, kShipLocking
    i32& m_entryTimer;    // -1 or 0 at the start; normal play from 301
    i32& m_gun;           // the current gun unit
    i32& m_captureState;  // ShipCaptureState
    i32& m_powerClock;    // +1 a frame; negative: power-up from a medal item
    i32& m_flashFrames;   // frames of hit flash, during which nothing harms the ship
};

struct GunWork {
    explicit GunWork(CGameObject& o)
        : m_fireClock(o.m_work[0]), m_ship(o.m_work[1]), m_volley(o.m_work[2]) {}
    i32& m_fireClock;  // frames since the last volley, counted whether button 1 is held or not
    i32& m_ship;
    i32& m_volley;  // volleys of the circle since button 1 went down
};

struct LockOnControlWork {
    explicit LockOnControlWork(CGameObject& o) : m_ship(o.m_work[0]), m_sightOut(o.m_work[1]) {}
    i32& m_ship;
    i32& m_sightOut;
};

// The captured enemy's words; its pod controllers read and write them too.
struct CapturedEnemyWork {
    explicit CapturedEnemyWork(CGameObject& o)
        : m_ship(o.m_work[0]),
          m_lookClock(o.m_work[1]),
          m_aim(o.m_work[2]),
          m_captureKinds(o.m_work[3]),
          m_recallSpeed(o.m_work[4]) {}
    i32& m_ship;
    i32& m_lookClock;     // frames since the capture
    i32& m_aim;           // the packed aim the aim controller writes: x × 256 low, y × 256 high
    i32& m_captureKinds;  // look << 12 | fire << 8 | aim << 4 | movement
    i32& m_recallSpeed;   // 0, then one pixel a frame faster to the left while recalled
};

struct BombWork {
    explicit BombWork(CGameObject& o)
        : m_ship(o.m_work[0]),
          m_sincePress1(o.m_work[1]),
          m_sincePress2(o.m_work[2]),
          m_volleyFrames(o.m_work[3]) {}
    i32& m_ship;
    i32& m_sincePress1;   // frames since button 1 went down
    i32& m_sincePress2;   // frames since button 2 went down
    i32& m_volleyFrames;  // the fourth character's beam volley
};

struct BarrierWork {
    explicit BarrierWork(CGameObject& o) : m_ship(o.m_work[0]), m_spin(o.m_work[1]) {}
    i32& m_ship;
    i32& m_spin;  // frames since the barrier was taken
};

struct SelectDemoWork {
    explicit SelectDemoWork(CGameObject& o) : m_demoFrame(o.m_work[0]), m_character(o.m_work[1]) {}
    i32& m_demoFrame;  // -1 on the first frame, then 0..924 round and round
    i32& m_character;  // the character when built
};

struct PracticeShipWork {
    explicit PracticeShipWork(CGameObject& o) : m_clock(o.m_work[0]), m_tries(o.m_work[1]) {}
    i32& m_clock;
    i32& m_tries;
};

class CPlayerUnit;

// The set-up of every unit by its TypeId (from the CPlayerUnit constructor, after the common start
// values). A TypeId without a set-up keeps the base routine and ends on its first update.
void InitPlayerUnit(CPlayerUnit& unit, const SpawnRecord& record);

// Chooses the input mode for the ship's control, character and locking, with the alternative
// speed after the speed item; moveCursor also puts the cursor on the ship. Then m_shipFlags keeps
// the speed bit and gets the locking bit.
void SetShipCursorMode(CGameObject& ship, bool locking, bool moveCursor);
// Adds the first gun (kept in m_gun), the lock-on control and the bomb control for the ship.
void SpawnShipEquipment(CGameObject& ship);

// The routines.
bool UpdateShipCommon(CGameObject* self);
bool UpdateShipEasedHold(CGameObject* self);
bool UpdateShipEased(CGameObject* self);
bool UpdateShipDirectHold(CGameObject* self);
bool UpdateShipDirect(CGameObject* self);
bool UpdateBombControl(CGameObject* self);
bool UpdateBarrier(CGameObject* self);
bool UpdateSelectDemo(CGameObject* self);
bool UpdatePracticeShip(CGameObject* self);
