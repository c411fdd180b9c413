/*
 * Fills the numbered slots of a mixer with decoded samples and starts them with a pan or, for the
 * jingle, a pitch. Init must succeed before anything sounds: it sets m_directSound, and a null
 * there turns loads into successes and plays into no-ops. LoadSlotsForMode walks a mode's table
 * and hands each listed entry to LoadSlot; one failed load closes everything through Shutdown.
 * Play and PlayJingleStep choose slot, pan and frequency on the mixer and finish in StartSlot.
 */
#include "engine/platform/sound_player.h"

#include <algorithm>
#include <vector>

#include "engine/base/error_box.h"
#include "engine/data/wave_sample.h"
#include "engine/host/host.h"
#include "engine/platform/mixer.h"

namespace {

bool ValidSlot(int slot) { return slot >= 0 && slot < kSoundSlots; }

// Sample entries per slot for the modes that fill slots; 0 keeps the slot.
constexpr u8 kGameSlots[kSoundSlots] = {39, 40, 28, 28, 22, 30, 34, 35, 32, 33, 29,
                                        21, 27, 23, 38, 37, 25, 26, 24, 31, 44};
constexpr u8 kSelectSlots[kSoundSlots] = {39, 40, 28, 28, 22, 30, 34, 35, 32, 33, 29,
                                          21, 27, 23, 38, 37, 25, 26, 24, 31, 0};
// Entries left out of the list are zero, so only slot 1 changes here.
constexpr u8 kTitleSlots[kSoundSlots] = {0, 36};
constexpr u8 kTrialSlots[kSoundSlots] = {42, 43, 0, 0, 0, 0, 0, 0, 0, 0, 0, 21};

constexpr i32 kJingleBase = 11025;

}  // namespace

CSoundPlayer::CSoundPlayer() = default;

CSoundPlayer::~CSoundPlayer() { Shutdown(); }

bool CSoundPlayer::Init() { return Init(host::GetHost().GetAudio()); }

bool CSoundPlayer::Init(host::Audio& device) {
    Shutdown();
    // The mixer is made once and reused by later calls, so a pointer the music player took earlier
    // stays valid.
    if (!m_mixer) m_mixer = std::make_unique<CMixer>();
    m_directSound = m_mixer.get();
    if (!device.Open(m_directSound)) {
        ReportError(kTextNoSoundDevice);
        Shutdown();
        return false;
    }
    // Stored only after Open succeeds, so the Shutdown on the failure path does not call Close on
    // this device.
    m_device = &device;
    return true;
}

bool CSoundPlayer::LoadSlot(int slot, u32 entry) {
    if (!m_directSound) return true;
    if (!ValidSlot(slot)) return false;
    ReleaseSlot(slot);
    const char* failure = nullptr;
    CWaveSample sample;
    std::vector<i16> samples;
    if (!sample.Open(entry) || sample.Size() == 0)
        failure = kTextNoWaveFile;
    else if (!sample.ReadSamples(samples))
        failure = kTextNoLock;
    else if (!m_directSound->CreateBuffer(slot, std::move(samples)))
        failure = kTextNoBuffer;
    if (failure == nullptr) return true;
    ReportError(failure);
    Shutdown();
    return false;
}

void CSoundPlayer::ReleaseSlot(int slot) {
    if (m_directSound && ValidSlot(slot)) m_directSound->ReleaseBuffer(slot);
}

const u8* CSoundPlayer::SlotEntriesForMode(u32 mode) {
    switch (mode) {
    case 4:
    case 11: return kGameSlots;
    case 13:
    case 14: return kSelectSlots;
    case 3:
    case 5: return kTitleSlots;
    case 15: return kTrialSlots;
    default: return nullptr;
    }
}

bool CSoundPlayer::LoadSlotsForMode(u32 mode) {
    const u8* entries = SlotEntriesForMode(mode);
    if (entries == nullptr) return true;
    for (int slot = 0; slot < kSoundSlots; ++slot)
        if (entries[slot] != 0 && !LoadSlot(slot, entries[slot])) return false;
    return true;
}

void CSoundPlayer::StartSlot(int slot) { m_directSound->PlayOrRestart(slot); }

void CSoundPlayer::Play(int slot, i32 pan) {
    if (!m_directSound || !ValidSlot(slot) || !m_directSound->HasBuffer(slot) || m_enabled == 0) return;
    if (slot == 2) {
        // The toggle starts at 1, so successive plays use slots 2, 3, 2. It flips before the
        // buffer check, so an empty slot 3 costs one silent turn instead of blocking the
        // alternation.
        if (m_slot2Toggle == 0) slot = 3;
        m_slot2Toggle = m_slot2Toggle != 0 ? 0 : 1;
        if (!m_directSound->HasBuffer(slot)) return;
    }
    pan = m_stereo != 0 ? std::clamp(pan, CMixer::kPanLeft, CMixer::kPanRight) : 0;
    m_directSound->SetPan(slot, pan);
    StartSlot(slot);
}

void CSoundPlayer::PlayJingleStep(u8 reset) {
    if (!m_directSound || !m_directSound->HasBuffer(1) || m_enabled == 0) return;
    if (reset != 0) {
        m_jingleStep = 0;
        return;
    }
    m_directSound->SetPan(1, 0);
    m_directSound->SetFrequency(1, static_cast<u32>((kJingleSteps[m_jingleStep] << 7) + kJingleBase));
    m_jingleStep += 1;
    // The 0 at index 40 wraps the tune: after the note at index 39 the step returns to 0 here, so
    // the terminator is never played.
    if (kJingleSteps[m_jingleStep] == 0) m_jingleStep = 0;
    StartSlot(1);
}

void CSoundPlayer::SetSwitches(u8 stereo, u8 enabled) {
    m_stereo = stereo;
    m_enabled = enabled;
}

void CSoundPlayer::Shutdown() {
    if (m_directSound)
        for (int slot = 0; slot < kSoundSlots; ++slot) m_directSound->ReleaseBuffer(slot);
    if (m_device != nullptr) {
        m_device->Close();
        m_device = nullptr;
    }
    m_directSound = nullptr;
}
