#pragma once
// The main of a benchmark that draws or updates the world: it runs on the
// headless host, after an optional set-up that may refuse to go on.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/host/headless_host.h"

inline int RunBenchmarksOnHeadlessHost(int argc, char** argv, bool (*setUp)() = nullptr) {
    host::SetHost(std::make_unique<host::HeadlessHost>());
    if (setUp != nullptr && !setUp()) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
