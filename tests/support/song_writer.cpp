/*
 * Produces song and audio data for tests and measures what a mixer plays. The MidiWriter event
 * helpers all end in Raw, which stores events in the current track, and Bytes later sorts and
 * serialises them. The song encoders take arbitrary bytes, so the output of Bytes can be passed
 * straight to EncodeSongEntry.
 */
#include "tests/support/song_writer.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cctype>
#include <cstdio>

#include <sndfile.h>

#include "engine/data/song_decoder.h"
#include "engine/platform/mixer.h"

std::vector<u8> EncodeSongStream(const std::vector<u8>& bytes) {
    std::vector<u8> out;
    u64 bit = 0;
    for (u8 s : bytes) {
        // Codes are packed from their lowest bit up, with no padding between them, and fill each
        // output byte from its lowest bit: stream bit 10 is bit 2 of byte 1. Unused high bits of
        // the last byte stay 0.
        for (u32 i = 0; i < kSongCodeLength[s]; ++i, ++bit) {
            if ((bit >> 3) >= out.size()) out.push_back(0);
            if ((kSongCode[s] >> i) & 1) out[bit >> 3] |= static_cast<u8>(1u << (bit & 7));
        }
    }
    return out;
}

std::vector<u8> EncodeSongEntry(const std::vector<u8>& bytes) {
    std::vector<u8> out = EncodeSongStream(bytes);
    // The tail counts the bytes before coding, not the stream's size, and has room for lengths up
    // to 16777215.
    const u32 n = static_cast<u32>(bytes.size());
    out.push_back(static_cast<u8>(n));
    out.push_back(static_cast<u8>(n >> 8));
    out.push_back(static_cast<u8>(n >> 16));
    return out;
}

MidiWriter& MidiWriter::Track() {
    m_tracks.emplace_back();
    return *this;
}

MidiWriter& MidiWriter::Raw(u32 tick, std::vector<u8> bytes) {
    // An event given before any Track call opens the first track by itself.
    if (m_tracks.empty()) Track();
    TrackData& track = m_tracks.back();
    // The running order number lets Bytes keep events of the same tick in the order they were
    // added.
    track.events.push_back({tick, m_order++, std::move(bytes)});
    track.end = std::max(track.end, tick);
    return *this;
}

MidiWriter& MidiWriter::Tempo(u32 tick, u32 micros) {
    // A tempo is stored high byte first, in 24 bits: 500000 microseconds per quarter becomes 07 A1
    // 20.
    return Raw(tick, {0xFF, 0x51, 0x03, static_cast<u8>(micros >> 16), static_cast<u8>(micros >> 8),
                      static_cast<u8>(micros)});
}

MidiWriter& MidiWriter::Program(u32 tick, u8 channel, u8 program) {
    return Raw(tick, {static_cast<u8>(0xC0 | channel), program});
}

MidiWriter& MidiWriter::Control(u32 tick, u8 channel, u8 control, u8 value) {
    return Raw(tick, {static_cast<u8>(0xB0 | channel), control, value});
}

MidiWriter& MidiWriter::NoteOn(u32 tick, u8 channel, u8 key, u8 velocity) {
    return Raw(tick, {static_cast<u8>(0x90 | channel), key, velocity});
}

MidiWriter& MidiWriter::NoteOff(u32 tick, u8 channel, u8 key) {
    return Raw(tick, {static_cast<u8>(0x80 | channel), key, 0});
}

MidiWriter& MidiWriter::Note(u32 tick, u32 length, u8 channel, u8 key, u8 velocity) {
    NoteOn(tick, channel, key, velocity);
    return NoteOff(tick + length, channel, key);
}

MidiWriter& MidiWriter::EndAt(u32 tick) {
    if (m_tracks.empty()) Track();
    // The end can only move later, so it never falls before the last event and the final delta in
    // Bytes cannot wrap below zero.
    m_tracks.back().end = std::max(m_tracks.back().end, tick);
    return *this;
}

namespace {
void PutBe(std::vector<u8>& out, u32 value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<u8>(value >> (8 * i)));
}
// Writes seven bits per byte, highest group first, with the top bit set on all but the last byte:
// 768 becomes 86 00. Five groups hold any u32, and the do loop makes 0 still yield one byte.
void PutVarLen(std::vector<u8>& out, u32 value) {
    u8 groups[5];
    int n = 0;
    do {
        groups[n++] = value & 0x7F;
        value >>= 7;
    } while (value != 0);
    while (n > 1) out.push_back(static_cast<u8>(groups[--n] | 0x80));
    out.push_back(groups[0]);
}
}  // namespace

std::vector<u8> MidiWriter::Bytes(u16 format) const {
    std::vector<u8> out = {'M', 'T', 'h', 'd'};
    PutBe(out, 6, 4);
    PutBe(out, format, 2);
    PutBe(out, static_cast<u32>(m_tracks.size()), 2);
    PutBe(out, m_division, 2);
    for (const TrackData& track : m_tracks) {
        // Sorting a copy leaves the writer unchanged. On equal ticks insertion order decides, so
        // for back-to-back notes of one key, added in turn, the first note's off precedes the
        // second's on.
        std::vector<Event> events = track.events;
        std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
        std::vector<u8> body;
        u32 last = 0;
        for (const Event& e : events) {
            // Each event stores its distance from the one before, which the sort keeps from being
            // negative.
            PutVarLen(body, e.tick - last);
            last = e.tick;
            body.insert(body.end(), e.bytes.begin(), e.bytes.end());
        }
        PutVarLen(body, track.end - last);
        body.insert(body.end(), {0xFF, 0x2F, 0x00});
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        // The chunk length covers the end-of-track event too, so it is written only after the body
        // is complete.
        PutBe(out, static_cast<u32>(body.size()), 4);
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

bool WriteToneFile(const std::string& path, int rate, int frames, int channels, int amplitude) {
    // Without a dot, npos + 1 wraps to 0 and the whole path is compared. Anything other than flac
    // or ogg is written as WAV.
    std::string extension = path.substr(path.find_last_of('.') + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    if (extension == "flac")
        info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    else if (extension == "ogg")
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    else
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    std::vector<short> samples(static_cast<std::size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        const double v = amplitude * std::sin(i * 2.0 * 3.14159265358979 * 440.0 / rate);
        for (int c = 0; c < channels; ++c) samples[static_cast<std::size_t>(i) * channels + c] = static_cast<short>(std::lround(v));
    }
    // sf_writef_short counts frames, not single samples. The file is closed even after a short
    // write, and a failed close also returns false.
    const bool ok = sf_writef_short(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && ok;
}

int PullPeak(CMixer& mixer, int frames) {
    int peak = 0;
    // Room for 512 stereo frames, interleaved. A request for 1300 frames is pulled as 512, 512 and
    // 276.
    std::vector<i16> out(2 * 512);
    while (frames > 0) {
        const int n = std::min(frames, 512);
        mixer.Mix(out.data(), n);
        for (int i = 0; i < 2 * n; ++i) peak = std::max(peak, std::abs(static_cast<int>(out[i])));
        frames -= n;
    }
    return peak;
}
