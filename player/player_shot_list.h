#pragma once
// The list of player shots.
#include "engine/base/types.h"

class CPlayerShotList {};
