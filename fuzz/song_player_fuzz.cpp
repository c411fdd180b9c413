// Songs played: a MIDI image that passes the check before playing is played
// by the synthesizer's sequencer with loop points and repeats from the
// input's first bytes and a few thousand frames rendered, and the song clock
// of the game logic runs through the same song, as the music player does
// with a song of the archive.
#include <vector>

#include "engine/data/song_decoder.h"
#include "engine/platform/song_clock.h"
#include "engine/platform/synth.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/song_writer.h"

namespace {

// The small General MIDI font of the two the game may use.
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// Rendered in four pieces of this many frames.
constexpr int kFrames = 512;

FuzzSeed Song(const char* name, u16 loopStart, u16 loopEnd, u8 repeats,
              const std::vector<u8>& midi) {
    std::vector<u8> bytes = {static_cast<u8>(loopStart), static_cast<u8>(loopStart >> 8),
                             static_cast<u8>(loopEnd), static_cast<u8>(loopEnd >> 8), repeats};
    bytes.insert(bytes.end(), midi.begin(), midi.end());
    return {name, bytes};
}

CSynth& TheSynth() {
    static CSynth* synth = [] {
        auto* s = new CSynth;
        if (!s->Open(kSoundFont)) FuzzFail("the SoundFont does not open");
        return s;
    }();
    return *synth;
}

}  // namespace

std::vector<FuzzSeed> FuzzSeeds() {
    // Fast tempos and short notes, so that a few thousand frames play much
    // of each song.
    const std::vector<u8> tune = MidiWriter(96)
                                     .Track()
                                     .Tempo(0, 20000)
                                     .Program(0, 0, 19)
                                     .Note(0, 24, 0, 60)
                                     .Note(24, 24, 0, 64)
                                     .Tempo(48, 5000)
                                     .Note(48, 48, 0, 67)
                                     .Raw(60, {0xF0, 4, 0x7E, 0x7F, 9, 0xF7})
                                     .Track()
                                     .Control(0, 9, 7, 90)
                                     .Note(0, 12, 9, 36)
                                     .Note(36, 12, 9, 38)
                                     .Bytes();
    const std::vector<u8> single =
        MidiWriter(768).Track().Tempo(0, 1000).Note(0, 768, 1, 72, 90).EndAt(3000).Bytes(0);
    return {Song("tune-looped", 0, 384, 3, tune), Song("tune", 0, 0, 0, tune),
            Song("single-loop-inside", 200, 900, 9, single)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const u32 loopStart = in.U16();
    const u32 loopEnd = in.U16();
    const u32 repeats = in.Byte() % 16;
    const std::vector<u8> midi(in.Rest(), in.Rest() + in.RestSize());
    if (!CheckMidiData(midi.data(), static_cast<u32>(midi.size()), nullptr)) return 0;
    CSynth& synth = TheSynth();
    FUZZ_CHECK(synth.Play(midi, loopStart, loopEnd, repeats));
    static std::vector<i32> accumulator(2 * kFrames);
    for (int piece = 0; piece < 4; ++piece) synth.Render(accumulator.data(), kFrames);
    FUZZ_CHECK(synth.RepeatsLeft() <= repeats);
    synth.Stop();

    CSongClock clock;
    clock.Start(1, midi.data(), static_cast<u32>(midi.size()), loopStart, loopEnd, repeats);
    for (int frame = 0; frame < 600 && !clock.Finished(); ++frame) clock.Advance();
    FUZZ_CHECK(clock.RepeatsLeft() <= repeats);
    clock.Position();
    return 0;
}
