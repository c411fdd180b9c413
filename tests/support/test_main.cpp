// The main of every test program: tests run on the headless host.
#include <gtest/gtest.h>

#include "engine/host/headless_host.h"
#include "tests/support/fixture_failure.h"

// SDL's X11 video opens a message-bus connection whose library keeps a buffer
// to the end of the process; that is not ours to free. Every test program gets
// this, since any of them may open an SDL window under Xvfb.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    SetFixtureFailureReporter([](const char* message) { ADD_FAILURE() << message; });
    host::SetHost(std::make_unique<host::HeadlessHost>());
    return RUN_ALL_TESTS();
}
