/*
 * Checks the mixer by its output: the tests set up voices through the public commands, pull a few
 * frames and compare the samples exactly or within rounding. Playing at the output rate makes the
 * step one whole sample, so interpolation drops out and the expected values are the buffer's own,
 * scaled by pan. Each pull advances the voices, so the order of pulls and commands within a test
 * matters. The last test runs Mix on a second thread and checks locking rather than sound.
 */
#include "engine/platform/mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

std::vector<i16> Pull(CMixer& mixer, int frames) {
    // The non-zero fill exposes samples Mix fails to write; a zeroed vector would pass for
    // silence.
    std::vector<i16> out(static_cast<std::size_t>(frames) * 2, 0x5555);
    mixer.Mix(out.data(), frames);
    return out;
}

std::vector<i16> Left(const std::vector<i16>& stereo) {
    std::vector<i16> left;
    for (std::size_t i = 0; i < stereo.size(); i += 2) left.push_back(stereo[i]);
    return left;
}

std::vector<i16> Right(const std::vector<i16>& stereo) {
    std::vector<i16> right;
    for (std::size_t i = 1; i < stereo.size(); i += 2) right.push_back(stereo[i]);
    return right;
}

// A buffer that plays at the output rate: one sample per output frame.
void PlayAtOutputRate(CMixer& mixer, int voice, std::vector<i16> samples, i32 pan = 0) {
    // A failed ASSERT here leaves only this helper, not the calling test. The buffer comes first
    // because CreateBuffer resets frequency and pan.
    ASSERT_TRUE(mixer.CreateBuffer(voice, std::move(samples)));
    mixer.SetFrequency(voice, CMixer::kOutputRate);
    mixer.SetPan(voice, pan);
    mixer.Play(voice);
}

TEST(Mixer, SilentWithoutVoicesOrMusic) {
    CMixer mixer;
    EXPECT_EQ(Pull(mixer, 64), std::vector<i16>(128, 0));
}

TEST(Mixer, PlaysOnceAtTheOutputRateThenStops) {
    CMixer mixer;
    PlayAtOutputRate(mixer, 4, {1000, -2000, 3000});
    EXPECT_TRUE(mixer.IsPlaying(4));
    // Asking for five frames of a three-sample buffer makes the voice run out within this pull.
    // With exactly three it would still report playing afterwards.
    const std::vector<i16> out = Pull(mixer, 5);
    EXPECT_EQ(Left(out), (std::vector<i16>{1000, -2000, 3000, 0, 0}));
    EXPECT_EQ(Right(out), Left(out));
    EXPECT_FALSE(mixer.IsPlaying(4));
    EXPECT_EQ(Pull(mixer, 3), std::vector<i16>(6, 0));
    // Played again it starts from its beginning.
    mixer.Play(4);
    EXPECT_EQ(Left(Pull(mixer, 2)), (std::vector<i16>{1000, -2000}));
}

TEST(Mixer, ResamplesLinearlyFromElevenKilohertz) {
    CMixer mixer;
    // Three samples at four frames each last 12 frames, so the final two of the 14 pulled must be
    // zero. Between 4000 and -4000 each quarter step moves by -2000.
    ASSERT_TRUE(mixer.CreateBuffer(0, {0, 4000, -4000}));
    EXPECT_EQ(mixer.Frequency(0), 11025u);
    mixer.Play(0);
    // Four output frames per sample, stepping a quarter of the way each
    // frame; after the last sample the buffer fades to silence.
    EXPECT_EQ(Left(Pull(mixer, 14)),
              (std::vector<i16>{0, 1000, 2000, 3000, 4000, 2000, 0, -2000, -4000, -3000, -2000, -1000, 0, 0}));
}

TEST(Mixer, FrequencyIsClampedAndStaysUntilTheBufferIsReplaced) {
    CMixer mixer;
    ASSERT_TRUE(mixer.CreateBuffer(1, {1}));
    const struct {
        u32 asked;
        u32 kept;
    } cases[] = {{0, CMixer::kMinFrequency}, {99, 100}, {27793, 27793}, {200000, 200000}, {0xFFFFFFFFu, 200000}};
    for (const auto& c : cases) {
        mixer.SetFrequency(1, c.asked);
        EXPECT_EQ(mixer.Frequency(1), c.kept) << c.asked;
    }
    mixer.SetFrequency(1, 22050);
    mixer.Play(1);
    // At 22050 Hz the single sample lasts two frames, so the voice has ended by now; the check
    // below shows that ending keeps the frequency.
    Pull(mixer, 4);
    EXPECT_EQ(mixer.Frequency(1), 22050u);
    ASSERT_TRUE(mixer.CreateBuffer(1, {1}));
    EXPECT_EQ(mixer.Frequency(1), 11025u);
    EXPECT_EQ(mixer.Pan(1), 0);
}

TEST(Mixer, PanAttenuatesOneSideInHundredthsOfADecibel) {
    const struct {
        i32 pan;
        double leftDb;
        double rightDb;
    } cases[] = {{0, 0, 0}, {1000, -10, 0}, {-1000, 0, -10}, {600, -6, 0}, {-2500, 0, -25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pan);
        CMixer mixer;
        PlayAtOutputRate(mixer, 7, {10000, -10000}, c.pan);
        const std::vector<i16> out = Pull(mixer, 2);
        const double left = 10000 * std::pow(10.0, c.leftDb / 20);
        const double right = 10000 * std::pow(10.0, c.rightDb / 20);
        // The output is interleaved: entries 0 and 1 are the first frame, 2 and 3 the second. The
        // tolerance of 1 covers rounding of the gain and then of the sample.
        EXPECT_NEAR(out[0], left, 1.0);
        EXPECT_NEAR(out[1], right, 1.0);
        EXPECT_NEAR(out[2], -left, 1.0);
        EXPECT_NEAR(out[3], -right, 1.0);
    }
    // A pan of 1000 keeps 10^(-1/2) of the left channel: 3162 of 10000; a
    // pan of -1000 the same of the right.
    CMixer mixer;
    // Opposite pans on two voices show that each voice is scaled by its own gains before summing:
    // the left sum is -16838 and the right 3676.
    PlayAtOutputRate(mixer, 0, {10000}, 1000);
    PlayAtOutputRate(mixer, 1, {-20000}, -1000);
    const std::vector<i16> out = Pull(mixer, 1);
    EXPECT_EQ(out[0], 3162 - 20000);
    EXPECT_EQ(out[1], 10000 - 6324);  // -20000 x 20724 / 65536, rounded
    EXPECT_EQ(CMixer::LeftGain(1000), 20724);
    EXPECT_EQ(CMixer::RightGain(1000), CMixer::kUnityGain);
    EXPECT_EQ(CMixer::LeftGain(-1000), CMixer::kUnityGain);
    EXPECT_EQ(CMixer::RightGain(-1000), 20724);
}

// At the ends one gain is 0 and the other unity, which returns 12345 unchanged, so exact
// comparison works. Voice 20 is the highest valid number.
TEST(Mixer, PanEndsSilenceTheOtherSideAndOutOfRangePansClamp) {
    const struct {
        i32 pan;
        i32 kept;
        i16 left;
        i16 right;
    } cases[] = {{10000, 10000, 0, 12345}, {20000, 10000, 0, 12345}, {-10000, -10000, 12345, 0},
                 {-0x7FFFFFFF, -10000, 12345, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pan);
        CMixer mixer;
        PlayAtOutputRate(mixer, 20, {12345}, c.pan);
        EXPECT_EQ(mixer.Pan(20), c.kept);
        const std::vector<i16> out = Pull(mixer, 1);
        EXPECT_EQ(out[0], c.left);
        EXPECT_EQ(out[1], c.right);
    }
}

TEST(Mixer, RestartingAPlayingVoiceGivesOneVoiceFromItsStart) {
    CMixer mixer;
    PlayAtOutputRate(mixer, 3, {100, 200, 300, 400});
    EXPECT_EQ(Left(Pull(mixer, 2)), (std::vector<i16>{100, 200}));
    mixer.PlayOrRestart(3);
    // Six frames outlast the four samples, so the voice stops here and MixVoice rewinds it. That
    // rewind is why the next PlayOrRestart begins at 100; a voice halted by Stop would go on from
    // where it stood.
    EXPECT_EQ(Left(Pull(mixer, 6)), (std::vector<i16>{100, 200, 300, 400, 0, 0}));
    // A stopped voice starts from its start as well.
    mixer.PlayOrRestart(3);
    EXPECT_EQ(Left(Pull(mixer, 2)), (std::vector<i16>{100, 200}));
}

// Adds a constant to both channels of each frame and counts the renders. The mixer keeps only a
// pointer to it, so it must stay alive until it is detached or mixing has ended.
class AddStream : public MusicStream {
public:
    explicit AddStream(i32 value) : m_value(value) {}
    void Render(i32* stereo, int frames) override {
        for (int i = 0; i < frames * 2; ++i) stereo[i] += m_value;
        ++m_calls;
    }
    i32 m_value;
    int m_calls = 0;
};

TEST(Mixer, SumsVoicesAndMusicInThirtyTwoBitsAndClamps) {
    CMixer mixer;
    AddStream music(20000);
    mixer.SetMusicStream(&music);
    PlayAtOutputRate(mixer, 0, {10000, 20000, -30000, -30000});
    PlayAtOutputRate(mixer, 1, {2767, 20000, -30000, -30000});
    // With the music added, the first frame sums to exactly 32767 and needs no clamping. The
    // second reaches 60000 and the next two -40000, so they clamp; the fifth holds music alone.
    EXPECT_EQ(Left(Pull(mixer, 5)), (std::vector<i16>{32767, 32767, -32768, -32768, 20000}));
    EXPECT_EQ(music.m_calls, 1);

    mixer.SetMusicStream(nullptr);
    // The voices ended in the previous pull, so silence here shows that the stream was detached.
    EXPECT_EQ(Pull(mixer, 2), std::vector<i16>(4, 0));
    EXPECT_EQ(music.m_calls, 1);
}

TEST(Mixer, RefusesBadVoicesAndEmptyBuffers) {
    CMixer mixer;
    EXPECT_FALSE(mixer.CreateBuffer(-1, {1}));
    EXPECT_FALSE(mixer.CreateBuffer(CMixer::kVoices, {1}));
    EXPECT_FALSE(mixer.CreateBuffer(0, {}));
    EXPECT_FALSE(mixer.HasBuffer(0));
    // Commands on bad or empty voices change nothing.
    for (int voice : {-1, 0, 21}) {
        mixer.SetPan(voice, 500);
        mixer.SetFrequency(voice, 500);
        mixer.Play(voice);
        mixer.PlayOrRestart(voice);
        mixer.SetCurrentPosition(voice, 0);
        // For voice 0 this also puts back the default pan and frequency after the 500s set above.
        mixer.ReleaseBuffer(voice);
        EXPECT_FALSE(mixer.IsPlaying(voice));
    }
    EXPECT_EQ(Pull(mixer, 4), std::vector<i16>(8, 0));
    ASSERT_TRUE(mixer.CreateBuffer(0, {5}));
    mixer.Play(0);
    // Releasing a playing voice clears its playing flag together with the buffer.
    mixer.ReleaseBuffer(0);
    EXPECT_FALSE(mixer.IsPlaying(0));
    EXPECT_EQ(Pull(mixer, 1), std::vector<i16>(2, 0));
}

// Commands from a game thread while an audio thread mixes: buffers are
// replaced and freed under the mixer's feet (the sanitizer build catches a
// read of a freed buffer).
TEST(Mixer, GameThreadCommandsWhileTheAudioThreadMixes) {
    CMixer mixer;
    AddStream music(1);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<i16> out(512 * 2);
        while (!stop.load()) mixer.Mix(out.data(), 512);
    });
    for (int round = 0; round < 300; ++round) {
        const int voice = round % CMixer::kVoices;
        // Rounds cycle through the 21 voices, so from round 21 on each call replaces an earlier
        // buffer or refills a released voice. Lengths run from 300 to 599 samples.
        ASSERT_TRUE(mixer.CreateBuffer(voice, std::vector<i16>(300 + round, static_cast<i16>(round))));
        mixer.SetFrequency(voice, 11025 + 100u * static_cast<u32>(round));
        // Runs from -7500 to 7450, within the pan range, so both channels get attenuated in turn.
        mixer.SetPan(voice, round * 50 - 7500);
        mixer.PlayOrRestart(voice);
        mixer.SetMusicStream(round % 2 != 0 ? &music : nullptr);
        // Hits voices 3, 10 and 17, which, after the first rounds, were last filled 18 rounds
        // earlier.
        if (round % 7 == 0) mixer.ReleaseBuffer((voice + 3) % CMixer::kVoices);
        std::this_thread::yield();
    }
    mixer.SetMusicStream(nullptr);
    // The audio thread finishes its current Mix before it sees the flag; joining then ensures that
    // mixer and music outlive its last use of them.
    stop.store(true);
    audio.join();
}

}  // namespace
