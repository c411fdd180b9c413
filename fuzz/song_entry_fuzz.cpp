// Song entries of the archive: decoded as the music player decodes them, and
// a decoded song checked and read as a MIDI file.
#include <vector>

#include "engine/data/song_decoder.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/song_writer.h"

std::vector<FuzzSeed> FuzzSeeds() {
    const std::vector<u8> song = MidiWriter()
                                     .Track()
                                     .Tempo(0, 500000)
                                     .Program(0, 0, 5)
                                     .Note(0, 768, 0, 60)
                                     .Note(768, 384, 0, 64)
                                     .Bytes();
    return {{"song", EncodeSongEntry(song)},
            {"bytes", EncodeSongEntry({0, 1, 2, 3, 4, 5, 0xFF, 0x80, 0x7F})},
            {"empty", EncodeSongEntry({})}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<u8> song;
    if (!DecodeSongEntry(data, static_cast<u32>(size), song)) return 0;
    FUZZ_CHECK(song.size() < kSongBufferSize);
    MidiFileInfo info;
    std::vector<MidiFileEvent> events;
    if (CheckMidiData(song.data(), static_cast<u32>(song.size()), &info))
        FUZZ_CHECK(ReadMidiFile(song.data(), static_cast<u32>(song.size()), &info, &events));
    return 0;
}
