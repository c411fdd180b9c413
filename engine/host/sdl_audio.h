#pragma once
// The audio device through SDL: 44100 Hz stereo 16-bit (SDL converts when the
// device differs), pulled by SDL's audio callback from the source.
#include <SDL.h>

#include "engine/host/host.h"

namespace host {

class SdlAudio : public Audio {
public:
    SdlAudio() = default;
    ~SdlAudio() override { Close(); }
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Starts SDL's audio subsystem if needed, opens the default device and
    // starts pulling. False (and nothing left open) when SDL has no device.
    bool Open(AudioSource* source) override;
    // Stops the device; once it returns the source is no longer called.
    void Close() override;
    bool IsOpen() const override { return m_device != 0; }
    int SampleRate() const override { return 44100; }

private:
    static void SDLCALL Callback(void* user, Uint8* stream, int length);

    AudioSource* m_source = nullptr;
    SDL_AudioDeviceID m_device = 0;
    bool m_startedSubsystem = false;
};

}  // namespace host
