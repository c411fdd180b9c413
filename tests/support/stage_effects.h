#pragma once
// Objects for the stage and scene effect tests: a parent task whose words a
// test sets, and an object with a sprite for the kinds that copy or follow one.
#include "engine/app/game_world.h"
#include "engine/platform/sprite_list.h"

// A TypeId no overlay set-up knows: it ends when the overlay list runs,
// which these tests never do, so it stays as the test leaves it.
inline constexpr TypeId kTestParentKind = 0x5f00ff01;

// An overlay task with w0 = frame and the drift words w1..w4.
inline COverlayTask* AddParent(i32 frame, i32 w1 = 0, i32 w2 = 0, i32 w3 = 0, i32 w4 = 0) {
    COverlayTask* p = theWorld.m_overlayList.Add(MakeSpawnRecord(0, 0, kTestParentKind));
    p->m_work[0] = frame;
    p->m_work[1] = w1;
    p->m_work[2] = w2;
    p->m_work[3] = w3;
    p->m_work[4] = w4;
    p->m_alive = 1;
    return p;
}

// An overlay object at (x, y) whose sprite is slot 4, source (8, 16, 71, 95),
// destination (x - 32, y - 40).
inline COverlayTask* AddSpriteObject(i32 x, i32 y) {
    COverlayTask* o = theWorld.m_overlayList.Add(MakeSpawnRecord(x, y, kTestParentKind));
    o->m_alive = 1;
    Sprite& s = *o->m_sprite;
    s.slot = 4;
    s.src = RECT{8, 16, 71, 95};
    s.destX = x - 32;
    s.destY = y - 40;
    s.visible = 1;
    return o;
}
