// kolvaren-sample-data OUTDIR: writes the generated sample data set into
// OUTDIR and checks it with the game's own readers.
#include <cstdio>
#include <memory>

#include "engine/base/math_tables.h"
#include "engine/host/headless_host.h"
#include "tools/sample_data/sample_data.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kolvaren-sample-data OUTDIR\n");
        return 2;
    }
    host::SetHost(std::make_unique<host::HeadlessHost>());
    if (!BuildMathTables()) {
        std::fprintf(stderr, "kolvaren-sample-data: cannot build the math tables\n");
        return 1;
    }
    const sample_data::FileSet files = sample_data::BuildSampleSet();
    if (!sample_data::WriteSampleSet(files, argv[1])) return 1;
    if (!sample_data::CheckSampleSet(argv[1])) {
        std::fprintf(stderr, "kolvaren-sample-data: the set in %s failed its check\n", argv[1]);
        return 1;
    }
    return 0;
}
