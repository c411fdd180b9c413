#include "engine/platform/song_clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/data/resource_rom.h"
#include "engine/platform/music_player.h"
#include "tests/support/song_archive.h"
#include "tests/support/song_writer.h"

namespace {

// At 96 ticks to the quarter and 120 beats a minute a beat lasts 30 logic frames.
constexpr u32 kBeat = 768;
constexpr u32 Ticks96(u32 beats) { return 96 * beats; }

std::vector<u8> SteadySong(u32 beats, u32 tempo = 500000) {
    MidiWriter w(96);
    w.Track().Tempo(0, tempo).Note(0, 96, 0, 60).EndAt(Ticks96(beats));
    return w.Bytes();
}

void Advance(CSongClock& clock, int frames) {
    for (int i = 0; i < frames; ++i) clock.Advance();
}

TEST(SongClockTest, CountsLogicFramesThroughTheTempoMap) {
    CSongClock clock;
    EXPECT_EQ(clock.Position(), 0u);
    clock.Advance();
    EXPECT_EQ(clock.Frames(), 0u);  // no song: nothing moves

    // Two beats at 120 a minute, then twice as fast.
    MidiWriter w(96);
    w.Track().Tempo(0, 500000).Tempo(Ticks96(2), 250000).Note(0, 96, 0, 60).EndAt(Ticks96(10));
    const std::vector<u8> song = w.Bytes();
    clock.Start(5, song.data(), static_cast<u32>(song.size()), 0, 0, 0);
    struct Case {
        int frame;
        u32 position;
    };
    // 96 ticks in 30 frames do not divide evenly: 3.2 ticks a frame, 8 ticks
    // of 768 to one of 96.
    const Case cases[] = {{1, 24},         {5, 128},        {15, 384},
                          {30, kBeat},     {60, 2 * kBeat}, {61, 2 * kBeat + 48},
                          {75, 3 * kBeat}, {165, 9 * kBeat}};
    int done = 0;
    for (const Case& c : cases) {
        Advance(clock, c.frame - done);
        done = c.frame;
        EXPECT_EQ(clock.Position(), c.position) << "frame " << c.frame;
    }
    // The end: ten beats, then the song stays at its length.
    Advance(clock, 15);
    EXPECT_TRUE(clock.Finished());
    EXPECT_EQ(clock.Position(), 10 * kBeat);
    Advance(clock, 100);
    EXPECT_EQ(clock.Position(), 10 * kBeat);
    EXPECT_EQ(clock.Frames(), 280u);
}

TEST(SongClockTest, LoopsRepeatThenRunOnAndCanBeLeft) {
    const std::vector<u8> song = SteadySong(12);
    // Loop from beat 4 to beat 8, twice.
    CSongClock clock;
    clock.Start(6, song.data(), static_cast<u32>(song.size()), 4 * kBeat, 8 * kBeat, 2);
    Advance(clock, 239);
    EXPECT_LT(clock.Position(), 8 * kBeat);
    clock.Advance();  // frame 240: the loop end, back to its start
    EXPECT_EQ(clock.Position(), 4 * kBeat);
    EXPECT_EQ(clock.RepeatsLeft(), 1u);
    Advance(clock, 120);
    EXPECT_EQ(clock.Position(), 4 * kBeat);
    EXPECT_EQ(clock.RepeatsLeft(), 0u);
    Advance(clock, 120);
    EXPECT_EQ(clock.Position(), 8 * kBeat);  // no repeats left: on past the end
    Advance(clock, 120);
    EXPECT_EQ(clock.Position(), 12 * kBeat);
    EXPECT_TRUE(clock.Finished());

    // Leaving the loop inside its first pass.
    clock.Start(6, song.data(), static_cast<u32>(song.size()), 4 * kBeat, 8 * kBeat, 1000);
    Advance(clock, 150);
    clock.LeaveLoop();
    Advance(clock, 120);
    EXPECT_EQ(clock.Position(), 9 * kBeat);
}

TEST(SongClockTest, TheLoopStartGetsItsOwnTempoBack) {
    // 120 a minute up to beat 6, then 240: the loop 4..8 starts each pass slow.
    MidiWriter w(96);
    w.Track().Tempo(0, 500000).Tempo(Ticks96(6), 250000).Note(0, 96, 0, 60).EndAt(Ticks96(12));
    const std::vector<u8> song = w.Bytes();
    CSongClock clock;
    clock.Start(6, song.data(), static_cast<u32>(song.size()), 4 * kBeat, 8 * kBeat, 5);
    Advance(clock, 180 + 30);  // beat 8 after 6 slow and 2 fast beats
    EXPECT_EQ(clock.Position(), 4 * kBeat);
    Advance(clock, 30);
    EXPECT_EQ(clock.Position(), 5 * kBeat);  // slow again
    EXPECT_EQ(clock.Tempo(), 500000u);
}

TEST(SongClockTest, TempoFromOutsideHoldsUntilTheNextSong) {
    const std::vector<u8> song = SteadySong(64);
    CSongClock clock;
    clock.SetTempo(240);  // no song: nothing to change
    clock.Start(5, song.data(), static_cast<u32>(song.size()), 0, 0, 0);
    EXPECT_EQ(clock.TempoOverride(), 0u);
    Advance(clock, 30);
    clock.SetTempo(480);
    Advance(clock, 30);
    EXPECT_EQ(clock.Position(), 5 * kBeat);
    clock.Start(5, song.data(), static_cast<u32>(song.size()), 0, 0, 0);
    Advance(clock, 30);
    EXPECT_EQ(clock.Position(), kBeat);
}

TEST(SongClockTest, ASongThatDoesNotReadCountsAtTheDefaultTempo) {
    const u8 damaged[] = {'M', 'T', 'h', 'd', 0, 0};
    CSongClock clock;
    clock.Start(3, damaged, sizeof damaged, 0, 0, 1000);
    Advance(clock, 3000);
    EXPECT_EQ(clock.Position(), 100 * kBeat);
    EXPECT_FALSE(clock.Finished());
    clock.Stop();
    EXPECT_EQ(clock.Position(), 0u);
    EXPECT_EQ(clock.Song(), 0u);
}

// The player's position is the clock's: the same without a port, with music
// off, and after the music switch has silenced the song.
TEST(SongClockTest, MusicPlayerPositionIsTheLogicPositionOnEveryHost) {
    InstallArchiveEntries({{5, EncodeSongEntry(SteadySong(64))}});
    struct Case {
        const char* name;
        u8 enabled;
        bool silence;
    };
    const Case cases[] = {{"no port", 1, false}, {"music off", 0, false}, {"silenced", 1, true}};
    for (const Case& c : cases) {
        CMusicPlayer music;
        music.SetEnabled(c.enabled);
        EXPECT_EQ(music.Position(), 0u) << c.name;
        music.PlaySong(1, 5);
        for (int i = 0; i < 45; ++i) music.AdvanceLogicFrame();
        if (c.silence) music.Silence();
        for (int i = 0; i < 45; ++i) music.AdvanceLogicFrame();
        EXPECT_EQ(music.Position(), 3 * kBeat) << c.name;
        music.SetTempo(240);
        for (int i = 0; i < 30; ++i) music.AdvanceLogicFrame();
        EXPECT_EQ(music.Position(), 5 * kBeat) << c.name;
        music.Stop();
        EXPECT_EQ(music.Position(), 0u) << c.name;
    }
    CResourceRom::Free();
}

TEST(SongClockTest, PlayToEndLeavesTheLoopOfTheLogicPosition) {
    // Song 6 loops from 3072 to 15360 (beats 4 to 20).
    InstallArchiveEntries({{6, EncodeSongEntry(SteadySong(24))}});
    CMusicPlayer music;
    music.PlaySong(1, 6);
    for (int i = 0; i < 600; ++i) music.AdvanceLogicFrame();  // beat 20: back to 4
    EXPECT_EQ(music.Position(), 4 * kBeat);
    music.PlayToEnd();
    for (int i = 0; i < 600; ++i) music.AdvanceLogicFrame();
    EXPECT_EQ(music.Position(), 24 * kBeat);
    EXPECT_TRUE(music.Clock().Finished());
    music.PlaySong(1, 19);  // no such song
    EXPECT_EQ(music.Position(), 0u);
    CResourceRom::Free();
}

}  // namespace
