#pragma once
// Audio without a device: tests pull the samples themselves.
#include "engine/host/host.h"

namespace host {

class HeadlessAudio : public Audio {
public:
    bool Open(AudioSource* source) override;
    void Close() override;
    bool IsOpen() const override { return m_source != nullptr; }
    int SampleRate() const override { return 44100; }
    // Pulls frames from the source as the device would; silence when closed.
    void Pull(i16* stereo, int frames);

    bool m_failOpen = false;  // tests: make Open fail like a missing device
    AudioSource* m_source = nullptr;
};

}  // namespace host
