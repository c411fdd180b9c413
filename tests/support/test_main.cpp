// The main of every test program: tests run on the headless host.
#include <gtest/gtest.h>

#include "engine/host/headless_host.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    host::SetHost(std::make_unique<host::HeadlessHost>());
    return RUN_ALL_TESTS();
}
