#include "engine/data/packer.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

u8 CheckByte(const u8* data, i32 n) {
    // Only the low 8 bits of each product matter, so 8-bit arithmetic gives the
    // same result and lets the compiler work on many bytes at once.
    u8 check = 0;
    for (i32 i = 0; i < n; ++i) check ^= static_cast<u8>(data[i] * static_cast<u8>(i));
    return check;
}

u8 RarestByte(const u8* data, i32 n) {
    u32 counts[256] = {};
    for (i32 i = 0; i < n; ++i) ++counts[data[i]];
    int best = 0;
    for (int v = 1; v < 256; ++v)
        if (counts[v] < counts[best]) best = v;
    return static_cast<u8>(best);
}

// Length of the match at distance d from position p: 4 bytes a word, at most
// 32, comparing a word only while it lies wholly inside the input.
i32 MatchLength(const u8* in, i32 n, i32 p, i32 d) {
    i32 length = 0;
    while (length < 32 && p + length + 4 <= n && std::memcmp(in + p + length, in + p - d + length, 4) == 0)
        length += 4;
    return length;
}

}  // namespace

i32 PackInPlace(u8* buffer, i32 n) {
    if (buffer == nullptr || n <= 4) return 0;
    const u8* in = buffer;
    const u8 escape = RarestByte(in, n);
    std::vector<u8> out;
    // Room for n bytes and one more token: the output never grows beyond
    // that, so running out of memory can only happen here.
    try {
        out.reserve(static_cast<std::size_t>(n) + 2);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    out.push_back(CheckByte(in, n));
    out.push_back(escape);
    const auto full = [&] { return out.size() >= static_cast<std::size_t>(n); };
    i32 p = 0;
    while (p < n - 4) {
        i32 bestLength = 0;
        i32 bestDistance = 0;
        for (i32 d = p < 31 ? p : 31; d >= 1; --d) {
            const i32 length = MatchLength(in, n, p, d);
            if (length > bestLength) {
                bestLength = length;
                bestDistance = d;
                if (length == 32) break;
            }
        }
        if (bestLength > 0) {
            out.push_back(escape);
            out.push_back(static_cast<u8>((bestDistance << 3) | (bestLength / 4 - 1)));
            p += bestLength;
        } else {
            out.push_back(in[p]);
            if (in[p] == escape) out.push_back(0);
            p += 1;
        }
        if (full()) return 0;
    }
    while (p < n) {
        out.push_back(in[p++]);
        if (full()) return 0;
    }
    std::memcpy(buffer, out.data(), out.size());
    return static_cast<i32>(out.size());
}

i32 UnpackInPlace(u8* buffer, i32 n, i32 packedLength) {
    if (buffer == nullptr || n <= 0) return 0;
    const i32 limit = packedLength < n ? packedLength : n;
    if (limit < 2 || n > MaxUnpackedLength(packedLength)) return 0;
    std::unique_ptr<u8[]> scratch(new (std::nothrow) u8[static_cast<std::size_t>(n)]);
    if (!scratch) return 0;
    u8* out = scratch.get();
    const u8 escape = buffer[1];
    i32 pos = 2;
    i32 p = 0;
    while (p < n - 4) {
        if (pos >= limit) return 0;
        if (buffer[pos] != escape) {
            // A stretch of literals: up to the next escape byte, the end of the
            // packed data or the start of the raw tail.
            const u8* next = static_cast<const u8*>(std::memchr(buffer + pos, escape, static_cast<std::size_t>(limit - pos)));
            i32 span = (next != nullptr ? static_cast<i32>(next - buffer) : limit) - pos;
            if (span > n - 4 - p) span = n - 4 - p;
            std::memcpy(out + p, buffer + pos, static_cast<std::size_t>(span));
            p += span;
            pos += span;
            continue;
        }
        ++pos;
        if (pos >= limit) return 0;
        const u8 token = buffer[pos++];
        if (token == 0) {
            out[p++] = escape;
            continue;
        }
        const i32 length = (token & 7) * 4 + 4;
        const i32 distance = token >> 3;
        if (distance == 0 || distance > p) return 0;
        // The source may overlap the bytes being written: copy in pieces no
        // longer than the distance, each reading only bytes already written.
        i32 remaining = length < n - p ? length : n - p;
        while (remaining > 0) {
            const i32 piece = remaining < distance ? remaining : distance;
            std::memcpy(out + p, out + p - distance, static_cast<std::size_t>(piece));
            p += piece;
            remaining -= piece;
        }
    }
    while (p < n) {
        if (pos >= limit) return 0;
        out[p++] = buffer[pos++];
    }
    if ((buffer[0] ^ CheckByte(out, n)) != 0) return 0;
    std::memcpy(buffer, out, static_cast<std::size_t>(n));
    return -1;
}
