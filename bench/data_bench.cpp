// Loading the resource archive and serving files from the read cache.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/data/data_file.h"
#include "engine/data/resource_rom.h"
#include "tests/support/rom_writer.h"
#include "tests/support/scratch_folder.h"

namespace {

// An archive just under the size limit: 97 entries of mixed patterns.
const ScratchFolder& ArchiveFolder() {
    // Both statics are set up once, on the first call, so repeated runs share one archive. The
    // folder must be declared first because the initializer of written uses its path.
    static const ScratchFolder folder;
    static const bool written = [] {
        std::vector<std::vector<u8>> entries;
        // The entries together stay at least 4096 bytes below the limit, which leaves room for
        // what the archive holds besides their data.
        const u32 entrySize = (kResourceSizeLimit - 4096) / 97;
        for (u32 id = 1; id <= 97; ++id) entries.push_back(romfile::PatternBytes(entrySize, id));
        return romfile::WriteResourceFile(folder.Path() / "resource.rom", entries);
    }();
    if (!written) std::fprintf(stderr, "could not write the archive\n");
    return folder;
}

void BM_LoadTenMegabyteArchive(benchmark::State& state) {
    const ScratchFolder& folder = ArchiveFolder();
    CDataFile::SetSearchPaths(folder.Prefix().c_str(), nullptr, nullptr);
    for (auto _ : state) {
        if (!CResourceRom::Load()) {
            state.SkipWithError("the archive did not load");
            // Leaving by break instead of return lets the Free and the path reset below still run.
            break;
        }
        benchmark::DoNotOptimize(theResourceBlock);
    }
    state.SetBytesProcessed(static_cast<i64>(state.iterations()) * theResourceSize);
    CResourceRom::Free();
    CDataFile::SetSearchPaths(nullptr, nullptr, nullptr);
}
BENCHMARK(BM_LoadTenMegabyteArchive)->Unit(benchmark::kMillisecond);

void BM_CachedOpenAndRead(benchmark::State& state) {
    static const ScratchFolder folder;
    const std::string picture(300 * 1024, 'p');
    for (int i = 0; i < 100; ++i) folder.Write("bmcm/pic" + std::to_string(i) + ".kgd", picture);
    CDataFile::SetSearchPaths(folder.Prefix().c_str(), nullptr, nullptr);
    CDataFile::EnableCache(1);
    // Each file written above has exactly this size, so one buffer fits them all.
    std::vector<char> buffer(picture.size());
    int i = 0;
    for (auto _ : state) {
        CDataFile file;
        // The index wraps at 100: passes 0 and 100 both open pic0, so from pass 100 on every name
        // has been opened before. Building the name is part of the measured time.
        const std::string name = "bmcm\\pic" + std::to_string(i++ % 100) + ".kgd";
        if (!file.Open(name.c_str(), CDataFile::kRead) || !file.Read(buffer.data(), static_cast<i32>(file.GetSize()))) {
            state.SkipWithError("open failed");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    // This is also reached after a failed open. The cache switch and search paths belong to the
    // class, not to one file object, so they would otherwise carry over into later benchmarks.
    CDataFile::FreeCache();
    CDataFile::EnableCache(0);
    CDataFile::SetSearchPaths(nullptr, nullptr, nullptr);
}
BENCHMARK(BM_CachedOpenAndRead)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
