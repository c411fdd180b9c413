/*
 * Keeps a singly linked chain of owned objects beside the sprite list they draw from. Walk runs
 * each living object's routine; one that returns false is hidden but stays linked until the next
 * walk, which frees it without running it. Linking is allowed during a walk, while Unlink,
 * RemoveAll, Clear and a nested Walk abort, since the walk holds bare pointers to the current and
 * previous objects.
 */
#include "world/objects/object_list.h"

#include <cstdio>
#include <cstdlib>

CObjectList::CObjectList(u8 list, Link link, bool deathClearsHittable)
    : m_list(list), m_link(link), m_deathClearsHittable(deathClearsHittable) {
    m_sprites.Reset();
}

CObjectList::~CObjectList() {
    // Objects give their sprites back to m_sprites, which is still alive here.
    RemoveAll();
}

void CObjectList::ResetSprites() { m_sprites.Reset(); }

void CObjectList::BindOwner(SpawnRecord& record) { record.owner = &m_sprites; }

void CObjectList::Draw() { m_sprites.Draw(); }

i32 CObjectList::Count() const { return m_sprites.m_count; }

void CObjectList::RefuseDuringWalk(const char* what) const {
    if (!m_walking) return;
    // Freeing objects under the walk would leave it on freed memory.
    std::fprintf(stderr, "object list %u: %s during its own update\n",
                 static_cast<unsigned>(m_list), what);
    std::abort();
}

void CObjectList::LinkNew(CGameObject* object) {
    if (m_link == Link::kAtHead) {
        object->m_next = m_head;
        m_head = object;
        if (m_tail == nullptr) m_tail = object;
    } else {
        object->m_next = nullptr;
        if (m_tail != nullptr) {
            m_tail->m_next = object;
        } else {
            m_head = object;
        }
        m_tail = object;
    }
}

CGameObject* CObjectList::UnlinkAndFree(CGameObject* object, CGameObject* previous) {
    CGameObject* next = object->m_next;
    if (previous != nullptr) {
        previous->m_next = next;
    } else {
        m_head = next;
    }
    // Freeing the last object moves the tail back; with previous null too, the chain is empty and
    // both ends are null.
    if (next == nullptr) m_tail = previous;
    delete object;
    return next;
}

CGameObject* CObjectList::Unlink(CGameObject* object, CGameObject* previous) {
    RefuseDuringWalk("Unlink");
    return UnlinkAndFree(object, previous);
}

void CObjectList::RemoveAll() {
    RefuseDuringWalk("RemoveAll");
    while (m_head != nullptr) UnlinkAndFree(m_head, nullptr);
    m_head = nullptr;
    m_tail = nullptr;
}

void CObjectList::Clear() {
    RefuseDuringWalk("Clear");
    RemoveAll();
    ResetSprites();
}

void CObjectList::Walk() {
    RefuseDuringWalk("Update");
    m_walking = true;
    CGameObject* object = m_head;
    CGameObject* previous = nullptr;
    while (object != nullptr) {
        if (object->m_alive == 0) {
            object = UnlinkAndFree(object, previous);
            continue;
        }
        const bool lives = object->m_update != nullptr && object->m_update(object);
        if (!lives) {
            object->m_alive = 0;
            if (object->m_sprite != nullptr) object->m_sprite->visible = 0;
            if (m_deathClearsHittable) object->m_hittable = 0;
        }
        previous = object;
        // Read only after the routine has run, so an object it appended at the tail is still
        // reached in this walk. One linked at the head lies behind the walk and waits for the
        // next.
        object = object->m_next;
    }
    m_walking = false;
}
