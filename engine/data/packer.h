#pragma once
// The program's packed-block format: a byte LZ scheme with an escape byte and
// a one-byte check, packed and unpacked in place.
#include "engine/base/types.h"

// Packs n bytes in place; returns the packed length, or 0 (buffer unchanged)
// when packing would not shrink the data or n <= 4.
i32 PackInPlace(u8* buffer, i32 n);
// The most bytes a packed block of packedLength bytes can unpack to: no token
// gives more than sixteen bytes for each byte it takes. A larger size is
// damage, and readers refuse it before making a buffer of that size.
constexpr i64 MaxUnpackedLength(i64 packedLength) { return packedLength * 16; }

// buffer holds a packed block of packedLength bytes and has room for n bytes.
// Unpacks it to n bytes in place and checks the check byte. Returns non-zero
// (all bits set) on success; 0 on damage, the buffer then unchanged.
i32 UnpackInPlace(u8* buffer, i32 n, i32 packedLength);
