#pragma once
// The software mixer the audio device pulls from: the 21 sound-effect voices
// and one music bus (MIDI synthesizer or CD track), summed in 32 bits and
// clamped to 16.
//
// The game thread sends commands (buffers, pan, frequency, play); the audio
// thread calls Mix. Voice state sits behind one lock that each side holds
// only for a short step; the music bus has a lock of its own, so a slow
// music render never holds up the game thread's sound commands.
#include <memory>
#include <mutex>
#include <vector>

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
    static constexpr int kOutputRate = 44100;
    static constexpr int kVoices = 21;
    // A buffer's frequency until it is changed, and the range it is kept in.
    static constexpr u32 kSampleRate = 11025;
    static constexpr u32 kMinFrequency = 100;
    static constexpr u32 kMaxFrequency = 200000;
    // Pan in hundredths of a decibel; at either end the other side is silent.
    static constexpr i32 kPanLeft = -10000;
    static constexpr i32 kPanRight = 10000;
    // Channel gains are 16.16 fixed point: 65536 is 0 dB.
    static constexpr i32 kUnityGain = 65536;

    CMixer();
    ~CMixer() override;

    void Mix(i16* stereo, int frames) override;
    // The music bus; null: silent. Safe to call from the game thread; once it
    // returns, the previous stream is no longer rendered.
    void SetMusicStream(MusicStream* stream);

    // Voice commands, safe from the game thread. Voice numbers outside
    // 0..20 are ignored (false, or no effect).
    //
    // Gives a voice a new mono buffer (16-bit samples, 11025 Hz): stopped,
    // at its start, frequency 11025 Hz, pan 0. An empty buffer is refused.
    bool CreateBuffer(int voice, std::vector<i16> samples);
    void ReleaseBuffer(int voice);
    bool HasBuffer(int voice) const;
    // Pan -10000..10000 (clamped), in hundredths of a decibel.
    void SetPan(int voice, i32 pan);
    // Frequency in Hz, clamped to kMinFrequency..kMaxFrequency; it stays on
    // the buffer until the buffer is replaced.
    void SetFrequency(int voice, u32 hertz);
    u32 Frequency(int voice) const;
    i32 Pan(int voice) const;
    bool IsPlaying(int voice) const;
    // Moves the voice to a sample (0: its start); it keeps playing if it was.
    void SetCurrentPosition(int voice, u32 sample);
    // Starts the voice once from where it stands (no looping).
    void Play(int voice);
    // In one step: a playing voice goes back to its start, a stopped one
    // starts from where it stands.
    void PlayOrRestart(int voice);
    void Stop(int voice);

    // The gains (16.16) a pan gives the left and right channels.
    static i32 LeftGain(i32 pan);
    static i32 RightGain(i32 pan);

private:
    struct Voice {
        std::shared_ptr<const std::vector<i16>> samples;
        u64 position = 0;  // 32.32 fixed point, in samples
        u64 step = (static_cast<u64>(kSampleRate) << 32) / kOutputRate;  // per output frame, 32.32
        u32 frequency = kSampleRate;
        i32 pan = 0;
        i32 leftGain = kUnityGain;
        i32 rightGain = kUnityGain;
        bool playing = false;
    };
    static bool Valid(int voice) { return voice >= 0 && voice < kVoices; }
    // Adds up to `frames` frames of one voice into the accumulator; stops the
    // voice at its end.
    static void MixVoice(Voice& voice, i32* accumulator, int frames);

    mutable std::mutex m_voiceLock;
    Voice m_voices[kVoices];
    std::mutex m_musicLock;
    MusicStream* m_music = nullptr;
    std::vector<i32> m_accumulator;
};
