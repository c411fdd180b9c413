// The palettes and every picture of the string table, drawn in code: sheets
// of numbered cells, particle cells by size class, backgrounds of tiles and
// gradients with their names, and the glyph sheets of the text screens.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/platform/picture_paths.h"
#include "engine/platform/screen.h"
#include "flow/tasks/front_end_text.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/kgd_writer.h"
#include "tools/sample_data/sample_data.h"
#include "world/emitters/particle_emitter.h"

namespace sample_data {
namespace {

BmpColor HueColour(int hue, int shade) {
    // Six sectors of the colour wheel, sixteen hues round it, integer only.
    const int value = 40 + shade * 21;
    const int low = value * (10 - std::min(shade, 8)) / 14;
    const int pos = hue * 96 / 16;  // 0..95, sixteen to a sector
    const int sector = pos / 16, f = pos % 16;
    const int up = low + (value - low) * f / 16, down = value - (value - low) * f / 16;
    int r = value, g = low, b = low;
    switch (sector) {
        case 0:
            r = value, g = up, b = low;
            break;
        case 1:
            r = down, g = value, b = low;
            break;
        case 2:
            r = low, g = value, b = up;
            break;
        case 3:
            r = low, g = down, b = value;
            break;
        case 4:
            r = up, g = low, b = value;
            break;
        default:
            r = value, g = low, b = down;
            break;
    }
    return BmpColor{static_cast<u8>(r), static_cast<u8>(g), static_cast<u8>(b)};
}

std::vector<BmpColor> Palette(int variant) {
    std::vector<BmpColor> colours(256);
    for (int h = 0; h < 16; ++h)
        for (int s = 0; s < 11; ++s) colours[Hue(h, s)] = HueColour(h, s);
    colours[177] = {32, 32, 64};
    colours[178] = {64, 64, 128};
    colours[179] = {128, 128, 192};
    colours[kBlack] = {0, 0, 0};
    for (int level = 0; level <= 74; ++level) {
        const u8 v = static_cast<u8>(level * 255 / 74);
        colours[Grey(level)] = {v, v, v};
    }
    for (BmpColor& c : colours) {
        if (variant == 2) {  // dark
            c = {static_cast<u8>(c.red / 3), static_cast<u8>(c.green / 3),
                 static_cast<u8>(c.blue / 3)};
        } else if (variant == 3) {  // sepia
            const int y = (c.red * 77 + c.green * 150 + c.blue * 29) >> 8;
            c = {static_cast<u8>(std::min(255, y + 40)), static_cast<u8>(std::min(255, y + 16)),
                 static_cast<u8>(y * 3 / 4)};
        }
    }
    return colours;
}

std::string Lower(std::string s) {
    for (char& c : s) {
        if (c == '\\') c = '/';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// The file's name without folder and extension, upper case.
std::string Stem(const std::string& path) {
    std::string s = path.substr(path.find_last_of("\\/") + 1);
    s = s.substr(0, s.find('.'));
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::vector<u8> Kgd(const Canvas& c) { return MakeKgd(c.width, c.height, c.pixels); }

// Square cells of the given side, numbered left to right, top to bottom;
// each an outlined shape in its own colour on the colour key, with its number.
Canvas CellSheet(int width, int height, int side, int hueShift) {
    Canvas c(width, height, kKey);
    const int columns = width / side;
    for (int y = 0; y + side <= height; y += side)
        for (int x = 0; x + side <= width; x += side) {
            const int cell = (y / side) * columns + x / side;
            const int hue = (cell + hueShift) % 16;
            c.Shape(x + 1, y + 1, side - 2, side - 2, cell % 4, Hue(hue, 5), Hue(hue, 10));
            const std::string number = std::to_string(cell);
            c.Text(x + side / 2 - TextWidth(number) / 2 + 1, y + side / 2 - 4, number, kWhite);
        }
    return c;
}

// A background: a vertical gradient under a checker of tiles, the name and a
// caption in the middle.
Canvas Backdrop(int width, int height, int hue, const std::string& name,
                const std::string& caption) {
    Canvas c(width, height, kBlack);
    for (int y = 0; y < height; ++y) {
        const int shade = y * 8 / std::max(1, height);
        for (int x = 0; x < width; ++x) {
            const bool tile = ((x / 40) + (y / 40)) % 2 == 0;
            c.Put(x, y, Hue((hue + (tile ? 0 : 1)) % 16, tile ? shade : std::max(0, shade - 1)));
        }
    }
    c.Frame(0, 0, width, height, kWhite);
    const int scale = width >= 400 ? 4 : 2;
    c.Text((width - TextWidth(name, scale)) / 2, height / 2 - 8 * scale, name, kWhite, scale);
    if (!caption.empty())
        c.Text((width - TextWidth(caption, 2)) / 2, height / 2 + 4 * scale, caption, Grey(60), 2);
    return c;
}

// The cells of particle size class k: four kinds stacked, each a disc of the
// class's size, and beside them a backdrop of tiles.
Canvas ParticleLayer(int sizeClass, int hue, const std::string& name) {
    const int size = kSizeClasses[sizeClass];
    Canvas c = Backdrop(640, std::max(480, 4 * size), hue, name, "PARTICLES");
    for (int kind = 0; kind < 4; ++kind) {
        c.Fill(0, kind * size, size, size, kKey);
        c.Shape(0, kind * size, size, size, kind == 3 ? 2 : 1, Hue((hue + 4 * kind) % 16, 8),
                kWhite);
    }
    return c;
}

// The 24 x 24 font of the menus and the name entry: cell c at
// (24 (c >> 3), 24 (c & 7)) shows character 0x20 + c % 64 (capitals, digits
// and signs), on a colour that changes every 64 cells.
Canvas FontSheet() {
    Canvas c(768, 192, kKey);
    for (int cell = 0; cell < 256; ++cell) {
        const int x = 24 * (cell >> 3), y = 24 * (cell & 7);
        const std::string ch(1, static_cast<char>(0x20 + cell % 64));
        c.Text(x + 4, y + 2, ch, Hue((cell / 64) * 4 + 2, 10), 3);
    }
    // The cells the front end's texts name hold the letters they stand for.
    for (const front_end_text::FontWord& word : front_end_text::kFontWords) {
        for (int i = 0; word.text[i] != '\0'; ++i) {
            const int cell = word.firstCell + 8 * i;
            const int x = 24 * (cell >> 3), y = 24 * (cell & 7);
            c.Fill(x, y, 24, 24, kKey);
            c.Text(x + 4, y + 2, std::string(1, word.text[i]), kWhite, 3);
        }
    }
    // The name entry's empty cell is blank (the default name is ten of it);
    // its end cell says so.
    using front_end_text::kEmptyCell, front_end_text::kEndCell;
    c.Fill(24 * (kEmptyCell >> 3), 24 * (kEmptyCell & 7), 24, 24, kKey);
    c.Fill(24 * (kEndCell >> 3), 24 * (kEndCell & 7), 24, 24, kKey);
    c.Text(24 * (kEndCell >> 3) + 3, 24 * (kEndCell & 7) + 8, "END", kWhite);
    return c;
}

struct Caption {
    u32 id;
    const char* text;
};
constexpr Caption kCaptions[] = {
    {9, "SAMPLE DATA"}, {10, "START  PRACTICE  RECORDS  OPTIONS"},
    {11, "OPTIONS"},    {12, "HELP"},
    {13, "SELECT"},     {43, "PRACTICE"},
    {160, "ENDING"},    {161, "ENDING"},
    {162, "ENDING"},    {163, "ENDING"},
    {192, "KOLVAREN"},  {193, "GENERATED SAMPLE SET"},
    {228, "EXTRA END"}, {229, "EXTRA END"},
};

// Pictures that are backgrounds (the rest of the sheets have numbered cells),
// with their sizes where a slot made in advance holds them.
struct Backround {
    u32 first, last;
    int width, height;
};
constexpr Backround kBackdrops[] = {
    {9, 12, 640, 480},    {13, 13, 640, 720},   {16, 16, 640, 480},
    {43, 43, 640, 480},   {160, 163, 640, 480}, {192, 192, 640, 480},
    {193, 193, 480, 180}, {196, 219, 240, 240}, {228, 229, 640, 480},
};

// The pieces of pictures that show a word: where the game cuts a banner, a
// question, a menu item, a caption, a digit or a unit glyph from a picture,
// the rectangle (right and bottom exclusive, as the game cuts it) shows its
// word, as large as it fits, centred. An empty word leaves the piece clear.
enum class Ground : u8 {
    kKey,    // letters on the colour key: the piece lies over the scene
    kPanel,  // white letters on a dark framed panel
    kLit,    // a chosen answer: white on a bright panel
    kUnlit,  // an answer not chosen: grey on a dark panel
};
struct WordPiece {
    u32 picture;
    i16 left, top, right, bottom;
    Ground ground;
    const char* word;
    u8 colour;           // of the letters on the key (0: white)
    u8 maxScale = 0;     // the largest scale of the letters (0: as large as fits)
    bool typed = false;  // the word starts at the left (a line typed out)
    bool tight = false;  // no margin: the letters may come to a pixel of the edge
};

constexpr u8 kGold = 1 + 2 * 11 + 10;  // Hue(2, 10)
// A trial target's word while the target appears, faint to bright: Grey(15),
// Grey(30), Grey(45), Grey(60).
constexpr u8 kFaint = 181 + 15, kDim = 181 + 30, kMid = 181 + 45, kBright = 181 + 60;

// clang-format off
constexpr WordPiece kWordPieces[] = {
    // The name entry's label, left of the letters typed. The record browser
    // shows the same pixels as the first four of the five font cells of its
    // label over the scores (the run of cells that starts at column 0 of
    // font row 2), so the word is one both read: "SCORE" in the four cells,
    // as large as the font's letters, and the fifth cell clear.
    {15, 0, 48, 119, 71, Ground::kKey, "", 0},
    {15, 0, 48, 95, 71, Ground::kKey, "SCORE", 0, 0, false, true},
    // The end banner (game over, a cleared run) and the continue question
    // with its answers, lit and unlit.
    {14, 0,   0,   255, 63,  Ground::kPanel, "GAME OVER", 0},
    {14, 0,   160, 255, 223, Ground::kPanel, "CLEARED", 0},
    {14, 0,   64,  191, 111, Ground::kPanel, "CONTINUE?", 0},
    {14, 0,   112, 47,  159, Ground::kLit,   "YES", 0},
    {14, 48,  112, 95,  159, Ground::kLit,   "NO", 0},
    {14, 96,  112, 143, 159, Ground::kUnlit, "YES", 0},
    {14, 144, 112, 191, 159, Ground::kUnlit, "NO", 0},
    // The stage tally: its panel with the labels of its figures (the
    // figures are drawn into the clear places), and the stage labels.
    {6, 0,   0,   288, 264, Ground::kKey, "", 0},
    {6, 0,   0,   48,  45,  Ground::kKey, "STG", kGold},
    {6, 96,  0,   288, 45,  Ground::kKey, "CLEAR", kGold},
    {6, 0,   96,  144, 120, Ground::kKey, "SHOT", 0},
    {6, 0,   144, 72,  168, Ground::kKey, "BONUS", 0},
    {6, 0,   192, 144, 216, Ground::kKey, "LASER", 0},
    {6, 0,   240, 72,  264, Ground::kKey, "BONUS", 0},
    {6, 0,   264, 432, 309, Ground::kKey, "", 0},
    {6, 0,   264, 47,  308, Ground::kKey, "1", kGold},
    {6, 48,  264, 95,  308, Ground::kKey, "2", kGold},
    {6, 96,  264, 143, 308, Ground::kKey, "3", kGold},
    {6, 144, 264, 191, 308, Ground::kKey, "4", kGold},
    {6, 192, 264, 239, 308, Ground::kKey, "5", kGold},
    {6, 240, 264, 287, 308, Ground::kKey, "6", kGold},
    {6, 288, 264, 335, 308, Ground::kKey, "7", kGold},
    {6, 336, 264, 383, 308, Ground::kKey, "8", kGold},
    {6, 384, 264, 431, 308, Ground::kKey, "9", kGold},
    // The common sheet: the score's and the lives' digits, the score's unit
    // glyphs (the trailing points glyph, then powers of ten: a digit stands
    // before its power), the pop-ups' digits 1-9 and their powers (a pop-up
    // opens a row above its glyph). The gauge frame and the name entry's
    // cursor beside them stay.
    {7, 0,   336, 240, 360, Ground::kKey, "", 0},
    {7, 0,   360, 216, 384, Ground::kKey, "", 0},
    {7, 0,   384, 144, 432, Ground::kKey, "", 0},
    {7, 0,   336, 23,  359, Ground::kKey, "0", 0},
    {7, 24,  336, 47,  359, Ground::kKey, "1", 0},
    {7, 48,  336, 71,  359, Ground::kKey, "2", 0},
    {7, 72,  336, 95,  359, Ground::kKey, "3", 0},
    {7, 96,  336, 119, 359, Ground::kKey, "4", 0},
    {7, 120, 336, 143, 359, Ground::kKey, "5", 0},
    {7, 144, 336, 167, 359, Ground::kKey, "6", 0},
    {7, 168, 336, 191, 359, Ground::kKey, "7", 0},
    {7, 192, 336, 215, 359, Ground::kKey, "8", 0},
    {7, 216, 336, 239, 359, Ground::kKey, "9", 0},
    {7, 0,   384, 23,  407, Ground::kKey, "PT", kGold},
    {7, 24,  384, 47,  407, Ground::kKey, "E1", kGold},
    {7, 48,  384, 71,  407, Ground::kKey, "E2", kGold},
    {7, 72,  384, 95,  407, Ground::kKey, "E3", kGold},
    {7, 96,  384, 119, 407, Ground::kKey, "E4", kGold},
    {7, 120, 384, 143, 407, Ground::kKey, "E8", kGold},
    {7, 0,   360, 23,  383, Ground::kKey, "1", kGold},
    {7, 24,  360, 47,  383, Ground::kKey, "2", kGold},
    {7, 48,  360, 71,  383, Ground::kKey, "3", kGold},
    {7, 72,  360, 95,  383, Ground::kKey, "4", kGold},
    {7, 96,  360, 119, 383, Ground::kKey, "5", kGold},
    {7, 120, 360, 143, 383, Ground::kKey, "6", kGold},
    {7, 144, 360, 167, 383, Ground::kKey, "7", kGold},
    {7, 168, 360, 191, 383, Ground::kKey, "8", kGold},
    {7, 192, 360, 215, 383, Ground::kKey, "9", kGold},
    {7, 0,   408, 23,  431, Ground::kKey, "E1", kGold},
    {7, 24,  408, 47,  431, Ground::kKey, "E2", kGold},
    {7, 48,  408, 71,  431, Ground::kKey, "E3", kGold},
    {7, 72,  408, 95,  431, Ground::kKey, "E4", kGold},
    {7, 96,  408, 119, 431, Ground::kKey, "E8", kGold},
    {7, 120, 408, 143, 431, Ground::kKey, "E12", kGold},
    // The title menu: the title over its items, page 1 and page 2.
    {10, 0,   0,   383, 127, Ground::kPanel, "KOLVAREN", 0},
    {10, 0,   136, 127, 167, Ground::kPanel, "START", 0},
    {10, 0,   176, 63,  207, Ground::kPanel, "RECORDS", 0},
    {10, 0,   216, 63,  247, Ground::kPanel, "OPTIONS", 0},
    {10, 0,   256, 63,  287, Ground::kPanel, "QUIT", 0},
    {10, 160, 136, 383, 167, Ground::kPanel, "GAME - MOUSE", 0},
    {10, 96,  176, 383, 207, Ground::kPanel, "GAME - KEYS", 0},
    {10, 96,  216, 319, 247, Ground::kPanel, "PRACTICE - MOUSE", 0},
    {10, 96,  256, 383, 287, Ground::kPanel, "PRACTICE - KEYS", 0},
    // The practice select: the stage numbers, the captions of the stages
    // (the number stands right of the word), of the final boss and of the
    // special runs, the heading, and the sub-options.
    {181, 0,   0,   63,  63,  Ground::kKey, "1", kGold},
    {181, 64,  0,   127, 63,  Ground::kKey, "2", kGold},
    {181, 128, 0,   191, 63,  Ground::kKey, "3", kGold},
    {181, 192, 0,   255, 63,  Ground::kKey, "4", kGold},
    {181, 256, 0,   319, 63,  Ground::kKey, "5", kGold},
    {181, 320, 0,   383, 63,  Ground::kKey, "6", kGold},
    {181, 384, 0,   447, 63,  Ground::kKey, "7", kGold},
    {181, 64,  64,  191, 127, Ground::kKey, "", 0},
    {181, 0,   64,  64,  127, Ground::kKey, "STAGE", 0},
    {181, 0,   128, 191, 191, Ground::kKey, "FINAL BOSS", 0},
    {181, 0,   192, 191, 255, Ground::kKey, "SPECIAL", 0},
    {181, 0,   256, 143, 303, Ground::kPanel, "PRACTICE", 0},
    {181, 192, 64,  287, 111, Ground::kKey, "LEVEL 1", 0},
    {181, 192, 112, 287, 159, Ground::kKey, "LEVEL 2", 0},
    {181, 192, 160, 287, 207, Ground::kKey, "LEVEL 3", 0},
    {181, 192, 208, 287, 255, Ground::kKey, "LEVEL 4", 0},
    {181, 192, 256, 287, 303, Ground::kKey, "EXTRA", 0},
    {181, 288, 64,  431, 111, Ground::kKey, "RUN A", 0},
    {181, 288, 112, 431, 159, Ground::kKey, "RUN B", 0},
    {181, 288, 160, 431, 207, Ground::kKey, "TRIAL", 0},
    {181, 288, 208, 431, 255, Ground::kKey, "RUN C", 0},
    // The character select: the way of control, the labels of the first
    // three characters and the caption of the one chosen (shown at the
    // right edge, where only its first 192 pixels are on the screen).
    {179, 0, 0,   143, 47,  Ground::kPanel, "MOUSE", 0},
    {179, 0, 48,  143, 95,  Ground::kPanel, "KEYS", 0},
    {179, 0, 96,  239, 143, Ground::kKey,   "PILOT 1", 0},
    {179, 0, 144, 239, 191, Ground::kKey,   "PILOT 2", 0},
    {179, 0, 192, 239, 239, Ground::kKey,   "PILOT 3", 0},
    {179, 191, 240, 239, 431, Ground::kKey, "", 0},
    {179, 0, 240, 191, 287, Ground::kPanel, "PILOT 1", 0},
    {179, 0, 288, 191, 335, Ground::kPanel, "PILOT 2", 0},
    {179, 0, 336, 191, 383, Ground::kPanel, "PILOT 3", 0},
    {179, 0, 384, 191, 431, Ground::kPanel, "PILOT 4", 0},
    // The boot screen: the logo that rises and the two lines typed out.
    {9, 0, 0, 529, 199, Ground::kPanel, "KOLVAREN", 0},
    {9, 70, 200, 510, 220, Ground::kKey, "LOAD KOLVAREN", 0, 2, true},
    {9, 70, 220, 510, 240, Ground::kKey, "RUN", 0, 2, true},
    // The options menu's parts: the labels of both pages (a column a page,
    // a row each), the lamps on and off, the digits and the selectors' values.
    {12, 0, 0, 127, 31, Ground::kKey, "SHIELD", 0, 2},
    {12, 0, 32, 127, 63, Ground::kKey, "SOUND", 0, 2},
    {12, 0, 64, 127, 95, Ground::kKey, "MUSIC", 0, 2},
    {12, 0, 96, 127, 127, Ground::kKey, "PICTURES", 0, 2},
    {12, 0, 128, 127, 159, Ground::kKey, "BUTTON 1", 0, 2},
    {12, 0, 160, 127, 191, Ground::kKey, "BUTTON 2", 0, 2},
    {12, 0, 192, 127, 223, Ground::kKey, "BUTTON 3", 0, 2},
    {12, 0, 224, 127, 255, Ground::kKey, "NEXT PAGE", 0, 2},
    {12, 0, 256, 127, 287, Ground::kKey, "EXIT", 0, 2},
    {12, 128, 0, 255, 31, Ground::kKey, "PORT", 0, 2},
    {12, 128, 32, 255, 63, Ground::kKey, "BRIGHT", 0, 2},
    {12, 128, 64, 255, 95, Ground::kKey, "CONTRAST", 0, 2},
    {12, 128, 96, 255, 127, Ground::kKey, "REMAP", 0, 2},
    {12, 128, 128, 255, 159, Ground::kKey, "PAGE FLIP", 0, 2},
    {12, 128, 160, 255, 191, Ground::kKey, "BLINK", 0, 2},
    {12, 128, 192, 255, 223, Ground::kKey, "CACHE", 0, 2},
    {12, 128, 224, 255, 255, Ground::kKey, "SND TEST", 0, 2},
    {12, 128, 256, 255, 287, Ground::kKey, "NEXT PAGE", 0, 2},
    {12, 256, 0, 319, 31, Ground::kLit, "ON", 0, 2},
    {12, 256, 32, 319, 63, Ground::kUnlit, "OFF", 0, 2},
    {12, 256, 64, 319, 95, Ground::kLit, "ON", 0, 2},
    {12, 256, 96, 319, 127, Ground::kUnlit, "OFF", 0, 2},
    {12, 256, 128, 319, 159, Ground::kLit, "ON", 0, 2},
    {12, 256, 160, 319, 191, Ground::kUnlit, "OFF", 0, 2},
    {12, 0, 288, 31, 319, Ground::kKey, "0", kGold},
    {12, 32, 288, 63, 319, Ground::kKey, "1", kGold},
    {12, 64, 288, 95, 319, Ground::kKey, "2", kGold},
    {12, 96, 288, 127, 319, Ground::kKey, "3", kGold},
    {12, 128, 288, 159, 319, Ground::kKey, "4", kGold},
    {12, 160, 288, 191, 319, Ground::kKey, "5", kGold},
    {12, 192, 288, 223, 319, Ground::kKey, "6", kGold},
    {12, 224, 288, 255, 319, Ground::kKey, "7", kGold},
    {12, 256, 288, 287, 319, Ground::kKey, "8", kGold},
    {12, 288, 288, 319, 319, Ground::kKey, "9", kGold},
    {12, 0, 320, 95, 352, Ground::kKey, "OFF", 0, 2},
    {12, 96, 320, 191, 352, Ground::kKey, "ON", 0, 2},
    {12, 192, 320, 287, 352, Ground::kKey, "STEREO", 0, 2},
    {12, 0, 352, 95, 384, Ground::kKey, "OFF", 0, 2},
    {12, 96, 352, 191, 384, Ground::kKey, "CACHE", 0, 2},
    {12, 192, 352, 287, 384, Ground::kKey, "PRELOAD", 0, 2},
    // The options' help lines, one 24-pixel line each (a two-line help
    // takes two), and the menu's caption under them.
    {13, 0, 0, 383, 23, Ground::kKey, "CAPTURED ENEMIES SHIELD YOU", 0, 2, true},
    {13, 0, 24, 383, 47, Ground::kKey, "SOUND EFFECTS: OFF, ON,", 0, 2, true},
    {13, 0, 48, 383, 71, Ground::kKey, "OR ON IN STEREO", 0, 2, true},
    {13, 0, 72, 383, 95, Ground::kKey, "BACKGROUND MUSIC ON OR OFF", 0, 2, true},
    {13, 0, 96, 383, 119, Ground::kKey, "PICTURES BEHIND THE TEXT", 0, 2, true},
    {13, 0, 120, 383, 143, Ground::kKey, "SCREENS, OR PLAIN BLOCKS", 0, 2, true},
    {13, 0, 144, 383, 167, Ground::kKey, "JOYSTICK BUTTON 1:", 0, 2, true},
    {13, 0, 168, 383, 191, Ground::kKey, "PRESS A BUTTON TO SET IT", 0, 2, true},
    {13, 0, 192, 383, 215, Ground::kKey, "JOYSTICK BUTTON 2:", 0, 2, true},
    {13, 0, 216, 383, 239, Ground::kKey, "PRESS A BUTTON TO SET IT", 0, 2, true},
    {13, 0, 240, 383, 263, Ground::kKey, "JOYSTICK BUTTON 3:", 0, 2, true},
    {13, 0, 264, 383, 287, Ground::kKey, "PRESS A BUTTON TO SET IT", 0, 2, true},
    {13, 0, 288, 383, 311, Ground::kKey, "TO THE OTHER PAGE", 0, 2, true},
    {13, 0, 312, 383, 335, Ground::kKey, "BACK TO THE TITLE", 0, 2, true},
    {13, 0, 336, 383, 359, Ground::kKey, "MUSIC PORT: 1 USE, 2 NEXT", 0, 2, true},
    {13, 0, 360, 383, 383, Ground::kKey, "SCREEN BRIGHTNESS: 1 UP, 2 DOWN", 0, 2, true},
    {13, 0, 384, 383, 407, Ground::kKey, "SCREEN CONTRAST: 1 UP, 2 DOWN", 0, 2, true},
    {13, 0, 408, 383, 431, Ground::kKey, "COLOUR REMAP OF THE SCREEN", 0, 2, true},
    {13, 0, 432, 383, 455, Ground::kKey, "ON OR OFF", 0, 2, true},
    {13, 0, 456, 383, 479, Ground::kKey, "WAIT FOR THE DISPLAY'S", 0, 2, true},
    {13, 0, 480, 383, 503, Ground::kKey, "FRAME (PAGE FLIP)", 0, 2, true},
    {13, 0, 504, 383, 527, Ground::kKey, "BLINKING PIECES", 0, 2, true},
    {13, 0, 528, 383, 551, Ground::kKey, "ON OR OFF", 0, 2, true},
    {13, 0, 552, 383, 575, Ground::kKey, "FILE CACHE: OFF, ON,", 0, 2, true},
    {13, 0, 576, 383, 599, Ground::kKey, "OR ON WITH PRELOAD", 0, 2, true},
    {13, 0, 600, 383, 623, Ground::kKey, "SOUND TEST: 1 PLAY, 2 NEXT", 0, 2, true},
    {13, 0, 624, 383, 695, Ground::kPanel, "OPTIONS", 0},
    // The trial stage's menu (its heading, its task and how to start), the
    // phase markers with their phase, the words of the results shown one by
    // one, and the failure line.
    {240, 0, 0, 176, 16, Ground::kKey, "TRIAL STAGE", kGold},
    {240, 0, 240, 224, 304, Ground::kPanel, "HIT 7 TARGETS", 0},
    {240, 0, 16, 224, 32, Ground::kKey, "BUTTON 1 TO START", 0},
    {240, 0, 48, 32, 80, Ground::kKey, "1", kGold},
    {240, 32, 48, 64, 80, Ground::kKey, "2", kGold},
    {240, 64, 48, 96, 80, Ground::kKey, "3", kGold},
    {240, 96, 48, 128, 80, Ground::kKey, "4", kGold},
    {240, 128, 48, 160, 80, Ground::kKey, "5", kGold},
    {240, 160, 48, 192, 80, Ground::kKey, "6", kGold},
    {240, 176, 0, 240, 16, Ground::kKey, "TRIAL", 0},
    {240, 240, 0, 304, 16, Ground::kKey, "STAGE", 0},
    {240, 224, 16, 320, 32, Ground::kKey, "CLEARED", 0},
    {240, 320, 16, 384, 32, Ground::kKey, "ALL", 0},
    {240, 224, 32, 256, 48, Ground::kKey, "7", kGold},
    {240, 256, 32, 320, 48, Ground::kKey, "TARGETS", 0},
    {240, 0, 32, 224, 48, Ground::kKey, "TRIAL FAILED", 0},
    // The targets: a row of five cells for each of the eight (its param
    // picks the row and the half), the target itself at the left of its half
    // and the four frames of its appearing right of it, shown from the far
    // right (faint) to the target. Each says which phase's target it is;
    // the one beside the fourth that no shot destroys says so.
    {240, 160, 80, 192, 111, Ground::kPanel, "T1", 0},
    {240, 192, 80, 224, 111, Ground::kPanel, "T1", kBright},
    {240, 224, 80, 256, 111, Ground::kPanel, "T1", kMid},
    {240, 256, 80, 288, 111, Ground::kPanel, "T1", kDim},
    {240, 288, 80, 320, 111, Ground::kPanel, "T1", kFaint},
    {240, 0, 112, 32, 143, Ground::kPanel, "T2", 0},
    {240, 32, 112, 64, 143, Ground::kPanel, "T2", kBright},
    {240, 64, 112, 96, 143, Ground::kPanel, "T2", kMid},
    {240, 96, 112, 128, 143, Ground::kPanel, "T2", kDim},
    {240, 128, 112, 160, 143, Ground::kPanel, "T2", kFaint},
    {240, 160, 112, 192, 143, Ground::kPanel, "T3", 0},
    {240, 192, 112, 224, 143, Ground::kPanel, "T3", kBright},
    {240, 224, 112, 256, 143, Ground::kPanel, "T3", kMid},
    {240, 256, 112, 288, 143, Ground::kPanel, "T3", kDim},
    {240, 288, 112, 320, 143, Ground::kPanel, "T3", kFaint},
    {240, 0, 144, 32, 175, Ground::kPanel, "T4", 0},
    {240, 32, 144, 64, 175, Ground::kPanel, "T4", kBright},
    {240, 64, 144, 96, 175, Ground::kPanel, "T4", kMid},
    {240, 96, 144, 128, 175, Ground::kPanel, "T4", kDim},
    {240, 128, 144, 160, 175, Ground::kPanel, "T4", kFaint},
    {240, 160, 144, 192, 175, Ground::kPanel, "IRON", 0},
    {240, 192, 144, 224, 175, Ground::kPanel, "IRON", kBright},
    {240, 224, 144, 256, 175, Ground::kPanel, "IRON", kMid},
    {240, 256, 144, 288, 175, Ground::kPanel, "IRON", kDim},
    {240, 288, 144, 320, 175, Ground::kPanel, "IRON", kFaint},
    {240, 0, 176, 32, 207, Ground::kPanel, "T5", 0},
    {240, 32, 176, 64, 207, Ground::kPanel, "T5", kBright},
    {240, 64, 176, 96, 207, Ground::kPanel, "T5", kMid},
    {240, 96, 176, 128, 207, Ground::kPanel, "T5", kDim},
    {240, 128, 176, 160, 207, Ground::kPanel, "T5", kFaint},
    {240, 160, 176, 192, 207, Ground::kPanel, "T6", 0},
    {240, 192, 176, 224, 207, Ground::kPanel, "T6", kBright},
    {240, 224, 176, 256, 207, Ground::kPanel, "T6", kMid},
    {240, 256, 176, 288, 207, Ground::kPanel, "T6", kDim},
    {240, 288, 176, 320, 207, Ground::kPanel, "T6", kFaint},
    {240, 0, 208, 32, 239, Ground::kPanel, "T7", 0},
    {240, 32, 208, 64, 239, Ground::kPanel, "T7", kBright},
    {240, 64, 208, 96, 239, Ground::kPanel, "T7", kMid},
    {240, 96, 208, 128, 239, Ground::kPanel, "T7", kDim},
    {240, 128, 208, 160, 239, Ground::kPanel, "T7", kFaint},
    // The banner where a target went down: five frames, one every 32
    // updates, flashing and then dimming.
    {240, 160, 208, 191, 239, Ground::kKey, "HIT!", kGold},
    {240, 192, 208, 223, 239, Ground::kKey, "HIT!", 0},
    {240, 224, 208, 255, 239, Ground::kKey, "HIT!", kGold},
    {240, 256, 208, 287, 239, Ground::kKey, "HIT!", 0},
    {240, 288, 208, 319, 239, Ground::kKey, "HIT!", kMid},
    // The results' two pictures that scroll up beside the lines.
    {240, 0, 304, 192, 496, Ground::kPanel, "GOOD", kGold},
    {240, 192, 304, 384, 496, Ground::kPanel, "SHOT", kGold},
    // The results' lines that scroll up from the bottom right, where only
    // their first 248 pixels are on the screen (lines 11 and 12 are shown
    // in the other order: the line asking for the button comes last).
    {241, 0, 0, 416, 416, Ground::kKey, "", 0},
    {241, 0, 0, 248, 32, Ground::kKey, "TRIAL RESULTS", 0, 2},
    {241, 0, 32, 248, 64, Ground::kKey, "TARGET 1: DOWN", 0, 2},
    {241, 0, 64, 248, 96, Ground::kKey, "TARGET 2: DOWN", 0, 2},
    {241, 0, 96, 248, 128, Ground::kKey, "TARGET 3: DOWN", 0, 2},
    {241, 0, 128, 248, 160, Ground::kKey, "TARGET 4: DOWN", 0, 2},
    {241, 0, 160, 248, 192, Ground::kKey, "TARGET 5: DOWN", 0, 2},
    {241, 0, 192, 248, 224, Ground::kKey, "TARGET 6: DOWN", 0, 2},
    {241, 0, 224, 248, 256, Ground::kKey, "TARGET 7: DOWN", 0, 2},
    {241, 0, 256, 248, 288, Ground::kKey, "ALL PHASES CLEAR", 0, 2},
    {241, 0, 288, 248, 320, Ground::kKey, "GRADE EARNED", 0, 2},
    {241, 0, 320, 248, 352, Ground::kKey, "WELL DONE", 0, 2},
    {241, 0, 352, 248, 384, Ground::kKey, "PRESS BUTTON 1", 0, 2},
    {241, 0, 384, 248, 416, Ground::kKey, "THANK YOU", 0, 2},
};
// clang-format on

void DrawWordPiece(Canvas& c, const WordPiece& p) {
    const int w = p.right - p.left, h = p.bottom - p.top;
    u8 ink = p.colour != 0 ? p.colour : kWhite;
    switch (p.ground) {
        case Ground::kKey:
            c.Fill(p.left, p.top, w, h, kKey);
            break;
        case Ground::kPanel:
            c.Fill(p.left, p.top, w, h, Hue(10, 1));
            c.Frame(p.left, p.top, w, h, Hue(10, 8));
            break;
        case Ground::kLit:
            c.Fill(p.left, p.top, w, h, Hue(4, 6));
            c.Frame(p.left, p.top, w, h, kWhite);
            break;
        case Ground::kUnlit:
            c.Fill(p.left, p.top, w, h, Grey(12));
            c.Frame(p.left, p.top, w, h, Grey(30));
            ink = Grey(40);
            break;
    }
    const std::string word = p.word;
    if (word.empty()) return;
    // A text of n letters covers 6 n - 1 dots across and 7 down; it keeps a
    // margin of a sixteenth of the piece's width and an eighth of its height
    // each side, and two pixels at least (a tight piece one pixel).
    const int room = p.tight ? w - 2 : p.typed ? w - 8 : w - std::max(4, w / 8);
    const int rows = p.tight ? h - 2 : h - std::max(4, h / 4);
    int scale = 1;
    while ((p.maxScale == 0 || scale < p.maxScale) &&
           TextWidth(word, scale + 1) - scale - 1 <= room && 7 * (scale + 1) <= rows)
        ++scale;
    const int across = TextWidth(word, scale) - scale;
    const int x = p.typed ? p.left + 4 : p.left + (w - across) / 2;
    c.Text(x, p.top + (h - 7 * scale) / 2, word, ink, scale);
}

}  // namespace

u8 Hue(int hue, int shade) {
    return static_cast<u8>(1 + (hue & 15) * 11 + std::clamp(shade, 0, 10));
}
u8 Grey(int level) { return static_cast<u8>(181 + std::clamp(level, 0, 74)); }

void AddPalettes(FileSet& files) {
    for (u32 id = 1; id <= 3; ++id)
        files[Lower(ResourceString(id))] = MakeBmpPalette(Palette(static_cast<int>(id)));
}

void AddPictures(FileSet& files) {
    for (u32 id = 6; id < kResourceStringCount; ++id) {
        const char* path = ResourceString(id);
        if (path == nullptr) continue;
        const std::string name = Stem(path);
        const int hue = static_cast<int>(id % 16);
        const char* caption = "";
        for (const Caption& k : kCaptions)
            if (k.id == id) caption = k.text;
        const std::size_t n = name.size();
        Canvas picture(1, 1);
        if (id == 15) {
            picture = FontSheet();
        } else if (id == 180) {
            picture = GlyphSheet();
        } else if (n >= 2 && name[n - 2] == 'L' && name[n - 1] >= '0' && name[n - 1] <= '9') {
            picture = ParticleLayer(name[n - 1] - '0', hue, name);
        } else if (n >= 2 && name.substr(n - 2) == "LG") {
            picture = Backdrop(640, 480, hue, name, caption);
        } else {
            const Backround* back = nullptr;
            for (const Backround& b : kBackdrops)
                if (id >= b.first && id <= b.last) back = &b;
            picture =
                back != nullptr
                    ? Backdrop(back->width, back->height, hue, name, caption)
                    : CellSheet(640, 720, name.find("48") != std::string::npos ? 48 : 32, hue);
        }
        for (const WordPiece& piece : kWordPieces)
            if (piece.picture == id) DrawWordPiece(picture, piece);
        files[Lower(path)] = Kgd(picture);
    }
}

// 256 x 256: the glyph of code c is the 16 x 16 block at (16 (c & 15), c & 0xF0).
// Codes 0x20..0x5F are characters (a text screen shows a character as four
// cells of one code, one quadrant each); the others are blocks of colour and
// pattern; code 180 is the plain dark block shown when pictures are off.
Canvas GlyphSheet() {
    Canvas c(256, 256, kBlack);
    for (int code = 0; code < 256; ++code) {
        const int x = 16 * (code & 15), y = code & 0xF0;
        if (code >= 0x20 && code < 0x60) {
            c.Text(x + 3, y + 1, std::string(1, static_cast<char>(code)), Hue(code % 16, 10), 2);
        } else if (code == kBlack) {
            c.Fill(x, y, 16, 16, Hue(10, 1));
        } else {
            const int hue = code % 16, shade = 2 + (code >> 4) % 8;
            for (int j = 0; j < 16; ++j)
                for (int i = 0; i < 16; ++i)
                    c.Put(x + i, y + j, ((i ^ j) & 4) ? Hue(hue, shade) : Hue(hue, shade - 2));
        }
    }
    return c;
}

// A text screen of glyph codes: lines of words, each character as a 2 x 2
// block of its code, on a patterned ground; variant picks the words.
std::vector<u8> TextScreenMap(int columns, int rows, int variant) {
    std::vector<u8> map(static_cast<std::size_t>(columns) * rows);
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < columns; ++col)
            map[static_cast<std::size_t>(r) * columns + col] =
                static_cast<u8>(0x60 + ((col / 8 + r / 6 + variant) % 16));
    static const char* const kLines[] = {"KOLVAREN", "SAMPLE DATA", "PILOT",
                                         "READY",    "GENERATED",   "SHAPES AND TONES"};
    for (int line = 0; line * 8 + 4 < rows; ++line) {
        std::string text = kLines[(line + variant) % 6];
        if (text == "PILOT") text += " " + std::to_string(variant + 1);
        const int top = line * 8 + 2, left = 2 + (line * 6) % 20;
        for (std::size_t k = 0; k < text.size(); ++k)
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const int col = left + 2 * static_cast<int>(k) + dx, r = top + dy;
                    if (col < columns && r < rows)
                        map[static_cast<std::size_t>(r) * columns + col] = static_cast<u8>(text[k]);
                }
    }
    return map;
}

}  // namespace sample_data
