#pragma once
// Background music: the songs of the archive played through a MIDI port (a
// software synthesizer rendering into the mixer's music bus), or, on port 50,
// the game's CD audio tracks played from audio files.
#include <memory>
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "engine/platform/cd_audio_player.h"
#include "engine/platform/song_clock.h"

class CMixer;
class CSynth;

class CMusicPlayer {
public:
    // Port number of CD audio.
    static constexpr u32 kCdPort = 50;
    // Songs are archive entries 1 to 18.
    static constexpr u32 kSongCount = 18;
    // Position() counts this many ticks to the quarter note.
    static constexpr u32 kTicksPerQuarter = 768;

    CMusicPlayer();
    virtual ~CMusicPlayer();
    CMusicPlayer(const CMusicPlayer&) = delete;
    CMusicPlayer& operator=(const CMusicPlayer&) = delete;

    // Takes the mixer whose music bus the ports play into and the frame
    // window (an opaque handle, kept for the CD player). Counts the MIDI
    // ports and starts loading port 0's SoundFont on a worker thread, so
    // that start-up does not wait for it. Without a mixer: the error box and
    // false.
    bool Init(CMixer* mixer, void* window);
    u32 PortCount() const { return m_portCount; }
    // Writes the port's name (at most 255 characters and a 0) into out, which
    // holds at least 256 bytes: "CD-DigitalAudio" for 50, "NotUsed" before
    // Init.
    void PortName(u32 index, char* out) const;
    // 0 .. PortCount()-1 opens that MIDI port, 50 opens the CD. An index out
    // of range fails without a message. The port Init began to load is taken
    // as it is, still loading; the first operation that needs it (a song, a
    // volume, a tempo, a message) waits for it, and a load that failed is
    // reported then and closes the port.
    bool SelectPort(u32 index);
    // Closes the open port (the CD device on port 50).
    void ClosePort();
    // Plays song 1..18 from the archive, with loop: between the song's loop
    // points 1000 times, then on to its end. Music off: true, nothing plays.
    // The song's logic position starts whatever is heard.
    bool PlaySong(u8 loop, u32 song);
    // Stops the song and its logic position.
    void Stop();
    // Stops what is heard; the logic position runs on (the music switch).
    void Silence();
    // The song leaves its loop and runs on to its end.
    void PlayToEnd();
    // The song's logic position in ticks of kTicksPerQuarter to the quarter
    // note: counted in logic frames since the song started, never from what
    // is rendered; 0 without a song.
    u32 Position() const { return m_clock.Position(); }
    // One logic frame of the song's position.
    void AdvanceLogicFrame() { m_clock.Advance(); }
    const CSongClock& Clock() const { return m_clock; }
    // Master volume 0..127. True at once on port 50; false without a port.
    bool SetMasterVolume(u8 volume);
    // Tempo in beats a minute (0 counts as 1). True at once on port 50.
    bool SetTempo(u32 bpm);
    void SetEnabled(u8 on) { m_enabled = on; }
    u8 Enabled() const { return m_enabled; }
    // The CD track of songs 1..17; every non-zero entry replaces the map's.
    void SetCdTrackList(const u16 list[17]);
    // The natural end of the CD track started with this token (the host's
    // CD-end event); a stale token is dropped.
    void OnCdNotify(u32 token);
    void Shutdown();

    // A control change 7 or any three-byte MIDI message, sent at once.
    bool SetChannelVolume(u8 channel, u8 value);
    bool SendShortMessage(u8 channel, u8 status, u8 data1, u8 data2);

    u32 SelectedPort() const { return m_selectedPort; }
    // The open MIDI port; null when none is open.
    CSynth* MidiPort() { return m_port.get(); }
    CCdAudioPlayer& CdPlayer() { return m_cd; }

private:
    void StartClock(u8 loop, u32 song);
    // The open MIDI port once its load is done; null (the port closed, the
    // failure reported) when the load failed, or without a port.
    CSynth* ReadyPort();

    struct PortInfo {
        std::string name;
        std::string soundFont;
    };

    void* m_window = nullptr;
    CMixer* m_mixer = nullptr;   // null: not initialised
    std::unique_ptr<CSynth> m_port;  // the open MIDI port
    std::unique_ptr<CSynth> m_preload;  // port 0 as Init began to load it
    bool m_songLoaded = false;
    CCdAudioPlayer m_cd;
    u8 m_enabled = 1;
    u32 m_portCount = 0;
    u32 m_selectedPort = 0;
    std::vector<PortInfo> m_ports;
    CSongClock m_clock;
};
