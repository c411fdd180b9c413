#pragma once
// The list of overlay tasks.
#include "engine/base/types.h"

class COverlayList {};
