#pragma once
// Songs of the archive: a prefix-coded bit stream of a Standard MIDI File,
// followed by the decoded length as a 24-bit little-endian value; the loop
// points of each song; and the check a MIDI file passes before it is played.
#include <vector>

#include "engine/base/types.h"

// A decoded song is shorter than this.
inline constexpr u32 kSongBufferSize = 102400;
// Length of the tail that holds the decoded length.
inline constexpr u32 kSongLengthTail = 3;

// The prefix code: symbol s has a code of kSongCodeLength[s] bits whose value
// is kSongCode[s], bit 0 being the first bit of the stream (bits are read
// least significant first from a little-endian stream).
extern const u8 kSongCodeLength[256];
extern const u16 kSongCode[256];

// Decodes count symbols from the bit stream src of srcSize bytes into dst.
// False when the stream ends inside a symbol.
bool DecodeSong(u8* dst, u32 count, const u8* src, u32 srcSize);

// Decodes a whole archive entry (bit stream and length tail) into out.
// False for an entry shorter than the tail, a length of kSongBufferSize or
// more, or a stream that ends early.
bool DecodeSongEntry(const u8* entry, u32 size, std::vector<u8>& out);

// Loop points of song 1..18 in ticks of 768 to the quarter note; 0 and 0
// (and every song outside 1..18): the whole song.
u32 SongLoopStart(u32 song);
u32 SongLoopEnd(u32 song);

struct MidiFileInfo {
    u16 format = 0;
    u16 trackCount = 0;
    u16 division = 0;      // ticks to the quarter note
    u32 lengthTicks = 0;   // the tick of the last event of the longest track
};

// Checks a Standard MIDI File (format 0 or 1, ticks to the quarter note):
// every chunk inside the data, the header's track count of track chunks,
// every event inside its track with valid variable-length numbers, running
// status only after a channel message, data bytes below 0x80, SysEx and meta
// lengths inside the track. Fills info on success.
bool CheckMidiData(const u8* data, u32 size, MidiFileInfo* info);

// One event of a MIDI file: a channel message (status 0x80..0xEF with its
// data bytes), a SysEx (0xF0 or 0xF7) or a meta event (0xFF, type in data1);
// SysEx and meta data lie at offset, length bytes, inside the file's bytes.
struct MidiFileEvent {
    u32 tick = 0;
    u8 status = 0;
    u8 data1 = 0;
    u8 data2 = 0;
    u32 offset = 0;
    u32 length = 0;
};

// CheckMidiData that also gives every event of every track, merged in time
// order (at one tick, earlier tracks first; within a track, file order).
bool ReadMidiFile(const u8* data, u32 size, MidiFileInfo* info, std::vector<MidiFileEvent>* events);
