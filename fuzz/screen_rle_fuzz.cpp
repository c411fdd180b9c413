// Run-length frames: decoded into a 640x480 picture, and through the screen
// into a slot of the size the input's first two bytes give (one smaller than
// the frame must be refused and left as it was).
#include <cstring>
#include <vector>

#include "engine/data/screen_rle.h"
#include "engine/platform/screen.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/screen_rle_encoder.h"

namespace {

constexpr i32 kWidth = 640;
constexpr i32 kHeight = 480;

std::vector<u8> Frame(int kind) {
    std::vector<u8> pixels(static_cast<std::size_t>(kWidth) * kHeight, 0);
    for (i32 y = 0; y < kHeight; ++y)
        for (i32 x = 0; x < kWidth; ++x) {
            u8& p = pixels[static_cast<std::size_t>(y) * kWidth + x];
            if (kind == 0) p = static_cast<u8>((x / 40 + y / 60) % 3 == 0 ? 0 : 10 + (x / 80) % 20);
            if (kind == 1 && (x - 320) * (x - 320) + (y - 240) * (y - 240) < 150 * 150) p = 200;
            if (kind == 2 && x == y) p = static_cast<u8>(1 + y % 23);
        }
    return pixels;
}

FuzzSeed Seed(const char* name, u8 slotWidth, u8 slotHeight, int kind) {
    const std::vector<u8> frame = Frame(kind);
    std::vector<u8> bytes = {slotWidth, slotHeight};
    const std::vector<u8> encoded = EncodeScreenRle(frame.data());
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    return {name, bytes};
}

CScreen& TheScreen() {
    static CScreen* screen = [] {
        auto* s = new CScreen;
        if (!s->InitWindowed(nullptr)) FuzzFail("the headless screen does not open");
        return s;
    }();
    return *screen;
}

}  // namespace

std::vector<FuzzSeed> FuzzSeeds() {
    // Slots of the frame's size, a larger one and a smaller one.
    return {Seed("blocks", 64, 64, 0), Seed("disc", 100, 90, 1), Seed("diagonal", 10, 200, 2)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    // Slot sides from 576 to 703 and 416 to 543.
    const i32 slotWidth = kWidth - 64 + in.Byte() % 128;
    const i32 slotHeight = kHeight - 64 + in.Byte() % 128;
    const u8* frame = in.Rest();
    const i32 length = static_cast<i32>(in.RestSize());

    static std::vector<u8> picture(static_cast<std::size_t>(kWidth) * kHeight);
    const i32 used = DecodeScreenRle(frame, length, picture.data(), kWidth);
    FUZZ_CHECK(used >= 0 && used <= length);

    CScreen& screen = TheScreen();
    if (!screen.CreateSlot(1, slotWidth, slotHeight)) FuzzFail("cannot make the slot");
    CSurface* slot = screen.Slot(1);
    std::memset(slot->pixels.data(), 7, slot->pixels.size());
    const bool decoded = screen.DecodeFrameIntoSlot(1, frame, length);
    static const std::vector<u8> untouched(static_cast<std::size_t>(kWidth + 128) * (kHeight + 64),
                                           7);
    if (slotWidth < kWidth || slotHeight < kHeight) {
        FUZZ_CHECK(!decoded);
        FUZZ_CHECK(std::memcmp(slot->pixels.data(), untouched.data(), slot->pixels.size()) == 0);
    } else {
        // The slot's decode reports what the decoder gives at the slot's pitch.
        static std::vector<u8> expected;
        expected.assign(slot->pixels.size(), 7);
        const bool fits = DecodeScreenRle(frame, length, expected.data(), slot->pitch) > 0;
        FUZZ_CHECK(decoded == fits);
        FUZZ_CHECK(std::memcmp(slot->pixels.data(), expected.data(), expected.size()) == 0);
        // Nothing lands outside the frame's 640x480 corner.
        for (i32 y = 0; y < kHeight; ++y)
            FUZZ_CHECK(std::memcmp(slot->Row(y) + kWidth, untouched.data(), slotWidth - kWidth) ==
                       0);
        FUZZ_CHECK(std::memcmp(slot->Row(kHeight), untouched.data(),
                               static_cast<std::size_t>(slotHeight - kHeight) * slotWidth) == 0);
    }
    screen.ReleaseSlot(1);
    return 0;
}
