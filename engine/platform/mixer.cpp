#include "engine/platform/mixer.h"

#include <algorithm>
#include <vector>

void CMixer::Mix(i16* stereo, int frames) {
    std::vector<i32> accumulator(static_cast<std::size_t>(frames) * 2, 0);
    if (m_music != nullptr) m_music->Render(accumulator.data(), frames);
    for (std::size_t i = 0; i < accumulator.size(); ++i)
        stereo[i] = static_cast<i16>(std::clamp(accumulator[i], -32768, 32767));
}

void CMixer::SetMusicStream(MusicStream* stream) { m_music = stream; }
