#include "engine/data/song_decoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>

#include "tests/support/song_writer.h"

namespace {

TEST(SongCode, IsCompleteAndPrefixFree) {
    // Kraft sum of exactly 1 (in units of 2^-16) and no code the prefix of another.
    u64 sum = 0;
    for (int s = 0; s < 256; ++s) {
        ASSERT_GE(kSongCodeLength[s], 2);
        ASSERT_LE(kSongCodeLength[s], 16);
        ASSERT_LT(kSongCode[s], 1u << kSongCodeLength[s]) << s;
        sum += 1u << (16 - kSongCodeLength[s]);
    }
    EXPECT_EQ(sum, 65536u);
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            if (a == b || kSongCodeLength[a] > kSongCodeLength[b]) continue;
            ASSERT_NE(kSongCode[b] & ((1u << kSongCodeLength[a]) - 1), kSongCode[a]) << a << " " << b;
        }
    }
}

TEST(DecodeSong, ReadsBitsLeastSignificantFirst) {
    // Symbol 0 is code 1 of two bits: 0x05 holds the bits 1,0,1,0.
    const u8 stream[] = {0x05, 0x00};
    u8 out[2] = {0xAA, 0xAA};
    ASSERT_TRUE(DecodeSong(out, 2, stream, sizeof stream));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    // Four symbols 0 fill one byte 0x55.
    const u8 four[] = {0x55};
    u8 out4[4] = {};
    ASSERT_TRUE(DecodeSong(out4, 4, four, sizeof four));
    for (u8 v : out4) EXPECT_EQ(v, 0);
    // Symbol 1 is code 0xC of four bits: 0,0,1,1.
    const u8 one[] = {0x0C};
    u8 out1 = 0xFF;
    ASSERT_TRUE(DecodeSong(&out1, 1, one, sizeof one));
    EXPECT_EQ(out1, 1);
}

TEST(DecodeSong, RoundTripsEverySymbol) {
    // Every byte value, in two orders, and a long run of the 16-bit codes.
    std::vector<u8> bytes(256);
    std::iota(bytes.begin(), bytes.end(), 0);
    for (int i = 255; i >= 0; --i) bytes.push_back(static_cast<u8>(i));
    for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<u8>(i % 2 == 0 ? 128 : 255));
    const std::vector<u8> entry = EncodeSongEntry(bytes);
    std::vector<u8> decoded;
    ASSERT_TRUE(DecodeSongEntry(entry.data(), static_cast<u32>(entry.size()), decoded));
    EXPECT_EQ(decoded, bytes);
}

TEST(DecodeSong, RefusesDamagedEntries) {
    const std::vector<u8> bytes = {0x80, 0x85, 0xA1, 0xFF, 0x00, 0x12};
    std::vector<u8> stream = EncodeSongStream(bytes);
    std::vector<u8> out(bytes.size());
    // The stream cut short by one byte ends inside a symbol.
    EXPECT_FALSE(DecodeSong(out.data(), static_cast<u32>(out.size()), stream.data(),
                            static_cast<u32>(stream.size() - 1)));
    EXPECT_FALSE(DecodeSong(out.data(), 1, stream.data(), 0));

    struct Case {
        const char* what;
        std::vector<u8> entry;
    };
    std::vector<u8> longer = EncodeSongEntry(bytes);
    longer[longer.size() - 3] += 1;  // claims one byte more than the stream holds
    const std::vector<u8> huge = {0x55, 0x00, 0x90, 0x01};  // 102400 bytes
    const std::vector<u8> cases[] = {{}, {0x01}, {0x00, 0x00}, longer, huge};
    for (const auto& entry : cases) {
        std::vector<u8> decoded = {1, 2, 3};
        EXPECT_FALSE(DecodeSongEntry(entry.data(), static_cast<u32>(entry.size()), decoded)) << entry.size();
        EXPECT_TRUE(decoded.empty());
    }
    // Only the tail: an empty song decodes to nothing.
    const std::vector<u8> empty = {0x00, 0x00, 0x00};
    std::vector<u8> decoded;
    EXPECT_TRUE(DecodeSongEntry(empty.data(), 3, decoded));
    EXPECT_TRUE(decoded.empty());
    EXPECT_FALSE(DecodeSongEntry(nullptr, 10, decoded));
}

TEST(SongLoopPoints, OutsideTheSongsAreTheWholeSong) {
    EXPECT_EQ(SongLoopStart(1), 15360u);
    EXPECT_EQ(SongLoopEnd(17), 101376u);
    for (u32 song : {0u, 3u, 18u, 19u, 255u}) {
        EXPECT_EQ(SongLoopStart(song), 0u) << song;
        EXPECT_EQ(SongLoopEnd(song), 0u) << song;
    }
}

// A small valid file, then damaged copies of it.
std::vector<u8> ValidFile() {
    MidiWriter w(96);
    w.Track().Tempo(0, 500000).Program(0, 0, 5).Note(0, 96, 0, 60).Note(96, 48, 0, 62);
    w.Track().Raw(10, {0xF0, 0x03, 0x7E, 0x7F, 0xF7}).Note(20, 200, 1, 40).EndAt(300);
    return w.Bytes();
}

TEST(CheckMidiData, AcceptsValidFilesAndMeasuresThem) {
    const std::vector<u8> file = ValidFile();
    MidiFileInfo info;
    ASSERT_TRUE(CheckMidiData(file.data(), static_cast<u32>(file.size()), &info));
    EXPECT_EQ(info.format, 1);
    EXPECT_EQ(info.trackCount, 2);
    EXPECT_EQ(info.division, 96);
    EXPECT_EQ(info.lengthTicks, 300u);

    // Running status after a channel message, and an unknown chunk skipped.
    std::vector<u8> running = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0x60,
                               'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 0xFF, 0xFF,
                               'M', 'T', 'r', 'k', 0, 0, 0, 12,
                               0x00, 0x90, 60, 100, 0x81, 0x00, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
    ASSERT_TRUE(CheckMidiData(running.data(), static_cast<u32>(running.size()), &info));
    EXPECT_EQ(info.lengthTicks, 128u);
}

TEST(CheckMidiData, RefusesDamage) {
    const std::vector<u8> good = ValidFile();
    // Track 1's chunk starts after the 14-byte header; its events after 8 more.
    const std::size_t track = 14 + 8;
    struct Case {
        const char* what;
        std::function<void(std::vector<u8>&)> damage;
    };
    const Case cases[] = {
        {"cut inside the header", [](std::vector<u8>& f) { f.resize(10); }},
        {"wrong magic", [](std::vector<u8>& f) { f[0] = 'X'; }},
        {"header length 5", [](std::vector<u8>& f) { f[7] = 5; }},
        {"header length past the end", [](std::vector<u8>& f) { f[6] = 0x10; }},
        {"format 2", [](std::vector<u8>& f) { f[9] = 2; }},
        {"no tracks", [](std::vector<u8>& f) { f[11] = 0; }},
        {"more tracks than chunks", [](std::vector<u8>& f) { f[11] = 3; }},
        {"time-code division", [](std::vector<u8>& f) { f[12] = 0xE7; }},
        {"division 0", [](std::vector<u8>& f) { f[12] = 0; f[13] = 0; }},
        {"chunk length past the end", [track](std::vector<u8>& f) { f[track - 2] = 0x7F; }},
        {"file cut inside a track", [](std::vector<u8>& f) { f.resize(f.size() - 5); }},
        {"five-byte delta time",
         [track](std::vector<u8>& f) {
             const u8 bad[] = {0x80, 0x80, 0x80, 0x80, 0x00};
             std::copy(bad, bad + 5, f.begin() + track);
         }},
        {"running status with none set", [track](std::vector<u8>& f) { f[track + 1] = 0x40; }},
        {"data byte with the top bit", [track](std::vector<u8>& f) { f[track + 9] = 0x85; }},
        {"meta length past the track", [track](std::vector<u8>& f) { f[track + 3] = 0x7F; }},
        {"system common message", [track](std::vector<u8>& f) { f[track + 1] = 0xF2; }},
    };
    MidiFileInfo info;
    ASSERT_TRUE(CheckMidiData(good.data(), static_cast<u32>(good.size()), &info));
    for (const Case& c : cases) {
        std::vector<u8> file = good;
        c.damage(file);
        EXPECT_FALSE(CheckMidiData(file.data(), static_cast<u32>(file.size()), &info)) << c.what;
    }
    // Running status does not survive a meta or SysEx event.
    std::vector<u8> afterMeta = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0x60,
                                 'M', 'T', 'r', 'k', 0, 0, 0, 12,
                                 0x00, 0x90, 60, 100, 0x00, 0xFF, 0x01, 0x00, 0x00, 60, 0, 0x00};
    EXPECT_FALSE(CheckMidiData(afterMeta.data(), static_cast<u32>(afterMeta.size()), &info));
    // A SysEx whose length runs past the track.
    std::vector<u8> sysex = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0x60,
                             'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xF0, 0x05, 0x01};
    EXPECT_FALSE(CheckMidiData(sysex.data(), static_cast<u32>(sysex.size()), &info));
    EXPECT_FALSE(CheckMidiData(nullptr, 0, &info));
}

}  // namespace
