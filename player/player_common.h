#pragma once
// Small helpers shared by the player units and the player shots.
#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/types.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "player/player_list.h"
#include "player/player_shot_list.h"
#include "world/objects/game_object.h"
#include "world/objects/object_handles.h"

namespace player {

inline i32 Character() { return static_cast<i32>(theWorld.m_options.GetField(kOptCharacter)); }
inline bool KeyControl() { return theWorld.m_options.Test(kOptKeyControl); }

// The pan of a sound made at x.
inline i32 PanOf(i32 x) { return WrapMul(WrapSub(x, 320), 16); }

inline i32 HandleWord(const CGameObject& o) { return static_cast<i32>(o.Handle()); }
inline CPlayerUnit* UnitOf(i32 handle) { return ResolveAs<CPlayerUnit>(static_cast<u32>(handle)); }
inline CPlayerShot* ShotOf(i32 handle) { return ResolveAs<CPlayerShot>(static_cast<u32>(handle)); }

inline void SetDestination(CGameObject& o, i32 destX, i32 destY) {
    if (o.m_sprite == nullptr) return;
    o.m_sprite->destX = destX;
    o.m_sprite->destY = destY;
}

// The sprite centred on the object, `offset` up and left of its position.
inline void DrawAtOffset(CGameObject& o, i32 offset) {
    SetDestination(o, WrapSub(o.m_x, offset), WrapSub(o.m_y, offset));
}

inline void ShowSprite(CGameObject& o, bool visible) {
    if (o.m_sprite != nullptr) o.m_sprite->visible = visible ? 1 : 0;
}

// Moves the source rectangle sideways by dx.
inline void ShiftSource(CGameObject& o, i32 dx) {
    if (o.m_sprite != nullptr) AdjustRect(&o.m_sprite->src, dx, 0, dx, 0);
}

inline i32 SourceLeft(const CGameObject& o) {
    return o.m_sprite != nullptr ? o.m_sprite->src.left : 0;
}

// The two cells of the ship's picture side by side: the plain one at column 0, the flash at 48.
inline void SetShipColumns(CGameObject& o, bool flash) {
    if (o.m_sprite == nullptr) return;
    o.m_sprite->src.left = flash ? 48 : 0;
    o.m_sprite->src.right = flash ? 95 : 47;
}

}  // namespace player
