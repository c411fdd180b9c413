#pragma once
// Test songs: Standard MIDI Files built event by event, and archive song
// entries (prefix-coded stream and length tail) made from any bytes.
#include <string>
#include <vector>

#include "engine/base/types.h"

class CMixer;

// The archive form of bytes: the prefix-coded stream, then the length as
// 24 bits little-endian.
std::vector<u8> EncodeSongEntry(const std::vector<u8>& bytes);
// Only the prefix-coded stream (no tail).
std::vector<u8> EncodeSongStream(const std::vector<u8>& bytes);

// A format-1 (or format-0 with one track) MIDI file written from events
// given at absolute ticks; each track is sorted by tick when written and ends
// with an end-of-track event at its last tick (or at EndAt's tick).
class MidiWriter {
public:
    explicit MidiWriter(u16 division = 768) : m_division(division) {}
    // Starts a new track; events go to the last one started.
    MidiWriter& Track();
    MidiWriter& Tempo(u32 tick, u32 microsPerQuarter);
    MidiWriter& Program(u32 tick, u8 channel, u8 program);
    MidiWriter& Control(u32 tick, u8 channel, u8 control, u8 value);
    MidiWriter& NoteOn(u32 tick, u8 channel, u8 key, u8 velocity);
    MidiWriter& NoteOff(u32 tick, u8 channel, u8 key);
    // A note held for length ticks.
    MidiWriter& Note(u32 tick, u32 length, u8 channel, u8 key, u8 velocity = 100);
    // Any raw event bytes (status included) at tick.
    MidiWriter& Raw(u32 tick, std::vector<u8> bytes);
    // The end-of-track event of the current track at tick.
    MidiWriter& EndAt(u32 tick);
    std::vector<u8> Bytes(u16 format = 1) const;

private:
    struct Event {
        u32 tick;
        u32 order;
        std::vector<u8> bytes;
    };
    struct TrackData {
        std::vector<Event> events;
        u32 end = 0;
    };
    u16 m_division;
    std::vector<TrackData> m_tracks;
    u32 m_order = 0;
};

// An audio file (WAV, FLAC or Ogg Vorbis by the path's extension, any
// case) of a 440 Hz tone: frames at rate, channels 1 or 2, peak amplitude of
// 32767. False when it cannot be written.
bool WriteToneFile(const std::string& path, int rate, int frames, int channels = 2, int amplitude = 8000);

// Pulls frames through the mixer as the audio device would, in pieces of 512;
// returns the largest sample magnitude heard.
int PullPeak(CMixer& mixer, int frames);
