#pragma once
// The list of enemy bullets, items and chains.
#include "engine/base/types.h"

class CEnemyShotList {};
