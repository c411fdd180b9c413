// The stage and scene effects and the movie player under their heaviest
// loads: the ring star field's first frame (the generator's 360 stars) and a
// later one, 120 warp stars with their parent, 772 timed lines, a busy file
// movie frame and a blit movie frame of 32 stretched blits.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/headless_main.h"
#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/data/data_file.h"
#include "engine/platform/screen.h"
#include "tests/support/fresh_world.h"
#include "tests/support/record_writer.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/screen_rle_encoder.h"
#include "tests/support/stage_effects.h"
#include "world/effects/effect_family48.h"
#include "world/effects/effect_family4a.h"
#include "world/effects/effect_family4d.h"
#include "world/snapshots/movie_player.h"

namespace {

// Fills slots 2 to 10 with 640x640 pictures in which every eleventh byte is 0 and the others run
// from 40 to 44: byte 0 is 0, byte 1 is 41, byte 5 is 40. The pattern depends on the position
// alone, so every run copies the same pixels.
void SetUpWorld() {
    MakeFreshWorld();
    theWorld.m_screen.InitWindowed(nullptr);
    for (int slot = 2; slot <= 10; ++slot) {
        theWorld.m_screen.CreateSlot(slot, 640, 640);
        CSurface* s = theWorld.m_screen.Slot(slot);
        for (std::size_t p = 0; p < s->pixels.size(); ++p)
            s->pixels[p] = static_cast<u8>(p % 11 == 0 ? 0 : 40 + p % 5);
    }
}

// Adds the generator alone; the stars come out of the next Update, so a caller that wants to draw
// them has to run one first.
void AddRingField() {
    theWorld.m_progress.Set(kProgStarField);
    theWorld.m_effectList.Add(MakeSpawnRecord(0, 0, kEffectRingStarField, 0u));
}

// The generator's frame: its 360 stars added and run in the same walk.
void BM_RingFieldFirstUpdate(benchmark::State& state) {
    SetUpWorld();
    for (auto _ : state) {
        state.PauseTiming();
        // The list is emptied and refilled off the clock, so each timed Update is a generator's
        // first one and not that of an ageing field.
        theWorld.m_effectList.Clear();
        AddRingField();
        state.ResumeTiming();
        theWorld.m_effectList.Update();
    }
    state.counters["effects"] = theWorld.m_effectList.Count();
    // theWorld is global and shared by the benchmarks here, so each of them ends by leaving a
    // fresh one behind.
    MakeFreshWorld();
}
BENCHMARK(BM_RingFieldFirstUpdate)->Unit(benchmark::kMicrosecond);

void BM_RingFieldLaterUpdate(benchmark::State& state) {
    SetUpWorld();
    AddRingField();
    // A hundred untimed updates carry the field past the generator's frame. The timed ones then go
    // on ageing the same list; nothing is refilled.
    for (int n = 0; n < 100; ++n) theWorld.m_effectList.Update();
    for (auto _ : state) theWorld.m_effectList.Update();
    state.counters["effects"] = theWorld.m_effectList.Count();
    MakeFreshWorld();
}
BENCHMARK(BM_RingFieldLaterUpdate)->Unit(benchmark::kMicrosecond);

void BM_RingFieldDraw(benchmark::State& state) {
    SetUpWorld();
    AddRingField();
    for (int n = 0; n < 100; ++n) theWorld.m_effectList.Update();
    // No Update runs between the draws, so the loop times drawing alone.
    for (auto _ : state) theWorld.m_effectList.Draw();
    MakeFreshWorld();
}
BENCHMARK(BM_RingFieldDraw)->Unit(benchmark::kMicrosecond);

// The parent goes in first because both kinds of star carry its handle in their records. Each
// round adds one of each kind, so 60 rounds make 120 stars, the kinds alternating in the list.
void AddWarpStars() {
    const u32 parent = AddParent(0, 24, 8, 48, 16)->Handle();
    for (int n = 0; n < 60; ++n) {
        theWorld.m_effectList.Add(MakeSpawnRecord(0, 0, kEffectWarpStar, parent));
        theWorld.m_effectList.Add(MakeSpawnRecord(0, 0, kEffectWarpStar2, parent));
    }
}

void BM_WarpStarsUpdate(benchmark::State& state) {
    SetUpWorld();
    AddWarpStars();
    for (auto _ : state) theWorld.m_effectList.Update();
    MakeFreshWorld();
}
BENCHMARK(BM_WarpStarsUpdate)->Unit(benchmark::kMicrosecond);

void BM_WarpStarsDraw(benchmark::State& state) {
    SetUpWorld();
    AddWarpStars();
    for (int n = 0; n < 50; ++n) theWorld.m_effectList.Update();
    for (auto _ : state) theWorld.m_effectList.Draw();
    MakeFreshWorld();
}
BENCHMARK(BM_WarpStarsDraw)->Unit(benchmark::kMicrosecond);

// 772 lines: 193 picture lines from 160 on, each in its four parts.
void AddTimedLines() {
    for (i32 line = 160; line < 160 + 193; ++line) {
        for (i32 part = 0; part < 4; ++part) {
            // The record's x carries the part number, 0 to 3, and its y the picture line, 160 to
            // 352.
            theWorld.m_effectList.Add(MakeSpawnRecord(part, line, kEffectTimedAccelerator));
        }
    }
}

void BM_TimedLinesUpdate(benchmark::State& state) {
    SetUpWorld();
    for (auto _ : state) {
        state.PauseTiming();
        // Only the head is looked at: once it is dead, or the list is empty, the whole batch is
        // dropped and added anew off the clock. Without this, later iterations would time a spent
        // list.
        if (theWorld.m_effectList.Count() == 0 || theWorld.m_effectList.Head()->m_alive == 0) {
            theWorld.m_effectList.Clear();
            AddTimedLines();
        }
        state.ResumeTiming();
        theWorld.m_effectList.Update();
    }
    state.counters["effects"] = theWorld.m_effectList.Count();
    MakeFreshWorld();
}
BENCHMARK(BM_TimedLinesUpdate)->Unit(benchmark::kMicrosecond);

void BM_TimedLinesDraw(benchmark::State& state) {
    SetUpWorld();
    AddTimedLines();
    for (int n = 0; n < 200; ++n) theWorld.m_effectList.Update();
    for (auto _ : state) theWorld.m_effectList.Draw();
    MakeFreshWorld();
}
BENCHMARK(BM_TimedLinesDraw)->Unit(benchmark::kMicrosecond);

// A file movie of busy frames: every pixel one of 24 colours, changing from
// frame to frame.
void BM_FileMovieBusyFrame(benchmark::State& state) {
    SetUpWorld();
    ScratchFolder folder(ScratchFolder::kOnlySearchFolder);
    std::vector<u8> file = {'K', 'M', 'V', 'D', '1', '0', '6', 'A'};
    std::vector<u8> previous;
    for (int f = 0; f < 16; ++f) {
        std::vector<u8> px(640 * 480);
        // The colours run from 1 to 24 and never reach 0. Each frame moves a pixel on by 5 modulo
        // 24, so no pixel keeps its value from one frame to the next: pixel 0 goes 1, 6, 11, 16,
        // 21, 2.
        for (std::size_t p = 0; p < px.size(); ++p)
            px[p] = static_cast<u8>(1 + (p * 7 + p / 640 * 3 + f * 5) % 24);
        // The first frame has no picture before it and is encoded with a null one; each later
        // frame gets the picture of the frame before.
        const std::vector<u8> chunk =
            EncodeScreenRle(px.data(), previous.empty() ? nullptr : previous.data());
        previous = px;
        const u32 n = static_cast<u32>(chunk.size());
        // The chunk's length precedes it in three bytes, lowest first: 70000, which is 0x11170, is
        // written as 0x70, 0x11, 0x01.
        file.push_back(static_cast<u8>(n));
        file.push_back(static_cast<u8>(n >> 8));
        file.push_back(static_cast<u8>(n >> 16));
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    folder.Write("opmovie.kmv", file);
    CDataFile::EnableCache(1);
    CMoviePlayer& movie = theWorld.m_movie;
    movie.Open(false);
    for (auto _ : state) {
        // A false return means that no frame is left; the movie is reopened off the clock, so the
        // 16 frames serve any number of iterations.
        if (!movie.PlayFrame()) {
            state.PauseTiming();
            movie.Open(false);
            state.ResumeTiming();
        }
    }
    state.counters["bytes"] = static_cast<double>(file.size());
    // The cache setting is static and would outlive this benchmark, so it is switched off and the
    // cache is freed here.
    CDataFile::EnableCache(0);
    CDataFile::FreeCache();
    MakeFreshWorld();
}
BENCHMARK(BM_FileMovieBusyFrame)->Unit(benchmark::kMicrosecond);

// A blit frame of 32 stretched blits, 200x150 each from the slots' 256x256 areas.
void BM_BlitMovieFrame(benchmark::State& state) {
    SetUpWorld();
    // The entry is two leading bytes, 32 and 0, followed by nine bytes for each blit: 2 + 32 * 9 =
    // 290 bytes.
    std::vector<u8> entry = {32, 0};
    for (int i = 0; i < 32; ++i) {
        const int left = (i % 4) * 110, top = (i / 4) * 40;
        const int right = left + 200, bottom = top + 150;
        // The corners go up to 530, too large for a byte, so their high bits are gathered here:
        // bits 0-1 hold i & 3, bits 2-3 belong to left, bit 4 to top, bits 5-6 to right and bit 7
        // to bottom. For i = 31 the corners are 330, 280, 530 and 430, and the flags are 3 + 4 +
        // 16 + 64 + 128 = 215.
        const u8 flags =
            static_cast<u8>((i & 3) | (((left >> 8) & 3) << 2) | (((top >> 8) & 1) << 4) |
                            (((right >> 8) & 3) << 5) | (((bottom >> 8) & 1) << 7));
        const u8 r[9] = {static_cast<u8>(left),
                         static_cast<u8>(top),
                         static_cast<u8>(right),
                         static_cast<u8>(bottom),
                         0,
                         0,
                         255,
                         255,
                         flags};
        entry.insert(entry.end(), r, r + 9);
    }
    const fixtures::ScopedResourceEntries rom({{kMovieEntry, entry}});
    CMoviePlayer& movie = theWorld.m_movie;
    for (auto _ : state) {
        state.PauseTiming();
        // The movie is opened anew for every iteration, so each timed call plays the entry's first
        // frame.
        movie.Open(true);
        state.ResumeTiming();
        benchmark::DoNotOptimize(movie.PlayFrame());
    }
    MakeFreshWorld();
}
BENCHMARK(BM_BlitMovieFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksOnHeadlessHost(argc, argv, &BuildMathTables);
}
