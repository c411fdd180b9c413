#pragma once
// CD audio without a drive: track n of the game's CD is the audio file
// "cdda/trackNN" (.flac, .ogg or .wav, any letter case) in one of the data
// search folders, decoded into the mixer's music bus.
#include <memory>

#include "engine/base/types.h"

class CMixer;
class CCdTrackStream;

class CCdAudioPlayer {
public:
    static constexpr u32 kTrackCount = 17;

    CCdAudioPlayer();
    virtual ~CCdAudioPlayer();
    CCdAudioPlayer(const CCdAudioPlayer&) = delete;
    CCdAudioPlayer& operator=(const CCdAudioPlayer&) = delete;

    // The mixer whose music bus the tracks play into (set by the music player).
    void SetMixer(CMixer* mixer);
    // Opens the "device": fails (with the error box) when no track folder
    // exists in the search folders.
    bool Open(void* window);
    bool Close();
    // Plays the track of song index 0..16 once; loop: OnNotify starts it
    // again at its end.
    bool Play(u32 songIndex, u8 loop);
    bool Stop();
    // The natural end of the track started with token; stale tokens (from a
    // track since stopped or replaced) are dropped.
    void OnNotify(u32 token);
    void SetTrackList(const u16 list[kTrackCount]);

    bool IsOpen() const { return m_deviceId != 0; }
    bool IsPlaying() const { return m_playing != 0; }
    u16 Song() const { return m_song; }
    // The track the map gives song index i (the low byte of its entry).
    u8 TrackOf(u32 songIndex) const;
    // The token the end of the current track will carry.
    u32 CurrentToken() const { return m_token; }

private:
    u8 m_playing = 0;
    u8 m_repeat = 0;
    void* m_notifyWindow = nullptr;
    u32 m_deviceId = 0;
    u16 m_song = 0;
    u16 m_trackMap[kTrackCount] = {};
    u32 m_token = 0;
    CMixer* m_mixer = nullptr;
    std::unique_ptr<CCdTrackStream> m_stream;
};
