#pragma once
// A fresh folder under the system's temporary folder for one test, removed
// with everything in it when the object goes.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/types.h"

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // The folder as a search-path prefix: its path with a trailing '/'.
    std::string Prefix() const { return m_path.string() + "/"; }
    // Writes a file at the relative path (folders made as needed).
    void Write(const std::string& relative, const std::string& contents) const;
    void Write(const std::string& relative, const std::vector<u8>& contents) const;
    // The file's contents; empty when it cannot be read.
    std::string Read(const std::string& relative) const;
    // The names in the folder (or a subfolder), sorted.
    std::vector<std::string> List(const std::string& relative = "") const;

private:
    std::filesystem::path m_path;
};
