/*
 * Plays numbered songs either through a software synthesizer feeding the mixer or through the CD
 * player, depending on the selected port. Init lists the ports and begins loading port 0,
 * SelectPort makes one current, and PlaySong decodes an archive entry and hands it to that port.
 * Beside the sound runs a logic clock, started, stopped and retimed by the same calls but
 * independent of whether anything is heard. MIDI operations reach the synthesizer through
 * ReadyPort, which settles a pending load first.
 */
#include "engine/platform/music_player.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/base/error_box.h"
#include "engine/data/resource_rom.h"
#include "engine/data/song_decoder.h"
#include "engine/platform/mixer.h"
#include "engine/platform/synth.h"

namespace {
constexpr const char* kTextNoMixer = "DirectSound is not Initialized!";
constexpr const char* kTextNotInitialized = "DirectMusic is not Initialized!";
constexpr const char* kTextCreatePort = "Could not Create MIDIPort!";
constexpr const char* kTextBadSong = "Could not Create Segment!";
constexpr const char* kTextPlaySong = "Could not Play Segment!";
constexpr const char* kCdPortName = "CD-DigitalAudio";
constexpr const char* kNoPortName = "NotUsed";
constexpr u32 kSongRepeats = 1000;
}  // namespace

CMusicPlayer::CMusicPlayer() = default;

CMusicPlayer::~CMusicPlayer() { Shutdown(); }

bool CMusicPlayer::Init(CMixer* mixer, void* window) {
    m_window = window;
    if (mixer == nullptr) {
        ReportError(kTextNoMixer);
        Shutdown();
        return false;
    }
    m_mixer = mixer;
    m_cd.SetMixer(mixer);
    // The MIDI ports: the software synthesizer when a General MIDI SoundFont
    // is installed. Further outputs would be added to this table.
    m_ports.clear();
    const std::string soundFont = FindSoundFont();
    if (!soundFont.empty()) {
        const std::string stem = std::filesystem::path(soundFont).stem().string();
        std::error_code error;
        // Resolves symbolic links so that the name shows the real font: a link default.sf2 to
        // TimGM6mb.sf2 is listed as TimGM6mb. If resolving fails, the link's own stem is used; the
        // port keeps the unresolved path either way.
        const std::filesystem::path real = std::filesystem::canonical(soundFont, error);
        const std::string font = error ? stem : real.stem().string();
        m_ports.push_back({"FluidSynth software synthesizer (" + font + ")", soundFont});
    }
    m_portCount = static_cast<u32>(m_ports.size());
    m_preload.reset();
    if (!m_ports.empty()) {
        m_preload = std::make_unique<CSynth>();
        m_preload->BeginOpen(m_ports[0].soundFont);
    }
    return true;
}

// Callers rule out the CD port first: with it selected, ClosePort would close the CD and leave a
// failed synthesizer in place.
CSynth* CMusicPlayer::ReadyPort() {
    if (!m_port) return nullptr;
    if (m_port->Loading() && !m_port->FinishOpen()) {
        ReportError(kTextCreatePort);
        ClosePort();
        return nullptr;
    }
    return m_port.get();
}

// The CD name is chosen before the mixer test, so it is available even before Init.
void CMusicPlayer::PortName(u32 index, char* out) const {
    const char* name = nullptr;
    if (index == kCdPort)
        name = kCdPortName;
    else if (m_mixer == nullptr || index >= m_ports.size())
        name = kNoPortName;
    else
        name = m_ports[index].name.c_str();
    std::snprintf(out, 256, "%s", name);
}

bool CMusicPlayer::SelectPort(u32 index) {
    if (index == kCdPort) {
        Silence();
        ClosePort();
        m_selectedPort = kCdPort;
        return m_cd.Open(m_window);
    }
    if (m_mixer == nullptr) {
        ReportError(kTextNotInitialized);
        return false;
    }
    if (index >= m_portCount) return false;
    Silence();
    ClosePort();
    std::unique_ptr<CSynth> port;
    // The preloaded synthesizer is moved out, so only the first selection after Init gets it.
    // Selecting port 0 again loads the font here and reports a failure at once.
    if (index == 0 && m_preload) {
        port = std::move(m_preload);
    } else {
        port = std::make_unique<CSynth>();
        if (!port->Open(m_ports[index].soundFont)) {
            ReportError(kTextCreatePort);
            return false;
        }
    }
    m_port = std::move(port);
    m_mixer->SetMusicStream(m_port.get());
    m_selectedPort = index;
    return true;
}

void CMusicPlayer::ClosePort() {
    if (m_selectedPort == kCdPort) {
        m_cd.Close();
        return;
    }
    if (m_port) {
        Silence();
        // The mixer was given a raw pointer to this synthesizer, so it must let go before reset()
        // destroys the object.
        if (m_mixer != nullptr) m_mixer->SetMusicStream(nullptr);
        m_port.reset();
    }
}

// An out-of-range song stops the clock, while an entry that can't be decoded still starts it, with
// null data and size 0.
void CMusicPlayer::StartClock(u8 loop, u32 song) {
    if (song < 1 || song > kSongCount) {
        m_clock.Stop();
        return;
    }
    const u16 entry = static_cast<u16>(song);
    std::vector<u8> midi;
    const bool read =
        DecodeSongEntry(CResourceRom::GetData(entry), CResourceRom::GetSize(entry), midi);
    const u8* data = read ? midi.data() : nullptr;
    const u32 size = read ? static_cast<u32>(midi.size()) : 0;
    if (loop != 0)
        m_clock.Start(song, data, size, SongLoopStart(song), SongLoopEnd(song), kSongRepeats);
    else
        m_clock.Start(song, data, size, 0, 0, 0);
}

bool CMusicPlayer::PlaySong(u8 loop, u32 song) {
    // Comes before every check, so the logic position starts even when music is off or no port is
    // open.
    StartClock(loop, song);
    if (m_selectedPort != kCdPort && m_mixer == nullptr) return false;
    // Must precede the test for music off, so that the previous song ends in that case too.
    Silence();
    if (m_enabled == 0) return true;
    // The CD player's index is one lower than the song number: song 1 is passed as 0.
    if (m_selectedPort == kCdPort) return m_cd.Play(song - 1, loop);
    // Without an open port there is nothing to play on.
    if (ReadyPort() == nullptr) return false;
    if (song < 1 || song > kSongCount) return false;
    const u16 entry = static_cast<u16>(song);
    std::vector<u8> midi;
    // An entry that fails to decode returns false silently; only decoded data rejected as MIDI is
    // reported.
    if (!DecodeSongEntry(CResourceRom::GetData(entry), CResourceRom::GetSize(entry), midi)) return false;
    if (!CheckMidiData(midi.data(), static_cast<u32>(midi.size()), nullptr)) {
        ReportError(kTextBadSong);
        return false;
    }
    // A new song starts at full volume and at its own tempo.
    m_port->SetMasterVolume(127);
    const bool played = loop != 0 ? m_port->Play(midi, SongLoopStart(song), SongLoopEnd(song), kSongRepeats)
                                  : m_port->Play(midi, 0, 0, 0);
    if (!played) {
        ReportError(kTextPlaySong);
        return false;
    }
    return true;
}

void CMusicPlayer::Stop() {
    m_clock.Stop();
    Silence();
}

void CMusicPlayer::Silence() {
    if (m_selectedPort == kCdPort) {
        m_cd.Stop();
        return;
    }
    if (m_port) m_port->Stop();
}

void CMusicPlayer::PlayToEnd() {
    m_clock.LeaveLoop();
    // The CD and music-off tests come first, so neither case waits for a font still loading.
    if (m_selectedPort == kCdPort || m_enabled == 0 || ReadyPort() == nullptr || !m_port->HasSong()) return;
    m_port->LeaveLoop();
}

bool CMusicPlayer::SetMasterVolume(u8 volume) {
    if (m_selectedPort == kCdPort) return true;
    if (ReadyPort() == nullptr) return false;
    m_port->SetMasterVolume(volume > 127 ? 127 : volume);
    return true;
}

bool CMusicPlayer::SetTempo(u32 bpm) {
    // The clock takes the new tempo even if the call then returns false for want of a port.
    m_clock.SetTempo(bpm);
    if (m_selectedPort == kCdPort) return true;
    if (ReadyPort() == nullptr) return false;
    return m_port->SetTempo(bpm);
}

void CMusicPlayer::SetCdTrackList(const u16 list[17]) { m_cd.SetTrackList(list); }

void CMusicPlayer::OnCdNotify(u32 token) { m_cd.OnNotify(token); }

void CMusicPlayer::Shutdown() {
    Stop();
    // Needs m_mixer still set to detach the synthesizer, so the pointer is cleared last.
    ClosePort();
    m_preload.reset();
    m_portCount = 0;
    m_ports.clear();
    m_cd.SetMixer(nullptr);
    m_mixer = nullptr;
}

bool CMusicPlayer::SetChannelVolume(u8 channel, u8 value) {
    return SendShortMessage(channel, 0xB0, 7, value);
}

bool CMusicPlayer::SendShortMessage(u8 channel, u8 status, u8 data1, u8 data2) {
    if (m_selectedPort == kCdPort || ReadyPort() == nullptr) return false;
    // The channel replaces the status byte's low four bits: status 0x90 on channel 2 is sent as
    // 0x92, and channel 17 wraps to 1.
    return m_port->SendShortMessage(static_cast<u8>((status & 0xF0) | (channel & 0x0F)), data1, data2);
}
