#pragma once
// The audio device through SDL: 44100 Hz stereo 16-bit, pulled by SDL's
// audio callback from the mixer.
#include <SDL.h>

#include "engine/host/host.h"

namespace host {

class SdlAudio : public Audio {
public:
    SdlAudio() = default;
    ~SdlAudio() override { Close(); }
    bool Open(AudioSource* source) override;
    void Close() override;
    bool IsOpen() const override { return m_source != nullptr; }
    int SampleRate() const override { return 44100; }

private:
    AudioSource* m_source = nullptr;
};

}  // namespace host
