// The blit movie: any bytes as resource entry 77, played frame by frame to
// its end onto the headless back buffer from four picture slots.
#include <algorithm>
#include <vector>

#include "engine/app/game_world.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/fresh_world.h"
#include "tests/support/record_writer.h"
#include "world/snapshots/movie_player.h"

namespace {

// Plays arbitrary bytes as a movie and checks that playback ends within the bound its size allows.
// Record builds well-formed nine-byte blits for the seeds, so that mutation starts from data the
// player can follow. The world, screen and picture slots are made once and shared by all inputs,
// while the movie entry is replaced for each one.
void Record(std::vector<u8>& e, int left, int top, int right, int bottom, int slotBits,
            int srcRight) {
    // Carries the high bits that the single-byte coordinates lose. For 300, 260, 639, 479 with
    // slot bits 1, the sum is 1 + 4 + 16 + 64 + 128 = 213.
    const u8 flags = static_cast<u8>(slotBits | (((left >> 8) & 3) << 2) | (((top >> 8) & 1) << 4) |
                                     (((right >> 8) & 3) << 5) | (((bottom >> 8) & 1) << 7));
    const u8 r[9] = {static_cast<u8>(left),
                     static_cast<u8>(top),
                     static_cast<u8>(right),
                     static_cast<u8>(bottom),
                     0,
                     0,
                     static_cast<u8>(srcRight),
                     static_cast<u8>(srcRight),
                     flags};
    e.insert(e.end(), r, r + 9);
}

}  // namespace

std::vector<FuzzSeed> FuzzSeeds() {
    // A frame opens with its record count, low byte first, so 3, 0 announces the three records
    // that follow.
    std::vector<u8> frames = {3, 0};
    Record(frames, 10, 10, 300, 200, 0, 255);
    Record(frames, 300, 260, 639, 479, 1, 64);
    Record(frames, 520, 20, 530, 30, 3, 8);
    // An empty frame, then the count of a frame with one record.
    frames.insert(frames.end(), {0, 0, 1, 0});
    Record(frames, 0, 0, 640, 480, 2, 200);
    std::vector<u8> cut = frames;
    // Leaves five of the last record's nine bytes, so the data ends inside a record.
    cut.resize(cut.size() - 4);
    return {{"frames", frames}, {"cut-short", cut}, {"empty-frame", {0, 0}}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A static initialiser runs once per process, and its result is checked again on each input.
    static const bool ready = [] {
        FuzzFolder();
        MakeFreshWorld();
        if (!theWorld.m_screen.InitWindowed(nullptr)) return false;
        // Slots 7 to 10 of assorted sizes, some smaller than the 256x256 area.
        const int sides[4] = {256, 128, 300, 16};
        for (int i = 0; i < 4; ++i) {
            if (!theWorld.m_screen.CreateSlot(7 + i, sides[i], sides[i])) return false;
            CSurface* s = theWorld.m_screen.Slot(7 + i);
            for (std::size_t p = 0; p < s->pixels.size(); ++p)
                s->pixels[p] = static_cast<u8>(p % 7 == 0 ? 0 : 60 + i);
        }
        return true;
    }();
    FUZZ_CHECK(ready);
    const fixtures::ScopedResourceEntries rom({{kMovieEntry, std::vector<u8>(data, data + size)}});
    CMoviePlayer& movie = theWorld.m_movie;
    FUZZ_CHECK(movie.Open(true));
    FUZZ_CHECK(movie.m_size == static_cast<i32>(size));
    // Each frame that gives true reads its two-byte count at least.
    std::size_t frames = 0;
    while (movie.PlayFrame()) FUZZ_CHECK(++frames <= size / 2);
    // Asking again after the end must still give false.
    FUZZ_CHECK(!movie.PlayFrame());
    return 0;
}
