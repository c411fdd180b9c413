#pragma once
// The stage script player. A stand-in with the hold flags the world's reset
// clears; the script player itself replaces it.
#include "engine/base/bit_flags.h"
#include "engine/base/types.h"

class CScriptPlayer {
public:
    // Flags by which tasks and overlays hold the script.
    CBitFlags m_holds;
};
