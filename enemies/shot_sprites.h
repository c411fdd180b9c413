#pragma once
// Small helpers that the bullet, item and chain set-ups and routines share:
// the sprite's cell and destination, the pan of a sound, reading what a
// spawn record's param points to.
#include "engine/base/geometry.h"
#include "engine/base/types.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "world/objects/game_object.h"
#include "world/objects/object_handles.h"
#include "world/objects/spawn_record.h"

namespace shots {

constexpr i32 WrapAbs(i32 v) { return v < 0 ? WrapNeg(v) : v; }
constexpr i32 PanOf(i32 x) { return WrapMul(WrapSub(x, 320), 16); }

// A visible cell (l, t, r, b) of a slot, with the destination at the
// object's position less the anchor.
inline void SetCell(CGameObject& e, i32 slot, i32 l, i32 t, i32 r, i32 b, i32 anchorX,
                    i32 anchorY) {
    Sprite* s = e.m_sprite;
    if (s == nullptr) return;
    s->slot = slot;
    MakeRect(&s->src, l, t, r, b);
    s->destX = WrapSub(e.m_x, anchorX);
    s->destY = WrapSub(e.m_y, anchorY);
    s->visible = 1;
}
inline void SetCell(CGameObject& e, i32 slot, i32 l, i32 t, i32 r, i32 b, i32 anchor) {
    SetCell(e, slot, l, t, r, b, anchor, anchor);
}

// The cell (0, 0, 1, 1) at (0, 0), hidden.
inline void SetInvisible(CGameObject& e, i32 slot) {
    Sprite* s = e.m_sprite;
    if (s == nullptr) return;
    s->slot = slot;
    MakeRect(&s->src, 0, 0, 1, 1);
    s->destX = 0;
    s->destY = 0;
    s->visible = 0;
}

inline void Follow(CGameObject& e, i32 anchorX, i32 anchorY) {
    e.m_sprite->destX = WrapSub(e.m_x, anchorX);
    e.m_sprite->destY = WrapSub(e.m_y, anchorY);
}
inline void Follow(CGameObject& e, i32 anchor) { Follow(e, anchor, anchor); }

inline void MoveCell(CGameObject& e, i32 dx, i32 dy) {
    AdjustRect(&e.m_sprite->src, dx, dy, dx, dy);
}

// "Hittable while ..." never makes an object hittable again once its life is
// 0 (consumed by the ship or cancelled).
inline void SetHittableWhile(CGameObject& e, bool condition) {
    e.m_hittable = condition && e.m_life != 0 ? 1 : 0;
}

// A pair handed by pointer; a plain number gives (0, 0).
inline POINT PairOf(const SpawnRecord& record) {
    const POINT* pair = record.Pointer<POINT>();
    return pair != nullptr ? *pair : POINT{};
}

inline CGameObject* ObjectOf(i32 handle) { return ResolveObject(static_cast<u32>(handle)); }
inline bool IsAlive(const CGameObject* o) { return o != nullptr && o->m_alive != 0; }
inline i32 HandleOf(const CGameObject* o) {
    return o != nullptr ? static_cast<i32>(o->Handle()) : 0;
}

}  // namespace shots
