#include "engine/platform/cd_audio_player.h"

class CCdTrackStream {};

CCdAudioPlayer::CCdAudioPlayer() {
    for (u32 i = 0; i < 16; ++i) m_trackMap[i] = static_cast<u16>(i + 2);
}
CCdAudioPlayer::~CCdAudioPlayer() = default;
void CCdAudioPlayer::SetMixer(CMixer* mixer) { m_mixer = mixer; }
bool CCdAudioPlayer::Open(void* window) {
    m_notifyWindow = window;
    return false;
}
bool CCdAudioPlayer::Close() { return true; }
bool CCdAudioPlayer::Play(u32, u8) { return false; }
bool CCdAudioPlayer::Stop() { return true; }
void CCdAudioPlayer::OnNotify(u32) {}
void CCdAudioPlayer::SetTrackList(const u16 list[kTrackCount]) {
    for (u32 i = 0; i < kTrackCount; ++i)
        if (list[i] != 0) m_trackMap[i] = list[i];
}
u8 CCdAudioPlayer::TrackOf(u32 songIndex) const {
    return songIndex < kTrackCount ? static_cast<u8>(m_trackMap[songIndex] & 0xFF) : 0;
}
