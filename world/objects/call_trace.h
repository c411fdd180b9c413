#pragma once
// A switchable record of calls into the parts of the world, for tests that
// check the order in which a frame reaches them. Off (null) unless a test
// installs a vector; the stand-ins of parts still to be built note their calls.
#include <string>
#include <vector>

extern std::vector<std::string>* theCallTrace;

inline void TraceCall(const char* what) {
    if (theCallTrace != nullptr) theCallTrace->emplace_back(what);
}
