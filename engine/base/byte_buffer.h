#pragma once
// A heap byte buffer whose copies refuse ranges outside it. The block is
// zero-filled, so nothing uninitialised ever reaches a written file.
#include "engine/base/types.h"

class CByteBuffer {
public:
    // Largest capacity a buffer accepts (256 MiB); larger requests fail.
    static constexpr i32 kMaxCapacity = 256 * 1024 * 1024;

    CByteBuffer() = default;
    explicit CByteBuffer(i32 size) { Allocate(size); }
    virtual ~CByteBuffer();
    CByteBuffer(const CByteBuffer&) = delete;
    CByteBuffer& operator=(const CByteBuffer&) = delete;

    // Frees the old block; allocates size rounded up to a multiple of 4.
    // Sizes <= 0 or above kMaxCapacity, and failed allocations, give false
    // with no block.
    bool Allocate(i32 size);
    void Free();
    bool Read(i32 offset, void* dst, i32 count) const;
    bool Write(i32 offset, const void* src, i32 count);

    u8* m_data = nullptr;
    i32 m_capacity = 0;
};
