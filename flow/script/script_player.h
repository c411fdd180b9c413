#pragma once
// The stage script player.
#include "engine/base/types.h"

class CScriptPlayer {};
