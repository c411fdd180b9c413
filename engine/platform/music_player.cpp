#include "engine/platform/music_player.h"

#include <cstring>

#include "engine/platform/synth.h"

CMusicPlayer::CMusicPlayer() = default;
CMusicPlayer::~CMusicPlayer() = default;

bool CMusicPlayer::Init(CMixer*, void* window) {
    m_window = window;
    return false;
}
void CMusicPlayer::PortName(u32 index, char* out) const {
    std::strcpy(out, index == kCdPort ? "CD-DigitalAudio" : "NotUsed");
}
bool CMusicPlayer::SelectPort(u32) { return false; }
void CMusicPlayer::ClosePort() {}
bool CMusicPlayer::PlaySong(u8, u32) { return false; }
void CMusicPlayer::Stop() {}
void CMusicPlayer::PlayToEnd() {}
u32 CMusicPlayer::Position() const { return 0; }
bool CMusicPlayer::SetMasterVolume(u8) { return m_selectedPort == kCdPort; }
bool CMusicPlayer::SetTempo(u32) { return m_selectedPort == kCdPort; }
void CMusicPlayer::SetCdTrackList(const u16 list[17]) { m_cd.SetTrackList(list); }
void CMusicPlayer::OnCdNotify(u32 token) { m_cd.OnNotify(token); }
void CMusicPlayer::Shutdown() {}
bool CMusicPlayer::SetChannelVolume(u8, u8) { return false; }
bool CMusicPlayer::SendShortMessage(u8, u8, u8, u8) { return false; }
