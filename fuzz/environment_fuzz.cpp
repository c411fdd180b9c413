// The settings text: read from "environment.txt" in the program's folder or
// from the file the command line names (the input's first byte chooses),
// then every key looked up.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/data_file.h"
#include "engine/data/environment.h"
#include "fuzz/fuzz_support.h"

namespace {

// The choice byte goes in front of the text, where the target takes it off again; the text itself
// is stored without a closing zero.
FuzzSeed Text(const char* name, u8 how, const std::string& text) {
    std::vector<u8> bytes = {how};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return {name, bytes};
}

constexpr EnvironmentKey kKeys[] = {
    kEnvFirstPath, kEnvSecondPath, kEnvThirdPath, kEnvResetMidiPort, kEnvPlayCdAudio,
    kEnvJoy1,      kEnvJoy2,       kEnvJoy3,      kEnvOpeningMovie,  kEnvScopeVisible,
    kEnvShowSpeed, kEnvSound,      kEnvMouse1,    kEnvMouse2,        kEnvChangeDisplay};

}  // namespace

std::vector<FuzzSeed> FuzzSeeds() {
    // The seeds vary the separators (equals sign, space, tab, either line ending), and "numbers"
    // holds values outside 32 bits: -2147483649 is one below the smallest i32.
    return {Text("default", 0, "FIRSTPATH=1\r\nSECONDPATH=0\r\nTHIRDPATH=2\r\nSND=0\r\nJOY1=3\r\n"),
            Text("named", 1, "firstpath 2\nplaycdda=1\ncdlist01=4\ncdlist16=-7\nchangedisplay=0\n"),
            Text("numbers", 0,
                 "SHOWTMSP=99999999999999999999 MOUSE1=-2147483649 OPMOVIE=+5 SCOPEVISIBLE=\t 3"),
            Text("quoted", 2, "RSTMIDPORT=1\r\nMOUSE2=0\r\n")};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const u8 how = in.Byte();
    const std::string& folder = FuzzFolder();
    EnvironmentInputs inputs;
    inputs.programPath = folder + "kolvaren";
    inputs.currentFolder = folder;
    std::string file = "environment.txt";
    // An empty input gives 0 here and so an empty "environment.txt"; a byte of 7 leaves 1 and
    // takes this branch.
    if (how % 3 == 1) {
        file = "conf/settings.txt";
        // Letter case and separator differ from the file written, so it is found only if the
        // loader bridges both.
        inputs.argument = "CONF\\Settings.TXT";
    } else if (how % 3 == 2) {
        file = "my settings.txt";
        inputs.argument = folder + "my settings.txt";
    }
    WriteFuzzFile(file, in.Rest(), in.RestSize());

    char environment[kEnvironmentSize];
    // Filled with a non-zero byte so that the length check below passes only if the loader wrote a
    // terminator itself.
    std::memset(environment, 0x55, sizeof environment);
    LoadEnvironment(environment, inputs);
    FUZZ_CHECK(strnlen(environment, kEnvironmentSize) < kEnvironmentSize);
    const std::array<std::string, 3> folders = EnvironmentFolders(inputs);
    for (const std::string& path : theSearchPaths)
        FUZZ_CHECK(path == folders[0] || path == folders[1] || path == folders[2]);
    i32 sum = 0;
    for (const EnvironmentKey& key : kKeys) sum ^= GetEnvironmentValue(environment, key);
    for (i32 n = 1; n <= 16; ++n) sum ^= GetCdListValue(environment, n);
    RemoveFuzzFile(file);
    // FuzzFolder() sets the search folder on its first call only, so it has to be restored here
    // for the next input.
    UseFuzzFolder();
    return sum & 0;
}
