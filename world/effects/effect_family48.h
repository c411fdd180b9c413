#pragma once
// Family 0x48: the warp scene's two star layers, the riders and orbiters
// that follow an overlay task's drift, and the spark turret of stage 6.
//
// Star and rider positions are kept in 1/16 pixel. A star's parent (w5) and
// a rider's (w3) is an overlay task whose w0 counts frames and whose w1, w2
// and w3, w4 are the drift velocities of the two layers, in 1/16 pixel.
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CEffect;
class CGameObject;

inline constexpr TypeId kEffectWarpStar = 0x48000001;      // param: the parent's handle
inline constexpr TypeId kEffectWarpStar2 = 0x48000002;     // param: the parent's handle
inline constexpr TypeId kEffectLongRider = 0x48000003;     // param: the parent's handle
inline constexpr TypeId kEffectOrbiter = 0x48000004;       // param: the parent's handle
inline constexpr TypeId kEffectOrbiterShown = 0x48000005;  // param: the parent's handle
inline constexpr TypeId kEffectShortRider = 0x48000006;    // param: the parent's handle
inline constexpr TypeId kEffectShortSpark = 0x48000007;    // x, y: the step
inline constexpr TypeId kEffectSparkTurret =
    0x48000008;  // param: the handle of the object it fires from

// The parent's frame from which the stars fly outward, and the one at which they end.
inline constexpr i32 kWarpStartFrame = 2001;
inline constexpr i32 kWarpEndFrame = 2236;

// The seeker that the turret fires.
inline constexpr TypeId kShotTurretSeeker = 0x3100000e;

void InitEffectFamily48(CEffect& effect, const SpawnRecord& record);

// The star routine of both layers (families 0x48 and 0x49); the first layer
// drifts with the parent's w1, w2, the second with its w3, w4.
bool UpdateWarpStar(CGameObject* self);
bool UpdateWarpStar2(CGameObject* self);
bool UpdateLongRider(CGameObject* self);
bool UpdateOrbiter(CGameObject* self);
bool UpdateShortRider(CGameObject* self);
bool UpdateShortSpark(CGameObject* self);
bool UpdateSparkTurret(CGameObject* self);
