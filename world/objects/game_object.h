#pragma once
// The base of every game object: the ship and its guns, shots, enemies,
// bullets and items, effects, overlay pieces and invisible controllers. An
// object is created from a SpawnRecord by its list's Add, runs its routine
// once per walk of the list, carries one sprite in the list's sprite list and
// is freed by the list one pass after it died.
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

struct Sprite;
class CSpriteList;
class CGameObject;

// Run once per walk of the object's list; false: the object dies.
using UpdateRoutine = bool (*)(CGameObject* object);

class CGameObject {
  public:
    // The list the object belongs to is given by its category class.
    CGameObject(const SpawnRecord& record, u8 list);
    virtual ~CGameObject();
    CGameObject(const CGameObject&) = delete;
    CGameObject& operator=(const CGameObject&) = delete;

    // Shared routines, usable as m_update.
    // m_work[0] counts down: n survives n updates and dies at update n + 1.
    static bool UpdateCountdown(CGameObject* self);
    // Cells side by side in the picture: m_work[0] updates per cell,
    // m_work[1] cells left, m_work[2] blink switch, m_work[3] blink counter,
    // m_work[4] update counter.
    static bool UpdateStripAnimation(CGameObject* self);
    // The routine of a kind that no set-up knows: it ends on its first update.
    static bool EndAtOnce(CGameObject* self);

    // The reference point lies within the field grown by margin on each side.
    bool IsOnScreen(i32 margin) const;
    // Some part of the sprite's rectangle lies on the field.
    bool IsSpriteOnScreen() const;
    // The diamond test against a point with a size; never while not hittable.
    bool HitTest(i32 x, i32 y, i32 size) const;

    // The handle by which other objects refer to this one (0: none could be issued).
    u32 Handle() const { return m_handle; }
    u8 List() const { return m_list; }

    i32 m_x = 0;
    i32 m_y = 0;
    i32 m_size = 0;
    u8 m_hittable = 0;
    TypeId m_typeId = 0;
    i32 m_life = 0;
    i32 m_work[6] = {};
    u8 m_alive = 0;
    Sprite* m_sprite = nullptr;
    CSpriteList* m_ownerSprites = nullptr;
    UpdateRoutine m_update = &EndAtOnce;
    CGameObject* m_next = nullptr;

  private:
    u32 m_handle = 0;
    u8 m_list = 0;
};

// Points the object's sprite at the cell (left, top, right, bottom) of a
// picture slot, drawn at (destX, destY); nothing for an object without one.
void SetSprite(CGameObject& object, i32 slot, i32 left, i32 top, i32 right, i32 bottom, i32 destX,
               i32 destY, bool visible = true);

// Adapts a routine written for a category class (CEnemy, CEffect...) to m_update:
//   e.m_update = &AsRoutine<CEnemy, &UpdateWagon>;
template <class T, bool (*Routine)(T*)>
bool AsRoutine(CGameObject* object) {
    return Routine(static_cast<T*>(object));
}
