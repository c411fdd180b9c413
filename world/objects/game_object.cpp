/*
 * Builds an object from its spawn record, gives it a sprite when the record names a sprite list,
 * and registers it under a handle; the destructor gives both back. The shared update routines keep
 * their state in m_work and report the end by returning false, leaving m_alive alone. The position
 * tests use the wrapping helpers, so extreme coordinates do not overflow.
 */
#include "world/objects/game_object.h"

#include "engine/base/geometry.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "world/objects/object_handles.h"

namespace {
// Plain minus on the lowest i32 would be undefined behaviour, hence WrapNeg.
constexpr i32 WrapAbs(i32 v) { return v < 0 ? WrapNeg(v) : v; }
}  // namespace

CGameObject::CGameObject(const SpawnRecord& record, u8 list)
    : m_x(record.x),
      m_y(record.y),
      m_typeId(record.typeId),
      m_alive(1),
      m_ownerSprites(record.owner),
      m_list(list) {
    // Without an owner m_sprite stays null, so every later use here has to allow for that.
    if (m_ownerSprites != nullptr) m_sprite = m_ownerSprites->Add();
    if (m_sprite != nullptr) {
        m_sprite->slot = 0;
        m_sprite->src = RECT{};
        m_sprite->destX = 0;
        m_sprite->destY = 0;
        m_sprite->visible = 0;
    }
    m_handle = IssueObjectHandle(this, list);
}

CGameObject::~CGameObject() {
    ReleaseObjectHandle(m_handle);
    if (m_sprite != nullptr && m_ownerSprites != nullptr) m_ownerSprites->Remove(m_sprite);
}

// Tests the value before the decrement: 2 gives true, true, false. The ending call leaves -1
// behind, so a further call would return true again.
bool CGameObject::UpdateCountdown(CGameObject* self) {
    const i32 value = self->m_work[0];
    self->m_work[0] = WrapSub(value, 1);
    return value != 0;
}

bool CGameObject::UpdateStripAnimation(CGameObject* self) {
    i32* w = self->m_work;
    Sprite* sprite = self->m_sprite;
    if (w[4] != w[0]) {
        w[4] = WrapAdd(w[4], 1);
    } else {
        w[4] = 1;
        w[1] = WrapSub(w[1], 1);
        if (w[1] == 0) return false;
        // The rectangle's right edge is one short of the pitch: 160 to 191 gives 31 + 1 = 32, and
        // the next cell is 192 to 223.
        const i32 step = WrapAdd(WrapSub(sprite->src.right, sprite->src.left), 1);
        AdjustRect(&sprite->src, step, 0, step, 0);
    }
    if (w[2] != 0) {
        w[3] = WrapAdd(w[3], 1);
        // The counter runs on across cells; odd counts show the sprite, even counts hide it.
        if ((w[3] & 1) == 0) {
            sprite->visible = 0;
            return true;
        }
    }
    sprite->visible = 1;
    return true;
}

bool CGameObject::EndAtOnce(CGameObject*) { return false; }

bool CGameObject::IsOnScreen(i32 margin) const {
    return WrapSub(m_x, margin) <= 639 && WrapAdd(m_x, margin) >= 1 &&
           WrapSub(m_y, margin) <= 479 && WrapAdd(m_y, margin) >= 1;
}

// Needs an object with a sprite, since m_sprite is read unchecked.
bool CGameObject::IsSpriteOnScreen() const {
    const Sprite& s = *m_sprite;
    return s.destX <= 639 && WrapAdd(s.destX, WrapSub(s.src.right, s.src.left)) >= 1 &&
           s.destY <= 479 && WrapAdd(s.destY, WrapSub(s.src.bottom, s.src.top)) >= 1;
}

// Hits when |dx| + |dy| is at most both sizes less a quarter of each. Sizes 16 and 8 reach 16 - 4
// + 8 - 2 = 18.
bool CGameObject::HitTest(i32 x, i32 y, i32 size) const {
    if (m_hittable == 0) return false;
    i32 d = WrapAdd(WrapAbs(WrapSub(m_x, x)), WrapAbs(WrapSub(m_y, y)));
    d = WrapAdd(d, Sar(m_size, 2));
    d = WrapAdd(d, Sar(size, 2));
    d = WrapSub(d, m_size);
    d = WrapSub(d, size);
    return d <= 0;
}

void SetSprite(CGameObject& object, i32 slot, i32 left, i32 top, i32 right, i32 bottom, i32 destX,
               i32 destY, bool visible) {
    Sprite* s = object.m_sprite;
    if (s == nullptr) return;
    s->slot = slot;
    MakeRect(&s->src, left, top, right, bottom);
    s->destX = destX;
    s->destY = destY;
    s->visible = visible ? 1 : 0;
}
