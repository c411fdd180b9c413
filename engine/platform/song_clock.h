#pragma once
// The song's position as the game logic sees it: counted in logic frames
// from the moment the song was started, through the song's own tempo map,
// its loop points and repeats, a tempo set from outside and the leave of the
// loop. It does not depend on what the synthesizer renders, on the music
// switch or on whether a port is open at all, so a game and its replay see
// the same positions on every host. Integer arithmetic only.
#include <vector>

#include "engine/base/types.h"

class CSongClock {
  public:
    // Logic frames a second.
    static constexpr u32 kFramesPerSecond = 60;
    static constexpr u32 kTicksPerQuarter = 768;
    static constexpr u32 kDefaultTempo = 500000;  // microseconds a quarter

    // Starts song from its beginning. midi: the song's Standard MIDI File
    // (null, or a file that does not read, counts at the default tempo
    // without an end). With loop: between loopStart and loopEnd (ticks of
    // 768 to the quarter; an end of 0, or one beyond the song, is the
    // song's end) repeats times, then on to the end.
    void Start(u32 song, const u8* midi, u32 size, u32 loopStart, u32 loopEnd, u32 repeats);
    // No song: the position is 0.
    void Stop();
    // One logic frame of the song.
    void Advance();
    // No more repeats: the song runs on to its end.
    void LeaveLoop();
    // Beats a minute from now until the next song (0 counts as 1).
    void SetTempo(u32 bpm);
    // Ticks of 768 to the quarter; 0 without a song, the song's length once
    // it is over.
    u32 Position() const;

    u32 Song() const { return m_song; }
    u32 Frames() const { return m_frames; }
    u32 Tick() const { return m_tick; }
    u64 Budget() const { return m_budget; }
    u32 Tempo() const { return m_tempo; }
    u32 TempoOverride() const { return m_overrideBpm; }
    u32 RepeatsLeft() const { return m_repeatsLeft; }
    bool Finished() const { return m_finished; }

  private:
    struct TempoChange {
        u32 tick;
        u32 tempo;
    };

    u32 QuarterMicros() const;
    void ApplyTempoChanges();

    u32 m_song = 0;  // 0: none
    u32 m_frames = 0;
    // The song, in its own ticks.
    std::vector<TempoChange> m_tempoMap;
    u32 m_division = kTicksPerQuarter;
    u32 m_length = 0xFFFFFFFFu;
    u32 m_loopStart = 0;
    u32 m_loopEnd = 0;
    u32 m_loopTempo = kDefaultTempo;
    std::size_t m_loopNext = 0;  // the first tempo change after the loop start
    // Where it stands.
    u32 m_repeatsLeft = 0;
    u32 m_tick = 0;
    u64 m_budget = 0;  // time not yet turned into ticks, in 1/(60 x division) microseconds
    u32 m_tempo = kDefaultTempo;
    std::size_t m_next = 0;  // the next tempo change
    u32 m_overrideBpm = 0;
    bool m_finished = false;
};
