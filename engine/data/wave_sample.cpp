/*
 * Opening records an entry number, a size and a pointer to bytes owned elsewhere; nothing is
 * copied until a read. A nonzero m_entry is the open flag that both reads test first. Read decodes
 * inside the caller's buffer and ReadSamples into a vector, so the stored bytes stay delta-coded
 * and can be read again.
 */
#include "engine/data/wave_sample.h"

#include <cstring>

#include "engine/data/resource_rom.h"

bool CWaveSample::Open(u32 entry) {
    // Tested before the cast, which would turn 0x10001 into entry 1. Passing entry 0 also closes a
    // sample opened earlier.
    if (entry > 0xFFFFu) return Open(0, nullptr, 0);
    const u16 id = static_cast<u16>(entry);
    return Open(entry, CResourceRom::GetData(id), CResourceRom::GetSize(id));
}

bool CWaveSample::Open(u32 entry, const u8* data, u32 size) {
    m_entry = entry;
    m_data = data;
    m_size = size > static_cast<u32>(kWaveSampleSizeLimit) ? 0 : static_cast<i32>(size);
    if (size > static_cast<u32>(kWaveSampleSizeLimit) || (data == nullptr && size != 0)) {
        m_entry = 0;
        m_size = 0;
        m_data = nullptr;
    }
    return m_entry != 0;
}

bool CWaveSample::Read(void* dst) const {
    if (m_entry == 0) return false;
    if (m_size > 0) std::memcpy(dst, m_data, static_cast<std::size_t>(m_size));
    DeltaDecode(dst, m_size);
    return true;
}

bool CWaveSample::ReadSamples(std::vector<i16>& out) const {
    if (m_entry == 0) return false;
    const std::size_t count = static_cast<std::size_t>(m_size / 2);
    out.assign(count, 0);
    u16 value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const u16 stored = static_cast<u16>(m_data[2 * i] | (m_data[2 * i + 1] << 8));
        value = i == 0 ? stored : static_cast<u16>(value + stored);
        out[i] = static_cast<i16>(value);
    }
    return true;
}

void CWaveSample::DeltaDecode(void* dst, i32 bytes) {
    u8* p = static_cast<u8*>(dst);
    const i32 count = bytes / 2;
    if (count <= 1) return;
    u16 previous = static_cast<u16>(p[0] | (p[1] << 8));
    for (i32 i = 1; i < count; ++i) {
        u8* at = p + 2 * i;
        // The sum must stay 16 bits wide: 0x7FFF plus 1 gives 0x8000, which is -32768 as a sample.
        previous = static_cast<u16>(previous + static_cast<u16>(at[0] | (at[1] << 8)));
        at[0] = static_cast<u8>(previous & 0xFF);
        at[1] = static_cast<u8>(previous >> 8);
    }
}
