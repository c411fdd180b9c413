#pragma once
// The largest single allocation made while a probe lives, for tests that a
// reader allocates no more than its input can need. It sees allocations
// through the address sanitizer's hooks, so only the sanitizer builds have
// it; elsewhere Available() is false and tests skip the check.
#include <cstddef>

class AllocationProbe {
  public:
    AllocationProbe();
    ~AllocationProbe();
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;

    static bool Available();
    // Bytes of the largest allocation since the probe was made.
    std::size_t Largest() const;
};
