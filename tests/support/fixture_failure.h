#pragma once
// How a writer says that it cannot make what it was asked for (a body that
// does not pack, say). The test programs install a reporter that fails the
// running test; anywhere else the message goes to standard error and the
// program aborts, so a broken writer never passes unnoticed.
using FixtureFailureReporter = void (*)(const char* message);

// Null restores the default (standard error, then abort).
void SetFixtureFailureReporter(FixtureFailureReporter reporter);
void ReportFixtureFailure(const char* message);
