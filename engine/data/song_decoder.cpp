/*
 * Turns prefix-coded songs into bytes, holds the loop points of 18 songs, and walks MIDI files to
 * check them and list their events. DecodeSongEntry takes the length from the entry's tail and
 * lets DecodeSong look up 16-bit windows in a table built once from the two code arrays.
 * CheckMidiData and ReadMidiFile share ReadMidi, which goes through the chunks and hands each
 * track to CheckTrack; without an event list the same walk is a pure check. Decoding does not run
 * that check, so a decoded song may still be an invalid MIDI file.
 */
#include "engine/data/song_decoder.h"

#include <algorithm>
#include <array>

// Indexed by the decoded byte, in step with kSongCode. No length may exceed 16, because
// DecodeTable shifts by 16 - len and DecodeSong sees 16 bits at a time.
const u8 kSongCodeLength[256] = {
    2, 4, 6, 7, 7, 8, 8, 8, 8, 9, 9, 6, 8, 9, 9, 5,
    9, 10, 10, 10, 9, 10, 10, 10, 9, 10, 10, 10, 8, 8, 6, 8,
    9, 8, 9, 7, 6, 9, 6, 10, 8, 8, 6, 7, 9, 6, 7, 7,
    6, 9, 6, 8, 7, 9, 8, 7, 9, 7, 9, 8, 5, 10, 7, 9,
    7, 8, 8, 7, 9, 7, 9, 8, 7, 11, 7, 9, 8, 9, 10, 8,
    11, 8, 10, 9, 8, 10, 9, 11, 9, 9, 10, 10, 9, 10, 10, 10,
    9, 9, 9, 10, 5, 10, 9, 9, 9, 8, 9, 8, 9, 9, 7, 9,
    8, 9, 9, 8, 9, 8, 7, 9, 7, 9, 9, 8, 11, 11, 11, 7,
    16, 8, 10, 11, 14, 13, 14, 13, 15, 15, 15, 14, 15, 15, 15, 15,
    7, 7, 7, 7, 7, 7, 8, 8, 9, 6, 10, 14, 11, 10, 15, 15,
    15, 16, 16, 16, 15, 14, 16, 16, 15, 16, 16, 16, 16, 15, 16, 15,
    9, 9, 12, 10, 12, 13, 12, 11, 11, 12, 11, 14, 13, 14, 14, 14,
    14, 14, 14, 14, 14, 14, 14, 14, 15, 13, 15, 15, 15, 15, 15, 15,
    16, 16, 15, 16, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,
    10, 10, 14, 10, 12, 13, 15, 12, 14, 16, 10, 16, 16, 16, 16, 16,
    14, 16, 16, 16, 16, 16, 16, 14, 16, 16, 16, 16, 16, 16, 16, 11,
};

// Each value must fit in its kSongCodeLength bits; a higher bit would mix with the following
// stream bits that DecodeTable puts above the code.
const u16 kSongCode[256] = {
    0x0001, 0x000C, 0x001A, 0x0036, 0x004F, 0x006B, 0x00F6, 0x00CA,
    0x00BF, 0x008A, 0x01FF, 0x000E, 0x00B8, 0x00E4, 0x0176, 0x0014,
    0x01EE, 0x01E3, 0x0363, 0x00EE, 0x0033, 0x01EB, 0x0063, 0x0076,
    0x0088, 0x02B3, 0x0263, 0x03B3, 0x0046, 0x000A, 0x0030, 0x007F,
    0x015B, 0x00D7, 0x01E4, 0x005F, 0x0032, 0x0188, 0x0026, 0x0393,
    0x00C6, 0x0043, 0x000B, 0x006F, 0x006E, 0x002A, 0x001B, 0x0056,
    0x0022, 0x011F, 0x0018, 0x0092, 0x007B, 0x01DB, 0x0052, 0x0027,
    0x0007, 0x0028, 0x0150, 0x0096, 0x0000, 0x02EE, 0x007A, 0x0138,
    0x0073, 0x003A, 0x0008, 0x003B, 0x0024, 0x0004, 0x014A, 0x000F,
    0x0053, 0x07EB, 0x0042, 0x0050, 0x00C3, 0x0067, 0x0312, 0x0078,
    0x0557, 0x00F8, 0x03E3, 0x0013, 0x00E8, 0x00D2, 0x005B, 0x04FF,
    0x0093, 0x00A4, 0x0047, 0x0247, 0x01D2, 0x0167, 0x0367, 0x02FF,
    0x00E3, 0x00EB, 0x0012, 0x00B3, 0x001E, 0x0193, 0x0124, 0x0016,
    0x016E, 0x00C7, 0x0147, 0x00D0, 0x0038, 0x01BA, 0x002B, 0x0068,
    0x0086, 0x0113, 0x00DB, 0x00E7, 0x0107, 0x003F, 0x0048, 0x018A,
    0x0003, 0x004A, 0x0006, 0x008F, 0x00FF, 0x0116, 0x02BA, 0x0044,
    0x2B68, 0x0087, 0x0306, 0x0757, 0x2957, 0x1EBA, 0x2ED2, 0x16D2,
    0x02D2, 0x6368, 0x1368, 0x0912, 0x26BA, 0x0E76, 0x6B68, 0x42D2,
    0x0010, 0x0017, 0x002E, 0x0002, 0x002F, 0x0023, 0x0064, 0x009F,
    0x0057, 0x0037, 0x01B3, 0x0368, 0x0516, 0x0168, 0x0157, 0x5368,
    0x3368, 0xA157, 0xAB68, 0xEE76, 0x4E76, 0x2912, 0x66BA, 0x1B68,
    0x5B68, 0x9B68, 0x3E76, 0xE6BA, 0x3B68, 0x7368, 0x16BA, 0x7B68,
    0x0133, 0x001F, 0x0676, 0x03A4, 0x0563, 0x1157, 0x0963, 0x0768,
    0x0276, 0x0512, 0x03EB, 0x1E76, 0x0D12, 0x3D63, 0x1912, 0x22D2,
    0x1ED2, 0x12D2, 0x3ED2, 0x06BA, 0x32D2, 0x06D2, 0x26D2, 0x0B68,
    0x6157, 0x1D12, 0x1D63, 0x0112, 0x7E76, 0x4157, 0x5D63, 0x0D63,
    0x96BA, 0x2157, 0x4112, 0xBB68, 0x2368, 0x56BA, 0xD6BA, 0x36BA,
    0xB6BA, 0x76BA, 0xBE76, 0x4D63, 0xCD63, 0x2D63, 0xF6BA, 0x0EBA,
    0x0106, 0x01A4, 0x2EBA, 0x0316, 0x0163, 0x1957, 0x2E76, 0x0AD2,
    0x0957, 0x2112, 0x00BA, 0xA112, 0x6112, 0xE112, 0x1112, 0x9112,
    0x3912, 0xAD63, 0x5112, 0xD112, 0x3112, 0xB112, 0x8EBA, 0x0ED2,
    0x7112, 0x6D63, 0x4EBA, 0xF112, 0xCEBA, 0x6E76, 0xED63, 0x0357,
};

namespace {

// For every 16-bit window of the stream, the symbol whose code its low bits
// hold and that code's length. The code is complete and prefix-free, so every
// window has exactly one.
struct DecodeTable {
    std::array<u8, 65536> symbol{};
    // A window left unfilled would keep length 0, and DecodeSong would then put out symbol 0
    // without moving on. The completeness of the code rules this out.
    std::array<u8, 65536> length{};
    DecodeTable() {
        for (int s = 255; s >= 0; --s) {
            const u32 len = kSongCodeLength[s];
            // Runs through every value of the bits that can follow the code in a window. Symbol 15
            // has the five-bit code 0x14, so it fills 2048 windows: 0x14, 0x34, 0x54 and so on.
            for (u32 high = 0; high < (1u << (16 - len)); ++high) {
                const u32 window = kSongCode[s] | (high << len);
                symbol[window] = static_cast<u8>(s);
                length[window] = static_cast<u8>(len);
            }
        }
    }
};

const DecodeTable& Table() {
    // Built on the first call and shared afterwards; C++ makes this initialization happen once
    // even with several threads.
    static const DecodeTable table;
    return table;
}

u32 ReadU24(const u8* p) { return p[0] | (p[1] << 8) | (p[2] << 16); }

}  // namespace

// dst must have room for count symbols. On failure the symbols decoded before the bad one stay in
// dst, and bits left over after the last symbol are not an error.
bool DecodeSong(u8* dst, u32 count, const u8* src, u32 srcSize) {
    const DecodeTable& table = Table();
    // 64 bits wide, since eight times a large srcSize does not fit in 32.
    const u64 totalBits = static_cast<u64>(srcSize) * 8;
    u64 bit = 0;
    for (u32 i = 0; i < count; ++i) {
        // The 16 bits from the current position; bits past the stream read 0.
        u32 window = 0;
        const u64 byte = bit >> 3;
        // Three bytes are needed because a 16-bit window may start at bit 7 of a byte and then
        // reaches bit 22.
        for (u64 k = 0; k < 3 && byte + k < srcSize; ++k)
            window |= static_cast<u32>(src[byte + k]) << (8 * k);
        window = (window >> (bit & 7)) & 0xFFFF;
        const u32 len = table.length[window];
        // The zeros read past the end can complete a code by chance, so the length is checked
        // against the real bits. In the one-byte stream 0x55 four two-bit symbols end at bit 8,
        // which passes, and a fifth is refused.
        if (bit + len > totalBits) return false;
        dst[i] = table.symbol[window];
        bit += len;
    }
    return true;
}

bool DecodeSongEntry(const u8* entry, u32 size, std::vector<u8>& out) {
    out.clear();
    if (entry == nullptr || size < kSongLengthTail) return false;
    // The tail bytes 00 90 01 give 0x019000 = 102400, the smallest length refused below.
    const u32 length = ReadU24(entry + size - kSongLengthTail);
    if (length >= kSongBufferSize) return false;
    out.resize(length);
    if (!DecodeSong(out.data(), length, entry, size - kSongLengthTail)) {
        // Drops the symbols decoded so far, so that a failed call leaves out empty.
        out.clear();
        return false;
    }
    return true;
}

namespace {
struct LoopPoints {
    u32 start;
    u32 end;
};
// Entry 0 belongs to song 1. At 768 ticks to the quarter note, its start of 15360 is 20 quarter
// notes in.
constexpr LoopPoints kLoopPoints[18] = {
    {15360, 325632}, {33792, 273408}, {0, 0},       {322560, 371712}, {0, 0},         {3072, 15360},
    {12288, 135168}, {3072, 89088},   {6144, 67584}, {3072, 55296},    {39168, 216576}, {18432, 184320},
    {30720, 184320}, {3072, 101376},  {0, 0},       {6144, 49152},    {3072, 101376},  {0, 0},
};
}  // namespace

// The range test must come before the subtraction, as song 0 would wrap to a huge index.
u32 SongLoopStart(u32 song) { return song >= 1 && song <= 18 ? kLoopPoints[song - 1].start : 0; }
u32 SongLoopEnd(u32 song) { return song >= 1 && song <= 18 ? kLoopPoints[song - 1].end : 0; }

namespace {

// A bounds-checked cursor over bytes it does not own. m_pos never passes m_size, so Left() cannot
// wrap, and comparing a size with Left() avoids the overflow that m_pos + n could have. Byte, Skip
// and Be leave the position alone when they fail; VarLen may already have used some bytes.
class Reader {
public:
    Reader(const u8* data, u32 size) : m_data(data), m_size(size) {}
    bool AtEnd() const { return m_pos >= m_size; }
    u32 Left() const { return m_size - m_pos; }
    bool Byte(u8& out) {
        if (m_pos >= m_size) return false;
        out = m_data[m_pos++];
        return true;
    }
    bool Peek(u8& out) const {
        if (m_pos >= m_size) return false;
        out = m_data[m_pos];
        return true;
    }
    bool Skip(u32 n) {
        if (n > Left()) return false;
        m_pos += n;
        return true;
    }
    // Reads a big-endian number of at most four bytes; with more, the first ones would be shifted
    // out of the result.
    bool Be(u32 bytes, u32& out) {
        if (bytes > Left()) return false;
        out = 0;
        for (u32 i = 0; i < bytes; ++i) out = (out << 8) | m_data[m_pos++];
        return true;
    }
    // A variable-length number: at most four bytes, seven bits each.
    bool VarLen(u32& out) {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            u8 b = 0;
            if (!Byte(b)) return false;
            // The highest seven bits come first: 0x81 0x00 gives 1 and then 1 << 7 | 0 = 128.
            out = (out << 7) | (b & 0x7F);
            if ((b & 0x80) == 0) return true;
        }
        // The fourth byte still asked for another one; the largest number accepted is 0x0FFFFFFF.
        return false;
    }
    const u8* Here() const { return m_data + m_pos; }

private:
    const u8* m_data;
    u32 m_size;
    u32 m_pos = 0;
};

// Data bytes a channel message of this status carries.
u32 ChannelDataBytes(u8 status) {
    // The low four bits are the channel and do not affect the size. Program change (0xC0) and
    // channel pressure (0xD0) carry a single byte.
    const u8 kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// Walks the events of one track body, which the caller has already found to lie inside the file.
// endTick is set on success only, while events added before a failure stay in the list for
// ReadMidiFile to clear.
bool CheckTrack(const u8* file, u32 base, u32 size, u64& endTick, std::vector<MidiFileEvent>* events) {
    const u8* data = file + base;
    Reader track(data, size);
    u64 tick = 0;
    auto add = [&](u8 status, u8 data1, u8 data2, const u8* payload, u32 length) {
        if (events == nullptr) return;
        MidiFileEvent event;
        // Clamping keeps the ticks in ascending order for the merge. A clamped tick never reaches
        // a successful result, since ReadMidi refuses tracks longer than 0x7FFFFFFF.
        event.tick = static_cast<u32>(std::min<u64>(tick, 0xFFFFFFFFu));
        event.status = status;
        event.data1 = data1;
        event.data2 = data2;
        event.offset = payload != nullptr ? static_cast<u32>(payload - file) : 0;
        event.length = length;
        events->push_back(event);
    };
    u8 running = 0;
    while (!track.AtEnd()) {
        u32 delta = 0;
        if (!track.VarLen(delta)) return false;
        tick += delta;
        u8 status = 0;
        // Only peeks, because under running status this byte is already the first data byte and
        // must still be there for the loop that reads them.
        if (!track.Peek(status)) return false;
        if (status & 0x80) {
            track.Skip(1);
        } else {
            if (running == 0) return false;
            status = running;
        }
        if (status < 0xF0) {
            running = status;
            u8 bytes[2] = {0, 0};
            for (u32 i = 0; i < ChannelDataBytes(status); ++i)
                if (!track.Byte(bytes[i]) || (bytes[i] & 0x80)) return false;
            add(status, bytes[0], bytes[1], nullptr, 0);
        } else if (status == 0xF0 || status == 0xF7) {
            // SysEx and meta events end running status, so the next channel message has to bring
            // its own status byte.
            running = 0;
            u32 length = 0;
            if (!track.VarLen(length)) return false;
            const u8* payload = track.Here();
            if (!track.Skip(length)) return false;
            add(status, 0, 0, payload, length);
        } else if (status == 0xFF) {
            running = 0;
            u8 type = 0;
            u32 length = 0;
            if (!track.Byte(type) || !track.VarLen(length)) return false;
            const u8* payload = track.Here();
            if (!track.Skip(length)) return false;
            add(status, type, 0, payload, length);
            // Bytes after this event are not looked at; ReadMidi has already stepped over the
            // whole chunk. A track that runs out between two events without this marker is
            // accepted too.
            if (type == 0x2F) break;  // end of track
        } else {
            return false;  // no system common or real-time messages in a file
        }
    }
    endTick = tick;
    return true;
}

}  // namespace

namespace {
// Fills info only once the whole file has passed. Events are appended track by track, so a failure
// in a later track leaves those of the earlier ones behind.
bool ReadMidi(const u8* data, u32 size, MidiFileInfo* info, std::vector<MidiFileEvent>* events) {
    if (data == nullptr) return false;
    Reader file(data, size);
    u32 id = 0;
    u32 length = 0;
    if (!file.Be(4, id) || id != 0x4D546864 /* MThd */ || !file.Be(4, length) || length < 6 ||
        length > file.Left())
        return false;
    u32 format = 0, tracks = 0, division = 0;
    // These three reads cannot fail, as the header was found to hold at least 6 bytes. A longer
    // header is allowed and its rest skipped.
    file.Be(2, format);
    file.Be(2, tracks);
    file.Be(2, division);
    file.Skip(length - 6);
    if (format > 1 || tracks == 0 || (format == 0 && tracks != 1)) return false;
    // A set top bit means time-code units instead of ticks to the quarter note.
    if (division == 0 || (division & 0x8000)) return false;
    u32 found = 0;
    u64 longest = 0;
    // Stops at the header's track count, so data after the last counted track is ignored. Chunks
    // with another id are stepped over without counting.
    while (found < tracks) {
        if (!file.Be(4, id) || !file.Be(4, length) || length > file.Left()) return false;
        const u32 chunk = static_cast<u32>(file.Here() - data);
        file.Skip(length);
        if (id != 0x4D54726B /* MTrk */) continue;
        u64 end = 0;
        // Kept as an index because push_back in CheckTrack may move the list and would invalidate
        // an iterator.
        const std::size_t first = events != nullptr ? events->size() : 0;
        if (!CheckTrack(data, chunk, length, end, events)) return false;
        // Merge this track's run into the events so far, stably by tick.
        if (events != nullptr)
            std::inplace_merge(events->begin(), events->begin() + static_cast<std::ptrdiff_t>(first), events->end(),
                               [](const MidiFileEvent& a, const MidiFileEvent& b) { return a.tick < b.tick; });
        if (end > longest) longest = end;
        ++found;
    }
    // Also guarantees that the narrowing to u32 below loses nothing.
    if (longest > 0x7FFFFFFF) return false;
    if (info != nullptr) {
        info->format = static_cast<u16>(format);
        info->trackCount = static_cast<u16>(tracks);
        info->division = static_cast<u16>(division);
        info->lengthTicks = static_cast<u32>(longest);
    }
    return true;
}
}  // namespace

bool CheckMidiData(const u8* data, u32 size, MidiFileInfo* info) { return ReadMidi(data, size, info, nullptr); }

bool ReadMidiFile(const u8* data, u32 size, MidiFileInfo* info, std::vector<MidiFileEvent>* events) {
    if (events != nullptr) events->clear();
    const bool ok = ReadMidi(data, size, info, events);
    // Removes the events of the tracks read before the failure, so the caller never sees a partial
    // list.
    if (!ok && events != nullptr) events->clear();
    return ok;
}
