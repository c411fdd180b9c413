// The opening's text-screen maps: the input split into archive entries 80,
// 81 and 82 (two little-endian u16 lengths first, the rest for 82, the
// archive's last entry), revealed into slots 5 and 6 on every frame of the
// opening's reveals on the headless host.
#include <algorithm>
#include <vector>

#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "flow/tasks/opening_scenes.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/fresh_world.h"
#include "tests/support/record_writer.h"

namespace {

// Both ends are included, so one input draws 1891 - 860 + 1 = 1032 frames.
constexpr i32 kFirstRevealFrame = 860;
constexpr i32 kLastRevealFrame = 1891;

// The bytes wrap at 256: with multiplier 7 they run 1, 8, 15 and so on, and byte 37 is 260 - 256 =
// 4. An odd multiplier gives all 256 values in any 256 bytes in a row.
std::vector<u8> Map(u32 size, u32 multiplier) {
    std::vector<u8> map(size);
    for (u32 i = 0; i < size; ++i) map[i] = static_cast<u8>(i * multiplier + 1);
    return map;
}

std::vector<u8> Input(const std::vector<u8>& a, const std::vector<u8>& b,
                      const std::vector<u8>& c) {
    // Two bytes hold each length, lowest first, so 7437 (0x1D0D) becomes 0D 1D and neither of the
    // first two maps may reach 65536 bytes. The third needs no length, as it takes what is left.
    std::vector<u8> input = {static_cast<u8>(a.size()), static_cast<u8>(a.size() >> 8),
                             static_cast<u8>(b.size()), static_cast<u8>(b.size() >> 8)};
    input.insert(input.end(), a.begin(), a.end());
    input.insert(input.end(), b.begin(), b.end());
    input.insert(input.end(), c.begin(), c.end());
    return input;
}

}  // namespace

std::vector<FuzzSeed> FuzzSeeds() {
    return {{"whole", Input(Map(7437, 7), Map(11368, 11), Map(7360, 13))},
            {"short", Input(Map(40, 7), Map(3966, 11), Map(79, 13))},
            {"empty", Input({}, {}, {})}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        FuzzFolder();
        return true;
    }();
    FUZZ_CHECK(ready);
    FuzzInput input(data, size);
    const std::size_t lengthA = input.U16();
    const std::size_t lengthB = input.U16();
    const u8* rest = input.Rest();
    const std::size_t left = input.RestSize();
    // Claimed lengths are cut to the bytes present, which also keeps left - a from wrapping. With
    // lengths 10 and 20 and 15 bytes left, the maps get 10, 5 and 0 bytes.
    const std::size_t a = std::min(lengthA, left);
    const std::size_t b = std::min(lengthB, left - a);
    const fixtures::ScopedResourceEntries entries({
        {kOpeningMapA, std::vector<u8>(rest, rest + a)},
        {kOpeningMapB, std::vector<u8>(rest + a, rest + a + b)},
        {kOpeningMapC, std::vector<u8>(rest + a + b, rest + left)},
    });
    // Rebuilt for each input, so that nothing revealed from one set of maps carries over to the
    // next; the slots therefore have to be created again before the first reveal.
    MakeFreshWorld();
    CScreen& screen = theWorld.m_screen;
    FUZZ_CHECK(screen.InitWindowed(nullptr));
    FUZZ_CHECK(screen.CreateSlot(4, 256, 256));
    FUZZ_CHECK(screen.CreateSlot(5, 656, 496));
    FUZZ_CHECK(screen.CreateSlot(6, 656, 496));
    theWorld.m_options.Set(kOptShowPictures);
    // No result is checked here: a map too short for a reveal shows up only if the drawing crashes
    // or a sanitizer stops it.
    for (i32 t = kFirstRevealFrame; t <= kLastRevealFrame; ++t) DrawOpeningReveals(t);
    screen.Shutdown();
    return 0;
}
