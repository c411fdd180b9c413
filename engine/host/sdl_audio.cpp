/*
 * Lets SDL's audio thread pull samples from the source's Mix through a callback. Open and Close
 * share m_source with that thread, so the source is set before the device exists and, on closing,
 * cleared once the device is gone.
 */
#include "engine/host/sdl_audio.h"

#include <cstdio>
#include <cstring>

namespace host {

namespace {
constexpr int kFramesPerCallback = 1024;
}

void SDLCALL SdlAudio::Callback(void* user, Uint8* stream, int length) {
    auto* self = static_cast<SdlAudio*>(user);
    // A frame is two 16-bit samples, 4 bytes, so a request of 4096 bytes is 1024 frames.
    const int frames = length / static_cast<int>(2 * sizeof(i16));
    if (self->m_source == nullptr || frames <= 0) {
        std::memset(stream, 0, static_cast<std::size_t>(length));
        return;
    }
    self->m_source->Mix(reinterpret_cast<i16*>(stream), frames);
    // A length that is no multiple of 4 leaves a tail that Mix does not fill: of 4098 bytes the
    // last 2 are zeroed here.
    const int used = frames * static_cast<int>(2 * sizeof(i16));
    if (used < length) std::memset(stream + used, 0, static_cast<std::size_t>(length - used));
}

bool SdlAudio::Open(AudioSource* source) {
    Close();
    if (source == nullptr) return false;
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "audio: %s\n", SDL_GetError());
            return false;
        }
        // SDL counts subsystem starts, so Close gives back just the one made here.
        m_startedSubsystem = true;
    }
    SDL_AudioSpec want{};
    want.freq = SampleRate();
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kFramesPerCallback;
    want.callback = &SdlAudio::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts from this format to the device's.
    m_source = source;
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_device == 0) {
        std::fprintf(stderr, "audio: %s\n", SDL_GetError());
        m_source = nullptr;
        Close();
        return false;
    }
    // SDL opens a device paused; the callback starts with this call.
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void SdlAudio::Close() {
    if (m_device != 0) {
        // Closing waits for a running callback to return.
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
    m_source = nullptr;
    if (m_startedSubsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_startedSubsystem = false;
    }
}

}  // namespace host
