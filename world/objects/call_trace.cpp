/*
 * Defines the two hook pointers, which stay null until something installs a target.
 */
#include "world/objects/call_trace.h"

std::vector<std::string>* theCallTrace = nullptr;
const SpawnHook* theSpawnHook = nullptr;
