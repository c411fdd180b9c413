/*
 * Keeps sprites in a doubly linked list between two sentinels and draws the visible ones in list
 * order, cut to m_clip. Reset builds the sentinels and must have succeeded before Add can work;
 * with null ends, Add returns null and Draw does nothing. The list owns its nodes, so pointers
 * from Add die with Remove, Reset or FreeAll.
 */
#include "engine/platform/sprite_list.h"

#include <cstdint>
#include <new>

#include "engine/app/game_world.h"
#include "engine/platform/screen.h"

CSpriteList::CSpriteList() { Reset(); }

CSpriteList::~CSpriteList() { FreeAll(); }

void CSpriteList::Reset() {
    FreeAll();
    Sprite* head = new (std::nothrow) Sprite{};
    Sprite* tail = new (std::nothrow) Sprite{};
    // With only one sentinel allocated, both are dropped and the ends stay null, as FreeAll left
    // them.
    if (head == nullptr || tail == nullptr) {
        delete head;
        delete tail;
        return;
    }
    head->next = tail;
    tail->prev = head;
    m_head = head;
    m_tail = tail;
    m_count = 0;
}

void CSpriteList::FreeAll() {
    Sprite* node = m_head;
    while (node != nullptr) {
        Sprite* next = node->next;
        delete node;
        node = next;
    }
    m_head = nullptr;
    m_tail = nullptr;
    m_count = 0;
}

Sprite* CSpriteList::Add() {
    if (m_tail == nullptr) return nullptr;
    Sprite* newTail = new (std::nothrow) Sprite{};
    if (newTail == nullptr) return nullptr;
    // The old tail sentinel becomes the new sprite; it was zeroed when made
    // and a sentinel's fields are never written.
    Sprite* sprite = m_tail;
    sprite->next = newTail;
    newTail->prev = sprite;
    m_tail = newTail;
    ++m_count;
    return sprite;
}

void CSpriteList::Remove(Sprite* sprite) {
    if (sprite == nullptr || sprite == m_head || sprite == m_tail) return;
    sprite->prev->next = sprite->next;
    sprite->next->prev = sprite->prev;
    delete sprite;
    --m_count;
}

Sprite* CSpriteList::First() const { return m_head != nullptr ? m_head->next : nullptr; }

void CSpriteList::Draw() { Draw(theWorld.m_screen); }

void CSpriteList::Draw(CScreen& screen) {
    if (m_head == nullptr) return;
    for (Sprite* s = m_head->next; s != nullptr && s != m_tail; s = s->next) {
        if (!s->visible) continue;
        // Worked in 64 bits so that far-off positions cannot overflow.
        i64 left = s->src.left, top = s->src.top, right = s->src.right, bottom = s->src.bottom;
        i64 x = s->destX, y = s->destY;
        // Both edges are taken before x and y move, since the right and bottom cuts need the
        // unclipped position.
        const i64 rightEdge = x + (right - left);
        const i64 bottomEdge = y + (bottom - top);
        // With clip left 0, a sprite at x -10 with source 0 to 32 becomes source 10 to 32 drawn at
        // 0.
        if (x < m_clip.left) {
            left += m_clip.left - x;
            x = m_clip.left;
        }
        if (rightEdge > m_clip.right) right -= rightEdge - m_clip.right;
        if (y < m_clip.top) {
            top += m_clip.top - y;
            y = m_clip.top;
        }
        if (bottomEdge > m_clip.bottom) bottom -= bottomEdge - m_clip.bottom;
        // A sprite wholly outside ends up empty: 32 wide at x 650 with clip right 640, its right
        // becomes 32 - 42 = -10.
        if (left >= right || top >= bottom) continue;
        if (left < INT32_MIN || top < INT32_MIN || right > INT32_MAX || bottom > INT32_MAX) continue;
        const POINT dest{static_cast<i32>(x), static_cast<i32>(y)};
        const RECT src{static_cast<i32>(left), static_cast<i32>(top), static_cast<i32>(right),
                       static_cast<i32>(bottom)};
        screen.DrawKeyed(&dest, s->slot, &src);
    }
}

void CSpriteList::SetClip(const RECT* clip) {
    if (clip != nullptr) m_clip = *clip;
}
