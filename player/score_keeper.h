#pragma once
// The score keeper.
#include "engine/base/types.h"

class CScoreKeeper {};
