#pragma once
// The colour-band backdrop. A stand-in with the operations the world frame
// calls; the colour bands themselves replace it.
#include "engine/base/types.h"
#include "world/objects/call_trace.h"

class CColorBands {
public:
    void Reset() { TraceCall("bands.Reset"); }
    void Step() { TraceCall("bands.Step"); }
};
