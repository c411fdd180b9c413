/*
 * Builds a picture file in memory, a 12-byte header and then the padded rows, and writes byte
 * vectors to disk.
 */
#include "tests/support/kgd_writer.h"

#include <cstdio>
#include <cstring>

std::vector<u8> MakeKgd(int width, int height, const std::vector<u8>& pixels, u32 version, const char* magic) {
    // Rounds up to a multiple of four: width 5 gives 8, width 8 stays 8.
    const int stride = (width + 3) & ~3;
    std::vector<u8> out(12 + static_cast<std::size_t>(stride) * height, 0xEE);
    std::memcpy(out.data(), magic, 4);
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<u8>(version >> (8 * i));
    out[8] = static_cast<u8>(width);
    out[9] = static_cast<u8>(width >> 8);
    out[10] = static_cast<u8>(height);
    out[11] = static_cast<u8>(height >> 8);
    for (int row = 0; row < height; ++row) {
        const int from = height - 1 - row;
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(from) * width + x;
            // Pixels missing from a short vector become 0.
            out[12 + static_cast<std::size_t>(row) * stride + x] = i < pixels.size() ? pixels[i] : 0;
        }
    }
    return out;
}

bool WriteBytesFile(const std::string& path, const std::vector<u8>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closes even after a failed write; buffered bytes can still fail here.
    return std::fclose(f) == 0 && ok;
}
