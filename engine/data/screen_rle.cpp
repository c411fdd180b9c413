/*
 * Unpacks one 640x480 8-bit frame from a 24-byte colour table followed by codes of one, two or
 * four bytes. A code either skips pixels, leaving what the destination already holds, or writes a
 * run of one table colour; colour 0 turns a run into a skip. The position is kept as row, x and
 * line, which move together, so runs and skips carry on across row ends.
 */
#include "engine/data/screen_rle.h"

#include <cstring>

namespace {
constexpr i64 kWidth = 640;
constexpr i64 kHeight = 480;
}  // namespace

// The frame is complete once the written position reaches the last row's end;
// since x stays below 640 between codes, that is the moment the row count
// reaches 480.
i32 DecodeScreenRle(const u8* source, i32 sourceLength, u8* destination, i32 pitch) {
    if (source == nullptr || destination == nullptr || pitch < kWidth || sourceLength < 24) return 0;
    const u8* table = source;
    const i64 limit = (kHeight - 1) * pitch + kWidth;
    const i64 end = sourceLength;
    i64 pos = 24;
    i64 x = 0;
    i64 row = 0;
    u8* line = destination;
    for (;;) {
        if (pos >= end) return 0;
        const u32 b0 = source[pos];
        const u32 c = b0 & 31;
        bool run = false;
        u32 colour = 0;
        i64 count;
        // Codes 0 to 7 are skips. With the top bit set, the next byte adds eight higher bits to
        // the count: 0xE7 0xFF gives 7 | 24 | 8160, plus 1, so 8192 pixels.
        if (c < 8) {
            if (b0 & 0x80) {
                if (pos + 2 > end) return 0;
                count = ((b0 & 7) | ((b0 >> 2) & 0x18) | (static_cast<u32>(source[pos + 1]) << 5)) + 1;
                pos += 2;
            } else {
                count = ((b0 & 7) | ((b0 >> 2) & 0x18)) + 1;
                pos += 1;
            }
        } else if (c < 31) {
            run = true;
            // This form reaches table entries 0 to 22, since 31 marks the four-byte code; entry 23
            // needs e = 31 there.
            colour = table[c - 8];
            if (b0 & 0x80) {
                if (pos + 2 > end) return 0;
                count = (((b0 >> 5) & 3) | (static_cast<u32>(source[pos + 1]) << 2)) + 1;
                pos += 2;
            } else {
                count = ((b0 >> 5) & 3) + 1;
                pos += 1;
            }
        } else {
            if (pos + 4 > end) return 0;
            const u32 w = b0 | (static_cast<u32>(source[pos + 1]) << 8) | (static_cast<u32>(source[pos + 2]) << 16) |
                          (static_cast<u32>(source[pos + 3]) << 24);
            const u32 e = (w >> 5) & 31;
            if (e >= 8) {
                run = true;
                colour = table[e - 8];
                count = static_cast<i64>(w >> 10) + 1;
            } else {
                count = (static_cast<i64>((w >> 5) & 7) | (static_cast<i64>(w >> 10) << 3)) + 1;
            }
            pos += 4;
        }
        if (run && colour != 0 && count <= kWidth - x) {
            // The common case: the run ends within its row.
            u8* out = line + x;
            const u8 v = static_cast<u8>(colour);
            switch (count) {
                case 4: out[3] = v; [[fallthrough]];
                case 3: out[2] = v; [[fallthrough]];
                case 2: out[1] = v; [[fallthrough]];
                case 1: out[0] = v; break;
                default: std::memset(out, v, static_cast<std::size_t>(count)); break;
            }
            x += count;
            if (x == kWidth) {
                x = 0;
                ++row;
                line += pitch;
            }
        } else if (run && colour != 0) {
            // Cuts the run at row ends, so pitch padding stays untouched, and drops what would
            // pass row 480. With x = 630, a count of 20 becomes 10 pixels here and 10 on the next
            // row.
            while (count > 0 && row < kHeight) {
                const i64 piece = count < kWidth - x ? count : kWidth - x;
                u8* out = line + x;
                if (piece <= 8) {
                    for (i64 k = 0; k < piece; ++k) out[k] = static_cast<u8>(colour);
                } else {
                    std::memset(out, static_cast<int>(colour), static_cast<std::size_t>(piece));
                }
                x += piece;
                count -= piece;
                if (x == kWidth) {
                    x = 0;
                    ++row;
                    line += pitch;
                }
            }
        } else {
            x += count;
            if (x >= kWidth) {
                const i64 rows = x / kWidth;
                x -= rows * kWidth;
                row += rows;
                // A four-byte skip can cover 2^25 pixels, so line is not moved once the frame is
                // complete.
                if (row < kHeight) line += rows * pitch;
            }
        }
        // Tested before completeness: a frame that uses limit bytes or more gives 0 even when its
        // last row is full. At pitch 640 the limit is 307200.
        if (pos >= limit) return 0;
        if (row >= kHeight) return static_cast<i32>(pos);
    }
}
