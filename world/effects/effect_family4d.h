#pragma once
// Family 0x4d: the blinking mark of boss family 0x2c and the ring star field.
//
// The ring star field keeps two signed 16-bit halves in several words (x in
// the low half, y in the high): w1 the radius and angle (tenths of a degree),
// w2 the centre point, w4 the offset from it.
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CEffect;
class CGameObject;

inline constexpr TypeId kEffectBlinkMark = 0x4d000001;
// The generator: (0, 0), param 0. A centre: x the signed radius, y the angle,
// param 0. A follower: x its quarter turn 0..2, param the centre's handle.
inline constexpr TypeId kEffectRingStarField = 0x4d000002;

void InitEffectFamily4d(CEffect& effect, const SpawnRecord& record);

bool UpdateRingStarField(CGameObject* self);
