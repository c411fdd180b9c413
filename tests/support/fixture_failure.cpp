/*
 * Keeps one reporter for the whole program. When a reporter is installed and returns,
 * ReportFixtureFailure returns too, so its caller must cope with carrying on.
 */
#include "tests/support/fixture_failure.h"

#include <cstdio>
#include <cstdlib>

namespace {
FixtureFailureReporter theReporter = nullptr;
}  // namespace

void SetFixtureFailureReporter(FixtureFailureReporter reporter) { theReporter = reporter; }

void ReportFixtureFailure(const char* message) {
    if (theReporter != nullptr) {
        theReporter(message);
        return;
    }
    std::fprintf(stderr, "fixture writer failed: %s\n", message);
    std::abort();
}
