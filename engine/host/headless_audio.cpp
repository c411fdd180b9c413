/*
 * Pull runs the source's Mix directly in the caller's thread, so samples are produced only when
 * asked for.
 */
#include "engine/host/headless_audio.h"

#include <algorithm>

namespace host {

bool HeadlessAudio::Open(AudioSource* source) {
    if (m_failOpen || source == nullptr) return false;
    m_source = source;
    return true;
}

void HeadlessAudio::Close() { m_source = nullptr; }

void HeadlessAudio::Pull(i16* stereo, int frames) {
    if (m_source == nullptr) {
        // A frame is two values, so 4 frames clear 8.
        std::fill(stereo, stereo + static_cast<std::ptrdiff_t>(frames) * 2, i16{0});
        return;
    }
    m_source->Mix(stereo, frames);
}

}  // namespace host
