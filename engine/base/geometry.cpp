/*
 * Does point and rectangle arithmetic on structs the caller owns, with sums and differences that
 * wrap instead of overflowing. The pointers must be valid, as they are used directly.
 */
#include "engine/base/geometry.h"

#include "engine/base/wrap.h"

POINT MakePoint(i32 x, i32 y) { return POINT{x, y}; }

void OffsetPoint(POINT* p, i32 dx, i32 dy) {
    p->x = WrapAdd(p->x, dx);
    p->y = WrapAdd(p->y, dy);
}

POINT* AddPoint(POINT* p, const POINT* q) {
    // The offsets are passed by value, so p and q may be the same point, which then doubles.
    OffsetPoint(p, q->x, q->y);
    return p;
}

// A rectangle whose right edge lies left of its left edge gives a negative width.
i32 RectWidth(const RECT* r) { return WrapSub(r->right, r->left); }
i32 RectHeight(const RECT* r) { return WrapSub(r->bottom, r->top); }

RECT* MakeRect(RECT* out, i32 left, i32 top, i32 right, i32 bottom) {
    *out = RECT{left, top, right, bottom};
    return out;
}

RECT* AdjustRect(RECT* r, i32 dLeft, i32 dTop, i32 dRight, i32 dBottom) {
    r->left = WrapAdd(r->left, dLeft);
    r->top = WrapAdd(r->top, dTop);
    r->right = WrapAdd(r->right, dRight);
    r->bottom = WrapAdd(r->bottom, dBottom);
    return r;
}
