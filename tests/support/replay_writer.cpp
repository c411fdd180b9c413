/*
 * Makes replay images and fills a recorder from the same 24-bit frame words. The frames of a spec
 * are split into byte planes, packed, and set behind a header cut to 32 or 44 bytes. GameFrames
 * gives a sequence marked by an id in its first dx, which RecordGame plays into a recorder and
 * GameIdOf reads back.
 */
#include "tests/support/replay_writer.h"

#include <cstring>

#include "engine/base/version.h"
#include "engine/data/packer.h"
#include "engine/platform/input_device.h"
#include "tests/support/fixture_failure.h"

namespace fixtures {

// Moves are masked to 11 and 10 bits in two's complement, so ReplayBits(-3, 1, true, false) is
// 0x200FFD.
u32 ReplayBits(i32 dx, i32 dy, bool button1, bool button2, bool sync) {
    return (static_cast<u32>(dx) & 0x7FF) | ((static_cast<u32>(dy) & 0x3FF) << 11) |
           (button1 ? 1u << 21 : 0) | (button2 ? 1u << 22 : 0) | (sync ? 1u << 23 : 0);
}

ReplayHeader ReplayFileSpec::DefaultReplayHeader() {
    ReplayHeader h;
    h.magic = FourCC("KRPD");
    std::memcpy(h.version, "106A", 4);
    h.sequence = 0;
    h.level = 0;
    h.lives = 2;
    h.continues = 3;
    return h;
}

namespace {

std::vector<u8> PackedBody(const ReplayFileSpec& spec) {
    const std::size_t n = spec.frames.size();
    // All the low bytes come first, then the middle ones, then the high ones, then a single 0. 64
    // frames make 193 bytes, with the middle byte of frame 5 at 69.
    std::vector<u8> body(n * 3 + 1, 0);
    for (std::size_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) body[k * n + i] = static_cast<u8>(spec.frames[i] >> (8 * k));
    const i32 packed = PackInPlace(body.data(), static_cast<i32>(body.size()));
    if (packed == 0) ReportFixtureFailure("the fixture frames do not pack");
    body.resize(static_cast<std::size_t>(packed));
    if (spec.corruptCheck && !body.empty()) body[0] ^= 0x5A;
    return body;
}

std::vector<u8> Image(const ReplayFileSpec& spec, std::size_t headerBytes) {
    const std::vector<u8> body = PackedBody(spec);
    ReplayHeader h = spec.header;
    // Whatever spec.header holds in these two words is replaced, by the override or by the real
    // count.
    h.frames = spec.framesField.value_or(static_cast<u32>(spec.frames.size()));
    h.packedSize = spec.packedSizeField.value_or(static_cast<u32>(body.size()));
    std::vector<u8> file(headerBytes, 0);
    std::memcpy(file.data(), &h, headerBytes);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

}  // namespace

std::vector<u8> MakeReplayFile(const ReplayFileSpec& spec) {
    return Image(spec, spec.shortHeader ? 32 : 44);
}

std::vector<u8> MakeDemoEntry(const ReplayFileSpec& spec) {
    std::vector<u8> entry = Image(spec, 32);
    // The reader takes 44 header bytes; a tiny body still leaves them there.
    if (entry.size() < 44) entry.resize(44, 0);
    return entry;
}

std::vector<u32> GameFrames(i32 id, u32 count) {
    std::vector<u32> frames(count, 0);
    for (u32 i = 0; i < count; ++i)
        frames[i] = ReplayBits(i == 0 ? id : static_cast<i32>(i % 7) - 3, 1, i % 5 == 0, false);
    return frames;
}

}  // namespace fixtures

namespace fixtures {

void RecordGame(CReplayRecorder& recorder, const ReplayHeader& header, i32 id, u32 count) {
    recorder.SetHeader(header);
    recorder.Reset();
    for (const u32 bits : GameFrames(id, count)) {
        PadState pad;
        pad.dx = static_cast<i32>(bits & 0x7FF);
        // Restores the sign of the 11-bit dx: 0x7FD becomes -3. An id must therefore lie within
        // -1024 to 1023 to arrive unchanged; 1500 would arrive as -548.
        if (pad.dx >= 1024) pad.dx -= 2048;
        pad.dy = static_cast<i32>((bits >> 11) & 0x3FF);
        pad.button1 = (bits >> 21) & 1;
        pad.button2 = (bits >> 22) & 1;
        recorder.RecordFrame(pad, 0);
    }
}

i32 GameIdOf(const CReplayRecorder& recorder) {
    ReplayFrame f;
    recorder.GetFrame(f, 0);
    return f.dx;
}

}  // namespace fixtures
