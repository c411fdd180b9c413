#include "engine/host/sdl_audio.h"

namespace host {

bool SdlAudio::Open(AudioSource* source) {
    (void)source;
    return false;
}

void SdlAudio::Close() { m_source = nullptr; }

}  // namespace host
