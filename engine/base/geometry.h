/*
 * Declares two plain value types that start at zero, and helpers that mostly change the caller's
 * struct in place and return its pointer for use in a larger expression.
 */
#pragma once
// Points and rectangles. Source rectangles handed to the blitter have
// exclusive right and bottom edges.
#include "engine/base/types.h"

struct POINT {
    i32 x = 0;
    i32 y = 0;
};

struct RECT {
    i32 left = 0;
    i32 top = 0;
    i32 right = 0;
    i32 bottom = 0;
};

inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
// Compares edges, not areas: two empty rectangles at different places are unequal.
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

POINT MakePoint(i32 x, i32 y);
void OffsetPoint(POINT* p, i32 dx, i32 dy);
POINT* AddPoint(POINT* p, const POINT* q);
// With an exclusive right edge this is right minus left with no 1 added: 10 to 42 is 32 wide.
i32 RectWidth(const RECT* r);
i32 RectHeight(const RECT* r);
RECT* MakeRect(RECT* out, i32 left, i32 top, i32 right, i32 bottom);
RECT* AdjustRect(RECT* r, i32 dLeft, i32 dTop, i32 dRight, i32 dBottom);
