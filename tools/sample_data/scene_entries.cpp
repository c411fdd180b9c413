// The scenes' entries: the blit movie (77), the default record's snapshot
// (78), the text-screen maps (79-82), the ending pictures (83-89) and the
// file movie.
#include <algorithm>

#include "engine/base/version.h"
#include "tests/support/screen_rle_encoder.h"
#include "tests/support/snapshot_builder.h"
#include "tools/sample_data/sample_data.h"

namespace sample_data {
namespace {

constexpr int kMovieFrames = 2100;

void Put16(std::vector<u8>& out, u32 v) {
    out.push_back(static_cast<u8>(v));
    out.push_back(static_cast<u8>(v >> 8));
}

// One 9-byte blit: destination (10-bit x, 9-bit y), source in the slot's
// top-left corner, slot 7 + slot.
void PutBlit(std::vector<u8>& out, int left, int top, int right, int bottom, int sl, int st, int sr,
             int sb, int slot) {
    out.push_back(static_cast<u8>(left));
    out.push_back(static_cast<u8>(top));
    out.push_back(static_cast<u8>(right));
    out.push_back(static_cast<u8>(bottom));
    out.push_back(static_cast<u8>(sl));
    out.push_back(static_cast<u8>(st));
    out.push_back(static_cast<u8>(sr));
    out.push_back(static_cast<u8>(sb));
    out.push_back(static_cast<u8>((slot & 3) | ((left >> 8) & 3) << 2 | ((top >> 8) & 1) << 4 |
                                  ((right >> 8) & 3) << 5 | ((bottom >> 8) & 1) << 7));
}

// Each frame: the four pictures of slots 7-10 (240 x 240) stretched over
// the screen, one growing from the centre and drifting, in turns of 120
// frames, with the slot before it still filling the screen behind.
std::vector<u8> BlitMovie() {
    std::vector<u8> out;
    for (int f = 0; f < kMovieFrames; ++f) {
        const int slot = (f / 120) % 4, t = f % 120;
        Put16(out, 2);
        PutBlit(out, 0, 0, 640, 480, 0, 0, 240, 240, (slot + 3) % 4);
        const int half = 40 + t * 3;  // up to 397
        const int cx = 320 + (t % 40) - 20, cy = 240;
        PutBlit(out, std::max(0, cx - half), std::max(0, cy - half * 3 / 4),
                std::min(640, cx + half), std::min(480, cy + half * 3 / 4), 0, 0, 240, 240, slot);
    }
    return out;
}

// The default record's snapshot: a still of stage 1 with the ship's sheet.
std::vector<u8> DefaultSnapshot() {
    SnapshotBuilder b;
    b.Slot(0, 7).Slot(1, 8).Slot(2, 32).Slot(13, 43);
    b.Bands({{static_cast<u8>(Hue(0, 2)), 0, 240}, {static_cast<u8>(Hue(0, 1)), 0, 272}});
    for (int k = 0; k < 6; ++k) {
        SnapshotSpriteRecord s;
        s.slot = 2;
        s.left = 32 * k;
        s.right = s.left + 32;
        s.bottom = 32;
        s.destX = 120 + 64 * k;
        s.destY = 200 + (k % 2) * 48;
        b.Add(s);
    }
    return b.Build();
}

// An ending picture: a frame of bands in up to 20 colours with a title.
std::vector<u8> EndingFrame(int index) {
    Canvas c(640, 480, kBlack);
    for (int y = 0; y < 480; ++y) {
        const u8 colour = Hue((index * 3 + y / 96) % 16, 2 + (y / 24) % 4);
        for (int x = 0; x < 640; ++x)
            if (((x + y) / 16) % 3 != 0) c.Put(x, y, colour);
    }
    const std::string title = "ENDING " + std::to_string(index + 1);
    c.Text((640 - TextWidth(title, 6)) / 2, 200, title, kWhite, 6);
    return EncodeScreenRle(c.pixels.data());
}

}  // namespace

void AddSceneEntries(Entries& entries) {
    entries[77] = BlitMovie();
    entries[78] = DefaultSnapshot();
    // 79: 60 rows of 320 codes, the four characters' screens side by side.
    std::vector<u8> screens;
    std::vector<std::vector<u8>> four;
    for (int k = 0; k < 4; ++k) four.push_back(TextScreenMap(80, 60, k));
    for (int r = 0; r < 60; ++r)
        for (int k = 0; k < 4; ++k)
            screens.insert(screens.end(), four[k].begin() + 80 * r, four[k].begin() + 80 * (r + 1));
    entries[79] = screens;
    entries[80] = TextScreenMap(124, 62, 4);  // 7,688 bytes
    entries[81] = TextScreenMap(124, 92, 5);  // 11,408 bytes
    entries[82] = TextScreenMap(80, 92, 6);   // 7,360 bytes
    for (int k = 0; k < 7; ++k) entries[static_cast<u16>(83 + k)] = EndingFrame(k);
}

// "KMVD", the version, then 3-byte sized chunks of run-length frames: a
// full first frame, then a square sliding over the tiles, each frame coded
// against the one before.
std::vector<u8> FileMovie() {
    std::vector<u8> out = {'K', 'M', 'V', 'D'};
    const u32 version = FourCC(kCurrentVersion);
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<u8>(version >> (8 * k)));
    Canvas ground(640, 480, kBlack);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            ground.Put(x, y, ((x / 80 + y / 80) % 2) ? Hue(9, 2) : Hue(9, 1));
    ground.Text(160, 40, "KOLVAREN", kWhite, 6);
    Canvas previous = ground;
    for (int f = 0; f < kMovieFrames; ++f) {
        Canvas frame = ground;
        const int x = (f * 4) % 600, y = 200 + (f % 120) - 60;
        frame.Shape(x, y, 40, 40, 1, Hue(f / 60 % 16, 8), kWhite);
        const std::vector<u8> code =
            EncodeScreenRle(frame.pixels.data(), f == 0 ? nullptr : previous.pixels.data());
        if (code.empty()) break;
        for (int k = 0; k < 3; ++k) out.push_back(static_cast<u8>(code.size() >> (8 * k)));
        out.insert(out.end(), code.begin(), code.end());
        previous = frame;
    }
    return out;
}

}  // namespace sample_data
