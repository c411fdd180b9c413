#pragma once
// The list of effects.
#include "engine/base/types.h"

class CEffectList {};
