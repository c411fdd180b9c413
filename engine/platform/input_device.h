#pragma once
// Mouse, keyboard and joystick read into the frame's input record.
#include "engine/base/types.h"

struct PadState {};
class CInputDevice {};
