// Music through the real audio device path: SDL's disk driver writes what the
// device would play to a file, so a song from an archive on disk and a CD
// track file must both reach it as sound.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/data/data_file.h"
#include "engine/data/resource_rom.h"
#include "engine/host/headless_host.h"
#include "engine/host/sdl_audio.h"
#include "engine/platform/music_player.h"
#include "engine/platform/sound_player.h"
#include "engine/platform/synth.h"
#include "tests/support/rom_writer.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/song_writer.h"

namespace {

bool HasDriver(const char* name) {
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
        if (std::string(SDL_GetAudioDriver(i)) == name) return true;
    return false;
}

// The peak magnitude of the 16-bit samples in the file and how many exceed
// the threshold.
struct Loudness {
    int peak = 0;
    std::size_t loud = 0;
};

Loudness Measure(const std::filesystem::path& path, int threshold) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Loudness result;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const int v = static_cast<i16>(static_cast<u8>(bytes[i]) | (static_cast<u8>(bytes[i + 1]) << 8));
        result.peak = std::max(result.peak, std::abs(v));
        if (std::abs(v) > threshold) ++result.loud;
    }
    return result;
}

class MusicDiskAudio : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HasDriver("disk")) GTEST_SKIP() << "SDL has no disk audio driver";
        if (SDL_WasInit(SDL_INIT_AUDIO) != 0 && std::string(SDL_GetCurrentAudioDriver()) != "disk")
            GTEST_SKIP() << "SDL audio already runs on another driver in this process";
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIODELAY", "1", 1);
        CDataFile::SetSearchPaths(m_folder.Prefix().c_str(), nullptr, nullptr);
    }
    void TearDown() override {
        ::unsetenv("SDL_AUDIODRIVER");
        ::unsetenv("SDL_DISKAUDIOFILE");
        ::unsetenv("SDL_DISKAUDIODELAY");
        CResourceRom::Free();
        CDataFile::SetSearchPaths(nullptr, nullptr, nullptr);
    }

    // Opens the device onto a file of its own, plays the song on the port
    // and lets the device run until it has written a second of sound more.
    std::filesystem::path Play(const char* name, u32 port, u32 song) {
        const std::filesystem::path file = m_folder.Path() / name;
        ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        host::SdlAudio device;
        CSoundPlayer sound;
        EXPECT_TRUE(sound.Init(device)) << SDL_GetError();
        CMusicPlayer music;
        EXPECT_TRUE(music.Init(sound.DirectSound(), nullptr));
        EXPECT_TRUE(music.SelectPort(port));
        // The song starts once the port's SoundFont has loaded; the second
        // is counted from there.
        EXPECT_TRUE(music.PlaySong(0, song));
        std::error_code error;
        const std::uintmax_t start = std::filesystem::file_size(file, error);
        const std::uintmax_t second = 44100 * 4;
        for (int wait = 0; wait < 500; ++wait) {
            if (std::filesystem::file_size(file, error) >= start + second && !error) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        music.Shutdown();
        sound.Shutdown();
        return file;
    }

    ScratchFolder m_folder;
};

TEST_F(MusicDiskAudio, SongFromTheArchiveAndCdTrackAreHeard) {
    const std::string font = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!std::filesystem::exists(font)) GTEST_SKIP() << "no SoundFont " << font;
    const std::vector<std::string> savedFonts = SoundFontCandidates();
    SoundFontCandidates() = {font};

    MidiWriter song(96);
    song.Track().Tempo(0, 500000).Program(0, 0, 0).Note(0, 96, 0, 60, 127).Note(0, 96, 0, 67, 127).EndAt(192);
    // A second entry of bytes that pack well, so the archive packs smaller.
    ASSERT_TRUE(romfile::WriteResourceFile(m_folder.Path() / "RESOURCE.ROM",
                                           {EncodeSongEntry(song.Bytes()), romfile::PatternBytes(4000, 1)}));
    ASSERT_TRUE(CResourceRom::Load());
    std::filesystem::create_directories(m_folder.Path() / "CDDA");
    ASSERT_TRUE(WriteToneFile((m_folder.Path() / "CDDA" / "Track02.flac").string(), 44100, 22050, 2, 20000));
    auto& host = dynamic_cast<host::HeadlessHost&>(host::GetHost());
    host.m_pendingCdEnds.clear();

    const Loudness midi = Measure(Play("midi.raw", 0, 1), 1000);
    EXPECT_GT(midi.peak, 1000);
    EXPECT_GT(midi.loud, 1000u);

    const Loudness cd = Measure(Play("cd.raw", CMusicPlayer::kCdPort, 1), 19000);
    EXPECT_NEAR(cd.peak, 20000, 2);
    // Half a second of a 440 Hz tone at 20000 has thousands of samples near its peaks.
    EXPECT_GT(cd.loud, 2000u);
    // The device ran past the track's end, which was posted to the host.
    EXPECT_EQ(host.m_pendingCdEnds.size(), 1u);
    SoundFontCandidates() = savedFonts;
}

}  // namespace
