// The opening movie file "opmovie.kmv": opened and played frame by frame to
// its end or to damage on the headless host.
#include <vector>

#include "engine/app/game_world.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/fresh_world.h"
#include "tests/support/screen_rle_encoder.h"
#include "world/snapshots/movie_player.h"

namespace {

// One byte a pixel, with a square three colour values higher whose corner is at (100, 40). The
// square may be at most 440 on a side, or it would run past the last row.
std::vector<u8> Frame(u8 colour, int square) {
    std::vector<u8> px(640 * 480, colour);
    for (int y = 40; y < 40 + square; ++y) {
        for (int x = 100; x < 100 + square; ++x)
            px[static_cast<std::size_t>(y) * 640 + x] = static_cast<u8>(colour + 3);
    }
    return px;
}

// The length takes three bytes, lowest first, so 0x012345 is stored as 45 23 01; a chunk of 16 MiB
// or more would not fit.
void PutChunk(std::vector<u8>& file, const std::vector<u8>& chunk) {
    const u32 n = static_cast<u32>(chunk.size());
    file.push_back(static_cast<u8>(n));
    file.push_back(static_cast<u8>(n >> 8));
    file.push_back(static_cast<u8>(n >> 16));
    file.insert(file.end(), chunk.begin(), chunk.end());
}

std::vector<u8> Header() { return {'K', 'M', 'V', 'D', '1', '0', '6', 'A'}; }

}  // namespace

std::vector<FuzzSeed> FuzzSeeds() {
    std::vector<u8> one = Header();
    PutChunk(one, EncodeScreenRle(Frame(20, 30).data()));
    std::vector<u8> three = Header();
    const std::vector<u8> first = Frame(20, 30);
    const std::vector<u8> second = Frame(20, 60);
    // The first frame is encoded alone and each later one against the frame before it, so the
    // chunks have to be stored in this order.
    PutChunk(three, EncodeScreenRle(first.data()));
    PutChunk(three, EncodeScreenRle(second.data(), first.data()));
    PutChunk(three, EncodeScreenRle(Frame(40, 10).data(), second.data()));
    std::vector<u8> ended = one;
    // Three zero bytes make a chunk length of 0; the 1, 2, 3 after them are data beyond that end.
    ended.insert(ended.end(), {0, 0, 0, 1, 2, 3});
    return {{"one-frame", one}, {"three-frames", three}, {"size-0-end", ended}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The world and its screen are set up once and shared by all inputs, so the player must be
    // left closed after each one.
    static const bool ready = [] {
        FuzzFolder();
        MakeFreshWorld();
        return theWorld.m_screen.InitWindowed(nullptr);
    }();
    FUZZ_CHECK(ready);
    WriteFuzzFile("opmovie.kmv", data, size);
    CMoviePlayer& movie = theWorld.m_movie;
    if (movie.Open(false)) {
        // Each frame that gives true reads a chunk of at least one byte.
        std::size_t frames = 0;
        while (movie.PlayFrame()) FUZZ_CHECK(++frames <= size);
        // Once playback has ended, by its end or by damage, another call must still give false,
        // with the file closed and the size cleared.
        FUZZ_CHECK(!movie.PlayFrame());
        FUZZ_CHECK(movie.m_size == 0 && !movie.m_file.IsOpen());
    }
    RemoveFuzzFile("opmovie.kmv");
    return 0;
}
