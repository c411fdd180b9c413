#pragma once
// The settings text and the command line. The settings come from the file
// named by the first argument or else "environment.txt"; the text is kept
// upper-cased in a 512-byte buffer and looked up by key name. Reading it also
// decides the three search folders of CDataFile.
#include <array>
#include <string>

#include "engine/base/types.h"

inline constexpr i32 kEnvironmentSize = 512;

// What the settings reader needs from the process, passed in so tests can
// give their own.
struct EnvironmentInputs {
    // The running program's path (its real path, e.g. from /proc/self/exe).
    std::string programPath;
    // The first command-line argument; empty when none was given.
    std::string argument;
    // The current folder (absolute).
    std::string currentFolder;
};

// Copies the first two words of a command line into firstWord and
// secondWord. Blanks separate words; a double quote toggles quoting and is
// dropped; a missing word is empty.
void SplitCommandLine(std::string& firstWord, std::string& secondWord, const char* commandLine);

// The three folder candidates, each ending with a separator or empty:
// [0] the program's folder, [1] the folder of the settings file named by the
// argument (empty without one), [2] the current folder.
std::array<std::string, 3> EnvironmentFolders(const EnvironmentInputs& inputs);

// Reads the settings text into environment (upper-cased, always terminated
// within its 512 bytes, empty when none was found) and sets the search paths
// of CDataFile from FIRSTPATH, SECONDPATH and THIRDPATH. Returns true when a
// non-empty text was read; a missing text is no failure (every key then has
// its default).
bool LoadEnvironment(char (&environment)[kEnvironmentSize], const EnvironmentInputs& inputs);

// The number that follows the first occurrence of key anywhere in the text
// (plain substring search) after exactly one separator character, or
// defaultValue when there is none. Numbers beyond 32 bits are clamped.
i32 GetEnvironmentValue(const char* environment, const char* key, i32 defaultValue);

// A key of the settings text with its default.
struct EnvironmentKey {
    const char* name;
    i32 defaultValue;
};

inline constexpr EnvironmentKey kEnvFirstPath{"FIRSTPATH", 2};
inline constexpr EnvironmentKey kEnvSecondPath{"SECONDPATH", 1};
inline constexpr EnvironmentKey kEnvThirdPath{"THIRDPATH", 0};
inline constexpr EnvironmentKey kEnvResetMidiPort{"RSTMIDPORT", 0};
inline constexpr EnvironmentKey kEnvPlayCdAudio{"PLAYCDDA", 0};
inline constexpr EnvironmentKey kEnvJoy1{"JOY1", 0};
inline constexpr EnvironmentKey kEnvJoy2{"JOY2", 0};
inline constexpr EnvironmentKey kEnvJoy3{"JOY3", 0};
inline constexpr EnvironmentKey kEnvOpeningMovie{"OPMOVIE", 1};
inline constexpr EnvironmentKey kEnvScopeVisible{"SCOPEVISIBLE", 1};
inline constexpr EnvironmentKey kEnvShowSpeed{"SHOWTMSP", 0};
inline constexpr EnvironmentKey kEnvSound{"SND", 1};
inline constexpr EnvironmentKey kEnvMouse1{"MOUSE1", 0};
inline constexpr EnvironmentKey kEnvMouse2{"MOUSE2", 1};
inline constexpr EnvironmentKey kEnvChangeDisplay{"CHANGEDISPLAY", 1};

inline i32 GetEnvironmentValue(const char* environment, const EnvironmentKey& key) {
    return GetEnvironmentValue(environment, key.name, key.defaultValue);
}

// CDLIST01 to CDLIST16: the CD track of song n (1..16), default n + 1.
i32 GetCdListValue(const char* environment, i32 n);
