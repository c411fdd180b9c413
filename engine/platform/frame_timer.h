#pragma once
// The frame timer over the host's periodic tick.
#include "engine/base/types.h"

class CFrameTimer {};
