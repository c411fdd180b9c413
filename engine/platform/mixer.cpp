/*
 * Resamples, pans and sums the playing voices with the music stream into 16-bit stereo. Commands
 * turn frequency into a step and pan into two gains beforehand, so MixVoice needs only integer
 * arithmetic per frame. Mix clears the accumulator, lets MixVoice and then the music stream add to
 * it, and clamps the sum. CreateBuffer has to come before SetPan and SetFrequency, because it
 * resets both.
 */
#include "engine/platform/mixer.h"

#include <algorithm>
#include <cmath>

namespace {

// In 32.32 fixed point 11025 Hz gives 0x40000000, a quarter sample per output frame. The frequency
// must not be 0: MixVoice divides by the step.
u64 StepFor(u32 frequency) {
    return (static_cast<u64>(frequency) << 32) / static_cast<u64>(CMixer::kOutputRate);
}

// The gain of the attenuated channel for an attenuation of `hundredths` of a
// decibel; the far end of the range is silence.
i32 Attenuation(i32 hundredths) {
    if (hundredths <= 0) return CMixer::kUnityGain;
    if (hundredths >= CMixer::kPanRight) return 0;
    // Dividing by 2000 turns hundredths of a decibel into an amplitude exponent: 1000 gives 65536
    // x 10^(-1/2), rounded to 20724.
    return static_cast<i32>(std::lround(CMixer::kUnityGain * std::pow(10.0, -hundredths / 2000.0)));
}

}  // namespace

// Room for the callback sizes audio devices use, so the audio thread does
// not allocate in the usual case.
CMixer::CMixer() : m_accumulator(2 * 8192, 0) {}
CMixer::~CMixer() = default;

i32 CMixer::LeftGain(i32 pan) { return Attenuation(std::clamp(pan, kPanLeft, kPanRight)); }
// Clamping comes before the minus sign, since negating the lowest i32 would overflow.
i32 CMixer::RightGain(i32 pan) { return Attenuation(-std::clamp(pan, kPanLeft, kPanRight)); }

void CMixer::MixVoice(Voice& voice, i32* accumulator, int frames) {
    // The buffer ends in one extra silent sample, so the last sample
    // interpolates towards silence and a sound fades out over its final step.
    const i16* samples = voice.samples->data();
    // The added silent sample is left out, so index + 1 stays inside the buffer for each position
    // below end.
    const u64 end = static_cast<u64>(voice.samples->size() - 1) << 32;
    u64 position = voice.position;
    const u64 step = voice.step;
    const i32 left = voice.leftGain;
    const i32 right = voice.rightGain;
    // Frames left before the position reaches the end (step is never 0).
    const u64 framesLeft = position >= end ? 0 : (end - position + step - 1) / step;
    // Compared as u64 because framesLeft can exceed an int. Three samples at a quarter step last
    // 12 frames, so a request for 14 mixes 12.
    const int count = framesLeft < static_cast<u64>(frames) ? static_cast<int>(framesLeft) : frames;
    i32* out = accumulator;
    for (int f = 0; f < count; ++f, out += 2) {
        // Linear interpolation with a 15-bit fraction, all in 32 bits.
        const u64 index = position >> 32;
        const i32 s0 = samples[index];
        const i32 s1 = samples[index + 1];
        const i32 fraction = static_cast<i32>((position >> 17) & 0x7FFFu);
        // The difference is at most 65535 and the fraction at most 32767, so the product just fits
        // an i32.
        const i32 value = s0 + (((s1 - s0) * fraction) >> 15);
        // Adding half before the shift rounds to nearest; even -32768 at unity gain gives -2^31,
        // which still fits.
        out[0] += (value * left + 0x8000) >> 16;
        out[1] += (value * right + 0x8000) >> 16;
        position += step;
    }
    // A voice whose last frame exactly fills the request stays playing until the next Mix, which
    // finds no frames left and stops it here.
    if (count < frames) {
        voice.playing = false;
        voice.position = 0;
        return;
    }
    voice.position = position;
}

void CMixer::Mix(i16* stereo, int frames) {
    if (frames <= 0) return;
    const std::size_t length = static_cast<std::size_t>(frames) * 2;
    if (m_accumulator.size() < length) m_accumulator.resize(length);
    i32* accumulator = m_accumulator.data();
    std::fill(accumulator, accumulator + length, 0);
    {
        // Held across all voices, because MixVoice reads the samples through a raw pointer and a
        // command could otherwise free them.
        std::lock_guard<std::mutex> lock(m_voiceLock);
        for (Voice& voice : m_voices)
            if (voice.playing && voice.samples) MixVoice(voice, accumulator, frames);
    }
    {
        std::lock_guard<std::mutex> lock(m_musicLock);
        if (m_music != nullptr) m_music->Render(accumulator, frames);
    }
    for (std::size_t i = 0; i < length; ++i)
        stereo[i] = static_cast<i16>(std::clamp(accumulator[i], -32768, 32767));
}

void CMixer::SetMusicStream(MusicStream* stream) {
    // Waits for a Render in progress, so a stream must not call this from its own Render: the
    // mutex is not recursive.
    std::lock_guard<std::mutex> lock(m_musicLock);
    m_music = stream;
}

bool CMixer::CreateBuffer(int voice, std::vector<i16> samples) {
    if (!Valid(voice) || samples.empty()) return false;
    samples.push_back(0);
    auto buffer = std::make_shared<const std::vector<i16>>(std::move(samples));
    std::shared_ptr<const std::vector<i16>> old;
    {
        std::lock_guard<std::mutex> lock(m_voiceLock);
        Voice& v = m_voices[voice];
        old = std::move(v.samples);
        v = Voice{};
        v.samples = std::move(buffer);
        v.step = StepFor(v.frequency);
    }
    return true;  // the old buffer is freed here, outside the lock
}

void CMixer::ReleaseBuffer(int voice) {
    if (!Valid(voice)) return;
    // Declared before the lock and so destroyed after it, which frees the samples once the mutex
    // is released.
    std::shared_ptr<const std::vector<i16>> old;
    std::lock_guard<std::mutex> lock(m_voiceLock);
    old = std::move(m_voices[voice].samples);
    m_voices[voice] = Voice{};
}

bool CMixer::HasBuffer(int voice) const {
    if (!Valid(voice)) return false;
    std::lock_guard<std::mutex> lock(m_voiceLock);
    return m_voices[voice].samples != nullptr;
}

void CMixer::SetPan(int voice, i32 pan) {
    if (!Valid(voice)) return;
    pan = std::clamp(pan, kPanLeft, kPanRight);
    const i32 left = LeftGain(pan);
    const i32 right = RightGain(pan);
    std::lock_guard<std::mutex> lock(m_voiceLock);
    Voice& v = m_voices[voice];
    v.pan = pan;
    v.leftGain = left;
    v.rightGain = right;
}

void CMixer::SetFrequency(int voice, u32 hertz) {
    if (!Valid(voice)) return;
    hertz = std::clamp(hertz, kMinFrequency, kMaxFrequency);
    std::lock_guard<std::mutex> lock(m_voiceLock);
    Voice& v = m_voices[voice];
    v.frequency = hertz;
    v.step = StepFor(hertz);
}

u32 CMixer::Frequency(int voice) const {
    if (!Valid(voice)) return 0;
    std::lock_guard<std::mutex> lock(m_voiceLock);
    return m_voices[voice].frequency;
}

i32 CMixer::Pan(int voice) const {
    if (!Valid(voice)) return 0;
    std::lock_guard<std::mutex> lock(m_voiceLock);
    return m_voices[voice].pan;
}

bool CMixer::IsPlaying(int voice) const {
    if (!Valid(voice)) return false;
    std::lock_guard<std::mutex> lock(m_voiceLock);
    return m_voices[voice].playing;
}

void CMixer::SetCurrentPosition(int voice, u32 sample) {
    if (!Valid(voice)) return;
    std::lock_guard<std::mutex> lock(m_voiceLock);
    // A position at or past the end is accepted; the next Mix of a playing voice adds nothing,
    // stops it and rewinds it.
    m_voices[voice].position = static_cast<u64>(sample) << 32;
}

void CMixer::Play(int voice) {
    if (!Valid(voice)) return;
    std::lock_guard<std::mutex> lock(m_voiceLock);
    Voice& v = m_voices[voice];
    if (v.samples) v.playing = true;
}

void CMixer::PlayOrRestart(int voice) {
    if (!Valid(voice)) return;
    std::lock_guard<std::mutex> lock(m_voiceLock);
    Voice& v = m_voices[voice];
    if (!v.samples) return;
    // Test and change share one lock, so the voice cannot reach its end in between.
    if (v.playing)
        v.position = 0;
    else
        v.playing = true;
}

void CMixer::Stop(int voice) {
    if (!Valid(voice)) return;
    std::lock_guard<std::mutex> lock(m_voiceLock);
    m_voices[voice].playing = false;
}
