/*
 * Turns the command line and a settings text into the three search folders of CDataFile, and looks
 * up numbers in that text. LoadEnvironment reads the file named by the argument; if that gives no
 * text, it sets a provisional search order and looks for environment.txt. The path keys found in
 * the text, or their defaults, then pick the final order from the candidates of
 * EnvironmentFolders. The text is upper-cased once on reading, so later lookups are plain searches
 * for upper-case keys.
 */
#include "engine/data/environment.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#include "engine/data/data_file.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsSeparator(char c) { return c == '/' || c == '\\'; }
// Wider than IsBlank because a number may stand on a later line than its key; on the command line
// only spaces and tabs separate words.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Copies one word starting at *cursor and moves the cursor past it.
std::string NextWord(const char*& cursor) {
    while (IsBlank(*cursor)) ++cursor;
    std::string word;
    // Quotes may open and close inside a word: a"b c"d gives the one word ab cd. An unclosed quote
    // runs to the end of the line.
    bool quoted = false;
    for (; *cursor != '\0'; ++cursor) {
        const char c = *cursor;
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        // The cursor stays on the blank, which the next call skips; at the end of the line it
        // stays on the terminator, so further calls return empty words.
        if (IsBlank(c) && !quoted) break;
        word += c;
    }
    return word;
}

// The folder part of a path: everything up to and including its last
// separator; empty when it has none.
std::string FolderOf(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// Only a leading separator counts; a drive letter does not make a path absolute here.
bool IsAbsolute(const std::string& path) { return !path.empty() && IsSeparator(path.front()); }

std::string WithSeparator(std::string folder) {
    // An empty folder stays empty, so that it is skipped as a search path; a lone '/' would mean
    // the root folder.
    if (!folder.empty() && !IsSeparator(folder.back())) folder += '/';
    return folder;
}

// A relative argument names a file under the current folder.
std::string UnderCurrentFolder(const std::string& path, const std::string& currentFolder) {
    if (path.empty() || IsAbsolute(path) || currentFolder.empty()) return path;
    return WithSeparator(currentFolder) + path;
}

void UpperCase(char* text) {
    for (; *text != '\0'; ++text) {
        // Only a to z change, whatever the locale; other bytes keep their value.
        if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
    }
}

// Reads up to 511 bytes of file into environment, terminated and upper-cased.
void ReadSettings(CDataFile& file, char (&environment)[kEnvironmentSize]) {
    const i32 got = file.ReadUpTo(environment, kEnvironmentSize);
    // A full read of 512 bytes gives 511, so the last byte gives way to the terminator; a read of
    // 10 gives 10, and a failed one 0, an empty text.
    const i32 end = got < kEnvironmentSize - 1 ? got : kEnvironmentSize - 1;
    environment[end] = '\0';
    UpperCase(environment);
}

}  // namespace

void SplitCommandLine(std::string& firstWord, std::string& secondWord, const char* commandLine) {
    if (commandLine == nullptr) commandLine = "";
    const char* cursor = commandLine;
    firstWord = NextWord(cursor);
    secondWord = NextWord(cursor);
}

std::array<std::string, 3> EnvironmentFolders(const EnvironmentInputs& inputs) {
    // The argument's folder is cut first, so a bare name keeps an empty one.
    return {FolderOf(inputs.programPath), UnderCurrentFolder(FolderOf(inputs.argument), inputs.currentFolder),
            WithSeparator(inputs.currentFolder)};
}

bool LoadEnvironment(char (&environment)[kEnvironmentSize], const EnvironmentInputs& inputs) {
    std::memset(environment, 0, sizeof environment);

    if (!inputs.argument.empty()) {
        const std::string path = ResolveDataPath(UnderCurrentFolder(inputs.argument, inputs.currentFolder), false);
        if (!path.empty()) {
            if (std::FILE* stream = std::fopen(path.c_str(), "rb")) {
                CDataFile file;
                // The CDataFile takes over the stream and closes it in its destructor. Its
                // defaults, read mode and no cache slot, already fit a file read directly.
                file.m_file = stream;
                ReadSettings(file, environment);
            }
        }
    }

    const std::array<std::string, 3> folders = EnvironmentFolders(inputs);
    // An empty first byte covers a missing argument, a file that did not open and an empty file
    // alike.
    if (environment[0] == '\0') {
        // This order serves only the search for environment.txt: the argument's folder, the
        // current folder, then the program's. It is replaced below.
        CDataFile::SetSearchPaths(folders[1].c_str(), folders[2].c_str(), folders[0].c_str());
        CDataFile file;
        if (file.Open("environment.txt", CDataFile::kRead, 1)) ReadSettings(file, environment);
    }

    auto candidate = [&](const EnvironmentKey& key) {
        const i32 value = GetEnvironmentValue(environment, key);
        // A value outside 0 to 2 picks the program's folder. The pointer stays valid because
        // folders outlives the call that copies the paths.
        return folders[value >= 0 && value <= 2 ? value : 0].c_str();
    };
    CDataFile::SetSearchPaths(candidate(kEnvFirstPath), candidate(kEnvSecondPath), candidate(kEnvThirdPath));
    return environment[0] != '\0';
}

i32 GetEnvironmentValue(const char* environment, const char* key, i32 defaultValue) {
    // An empty key would match at position 0 of any text, so it counts as not found.
    if (environment == nullptr || key == nullptr || *key == '\0') return defaultValue;
    // The length is capped at the buffer size, so a text without a terminator is not read past its
    // 512 bytes.
    const std::string_view text(environment, strnlen(environment, kEnvironmentSize));
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos) return defaultValue;
    // Exactly one separator character follows the key; the number starts
    // after it, and both must lie within the text.
    std::size_t pos = at + std::strlen(key) + 1;
    if (pos >= text.size()) return defaultValue;
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // A digit must follow the sign directly: "-5" is a number, "- 4" gives the default.
    if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return defaultValue;
    i64 value = 0;
    constexpr i64 kCap = i64{1} << 40;  // far beyond 32 bits; digits past it change nothing
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        // The value is below 2^40 before each step, so ten times it plus a digit fits easily in 64
        // bits; further digits are passed over.
        if (value < kCap) value = value * 10 + (text[pos] - '0');
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<i32>::max()) return std::numeric_limits<i32>::max();
    if (value < std::numeric_limits<i32>::min()) return std::numeric_limits<i32>::min();
    return static_cast<i32>(value);
}

i32 GetCdListValue(const char* environment, i32 n) {
    char key[16];
    // The two-digit form keeps keys apart in a substring search: CDLIST1 would also match inside
    // CDLIST16, CDLIST01 does not.
    std::snprintf(key, sizeof key, "CDLIST%02d", n);
    return GetEnvironmentValue(environment, key, n + 1);
}
