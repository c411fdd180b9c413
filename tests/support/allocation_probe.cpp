/*
 * Records the largest single allocation request seen while at least one probe is alive. The
 * sanitizer calls OnAllocation, which raises a maximum shared between probes, so making a second
 * probe also clears what the first has seen.
 */
#include "tests/support/allocation_probe.h"

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
#define KOLVAREN_ALLOCATION_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOLVAREN_ALLOCATION_HOOKS 1
#endif
#endif

#ifdef KOLVAREN_ALLOCATION_HOOKS
// The sanitizer runtime's interface (its header ships with clang only).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace {

std::atomic<int> theProbes{0};
std::atomic<std::size_t> theLargest{0};

#ifdef KOLVAREN_ALLOCATION_HOOKS
void OnAllocation(const volatile void*, std::size_t size) {
    if (theProbes.load(std::memory_order_relaxed) == 0) return;
    std::size_t seen = theLargest.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop stops once another thread has stored a size at
    // least as large.
    while (size > seen &&
           !theLargest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}
void OnFree(const volatile void*) {}

bool InstallHooks() {
    // The static runs the install once per process; the hooks then stay, idle while theProbes is
    // 0.
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(OnAllocation, OnFree) != 0;
    return installed;
}
#else
bool InstallHooks() { return false; }
#endif

}  // namespace

AllocationProbe::AllocationProbe() {
    InstallHooks();
    // Cleared before the count rises, or an allocation noted in between would be lost.
    theLargest.store(0);
    theProbes.fetch_add(1);
}

AllocationProbe::~AllocationProbe() { theProbes.fetch_sub(1); }

bool AllocationProbe::Available() { return InstallHooks(); }

std::size_t AllocationProbe::Largest() const { return theLargest.load(); }
