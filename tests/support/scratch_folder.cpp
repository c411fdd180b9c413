/*
 * Makes a uniquely named folder, offers file access by names relative to it, and deletes it at the
 * end. In search-folder mode it also resets the data layer's cache and search paths on both
 * construction and destruction, which is state shared by the whole process.
 */
#include "tests/support/scratch_folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/data/data_file.h"
#include "tests/support/fixture_failure.h"

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(Use use) : m_searchFolder(use == kOnlySearchFolder) {
    std::error_code ec;
    const fs::path base =
        ::access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path(ec);
    std::string pattern = (base / "kolvaren-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in pattern itself, which is why pattern then
    // becomes m_path.
    const char* made = ::mkdtemp(pattern.data());
    if (made == nullptr)
        ReportFixtureFailure(("cannot make a scratch folder under " + base.string()).c_str());
    m_path = pattern;
    if (m_searchFolder) {
        CDataFile::FreeCache();
        CDataFile::EnableCache(0);
        CDataFile::SetSearchPaths(Prefix().c_str(), nullptr, nullptr);
    }
}

ScratchFolder::~ScratchFolder() {
    // The data layer is turned away from the folder before it is removed. The search paths become
    // null, not what they were before construction.
    if (m_searchFolder) {
        CDataFile::FreeCache();
        CDataFile::EnableCache(0);
        CDataFile::SetSearchPaths(nullptr, nullptr, nullptr);
    }
    std::error_code ec;
    // A test may have taken the write permission away.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
    // The error_code forms keep a failed clean-up from throwing out of the destructor.
    fs::remove_all(m_path, ec);
}

bool ScratchFolder::Write(const std::string& relative, const std::string& contents) const {
    std::string name = relative;
    // Read, Bytes, Has and List do no such conversion and need forward slashes.
    std::replace(name.begin(), name.end(), '\\', '/');
    const fs::path path = m_path / name;
    std::error_code ec;
    // An error here is passed over because opening the file then fails as well. The stream is
    // closed before good() is asked, so that a failure to write out buffered bytes counts too.
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    out.close();
    if (!out.good()) ReportFixtureFailure(("cannot write " + path.string()).c_str());
    return out.good();
}

bool ScratchFolder::Write(const std::string& relative, const std::vector<u8>& contents) const {
    return Write(relative, std::string(contents.begin(), contents.end()));
}

std::string ScratchFolder::Read(const std::string& relative) const {
    std::ifstream in(m_path / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<u8> ScratchFolder::Bytes(const std::string& relative) const {
    const std::string text = Read(relative);
    return std::vector<u8>(text.begin(), text.end());
}

bool ScratchFolder::Has(const std::string& relative) const {
    std::error_code ec;
    return fs::exists(m_path / relative, ec);
}

std::vector<std::string> ScratchFolder::List(const std::string& relative) const {
    std::vector<std::string> names;
    std::error_code ec;
    // With ec, a missing folder gives an empty list instead of an exception. The iteration order
    // is unspecified, hence the sort.
    for (const auto& entry : fs::directory_iterator(m_path / relative, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
