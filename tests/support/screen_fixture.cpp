#include "tests/support/screen_fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/base/error_box.h"
#include "engine/data/data_file.h"
#include "tests/support/kgd_writer.h"

TempDataFolder::TempDataFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kolvaren-screen-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (mkdtemp(buffer.data()) != nullptr) m_root = buffer.data();
    CDataFile::FreeCache();
    CDataFile::EnableCache(0);
    const std::string prefix = m_root.string() + "/";
    CDataFile::SetSearchPaths(prefix.c_str(), nullptr, nullptr);
}

TempDataFolder::~TempDataFolder() {
    CDataFile::FreeCache();
    CDataFile::SetSearchPaths(nullptr, nullptr, nullptr);
    std::error_code error;
    if (!m_root.empty()) std::filesystem::remove_all(m_root, error);
}

bool TempDataFolder::Put(const std::string& windowsName, const std::vector<u8>& bytes) {
    std::string name = windowsName;
    for (char& c : name)
        if (c == '\\') c = '/';
    const std::filesystem::path path = m_root / name;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    return WriteBytesFile(path.string(), bytes);
}

std::string TempDataFolder::PathOf(const std::string& relative) const { return (m_root / relative).string(); }

std::vector<u8> TempDataFolder::Read(const std::string& relative) const {
    std::ifstream in(PathOf(relative), std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ErrorCapture::Saved {
    ErrorSink sink;
};

ErrorCapture::ErrorCapture() : m_saved(new Saved) {
    m_saved->sink = SetErrorSink([this](const std::string& text) { m_texts.push_back(text); });
}

ErrorCapture::~ErrorCapture() {
    SetErrorSink(m_saved->sink);
    delete m_saved;
}
