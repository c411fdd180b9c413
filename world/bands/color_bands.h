#pragma once
// The colour-band backdrop.
#include "engine/base/types.h"

class CColorBands {};
