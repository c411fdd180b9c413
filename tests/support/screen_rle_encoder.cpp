/*
 * Encodes a frame in two passes: the first collects the colours into a 24-byte table, the second
 * writes codes for skips and single-colour runs behind it. Both use the same test for skipped
 * pixels, so a pixel that reaches EmitRun already has a slot. An empty result means the frame
 * cannot be encoded.
 */
#include "tests/support/screen_rle_encoder.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr int kPixels = 640 * 480;

void Put32(std::vector<u8>& out, u32 w) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<u8>(w >> (8 * i)));
}

void EmitSkip(std::vector<u8>& out, u32 count) {
    while (count > 0) {
        u32 n = std::min<u32>(count, 1u << 25);
        const u32 v = n - 1;
        // The length less one is stored. A skip of 20 gives v = 19, so 3 in the low bits and 2
        // from bit 5 up: the byte 0x43. Bit 7 marks the two-byte form, and low bits of 31 the
        // four-byte one.
        if (v < 32) {
            out.push_back(static_cast<u8>((v & 7) | ((v >> 3) << 5)));
        } else if (v < 8192) {
            out.push_back(static_cast<u8>(0x80 | (v & 7) | (((v >> 3) & 3) << 5)));
            out.push_back(static_cast<u8>(v >> 5));
        } else {
            Put32(out, 31u | ((v & 7) << 5) | ((v >> 3) << 10));
        }
        count -= n;
    }
}

void EmitRun(std::vector<u8>& out, int slot, u32 count) {
    while (count > 0) {
        // The low five bits hold slot + 8, and 31 is taken by the four-byte form, so slot 23 must
        // use that form even for one pixel. Slot 2 with 4 pixels is the byte 0x6A; with 300 pixels
        // it is 0xEA 0x4A.
        if (slot < 23) {
            const u32 n = std::min<u32>(count, 1024);
            const u32 v = n - 1;
            const u32 c = static_cast<u32>(slot) + 8;
            if (v < 4) {
                out.push_back(static_cast<u8>(c | (v << 5)));
            } else {
                out.push_back(static_cast<u8>(c | 0x80 | ((v & 3) << 5)));
                out.push_back(static_cast<u8>(v >> 2));
            }
            count -= n;
        } else {
            const u32 n = std::min<u32>(count, 1u << 22);
            Put32(out, 31u | ((static_cast<u32>(slot) + 8) << 5) | ((n - 1) << 10));
            count -= n;
        }
    }
}

// Whether pixel i is left as it stands (the same as in the previous frame,
// or the colour key 0 when there is none), and the end of the run of such
// pixels from i, eight at a time while whole words match.
bool Skipped(const u8* frame, const u8* previous, int i) {
    return previous != nullptr ? frame[i] == previous[i] : frame[i] == 0;
}

int SkipEnd(const u8* frame, const u8* previous, int i) {
    for (; i + 8 <= kPixels; i += 8) {
        u64 now = 0, before = 0;
        std::memcpy(&now, frame + i, 8);
        if (previous != nullptr) std::memcpy(&before, previous + i, 8);
        // The pixel loop below then finds the exact end within this word, and also covers a tail
        // of fewer than 8 pixels.
        if (now != before) break;
    }
    while (i < kPixels && Skipped(frame, previous, i)) ++i;
    return i;
}

}  // namespace

std::vector<u8> EncodeScreenRle(const u8* frame, const u8* previous) {
    const auto skipped = [&](int i) { return Skipped(frame, previous, i); };
    std::array<int, 256> slotOf;
    slotOf.fill(-1);
    std::vector<u8> table;
    for (int i = 0; i < kPixels; ++i) {
        if (skipped(i)) {
            // Less one, because the loop adds it back.
            i = SkipEnd(frame, previous, i) - 1;
            continue;
        }
        if (slotOf[frame[i]] >= 0) continue;
        // A pixel of 0 gets here only when previous is given and differs there; a change to 0 has
        // no code, so the frame is refused, as it is at a 25th colour.
        if (frame[i] == 0 || table.size() == 24) return {};
        slotOf[frame[i]] = static_cast<int>(table.size());
        table.push_back(frame[i]);
    }
    std::vector<u8> out(24, 0);
    std::copy(table.begin(), table.end(), out.begin());
    int i = 0;
    while (i < kPixels) {
        int j = i;
        if (skipped(i)) {
            j = SkipEnd(frame, previous, i);
            EmitSkip(out, static_cast<u32>(j - i));
        } else {
            while (j < kPixels && !skipped(j) && frame[j] == frame[i]) ++j;
            EmitRun(out, slotOf[frame[i]], static_cast<u32>(j - i));
        }
        i = j;
    }
    // The decoder takes a frame of 640x480 bytes or more for a short one.
    if (out.size() >= static_cast<std::size_t>(kPixels)) return {};
    return out;
}
