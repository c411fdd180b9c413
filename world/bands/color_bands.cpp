/*
 * Paints a vertical stack of colour bands down the screen and scrolls it. The scroll position is a
 * pair: the band at the top and the lines already gone from it. Step spends one frame of the
 * motion and passes the speed to Scroll, which moves the offset and then carries it across band
 * borders; Draw reads the pair and changes nothing. SetBands stores the pair unchecked, so Scroll
 * and Draw each clamp the band index before they use it.
 */
#include "world/bands/color_bands.h"

#include <algorithm>
#include <cstring>

#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/wrap.h"
#include "world/objects/call_trace.h"

namespace {

constexpr i32 kScreenWidth = 640;
constexpr i32 kScreenHeight = 480;
constexpr ColorBand kResetBand{180, 0, 512};

}  // namespace

i32 CColorBands::Height(i32 band) const {
    const i32 h = m_entries[static_cast<std::size_t>(band)].height;
    return h < 0 ? 0 : h;
}

void CColorBands::Reset() {
    TraceCall("bands.Reset");
    m_entries.clear();
    m_count = 0;
    m_current = 0;
    m_offset = 0;
    m_stepsLeft = 0;
    m_speed = 0;
    SetBands(&kResetBand, 1, 0, 0);
}

i32 CColorBands::SetBands(const ColorBand* entries, i32 count, i32 current, i32 offset) {
    const i32 n = entries != nullptr && count > 0 ? count : 0;
    // A null entries comes with n = 0 here, and null + 0 is a valid empty range.
    m_entries.assign(entries, entries + n);
    m_count = n;
    m_current = current;
    m_offset = offset;
    return n * 4;
}

i32 CColorBands::SetBandsFromBytes(const u8* bytes, i32 count, i32 current, i32 offset) {
    const i32 n = bytes != nullptr && count > 0 ? count : 0;
    std::vector<ColorBand> bands(static_cast<std::size_t>(n));
    for (i32 i = 0; i < n; ++i) {
        const u8* b = bytes + 4 * static_cast<std::size_t>(i);
        bands[static_cast<std::size_t>(i)].colour = b[0];
        bands[static_cast<std::size_t>(i)].spare = b[1];
        bands[static_cast<std::size_t>(i)].height =
            static_cast<i16>(static_cast<u16>(b[2] | (b[3] << 8)));
    }
    return SetBands(bands.data(), n, current, offset);
}

void CColorBands::SetMotion(i32 speed, u32 steps) {
    m_speed = speed;
    m_stepsLeft = steps;
}

void CColorBands::Step() {
    TraceCall("bands.Step");
    if (m_stepsLeft == 0) return;
    --m_stepsLeft;
    Scroll(m_speed);
}

void CColorBands::Scroll(i32 lines) {
    if (lines == 0) return;
    m_offset = WrapAdd(m_offset, lines);
    if (m_count == 0) return;
    m_current = std::clamp(m_current, 0, m_count - 1);
    if (m_offset > 0) {
        // Using >= passes a band that is exactly used up and one of height 0. With heights 100,
        // 400, 200, an offset of 150 in band 0 becomes 50 in band 1.
        while (m_current < m_count - 1 && m_offset >= Height(m_current)) {
            m_offset -= Height(m_current);
            ++m_current;
        }
    } else if (m_offset < 0) {
        while (m_current > 0 && m_offset < 0) {
            --m_current;
            m_offset = WrapAdd(m_offset, Height(m_current));
        }
    }
}

void CColorBands::Draw() const {
    if (m_count == 0) return;
    CScreen& screen = theWorld.m_screen;
    // 64-bit lines so that no offset can overflow the walk.
    i64 y = 0;
    i64 skip = m_offset;
    for (i32 i = std::clamp(m_current, 0, m_count - 1); i < m_count && y < kScreenHeight; ++i) {
        // An offset beyond the band makes h negative and y drops below 0, lifting what follows:
        // height 100 with offset 150 puts the next band's top at -50, and the max below trims it.
        i64 h = static_cast<i64>(Height(i)) - skip;
        if (i == m_count - 1 || y + h > kScreenHeight) h = kScreenHeight - y;
        const i64 top = std::max<i64>(y, 0);
        const i64 bottom = std::min<i64>(y + h, kScreenHeight);
        if (bottom > top) {
            const RECT r{0, static_cast<i32>(top), kScreenWidth, static_cast<i32>(bottom)};
            screen.FillRect(0, &r, m_entries[static_cast<std::size_t>(i)].colour);
        }
        y += h;
        skip = 0;
    }
}

i32 CColorBands::CopyBands(ColorBand* out) const {
    if (out == nullptr || m_count == 0) return 0;
    std::memcpy(out, m_entries.data(), static_cast<std::size_t>(m_count) * sizeof(ColorBand));
    return m_count * 4;
}
