#pragma once
// The list of player units.
#include "engine/base/types.h"

class CPlayerList {};
