// Unpacking a large packed block, decoding a run-length frame, building the
// math tables.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/base/math_tables.h"
#include "engine/data/packer.h"
#include "engine/data/screen_rle.h"
#include "tests/support/screen_rle_encoder.h"

namespace {

// The bytes come in stripes of 4096 that cycle through the three kinds. At i = 5000, 5000 / 4096
// is 1, so the byte comes from the ten-byte record at index 0. The seed is fixed, so the same n
// gives the same data on every run.
std::vector<u8> GameLikeData(int n) {
    // Mixed content: runs, repeated small records and noise, like archive entries.
    std::vector<u8> data(static_cast<std::size_t>(n));
    u32 s = 12345;
    for (int i = 0; i < n; ++i) {
        s = s * 1103515245u + 12345u;
        const int region = (i / 4096) % 3;
        if (region == 0) data[i] = static_cast<u8>((i / 64) & 0xFF);
        else if (region == 1) data[i] = static_cast<u8>("KRCD106A\x10\x18"[i % 10]);
        else data[i] = static_cast<u8>((s >> 16) & 0x0F);
    }
    return data;
}

void BM_Unpack4MiB(benchmark::State& state) {
    const int n = 4 * 1024 * 1024;
    std::vector<u8> packed = GameLikeData(n);
    const i32 len = PackInPlace(packed.data(), n);
    // A length of 0 is taken as a failure to pack, and the return comes before the timed loop.
    if (len == 0) {
        state.SkipWithError("data did not pack");
        return;
    }
    std::vector<u8> work(static_cast<std::size_t>(n));
    for (auto _ : state) {
        // Unpacking works in place and overwrites its input, so each pass needs a fresh copy of
        // the packed bytes. The copy is part of the measured time.
        std::copy(packed.begin(), packed.begin() + len, work.begin());
        benchmark::DoNotOptimize(UnpackInPlace(work.data(), n, len));
    }
    // Counts unpacked bytes, so the rate is output per second.
    state.SetBytesProcessed(static_cast<i64>(state.iterations()) * n);
}
BENCHMARK(BM_Unpack4MiB)->Unit(benchmark::kMillisecond);

// state.range(0): the average run length of the picture.
void BM_DecodeFullScreenRle(benchmark::State& state) {
    const int run = static_cast<int>(state.range(0));
    std::vector<u8> frame(640 * 480);
    // Pixels stay within 1 to 24: with run 16, x 40 and y 6 give 1 + (2 ^ 3) % 24 = 2.
    // Neighbouring blocks in a row differ in their lowest bit, so a run ends exactly at each block
    // edge.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            frame[static_cast<std::size_t>(y) * 640 + x] = static_cast<u8>(1 + ((x / run) ^ (y / 2)) % 24);
    const std::vector<u8> src = EncodeScreenRle(frame.data());
    std::vector<u8> dst(640 * 480);
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeScreenRle(src.data(), static_cast<i32>(src.size()), dst.data(), 640));
    state.counters["source_bytes"] = static_cast<double>(src.size());
}
BENCHMARK(BM_DecodeFullScreenRle)->Arg(3)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_BuildMathTables(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(BuildMathTables());
}
BENCHMARK(BM_BuildMathTables)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
