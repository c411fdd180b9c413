#pragma once
// Sound effects: 21 numbered slots, each holding one sample of the resource
// archive. A mode's Enter fills the slots it needs; game code then plays a
// slot by number with a stereo pan. A menu jingle plays successive notes of a
// fixed tune on slot 1, one note per cursor step.
//
// Everything here runs on the game thread. The slots live as voices of the
// software mixer, which the audio device pulls on its own thread.
#include <memory>

#include "engine/base/types.h"

namespace host {
class Audio;
}
class CMixer;

inline constexpr int kSoundSlots = 21;

// Pitch steps of the menu jingle, ended by 0. A step s plays slot 1 at
// (s << 7) + 11025 Hz.
inline constexpr u8 kJingleSteps[41] = {
    131, 43,  131, 107, 86,  76,  86,  144, 144, 144, 43,  131, 51,  131,
    107, 86,  76,  86,  107, 107, 107, 119, 131, 43,  131, 107, 86,  76,
    86,  204, 204, 204, 172, 144, 131, 107, 86,  59,  76,  86,  0};

// The error texts of the sound player.
inline constexpr const char* kTextNoSoundDevice = "Could not create DirectSound object!";
inline constexpr const char* kTextNoCooperativeLevel = "Could not Set cooperative level!";
inline constexpr const char* kTextNoWaveFile = "Could not open wave file!";
inline constexpr const char* kTextNoBuffer = "Could not Create DSBuffer!";
inline constexpr const char* kTextNoLock = "Could not Lock DSBuffer!";

class CSoundPlayer {
public:
    CSoundPlayer();
    // Shutdown normally runs first; a player still open shuts down here so
    // the audio device never pulls from a freed mixer.
    virtual ~CSoundPlayer();
    CSoundPlayer(const CSoundPlayer&) = delete;
    CSoundPlayer& operator=(const CSoundPlayer&) = delete;

    // Opens the sound: makes the mixer and opens the host's audio device
    // (host::GetHost().GetAudio()) pulling from it. On failure reports the
    // text, shuts down and returns false; the game then runs silent.
    bool Init();
    // The same on a given audio device (tests, or a host of the caller's).
    bool Init(host::Audio& device);

    // Fills one slot (0..20) with the sample of archive entry `entry`. True at
    // once without sound. On failure: the error text, Shutdown (all sound is
    // gone), false; the calling mode then raises its sound-failed request.
    // A slot number outside 0..20 is refused with false, without a shutdown.
    bool LoadSlot(int slot, u32 entry);
    // Releases the slot's sound if any.
    void ReleaseSlot(int slot);

    // The sample entry each slot takes when a mode's Enter fills the slots,
    // 0 for a slot the mode leaves as it was. Null for a mode that keeps the
    // slots of the mode before it. Mode numbers are the game's mode numbers:
    // 4 and 11 (game, replay), 13 and 14 (player select, demonstration),
    // 3 and 5 (title, records), 15 (trial).
    static const u8* SlotEntriesForMode(u32 mode);
    // Fills the slots of a mode in slot order (LoadSlot for each listed one).
    // True when the mode lists none; false at the first failed load.
    bool LoadSlotsForMode(u32 mode);

    // Plays a slot once with a pan in hundredths of a decibel (positive
    // attenuates the left channel, negative the right). Slot 2 alternates
    // between slots 2 and 3. Restarts the slot when it is still playing.
    // Nothing without sound, on an empty slot or while sound is switched off.
    void Play(int slot, i32 pan);
    // The next note of the menu jingle on slot 1; with reset only rewinds the
    // tune to its first note and plays nothing.
    void PlayJingleStep(u8 reset);
    // The stereo and on/off switches of the options.
    void SetSwitches(u8 stereo, u8 enabled);
    // The mixer the music player puts its bus on; null without sound.
    CMixer* DirectSound() const { return m_directSound; }
    // Releases slots 0 to 20 and closes the audio device. Releases only what
    // exists, so it may run after any failed step. The mixer object itself
    // lives as long as the player: the music player may still hold it after
    // a failed slot load has shut the sound down.
    void Shutdown();

    // State the options menu and tests read.
    u8 Stereo() const { return m_stereo; }
    u8 Enabled() const { return m_enabled; }
    u32 JingleStep() const { return m_jingleStep; }

private:
    void StartSlot(int slot);

    std::unique_ptr<CMixer> m_mixer;  // made by the first Init, freed with the player
    CMixer* m_directSound = nullptr;  // the mixer while the sound is open
    host::Audio* m_device = nullptr;
    u8 m_stereo = 1;
    u8 m_enabled = 1;
    u8 m_slot2Toggle = 1;
    u32 m_jingleStep = 0;
};
