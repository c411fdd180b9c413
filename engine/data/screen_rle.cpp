#include "engine/data/screen_rle.h"

#include <cstring>

namespace {
constexpr i64 kWidth = 640;
constexpr i64 kHeight = 480;
}  // namespace

i32 DecodeScreenRle(const u8* source, i32 sourceLength, u8* destination, i32 pitch) {
    if (source == nullptr || destination == nullptr || pitch < kWidth || sourceLength < 24) return 0;
    const u8* table = source;
    const i64 limit = (kHeight - 1) * pitch + kWidth;
    i64 pos = 24;
    i64 x = 0;
    i64 r = 0;
    for (;;) {
        if (pos >= sourceLength) return 0;
        const u32 b0 = source[pos];
        const u32 c = b0 & 31;
        const auto need = [&](i64 bytes) { return pos + bytes <= sourceLength; };
        bool run = false;
        u8 colour = 0;
        i64 value = 0;
        if (c < 8) {
            if (b0 & 0x80) {
                if (!need(2)) return 0;
                const u32 w = b0 | (static_cast<u32>(source[pos + 1]) << 8);
                value = (w & 7) | (((w >> 5) & 3) << 3) | ((w >> 8) << 5);
                pos += 2;
            } else {
                value = (b0 & 7) | (((b0 >> 5) & 3) << 3);
                pos += 1;
            }
        } else if (c < 31) {
            run = true;
            colour = table[c - 8];
            if (b0 & 0x80) {
                if (!need(2)) return 0;
                value = ((b0 >> 5) & 3) | (static_cast<u32>(source[pos + 1]) << 2);
                pos += 2;
            } else {
                value = (b0 >> 5) & 3;
                pos += 1;
            }
        } else {
            if (!need(4)) return 0;
            u32 w = 0;
            std::memcpy(&w, source + pos, 4);  // little-endian host
            const u32 e = (w >> 5) & 31;
            if (e >= 8) {
                run = true;
                colour = table[e - 8];
                value = w >> 10;
            } else {
                value = static_cast<i64>((w >> 5) & 7) | (static_cast<i64>(w >> 10) << 3);
            }
            pos += 4;
        }
        i64 count = value + 1;
        if (run && colour != 0) {
            while (count > 0 && x + r < limit) {
                const i64 piece = count < kWidth - x ? count : kWidth - x;
                u8* out = destination + r + x;
                if (piece <= 8) {
                    for (i64 k = 0; k < piece; ++k) out[k] = colour;
                } else {
                    std::memset(out, colour, static_cast<std::size_t>(piece));
                }
                x += piece;
                count -= piece;
                if (x == kWidth) {
                    x = 0;
                    r += pitch;
                }
            }
        } else {
            x += count;
            if (x >= kWidth) {
                r += (x / kWidth) * pitch;
                x %= kWidth;
            }
        }
        if (pos >= limit) return 0;
        if (x + r >= limit) return static_cast<i32>(pos);
    }
}
