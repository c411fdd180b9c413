/*
 * Tests the prefix code, song decoding, the loop points and the MIDI check. The code arrays are
 * first checked by their mathematical properties and against literal values, which do not depend
 * on the song writer; the round trip and damage tests then use that writer to make their input.
 * The MIDI tests start from a small valid file, or from bytes written out by hand, and mostly
 * change one thing at a time to see it refused.
 */
#include "engine/data/song_decoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>

#include "tests/support/song_writer.h"

namespace {

// Together the two properties mean that each 16-bit window belongs to exactly one symbol, which is
// what the decoder's lookup table relies on.
TEST(SongCode, IsCompleteAndPrefixFree) {
    // Kraft sum of exactly 1 (in units of 2^-16) and no code the prefix of another.
    u64 sum = 0;
    for (int s = 0; s < 256; ++s) {
        ASSERT_GE(kSongCodeLength[s], 2);
        // Must hold before the sum below, whose shift by 16 - length would otherwise be undefined.
        ASSERT_LE(kSongCodeLength[s], 16);
        ASSERT_LT(kSongCode[s], 1u << kSongCodeLength[s]) << s;
        // Counts the windows a code claims: a two-bit code takes 16384 of them, a 16-bit code just
        // one.
        sum += 1u << (16 - kSongCodeLength[s]);
    }
    EXPECT_EQ(sum, 65536u);
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            // A longer code cannot be the prefix of a shorter one, and the loops meet the pair
            // again the other way round. Codes of equal length are still compared, which catches
            // duplicates.
            if (a == b || kSongCodeLength[a] > kSongCodeLength[b]) continue;
            // Codes start at bit 0, so a prefix is found in the low bits and not in the high ones.
            ASSERT_NE(kSongCode[b] & ((1u << kSongCodeLength[a]) - 1), kSongCode[a]) << a << " " << b;
        }
    }
}

TEST(SongCode, PinnedSymbolsDecodeFromTheirOwnBits) {
    // Codes written out by hand: the long codes, the rows of look-alike
    // values and the last symbols. Each code, alone in a stream, decodes to
    // its symbol without going through the song writer.
    struct Case {
        u8 symbol;
        u8 length;
        u16 code;
    };
    const Case cases[] = {
        {0, 2, 0x1},       {15, 5, 0x14},     {19, 10, 0xEE},    {29, 8, 0xA},
        {60, 5, 0x0},      {61, 10, 0x2EE},   {73, 11, 0x7EB},   {80, 11, 0x557},
        {87, 11, 0x4FF},   {128, 16, 0x2B68}, {132, 14, 0x2957}, {136, 15, 0x2D2},
        {137, 15, 0x6368}, {144, 7, 0x10},    {155, 14, 0x368},  {159, 15, 0x5368},
        {161, 16, 0xA157}, {163, 16, 0xEE76}, {165, 14, 0x2912}, {175, 15, 0x7B68},
        {178, 12, 0x676},  {187, 14, 0x1E76}, {189, 14, 0x3D63}, {204, 15, 0x7E76},
        {207, 15, 0xD63},  {208, 16, 0x96BA}, {210, 15, 0x4112}, {222, 16, 0xF6BA},
        {223, 16, 0xEBA},  {224, 10, 0x106},  {231, 12, 0xAD2},  {234, 10, 0xBA},
        {235, 16, 0xA112}, {240, 14, 0x3912}, {247, 14, 0xED2},  {250, 16, 0x4EBA},
        {252, 16, 0xCEBA}, {253, 16, 0x6E76}, {254, 16, 0xED63}, {255, 11, 0x357},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.symbol});
        EXPECT_EQ(kSongCodeLength[c.symbol], c.length);
        EXPECT_EQ(kSongCode[c.symbol], c.code);
        const u8 stream[] = {static_cast<u8>(c.code & 0xFF), static_cast<u8>(c.code >> 8), 0, 0};
        u8 out = 0;
        ASSERT_TRUE(DecodeSong(&out, 1, stream, sizeof stream));
        EXPECT_EQ(out, c.symbol);
        // The code then a symbol 0 (bits 1, 0) right after its last bit.
        const u32 two = u32{c.code} | (1u << c.length);
        // Symbol 15 has code 0x14 in five bits, so two is 0x34 and must give 15 and then 0. Behind
        // a 16-bit code the added bit is bit 16, which is why the third byte is needed.
        const u8 pair[] = {static_cast<u8>(two & 0xFF), static_cast<u8>(two >> 8),
                           static_cast<u8>(two >> 16), 0};
        // Filled with 0xAA so that a symbol 0 counts only if it was really written.
        u8 outs[2] = {0xAA, 0xAA};
        ASSERT_TRUE(DecodeSong(outs, 2, pair, sizeof pair));
        EXPECT_EQ(outs[0], c.symbol);
        EXPECT_EQ(outs[1], 0);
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
    // The last symbol ends exactly on the last bit of the stream, the limit that DecodeSong must
    // still accept.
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
    // Symbol 128 takes 16 bits and 255 takes 11, so each pair moves the start by 27 bits, or 3
    // modulo 8. Over the 150 pairs the codes therefore start at every bit offset inside a byte.
    for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<u8>(i % 2 == 0 ? 128 : 255));
    const std::vector<u8> entry = EncodeSongEntry(bytes);
    std::vector<u8> decoded;
    ASSERT_TRUE(DecodeSongEntry(entry.data(), static_cast<u32>(entry.size()), decoded));
    EXPECT_EQ(decoded, bytes);
}

TEST(DecodeSong, RefusesDamagedEntries) {
    // Their codes take 16 + 13 + 16 + 11 + 2 + 10 = 68 bits, so the stream needs nine bytes. With
    // eight, the last code would end at bit 68 of 64.
    const std::vector<u8> bytes = {0x80, 0x85, 0xA1, 0xFF, 0x00, 0x12};
    std::vector<u8> stream = EncodeSongStream(bytes);
    std::vector<u8> out(bytes.size());
    // The stream cut short by one byte ends inside a symbol.
    EXPECT_FALSE(DecodeSong(out.data(), static_cast<u32>(out.size()), stream.data(),
                            static_cast<u32>(stream.size() - 1)));
    // With no bits at all even the first symbol must fail.
    EXPECT_FALSE(DecodeSong(out.data(), 1, stream.data(), 0));

    struct Case {
        const char* what;
        std::vector<u8> entry;
    };
    std::vector<u8> longer = EncodeSongEntry(bytes);
    // Raises the low byte of the length from 6 to 7. Four bits are left after the real codes; if
    // they are zeros they begin the five-bit code of symbol 60, which would end at bit 73 of 72.
    longer[longer.size() - 3] += 1;  // claims one byte more than the stream holds
    const std::vector<u8> huge = {0x55, 0x00, 0x90, 0x01};  // 102400 bytes
    // The first three are shorter than the tail itself, with sizes 0, 1 and 2.
    const std::vector<u8> cases[] = {{}, {0x01}, {0x00, 0x00}, longer, huge};
    for (const auto& entry : cases) {
        // Starts with content, so the check for an empty vector shows that a failed call clears
        // it.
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
    // Songs 3 and 18 are inside the table with both points 0, while 0 and 19 lie just outside it
    // on either side.
    for (u32 song : {0u, 3u, 18u, 19u, 255u}) {
        EXPECT_EQ(SongLoopStart(song), 0u) << song;
        EXPECT_EQ(SongLoopEnd(song), 0u) << song;
    }
}

TEST(SongLoopPoints, PinnedTicks) {
    struct Case {
        u32 song;
        u32 start;
        u32 end;
    };
    const Case cases[] = {
        {1, 15360, 325632},  {2, 33792, 273408},  {3, 0, 0},           {4, 322560, 371712},
        {5, 0, 0},           {6, 3072, 15360},    {7, 12288, 135168},  {9, 6144, 67584},
        {11, 39168, 216576}, {12, 18432, 184320}, {13, 30720, 184320}, {14, 3072, 101376},
        {15, 0, 0},          {16, 6144, 49152},   {17, 3072, 101376},  {18, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SongLoopStart(c.song), c.start) << c.song;
        EXPECT_EQ(SongLoopEnd(c.song), c.end) << c.song;
    }
}

// A small valid file, then damaged copies of it.
std::vector<u8> ValidFile() {
    // The second track is ended at tick 300, and that is the length expected below, because the
    // longest track counts. Its SysEx has length 3, covering 0x7E 0x7F 0xF7.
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
    // The delta 0x81 0x00 is 128 ticks, and the 60 after it is below 0x80, so it is the first data
    // byte of another 0x90 message. The end of track follows with delta 0, hence a length of 128.
    ASSERT_TRUE(CheckMidiData(running.data(), static_cast<u32>(running.size()), &info));
    EXPECT_EQ(info.lengthTicks, 128u);
}

TEST(CheckMidiData, RefusesDamage) {
    const std::vector<u8> good = ValidFile();
    // Track 1's chunk starts after the 14-byte header; its events after 8 more.
    const std::size_t track = 14 + 8;
    // Each function edits a copy of the valid file in place and may also shorten it.
    struct Case {
        const char* what;
        std::function<void(std::vector<u8>&)> damage;
    };
    // The offsets rely on how ValidFile begins: a one-byte delta at track, the status at +1, the
    // length of the tempo event at +3 and the data byte of the program change at +9. A change to
    // the first events there means new offsets here.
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
             // The fourth byte still has its top bit set, so the number is refused before the
             // closing 0x00 is reached.
             const u8 bad[] = {0x80, 0x80, 0x80, 0x80, 0x00};
             std::copy(bad, bad + 5, f.begin() + track);
         }},
        {"running status with none set", [track](std::vector<u8>& f) { f[track + 1] = 0x40; }},
        {"data byte with the top bit", [track](std::vector<u8>& f) { f[track + 9] = 0x85; }},
        {"meta length past the track", [track](std::vector<u8>& f) { f[track + 3] = 0x7F; }},
        {"system common message", [track](std::vector<u8>& f) { f[track + 1] = 0xF2; }},
    };
    MidiFileInfo info;
    // The undamaged file has to pass first; otherwise a refusal below would say nothing about the
    // damage.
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
    // The SysEx claims five bytes while one is left in the track.
    EXPECT_FALSE(CheckMidiData(sysex.data(), static_cast<u32>(sysex.size()), &info));
    EXPECT_FALSE(CheckMidiData(nullptr, 0, &info));
}

}  // namespace
