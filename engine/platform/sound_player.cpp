#include "engine/platform/sound_player.h"

#include "engine/platform/mixer.h"

CSoundPlayer::CSoundPlayer() = default;
CSoundPlayer::~CSoundPlayer() = default;

bool CSoundPlayer::Init() { return false; }
bool CSoundPlayer::Init(host::Audio&) { return false; }
bool CSoundPlayer::LoadSlot(int, u32) { return true; }
void CSoundPlayer::ReleaseSlot(int) {}
const u8* CSoundPlayer::SlotEntriesForMode(u32) { return nullptr; }
bool CSoundPlayer::LoadSlotsForMode(u32) { return true; }
void CSoundPlayer::Play(int, i32) {}
void CSoundPlayer::PlayJingleStep(u8) {}
void CSoundPlayer::SetSwitches(u8 stereo, u8 enabled) {
    m_stereo = stereo;
    m_enabled = enabled;
}
void CSoundPlayer::Shutdown() {}
void CSoundPlayer::StartSlot(int) {}
