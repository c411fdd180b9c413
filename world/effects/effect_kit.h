#pragma once
// Small pieces shared by the set-ups and routines of the stage and scene
// effect families (0x42 to 0x4f): sprite set-up, moves of the source and
// destination, the shared routines' words, the draws and the spawns.
//
// Every set-up gives the kind m_life 1 and a visible sprite unless it says
// hidden. A reference to another object is a handle: one that no longer
// resolves, or resolves to a dead object, ends the effect at once without
// reading it. Random draws happen one per statement, in the order written.
#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_list.h"
#include "world/objects/object_handles.h"

namespace effect_kit {

inline i32 Character() { return static_cast<i32>(theWorld.m_options.GetField(kOptCharacter)); }

// The character's ship: the 48-pixel cell of its row in the given slot.
inline void SetShipSprite(CGameObject& e, i32 slot, i32 destX, i32 destY) {
    const i32 top = 48 * Character();
    SetSprite(e, slot, 0, top, 47, top + 47, destX, destY);
}

inline Sprite& SpriteOf(CGameObject* e) { return *e->m_sprite; }

inline void SetDestination(CGameObject& e, i32 destX, i32 destY) {
    e.m_sprite->destX = destX;
    e.m_sprite->destY = destY;
}
inline void MoveDestination(CGameObject& e, i32 dx, i32 dy) {
    e.m_sprite->destX = WrapAdd(e.m_sprite->destX, dx);
    e.m_sprite->destY = WrapAdd(e.m_sprite->destY, dy);
}
inline void MoveSourceRight(CGameObject& e, i32 dx) { AdjustRect(&e.m_sprite->src, dx, 0, dx, 0); }
inline void MoveSourceDown(CGameObject& e, i32 dy) { AdjustRect(&e.m_sprite->src, 0, dy, 0, dy); }

// CGameObject::UpdateStripAnimation with `updates` updates per cell and `cells` cells.
inline void SetStrip(CGameObject& e, i32 updates, i32 cells, bool blink = false) {
    e.m_update = &CGameObject::UpdateStripAnimation;
    e.m_work[0] = updates;
    e.m_work[1] = cells;
    e.m_work[2] = blink ? 1 : 0;
    e.m_work[3] = 0;
    e.m_work[4] = 0;
}

// CGameObject::UpdateCountdown: n survives n updates; -1 stays until the list is cleared.
inline void SetCountdown(CGameObject& e, i32 n) {
    e.m_update = &CGameObject::UpdateCountdown;
    e.m_work[0] = n;
}

// rand % n; a divisor of 0 still draws and gives 0.
inline i32 RandMod(i32 n) {
    const i32 draw = NextRandom();
    return n != 0 ? draw % n : 0;
}

inline i32 PanOf(i32 x) { return WrapMul(WrapSub(x, 320), 16); }

// The object a work word refers to, when it resolves and is alive.
inline CGameObject* LivingObjectOf(i32 handle) {
    CGameObject* o = ResolveObject(static_cast<u32>(handle));
    return o != nullptr && o->m_alive != 0 ? o : nullptr;
}
inline i32 HandleWord(const CGameObject& o) { return static_cast<i32>(o.Handle()); }

inline CEffect* AddEffect(i32 x, i32 y, TypeId kind, u32 param = 0) {
    return theWorld.m_effectList.Add(MakeSpawnRecord(x, y, kind, param));
}
inline void AddDebris(i32 x, i32 y, i32 vx, i32 vy) {
    const POINT velocity{vx, vy};
    theWorld.m_effectList.Add(MakeSpawnRecord(x, y, kEffectDebris, &velocity));
}

// The system task of a screen flash.
inline constexpr TypeId kTaskScreenFlash = 0x61000005;
inline void AddScreenFlash(u32 param) {
    theWorld.m_taskList.Add(MakeSpawnRecord(0, 255, kTaskScreenFlash, param));
}

}  // namespace effect_kit
