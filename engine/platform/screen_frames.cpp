/*
 * Decodes a run-length coded full-screen frame either into a picture slot or straight into the
 * back buffer, and reports success only when the decoder returns a positive result.
 */
#include "engine/platform/screen.h"

#include "engine/base/error_box.h"
#include "engine/data/screen_rle.h"

namespace {
constexpr i32 kWidth = host::kScreenWidth;
constexpr i32 kHeight = host::kScreenHeight;
}  // namespace

bool CScreen::DecodeFrameIntoSlot(i32 slot, const u8* frame, i32 frameLength) {
    CSurface* s = Slot(slot);
    if (m_video == nullptr || s == nullptr) return false;
    // The decoder is handed the pitch but no height or width, so a slot smaller than the screen
    // has to be refused here.
    if (s->width < kWidth || s->height < kHeight) {
        ReportError("Could not get SurfaceDesc!");
        return false;
    }
    // A frame that is short or damaged may have drawn part of the picture.
    return frame != nullptr && DecodeScreenRle(frame, frameLength, s->pixels.data(), s->pitch) > 0;
}

bool CScreen::DecodeFrameIntoBackBuffer(const u8* frame, i32 frameLength) {
    if (m_video == nullptr || !m_backBuffer || frame == nullptr) return false;
    return DecodeScreenRle(frame, frameLength, m_backBuffer->pixels.data(), m_backBuffer->pitch) > 0;
}
