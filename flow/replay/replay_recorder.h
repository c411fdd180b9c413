#pragma once
// Replay recording and playback. A game is recorded as the input of every
// logic frame, 24 bits a frame, beside the values it started from; playing
// the input back into the same start values repeats the game exactly.
#include <string>

#include "engine/base/types.h"

struct PadState;

// The head of every replay file and the recorder's copy of the start values
// (44 bytes, little-endian, laid out exactly as in the file).
struct ReplayHeader {
    u32 magic = 0;  // "KRPD"
    char version[4] = {};
    u32 frames = 0;
    u32 packedSize = 0;
    u16 sequence = 0;  // index of a run of the script sequence table
    i16 level = 0;
    i16 bonusCount = 0;
    u16 bonusLevel = 0;
    i8 character = 0;
    i8 continues = 0;
    i8 lives = 0;  // -1: endless
    u8 captureShield = 0;
    u8 practice = 0;
    u8 keyControl = 0;
    u8 name[10] = {};
    u32 score = 0;
};
static_assert(sizeof(ReplayHeader) == 44, "the replay header is 44 bytes on disk");

// Versions before "100B" stored only the first 32 bytes of the header.
inline constexpr u32 kReplayHeaderBytes = 44;
inline constexpr u32 kOldReplayHeaderBytes = 32;
// One hour at 60 frames a second.
inline constexpr u32 kReplayFrames = 216000;
inline constexpr u32 kReplayLastIndex = kReplayFrames - 1;
inline constexpr u32 kSyncStepMs = 5000;
// The slot of "rp_last.dat".
inline constexpr i32 kLastReplaySlot = 99;
// Built-in demonstrations: entry 90 + character, 94 + character with the
// second set.
inline constexpr u16 kDemoEntry = 90;
inline constexpr u16 kExtraDemoEntry = 94;

// One frame unpacked from its 24 bits: dx in bits 0-10, dy in 11-20,
// button 1 in 21, button 2 in 22, the sync mark in 23.
struct ReplayFrame {
    i32 dx = 0;
    i32 dy = 0;
    u8 button1 = 0;
    u8 button2 = 0;
    u8 sync = 0;
};

// "rp_last.dat" for slot 99, else "rp_tr_"/"rp_gm_", "j_"/"m_", slot + 1 as
// "%02d_" and the character's suffix.
std::string MakeReplayFileName(bool practice, bool keyControl, i32 slot, i32 character);

// True when sequence is the first index of a non-empty run of the script
// sequence table.
bool IsSequenceStart(u32 sequence);
// True when a header's start values are ones a game can start from.
bool IsPlayableHeader(const ReplayHeader& header);

class CReplayRecorder {
public:
    CReplayRecorder();
    virtual ~CReplayRecorder();
    CReplayRecorder(const CReplayRecorder&) = delete;
    CReplayRecorder& operator=(const CReplayRecorder&) = delete;

    // Back to frame 0 with the random numbers restarted; header and planes
    // stay.
    void Reset();
    // Copies the header and stamps magic and version "106A".
    void SetHeader(const ReplayHeader& header);
    void GetHeader(ReplayHeader& out) const { out = m_header; }
    void PutFrame(u32 index, i32 dx, i32 dy, u8 button1, u8 button2);
    void GetFrame(ReplayFrame& out, u32 index) const;
    // Records the live frame; the clock (milliseconds of the frame timer)
    // sets the sync marks.
    void RecordFrame(const PadState& pad);
    void RecordFrame(const PadState& pad, u32 clock);
    // The next frame of a replay: movement and buttons with their edges (the
    // key code and cursor are left as they are).
    void PlayFrame(PadState& out);
    u32 SyncTime() const { return m_nextSync; }

    // Writes the frames so far as the slot's file of the header's practice,
    // control and character; false (old files kept) when nothing was written.
    // The slot's files of the other characters go once it is in place.
    bool Save(i32 slot, u32 score, const u8* name);
    // Reads the slot's file of any character; false when none is accepted
    // (the recorder then stays as it was).
    bool Load(i32 slot, bool practice, bool keyControl);
    // Loads the built-in replay of the current character and set.
    bool LoadDemo();
    // The slot's files of each character take those of fromSlot, by rename or
    // by copy; a missing source leaves no file at the target.
    void MoveReplayFiles(i32 toSlot, i32 fromSlot, bool rename);

    // Reads a whole replay file image (the 44- or 32-byte header by its
    // version) into the recorder; false (recorder untouched) when refused.
    bool ReadImage(const u8* image, u64 length);
    // The same for a built-in entry: 44 header bytes read without a magic or
    // version test, the body from offset 32.
    bool ReadDemoImage(const u8* image, u64 length);

    ReplayHeader m_header{};
    u8 m_planes[3][kReplayFrames];
    i32 m_lastDx = 0;
    i32 m_lastDy = 0;
    u8 m_lastFire = 0;
    u8 m_lastFire2 = 0;
    u32 m_position = 0;
    u32 m_nextSync = 0;

private:
    bool TakeBody(const ReplayHeader& header, const u8* body, u64 available);
};
