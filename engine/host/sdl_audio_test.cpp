/*
 * Plays a constant sample through the sound player, the mixer and SdlAudio into a raw file, then
 * reads the file back and checks both channels. The environment has to be set before Init, and the
 * device closed before the file is read.
 */
#include "engine/host/sdl_audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/platform/mixer.h"
#include "engine/platform/sound_player.h"

namespace {

// Lists the drivers built into SDL, which works before the audio subsystem starts.
bool HasDriver(const char* name) {
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
        if (std::string(SDL_GetAudioDriver(i)) == name) return true;
    return false;
}

// Joins byte pairs low byte first, so 0xE0 0x2E gives 0x2EE0 = 12000. An odd last byte is dropped,
// and a file that cannot be opened gives an empty vector.
std::vector<i16> ReadSamples(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<i16> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<i16>(static_cast<u8>(bytes[2 * i]) | (static_cast<u8>(bytes[2 * i + 1]) << 8));
    return samples;
}

// SDL's disk driver writes the device's output to a file: a sample played
// through the sound player must reach it, panned to the right.
TEST(SdlAudio, PlayedSampleReachesTheDiskDevice) {
    if (!HasDriver("disk")) GTEST_SKIP() << "SDL has no disk audio driver";
    // SDL picks its driver when the subsystem starts, so the variables set below would come too
    // late.
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0 && std::string(SDL_GetCurrentAudioDriver()) != "disk")
        GTEST_SKIP() << "SDL audio already runs on another driver in this process";
    // The process id keeps test runs in parallel off each other's file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("kolvaren-audio-" + std::to_string(::getpid()) + ".raw");
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "1", 1);

    host::SdlAudio device;
    CSoundPlayer sound;
    ASSERT_TRUE(sound.Init(device)) << SDL_GetError();
    EXPECT_TRUE(device.IsOpen());
    CMixer& mixer = *sound.DirectSound();
    ASSERT_TRUE(mixer.CreateBuffer(5, std::vector<i16>(4000, 12000)));
    sound.Play(5, 10000);
    // Waits at most about a second (200 steps of 5 ms) and stops early once the sample has ended.
    for (int wait = 0; wait < 200 && mixer.IsPlaying(5); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(mixer.IsPlaying(5));
    // Shutdown closes the device, which ends the writing to the file before it is read.
    sound.Shutdown();
    EXPECT_FALSE(device.IsOpen());
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    ::unsetenv("SDL_DISKAUDIODELAY");

    const std::vector<i16> samples = ReadSamples(file);
    std::filesystem::remove(file);
    // 4000 samples become 4 times as many frames (11025 to 44100 Hz) of 2 values each: 32000
    // values.
    ASSERT_GE(samples.size(), 2u * 4 * 4000) << "the sample did not reach the file";
    std::size_t rightOnly = 0;
    // Left and right alternate, so i is a left value and i + 1 its right one. Silence before and
    // after the sample passes the left check and is not counted on the right.
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
        EXPECT_EQ(samples[i], 0) << "left channel at frame " << i / 2;
        if (samples[i + 1] == 12000) ++rightOnly;
    }
    // 4000 samples at 11025 Hz make about 16000 frames at 44100 Hz.
    EXPECT_GE(rightOnly, 15990u);
}

}  // namespace
