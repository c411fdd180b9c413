/*
 * Plays numbered audio files in place of CD tracks. The player looks up a song's track number in a
 * map, finds the matching file in the search folders and hands the mixer a stream that decodes it
 * on demand. When the file runs out, the stream posts an event with its token to the host, and
 * OnNotify then replays or stops. Stream and player share no state beyond that token, so a late
 * event from an earlier stream can be recognised. The stream must be detached from the mixer
 * before it is destroyed, and Stop does both in that order.
 */
#include "engine/platform/cd_audio_player.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/error_box.h"
#include "engine/data/data_file.h"
#include "engine/host/host.h"
#include "engine/platform/mixer.h"

namespace {

constexpr const char* kTrackFolder = "cdda";
constexpr const char* kTrackExtensions[] = {".flac", ".ogg", ".wav"};

// The device's own error texts.
constexpr const char* kTextNoTracks = "There is no CD audio: no \"cdda\" track folder was found.";
constexpr const char* kTextNoSuchTrack = "The CD audio track %d is not available.";
constexpr const char* kTextBadTrack = "The CD audio track %d could not be read.";

// The format must hold exactly one %d, which takes the track number.
void ReportCdError(const char* format, int track) {
    char text[256];
    std::snprintf(text, sizeof text, format, track);
    ReportError(text);
}

bool TrackFolderExists() {
    // Folder and name are joined without a separator, so a search path has to end with its own.
    for (const std::string& folder : theSearchPaths) {
        if (folder.empty()) continue;
        const std::string path = ResolveDataPath(folder + kTrackFolder, false);
        // With an error_code, a failed file system query counts as "no" instead of throwing.
        std::error_code error;
        if (!path.empty() && std::filesystem::is_directory(path, error)) return true;
    }
    return false;
}

// The file of track n: the first search folder holding it, ".flac" before
// ".ogg" before ".wav". Empty when none does.
std::string FindTrackFile(int track) {
    char name[32];
    for (const std::string& folder : theSearchPaths) {
        if (folder.empty()) continue;
        for (const char* extension : kTrackExtensions) {
            // Two digits at least: track 2 gives "cdda/track02.flac". Folders are the outer loop,
            // so a .wav in an earlier folder wins over a .flac in a later one.
            std::snprintf(name, sizeof name, "%s/track%02d%s", kTrackFolder, track, extension);
            const std::string path = ResolveDataPath(folder + name, false);
            std::error_code error;
            if (!path.empty() && std::filesystem::is_regular_file(path, error)) return path;
        }
    }
    return {};
}

}  // namespace

// One track decoded as the mixer pulls it, resampled (linearly) to the
// mixer's rate. At the natural end it posts the host's CD-end event once,
// with the token it was started with.
class CCdTrackStream : public MusicStream {
public:
    ~CCdTrackStream() override {
        if (m_file != nullptr) sf_close(m_file);
    }

    // Takes no lock, so it must finish before the mixer gets the stream. After a failure the
    // destructor still closes a file that was opened.
    bool Open(const std::string& path, u32 token) {
        SF_INFO info{};
        m_file = sf_open(path.c_str(), SFM_READ, &info);
        if (m_file == nullptr) return false;
        if (info.channels < 1 || info.samplerate < 1000 || info.samplerate > 384000) return false;
        m_channels = info.channels;
        // 32.32 fixed point: a 22050 Hz file at an output rate of 44100 gives 0.5, stored as 2^31,
        // so each source frame spans two output frames.
        m_step = (static_cast<u64>(info.samplerate) << 32) / CMixer::kOutputRate;
        m_token = token;
        return true;
    }

    // Adds to the accumulator rather than overwriting it; after the end it leaves the remaining
    // frames untouched.
    void Render(i32* accumulator, int frames) override {
        std::lock_guard<std::mutex> lock(m_lock);
        for (int i = 0; i < frames && !m_ended; ++i) {
            const u64 index = m_position >> 32;
            // Interpolation needs the following frame too. If only that one is missing, the last
            // frame is held; if the current one is missing as well, the track is over. With 4000
            // frames at step 0.5, output frames 7998 and 7999 both use source frame 3999, and the
            // next one ends the track.
            if (!Have(index + 1)) {
                if (!Have(index)) {
                    End();
                    break;
                }
            }
            const float frac = static_cast<float>(m_position & 0xFFFFFFFFu) / 4294967296.0f;
            const std::size_t a = static_cast<std::size_t>(index - m_bufferStart) * 2;
            const bool next = index + 1 < m_bufferStart + m_bufferFrames;
            for (int c = 0; c < 2; ++c) {
                const float x = m_buffer[a + c];
                const float y = next ? m_buffer[a + 2 + c] : x;
                const float v = std::clamp(x + (y - x) * frac, -1.0f, 1.0f);
                accumulator[2 * i + c] += static_cast<i32>(std::lround(v * 32767.0f));
            }
            m_position += m_step;
        }
    }

    bool Ended() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_ended;
    }

private:
    // Makes source frame index available in the buffer; false past the end.
    bool Have(u64 index) {
        if (index < m_bufferStart + m_bufferFrames) return true;
        if (m_eof) return false;
        // Keep the last frame (for interpolation) and read on.
        const u64 keepFrom = m_bufferFrames > 0 ? m_bufferStart + m_bufferFrames - 1 : m_bufferStart;
        // Render asks for index + 1 first, so the last buffered frame may still be its current one
        // and has to survive the refill.
        std::vector<float> kept(m_buffer.begin() + static_cast<std::ptrdiff_t>((keepFrom - m_bufferStart) * 2),
                                m_buffer.begin() + static_cast<std::ptrdiff_t>(m_bufferFrames * 2));
        m_buffer = std::move(kept);
        m_bufferFrames = m_buffer.size() / 2;
        m_bufferStart = keepFrom;
        while (index >= m_bufferStart + m_bufferFrames && !m_eof) {
            constexpr sf_count_t kChunk = 4096;
            m_read.resize(static_cast<std::size_t>(kChunk * m_channels));
            const sf_count_t got = sf_readf_float(m_file, m_read.data(), kChunk);
            // A read error also returns no frames and so ends the track like its natural end.
            if (got <= 0) {
                m_eof = true;
                break;
            }
            for (sf_count_t f = 0; f < got; ++f) {
                const float* frame = m_read.data() + f * m_channels;
                m_buffer.push_back(frame[0]);
                // Mono is doubled to stereo; channels past the second are dropped.
                m_buffer.push_back(m_channels > 1 ? frame[1] : frame[0]);
            }
            m_bufferFrames += static_cast<u64>(got);
        }
        return index < m_bufferStart + m_bufferFrames;
    }

    // Runs inside Render with m_lock held. m_ended keeps later calls out of the loop, so the event
    // is posted once.
    void End() {
        m_ended = true;
        host::GetHost().PostCdTrackEnd(m_token);
    }

    std::mutex m_lock;
    SNDFILE* m_file = nullptr;
    int m_channels = 2;
    u64 m_step = 1ull << 32;  // source frames per output frame, 32.32
    u64 m_position = 0;       // in source frames, 32.32
    std::vector<float> m_buffer;  // stereo source frames from m_bufferStart
    std::vector<float> m_read;
    u64 m_bufferStart = 0;
    u64 m_bufferFrames = 0;
    bool m_eof = false;
    bool m_ended = false;
    u32 m_token = 0;
};

CCdAudioPlayer::CCdAudioPlayer() {
    // Songs 0 to 15 get tracks 2 to 17. Entry 16 stays 0, meaning no track, until SetTrackList
    // fills it.
    for (u32 i = 0; i < 16; ++i) m_trackMap[i] = static_cast<u16>(i + 2);
}

CCdAudioPlayer::~CCdAudioPlayer() { Close(); }

// The old mixer must let go of the stream before the pointer changes; a track in progress carries
// on in the new mixer from its current position.
void CCdAudioPlayer::SetMixer(CMixer* mixer) {
    if (m_mixer != nullptr && m_stream) m_mixer->SetMusicStream(nullptr);
    m_mixer = mixer;
    if (m_mixer != nullptr && m_stream && m_playing) m_mixer->SetMusicStream(m_stream.get());
}

bool CCdAudioPlayer::Open(void* window) {
    // Kept even if opening fails, because Play reopens the device with it.
    m_notifyWindow = window;
    if (m_deviceId != 0) return true;
    if (!TrackFolderExists()) {
        ReportError(kTextNoTracks);
        return false;
    }
    m_deviceId = 1;
    return true;
}

bool CCdAudioPlayer::Close() {
    if (m_deviceId == 0) return true;
    Stop();
    m_deviceId = 0;
    return true;
}

// An index out of range fails silently; a missing or unreadable file reports an error and closes
// the device, which the next Play tries to reopen.
bool CCdAudioPlayer::Play(u32 songIndex, u8 loop) {
    if (songIndex >= kTrackCount) return false;
    if (m_deviceId == 0 && !Open(m_notifyWindow)) return false;
    Stop();
    m_song = static_cast<u16>(songIndex);
    const int track = TrackOf(songIndex);
    const std::string path = track == 0 ? std::string() : FindTrackFile(track);
    if (path.empty()) {
        ReportCdError(kTextNoSuchTrack, track);
        Close();
        return false;
    }
    auto stream = std::make_unique<CCdTrackStream>();
    // Stop raises the token too, so no two starts share one: the first Play uses 1, a second Play
    // during it stops that track (2) and uses 3.
    const u32 token = ++m_token;
    if (!stream->Open(path, token)) {
        ReportCdError(kTextBadTrack, track);
        Close();
        return false;
    }
    m_stream = std::move(stream);
    if (m_mixer != nullptr) m_mixer->SetMusicStream(m_stream.get());
    m_playing = 1;
    m_repeat = loop;
    return true;
}

bool CCdAudioPlayer::Stop() {
    if (m_playing == 0) return true;
    // Once detached the stream is no longer rendered and can go; an end it
    // already posted carries a token that no longer matches.
    if (m_mixer != nullptr) m_mixer->SetMusicStream(nullptr);
    m_stream.reset();
    ++m_token;
    m_playing = 0;
    return true;
}

// Replaying goes through Play, which opens the file afresh under a new token, so the same event
// delivered twice acts once.
void CCdAudioPlayer::OnNotify(u32 token) {
    if (token != m_token || m_playing == 0) return;
    if (m_repeat != 0)
        Play(m_song, m_repeat);
    else
        Stop();
}

void CCdAudioPlayer::SetTrackList(const u16 list[kTrackCount]) {
    for (u32 i = 0; i < kTrackCount; ++i)
        if (list[i] != 0) m_trackMap[i] = list[i];
}

u8 CCdAudioPlayer::TrackOf(u32 songIndex) const {
    return songIndex < kTrackCount ? static_cast<u8>(m_trackMap[songIndex] & 0xFF) : 0;
}
