#pragma once
// The list of enemies.
#include "engine/base/types.h"

class CEnemyList {};
