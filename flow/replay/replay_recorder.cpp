/*
 * Records the player's input frame by frame, plays it back, and keeps recordings as packed files,
 * one per slot. Recording and playback share one position, one set of last inputs and one sync
 * time, so Reset has to come before either. SetHeader supplies the start values, and Save packs
 * the frames up to the current position behind that header. Slot files and built-in demonstrations
 * both pass through TakeBody, which changes the recorder only after the sizes, the start values
 * and the unpacking have all been accepted.
 */
#include "flow/replay/replay_recorder.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/random.h"
#include "engine/base/version.h"
#include "engine/data/packer.h"
#include "engine/data/resource_rom.h"
#include "engine/platform/input_device.h"
#include "flow/records/player_files.h"
#include "flow/script/script_player.h"
#include "world/objects/call_trace.h"

// The header is written and read as it lies in memory.
static_assert(std::endian::native == std::endian::little, "replay headers are little-endian");

namespace {

// Read as a little-endian word this is 0x4450524B, with "K" in the lowest byte.
constexpr u32 kReplayMagic = FourCC("KRPD");
// A replay file is its header and a body of at most frames * 3 + 1 bytes.
constexpr u64 kReplayFileLimit = kReplayHeaderBytes + 3ull * kReplayFrames + 1;

const char* const kCharacterSuffix[3] = {"kol.dat", "rin.dat", "kan.dat"};

// Compares four bytes exactly, because the version field has no terminating zero. A known version
// not listed here is read with the 32-byte header.
bool HasLongHeader(const char* version) {
    return std::memcmp(version, "106A", 4) == 0 || std::memcmp(version, "105A", 4) == 0 ||
           std::memcmp(version, "100B", 4) == 0;
}

u32 VersionWord(const char* version) {
    u32 word = 0;
    std::memcpy(&word, version, 4);
    return word;
}

// Flipping the sign bit and then subtracting its weight maps the upper half of the range to
// negative numbers. With 11 bits, 0x7FF becomes 0x3FF, and 1023 - 1024 is -1; 0x3FF becomes 0x7FF,
// and 2047 - 1024 is 1023. bits must lie between 1 and 31 for the shifts to be defined.
i32 SignExtend(u32 value, int bits) {
    const u32 sign = 1u << (bits - 1);
    value &= (1u << bits) - 1;
    return static_cast<i32>(value ^ sign) - static_cast<i32>(sign);
}

u32 ReplayClock() { return theWorld.m_timer.GetClock(); }

}  // namespace

std::string MakeReplayFileName(bool practice, bool keyControl, i32 slot, i32 character) {
    if (slot == kLastReplaySlot) return "rp_last.dat";
    std::string name = practice ? "rp_tr_" : "rp_gm_";
    name += keyControl ? "j_" : "m_";
    char number[16];
    // Slots count from 0 but file names from 1, so slot 3 gives "04_".
    std::snprintf(number, sizeof number, "%02d_", slot + 1);
    name += number;
    // Characters 2 and 3 share "kan.dat". Loops over characters 0 to 2 therefore reach every name
    // a slot can have.
    name += kCharacterSuffix[character <= 0 ? 0 : character == 1 ? 1 : 2];
    return name;
}

bool IsSequenceStart(u32 sequence) {
    // The bound is tested first, so the table is looked up only with an index inside it.
    return sequence < static_cast<u32>(kScriptSequenceCount) &&
           IsScriptSequenceStart(kScriptSequences, static_cast<i32>(sequence));
}

bool IsPlayableHeader(const ReplayHeader& header) {
    return IsSequenceStart(header.sequence) && header.character >= 0 && header.character <= 3 &&
           header.practice <= 1 && header.keyControl <= 1 && header.lives >= -1 &&
           header.bonusLevel <= 12;
}

// The planes have no initialiser of their own, unlike the other members, so they are cleared here.
CReplayRecorder::CReplayRecorder() { std::memset(m_planes, 0, sizeof m_planes); }

CReplayRecorder::~CReplayRecorder() = default;

void CReplayRecorder::Reset() {
    TraceCall("replay.Reset");
    // The first sync mark falls due once the clock has passed 5000 ms. The random numbers restart
    // as well, because playback repeats a game only if it draws the same ones.
    m_nextSync = kSyncStepMs;
    m_position = 0;
    m_lastDx = 0;
    m_lastDy = 0;
    m_lastFire = 0;
    m_lastFire2 = 0;
    ResetRandom();
}

void CReplayRecorder::SetHeader(const ReplayHeader& header) {
    m_header = header;
    m_header.magic = kReplayMagic;
    std::memcpy(m_header.version, kCurrentVersion, 4);
}

// Cuts dx to 11 bits and dy to 10 in two's complement, so 1024 is stored as 0x400 and reads back
// as -1024. For dx 5, dy 7 and button 1 the word is 0x203805, stored as 0x05, 0x38 and 0x20 in
// planes 0 to 2. Bit 23 is left clear.
void CReplayRecorder::PutFrame(u32 index, i32 dx, i32 dy, u8 button1, u8 button2) {
    if (index >= kReplayFrames) return;
    const u32 bits = (static_cast<u32>(dx) & 0x7FF) | ((static_cast<u32>(dy) & 0x3FF) << 11) |
                     (button1 != 0 ? 1u << 21 : 0) | (button2 != 0 ? 1u << 22 : 0);
    m_planes[0][index] = static_cast<u8>(bits);
    m_planes[1][index] = static_cast<u8>(bits >> 8);
    m_planes[2][index] = static_cast<u8>(bits >> 16);
}

void CReplayRecorder::GetFrame(ReplayFrame& out, u32 index) const {
    if (index >= kReplayFrames) {
        out = ReplayFrame{};
        return;
    }
    const u32 bits = static_cast<u32>(m_planes[0][index]) |
                     (static_cast<u32>(m_planes[1][index]) << 8) |
                     (static_cast<u32>(m_planes[2][index]) << 16);
    out.dx = SignExtend(bits, 11);
    out.dy = SignExtend(bits >> 11, 10);
    out.button1 = (bits >> 21) & 1;
    out.button2 = (bits >> 22) & 1;
    out.sync = (bits >> 23) & 1;
}

void CReplayRecorder::RecordFrame(const PadState& pad) { RecordFrame(pad, ReplayClock()); }

void CReplayRecorder::RecordFrame(const PadState& pad, u32 clock) {
    // Has to precede the sync mark below, since it rewrites all three bytes of the frame and would
    // wipe bit 23.
    PutFrame(m_position, pad.dx, pad.dy, pad.button1, pad.button2);
    // Kept as playback will read them, after the cut to 11 and 10 bits, so both ways leave the
    // same last values.
    m_lastDx = SignExtend(static_cast<u32>(pad.dx), 11);
    m_lastDy = SignExtend(static_cast<u32>(pad.dy), 10);
    m_lastFire = pad.button1 != 0 ? 1 : 0;
    m_lastFire2 = pad.button2 != 0 ? 1 : 0;
    // At most one step is made per frame. A clock that jumps to 12000 marks this frame (5000 to
    // 10000) and the next (10000 to 15000), then none until it passes 15000.
    if (m_nextSync < clock) {
        m_nextSync += kSyncStepMs;
        m_planes[2][m_position] |= 0x80;
    }
    // The position stops at the last index; frames after that overwrite the last one.
    if (m_position < kReplayLastIndex) ++m_position;
}

void CReplayRecorder::PlayFrame(PadState& out) {
    ReplayFrame frame;
    GetFrame(frame, m_position);
    out.dx = frame.dx;
    out.dy = frame.dy;
    out.button1 = frame.button1;
    out.button2 = frame.button2;
    // Edges compare this frame with the one before, so the last values may be updated only after
    // these four lines.
    out.pressed1 = (frame.button1 && !m_lastFire) ? 1 : 0;
    out.pressed2 = (frame.button2 && !m_lastFire2) ? 1 : 0;
    out.released1 = (!frame.button1 && m_lastFire) ? 1 : 0;
    out.released2 = (!frame.button2 && m_lastFire2) ? 1 : 0;
    m_lastDx = frame.dx;
    m_lastDy = frame.dy;
    m_lastFire = frame.button1;
    m_lastFire2 = frame.button2;
    // Playback moves the sync time by the recorded marks and does not consult the clock.
    if (frame.sync) m_nextSync += kSyncStepMs;
    if (m_position < kReplayLastIndex) ++m_position;
}

bool CReplayRecorder::Save(i32 slot, u32 score, const u8* name) {
    const u32 frames = m_position;
    // TakeBody computes the same length from the frame count, so the two must change together. 64
    // frames make 193 bytes.
    const i32 length = static_cast<i32>(frames * 3 + 1);
    std::vector<u8> body;
    try {
        body.assign(static_cast<std::size_t>(length), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Only the used part of each plane is copied, back to back: with 64 frames the planes start at
    // 0, 64 and 128.
    for (int k = 0; k < 3; ++k)
        std::memcpy(body.data() + static_cast<std::size_t>(k) * frames, m_planes[k], frames);
    const i32 packed = PackInPlace(body.data(), length);
    if (packed == 0) return false;

    // The counts must be in the header before the write, because it is stored ahead of the body. A
    // null name keeps the one already there.
    m_header.frames = frames;
    m_header.packedSize = static_cast<u32>(packed);
    m_header.score = score;
    if (name != nullptr) std::memcpy(m_header.name, name, sizeof m_header.name);

    const bool practice = m_header.practice != 0;
    const bool keyControl = m_header.keyControl != 0;
    const std::string target = MakeReplayFileName(practice, keyControl, slot, m_header.character);
    const bool written = player_files::ReplaceFile(
        target, {{reinterpret_cast<const u8*>(&m_header), kReplayHeaderBytes},
                 {body.data(), static_cast<u64>(packed)}});
    if (!written) return false;
    if (slot != kLastReplaySlot) {
        for (int c = 0; c < 3; ++c) {
            const std::string other = MakeReplayFileName(practice, keyControl, slot, c);
            // Compared by name and not by number, so a save for character 3 does not remove its
            // own "kan.dat" on reaching 2.
            if (other != target) player_files::Remove(other);
        }
    }
    return true;
}

bool CReplayRecorder::TakeBody(const ReplayHeader& header, const u8* body, u64 available) {
    // Every size is checked before anything is multiplied or allocated.
    if (header.frames > kReplayFrames || header.frames < 2) return false;
    // The limit on frames just tested keeps this at 648001 or less. An unchecked count of
    // 0x55555555 would wrap to 0.
    const u32 length = header.frames * 3 + 1;
    // The first bound keeps the copy inside the buffer, the second keeps the read inside the
    // image.
    if (header.packedSize > length || header.packedSize > available) return false;
    // A few packed bytes that claim an hour of frames are refused before the buffer is made.
    if (length > MaxUnpackedLength(header.packedSize)) return false;
    if (!IsPlayableHeader(header)) return false;
    std::vector<u8> buffer;
    try {
        buffer.assign(length, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::memcpy(buffer.data(), body, header.packedSize);
    if (UnpackInPlace(buffer.data(), static_cast<i32>(length),
                      static_cast<i32>(header.packedSize)) == 0)
        return false;
    // From here on nothing can fail. The position is not touched, so Reset must still be called
    // before playing.
    m_header = header;
    // Clears what a longer earlier game left beyond the new frame count.
    std::memset(m_planes, 0, sizeof m_planes);
    for (int k = 0; k < 3; ++k)
        std::memcpy(m_planes[k], buffer.data() + static_cast<std::size_t>(k) * header.frames,
                    header.frames);
    return true;
}

bool CReplayRecorder::ReadImage(const u8* image, u64 length) {
    if (image == nullptr || length < kOldReplayHeaderBytes) return false;
    // Starts zeroed, so after a 32-byte read the score and all but the first two name bytes are 0.
    ReplayHeader header{};
    std::memcpy(static_cast<void*>(&header), image, kOldReplayHeaderBytes);
    if (header.magic != kReplayMagic || !IsKnownVersion(VersionWord(header.version))) return false;
    u64 headerBytes = kOldReplayHeaderBytes;
    if (HasLongHeader(header.version)) {
        if (length < kReplayHeaderBytes) return false;
        std::memcpy(static_cast<void*>(&header), image, kReplayHeaderBytes);
        headerBytes = kReplayHeaderBytes;
    }
    return TakeBody(header, image + headerBytes, length - headerBytes);
}

bool CReplayRecorder::ReadDemoImage(const u8* image, u64 length) {
    if (image == nullptr || length < kReplayHeaderBytes) return false;
    ReplayHeader header{};
    std::memcpy(static_cast<void*>(&header), image, kReplayHeaderBytes);
    // The body starts at 32, so bytes 32 to 43 serve twice: as the end of the header copied above
    // and as the first packed bytes.
    return TakeBody(header, image + kOldReplayHeaderBytes, length - kOldReplayHeaderBytes);
}

bool CReplayRecorder::Load(i32 slot, bool practice, bool keyControl) {
    std::vector<std::string> names;
    for (int c = 0; c < (slot == kLastReplaySlot ? 1 : 3); ++c)
        names.push_back(MakeReplayFileName(practice, keyControl, slot, c));
    // The first name that exists, in the player folder before the other
    // search folders, is the slot's file, whatever it holds.
    std::vector<u8> image;
    return player_files::ReadPlayerFile(names, kReplayFileLimit, image) && ReadImage(image.data(), image.size());
}

bool CReplayRecorder::LoadDemo() {
    // The character field picks one of four neighbouring entries: character 2 is entry 92, or 96
    // with the extra set.
    const u16 entry =
        static_cast<u16>((theWorld.m_options.Test(kOptExtraSet) ? kExtraDemoEntry : kDemoEntry) +
                         theWorld.m_options.GetField(kOptCharacter));
    return ReadDemoImage(CResourceRom::GetData(entry), CResourceRom::GetSize(entry));
}

void CReplayRecorder::MoveReplayFiles(i32 toSlot, i32 fromSlot, bool rename) {
    // With equal slots a failed copy would otherwise end in removing the very file it was to keep.
    if (toSlot == fromSlot) return;
    // The recorder's current header decides which practice and control mode is moved, so it must
    // be set for that mode first.
    const bool practice = m_header.practice != 0;
    const bool keyControl = m_header.keyControl != 0;
    for (int c = 0; c < 3; ++c) {
        const std::string to = MakeReplayFileName(practice, keyControl, toSlot, c);
        const std::string from = MakeReplayFileName(practice, keyControl, fromSlot, c);
        bool moved = false;
        if (player_files::Exists(from))
            moved =
                rename ? player_files::RenameWithin(from, to) : player_files::CopyWithin(from, to);
        // The target never keeps a replay of a row that moved away.
        if (!moved) player_files::Remove(to);
    }
}
