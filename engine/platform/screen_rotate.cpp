/*
 * Rotates a block of a slot about a pivot and draws it into the same slot, mapping each non-zero
 * source pixel forward and writing it to two neighbouring columns.
 */
#include "engine/platform/screen.h"

#include "engine/base/math_tables.h"

bool CScreen::DrawRotated(i32 slot, const RECT* src, const POINT* srcOffset, const POINT* pivot, i32 angle) {
    CSurface* s = Slot(slot);
    if (m_video == nullptr || s == nullptr || src == nullptr || srcOffset == nullptr || pivot == nullptr)
        return false;
    const i64 sn = SinTenths(angle);
    const i64 cs = CosTenths(angle);
    // (u, v) run over src; the block's pixels lie in the slot from srcOffset.
    for (i64 v = src->top; v < src->bottom; ++v) {
        const i64 sy = srcOffset->y + (v - src->top);
        if (sy < 0 || sy >= s->height) continue;
        for (i64 u = src->left; u < src->right; ++u) {
            const i64 sx = srcOffset->x + (u - src->left);
            if (sx < 0 || sx >= s->width) continue;
            const u8 p = s->Row(static_cast<i32>(sy))[sx];
            if (p == 0) continue;
            // Sine and cosine are scaled by about 256, and the shift rounds down: with pivot 32
            // and cosine 255, u = -1 gives 7937 >> 8 = 31, but u = 1 stays at 32.
            const i64 x = (static_cast<i64>(pivot->x) * 256 + u * cs - v * sn) >> 8;
            const i64 y = (static_cast<i64>(pivot->y) * 256 + u * sn + v * cs) >> 8;
            // The pair is dropped whole when its right half misses, as row[x + 1] would leave the
            // row.
            if (x < 0 || x + 1 >= s->width || y < 0 || y >= s->height) continue;
            u8* row = s->Row(static_cast<i32>(y));
            row[x] = p;
            row[x + 1] = p;
        }
    }
    return true;
}
