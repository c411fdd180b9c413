#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "engine/base/error_box.h"
#include "engine/data/data_file.h"
#include "engine/host/headless_host.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Standard error as it was at start: fuzzing may close the usual one.
int theReportFd = 2;

// In memory when the machine offers that: files are written once an input.
ScratchFolder& TheFolder() {
    static ScratchFolder folder;
    return folder;
}

void WriteSeeds(const char* folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    for (const FuzzSeed& seed : FuzzSeeds()) {
        const fs::path path = fs::path(folder) / ("seed-" + seed.name);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(seed.bytes.data()),
                  static_cast<std::streamsize>(seed.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            std::exit(1);
        }
    }
}

// Adds -max_len when the target asks for one and the command line has none;
// libFuzzer reads its flags after this start-up.
void AddMaxLength(int* argc, char*** argv) {
    if (FuzzMaxInputLength == nullptr) return;
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) return;
    static std::string flag = "-max_len=" + std::to_string(FuzzMaxInputLength());
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    args.push_back(flag.data());
    args.push_back(nullptr);
    *argv = args.data();
    *argc += 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    AddMaxLength(argc, argv);
    if (const char* folder = std::getenv("KOLVAREN_FUZZ_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    const int fd = dup(2);
    if (fd >= 0) theReportFd = fd;
    host::SetHost(std::make_unique<host::HeadlessHost>());
    // Damaged inputs are reported by the thousand; the text is not the point.
    SetErrorSink([](const std::string&) {});
    return 0;
}

const std::string& FuzzFolder() {
    static const std::string prefix = [] {
        UseFuzzFolder();
        return TheFolder().Prefix();
    }();
    return prefix;
}

void UseFuzzFolder() {
    CDataFile::FreeCache();
    CDataFile::EnableCache(0);
    CDataFile::SetSearchPaths(TheFolder().Prefix().c_str(), nullptr, nullptr);
}

void WriteFuzzFile(const std::string& name, const u8* data, std::size_t size) {
    const fs::path path = fs::path(FuzzFolder()) / name;
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    // A new file rather than one cut short: file systems flush a file that
    // replaces its own contents when it is closed.
    fs::remove(path, error);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) FuzzFail("cannot write a file in the fuzz folder");
    const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written) FuzzFail("cannot write a file in the fuzz folder");
}

void WriteFuzzFile(const std::string& name, const std::vector<u8>& bytes) {
    WriteFuzzFile(name, bytes.data(), bytes.size());
}

void RemoveFuzzFile(const std::string& name) {
    std::error_code error;
    fs::remove(fs::path(FuzzFolder()) / name, error);
}

u8 FuzzInput::Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }

u16 FuzzInput::U16() {
    const u16 low = Byte();
    return static_cast<u16>(low | (Byte() << 8));
}

u32 FuzzInput::U32() {
    const u32 low = U16();
    return low | (static_cast<u32>(U16()) << 16);
}

void FuzzFail(const char* what) {
    const std::string text = std::string("fuzz check failed: ") + what + "\n";
    if (write(theReportFd, text.data(), text.size()) < 0) std::perror(what);
    std::abort();
}
