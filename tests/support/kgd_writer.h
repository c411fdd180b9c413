#pragma once
// Makes ".kgd" picture files for tests and sample data.
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "engine/base/version.h"

// The file bytes of a width x height picture; pixels are given top row first
// (width bytes a row) and stored bottom row first with rows padded to four
// bytes (pad bytes 0xEE, so a reader that shows them is caught).
std::vector<u8> MakeKgd(int width, int height, const std::vector<u8>& pixels,
                        u32 version = FourCC(kCurrentVersion), const char* magic = "KGPD");
// Writes bytes to path; false on any failure.
bool WriteBytesFile(const std::string& path, const std::vector<u8>& bytes);
