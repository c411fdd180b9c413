#pragma once
// The resource archive "resource.rom": numbered entries packed into one file,
// loaded and unpacked once at start-up into theResourceBlock, and handed out
// by entry number.
#include "engine/base/types.h"

// The unpacked body; null before loading and after freeing.
extern u8* theResourceBlock;
// Its length in bytes; 0 without a body.
extern u32 theResourceSize;

// Largest unpacked size an archive may give (exclusive).
inline constexpr i32 kResourceSizeLimit = 0xA00000;

class CResourceRom {
public:
    // Frees any body, then reads, checks and unpacks "resource.rom" from the
    // search paths (never through the read cache). False on any fault; no
    // partial archive is kept.
    static bool Load();
    static void Free();
    // Entry id (1-based) of the body; null (size 0) for id 0, an id beyond
    // the offset table, or an entry whose offsets run backwards or past the
    // body.
    static const u8* GetData(u16 id);
    static u32 GetSize(u16 id);
};
