#include <cstdio>

#include "engine/host/host.h"

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    host::SetHost(host::MakeDefaultHost());
    std::printf("kolvaren\n");
    return 0;
}
