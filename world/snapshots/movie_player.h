#pragma once
// The movie player and the flashback banks. They share one object: the
// player shows the opening movie one frame a call, either from the file
// "opmovie.kmv" (whole-screen run-length frames) or from resource entry 77
// (frames of stretched blits of picture slots 7 to 10); the banks keep ten
// runs of 120 screen snapshots that the flashback task records during play
// and shows again later.
//
// "opmovie.kmv": the magic "KMVD", a version code, then frame chunks, each a
// 3-byte little-endian size and that many bytes of one run-length frame. A
// chunk of size 0 or the file's end at a chunk boundary ends the movie.
// Entry 77: frames from its first byte to its end, each a little-endian u16
// count and that many 9-byte blit records (MovieBlit).
//
// The movie's read state is not game state; the banks' bank, place and which
// places hold a blob are (the world digest takes them).
#include <array>
#include <memory>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/types.h"
#include "engine/data/data_file.h"

inline constexpr u32 kFlashbackBanks = 10;
inline constexpr u32 kFlashbackPlaces = 120;
inline constexpr u16 kMovieEntry = 77;
inline constexpr i32 kMovieBlitBytes = 9;
inline constexpr i32 kMovieFirstSlot = 7;

// One blit record of the blit movie, decoded: the destination has 10-bit
// left and right and 9-bit top and bottom, the source a rectangle of the
// slot's top-left 256x256 area.
struct MovieBlit {
    RECT destination{};
    RECT source{};
    i32 slot = 0;
};
// Decodes the 9 bytes at p.
MovieBlit DecodeMovieBlit(const u8* p);

class CMoviePlayer {
  public:
    CMoviePlayer();
    virtual ~CMoviePlayer();
    CMoviePlayer(const CMoviePlayer&) = delete;
    CMoviePlayer& operator=(const CMoviePlayer&) = delete;

    // Frees every blob of the banks, the chunk, and closes the file.
    void FreeAll();
    // The world's reset: bank 0, place 0, FreeAll.
    void Reset();

    // ---- the movie ----
    // FreeAll, then opens the blit movie (always true; without entry 77 it is
    // empty) or the file movie (false when the file is missing, its header is
    // wrong or its first chunk cannot be read).
    bool Open(bool fromResource);
    // Reads the file movie's next chunk in place of the held one. A failed
    // read or a size of 0 runs FreeAll, makes m_size 0 and gives false.
    bool ReadChunk();
    // Draws the next frame into the back buffer; false once the movie has
    // ended (the call that shows the file movie's last frame gives false).
    bool PlayFrame();
    // True when the movie ended on damage (a short chunk or size, a frame
    // that does not decode, a blit frame running past the entry) rather than
    // at its proper end.
    bool Damaged() const { return m_damaged; }

    // ---- the flashback banks ----
    // Makes bank current at place 0. A bank outside 0..9 selects none: its
    // captures and plays do nothing.
    void SelectBank(u32 bank);
    // Below place 120: a snapshot of the world into the current place (its
    // old blob freed), then the next place. At 120 nothing.
    void CaptureSnapshot();
    // Restores the current place's blob, if any (still effects that reload
    // the pictures at place 0, that keep them elsewhere), then the next
    // place, but never past 119: the last place is shown again and again.
    void PlaySnapshot();
    // The blob at a place; null where none is held or outside the banks.
    const std::vector<u8>* Blob(u32 bank, u32 place) const;

    std::array<std::array<std::unique_ptr<std::vector<u8>>, kFlashbackPlaces>, kFlashbackBanks>
        m_banks;
    u32 m_slot = 0;
    u32 m_bank = 0;
    std::unique_ptr<u8[]> m_chunk;
    CDataFile m_file;
    i32 m_size = 0;
    i32 m_pos = 0;

  private:
    bool PlayBlitFrame();
    bool m_damaged = false;
};
