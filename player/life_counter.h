#pragma once
// Lives, misses and continues.
#include "engine/base/types.h"

class CLifeCounter {};
