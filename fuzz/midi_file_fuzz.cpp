// MIDI images: the check a song passes before it is played, and the reading
// of its events, which must all lie inside the image.
#include <vector>

#include "engine/data/song_decoder.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/song_writer.h"

std::vector<FuzzSeed> FuzzSeeds() {
    // The raw events carry their own lengths (3 bytes of text after FF 03, 3 bytes after F0),
    // which gives mutation a length to push past the image's end.
    return {
        {"two-tracks", MidiWriter()
                           .Track()
                           .Tempo(0, 400000)
                           .Raw(0, {0xFF, 0x03, 3, 'a', 'b', 'c'})
                           .Track()
                           .Program(0, 1, 30)
                           .Control(10, 1, 7, 100)
                           .Note(20, 100, 1, 60)
                           .Raw(50, {0xF0, 3, 0x7E, 0x7F, 0xF7})
                           .Bytes()},
        {"format-0",
         MidiWriter(480).Track().Note(0, 480, 9, 36).Note(480, 480, 9, 38).EndAt(2000).Bytes(0)}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const u32 length = static_cast<u32>(size);
    MidiFileInfo checked;
    const bool valid = CheckMidiData(data, length, &checked);
    MidiFileInfo info;
    std::vector<MidiFileEvent> events;
    const bool read = ReadMidiFile(data, length, &info, &events);
    // The check and the reader must agree on every image: a song that passes the one but fails the
    // other would stop here.
    FUZZ_CHECK(valid == read);
    if (!read) return 0;
    FUZZ_CHECK(info.trackCount == checked.trackCount && info.lengthTicks == checked.lengthTicks);
    u32 tick = 0;
    for (const MidiFileEvent& e : events) {
        // Events come back as one list over all tracks, so ticks may repeat but must not go
        // backwards.
        FUZZ_CHECK(e.tick >= tick);
        tick = e.tick;
        // The offset is tested first so that the subtraction cannot wrap. In an image of 100
        // bytes, offset 90 with length 10 passes and length 11 fails.
        FUZZ_CHECK(e.offset <= length && e.length <= length - e.offset);
    }
    return 0;
}
