#pragma once
// What every fuzz target shares. A target file defines FuzzSeeds() and
// LLVMFuzzerTestOneInput; the start-up here puts the headless host in place,
// keeps reported errors off standard error and, when KOLVAREN_FUZZ_SEEDS
// names a folder, writes the target's seeds there and exits instead of
// fuzzing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/types.h"

struct FuzzSeed {
    std::string name;
    std::vector<u8> bytes;
};

// The target's seed inputs, made with the fixture writers.
std::vector<FuzzSeed> FuzzSeeds();

// A target may define this: the longest input worth trying, when longer ones
// only slow it down (libFuzzer's -max_len, unless the command line gives one).
__attribute__((weak)) std::size_t FuzzMaxInputLength();

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// A folder of the target's own, made the only search folder on first use
// (with the read cache off) and removed at exit.
const std::string& FuzzFolder();
// Makes the fuzz folder the only search folder again (readers of the
// settings text change the search folders).
void UseFuzzFolder();
// Writes bytes as the file name (relative, '/' separators) in the fuzz folder.
void WriteFuzzFile(const std::string& name, const u8* data, std::size_t size);
void WriteFuzzFile(const std::string& name, const std::vector<u8>& bytes);
void RemoveFuzzFile(const std::string& name);

// Reads the input's words from the front, little-endian, giving 0 past its
// end, so a target can take a few choices before handing the rest on.
class FuzzInput {
  public:
    FuzzInput(const u8* data, std::size_t size) : m_data(data), m_size(size) {}
    u8 Byte();
    u16 U16();
    u32 U32();
    const u8* Rest() const { return m_data + m_pos; }
    std::size_t RestSize() const { return m_size - m_pos; }

  private:
    const u8* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// A crash that names what a reader broke: fuzzing reports it with the input.
[[noreturn]] void FuzzFail(const char* what);
#define FUZZ_CHECK(condition)                   \
    do {                                        \
        if (!(condition)) FuzzFail(#condition); \
    } while (0)
