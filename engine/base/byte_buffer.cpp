/*
 * Owns one zero-filled heap block and copies bytes in and out after a shared range test. The test
 * uses the rounded capacity, so the padding bytes after the requested size can be read and written
 * too.
 */
#include "engine/base/byte_buffer.h"

#include <cstring>
#include <new>

CByteBuffer::~CByteBuffer() { Free(); }

void CByteBuffer::Free() {
    delete[] m_data;
    m_data = nullptr;
    m_capacity = 0;
}

bool CByteBuffer::Allocate(i32 size) {
    Free();
    if (size <= 0 || size > kMaxCapacity) return false;
    // Adding 3 and clearing the low two bits rounds up to a multiple of 4: 5 becomes 8, and 8
    // stays 8.
    const i32 capacity = static_cast<i32>((static_cast<i64>(size) + 3) & ~i64{3});
    // The trailing parentheses zero the block, and nothrow turns a failed allocation into null
    // instead of an exception.
    u8* block = new (std::nothrow) u8[static_cast<std::size_t>(capacity)]();
    if (block == nullptr) return false;
    m_data = block;
    m_capacity = capacity;
    return true;
}

namespace {
bool InRange(i32 offset, i32 count, i32 capacity) {
    if (offset < 0 || count < 0) return false;
    // Summed in 64 bits, so INT_MAX + INT_MAX stays large and fails instead of wrapping to a
    // negative number.
    return static_cast<i64>(offset) + static_cast<i64>(count) <= static_cast<i64>(capacity);
}
}  // namespace

bool CByteBuffer::Read(i32 offset, void* dst, i32 count) const {
    if (m_data == nullptr || !InRange(offset, count, m_capacity)) return false;
    if (count > 0) std::memcpy(dst, m_data + offset, static_cast<std::size_t>(count));
    return true;
}

bool CByteBuffer::Write(i32 offset, const void* src, i32 count) {
    if (m_data == nullptr || !InRange(offset, count, m_capacity)) return false;
    if (count > 0) std::memcpy(m_data + offset, src, static_cast<std::size_t>(count));
    return true;
}
