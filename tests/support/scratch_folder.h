#pragma once
// A fresh folder for one test, removed with everything in it when the
// object goes. It lies in memory (/dev/shm) when the machine offers that,
// since every replaced player file is flushed to disk and a disk-backed
// folder makes that slow.
//
// Made with kOnlySearchFolder, the folder is also the data layer's only
// search folder until the object goes, with the read cache off and empty at
// both ends.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/types.h"

class ScratchFolder {
  public:
    enum Use { kPlain, kOnlySearchFolder };

    explicit ScratchFolder(Use use = kPlain);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // The folder as a search-path prefix: its path with a trailing '/'.
    std::string Prefix() const { return m_path.string() + "/"; }
    // The path of a file in the folder.
    std::string File(const std::string& relative) const { return Prefix() + relative; }
    // Writes a file at the relative path, which may be Windows-style
    // ("bmcm\\x.kgd"); folders are made as needed. False when it fails.
    bool Write(const std::string& relative, const std::string& contents) const;
    bool Write(const std::string& relative, const std::vector<u8>& contents) const;
    // The file's contents; empty when it cannot be read.
    std::string Read(const std::string& relative) const;
    std::vector<u8> Bytes(const std::string& relative) const;
    bool Has(const std::string& relative) const;
    // The names in the folder (or a subfolder), sorted.
    std::vector<std::string> List(const std::string& relative = "") const;

  private:
    std::filesystem::path m_path;
    bool m_searchFolder;
};
