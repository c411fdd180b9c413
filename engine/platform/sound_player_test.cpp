/*
 * Checks the sound player through a headless audio device, comparing the frames it hands out with
 * expected values. The fixture builds a small resource archive in memory, loads constant-valued
 * samples from it and pulls frames by hand, so a slot can be recognised by its level and nothing
 * depends on timing. Error texts go to a list instead of the user. LoadConstant needs an open
 * sound, so tests call Open first; TearDown closes the sound, frees the archive and puts the
 * earlier error sink back.
 */
#include "engine/platform/sound_player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/base/error_box.h"
#include "engine/data/resource_rom.h"
#include "engine/data/wave_sample.h"
#include "engine/host/headless_audio.h"
#include "engine/platform/mixer.h"

namespace {

constexpr int kEntries = 44;

// A loaded archive with the given entries (every other one empty), laid out
// as the archive's body: a table of 24-bit offsets, then the entries.
void InstallArchive(const std::map<int, std::vector<u8>>& entries) {
    CResourceRom::Free();
    // One offset more than there are entries, since entry id spans word id - 1 to word id. With 44
    // entries the table takes 3 x 45 = 135 bytes, so the first offset is 135.
    std::vector<u8> body(3 * (kEntries + 1), 0);
    auto put24 = [&](int word, u32 value) {
        body[3 * word] = static_cast<u8>(value);
        body[3 * word + 1] = static_cast<u8>(value >> 8);
        body[3 * word + 2] = static_cast<u8>(value >> 16);
    };
    put24(0, static_cast<u32>(body.size()));
    for (int id = 1; id <= kEntries; ++id) {
        auto it = entries.find(id);
        if (it != entries.end()) body.insert(body.end(), it->second.begin(), it->second.end());
        // An absent entry repeats the previous offset and so has length zero.
        put24(id, static_cast<u32>(body.size()));
    }
    theResourceBlock = new u8[body.size()];
    std::memcpy(theResourceBlock, body.data(), body.size());
    theResourceSize = static_cast<u32>(body.size());
}

// Delta-coded bytes of a sample that holds one value throughout.
std::vector<u8> Constant(i16 value, int samples) {
    std::vector<u8> bytes(static_cast<std::size_t>(samples) * 2, 0);
    // Only the first delta is set, low byte first; the zeros after it keep the value. For 1000 the
    // bytes are E8 03, then zeros.
    bytes[0] = static_cast<u8>(static_cast<u16>(value) & 0xFF);
    bytes[1] = static_cast<u8>(static_cast<u16>(value) >> 8);
    return bytes;
}

class SoundPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink captures this fixture, so TearDown has to put the old one back before the
        // fixture is destroyed.
        m_previousSink = SetErrorSink([this](const std::string& text) { m_errors.push_back(text); });
    }
    void TearDown() override {
        m_sound.Shutdown();
        CResourceRom::Free();
        SetErrorSink(m_previousSink);
    }

    // Opens the sound on the headless device.
    void Open() { ASSERT_TRUE(m_sound.Init(m_device)); }

    std::vector<i16> Pull(int frames) {
        // Two values per frame, left then right. The 0x5555 filling shows up in a comparison if
        // the device leaves part of the buffer unwritten.
        std::vector<i16> out(static_cast<std::size_t>(frames) * 2, 0x5555);
        m_device.Pull(out.data(), frames);
        return out;
    }

    // Loads a slot with a constant sample that plays at the output rate, so
    // every output frame is one sample.
    void LoadConstant(int slot, int entry, i16 value, int samples) {
        // Entries pile up in m_archive and the whole archive is rebuilt each time; slots filled
        // earlier play on from their own samples.
        m_archive[entry] = Constant(value, samples);
        InstallArchive(m_archive);
        ASSERT_TRUE(m_sound.LoadSlot(slot, static_cast<u32>(entry)));
        m_sound.DirectSound()->SetFrequency(slot, CMixer::kOutputRate);
    }

    // Declared before m_sound so that it is destroyed after it: the player's destructor may still
    // close the device.
    host::HeadlessAudio m_device;
    CSoundPlayer m_sound;
    std::map<int, std::vector<u8>> m_archive;
    std::vector<std::string> m_errors;
    ErrorSink m_previousSink;
};

TEST_F(SoundPlayerTest, InitOpensTheDeviceAndShutdownClosesIt) {
    EXPECT_EQ(m_sound.DirectSound(), nullptr);
    Open();
    EXPECT_TRUE(m_device.IsOpen());
    EXPECT_EQ(m_device.m_source, m_sound.DirectSound());
    m_sound.Shutdown();
    EXPECT_FALSE(m_device.IsOpen());
    EXPECT_EQ(m_sound.DirectSound(), nullptr);
    m_sound.Shutdown();  // twice is harmless
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(SoundPlayerTest, MissingDeviceReportsAndLeavesTheGameSilent) {
    m_device.m_failOpen = true;
    EXPECT_FALSE(m_sound.Init(m_device));
    EXPECT_EQ(m_errors, (std::vector<std::string>{"Could not create DirectSound object!"}));
    EXPECT_EQ(m_sound.DirectSound(), nullptr);
    // Without sound every load succeeds and every play does nothing.
    EXPECT_TRUE(m_sound.LoadSlot(0, 21));
    // No archive is installed here, so this succeeds only because LoadSlot returns before it opens
    // an entry.
    EXPECT_TRUE(m_sound.LoadSlotsForMode(4));
    m_sound.Play(0, 0);
    m_sound.PlayJingleStep(0);
    EXPECT_EQ(m_errors.size(), 1u);
}

TEST_F(SoundPlayerTest, LoadFailuresReportShutDownAndFail) {
    std::vector<u8> tooBig(kWaveSampleSizeLimit + 1, 0);
    const struct {
        const char* name;
        u32 entry;
        const char* text;
    } cases[] = {
        {"empty entry", 30, "Could not open wave file!"},
        {"entry past the archive", 45, "Could not open wave file!"},
        {"entry above the size limit", 22, "Could not open wave file!"},
        {"a single byte holds no sample", 23, "Could not Create DSBuffer!"},
    };
    // Entry 30 is absent and thus empty, 45 lies past the table, 22 is one byte over the limit and
    // 23 has half a sample. Every case ends in a shutdown, so the sound is opened anew each round.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_errors.clear();
        InstallArchive({{21, Constant(5, 4)}, {22, tooBig}, {23, {0x11}}});
        Open();
        ASSERT_TRUE(m_sound.LoadSlot(5, 21));
        EXPECT_FALSE(m_sound.LoadSlot(6, c.entry));
        EXPECT_EQ(m_errors, (std::vector<std::string>{c.text}));
        EXPECT_EQ(m_sound.DirectSound(), nullptr) << "all sound is gone after a failed load";
        EXPECT_FALSE(m_device.IsOpen());
    }
}

// The music player keeps the mixer it was given at start-up; a failed slot
// load that shuts the sound down must not free it under the music player.
TEST_F(SoundPlayerTest, MixerOutlivesAShutdownCausedByAFailedLoad) {
    struct Silence : MusicStream {
        void Render(i32*, int) override {}
    } music;
    InstallArchive({{21, Constant(5, 4)}});
    Open();
    CMixer* heldByMusic = m_sound.DirectSound();
    heldByMusic->SetMusicStream(&music);
    EXPECT_FALSE(m_sound.LoadSlot(6, 30));
    EXPECT_EQ(m_sound.DirectSound(), nullptr);
    heldByMusic->SetMusicStream(nullptr);  // ASan: no use after free
    std::vector<i16> out(8, 1);
    heldByMusic->Mix(out.data(), 4);
    EXPECT_EQ(out, std::vector<i16>(8, 0));
    Open();
    EXPECT_EQ(m_sound.DirectSound(), heldByMusic) << "a reopened sound keeps the same mixer";
}

TEST_F(SoundPlayerTest, SlotNumbersOutsideTheSlotsAreRefused) {
    InstallArchive({{21, Constant(5, 4)}});
    Open();
    // Bad numbers are turned away before anything is released or reported, which is why the mixer
    // is still there afterwards.
    EXPECT_FALSE(m_sound.LoadSlot(-1, 21));
    EXPECT_FALSE(m_sound.LoadSlot(kSoundSlots, 21));
    m_sound.Play(-1, 0);
    m_sound.Play(kSoundSlots, 0);
    EXPECT_NE(m_sound.DirectSound(), nullptr);
    EXPECT_EQ(Pull(4), std::vector<i16>(8, 0));
}

TEST_F(SoundPlayerTest, ModesFillTheirSlotsAndOthersKeepThem) {
    std::map<int, std::vector<u8>> archive;
    // Each sample's value names its entry: entry 39 holds 3900, which held turns back into 39.
    for (int entry = 21; entry <= kEntries; ++entry) archive[entry] = Constant(static_cast<i16>(entry * 100), 2);
    InstallArchive(archive);
    Open();
    // Which sample each slot holds, told apart by its value.
    auto held = [&](int slot) -> int {
        if (!m_sound.DirectSound()->HasBuffer(slot)) return 0;
        m_sound.DirectSound()->SetFrequency(slot, CMixer::kOutputRate);
        m_sound.DirectSound()->SetPan(slot, 0);
        m_sound.DirectSound()->PlayOrRestart(slot);
        // Two frames use up the two-sample sound, so it cannot mix into the next slot's reading.
        const std::vector<i16> out = Pull(2);
        return out[0] / 100;
    };
    auto slots = [&] {
        std::vector<int> entries;
        for (int slot = 0; slot < kSoundSlots; ++slot) entries.push_back(held(slot));
        return entries;
    };
    ASSERT_TRUE(m_sound.LoadSlotsForMode(4));
    const std::vector<int> game = {39, 40, 28, 28, 22, 30, 34, 35, 32, 33, 29, 21, 27, 23, 38, 37, 25, 26, 24, 31, 44};
    EXPECT_EQ(slots(), game);
    ASSERT_TRUE(m_sound.LoadSlotsForMode(15));
    std::vector<int> trial = game;
    trial[0] = 42;
    trial[1] = 43;
    trial[11] = 21;
    EXPECT_EQ(slots(), trial);
    // Mode 3 lists slot 1 alone, so slot 0 still holds 42 from the trial set.
    ASSERT_TRUE(m_sound.LoadSlotsForMode(3));
    std::vector<int> title = trial;
    title[1] = 36;
    EXPECT_EQ(slots(), title);
    // Fills slots 0 to 19 with the game's entries, so the result equals the game set only if slot
    // 20 was left alone since mode 4.
    ASSERT_TRUE(m_sound.LoadSlotsForMode(14));
    std::vector<int> demo = game;
    EXPECT_EQ(slots(), demo) << "slot 20 keeps the game's sample";
    ASSERT_TRUE(m_sound.LoadSlotsForMode(7));
    EXPECT_EQ(slots(), demo);
    EXPECT_EQ(CSoundPlayer::SlotEntriesForMode(11), CSoundPlayer::SlotEntriesForMode(4));
    EXPECT_EQ(CSoundPlayer::SlotEntriesForMode(13), CSoundPlayer::SlotEntriesForMode(14));
    EXPECT_EQ(CSoundPlayer::SlotEntriesForMode(5), CSoundPlayer::SlotEntriesForMode(3));
    EXPECT_EQ(CSoundPlayer::SlotEntriesForMode(0), nullptr);
    EXPECT_TRUE(m_errors.empty());
}

// Three plays take slots 2, 3 and 2 and leave the toggle at 0. The direct play of slot 3 skips the
// toggle, so the last play of slot 2 lands on slot 3 and gives 2000.
TEST_F(SoundPlayerTest, SlotTwoAlternatesWithSlotThree) {
    Open();
    LoadConstant(2, 28, 1000, 4);
    LoadConstant(3, 29, 2000, 4);
    std::vector<i16> firsts;
    for (int play = 0; play < 3; ++play) {
        m_sound.Play(2, 0);
        firsts.push_back(Pull(4)[0]);
    }
    EXPECT_EQ(firsts, (std::vector<i16>{1000, 2000, 1000}));
    // Slot 3 played by its own number does not move the alternation.
    m_sound.Play(3, 0);
    Pull(4);
    m_sound.Play(2, 0);
    EXPECT_EQ(Pull(1)[0], 2000);
}

TEST_F(SoundPlayerTest, SlotTwoPlaysNothingOnItsTurnForAMissingSlotThree) {
    Open();
    LoadConstant(2, 28, 1000, 4);
    m_sound.Play(2, 0);
    EXPECT_EQ(Pull(4)[0], 1000);
    // This turn belongs to slot 3. The toggle flips even though nothing sounds, so the third play
    // is back on slot 2.
    m_sound.Play(2, 0);
    EXPECT_EQ(Pull(4), std::vector<i16>(8, 0));
    m_sound.Play(2, 0);
    EXPECT_EQ(Pull(4)[0], 1000);
}

TEST_F(SoundPlayerTest, RestartingAPlayingSlotGivesOneVoice) {
    Open();
    // Four of the six frames are pulled before the restart, leaving two. A second voice would
    // overlap those two and give 6000 there.
    LoadConstant(9, 33, 3000, 6);
    m_sound.Play(9, 0);
    EXPECT_EQ(Pull(4)[0], 3000);
    m_sound.Play(9, 0);
    // One voice from the start again: six frames of 3000, not 6000, then silence.
    const std::vector<i16> out = Pull(8);
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(out[2 * f], f < 6 ? 3000 : 0) << f;
        EXPECT_EQ(out[2 * f + 1], f < 6 ? 3000 : 0) << f;
    }
}

TEST_F(SoundPlayerTest, PanInStereoAndMono) {
    Open();
    LoadConstant(0, 39, 8000, 4);
    // Positive pan lowers the left channel. 20000 is clamped to 10000, or 100 dB, which takes 8000
    // to 0.08 and so to 0; with stereo off the pan becomes 0 and both sides stay at 8000.
    const struct {
        u8 stereo;
        i32 pan;
        i32 kept;
        i16 left;
        i16 right;
    } cases[] = {
        {1, 20000, 10000, 0, 8000},
        {1, -20000, -10000, 8000, 0},
        {1, -5120, -5120, 8000, 22},  // 51.2 dB down: 8000 x 10^-2.56
        {0, 20000, 0, 8000, 8000},
        {0, -5120, 0, 8000, 8000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stereo " << int(c.stereo) << " pan " << c.pan);
        m_sound.SetSwitches(c.stereo, 1);
        m_sound.Play(0, c.pan);
        EXPECT_EQ(m_sound.DirectSound()->Pan(0), c.kept);
        const std::vector<i16> out = Pull(4);
        EXPECT_EQ(out[0], c.left);
        EXPECT_EQ(out[1], c.right);
    }
}

TEST_F(SoundPlayerTest, SoundSwitchedOffPlaysNothing) {
    Open();
    LoadConstant(1, 40, 4000, 4);
    LoadConstant(2, 28, 1000, 4);
    LoadConstant(3, 29, 2000, 4);
    // Play and PlayJingleStep return before they touch the toggle or the step, so the later play
    // of slot 2 still gives 1000 rather than 2000.
    m_sound.SetSwitches(1, 0);
    m_sound.Play(1, 0);
    m_sound.Play(2, 0);
    m_sound.PlayJingleStep(0);
    EXPECT_EQ(Pull(8), std::vector<i16>(16, 0));
    EXPECT_EQ(m_sound.JingleStep(), 0u);
    // Switched back on, the alternation and the jingle carry on where they were.
    m_sound.SetSwitches(1, 1);
    m_sound.Play(2, 0);
    EXPECT_EQ(Pull(1)[0], 1000);
}

TEST_F(SoundPlayerTest, JingleStepsArePinnedNotes) {
    // Steps written out by hand, with the note each one plays.
    struct Case {
        int step;
        u8 pitch;
    };
    const Case cases[] = {{0, 131},  {1, 43},  {7, 144},  {9, 144},  {12, 51},  {20, 107},
                          {21, 119}, {23, 43}, {29, 204}, {31, 204}, {32, 172}, {33, 144},
                          {36, 86},  {37, 59}, {38, 76},  {39, 86}};
    EXPECT_EQ(kJingleSteps[40], 0);
    Open();
    LoadConstant(1, 40, 4000, 2);
    CMixer& mixer = *m_sound.DirectSound();
    std::vector<u32> heard;
    // Counting from 0, call n plays table index n, so heard can be indexed by step. Step 12 gives
    // 51 x 128 + 11025 = 17553.
    for (int step = 0; step < 40; ++step) {
        m_sound.PlayJingleStep(0);
        heard.push_back(mixer.Frequency(1));
    }
    for (const Case& c : cases) {
        EXPECT_EQ(kJingleSteps[c.step], c.pitch) << c.step;
        EXPECT_EQ(heard[c.step], (u32{c.pitch} << 7) + 11025u) << c.step;
    }
}

TEST_F(SoundPlayerTest, JinglePlaysTheTuneOnSlotOne) {
    Open();
    LoadConstant(1, 40, 4000, 2);
    LoadConstant(4, 22, 100, 2);
    CMixer& mixer = *m_sound.DirectSound();
    mixer.SetPan(1, 3000);
    std::vector<u32> heard;
    // One call more than there are notes: the 40th plays index 39 and wraps the step, so the 41st
    // plays index 0 and leaves the step at 1.
    for (int step = 0; step < 41; ++step) {
        m_sound.PlayJingleStep(0);
        heard.push_back(mixer.Frequency(1));
        EXPECT_TRUE(mixer.IsPlaying(1));
        EXPECT_EQ(mixer.Pan(1), 0);
    }
    EXPECT_EQ(heard[0], 27793u);
    EXPECT_EQ(heard[29], (204u << 7) + 11025u);
    EXPECT_EQ(heard[39], (86u << 7) + 11025u);
    EXPECT_EQ(heard[40], 27793u) << "the 41st step plays the first note again";
    EXPECT_EQ(m_sound.JingleStep(), 1u);
    for (int step = 0; step < 40; ++step) EXPECT_EQ(heard[step], (u32{kJingleSteps[step]} << 7) + 11025u);

    // Moves the step to 2 first, so the rewind has something to undo.
    m_sound.PlayJingleStep(0);
    m_sound.PlayJingleStep(1);
    EXPECT_EQ(m_sound.JingleStep(), 0u);
    m_sound.PlayJingleStep(0);
    EXPECT_EQ(mixer.Frequency(1), 27793u);

    // The note's frequency stays on slot 1 for its ordinary plays; other
    // slots keep theirs.
    m_sound.Play(1, 0);
    EXPECT_EQ(mixer.Frequency(1), 27793u);
    EXPECT_EQ(mixer.Frequency(4), u32{CMixer::kOutputRate});
    // Reloading the slot gives it the sample rate again.
    ASSERT_TRUE(m_sound.LoadSlot(1, 40));
    EXPECT_EQ(mixer.Frequency(1), 11025u);
}

TEST_F(SoundPlayerTest, JingleWithoutSlotOneDoesNothing) {
    Open();
    // The mixer is open but slot 1 is empty, so the call returns before it advances the step.
    m_sound.PlayJingleStep(0);
    EXPECT_EQ(m_sound.JingleStep(), 0u);
    EXPECT_EQ(Pull(4), std::vector<i16>(8, 0));
}

}  // namespace
