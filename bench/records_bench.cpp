// The record tables and replays: one frame recorded and played, and the
// saves and loads that the end of a game and the start-up pay.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/platform/input_device.h"
#include "flow/records/record_table.h"
#include "flow/replay/replay_recorder.h"
#include "tests/support/record_writer.h"
#include "tests/support/scratch_folder.h"

namespace {

// An hour of input that moves in strokes of a few frames and fires in
// bursts.
void FillHour(CReplayRecorder& r) {
    ReplayHeader header;
    header.lives = 2;
    r.SetHeader(header);
    r.Reset();
    // A fixed seed makes every run record the same input, so timings and packed sizes can be
    // compared.
    u32 noise = 1;
    PadState pad;
    for (u32 i = 0; i < kReplayLastIndex; ++i) {
        if (i % 8 == 0) {
            // The unsigned multiply wraps, and one draw steers eight frames: dx falls in -4..4 and
            // dy in -3..3. The first draw is 1103527590, whose shifted values 16838 and 1052 give
            // dx 4 and dy -1.
            noise = noise * 1103515245u + 12345u;
            pad.dx = static_cast<i32>((noise >> 16) % 9) - 4;
            pad.dy = static_cast<i32>((noise >> 20) % 7) - 3;
        }
        // Button 1 is up for 40 frames and then down for 80; button 2 is down for the first 300
        // frames of each 1500.
        pad.button1 = (i / 40) % 3 != 0;
        pad.button2 = (i / 300) % 5 == 0;
        r.RecordFrame(pad, i * 16);
    }
}

void BM_RecordFrame(benchmark::State& state) {
    auto r = std::make_unique<CReplayRecorder>();
    r->Reset();
    PadState pad;
    pad.dx = 3;
    u32 clock = 0;
    for (auto _ : state) {
        r->RecordFrame(pad, clock += 16);
        // The benchmark may ask for more frames than one recording spans, so it starts over at the
        // last index. The occasional Reset is timed along with the frames.
        if (r->m_position == kReplayLastIndex) r->Reset();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordFrame);

void BM_PlayFrame(benchmark::State& state) {
    auto r = std::make_unique<CReplayRecorder>();
    FillHour(*r);
    // FillHour has just recorded up to the last index, so playback needs a Reset first.
    r->Reset();
    PadState pad;
    for (auto _ : state) {
        r->PlayFrame(pad);
        benchmark::DoNotOptimize(pad);
        if (r->m_position == kReplayLastIndex) r->Reset();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayFrame);

void BM_ReplaySaveHour(benchmark::State& state) {
    // Declared before the recorder, so the folder outlives it.
    ScratchFolder folder(ScratchFolder::kOnlySearchFolder);
    auto r = std::make_unique<CReplayRecorder>();
    FillHour(*r);
    for (auto _ : state)
        if (!r->Save(0, 1, nullptr)) state.SkipWithError("the replay did not pack");
}
BENCHMARK(BM_ReplaySaveHour)->Unit(benchmark::kMillisecond);

void BM_ReplayLoadHour(benchmark::State& state) {
    ScratchFolder folder(ScratchFolder::kOnlySearchFolder);
    auto r = std::make_unique<CReplayRecorder>();
    FillHour(*r);
    // One untimed save gives the loop a replay to load. If it fails, the error set before the loop
    // keeps any iteration from running.
    if (!r->Save(0, 1, nullptr)) state.SkipWithError("the replay did not pack");
    for (auto _ : state)
        if (!r->Load(0, false, false)) state.SkipWithError("the replay did not load");
}
BENCHMARK(BM_ReplayLoadHour)->Unit(benchmark::kMillisecond);

// A table whose records carry snapshots of a busy screen (300 sprites).
struct BusyTable {
    // Members are built in this order, so the folder exists before the constructor body writes the
    // file and loads it.
    ScratchFolder folder{ScratchFolder::kOnlySearchFolder};
    std::unique_ptr<CRecordTable> table = std::make_unique<CRecordTable>();
    RecordFileHeader header;
    BusyTable() {
        folder.Write("state.dat",
                     fixtures::MakeRecordFile(fixtures::MakeRecordBody(
                         [](int index, int, bool, int, ScoreRecord&, std::vector<u8>& blob) {
                             blob = fixtures::MakeSnapshotBlob(12, 300, static_cast<u32>(index));
                         })));
        table->Load(header, true);
    }
};

void BM_RecordTableSave(benchmark::State& state) {
    BusyTable t;
    for (auto _ : state)
        if (!t.table->Save(t.header)) state.SkipWithError("the table was not saved");
}
BENCHMARK(BM_RecordTableSave)->Unit(benchmark::kMillisecond);

// The constructor has already loaded the file once, so each timed pass loads into a table that is
// in use, not a new one.
void BM_RecordTableLoad(benchmark::State& state) {
    BusyTable t;
    for (auto _ : state) t.table->Load(t.header, true);
}
BENCHMARK(BM_RecordTableLoad)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
