#pragma once
// The program's own 8-bit picture files (".kgd"): the magic "KGPD", a version
// code, a u16 width and height, then the rows bottom row first, each padded to
// a multiple of four bytes. A file is valid only when its size is exactly
// 12 + height x stride.
#include <vector>

#include "engine/base/types.h"

// The largest picture side accepted.
inline constexpr i32 kPictureMaxSide = 8192;

class CPictureFile {
public:
    CPictureFile() = default;
    virtual ~CPictureFile() = default;

    // Checks the file's header and size; the result is m_valid.
    bool Open(const char* path);
    i32 Width() const { return m_width; }
    i32 Height() const { return m_height; }
    // Reads the rows into dst (top row first, pitch bytes a row, at least
    // Width bytes each). False unless valid or when the file cannot be read.
    bool ReadPixels(u8* dst, i32 pitch);
    // Reads 3-byte blue, green, red pixels and packs them into the masks.
    bool ReadPixelsRgb(u8* dst, i32 pitch, i32 bitsPerPixel, u32 rMask, u32 gMask, u32 bMask);

    u8 m_valid = 0;
    char m_path[64] = {};
    i32 m_width = 0;
    i32 m_height = 0;
};

// Reads a whole data file (a Windows-style relative path) into out. False
// when it cannot be opened or read.
bool ReadDataFileBytes(const char* path, std::vector<u8>* out);
