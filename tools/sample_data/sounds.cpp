// The songs (entries 1-18) and the sound samples (entries 21-44).
//
// Songs: a four-bar phrase over a chord round, melody, bass and drums on
// General MIDI instruments, repeated up to the song's loop end (so the loop
// points of the music player fall on bar lines); the jingles (songs without
// loop points) are two bars that play once. Samples: 11025 Hz 16-bit mono,
// made from tones, sweeps and noise with a decaying envelope, delta-coded.
#include <algorithm>
#include <array>

#include "engine/data/song_decoder.h"
#include "tests/support/song_writer.h"
#include "tools/sample_data/sample_data.h"

namespace sample_data {
namespace {

constexpr u32 kQuarter = 768;
constexpr u32 kBar = 4 * kQuarter;

// A small deterministic generator for melodies and noise.
struct Lcg {
    u32 state;
    u32 Next() {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    }
};

struct SongStyle {
    u8 lead, bass;  // General MIDI programs
    u8 key;         // root note of the key
    u32 microsPerQuarter;
};
// clang-format off
constexpr SongStyle kStyles[18] = {
    {80, 38, 57, 428571}, {81, 38, 55, 400000}, {56, 33, 60, 500000}, {62, 38, 52, 375000},
    {10, 33, 60, 600000}, {73, 32, 62, 500000}, {11, 33, 57, 461538}, {80, 39, 53, 400000},
    {81, 38, 58, 375000}, {87, 38, 50, 352941}, {62, 39, 55, 333333}, {30, 34, 52, 333333},
    {30, 34, 50, 315789}, {88, 32, 57, 545454}, {56, 33, 60, 500000}, {48, 32, 55, 600000},
    {24, 33, 59, 428571}, {56, 33, 62, 500000},
};
// clang-format on

// The chord round, as steps of the major scale from the key's root.
constexpr std::array<int, 4> kRound = {0, 5, 3, 4};
constexpr std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11};

int ScaleNote(int root, int step) {
    const int octave = step >= 0 ? step / 7 : -((6 - step) / 7);
    return root + 12 * octave + kMajor[static_cast<std::size_t>(step - 7 * octave)];
}

std::vector<u8> Song(int song) {
    const SongStyle& style = kStyles[song - 1];
    const u32 loopEnd = SongLoopEnd(static_cast<u32>(song));
    const bool jingle = loopEnd == 0;
    const u32 length = jingle ? 2 * kBar : loopEnd;
    Lcg rng{static_cast<u32>(song) * 7919u};
    // The phrase: 32 eighth notes (four bars), as scale steps (-1: a rest).
    std::array<int, 32> phrase{};
    for (int i = 0; i < 32; ++i) {
        const int chord = kRound[static_cast<std::size_t>(i / 8)];
        const u32 r = rng.Next() % 8;
        phrase[static_cast<std::size_t>(i)] =
            r == 0 ? -1 : chord + static_cast<int>((r % 3) * 2) + 7;
    }
    MidiWriter midi(static_cast<u16>(kQuarter));
    midi.Track().Tempo(0, style.microsPerQuarter).EndAt(length);
    midi.Track().Program(0, 0, style.lead).Control(0, 0, 7, 100);
    for (u32 t = 0, i = 0; t < length; t += kQuarter / 2, ++i) {
        int step = phrase[i % 32];
        if (step < 0) continue;
        if ((i / 32) % 2 == 1 && i % 4 == 3) step += 1;  // every other phrase varies its upbeats
        midi.Note(t, kQuarter / 2 - 48, 0, static_cast<u8>(ScaleNote(style.key, step)), 96);
    }
    if (jingle) midi.Note(length - kBar, kBar - 96, 0, static_cast<u8>(style.key + 12), 110);
    midi.EndAt(length);
    midi.Track().Program(0, 1, style.bass);
    for (u32 t = 0, i = 0; t < length; t += kQuarter, ++i) {
        const int chord = kRound[static_cast<std::size_t>((i / 4) % 4)];
        midi.Note(t, kQuarter - 96, 1,
                  static_cast<u8>(ScaleNote(style.key - 24, chord + (i % 2 == 1 ? 4 : 0))), 90);
    }
    midi.EndAt(length);
    midi.Track();
    for (u32 t = 0, i = 0; t < length; t += kQuarter / 2, ++i) {
        if (i % 4 == 0) midi.Note(t, 96, 9, 36, 100);               // bass drum
        if (i % 4 == 2) midi.Note(t, 96, 9, 38, 90);                // snare
        midi.Note(t, 48, 9, 42, static_cast<u8>(i % 2 ? 50 : 70));  // closed hat
    }
    midi.EndAt(length);
    return EncodeSongEntry(midi.Bytes(1));
}

enum Wave { kTone, kSquare, kNoise, kBuzz };
struct SampleRecipe {
    u16 entry;
    Wave wave;
    int startHz, endHz;  // pitch sweep (noise: the low-pass strength 1..8)
    int ms;              // length
    int attackMs;
    int volume;  // peak, of 32767
};
// What each sample is for, as the sound slots of play use them.
// clang-format off
constexpr SampleRecipe kSamples[] = {
    {21, kNoise,  2,    1,    900, 2,  30000},  // large explosion
    {22, kNoise,  4,    2,    260, 1,  20000},  // small explosion
    {23, kSquare, 660,  1320, 120, 2,  12000},  // item
    {24, kTone,   1320, 1760, 140, 2,  14000},  // bonus
    {25, kBuzz,   220,  110,  300, 5,  14000},  // damage
    {26, kTone,   880,  440,  200, 2,  12000},  // capture
    {27, kNoise,  1,    1,    120, 1,  16000},  // hit
    {28, kSquare, 1760, 1200, 70,  1,  9000},   // lock
    {29, kBuzz,   90,   60,   600, 20, 18000},  // boss alarm
    {30, kTone,   440,  880,  250, 4,  12000},  // power up
    {31, kSquare, 523,  523,  160, 2,  10000},  // counter
    {32, kTone,   300,  1200, 400, 10, 13000},  // charge
    {33, kNoise,  3,    6,    400, 20, 15000},  // release
    {34, kSquare, 988,  740,  90,  1,  9000},   // bullet graze
    {35, kTone,   2000, 600,  220, 1,  14000},  // lock-on laser
    {36, kSquare, 880,  880,  60,  1,  11000},  // menu cursor
    {37, kTone,   660,  990,  180, 2,  12000},  // menu choice
    {38, kBuzz,   150,  300,  300, 5,  12000},  // shield
    {39, kSquare, 1200, 800,  50,  1,  8000},   // shot
    {40, kSquare, 900,  600,  60,  1,  8000},   // second shot
    {41, kTone,   392,  392,  500, 10, 12000},  // warning
    {42, kTone,   587,  784,  160, 2,  12000},  // trial start
    {43, kNoise,  2,    4,    500, 5,  16000},  // trial blast
    {44, kTone,   1568, 2093, 300, 2,  12000},  // extend
};
// clang-format on

constexpr int kRate = 11025;

std::vector<u8> Sample(const SampleRecipe& s) {
    const int n = kRate * s.ms / 1000, attack = std::max(1, kRate * s.attackMs / 1000);
    Lcg rng{s.entry * 104729u};
    std::vector<u8> out;
    out.reserve(static_cast<std::size_t>(n) * 2);
    u32 phase = 0;  // 16.16 turns
    i32 filtered = 0;
    i16 previous = 0;
    for (int i = 0; i < n; ++i) {
        const i64 hz = s.startHz + static_cast<i64>(s.endHz - s.startHz) * i / n;
        phase += static_cast<u32>((hz << 16) / kRate);
        const u32 frac = phase & 0xFFFF;
        i32 v = 0;
        switch (s.wave) {
            case kTone:  // a triangle
                v = frac < 0x8000 ? static_cast<i32>(frac) * 2 - 0x8000
                                  : 0x17FFF - static_cast<i32>(frac) * 2;
                break;
            case kSquare:
                v = frac < 0x8000 ? 0x7FFF : -0x7FFF;
                break;
            case kBuzz:
                v = static_cast<i32>(frac) - 0x8000;
                break;
            case kNoise: {
                const i32 white = static_cast<i32>(rng.Next() & 0xFFFF) - 0x8000;
                const i32 shift = static_cast<i32>(hz);  // low-pass strength
                filtered += (white - filtered) >> shift;
                v = std::clamp(filtered << (shift / 2), -0x7FFF, 0x7FFF);
                break;
            }
        }
        // Envelope: a linear attack, then a decay to silence at the end.
        const i64 env = i < attack ? static_cast<i64>(i) * 1024 / attack
                                   : static_cast<i64>(n - i) * 1024 / (n - attack);
        const i16 sample = static_cast<i16>(static_cast<i64>(v) * s.volume / 0x8000 * env / 1024);
        const u16 delta = static_cast<u16>(sample - previous);
        previous = sample;
        out.push_back(static_cast<u8>(delta));
        out.push_back(static_cast<u8>(delta >> 8));
    }
    return out;
}

}  // namespace

void AddSongs(Entries& entries) {
    for (int song = 1; song <= 18; ++song) entries[static_cast<u16>(song)] = Song(song);
}

void AddSamples(Entries& entries) {
    for (const SampleRecipe& s : kSamples) entries[s.entry] = Sample(s);
}

}  // namespace sample_data
