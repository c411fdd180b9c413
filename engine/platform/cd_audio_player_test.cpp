#include "engine/platform/cd_audio_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/error_box.h"
#include "engine/data/data_file.h"
#include "engine/host/headless_host.h"
#include "engine/platform/mixer.h"
#include "engine/platform/music_player.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/song_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;

// Tracks live in "CDDA" with names in mixed case; each track's tone has an
// amplitude of its own so the one heard can be told apart.
class CdAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_savedSink = SetErrorSink([this](const std::string& text) { m_errors.push_back(text); });
        Host().m_pendingCdEnds.clear();
        ASSERT_TRUE(m_music.Init(&m_mixer, nullptr));
    }
    void TearDown() override {
        m_music.Shutdown();
        SetErrorSink(m_savedSink);
    }
    static host::HeadlessHost& Host() { return dynamic_cast<host::HeadlessHost&>(host::GetHost()); }

    // Track n: 4000 frames at 22050 Hz (8000 frames at the mixer's rate).
    void AddTrack(const std::string& name, int amplitude, int rate = 22050, int frames = 4000,
                  int channels = 2) {
        fs::create_directories(m_folder.Path() / "CDDA");
        ASSERT_TRUE(WriteToneFile((m_folder.Path() / "CDDA" / name).string(), rate, frames,
                                  channels, amplitude));
    }
    void AddStandardTracks() {
        for (int track = 2; track <= 10; ++track) {
            char name[32];
            std::snprintf(name, sizeof name, "Track%02d.WAV", track);
            AddTrack(name, 1000 * track);
        }
    }
    int Pull(int frames) { return PullPeak(m_mixer, frames); }
    // Delivers the host's pending CD ends as the frame's event pump would.
    void DeliverEnds() {
        const std::vector<u32> ends = std::exchange(Host().m_pendingCdEnds, {});
        for (u32 token : ends) m_music.OnCdNotify(token);
    }

    ScratchFolder m_folder{ScratchFolder::kOnlySearchFolder};
    CMixer m_mixer;
    CMusicPlayer m_music;
    std::vector<std::string> m_errors;
    ErrorSink m_savedSink;
};

TEST_F(CdAudioTest, OpeningNeedsATrackFolder) {
    EXPECT_FALSE(m_music.SelectPort(CMusicPlayer::kCdPort));
    EXPECT_EQ(m_music.SelectedPort(), CMusicPlayer::kCdPort);
    ASSERT_EQ(m_errors.size(), 1u);
    m_errors.clear();
    // Playing opens the device first, which fails again.
    EXPECT_FALSE(m_music.PlaySong(1, 1));
    EXPECT_EQ(m_errors.size(), 1u);

    AddStandardTracks();
    EXPECT_TRUE(m_music.SelectPort(CMusicPlayer::kCdPort));
    EXPECT_TRUE(m_music.CdPlayer().IsOpen());
    // Volume and tempo mean nothing to CD audio, and succeed.
    EXPECT_TRUE(m_music.SetMasterVolume(10));
    EXPECT_TRUE(m_music.SetTempo(60));
    EXPECT_EQ(m_music.Position(), 0u);
}

TEST_F(CdAudioTest, TrackMapTakesTheListsLowBytes) {
    AddStandardTracks();
    ASSERT_TRUE(m_music.SelectPort(CMusicPlayer::kCdPort));
    CCdAudioPlayer& cd = m_music.CdPlayer();
    for (u32 i = 0; i < 16; ++i) EXPECT_EQ(cd.TrackOf(i), i + 2) << i;
    EXPECT_EQ(cd.TrackOf(16), 0);
    // CDLIST03=9, and an entry whose high byte is set; zeros keep the map.
    u16 list[17] = {};
    list[2] = 9;
    list[5] = 0x0104;
    m_music.SetCdTrackList(list);
    EXPECT_EQ(cd.TrackOf(2), 9);
    EXPECT_EQ(cd.TrackOf(5), 4);
    EXPECT_EQ(cd.TrackOf(0), 2);
    EXPECT_EQ(cd.TrackOf(16), 0);

    ASSERT_TRUE(m_music.PlaySong(0, 3));
    EXPECT_NEAR(Pull(2000), 9000, 2);  // track 9: a tone of 9000
    ASSERT_TRUE(m_music.PlaySong(0, 6));
    EXPECT_NEAR(Pull(2000), 4000, 2);
}

TEST_F(CdAudioTest, SongsWithoutTracks) {
    AddStandardTracks();
    ASSERT_TRUE(m_music.SelectPort(CMusicPlayer::kCdPort));
    // Song 17 has no track unless the map gets one: the device's error, and
    // the device is closed.
    EXPECT_FALSE(m_music.PlaySong(1, 17));
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_NE(m_errors[0].find("track 0"), std::string::npos) << m_errors[0];
    EXPECT_FALSE(m_music.CdPlayer().IsOpen());
    // Song 18 (and beyond) has no entry in the map at all: false, no message.
    m_errors.clear();
    EXPECT_FALSE(m_music.PlaySong(1, 18));
    EXPECT_FALSE(m_music.PlaySong(1, 0));
    EXPECT_TRUE(m_errors.empty());
    // A mapped track without a file.
    u16 list[17] = {};
    list[16] = 30;
    m_music.SetCdTrackList(list);
    EXPECT_FALSE(m_music.PlaySong(1, 17));
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_NE(m_errors[0].find("track 30"), std::string::npos) << m_errors[0];
    // Once it exists, the device opens again to play it.
    AddTrack("track30.wav", 5000);
    EXPECT_TRUE(m_music.PlaySong(1, 17));
    EXPECT_GT(Pull(1000), 4000);
}

TEST_F(CdAudioTest, TheEndOfATrackRestartsALoopAndStopsOtherwise) {
    AddStandardTracks();
    ASSERT_TRUE(m_music.SelectPort(CMusicPlayer::kCdPort));
    CCdAudioPlayer& cd = m_music.CdPlayer();

    ASSERT_TRUE(m_music.PlaySong(1, 1));
    EXPECT_EQ(Pull(7990), 2000);
    EXPECT_TRUE(Host().m_pendingCdEnds.empty());
    Pull(100);
    ASSERT_EQ(Host().m_pendingCdEnds.size(), 1u);
    EXPECT_EQ(Pull(1000), 0);  // silent until the end is handled
    DeliverEnds();
    EXPECT_TRUE(cd.IsPlaying());
    EXPECT_EQ(Pull(4000), 2000);  // the track again from its start

    ASSERT_TRUE(m_music.PlaySong(0, 2));
    Pull(9000);
    ASSERT_EQ(Host().m_pendingCdEnds.size(), 1u);
    DeliverEnds();
    EXPECT_FALSE(cd.IsPlaying());
    EXPECT_EQ(Pull(9000), 0);
    EXPECT_TRUE(Host().m_pendingCdEnds.empty());
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(CdAudioTest, StaleEndsAreDropped) {
    AddStandardTracks();
    ASSERT_TRUE(m_music.SelectPort(CMusicPlayer::kCdPort));
    CCdAudioPlayer& cd = m_music.CdPlayer();
    ASSERT_TRUE(m_music.PlaySong(0, 1));
    Pull(9000);
    ASSERT_EQ(Host().m_pendingCdEnds.size(), 1u);
    // A new song starts before the end of the old one is handled.
    ASSERT_TRUE(m_music.PlaySong(0, 2));
    DeliverEnds();
    EXPECT_TRUE(cd.IsPlaying());
    EXPECT_EQ(cd.Song(), 1);
    EXPECT_EQ(Pull(1000), 3000);
    // A stop before the end is handled: the end changes nothing either.
    Pull(8000);
    ASSERT_EQ(Host().m_pendingCdEnds.size(), 1u);
    ASSERT_TRUE(m_music.PlaySong(1, 4));
    m_music.Stop();
    DeliverEnds();
    EXPECT_FALSE(cd.IsPlaying());
    EXPECT_EQ(Pull(1000), 0);
}

TEST_F(CdAudioTest, MusicOffPlaysNothing) {
    AddStandardTracks();
    ASSERT_TRUE(m_music.SelectPort(CMusicPlayer::kCdPort));
    m_music.SetEnabled(0);
    EXPECT_TRUE(m_music.PlaySong(1, 1));
    EXPECT_FALSE(m_music.CdPlayer().IsPlaying());
    EXPECT_EQ(Pull(2000), 0);
    m_music.SetEnabled(1);
    EXPECT_TRUE(m_music.PlaySong(1, 1));
    EXPECT_EQ(Pull(2000), 2000);
    // Music switched off stops the song on the next play.
    m_music.SetEnabled(0);
    EXPECT_TRUE(m_music.PlaySong(1, 2));
    EXPECT_EQ(Pull(2000), 0);
}

TEST_F(CdAudioTest, TrackFilesOfEveryKind) {
    // FLAC before Ogg before WAV in one folder; mono and other rates are
    // turned into stereo at the mixer's rate.
    AddTrack("TRACK02.FLAC", 7000, 44100, 8000, 1);
    AddTrack("track02.wav", 1000);
    AddTrack("Track03.ogg", 9000, 48000, 4800);
    ASSERT_TRUE(m_music.SelectPort(CMusicPlayer::kCdPort));
    ASSERT_TRUE(m_music.PlaySong(0, 1));
    EXPECT_NEAR(Pull(7990), 7000, 2);
    Pull(20);
    EXPECT_EQ(Host().m_pendingCdEnds.size(), 1u);
    ASSERT_TRUE(m_music.PlaySong(0, 2));
    // 0.1 s at 48000 Hz lasts 4410 frames here.
    EXPECT_NEAR(Pull(4400), 9000, 900);
    EXPECT_TRUE(Host().m_pendingCdEnds.size() == 1u);
    Pull(20);
    EXPECT_EQ(Host().m_pendingCdEnds.size(), 2u);
}

}  // namespace
