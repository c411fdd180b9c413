#pragma once
// The software synthesizer that stands in for a MIDI port: a General MIDI
// SoundFont played by FluidSynth, its MIDI file player timed by the rendered
// samples, rendered into the mixer's music bus. It plays dry: no reverb, no
// chorus.
//
// Songs are played by a small sequencer of our own on top of the
// synthesizer rather than by FluidSynth's file player: the player sends a
// step's events before it reports the step's tick and takes a seek only on
// its next step, so a loop could not end exactly before the events at its
// end. The sequencer runs on the rendered samples: events are sent at the
// exact frame they fall on.
//
// The game thread loads, starts and steers songs; the audio thread renders.
// One lock covers the synthesizer and the sequencer, held by each side for
// one step. A SoundFont may be loaded on a worker thread of its own, which
// makes the synthesizer unlocked and hands it over under the lock.
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/types.h"
#include "engine/platform/mixer.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;

// The SoundFonts a MIDI port may use, in order of preference: the system's
// default General MIDI link, then the two Debian General MIDI fonts.
std::vector<std::string>& SoundFontCandidates();
// The first candidate that exists as a file; empty when none does.
std::string FindSoundFont();

class CSynth : public MusicStream {
public:
    static constexpr int kSampleRate = 44100;
    // Ticks to the quarter note of song positions and loop points.
    static constexpr u32 kTicksPerQuarter = 768;
    // The synthesizer's gain at full master volume.
    static constexpr float kFullGain = 0.4f;

    CSynth();
    ~CSynth() override;
    CSynth(const CSynth&) = delete;
    CSynth& operator=(const CSynth&) = delete;

    // Makes the synthesizer and loads the SoundFont. False (nothing kept)
    // when either fails. The SoundFont's samples are read when a program
    // first uses them, not at the load.
    bool Open(const std::string& soundFont);
    // Starts Open on a worker thread and returns at once; until it is done
    // the synthesizer renders nothing and takes no song or message.
    void BeginOpen(const std::string& soundFont);
    // Waits for a load begun by BeginOpen (at once when none is under way);
    // true when the synthesizer is open.
    bool FinishOpen();
    // A load begun by BeginOpen has not been waited for yet.
    bool Loading() const { return m_loader.joinable(); }
    // Waits for a load under way, then closes.
    void Close();
    bool IsOpen() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_synth != nullptr;
    }

    // Plays a Standard MIDI File that CheckMidiData accepted. With
    // repeats: whenever the song reaches loopEnd it goes on from loopStart
    // (both in ticks of 768 to the quarter note; an end of 0, or one beyond
    // the song, is the song's end), repeats times, then on to its end. The
    // tempo is the song's own.
    bool Play(const std::vector<u8>& midi, u32 loopStart, u32 loopEnd, u32 repeats);
    void Stop();
    // No more repeats: the song runs on to its end.
    void LeaveLoop();
    bool HasSong() const;
    // The song has passed its end (it stays loaded until Stop).
    bool Finished() const;
    // Repeats still to come.
    u32 RepeatsLeft() const;
    // The song's position in ticks of 768 to the quarter note; 0 without a
    // song, the song's length once it is over.
    u32 Position() const;

    // 0..127: the synthesizer's gain, kFullGain at 127.
    void SetMasterVolume(u8 volume);
    float Gain() const;
    // Overrides the song's tempo (beats a minute, 0 counts as 1).
    bool SetTempo(u32 bpm);
    // Any channel message (status 0x80..0xEF and its data bytes).
    bool SendShortMessage(u8 status, u8 data1, u8 data2);

    void Render(i32* stereoAccumulator, int frames) override;

    // Tests: every channel message the song sends, with the number of
    // frames rendered before it.
    using EventSink = std::function<void(u64 frame, u8 status, u8 data1, u8 data2)>;
    void SetEventSink(EventSink sink);
    u64 FramesRendered() const;

private:
    struct Event {
        u32 tick;
        u8 kind;  // kChannel, kTempo, kSysEx
        u8 status;
        u8 data1;
        u8 data2;
        u32 value;  // tempo in microseconds a quarter; SysEx: offset in m_sysex
        u32 length; // SysEx length
    };
    enum : u8 { kChannel, kTempo, kSysEx };

    void ResetSongLocked();
    void SendLocked(const Event& event);
    void SynthesizeLocked(i32* accumulator, int frames);
    void UpdateRateLocked();
    u32 ToQuarterTicks(u64 fileTicks) const;

    bool Load(const std::string& soundFont);

    std::thread m_loader;  // the worker of BeginOpen, joined by FinishOpen
    mutable std::mutex m_lock;
    _fluid_hashtable_t* m_settings = nullptr;
    _fluid_synth_t* m_synth = nullptr;
    float m_gain = kFullGain;
    u64 m_frames = 0;
    EventSink m_sink;
    std::vector<float> m_left;
    std::vector<float> m_right;

    // The song: its events in time order, in the file's ticks.
    bool m_hasSong = false;
    std::vector<Event> m_events;
    std::vector<u8> m_sysex;
    std::size_t m_next = 0;  // the next event to send
    u16 m_division = 768;
    u32 m_lengthTicks = 0;
    u32 m_loopStart = 0;
    u32 m_loopEnd = 0;
    u32 m_loopTempo = 500000;  // the tempo in force at the loop start
    std::size_t m_loopIndex = 0;  // the first event at or after the loop start
    u32 m_repeatsLeft = 0;
    bool m_finished = false;
    double m_tick = 0;        // the song's position in its ticks
    u32 m_tempo = 500000;     // microseconds a quarter, from the song
    u32 m_overrideBpm = 0;    // 0: the song's own tempo
    double m_ticksPerFrame = 0;
};
