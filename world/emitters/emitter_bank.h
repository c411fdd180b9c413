#pragma once
// The twelve particle emitters. A stand-in with the operations the world
// frame calls; the emitters themselves replace it.
#include "engine/base/types.h"
#include "world/objects/call_trace.h"

class CEmitterBank {
public:
    void ResetAll() { TraceCall("emitters.ResetAll"); }
    void Update() { TraceCall("emitters.Update"); }
    void Draw() { TraceCall("emitters.Draw"); }
};
