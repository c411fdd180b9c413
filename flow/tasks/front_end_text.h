#pragma once
// The front end's own texts: the record browser's fixed labels, its list
// labels and titles, and the boot screen's line that names the maker.
//
// The browser draws text from font cells of picture 15 (slot 13): cell c is
// the 24x24 block at (24 (c >> 3), 24 (c & 7)), so the cells of one picture
// row are c, c + 8, c + 16, ... and a run of n cells from c shows n cells of
// that row side by side. The picture is 24 columns (576 pixels) by 8 rows:
//
//   row 0 (cells 8k):      NAME MISS STG SHOT LASER SHIP   (columns 0-23)
//   row 1 (cells 8k + 1):  digits 0-9 in columns 0-9 (digit d is 8d + 1),
//                          the marks of characters 0-3 in columns 11-14
//                          (character c is 8c + 89)
//   row 2 (cells 8k + 2):  SCORE GAME PRAC, then one cell each of the
//                          per-mille sign, '/', ':', '<' and '>'
//   rows 3-7:              the letter table of the name entry: A-R in row 3,
//                          S-Z and 0-9 in row 4, "-.!?" in row 5, the empty
//                          cell in column 17 of row 6 (cell 142, the default
//                          name) and the end cell in column 17 of row 7
//
// kFontWords lists every word and sign with its first cell, so the sample
// data can draw a font that matches these tables.
#include "engine/base/types.h"

namespace front_end_text {

// A word of the font: its letters stand in cells first, first + 8, ...
struct FontWord {
    u8 firstCell;
    const char* text;
};

inline constexpr u8 Cell(int column, int row) { return static_cast<u8>(column * 8 + row); }

inline constexpr FontWord kFontWords[] = {
    {Cell(0, 0), "NAME"},
    {Cell(4, 0), "MISS"},
    {Cell(8, 0), "STG"},
    {Cell(11, 0), "SHOT"},
    {Cell(15, 0), "LASER"},
    {Cell(20, 0), "SHIP"},
    {Cell(0, 1), "0123456789"},
    {Cell(11, 1), "ABCD"},  // the four characters' marks
    {Cell(0, 2), "SCORE"},
    {Cell(5, 2), "GAME"},
    {Cell(9, 2), "PRAC"},
    {Cell(13, 2), "%/:<>"},  // '%' stands for the per-mille sign
    {Cell(0, 3), "ABCDEFGHIJKLMNOPQR"},
    {Cell(0, 4), "STUVWXYZ0123456789"},
    {Cell(0, 5), "-.!?"},
};
inline constexpr u8 kEmptyCell = Cell(17, 6);
inline constexpr u8 kEndCell = Cell(17, 7);
inline constexpr int kFontColumns = 24;
inline constexpr int kFontRows = 8;

// The fixed runs: {x / 8, y / 8, first cell, run length}, ended by a 0.
inline constexpr u8 kBrowserRuns[15][4] = {
    {12, 8, Cell(0, 2), 5},    // SCORE over the scores
    {40, 8, Cell(0, 0), 4},    // NAME over the names
    {2, 48, Cell(4, 0), 4},    // MISS
    {2, 52, Cell(11, 0), 4},   // SHOT
    {2, 56, Cell(15, 0), 5},   // LASER
    {30, 52, Cell(13, 2), 1},  // per mille after the shot rate
    {30, 56, Cell(13, 2), 1},  // per mille after the laser rate
    {53, 52, Cell(14, 2), 1},  // year/month
    {62, 52, Cell(14, 2), 1},  // month/day
    {53, 56, Cell(15, 2), 1},  // hour:minute
    {62, 56, Cell(15, 2), 1},  // minute:second
    {56, 48, Cell(20, 0), 4},  // SHIP before the character's mark
    {1, 29, Cell(16, 2), 1},   // '<' the list to the left
    {77, 29, Cell(17, 2), 1},  // '>' the list to the right
    {0, 0, 0, 0},
};

// The list labels at y 32: {x / 4, first cell, run length}; entries 2k and
// 2k + 1 name list mode k (key control + 2 practice).
inline constexpr u8 kBrowserListLabels[8][3] = {
    {4, Cell(5, 2), 4},   {30, Cell(12, 3), 1},   // GAME M(ouse)
    {44, Cell(5, 2), 4},  {70, Cell(10, 3), 1},   // GAME K(eys)
    {84, Cell(9, 2), 4},  {110, Cell(12, 3), 1},  // PRAC M
    {124, Cell(9, 2), 4}, {150, Cell(10, 3), 1},  // PRAC K
};

// The titles, one cell per character, ended by 0: "NET RANKINGS" (12) and
// "HI-SCORES" (9).
inline constexpr u8 kNetListTitle[13] = {
    Cell(13, 3), Cell(4, 3), Cell(1, 4),  kEmptyCell, Cell(17, 3), Cell(0, 3), Cell(13, 3),
    Cell(10, 3), Cell(8, 3), Cell(13, 3), Cell(6, 3), Cell(0, 4),  0,
};
inline constexpr u8 kLocalListTitle[10] = {
    Cell(7, 3),  Cell(8, 3),  Cell(0, 5), Cell(0, 4), Cell(2, 3),
    Cell(14, 3), Cell(17, 3), Cell(4, 3), Cell(0, 4), 0,
};

// The boot screen's lines (drawn as text, not cells).
inline constexpr const char* kBootVersionLine = "Kolvaren(2) version 1.0";
inline constexpr const char* kBootMakerLine = "(C) The Kolvaren developers";
inline constexpr const char* kBootFreeLine = "Over 23431 bytes free";

}  // namespace front_end_text
