#pragma once
// The data the front end's modes and scenes read, small and recognisable:
// palettes 1 and 2, each picture of those modes at the least size its
// rectangles need, every pixel coloured by the cell it lies in (so a test
// can tell which cell was drawn), the samples of entries 21 to 44, the
// default record snapshot (entry 78) and the character select's text screen
// (entry 79). Free of the test framework, so the sample data can use it too.
#include <map>
#include <string>
#include <vector>

#include "engine/base/types.h"

namespace fixtures {

struct FrontEndPicture {
    u32 id;
    int width;
    int height;
    int cell;  // pixels of one colour cell
};

// Every picture of the front end's modes with its size.
const std::vector<FrontEndPicture>& FrontEndPictures();
// The colour of pixel (x, y) of a picture of that cell size: never 0 (the
// colour key), one colour per cell, neighbours different.
u8 FrontEndPixel(int cell, int x, int y);
// The picture file (.kgd) of one of them; empty for an id not in the list.
std::vector<u8> FrontEndPictureFile(u32 id);
// Palettes 1 (a grey ramp) and 2 (the ramp at half the brightness) as BMP
// colour tables.
std::vector<u8> FrontEndPalette(u32 id);
// Code byte (column, row) of the text screen: a pattern of its own for each
// of the four 80-column screens.
u8 TextScreenCode(int column, int row);
// Entries 21 to 44 (short silent samples), 78 and 79.
std::map<u16, std::vector<u8>> FrontEndEntries();

}  // namespace fixtures
