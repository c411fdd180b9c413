#include "engine/platform/music_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/error_box.h"
#include "engine/data/resource_rom.h"
#include "engine/platform/mixer.h"
#include "engine/platform/synth.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/song_archive.h"
#include "tests/support/song_writer.h"

namespace {

constexpr const char* kSmallFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int kRate = 44100;

// A beat of 0.1 s (600 beats a minute) at 96 ticks to the quarter: beat b
// is tick 96 b and frame 4410 b.
constexpr u32 kFastTempo = 100000;
constexpr u32 Beat(u32 b) { return 96 * b; }

struct NoteOn {
    u64 frame;
    u8 key;
};

class MusicPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(kSmallFont)) GTEST_SKIP() << "no SoundFont " << kSmallFont;
        m_savedFonts = SoundFontCandidates();
        SoundFontCandidates() = {kSmallFont};
        m_savedSink = SetErrorSink([this](const std::string& text) { m_errors.push_back(text); });
    }
    void TearDown() override {
        m_music.Shutdown();
        CResourceRom::Free();
        if (!m_savedFonts.empty()) SoundFontCandidates() = m_savedFonts;
        SetErrorSink(m_savedSink);
    }

    // Init and port 0, recording the song's note-ons.
    void OpenPort() {
        ASSERT_TRUE(m_music.Init(&m_mixer, nullptr));
        ASSERT_EQ(m_music.PortCount(), 1u);
        ASSERT_TRUE(m_music.SelectPort(0));
        ASSERT_NE(m_music.MidiPort(), nullptr);
        Synth().SetEventSink([this](u64 frame, u8 status, u8 key, u8 velocity) {
            if ((status & 0xF0) == 0x90 && velocity != 0) m_notes.push_back({frame, key});
        });
    }
    CSynth& Synth() { return *m_music.MidiPort(); }

    int Pull(int frames) { return PullPeak(m_mixer, frames); }
    std::vector<u8> Keys() const {
        std::vector<u8> keys;
        for (const NoteOn& n : m_notes) keys.push_back(n.key);
        return keys;
    }

    CMixer m_mixer;
    CMusicPlayer m_music;
    std::vector<NoteOn> m_notes;
    std::vector<std::string> m_errors;
    std::vector<std::string> m_savedFonts;
    ErrorSink m_savedSink;
};

// Song 6 loops from beat 4 to beat 20 (3072 to 15360 in ticks of 768).
// Marks: key 60 at the loop start, 70 inside, 75 on the loop end itself, 80
// after it; the song ends at beat 24.
std::vector<u8> LoopingSong() {
    MidiWriter w(96);
    w.Track().Tempo(0, kFastTempo).Program(0, 0, 0);
    w.Note(Beat(4), 48, 0, 60)
        .Note(Beat(19), 48, 0, 70)
        .Note(Beat(20), 48, 0, 75)
        .Note(Beat(21), 48, 0, 80);
    w.EndAt(Beat(24));
    return w.Bytes();
}

TEST_F(MusicPlayerTest, LoopGoesOnFromItsStartAtItsEnd) {
    OpenPort();
    InstallArchiveEntries({{6, EncodeSongEntry(LoopingSong())}});
    ASSERT_TRUE(m_music.PlaySong(1, 6));
    Pull(static_cast<int>(kRate * 5.45));
    // 60 at 0.4 s, 70 at 1.9 s, back to beat 4 at 2.0 s, and so on; the
    // note on the loop end and the one after it never play.
    EXPECT_EQ(Keys(), (std::vector<u8>{60, 70, 60, 70, 60, 70, 60}));
    ASSERT_GE(m_notes.size(), 3u);
    EXPECT_EQ(m_notes[0].frame, 4u * 4410);
    EXPECT_EQ(m_notes[2].frame, 20u * 4410);
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(MusicPlayerTest, LoopEndBeyondTheSongIsTheSongsEnd) {
    OpenPort();
    // Song 1 loops from beat 20 to beat 424; this one ends at beat 40. A
    // beat lasts 0.05 s.
    MidiWriter w(96);
    w.Track().Tempo(0, 50000).Note(Beat(20), 48, 0, 60).Note(Beat(39), 48, 0, 70).EndAt(Beat(40));
    InstallArchiveEntries({{1, EncodeSongEntry(w.Bytes())}});
    ASSERT_TRUE(m_music.PlaySong(1, 1));
    Pull(static_cast<int>(kRate * 2.5));
    EXPECT_EQ(Keys(), (std::vector<u8>{60, 70, 60}));
    ASSERT_EQ(m_notes.size(), 3u);
    EXPECT_EQ(m_notes[2].frame, 2u * kRate);
    EXPECT_EQ(Synth().RepeatsLeft(), 999u);
}

TEST_F(MusicPlayerTest, WithoutLoopTheSongPlaysOnceToItsEnd) {
    OpenPort();
    InstallArchiveEntries({{6, EncodeSongEntry(LoopingSong())}});
    ASSERT_TRUE(m_music.PlaySong(0, 6));
    Pull(kRate * 4);
    EXPECT_EQ(Keys(), (std::vector<u8>{60, 70, 75, 80}));
    EXPECT_TRUE(Synth().Finished());
    EXPECT_EQ(Synth().Position(), 24u * 768);
}

TEST_F(MusicPlayerTest, SongWithoutLoopPointsRepeatsWhole) {
    OpenPort();
    MidiWriter w(96);
    w.Track().Tempo(0, kFastTempo).Note(0, 48, 0, 50).Note(Beat(2), 48, 0, 55).EndAt(Beat(4));
    InstallArchiveEntries({{3, EncodeSongEntry(w.Bytes())}});
    ASSERT_TRUE(m_music.PlaySong(1, 3));
    Pull(static_cast<int>(kRate * 1.25));
    EXPECT_EQ(Keys(), (std::vector<u8>{50, 55, 50, 55, 50, 55, 50}));
    EXPECT_EQ(m_notes[4].frame, 8u * 4410);
}

TEST_F(MusicPlayerTest, ThousandRepeatsThenTheEnd) {
    OpenPort();
    // Song 6 again, a beat lasting 250 microseconds, with controller marks
    // inside the loop and after it.
    MidiWriter w(96);
    w.Track().Tempo(0, 250).Control(Beat(5), 0, 10, 1).Control(Beat(22), 0, 10, 2).EndAt(Beat(24));
    InstallArchiveEntries({{6, EncodeSongEntry(w.Bytes())}});
    int inside = 0;
    int after = 0;
    ASSERT_TRUE(m_music.PlaySong(1, 6));
    Synth().SetEventSink([&](u64, u8 status, u8 control, u8 value) {
        if ((status & 0xF0) == 0xB0 && control == 10) ++(value == 1 ? inside : after);
    });
    int pulled = 0;
    while (!Synth().Finished() && pulled < kRate * 10) {
        Pull(4096);
        pulled += 4096;
    }
    EXPECT_TRUE(Synth().Finished());
    EXPECT_EQ(inside, 1001);
    EXPECT_EQ(after, 1);
}

TEST_F(MusicPlayerTest, HeardPositionCountsBeatsInTicksOf768) {
    OpenPort();
    // 120 beats a minute at 96 ticks to the quarter: a beat each half second.
    MidiWriter w(96);
    w.Track().Tempo(0, 500000).Note(0, 96, 0, 60).EndAt(Beat(16));
    InstallArchiveEntries({{5, EncodeSongEntry(w.Bytes())}});
    EXPECT_EQ(Synth().Position(), 0u);
    ASSERT_TRUE(m_music.PlaySong(1, 5));
    for (u32 beat = 0; beat < 5; ++beat) {
        Pull(kRate / 4);
        EXPECT_EQ(Synth().Position() / 768, beat);
        const u32 expected = 768 * (2 * beat + 1) / 2;
        EXPECT_NEAR(static_cast<double>(Synth().Position()), expected, 2.0);
        Pull(kRate / 4);
    }
    // The tempo set from outside: four times as fast until the next song.
    ASSERT_TRUE(m_music.SetTempo(480));
    const u32 before = Synth().Position();
    Pull(kRate / 2);
    EXPECT_NEAR(static_cast<double>(Synth().Position() - before), 4 * 768, 2.0);
    ASSERT_TRUE(m_music.PlaySong(1, 5));
    Pull(kRate / 2);
    EXPECT_NEAR(static_cast<double>(Synth().Position()), 768, 2.0);
    m_music.Stop();
    EXPECT_EQ(Synth().Position(), 0u);
    EXPECT_EQ(m_music.Position(), 0u);
}

TEST_F(MusicPlayerTest, PlayToEndLeavesTheLoop) {
    OpenPort();
    InstallArchiveEntries({{6, EncodeSongEntry(LoopingSong())}});
    ASSERT_TRUE(m_music.PlaySong(1, 6));
    Pull(kRate * 3);  // into the second pass
    m_music.PlayToEnd();
    Pull(kRate * 2);
    EXPECT_EQ(Keys(), (std::vector<u8>{60, 70, 60, 70, 75, 80}));
    EXPECT_TRUE(Synth().Finished());
}

TEST_F(MusicPlayerTest, SongsAreHeardAndMusicOffIsSilent) {
    OpenPort();
    MidiWriter w(96);
    w.Track().Tempo(0, 500000).Program(0, 0, 0).Note(0, 192, 0, 64, 120).EndAt(Beat(4));
    InstallArchiveEntries({{2, EncodeSongEntry(w.Bytes())}});
    ASSERT_TRUE(m_music.PlaySong(1, 2));
    EXPECT_GT(Pull(kRate / 2), 500);

    // Music off: the song stops, PlaySong succeeds and nothing plays.
    m_music.SetEnabled(0);
    EXPECT_TRUE(m_music.PlaySong(1, 2));
    Pull(kRate);  // the released note dies away
    m_notes.clear();
    EXPECT_EQ(Pull(kRate / 2), 0);
    EXPECT_TRUE(m_notes.empty());
    EXPECT_EQ(Synth().Position(), 0u);
    m_music.PlayToEnd();  // no song: nothing happens
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(MusicPlayerTest, AStoppedSongIsSilentAtOnce) {
    // The synthesizer adds no reverb or chorus: nothing rings on after the
    // last voice (a note of each of a few programs, some of which the
    // SoundFont sends to the effects).
    OpenPort();
    MidiWriter w(96);
    w.Track().Tempo(0, 500000);
    for (u8 channel = 0; channel < 8; ++channel)
        w.Track().Program(0, channel, static_cast<u8>(channel * 11)).Note(0, 960, channel, 60, 120);
    w.EndAt(Beat(12));
    InstallArchiveEntries({{2, EncodeSongEntry(w.Bytes())}});
    ASSERT_TRUE(m_music.PlaySong(1, 2));
    EXPECT_GT(Pull(kRate / 2), 500);
    m_music.Stop();
    Pull(kRate / 100);  // what the synthesizer had made already
    EXPECT_EQ(Pull(kRate / 10), 0);
}

TEST_F(MusicPlayerTest, MasterVolumeIsTheSynthesizersGain) {
    OpenPort();
    ASSERT_TRUE(m_music.SetMasterVolume(127));
    EXPECT_FLOAT_EQ(Synth().Gain(), CSynth::kFullGain);
    ASSERT_TRUE(m_music.SetMasterVolume(0));
    EXPECT_FLOAT_EQ(Synth().Gain(), 0.0f);
    MidiWriter w(96);
    w.Track().Tempo(0, 500000).Note(0, 192, 0, 64, 120).EndAt(Beat(4));
    InstallArchiveEntries({{2, EncodeSongEntry(w.Bytes())}});
    // Faded out, nothing is heard; a new song starts at full volume again.
    ASSERT_TRUE(m_music.PlaySong(0, 2));
    EXPECT_FLOAT_EQ(Synth().Gain(), CSynth::kFullGain);
    ASSERT_TRUE(m_music.SetMasterVolume(0));
    EXPECT_EQ(Pull(kRate / 2), 0);
    ASSERT_TRUE(m_music.SetMasterVolume(64));
    EXPECT_NEAR(Synth().Gain(), CSynth::kFullGain * 64 / 127, 1e-6);
}

TEST_F(MusicPlayerTest, SongsThatCannotPlayFail) {
    OpenPort();
    std::vector<u8> damaged = MidiWriter(96).Track().Note(0, 10, 0, 60).Bytes();
    damaged[9] = 2;  // format 2
    std::vector<u8> tooLong = {0x55, 0x00, 0x90, 0x01};
    InstallArchiveEntries({{1, EncodeSongEntry(damaged)}, {2, tooLong}, {4, {0x01}}});
    struct Case {
        u32 song;
        const char* error;  // null: fails without a message
    };
    const Case cases[] = {
        {0, nullptr},
        {19, nullptr},
        {255, nullptr},
        {2, nullptr},
        {4, nullptr},
        {7, nullptr},
        {1, "Could not Create Segment!"},
    };
    for (const Case& c : cases) {
        m_errors.clear();
        EXPECT_FALSE(m_music.PlaySong(1, c.song)) << c.song;
        if (c.error == nullptr)
            EXPECT_TRUE(m_errors.empty()) << c.song;
        else
            EXPECT_EQ(m_errors, std::vector<std::string>{c.error}) << c.song;
    }
    EXPECT_FALSE(Synth().HasSong());
}

TEST_F(MusicPlayerTest, PortsAndTheirNames) {
    char name[256];
    m_music.PortName(0, name);
    EXPECT_STREQ(name, "NotUsed");
    m_music.PortName(50, name);
    EXPECT_STREQ(name, "CD-DigitalAudio");
    // Before Init nothing plays and the MIDI operations fail.
    EXPECT_FALSE(m_music.PlaySong(1, 1));
    EXPECT_FALSE(m_music.SetMasterVolume(100));
    EXPECT_FALSE(m_music.SetTempo(100));
    EXPECT_FALSE(m_music.SelectPort(0));
    EXPECT_EQ(m_errors, std::vector<std::string>{"DirectMusic is not Initialized!"});
    m_errors.clear();

    ASSERT_TRUE(m_music.Init(&m_mixer, nullptr));
    ASSERT_EQ(m_music.PortCount(), 1u);
    m_music.PortName(0, name);
    EXPECT_NE(std::string(name).find("TimGM6mb"), std::string::npos) << name;
    m_music.PortName(1, name);
    EXPECT_STREQ(name, "NotUsed");
    // An index at or beyond the count fails without a message.
    for (u32 index : {1u, 2u, 49u, 51u}) EXPECT_FALSE(m_music.SelectPort(index)) << index;
    EXPECT_TRUE(m_errors.empty());
    EXPECT_EQ(m_music.MidiPort(), nullptr);
    EXPECT_TRUE(m_music.SelectPort(0));
    EXPECT_TRUE(m_music.SendShortMessage(0, 0x90, 60, 100));
    EXPECT_TRUE(m_music.SetChannelVolume(0, 90));
    EXPECT_GT(Pull(kRate / 4), 0);

    m_music.Shutdown();
    EXPECT_EQ(m_music.PortCount(), 0u);
    EXPECT_EQ(m_music.MidiPort(), nullptr);
    EXPECT_EQ(Pull(256), 0);
}

TEST_F(MusicPlayerTest, InitWithoutMixerOrSoundFont) {
    EXPECT_FALSE(m_music.Init(nullptr, nullptr));
    EXPECT_EQ(m_errors, std::vector<std::string>{"DirectSound is not Initialized!"});
    m_errors.clear();
    // No SoundFont installed: no port, port 0 fails quietly, songs do not play.
    SoundFontCandidates() = {"/nonexistent/font.sf2"};
    ASSERT_TRUE(m_music.Init(&m_mixer, nullptr));
    EXPECT_EQ(m_music.PortCount(), 0u);
    EXPECT_FALSE(m_music.SelectPort(0));
    InstallArchiveEntries({{6, EncodeSongEntry(LoopingSong())}});
    EXPECT_FALSE(m_music.PlaySong(1, 6));
    EXPECT_TRUE(m_errors.empty());
}

// Init starts loading port 0's SoundFont and SelectPort takes it as it is;
// the first song waits for it. A font that turns out unreadable is reported
// by that first use, which closes the port.
TEST_F(MusicPlayerTest, TheSoundFontLoadsWhileStartUpGoesOn) {
    InstallArchiveEntries({{6, EncodeSongEntry(LoopingSong())}});
    ASSERT_TRUE(m_music.Init(&m_mixer, nullptr));
    ASSERT_TRUE(m_music.SelectPort(0));
    ASSERT_NE(m_music.MidiPort(), nullptr);
    EXPECT_TRUE(m_music.PlaySong(1, 6));
    EXPECT_TRUE(Synth().IsOpen());
    EXPECT_FALSE(Synth().Loading());
    EXPECT_GT(Pull(kRate / 2), 0);
    EXPECT_TRUE(m_errors.empty());
    m_music.Shutdown();

    ScratchFolder folder;
    folder.Write("broken.sf2", std::string(4096, 'x'));
    SoundFontCandidates() = {folder.File("broken.sf2")};
    struct Case {
        const char* what;
        bool (*firstUse)(CMusicPlayer&);
    };
    const Case cases[] = {
        {"a song", [](CMusicPlayer& m) { return m.PlaySong(1, 6); }},
        {"a volume", [](CMusicPlayer& m) { return m.SetMasterVolume(100); }},
        {"a tempo", [](CMusicPlayer& m) { return m.SetTempo(120); }},
        {"a message", [](CMusicPlayer& m) { return m.SendShortMessage(0, 0x90, 60, 100); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_errors.clear();
        ASSERT_TRUE(m_music.Init(&m_mixer, nullptr));
        ASSERT_EQ(m_music.PortCount(), 1u);
        EXPECT_TRUE(m_music.SelectPort(0));
        EXPECT_TRUE(m_errors.empty()) << "start-up does not wait for the font";
        EXPECT_FALSE(c.firstUse(m_music));
        EXPECT_EQ(m_errors, std::vector<std::string>{"Could not Create MIDIPort!"});
        EXPECT_EQ(m_music.MidiPort(), nullptr);
        EXPECT_FALSE(m_music.PlaySong(1, 6));
        // Selected again, the port is opened on the spot.
        m_errors.clear();
        EXPECT_FALSE(m_music.SelectPort(0));
        EXPECT_EQ(m_errors, std::vector<std::string>{"Could not Create MIDIPort!"});
        m_music.Shutdown();
    }
}

}  // namespace
