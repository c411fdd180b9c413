/*
 * Turns logic frames into song ticks with an exact integer budget, following tempo changes and
 * loop repeats. Start resets through Stop, then builds the tempo map and loop bounds that Advance
 * walks once per frame. Tick, tempo and next-change index must stay in step, so a loop jump
 * restores all three together. Position only reads the result and rescales it.
 */
#include "engine/platform/song_clock.h"

#include <algorithm>

#include "engine/data/song_decoder.h"

// A frame is 1/60 s; a tick of the song's own lasts tempo / division
// microseconds. In units of 1/(60 x division) microseconds a frame brings
// 1,000,000 x division and a tick costs 60 x tempo, so the count is exact.

void CSongClock::Start(u32 song, const u8* midi, u32 size, u32 loopStart, u32 loopEnd,
                       u32 repeats) {
    Stop();
    m_song = song;
    MidiFileInfo info;
    std::vector<MidiFileEvent> events;
    // A zero division is refused because Position divides by it; the defaults left by Stop then
    // stay in force.
    if (midi != nullptr && ReadMidiFile(midi, size, &info, &events) && info.division != 0) {
        for (const MidiFileEvent& e : events) {
            if (e.status != 0xFF || e.data1 != 0x51 || e.length != 3) continue;
            const u8* p = midi + e.offset;
            const u32 tempo = (static_cast<u32>(p[0]) << 16) | (static_cast<u32>(p[1]) << 8) | p[2];
            // Zero tempos are dropped, since Advance divides by a cost derived from the tempo.
            if (tempo != 0) m_tempoMap.push_back({e.tick, tempo});
        }
        m_division = info.division;
        m_length = info.lengthTicks;
    }
    // Loop points are rescaled to the song's own ticks: at division 96, 3072 becomes 3072 x 96 /
    // 768 = 384.
    const u64 end =
        loopEnd == 0
            ? m_length
            : std::min<u64>(static_cast<u64>(loopEnd) * m_division / kTicksPerQuarter, m_length);
    const u64 start = static_cast<u64>(loopStart) * m_division / kTicksPerQuarter;
    m_loopStart = static_cast<u32>(std::min<u64>(start, 0xFFFFFFFFu));
    m_loopEnd = static_cast<u32>(end);
    // An empty or reversed loop gets no repeats, so Advance never jumps to a start at or past the
    // end.
    m_repeatsLeft = start < end ? repeats : 0;
    // The tempo in force once the loop start has been reached.
    m_loopTempo = kDefaultTempo;
    m_loopNext = 0;
    while (m_loopNext < m_tempoMap.size() && m_tempoMap[m_loopNext].tick <= m_loopStart)
        m_loopTempo = m_tempoMap[m_loopNext++].tempo;
    ApplyTempoChanges();
}

void CSongClock::Stop() {
    m_song = 0;
    m_frames = 0;
    m_tempoMap.clear();
    m_division = kTicksPerQuarter;
    m_length = 0xFFFFFFFFu;
    m_loopStart = m_loopEnd = 0;
    m_loopTempo = kDefaultTempo;
    m_loopNext = 0;
    m_repeatsLeft = 0;
    m_tick = 0;
    m_budget = 0;
    m_tempo = kDefaultTempo;
    m_next = 0;
    m_overrideBpm = 0;
    m_finished = false;
}

u32 CSongClock::QuarterMicros() const {
    return m_overrideBpm != 0 ? 60000000u / m_overrideBpm : m_tempo;
}

// Tempo changes at or before the current tick; while the loop repeats, none
// at or beyond its end.
void CSongClock::ApplyTempoChanges() {
    while (m_next < m_tempoMap.size() && m_tempoMap[m_next].tick <= m_tick &&
           (m_repeatsLeft == 0 || m_tempoMap[m_next].tick < m_loopEnd))
        m_tempo = m_tempoMap[m_next++].tempo;
}

void CSongClock::Advance() {
    if (m_song == 0) return;
    m_frames += 1;
    if (m_finished) return;
    // At division 96 and tempo 500000 a frame adds 96,000,000 and a tick costs 30,000,000: 3
    // ticks, with 6,000,000 carried over.
    m_budget += 1000000ull * m_division;
    for (;;) {
        // The jump is tested before the end of the song, so a loop ending at the song's length
        // still repeats.
        if (m_repeatsLeft > 0 && m_tick >= m_loopEnd) {
            m_repeatsLeft -= 1;
            m_tick = m_loopStart;
            m_tempo = m_loopTempo;
            m_next = m_loopNext;
        }
        ApplyTempoChanges();
        if (m_repeatsLeft == 0 && m_tick >= m_length) {
            m_finished = true;
            m_budget = 0;
            return;
        }
        // Each step stops at the next tempo change, loop end or song end, so one cost holds for
        // all its ticks.
        u32 target = m_next < m_tempoMap.size() ? m_tempoMap[m_next].tick : m_length;
        if (m_repeatsLeft > 0) target = std::min(target, m_loopEnd);
        if (target <= m_tick) target = m_tick + 1;  // never stands still
        const u64 cost = 60ull * QuarterMicros();
        const u64 ticks = std::min<u64>(m_budget / cost, target - m_tick);
        if (ticks == 0) return;
        m_tick += static_cast<u32>(ticks);
        m_budget -= ticks * cost;
    }
}

void CSongClock::LeaveLoop() { m_repeatsLeft = 0; }

void CSongClock::SetTempo(u32 bpm) {
    if (m_song == 0) return;
    // The cap keeps QuarterMicros at 1000 or more, never zero.
    m_overrideBpm = bpm == 0 ? 1 : std::min<u32>(bpm, 60000);
}

u32 CSongClock::Position() const {
    if (m_song == 0) return 0;
    const u32 tick = m_finished ? m_length : std::min(m_tick, m_length);
    // The product needs 64 bits; the division rounds down.
    return static_cast<u32>(static_cast<u64>(tick) * kTicksPerQuarter / m_division);
}
