#include "tests/support/front_end_data.h"

#include "tests/support/bmp_writer.h"
#include "tests/support/kgd_writer.h"
#include "tests/support/snapshot_builder.h"

namespace fixtures {

const std::vector<FrontEndPicture>& FrontEndPictures() {
    static const std::vector<FrontEndPicture> pictures = {
        {7, 640, 720, 32},  // character select: the ships' sheets
        {8, 640, 720, 32},   {32, 640, 720, 32},
        {9, 544, 240, 16},   // boot: logo (0..529 x 0..199) and typed lines (to 510 x 240)
        {10, 640, 480, 16},  // title menu and items
        {11, 640, 480, 40},  // options: backdrop tiles, parts, help lines
        {12, 512, 320, 32},  {13, 384, 696, 24},
        {15, 576, 192, 24},   // the browser's font
        {43, 576, 304, 16},   // practice select
        {179, 240, 432, 48},  // character select captions
        {180, 256, 256, 8},   // text-screen glyphs: one colour per quadrant
    };
    return pictures;
}

u8 FrontEndPixel(int cell, int x, int y) {
    const int column = x / cell, row = y / cell;
    return static_cast<u8>(1 + (column * 7 + row * 31) % 254);
}

std::vector<u8> FrontEndPictureFile(u32 id) {
    for (const FrontEndPicture& p : FrontEndPictures()) {
        if (p.id != id) continue;
        std::vector<u8> pixels(static_cast<std::size_t>(p.width) *
                               static_cast<std::size_t>(p.height));
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                       static_cast<std::size_t>(x)] = FrontEndPixel(p.cell, x, y);
        return MakeKgd(p.width, p.height, pixels);
    }
    return {};
}

std::vector<u8> FrontEndPalette(u32 id) { return MakeBmpPalette(GreyRamp(id == 2 ? 2 : 1)); }

u8 TextScreenCode(int column, int row) {
    const int screen = column / 80;
    return static_cast<u8>((column % 80 + 3 * row + 64 * screen) & 0xFF);
}

std::map<u16, std::vector<u8>> FrontEndEntries() {
    std::map<u16, std::vector<u8>> entries;
    for (u16 id = 21; id <= 44; ++id) entries[id] = std::vector<u8>(32, 0);
    // The default record's snapshot: the practice select's picture in slot
    // 13 and one still piece of slot 0.
    SnapshotBuilder snapshot;
    snapshot.Slot(0, 7).Slot(13, 43);
    SnapshotSpriteRecord piece;
    piece.slot = 0;
    piece.right = 32;
    piece.bottom = 32;
    piece.destX = 300;
    piece.destY = 200;
    snapshot.Add(piece);
    entries[78] = snapshot.Build();
    std::vector<u8> map;
    for (int r = 0; r < 60; ++r)
        for (int c = 0; c < 320; ++c) map.push_back(TextScreenCode(c, r));
    entries[79] = map;
    return entries;
}

}  // namespace fixtures
