#include "engine/platform/synth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/data/song_decoder.h"

std::vector<std::string>& SoundFontCandidates() {
    static std::vector<std::string> candidates = {
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/sounds/sf2/TimGM6mb.sf2",
    };
    return candidates;
}

std::string FindSoundFont() {
    for (const std::string& path : SoundFontCandidates()) {
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) return path;
    }
    return {};
}

namespace {
// FluidSynth reports warnings and information on standard error; only its
// errors are worth showing there.
void QuietLibraryLog() {
    static const bool done = [] {
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
        return true;
    }();
    (void)done;
}
}  // namespace

CSynth::CSynth() = default;

CSynth::~CSynth() { Close(); }

bool CSynth::Open(const std::string& soundFont) {
    Close();
    return Load(soundFont);
}

void CSynth::BeginOpen(const std::string& soundFont) {
    Close();
    m_loader = std::thread([this, soundFont] { Load(soundFont); });
}

bool CSynth::FinishOpen() {
    if (m_loader.joinable()) m_loader.join();
    return IsOpen();
}

bool CSynth::Load(const std::string& soundFont) {
    QuietLibraryLog();
    fluid_settings_t* settings = new_fluid_settings();
    if (settings == nullptr) return false;
    fluid_settings_setnum(settings, "synth.sample-rate", kSampleRate);
    fluid_settings_setnum(settings, "synth.gain", kFullGain);
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    // A General MIDI font is large; only the programs a song uses are read.
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    // No reverb or chorus (the songs play dry): with the light songs of the
    // game the reverb alone took over a third of the synthesizer's time.
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (synth == nullptr) {
        delete_fluid_settings(settings);
        return false;
    }
    if (soundFont.empty() || fluid_synth_sfload(synth, soundFont.c_str(), 1) == FLUID_FAILED) {
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        return false;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_settings = settings;
    m_synth = synth;
    m_gain = kFullGain;
    return true;
}

void CSynth::Close() {
    if (m_loader.joinable()) m_loader.join();
    std::lock_guard<std::mutex> lock(m_lock);
    ResetSongLocked();
    if (m_synth != nullptr) delete_fluid_synth(m_synth);
    if (m_settings != nullptr) delete_fluid_settings(m_settings);
    m_synth = nullptr;
    m_settings = nullptr;
}

void CSynth::ResetSongLocked() {
    if (m_synth != nullptr && m_hasSong) fluid_synth_all_sounds_off(m_synth, -1);
    m_hasSong = false;
    m_events.clear();
    m_sysex.clear();
    m_next = 0;
    m_repeatsLeft = 0;
    m_finished = false;
    m_tick = 0;
    m_tempo = 500000;
    m_overrideBpm = 0;
    UpdateRateLocked();
}

void CSynth::UpdateRateLocked() {
    // Ticks a frame: division ticks a quarter, the quarter lasting the tempo
    // in microseconds (or 60 seconds over the overriding beats a minute).
    const double quarterMicros = m_overrideBpm != 0 ? 60000000.0 / m_overrideBpm : static_cast<double>(m_tempo);
    m_ticksPerFrame = static_cast<double>(m_division) * 1000000.0 / (quarterMicros * kSampleRate);
}

u32 CSynth::ToQuarterTicks(u64 fileTicks) const {
    return static_cast<u32>(fileTicks * kTicksPerQuarter / m_division);
}

bool CSynth::Play(const std::vector<u8>& midi, u32 loopStart, u32 loopEnd, u32 repeats) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResetSongLocked();
    if (m_synth == nullptr) return false;
    MidiFileInfo info;
    std::vector<MidiFileEvent> events;
    if (!ReadMidiFile(midi.data(), static_cast<u32>(midi.size()), &info, &events)) return false;
    // A new song starts from a clean synthesizer: no notes, default
    // controllers and programs.
    fluid_synth_system_reset(m_synth);
    fluid_synth_set_gain(m_synth, m_gain);
    for (const MidiFileEvent& e : events) {
        Event event{e.tick, kChannel, e.status, e.data1, e.data2, 0, 0};
        if (e.status == 0xFF) {
            if (e.data1 != 0x51 || e.length != 3) continue;
            const u8* p = midi.data() + e.offset;
            event.kind = kTempo;
            event.value = (static_cast<u32>(p[0]) << 16) | (p[1] << 8) | p[2];
            if (event.value == 0) continue;
        } else if (e.status == 0xF0) {
            // The synthesizer takes a SysEx without its F0 and final F7.
            u32 length = e.length;
            if (length > 0 && midi[e.offset + length - 1] == 0xF7) --length;
            event.kind = kSysEx;
            event.value = static_cast<u32>(m_sysex.size());
            event.length = length;
            m_sysex.insert(m_sysex.end(), midi.begin() + e.offset, midi.begin() + e.offset + length);
        } else if (e.status == 0xF7) {
            continue;  // escaped bytes: nothing a synthesizer needs
        }
        m_events.push_back(event);
    }
    m_division = info.division;
    m_lengthTicks = info.lengthTicks;
    // Loop points are given in quarter-note ticks of 768; the song counts its
    // own. An end of 0, or beyond the song, is the song's end.
    const u64 end = loopEnd == 0 ? info.lengthTicks
                                 : std::min<u64>(static_cast<u64>(loopEnd) * info.division / kTicksPerQuarter,
                                                 info.lengthTicks);
    const u64 start = static_cast<u64>(loopStart) * info.division / kTicksPerQuarter;
    m_loopStart = static_cast<u32>(std::min<u64>(start, 0xFFFFFFFFu));
    m_loopEnd = static_cast<u32>(end);
    // A loop that ends where it starts (or before) cannot repeat.
    m_repeatsLeft = start < end ? repeats : 0;
    m_loopTempo = 500000;
    m_loopIndex = m_events.size();
    for (std::size_t i = 0; i < m_events.size(); ++i) {
        if (m_events[i].tick >= m_loopStart) {
            m_loopIndex = i;
            break;
        }
        if (m_events[i].kind == kTempo) m_loopTempo = m_events[i].value;
    }
    m_hasSong = true;
    UpdateRateLocked();
    return true;
}

void CSynth::Stop() {
    std::lock_guard<std::mutex> lock(m_lock);
    ResetSongLocked();
}

void CSynth::LeaveLoop() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_repeatsLeft = 0;
}

bool CSynth::HasSong() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_hasSong;
}

bool CSynth::Finished() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_finished;
}

u32 CSynth::RepeatsLeft() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_repeatsLeft;
}

u32 CSynth::Position() const {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_hasSong) return 0;
    if (m_finished || m_tick >= m_lengthTicks) return ToQuarterTicks(m_lengthTicks);
    // Quarter-note ticks are finer than the song's own when its division is
    // below 768: counted from the fractional position.
    return static_cast<u32>(m_tick * kTicksPerQuarter / m_division + 1e-6);
}

void CSynth::SendLocked(const Event& event) {
    switch (event.kind) {
    case kTempo:
        m_tempo = event.value;
        UpdateRateLocked();
        return;
    case kSysEx:
        fluid_synth_sysex(m_synth, reinterpret_cast<const char*>(m_sysex.data() + event.value),
                          static_cast<int>(event.length), nullptr, nullptr, nullptr, 0);
        return;
    default:
        break;
    }
    if (m_sink) m_sink(m_frames, event.status, event.data1, event.data2);
    const int channel = event.status & 0x0F;
    switch (event.status & 0xF0) {
    case 0x80: fluid_synth_noteoff(m_synth, channel, event.data1); break;
    case 0x90:
        if (event.data2 == 0)
            fluid_synth_noteoff(m_synth, channel, event.data1);
        else
            fluid_synth_noteon(m_synth, channel, event.data1, event.data2);
        break;
    case 0xA0: fluid_synth_key_pressure(m_synth, channel, event.data1, event.data2); break;
    case 0xB0: fluid_synth_cc(m_synth, channel, event.data1, event.data2); break;
    case 0xC0: fluid_synth_program_change(m_synth, channel, event.data1); break;
    case 0xD0: fluid_synth_channel_pressure(m_synth, channel, event.data1); break;
    case 0xE0: fluid_synth_pitch_bend(m_synth, channel, event.data1 | (event.data2 << 7)); break;
    }
}

void CSynth::SetMasterVolume(u8 volume) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_gain = kFullGain * static_cast<float>(std::min<u8>(volume, 127)) / 127.0f;
    if (m_synth != nullptr) fluid_synth_set_gain(m_synth, m_gain);
}

float CSynth::Gain() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_gain;
}

bool CSynth::SetTempo(u32 bpm) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_synth == nullptr) return false;
    // Holds until the next song starts; the song's own tempo changes are
    // passed over meanwhile.
    m_overrideBpm = bpm == 0 ? 1 : std::min<u32>(bpm, 60000);
    UpdateRateLocked();
    return true;
}

bool CSynth::SendShortMessage(u8 status, u8 data1, u8 data2) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_synth == nullptr || status < 0x80 || status >= 0xF0) return false;
    const int channel = status & 0x0F;
    const int a = data1 & 0x7F;
    const int b = data2 & 0x7F;
    int result = FLUID_FAILED;
    switch (status & 0xF0) {
    case 0x80: result = fluid_synth_noteoff(m_synth, channel, a); break;
    case 0x90: result = b == 0 ? fluid_synth_noteoff(m_synth, channel, a) : fluid_synth_noteon(m_synth, channel, a, b); break;
    case 0xA0: result = fluid_synth_key_pressure(m_synth, channel, a, b); break;
    case 0xB0: result = fluid_synth_cc(m_synth, channel, a, b); break;
    case 0xC0: result = fluid_synth_program_change(m_synth, channel, a); break;
    case 0xD0: result = fluid_synth_channel_pressure(m_synth, channel, a); break;
    case 0xE0: result = fluid_synth_pitch_bend(m_synth, channel, a | (b << 7)); break;
    }
    // A note-off for a key that is not sounding is no failure.
    return result == FLUID_OK || (status & 0xF0) == 0x80 || ((status & 0xF0) == 0x90 && b == 0);
}

void CSynth::SynthesizeLocked(i32* accumulator, int frames) {
    const std::size_t n = static_cast<std::size_t>(frames);
    if (m_left.size() < n) {
        m_left.resize(n);
        m_right.resize(n);
    }
    if (fluid_synth_write_float(m_synth, frames, m_left.data(), 0, 1, m_right.data(), 0, 1) == FLUID_OK) {
        for (std::size_t i = 0; i < n; ++i) {
            const float l = std::isfinite(m_left[i]) ? std::clamp(m_left[i], -2.0f, 2.0f) : 0.0f;
            const float r = std::isfinite(m_right[i]) ? std::clamp(m_right[i], -2.0f, 2.0f) : 0.0f;
            accumulator[2 * i] += static_cast<i32>(std::lround(l * 32767.0f));
            accumulator[2 * i + 1] += static_cast<i32>(std::lround(r * 32767.0f));
        }
    }
    m_frames += n;
}

namespace {
// Rounding in the tick arithmetic: an event that falls on a frame is sent on
// that frame.
constexpr double kTickSlack = 1e-6;
}  // namespace

void CSynth::Render(i32* stereoAccumulator, int frames) {
    if (frames <= 0) return;
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_synth == nullptr) return;
    int done = 0;
    while (done < frames) {
        if (!m_hasSong || m_finished) {
            SynthesizeLocked(stereoAccumulator + 2 * done, frames - done);
            break;
        }
        // At the loop end (while the loop repeats) the song goes on from the
        // loop start; events at the end itself are not played. Notes still
        // sounding are released.
        if (m_repeatsLeft > 0 && m_tick + kTickSlack >= m_loopEnd) {
            m_repeatsLeft -= 1;
            m_tick = m_loopStart + std::max(0.0, m_tick - m_loopEnd);
            m_next = m_loopIndex;
            m_tempo = m_loopTempo;
            UpdateRateLocked();
            fluid_synth_all_notes_off(m_synth, -1);
        }
        const u32 limit = m_repeatsLeft > 0 ? m_loopEnd : 0xFFFFFFFFu;
        while (m_next < m_events.size() && m_events[m_next].tick <= m_tick + kTickSlack &&
               m_events[m_next].tick < limit)
            SendLocked(m_events[m_next++]);
        if (m_repeatsLeft == 0 && m_next >= m_events.size() && m_tick >= m_lengthTicks) {
            m_finished = true;
            continue;
        }
        // Render up to the next event, the loop end or the song's end.
        u32 target = m_next < m_events.size() ? m_events[m_next].tick : m_lengthTicks;
        if (m_repeatsLeft > 0) target = std::min(target, m_loopEnd);
        const double ticks = static_cast<double>(target) - m_tick;
        int step = frames - done;
        if (ticks > 0 && m_ticksPerFrame > 0) {
            const double need = std::ceil(ticks / m_ticksPerFrame - kTickSlack);
            if (need < step) step = std::max(1, static_cast<int>(need));
        } else {
            step = 1;
        }
        SynthesizeLocked(stereoAccumulator + 2 * done, step);
        m_tick += step * m_ticksPerFrame;
        done += step;
    }
}

void CSynth::SetEventSink(EventSink sink) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_sink = std::move(sink);
}

u64 CSynth::FramesRendered() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_frames;
}
