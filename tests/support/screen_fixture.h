#pragma once
// A temporary data folder set as the only search path, with helpers that put
// picture and palette files into it, and a capture of reported errors.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "tests/support/bmp_writer.h"

class TempDataFolder {
public:
    TempDataFolder();
    ~TempDataFolder();
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    // Writes bytes under a Windows-style relative name ("bmcm\\x.kgd").
    bool Put(const std::string& windowsName, const std::vector<u8>& bytes);
    // Full path of a relative name.
    std::string PathOf(const std::string& relative) const;
    std::vector<u8> Read(const std::string& relative) const;

    std::filesystem::path m_root;
};

// Collects every reported error text while it lives.
class ErrorCapture {
public:
    ErrorCapture();
    ~ErrorCapture();
    std::vector<std::string> m_texts;

private:
    struct Saved;
    Saved* m_saved;
};
