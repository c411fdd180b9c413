#pragma once
// The twelve particle emitters.
#include "engine/base/types.h"

class CEmitterBank {};
