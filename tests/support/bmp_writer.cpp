/*
 * Lays out a one-pixel BMP in memory: file header, info header, colour table of four bytes an
 * entry, then one padded row. Put writes the numbers low byte first into a buffer already sized
 * for them.
 */
#include "tests/support/bmp_writer.h"

namespace {

void Put(std::vector<u8>& b, std::size_t at, u32 v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<u8>(v >> (8 * i));
}

}  // namespace

std::vector<BmpColor> GreyRamp(int divisor) {
    std::vector<BmpColor> colours(256);
    for (int i = 0; i < 256; ++i) {
        const u8 v = static_cast<u8>(i / divisor);
        colours[static_cast<std::size_t>(i)] = {v, v, v};
    }
    return colours;
}

std::vector<u8> MakeBmpPalette(const std::vector<BmpColor>& colours, const BmpOptions& o) {
    const u32 entries = o.coloursUsed == 0 ? 256 : o.coloursUsed;
    const u32 table = 14 + o.headerSize;
    // With the defaults the table starts at 54, the pixels at 54 + 1024 = 1078, and the size is
    // 1082.
    const u32 pixels = table + entries * 4;
    const u32 size = pixels + 4;  // one row of one pixel, padded
    std::vector<u8> b(size, 0);
    b[0] = static_cast<u8>(o.type[0]);
    b[1] = static_cast<u8>(o.type[1]);
    Put(b, 2, size, 4);
    Put(b, 10, pixels, 4);
    Put(b, 14, o.headerSize, 4);
    // A shorter header has no room for these fields: with 12 the table starts at 26, and offset 28
    // would fall inside it.
    if (o.headerSize >= 40) {
        Put(b, 18, 1, 4);
        Put(b, 22, 1, 4);
        Put(b, 26, 1, 2);
        Put(b, 28, o.bitsPerPixel, 2);
        Put(b, 30, o.compression, 4);
        Put(b, 34, 4, 4);
        Put(b, 46, o.coloursUsed, 4);
    }
    for (u32 i = 0; i < entries && i < colours.size(); ++i) {
        b[table + i * 4] = colours[i].blue;
        b[table + i * 4 + 1] = colours[i].green;
        b[table + i * 4 + 2] = colours[i].red;
    }
    return b;
}
