#pragma once
// The screen device: palettes, picture slots, blits, text and presenting.
#include "engine/base/types.h"

class CScreen {};
