#pragma once
// The base of the seven object lists: a chain of owned objects and the
// sprite list their sprites live in. The walk, the linking and the freeing
// are written here once; each category list adds its Add and whatever its
// Update does besides the walk.
#include "engine/base/types.h"
#include "engine/platform/sprite_list.h"
#include "world/objects/game_object.h"
#include "world/objects/spawn_record.h"

class CObjectList {
public:
    enum class Link : u8 { kAtTail, kAtHead };

    // list: the list's number; link: where Add puts a new object;
    // deathClearsHittable: a routine's false also clears m_hittable.
    CObjectList(u8 list, Link link, bool deathClearsHittable);
    virtual ~CObjectList();
    CObjectList(const CObjectList&) = delete;
    CObjectList& operator=(const CObjectList&) = delete;

    // Frees every node of the sprite list and starts it empty.
    void ResetSprites();
    // The record's owner := this list's sprite list.
    void BindOwner(SpawnRecord& record);
    // Draws the sprites in the order they were created.
    void Draw();
    // Objects held, dead ones included until the walk frees them.
    i32 Count() const;
    CSpriteList& Sprites() { return m_sprites; }
    const CSpriteList& Sprites() const { return m_sprites; }

    // Unlinks and frees object (previous: the object before it, or null);
    // returns the object that followed it.
    CGameObject* Unlink(CGameObject* object, CGameObject* previous);
    // Frees every object at once, without the pass of grace.
    void RemoveAll();
    // RemoveAll, then a fresh sprite list.
    void Clear();

    CGameObject* Head() const { return m_head; }
    CGameObject* Tail() const { return m_tail; }
    u8 ListNumber() const { return m_list; }
    // True while the list's walk runs.
    bool Walking() const { return m_walking; }

protected:
    // One walk: frees the dead, runs the routine of each living object.
    void Walk();
    // Builds the category object from the record (its owner bound) and links it.
    template <class T>
    T* Create(const SpawnRecord& source) {
        SpawnRecord record = source;
        BindOwner(record);
        T* object = new T(record);
        LinkNew(object);
        return object;
    }

private:
    void LinkNew(CGameObject* object);
    CGameObject* UnlinkAndFree(CGameObject* object, CGameObject* previous);
    void RefuseDuringWalk(const char* what) const;

    CSpriteList m_sprites;
    CGameObject* m_head = nullptr;
    CGameObject* m_tail = nullptr;
    u8 m_list;
    Link m_link;
    bool m_deathClearsHittable;
    bool m_walking = false;
};
