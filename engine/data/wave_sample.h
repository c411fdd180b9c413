#pragma once
// One sound sample of the resource archive: 16-bit little-endian mono PCM at
// 11025 Hz, stored delta-coded (every stored word after the first is the
// difference from the sample before it, wrapping at 16 bits).
#include <vector>

#include "engine/base/types.h"

// The description of a sample's format handed to the sound system.
struct WaveFormat {
    u16 formatTag = 0;  // 1: PCM
    u16 channels = 0;
    u32 samplesPerSec = 0;
    u32 avgBytesPerSec = 0;
    u16 blockAlign = 0;
    u16 bitsPerSample = 0;
    u16 extraSize = 0;
};

inline constexpr WaveFormat kWaveFormat{1, 1, 11025, 22050, 2, 16, 0};

// Entries larger than this do not open.
inline constexpr i32 kWaveSampleSizeLimit = 1000000;

class CWaveSample {
public:
    virtual ~CWaveSample() = default;

    // Opens an archive entry. Its size is taken at once; an entry above the
    // size limit (or beyond the archive's 16-bit entry numbers) does not
    // open. True when open. An entry of size 0 opens, with Size 0.
    bool Open(u32 entry);
    // The same over bytes held elsewhere (a test's fixture, a loaded file);
    // the bytes must outlive the reads.
    bool Open(u32 entry, const u8* data, u32 size);
    // Bytes; 0 when not open.
    i32 Size() const { return m_entry != 0 ? m_size : 0; }
    u32 Entry() const { return m_entry; }
    static void Format(WaveFormat* out) { *out = kWaveFormat; }
    // Copies the entry's Size() bytes to dst and decodes them in place; false
    // when not open.
    bool Read(void* dst) const;
    // The decoded samples: floor(Size() / 2) of them; false when not open.
    bool ReadSamples(std::vector<i16>& out) const;
    // Undoes the delta coding of `bytes` bytes in place: floor(bytes / 2)
    // samples, a trailing odd byte left as it is. dst need not be aligned.
    static void DeltaDecode(void* dst, i32 bytes);

private:
    u32 m_entry = 0;
    i32 m_size = 0;
    const u8* m_data = nullptr;
};
