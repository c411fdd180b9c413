#pragma once
// The stage script player: walks the scripts of a sequence (entries of the
// resource archive) command by command, each command at its start frame, and
// through them spawns objects, drives the emitters, the bands, the picture
// slots and the music, and tells the score keeper the stage.
//
// A script is a run of commands packed one after another, all fields
// little-endian at any alignment. Every command starts with a 4-byte head:
// u16 opcode, u16 start frame (the value of m_frame at which it runs); its
// operands follow at offset 4. A script whose bytes run out before its end
// command, a command that passes the end of the script, and an opcode the
// player does not know all end the script as kScriptEnd does.
#include <cstddef>
#include <span>
#include <vector>

#include "engine/base/bit_flags.h"
#include "engine/base/types.h"

// The holds on the script (m_holds), one bit per holder. While any is set the
// script does not advance.
inline constexpr u32 kHoldPictureFailed = 0x1;    // a picture of the script failed to load
inline constexpr u32 kHoldFieldClear = 0x2;       // the field-clear wait task 0x61000002
inline constexpr u32 kHoldTally = 0x4;            // the stage bonus tally overlay 0x51000001
inline constexpr u32 kHoldScenery = 0x8;          // overlay 0x59000003
inline constexpr u32 kHoldEndBanner = 0x10;       // the end banner overlay 0x51000002
inline constexpr u32 kHoldStage2Waves = 0x20;     // stage controller 0x64000001
inline constexpr u32 kHoldStage4Timeline = 0x40;  // stage controller 0x66000001
inline constexpr u32 kHoldGameOver = 0x80;        // the end banner, handing over or ending the game
inline constexpr u32 kHoldAll = 0xFF;             // what Reset sets

// The command set, with each command's operands (offset: field).
enum ScriptOpcode : u16 {
    kScriptEnd = 0,           // size 4: load the next script of the queue
    kScriptSpawnPlayer = 1,   // 20: 4 i32 x, 8 i32 y, 12 u32 typeId, 16 u32 param
    kScriptSpawnEnemy = 2,    // 20: as kScriptSpawnPlayer
    kScriptSpawnEffect = 3,   // 20
    kScriptSpawnOverlay = 4,  // 20
    kScriptSpawnTask = 5,     // 20
    kScriptStartEmitter = 6,  // 92: 4 u32 index, 8 EmitterParams (80 bytes), 88 u32 track flags
    kScriptMorphEmitter =
        7,  // 96: 4 u32 index (12+: all), 8 deltas, 88 u32 track flags, 92 u32 frames
    kScriptStopEmitter = 8,    // 8: 4 u32 index (12+: all)
    kScriptSetBands = 9,       // 16 + 4n: 4 u32 current, 8 u32 offset, 12 u32 n, 16 n band entries
    kScriptScrollBands = 10,   // 12: 4 i32 lines a frame, 8 u32 frames
    kScriptLoadPictures = 11,  // 60: 4 + 4k u32 picture id of slot k, k = 0..13 (5: empty)
    kScriptPlayMusic = 12,     // 8: 4 u32 tune (3: once, else looping; song = low 16 bits)
    kScriptSetStage = 13,      // 8: 4 i16 stage, 2 bytes unread
    kScriptNop = 14,           // 20: 16 bytes unread
};
inline constexpr u16 kScriptOpcodeCount = 15;
inline constexpr u32 kScriptHeadSize = 4;
// Bytes of each command by opcode; kScriptSetBands: its fixed part, before the entries.
inline constexpr u32 kScriptCommandSize[kScriptOpcodeCount] = {4, 20, 20, 20, 20, 20, 92, 96,
                                                               8, 16, 12, 60, 8,  8,  20};
inline constexpr u32 kScriptPictureSlots = 14;

// Runs of script ids, each ended by a 0; a sequence is the index of a run's first id.
inline constexpr int kScriptSequenceCount = 120;
extern const u16 kScriptSequences[kScriptSequenceCount];
// A run of the table starts at index: a non-zero id at index 0 or after a 0.
bool IsScriptSequenceStart(std::span<const u16> table, i32 index);

// Script ids still to run: at most 15, then a closing 0.
inline constexpr int kScriptQueueLength = 15;

class CScriptPlayer {
  public:
    CScriptPlayer();
    virtual ~CScriptPlayer();
    CScriptPlayer(const CScriptPlayer&) = delete;
    CScriptPlayer& operator=(const CScriptPlayer&) = delete;

    // Idle: no script, empty queue, frame 0, every hold set.
    void Reset();
    // Reset, then queues the run of kScriptSequences from sequenceIndex (none
    // for an index outside the table) and loads its first script. Leaves
    // every hold set: the caller clears them.
    bool Start(i32 sequenceIndex);
    // Takes the next id of the queue and copies its entry; false when the
    // queue is empty (nothing changes) or there is no memory for the copy
    // (then no script is loaded).
    bool LoadNextScript();
    // One frame of the script. True: the sequence is over, no script is
    // loaded, or a picture failed to load (Finished tells them apart).
    bool Step();

    i16 Sequence() const { return m_sequence; }
    // The sequence has run out (or no script is loaded). False after a failed
    // picture, which also makes Step give true.
    bool Finished() const { return !m_loaded || m_finished != 0; }
    // The script's bytes (empty when none is loaded) and the cursor within them.
    std::span<const u8> Script() const { return m_buffer; }
    u32 CursorOffset() const { return m_cursor; }
    bool Loaded() const { return m_loaded; }

    // Fills queue with the run of table from index: at most 15 ids, then 0s.
    // Nothing for an index outside the table.
    static void FillQueue(std::span<const u16> table, i32 index,
                          u16 (&queue)[kScriptQueueLength + 1]);

    u32 m_frame = 0;
    u16 m_scriptId = 0;
    u16 m_queue[kScriptQueueLength + 1] = {};
    i16 m_sequence = 0;
    u8 m_finished = 0;
    // Flags by which tasks and overlays hold the script (kHold...).
    CBitFlags m_holds;

  private:
    // The end of a script: the next one of the queue, or finished.
    void EndScript();

    std::vector<u8> m_buffer;
    // The buffer holds the running script (which may be empty).
    bool m_loaded = false;
    u32 m_cursor = 0;
};
