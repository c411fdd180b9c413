#pragma once
// The software mixer the audio device pulls from: the 21 sound-effect voices
// and one music bus (MIDI synthesizer or CD track), summed in 32 bits and
// clamped to 16.
#include "engine/base/types.h"
#include "engine/host/host.h"

// A source of music for the mixer's music bus. Render runs on the audio
// thread; it adds frames*2 interleaved stereo samples (44100 Hz) into the
// 32-bit accumulators.
class MusicStream {
public:
    virtual ~MusicStream() = default;
    virtual void Render(i32* stereoAccumulator, int frames) = 0;
};

class CMixer : public host::AudioSource {
public:
    void Mix(i16* stereo, int frames) override;
    // The music bus; null: silent. Safe to call from the game thread.
    void SetMusicStream(MusicStream* stream);

private:
    MusicStream* m_music = nullptr;
};
