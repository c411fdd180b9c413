// Costs of the music: decoding a song entry, checking a MIDI file, rendering
// a busy song through the synthesizer and a CD track through its stream.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "engine/data/song_decoder.h"
#include "engine/platform/synth.h"
#include "tests/support/song_writer.h"

namespace {

constexpr const char* kFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// About 90 KB of MIDI: 16 channels of eighth notes over many bars.
std::vector<u8> BusySong() {
    MidiWriter w(768);
    w.Track().Tempo(0, 500000);
    for (u8 channel = 0; channel < 16; ++channel) {
        w.Track().Program(0, channel, static_cast<u8>(channel * 7));
        for (u32 i = 0; i < 600; ++i)
            w.Note(i * 384, 300, channel, static_cast<u8>(40 + (i * 5 + channel * 3) % 40), 90);
    }
    return w.Bytes();
}

void BM_DecodeSongEntry(benchmark::State& state) {
    const std::vector<u8> entry = EncodeSongEntry(BusySong());
    std::vector<u8> out;
    if (!DecodeSongEntry(entry.data(), static_cast<u32>(entry.size()), out)) {
        state.SkipWithError("the song does not decode");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecodeSongEntry(entry.data(), static_cast<u32>(entry.size()), out));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.size()));
}
BENCHMARK(BM_DecodeSongEntry);

void BM_ReadMidiFile(benchmark::State& state) {
    const std::vector<u8> song = BusySong();
    std::vector<MidiFileEvent> events;
    MidiFileInfo info;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadMidiFile(song.data(), static_cast<u32>(song.size()), &info, &events));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(song.size()));
}
BENCHMARK(BM_ReadMidiFile);

// One audio callback's worth (512 frames) of a song with 16 voices sounding.
void BM_SynthRender512(benchmark::State& state) {
    if (!std::filesystem::exists(kFont)) {
        state.SkipWithError("no SoundFont");
        return;
    }
    CSynth synth;
    synth.Open(kFont);
    synth.Play(BusySong(), 0, 0, 1000);
    std::vector<i32> accumulator(2 * 512);
    for (auto _ : state) {
        synth.Render(accumulator.data(), 512);
        benchmark::DoNotOptimize(accumulator.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 512);
}
BENCHMARK(BM_SynthRender512);

}  // namespace

BENCHMARK_MAIN();
