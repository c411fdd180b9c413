#pragma once
// Ordered lists of sprites. Each list is drawn front to back: a sprite added
// later is drawn above every sprite added before it. Two sentinel nodes that
// are never drawn bound the real sprites.
#include "engine/base/geometry.h"
#include "engine/base/types.h"

class CScreen;

struct Sprite {
    i32 slot = 0;  // picture slot 0..13
    RECT src{};    // source rectangle in the slot, right and bottom exclusive
    i32 destX = 0;
    i32 destY = 0;
    u8 visible = 0;
    Sprite* prev = nullptr;
    Sprite* next = nullptr;
};

class CSpriteList {
public:
    CSpriteList();
    virtual ~CSpriteList();
    CSpriteList(const CSpriteList&) = delete;
    CSpriteList& operator=(const CSpriteList&) = delete;

    // Frees every node and starts again with two linked sentinels.
    void Reset();
    // Frees every node, sentinels included; the list is then unusable until
    // the next Reset.
    void FreeAll();
    // A new sprite at the end of the list, every field zero; null when no
    // memory is left (the list is then unchanged).
    Sprite* Add();
    // Unlinks and frees a real sprite (never a sentinel).
    void Remove(Sprite* sprite);
    // The first real sprite, or the tail sentinel when the list is empty.
    Sprite* First() const;
    // Draws every visible sprite, clipped to the list's rectangle, on the
    // world's screen.
    void Draw();
    // The same on a given screen.
    void Draw(CScreen& screen);
    void SetClip(const RECT* clip);

    RECT m_clip{0, 0, 640, 480};
    Sprite* m_head = nullptr;
    Sprite* m_tail = nullptr;
    i32 m_count = 0;
};
