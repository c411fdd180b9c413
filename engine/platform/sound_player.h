#pragma once
// Sound effects: the 21 sample slots.
#include "engine/base/types.h"

class CSoundPlayer {};
