/*
 * Plays a movie in one of two formats and keeps banks of world snapshots. Open picks the format: a
 * file movie holds its next frame ready in m_chunk, so PlayFrame draws that and reads on, while a
 * blit movie leaves m_chunk null and PlayFrame walks m_pos through the resource entry. In both,
 * m_pos at or past m_size means the end. FreeAll serves movie and banks alike, so opening a movie
 * or ending a file movie also drops the snapshots. Captures and plays share m_bank and m_slot, so
 * a bank is selected again before it is played from its start.
 */
#include "world/snapshots/movie_player.h"

#include <cstring>

#include "engine/app/game_world.h"
#include "engine/base/version.h"
#include "engine/data/resource_rom.h"
#include "world/effects/effect_family41.h"
#include "world/objects/call_trace.h"
#include "world/snapshots/screen_snapshot.h"

namespace {

constexpr u32 kMagic = FourCC("KMVD");
constexpr i32 kHeaderBytes = 8;
constexpr i32 kChunkSizeBytes = 3;

u32 ReadLe32(const u8* p) {
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

}  // namespace

// The ninth byte supplies the high bits and the slot: bits 0-1 slot, 2-3 left, 4 top, 5-6 right, 7
// bottom. With a left byte of 10 and flags 0x0C, left is 10 + 3 * 256 = 778.
MovieBlit DecodeMovieBlit(const u8* p) {
    const i32 flags = p[8];
    MovieBlit b;
    b.destination.left = p[0] | (((flags >> 2) & 3) << 8);
    b.destination.top = p[1] | (((flags >> 4) & 1) << 8);
    b.destination.right = p[2] | (((flags >> 5) & 3) << 8);
    b.destination.bottom = p[3] | (((flags >> 7) & 1) << 8);
    b.source = RECT{p[4], p[5], p[6], p[7]};
    b.slot = kMovieFirstSlot + (flags & 3);
    return b;
}

CMoviePlayer::CMoviePlayer() = default;

CMoviePlayer::~CMoviePlayer() { FreeAll(); }

void CMoviePlayer::FreeAll() {
    for (auto& bank : m_banks) {
        for (auto& place : bank) place.reset();
    }
    m_chunk.reset();
    m_file.Close();
}

void CMoviePlayer::Reset() {
    TraceCall("movie.Reset");
    m_slot = 0;
    m_bank = 0;
    FreeAll();
}

bool CMoviePlayer::Open(bool fromResource) {
    FreeAll();
    m_damaged = false;
    m_pos = 0;
    m_size = 0;
    if (fromResource) {
        m_size = static_cast<i32>(CResourceRom::GetSize(kMovieEntry));
        return true;
    }
    if (!m_file.Open("opmovie.kmv", CDataFile::kRead)) return false;
    u8 header[kHeaderBytes];
    if (!m_file.Read(header, kHeaderBytes) || ReadLe32(header) != kMagic ||
        !IsKnownVersion(ReadLe32(header + 4))) {
        FreeAll();
        return false;
    }
    return ReadChunk();
}

bool CMoviePlayer::ReadChunk() {
    m_chunk.reset();
    u8 sizeBytes[kChunkSizeBytes];
    // 0 bytes from an open file is its end at a chunk boundary; 1 or 2 bytes are a size cut short,
    // which counts as damage.
    const i32 got = m_file.IsOpen() ? m_file.ReadUpTo(sizeBytes, kChunkSizeBytes) : 0;
    i32 size = 0;
    if (got == kChunkSizeBytes) {
        size = sizeBytes[0] | (sizeBytes[1] << 8) | (sizeBytes[2] << 16);
        // A size past the file's end is damage, found before the chunk is made.
        const i64 left = static_cast<i64>(m_file.GetSize()) - m_file.Tell();
        if (size > left) {
            m_damaged = true;
        } else if (size > 0) {
            m_chunk = std::make_unique<u8[]>(static_cast<std::size_t>(size));
            if (m_file.Read(m_chunk.get(), size)) {
                m_size = size;
                m_pos = 0;
                return true;
            }
            m_damaged = true;
        }
    } else if (got != 0) {
        m_damaged = true;
    }
    // A proper end and damage both arrive here; m_damaged is not cleared, so Damaged can still
    // tell them apart.
    FreeAll();
    m_size = 0;
    return false;
}

bool CMoviePlayer::PlayFrame() {
    if (m_pos >= m_size) return false;
    if (m_chunk) {
        if (!theWorld.m_screen.DecodeFrameIntoBackBuffer(m_chunk.get(), m_size)) {
            m_damaged = true;
            FreeAll();
            m_size = 0;
            return false;
        }
        // The result speaks of the next frame, so the last one is drawn by a call that gives
        // false.
        return ReadChunk();
    }
    return PlayBlitFrame();
}

// A count needs two bytes left in the entry and a record nine; what does not
// fit is not read and leaves the position past the end, so this call and
// every later one give false.
bool CMoviePlayer::PlayBlitFrame() {
    const u8* entry = CResourceRom::GetData(kMovieEntry);
    // m_size dates from Open, so the entry must still be that long before it is indexed.
    if (entry == nullptr || CResourceRom::GetSize(kMovieEntry) < static_cast<u32>(m_size)) {
        m_damaged = true;
        m_pos = m_size + 1;
        return false;
    }
    if (m_size - m_pos < 2) {
        m_damaged = true;
        m_pos = m_size + 1;
        return false;
    }
    i32 count = entry[m_pos] | (entry[m_pos + 1] << 8);
    m_pos += 2;
    for (; count > 0 && m_pos < m_size; --count) {
        if (m_size - m_pos < kMovieBlitBytes) {
            m_damaged = true;
            m_pos = m_size + 1;
            break;
        }
        const MovieBlit b = DecodeMovieBlit(entry + m_pos);
        theWorld.m_screen.DrawStretchedKeyed(&b.destination, b.slot, &b.source);
        m_pos += kMovieBlitBytes;
    }
    // With count 3 and two whole records the loop stops at m_pos 20 = m_size with 1 left: damage,
    // yet the call gives true because no record was cut.
    if (count > 0 && m_pos >= m_size) m_damaged = true;
    return m_pos <= m_size;
}

void CMoviePlayer::SelectBank(u32 bank) {
    m_bank = bank;
    m_slot = 0;
}

void CMoviePlayer::CaptureSnapshot() {
    if (m_bank >= kFlashbackBanks || m_slot >= kFlashbackPlaces) return;
    m_banks[m_bank][m_slot] = std::make_unique<std::vector<u8>>(CScreenSnapshot::Take());
    m_slot += 1;
}

void CMoviePlayer::PlaySnapshot() {
    if (m_bank >= kFlashbackBanks) return;
    // A bank just filled leaves m_slot at 120, one past the last place, so 119 is shown.
    const u32 place = m_slot < kFlashbackPlaces ? m_slot : kFlashbackPlaces - 1;
    if (const std::vector<u8>* blob = m_banks[m_bank][place].get()) {
        CScreenSnapshot::Restore(blob->data(), blob->size(),
                                 place == 0 ? kEffectReplayStillReload : kEffectReplayStill);
    }
    m_slot = place + 1 < kFlashbackPlaces ? place + 1 : kFlashbackPlaces - 1;
}

const std::vector<u8>* CMoviePlayer::Blob(u32 bank, u32 place) const {
    if (bank >= kFlashbackBanks || place >= kFlashbackPlaces) return nullptr;
    return m_banks[bank][place].get();
}
