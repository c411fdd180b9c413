/*
 * Checks the delta decoding and the open rules on byte buffers built in memory, so no archive is
 * needed. The decoding tests run each buffer through both ReadSamples and Read, which decode with
 * separate loops and have to agree. The buffers are locals that outlive the sample's reads, as the
 * sample only points at them.
 */
#include "engine/data/wave_sample.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Puts the low byte first, the order the decoder reads, whatever the byte order of the machine.
std::vector<u8> Words(const std::vector<u16>& words) {
    std::vector<u8> bytes;
    for (u16 w : words) {
        bytes.push_back(static_cast<u8>(w & 0xFF));
        bytes.push_back(static_cast<u8>(w >> 8));
    }
    return bytes;
}

struct DecodeCase {
    const char* name;
    std::vector<u16> stored;
    std::vector<i16> decoded;
};

TEST(WaveSample, DeltaDecodingWrapsAtSixteenBits) {
    // In the first case 105 + 65535 is 65640, which leaves 104 in 16 bits, so a stored 65535 is a
    // step of -1.
    const DecodeCase cases[] = {
        {"small steps and a step back", {100, 5, 65535}, {100, 105, 104}},
        {"one sample stays", {0x8001}, {-32767}},
        {"upward wrap", {0x7FFF, 1, 1}, {32767, -32768, -32767}},
        {"downward wrap", {0x8000, 0xFFFF}, {-32768, 32767}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<u8> bytes = Words(c.stored);
        CWaveSample sample;
        ASSERT_TRUE(sample.Open(21, bytes.data(), static_cast<u32>(bytes.size())));
        std::vector<i16> samples;
        ASSERT_TRUE(sample.ReadSamples(samples));
        EXPECT_EQ(samples, c.decoded);

        // Read decodes the raw copy in place to the same little-endian words.
        std::vector<u8> raw(bytes.size());
        ASSERT_TRUE(sample.Read(raw.data()));
        // Going from i16 back to u16 keeps the bits, so -32767 is expected as 0x8001.
        EXPECT_EQ(raw, Words(std::vector<u16>(c.decoded.begin(), c.decoded.end())));
    }
}

TEST(WaveSample, OddSizeUsesWholeSamplesAndKeepsTheLastByte) {
    std::vector<u8> bytes = Words({100, 5, 65535});
    bytes.push_back(0x7E);
    CWaveSample sample;
    ASSERT_TRUE(sample.Open(30, bytes.data(), static_cast<u32>(bytes.size())));
    EXPECT_EQ(sample.Size(), 7);
    std::vector<i16> samples;
    ASSERT_TRUE(sample.ReadSamples(samples));
    EXPECT_EQ(samples, (std::vector<i16>{100, 105, 104}));

    // One byte more than the sample's seven. Byte 6 has no partner to form a word, so it is copied
    // but not decoded.
    std::vector<u8> raw(8, 0xAA);
    ASSERT_TRUE(sample.Read(raw.data()));
    EXPECT_EQ(raw[6], 0x7E);
    EXPECT_EQ(raw[7], 0xAA) << "Read wrote past the sample's size";
}

TEST(WaveSample, SizeLimitAndClosedSample) {
    // One byte over the limit, so the same buffer backs both the largest size that opens and the
    // first that does not.
    std::vector<u8> big(kWaveSampleSizeLimit + 1, 0);
    CWaveSample sample;
    EXPECT_TRUE(sample.Open(22, big.data(), kWaveSampleSizeLimit));
    EXPECT_EQ(sample.Size(), kWaveSampleSizeLimit);
    // A failed open also drops the sample opened just before.
    EXPECT_FALSE(sample.Open(22, big.data(), kWaveSampleSizeLimit + 1));
    EXPECT_EQ(sample.Size(), 0);
    EXPECT_EQ(sample.Entry(), 0u);

    u8 dst[4] = {1, 2, 3, 4};
    EXPECT_FALSE(sample.Read(dst));
    EXPECT_EQ(dst[0], 1);
    std::vector<i16> samples{7};
    EXPECT_FALSE(sample.ReadSamples(samples));

    // Entry 0 never opens; an empty entry opens with size 0.
    EXPECT_FALSE(sample.Open(0, big.data(), 4));
    EXPECT_TRUE(sample.Open(23, nullptr, 0));
    EXPECT_EQ(sample.Size(), 0);
    // The 7 is still in the vector after the failed read, so finding it empty shows that a
    // successful read replaces old contents.
    EXPECT_TRUE(sample.ReadSamples(samples));
    EXPECT_TRUE(samples.empty());
}

TEST(WaveSample, FormatIsElevenKilohertzMonoSixteenBit) {
    WaveFormat format;
    CWaveSample::Format(&format);
    EXPECT_EQ(format.formatTag, 1);
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.samplesPerSec, 11025u);
    EXPECT_EQ(format.avgBytesPerSec, 22050u);
    EXPECT_EQ(format.blockAlign, 2);
    EXPECT_EQ(format.bitsPerSample, 16);
    EXPECT_EQ(format.extraSize, 0);
}

}  // namespace
