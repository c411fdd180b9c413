#pragma once
// The sample data set: every file the game reads, made from nothing but this
// code. Pictures are outlined shapes, tiles and gradients with their names and
// cell numbers; songs are short tunes of our own on General MIDI instruments;
// samples are synthesized tones, sweeps and noise. Everything is a function of
// the code alone, so two runs give the same bytes.
#include <map>
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "world/objects/type_id.h"

namespace sample_data {

// The files of the set by their path relative to the output folder ('/'
// separated, lower case), in path order.
using FileSet = std::map<std::string, std::vector<u8>>;

// An 8-bit picture, top row first.
struct Canvas {
    Canvas(int w, int h, u8 fill = 0)
        : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    void Put(int x, int y, u8 c) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[static_cast<size_t>(y) * width + x] = c;
    }
    u8 At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    void Fill(int x, int y, int w, int h, u8 c);
    void Frame(int x, int y, int w, int h, u8 c);
    // A filled shape inside the box with an outline of colour edge:
    // 0 square, 1 disc, 2 diamond, 3 triangle pointing left.
    void Shape(int x, int y, int w, int h, int shape, u8 body, u8 edge);
    // Text in the built-in 5x7 font (upper case, digits and a few signs), at
    // scale pixels a dot; the width it took.
    int Text(int x, int y, const std::string& text, u8 c, int scale = 1);

    int width;
    int height;
    std::vector<u8> pixels;
};

// Width of a text in the built-in font.
int TextWidth(const std::string& text, int scale = 1);

// Colours of the sample palette: 0 is the colour key, 1..176 sixteen hues in
// eleven shades (Hue(h, s), shade 10 the brightest), 180 black, 181..255 a
// grey ramp up to white. The screen leaves entry 255 black whatever the file
// says, so the white that shows is 254.
inline constexpr u8 kKey = 0;
inline constexpr u8 kBlack = 180;
inline constexpr u8 kWhite = 254;
u8 Hue(int hue, int shade);
u8 Grey(int level);  // 0..74

// The palette files (1 normal, 2 dark, 3 sepia) as BMP colour tables.
void AddPalettes(FileSet& files);
// Every picture of the string table.
void AddPictures(FileSet& files);
// The glyph sheet of the text screens (picture 180) and the maps that use it.
Canvas GlyphSheet();
std::vector<u8> TextScreenMap(int columns, int rows, int variant);

// Archive entries by id (1..89; missing ids stay empty).
using Entries = std::map<u16, std::vector<u8>>;
void AddSongs(Entries& entries);
void AddSamples(Entries& entries);
void AddScripts(Entries& entries);
// The frame of a stage script's field-clear wait, after its last wave.
u16 StageScriptLength(u16 script);
// The picture a stage script loads into slot 2 (its sprite sheet).
u32 StageSheet(u16 script);
// The enemy kinds and stage controllers a stage script spawns itself, in the
// order of their first rows (kinds their parents make are not among them).
std::vector<TypeId> StageScriptKinds(u16 script);
// The movie (77), the default snapshot (78), the text maps (79-82) and the
// ending pictures (83-89).
void AddSceneEntries(Entries& entries);

// A built-in demonstration as recorded: the entry's image, the character,
// the practice choice it plays (stage index, sub-option), the frames of the
// run and whether its end banner opened the name entry.
struct DemoRecording {
    u16 entry = 0;
    int character = 0;
    int stageIndex = 0;
    int subOption = 0;
    u32 frames = 0;
    bool nameEntry = false;
    std::vector<u8> image;
};
// Records the demonstrations (90-97) on every other entry and the set's
// palettes and pictures (files), each a practice run played in the game mode
// on the headless host. A run that does not end by itself fails loudly (a
// fixture failure).
std::vector<DemoRecording> RecordDemonstrations(const Entries& entries, const FileSet& files);
// The demonstrations of the set as built (recorded once a process).
const std::vector<DemoRecording>& SampleDemonstrations();
// The file movie "opmovie.kmv".
std::vector<u8> FileMovie();

// Every entry of the archive.
Entries BuildEntries();
// The whole set (made once a process: the other entries first, then the
// demonstrations recorded on them, then the archive).
FileSet BuildSampleSet();
// Writes the files under folder (made as needed); false with a message on
// standard error when a file cannot be written.
bool WriteSampleSet(const FileSet& files, const std::string& folder);
// Reads the set back from folder with the game's own readers: the archive
// and every entry, every picture, palette and the movie file, a dry run of
// every script to its end, and every demonstration played in the
// demonstration mode to its end. Each fault is printed; true when none.
bool CheckSampleSet(const std::string& folder);

}  // namespace sample_data
