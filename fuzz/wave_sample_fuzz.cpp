// Sound samples: any bytes opened as an archive entry and decoded both ways,
// which must agree.
#include <cstring>
#include <vector>

#include "engine/data/wave_sample.h"
#include "fuzz/fuzz_support.h"

std::vector<FuzzSeed> FuzzSeeds() {
    std::vector<u8> tone;
    i16 last = 0;
    for (int i = 0; i < 200; ++i) {
        const i16 value = static_cast<i16>((i % 20 < 10 ? 1 : -1) * 8000);
        const u16 stored = static_cast<u16>(i == 0 ? value : value - last);
        last = value;
        tone.push_back(static_cast<u8>(stored));
        tone.push_back(static_cast<u8>(stored >> 8));
    }
    return {{"tone", tone}, {"odd", {1, 0, 2, 0, 3}}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The entry is held in a buffer of its exact length.
    std::vector<u8> entry(data, data + size);
    CWaveSample sample;
    if (!sample.Open(7, entry.data(), static_cast<u32>(entry.size()))) {
        FUZZ_CHECK(sample.Size() == 0);
        return 0;
    }
    FUZZ_CHECK(static_cast<std::size_t>(sample.Size()) == size);
    std::vector<u8> bytes(static_cast<std::size_t>(sample.Size()));
    FUZZ_CHECK(sample.Read(bytes.data()));
    std::vector<i16> samples;
    FUZZ_CHECK(sample.ReadSamples(samples));
    FUZZ_CHECK(samples.size() == size / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        i16 decoded;
        std::memcpy(&decoded, bytes.data() + 2 * i, 2);
        FUZZ_CHECK(decoded == samples[i]);
    }
    return 0;
}
