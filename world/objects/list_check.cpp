/*
 * Verifies a list in two passes: the sprite chain is walked first and its nodes are collected in a
 * set, then the object chain is walked and each object's sprite is looked up in that set. The
 * first mismatch ends the check and comes back as text prefixed with the list number. The world
 * check applies this to its lists in turn and passes on the first problem.
 */
#include "world/objects/list_check.h"

#include <set>

#include "engine/app/game_world.h"

std::string CheckObjectList(const CObjectList& list) {
    const CSpriteList& sprites = list.Sprites();
    const std::string name = "list " + std::to_string(list.ListNumber()) + ": ";

    // The sprite nodes between the sentinels, bounded in case of a cycle.
    std::set<const Sprite*> nodes;
    i32 spriteNodes = 0;
    if (sprites.m_head == nullptr || sprites.m_tail == nullptr) return name + "no sentinels";
    // The null test has to come before s is used, as a broken chain would otherwise be followed
    // through null.
    for (const Sprite* s = sprites.m_head->next; s != sprites.m_tail; s = s->next) {
        if (s == nullptr) return name + "sprite chain does not reach its tail sentinel";
        // insert reports false for a node already seen, which bounds the walk even if the chain
        // loops.
        if (!nodes.insert(s).second) return name + "sprite chain has a cycle";
        ++spriteNodes;
    }
    if (spriteNodes != sprites.m_count) return name + "sprite count differs from its nodes";

    // An empty list has both ends null; one null end alone is an error.
    if ((list.Head() == nullptr) != (list.Tail() == nullptr))
        return name + "head and tail disagree";
    std::set<const CGameObject*> seen;
    i32 length = 0;
    const CGameObject* last = nullptr;
    for (const CGameObject* o = list.Head(); o != nullptr; o = o->m_next) {
        if (!seen.insert(o).second) return name + "object chain has a cycle";
        if (o->m_ownerSprites != &sprites) return name + "object's sprite list is not the list's";
        // Sentinels are not guaranteed a place in the set, since the walk starts after the head
        // and stops at the tail.
        if (o->m_sprite == nullptr || nodes.count(o->m_sprite) == 0) {
            return name + "object's sprite is not a node of the list";
        }
        ++length;
        last = o;
    }
    // For an empty list last is still null and matches the null tail.
    if (last != list.Tail()) return name + "tail is not the last object";
    if (length != list.Count()) return name + "chain length differs from the count";
    return {};
}

std::string CheckWorldLists() {
    const CGameWorld& w = theWorld;
    const CObjectList* lists[] = {&w.m_playerList,    &w.m_enemyList,  &w.m_playerShotList,
                                  &w.m_enemyShotList, &w.m_effectList, &w.m_overlayList,
                                  &w.m_taskList};
    for (const CObjectList* l : lists) {
        std::string why = CheckObjectList(*l);
        if (!why.empty()) return why;
    }
    return {};
}
