#pragma once
// The player shots: family 0x12, the gun shots, and the special shots built by their whole TypeId
// (the barrier's pieces in front of the ship and the trial ship's sweep shot).
//
// A player-shot TypeId carries the shot's data for the collision judge: bits 16-23 the damage,
// bit 15 hits while enemies are untouchable, bits 12-14 the sparks, bits 8-11 the score kind. A
// shot's own routine only moves it. Moving shots keep 8.8 positions and velocities (1/256 pixel,
// and 1/256 pixel a frame) and shift right by 8 for the pixel; a gun shot's spawn param is two
// signed 16-bit 8.8 velocities, vx in the low half and vy in the high half.
#include "engine/base/types.h"
#include "world/objects/game_object.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CPlayerShot;

// Family 0x12 (param: the velocity pair; 0 for a copy made by a hit, which draws its own).
inline constexpr TypeId kGunShotLinked11 = 0x120B1121;
inline constexpr TypeId kGunShotLinkedPair = 0x12091122;  // the gun links the two of a pair
inline constexpr TypeId kGunShotSplit = 0x12081123;
inline constexpr TypeId kGunShotTrail = 0x12061124;
inline constexpr TypeId kGunShotSwing7 = 0x12071126;
inline constexpr TypeId kGunShotSwing6 = 0x12061127;
inline constexpr TypeId kGunShotCurve = 0x12061128;
inline constexpr TypeId kGunShotHoming = 0x12041129;
inline constexpr TypeId kGunShotStraight = 0x120F112A;
inline constexpr TypeId kGunShotAccelerate = 0x120D112B;
inline constexpr TypeId kGunShotPierce = 0x120C112C;
inline constexpr TypeId kGunShotHomingSpeed8 = 0x120C112E;
inline constexpr TypeId kGunShotHomingSpeed16 = 0x120A112F;
inline constexpr TypeId kGunShotHomingSpeed12 = 0x120E112D;

// Family 0x11, the captured enemy's detonation shots (param: the index, 0x1000 for a child).
inline constexpr TypeId kShotSpiral = 0x11FFA321;
inline constexpr TypeId kShotBounce = 0x1180A322;
inline constexpr TypeId kShotSwingBurst = 0x1140A323;
inline constexpr TypeId kShotFall = 0x11FFA324;
inline constexpr TypeId kShotHoming11 = 0x1140A325;
inline constexpr TypeId kShotWave = 0x11C0A326;

// Shots of whole TypeIds.
inline constexpr TypeId kLockOnSight = 0x10008041;      // param: the ship
inline constexpr TypeId kCaptureBeam = 0x10008431;      // param: the ship
inline constexpr TypeId kSelectDemoSight = 0x10008043;  // param: the demonstration ship
inline constexpr TypeId kBarrierPiece = 0x10000052;     // param: const POINT* drift, or none
inline constexpr TypeId kSweepShot = 0x1b000001;
inline constexpr TypeId kOrbitPiece = 0x10000051;
inline constexpr TypeId kFinalWave = 0x10ff0053;  // from the final boss's sequence; param: phase
// The pod burst shot leaves this many burst pieces on a hit (params 0 to 19).
inline constexpr i32 kBurstShotPieces = 20;

// Bits of a player shot's TypeId.
inline constexpr u32 kShotSparkMask = 0x7000;
inline constexpr u32 kShotSparksAlong = 0x1000;   // debris along the shot's velocity
inline constexpr u32 kShotSparksRandom = 0x2000;  // debris in a random direction

// The lock-on sight's work words.
struct SightWork {
    explicit SightWork(CGameObject& o)
        : m_sightWait(o.m_work[0]),
          m_sightClock(o.m_work[1]),
          m_ship(o.m_work[2]),
          m_character(o.m_work[3]) {}
    i32& m_sightWait;   // character 2: the vertical offset; 3: frames without locking, then the
                        // spiral count once detached; the demonstration: grow flag
    i32& m_sightClock;  // frames since put out
    i32& m_ship;        // 0 once detached
    i32& m_character;
};

// The capture beam's work words.
struct BeamWork {
    explicit BeamWork(CGameObject& o)
        : m_ship(o.m_work[0]),
          m_helix(o.m_work[1]),
          m_fx(o.m_work[2]),
          m_fy(o.m_work[3]),
          m_vx(o.m_work[4]),
          m_vy(o.m_work[5]) {}
    i32& m_ship;
    i32& m_helix;  // the helix angle, tenths of a degree
    i32& m_fx;
    i32& m_fy;
    i32& m_vx;
    i32& m_vy;
};

// The option pods' shots (param: an aim, x × 256 in the low half and y × 256 in the high half)
// and the pieces they leave.
inline constexpr TypeId kPodRapidShot = 0x100D1211;
inline constexpr TypeId kPodBouncer = 0x10000012;        // invisible; leaves trail pieces
inline constexpr TypeId kBounceTrailPiece = 0x10032213;  // param not read
inline constexpr TypeId kPodBurstShot = 0x10142214;      // a hit leaves twenty burst pieces
inline constexpr TypeId kBurstPiece = 0x10032215;        // param: the piece's index 0-19
inline constexpr TypeId kPodCurveDown = 0x10102216;
inline constexpr TypeId kPodCurveUp = 0x10102217;
inline constexpr TypeId kPodHomingShot = 0x10072218;
inline constexpr TypeId kChargeShot = 0x10182219;  // param: const ChargeShotAim*

// The caller's block a charge shot reads at set-up: the aim packed as above, and the sideways
// swing (the pairs of a volley take +w and -w).
struct ChargeShotAim {
    i32 aim = 0;
    i32 sway = 0;
};

// The top bytes of the two shot families set up by family.
inline constexpr u32 kPlayerShotFamily11 = 0x11;
inline constexpr u32 kPlayerShotFamily12 = 0x12;

// The work words of a family 0x12 shot. Words 4 and 5 mean different things by kind; each name
// below is one kind's meaning of its word.
struct ShotWork {
    explicit ShotWork(CGameObject& o)
        : m_vx(o.m_work[0]),
          m_vy(o.m_work[1]),
          m_fx(o.m_work[2]),
          m_fy(o.m_work[3]),
          m_partner(o.m_work[4]),
          m_baseY(o.m_work[4]),
          m_brake(o.m_work[4]),
          m_turn(o.m_work[4]),
          m_age(o.m_work[5]),
          m_copyAge(o.m_work[5]),
          m_swing(o.m_work[5]) {}
    i32& m_vx;
    i32& m_vy;
    i32& m_fx;
    i32& m_fy;
    i32& m_partner;  // linked: the other shot of the pair, 0 when none
    i32& m_baseY;    // swing: the ship's line when fired
    i32& m_brake;    // accelerate: vy / 4; pierce: low half vy / 4, high half a frame counter
    i32& m_turn;     // homing with speed: the turn a frame; the speed is 8 times it
    i32& m_age;      // linked, accelerate, pierce: frames flown (pierce: -3 after a hit)
    i32& m_copyAge;  // split, curve: 0 for a gun's shot, from 1 on for a copy made by a hit
    i32& m_swing;    // swing: frames to the next widening, 0 for a shot on the ship's line
};

// The set-up of a family 0x12 shot from the CPlayerShot constructor. A kind of the family that is
// not in the table keeps the base routine and ends at once.
void InitShotFamily12(CPlayerShot& shot, const SpawnRecord& record);
// The set-up of a family 0x11 shot; a kind the family does not know ends at once.
void InitShotFamily11(CPlayerShot& shot, const SpawnRecord& record);
// The set-up of the pod shots, their pieces and the final wave; false for another kind.
bool InitPodOrWaveShot(CPlayerShot& shot, const SpawnRecord& record);
// The set-up of the shots built by their whole TypeId; any other kind ends at once.
void InitSpecialShot(CPlayerShot& shot, const SpawnRecord& record);

// m_fx += m_vx, m_fy += m_vy, and the pixel position from them.
void MoveShot88(CGameObject* shot);

// The routines of family 0x12.
bool UpdateShotLinked(CGameObject* self);
bool UpdateShotSplit(CGameObject* self);
bool UpdateShotTrail(CGameObject* self);
bool UpdateShotSwing(CGameObject* self);
bool UpdateShotCurve(CGameObject* self);
bool UpdateShotHoming(CGameObject* self);
bool UpdateShotStraight(CGameObject* self);
bool UpdateShotAccelerate(CGameObject* self);
bool UpdateShotPierce(CGameObject* self);
bool UpdateShotHomingSpeed(CGameObject* self);

// The common first step of a family 0x11 routine: true while the shot still circles, and the
// routine then returns true at once.
bool Family11PreStep(CGameObject* self);
bool UpdateShotSpiral(CGameObject* self);
bool UpdateShotBounce(CGameObject* self);
bool UpdateShotSwingBurst(CGameObject* self);
bool UpdateShotFall(CGameObject* self);
bool UpdateShotHoming11(CGameObject* self);
bool UpdateShotWave(CGameObject* self);

// The pod shots' and the final wave's routines.
bool UpdatePodShotStraight(CGameObject* self);
bool UpdatePodBouncer(CGameObject* self);
bool UpdateBounceTrail(CGameObject* self);
bool UpdatePodBurstShot(CGameObject* self);
bool UpdateBurstPiece(CGameObject* self);
bool UpdatePodCurveShot(CGameObject* self);
bool UpdatePodHomingShot(CGameObject* self);
bool UpdateChargeShot(CGameObject* self);
bool UpdateFinalWave(CGameObject* self);

// The special shots' routines.
bool UpdateBarrierPiece(CGameObject* self);
bool UpdateSweepShot(CGameObject* self);
