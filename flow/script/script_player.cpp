/*
 * Plays a queue of packed byte scripts and turns each due command into calls on the shared world.
 * Start resets the player, copies a run of ids from the table into the queue and loads the first
 * entry. Step then runs commands from the cursor until one is not yet due, a hold is set or the
 * queue is spent. The end command, a short buffer and a command without a valid size all lead to
 * EndScript, which loads the next id within the same Step. Start leaves the holds set, so Step
 * advances only after they are cleared.
 */
#include "flow/script/script_player.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/data/resource_rom.h"
#include "flow/script/stage_devices.h"
#include "world/objects/spawn_record.h"

// clang-format off
const u16 kScriptSequences[kScriptSequenceCount] = {
    45, 46, 47, 48, 49, 50, 51, 52, 0,   // 0: the seven stages of a game
    60, 0,                               // 9: the final boss
    45, 46, 75, 0,                       // 11: practice of stage 1
    53, 47, 75, 0,                       // 15: stage 2
    54, 48, 75, 0,                       // 19: stage 3
    55, 49, 75, 0,                       // 23: stage 4
    56, 50, 75, 0,                       // 27: stage 5
    57, 51, 75, 0,                       // 31: stage 6
    58, 52, 75, 0,                       // 35: stage 7
    59, 60, 75, 0,                       // 39: the final boss
    65, 75, 0,                           // 43: stage index 8, sub-option 0
    45, 66, 67, 68, 69, 70, 71, 72, 73, 0,  // 46: stage index 8, sub-option 1
    45, 66, 75, 0,                       // 56: stage index 0, sub-option 4
    53, 67, 75, 0,                       // 60
    54, 68, 75, 0,                       // 64
    55, 69, 75, 0,                       // 68
    56, 70, 75, 0,                       // 72
    57, 71, 75, 0,                       // 76
    58, 72, 75, 0,                       // 80
    59, 73, 75, 0,                       // 84: stage index 7, sub-option 4
    74, 0,                               // 88: stage index 8, sub-option 3
    61, 0,                               // 90: the ending
    62, 0,                               // 92: the final ending
    63, 0,                               // 94
    64, 0,                               // 96
    76, 0,                               // 98: the extra ending
    // 100 to 119: empty runs.
};
// clang-format on

namespace {

// Builds the value byte by byte, so neither the alignment of p nor the byte order of the host
// matters.
u16 Read16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
u32 Read32(const u8* p) {
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}
i32 ReadI32(const u8* p) { return static_cast<i32>(Read32(p)); }

EmitterParams ReadEmitterParams(const u8* p) {
    EmitterParams params;
    for (int i = 0; i < EmitterParams::kCount; ++i) params[i] = ReadI32(p + 4 * i);
    return params;
}

// The bytes of the command at p with left bytes in the script; 0 for an
// opcode the player does not know or a command that does not fit.
u64 CommandSize(const u8* p, u32 left) {
    // Reads the opcode before left is looked at, so the caller must already know that a whole head
    // is there, as Step does.
    const u16 opcode = Read16(p);
    if (opcode >= kScriptOpcodeCount) return 0;
    u64 size = kScriptCommandSize[opcode];
    if (opcode == kScriptSetBands) {
        // The entry count at offset 12 is part of the fixed 16 bytes and may be read only once
        // those are known to be present.
        if (left < size) return 0;
        // The sum needs 64 bits: a count of 0x40000000 gives 2^32 + 16, which would wrap to 16 in
        // 32 bits and pass the test below.
        size += 4u * static_cast<u64>(Read32(p + 12));
    }
    return size <= left ? size : 0;
}

// The stage-reached field by script id (0: none), never lowered.
u32 StageReachedBy(u16 scriptId) {
    // Script 46 gives 1 and 52 gives 7. Ids such as 53 or 66 give 0, so loading them leaves the
    // stored field alone.
    if (scriptId >= 46 && scriptId <= 52) return scriptId - 45u;
    if (scriptId == 60) return 8;
    return 0;
}

void RaiseOptions(u16 scriptId) {
    CBitFlags& options = theWorld.m_options;
    const u32 reached = StageReachedBy(scriptId);
    if (reached > options.GetField(kOptStageReached)) options.SetField(kOptStageReached, reached);
    if (scriptId == 70) options.Set(kOptExtraSet);
}

void Spawn(u16 opcode, const u8* p) {
    const SpawnRecord record =
        MakeSpawnRecord(ReadI32(p + 4), ReadI32(p + 8), Read32(p + 12), Read32(p + 16));
    CGameWorld& w = theWorld;
    switch (opcode) {
        case kScriptSpawnPlayer:
            w.m_playerList.Add(record);
            break;
        case kScriptSpawnEnemy:
            w.m_enemyList.Add(record);
            break;
        case kScriptSpawnEffect:
            w.m_effectList.Add(record);
            break;
        case kScriptSpawnOverlay:
            w.m_overlayList.Add(record);
            break;
        default:
            w.m_taskList.Add(record);
            break;
    }
}

// The one emitter, or all twelve in turn for an index of 12 or more.
template <class F>
void ForEmitters(u32 index, F f) {
    if (index < kEmitterCount) {
        f(index);
        return;
    }
    for (u32 i = 0; i < kEmitterCount; ++i) f(i);
}

// The commands other than the end and the pictures.
void RunCommand(u16 opcode, const u8* p) {
    CGameWorld& w = theWorld;
    switch (opcode) {
        case kScriptSpawnPlayer:
        case kScriptSpawnEnemy:
        case kScriptSpawnEffect:
        case kScriptSpawnOverlay:
        case kScriptSpawnTask:
            Spawn(opcode, p);
            break;
        case kScriptStartEmitter:
            // The bank ignores an index of 12 or more.
            w.m_emitters.Start(Read32(p + 4), ReadEmitterParams(p + 8), Read32(p + 88));
            break;
        case kScriptMorphEmitter: {
            const EmitterParams delta = ReadEmitterParams(p + 8);
            const u32 flags = Read32(p + 88);
            const i32 frames = ReadI32(p + 92);
            ForEmitters(Read32(p + 4), [&](u32 i) { w.m_emitters.Morph(i, delta, flags, frames); });
            break;
        }
        case kScriptStopEmitter:
            ForEmitters(Read32(p + 4), [&](u32 i) { w.m_emitters.Stop(i); });
            break;
        case kScriptSetBands:
            // The cast of the count cannot turn negative: CommandSize has shown that 4 bytes per
            // entry fit in the script, whose length is a u32.
            w.m_bands.SetBandsFromBytes(p + 16, static_cast<i32>(Read32(p + 12)), ReadI32(p + 4),
                                        ReadI32(p + 8));
            break;
        case kScriptScrollBands:
            w.m_bands.SetMotion(ReadI32(p + 4), Read32(p + 8));
            break;
        case kScriptPlayMusic: {
            const u32 tune = Read32(p + 4);
            // The whole word is compared with 3 but only its low half names the song, so
            // 0x00010003 plays song 3 looping.
            TheStageDevices().PlaySong(tune != 3 ? 1 : 0, tune & 0xFFFFu);
            break;
        }
        case kScriptSetStage:
            w.m_score.SetStage(static_cast<i16>(Read16(p + 4)));
            break;
        default:
            break;  // kScriptNop
    }
}

// Releases every slot, then loads slot by slot; false at the first picture
// that fails (the later slots stay empty).
bool LoadPictures(const u8* p) {
    CScreen& screen = theWorld.m_screen;
    // Emptying all slots first is what lets kPictureNothing be a plain skip; otherwise such a slot
    // would keep the picture of an earlier command.
    screen.ReleaseAllSlots();
    for (u32 k = 0; k < kScriptPictureSlots; ++k) {
        const u32 id = Read32(p + 4 + 4 * k);
        if (id == kPictureNothing) continue;
        const i32 slot = static_cast<i32>(k);
        if (!screen.LoadSlot(slot, id)) return false;
        screen.SetColorKey(slot, 0);
    }
    return true;
}

}  // namespace

bool IsScriptSequenceStart(std::span<const u16> table, i32 index) {
    if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return false;
    // In kScriptSequences index 9 is a start, as entry 8 is 0 and entry 9 is 60. Index 1 follows
    // the 45 and index 10 holds a 0, so neither is.
    return table[index] != 0 && (index == 0 || table[index - 1] == 0);
}

CScriptPlayer::CScriptPlayer() = default;

CScriptPlayer::~CScriptPlayer() { Reset(); }

void CScriptPlayer::Reset() {
    m_frame = 0;
    m_scriptId = 0;
    std::fill(std::begin(m_queue), std::end(m_queue), u16{0});
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<u8>().swap(m_buffer);
    m_loaded = false;
    m_cursor = 0;
    m_finished = 0;
    m_holds.Assign(kHoldAll);
}

void CScriptPlayer::FillQueue(std::span<const u16> table, i32 index,
                              u16 (&queue)[kScriptQueueLength + 1]) {
    std::fill(std::begin(queue), std::end(queue), u16{0});
    if (index < 0) return;
    // Stopping at 15 ids leaves the sixteenth element at the 0 written by the fill, so the queue
    // stays closed however long the run is.
    for (std::size_t i = static_cast<std::size_t>(index), n = 0;
         i < table.size() && n < kScriptQueueLength; ++i, ++n) {
        if (table[i] == 0) break;
        queue[n] = table[i];
    }
}

bool CScriptPlayer::Start(i32 sequenceIndex) {
    Reset();
    m_sequence = static_cast<i16>(sequenceIndex);
    FillQueue(kScriptSequences, sequenceIndex, m_queue);
    return LoadNextScript();
}

bool CScriptPlayer::LoadNextScript() {
    // Tested before any write, so after the last script the id, the frame and the cursor stay as
    // they were.
    if (m_queue[0] == 0) return false;
    m_scriptId = m_queue[0];
    std::copy(std::begin(m_queue) + 1, std::end(m_queue), std::begin(m_queue));
    m_queue[kScriptQueueLength] = 0;
    // The stage counts as reached when its script is loaded, before any of its commands has run.
    RaiseOptions(m_scriptId);

    std::vector<u8>().swap(m_buffer);
    m_loaded = false;
    m_cursor = 0;
    // A missing entry loads as an empty script, which ends at once.
    const u8* data = CResourceRom::GetData(m_scriptId);
    const u32 size = data != nullptr ? CResourceRom::GetSize(m_scriptId) : 0;
    try {
        m_buffer.assign(data, data + size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_loaded = true;
    m_finished = 0;
    // Start frames count from the load of their own script, not from the start of the sequence.
    m_frame = 0;
    return true;
}

void CScriptPlayer::EndScript() {
    if (!LoadNextScript()) m_finished = 1;
}

bool CScriptPlayer::Step() {
    if (!m_loaded) return true;
    for (;;) {
        if (m_finished != 0) return true;
        // Tested again after each command, because a spawn may set a hold. The remaining commands
        // of the frame then wait, and m_frame does not move.
        if (m_holds.m_bits != 0) return false;
        // Cannot wrap, since the cursor only advances by sizes that CommandSize found to be within
        // left.
        const u32 left = static_cast<u32>(m_buffer.size()) - m_cursor;
        if (left < kScriptHeadSize) {
            EndScript();
            continue;
        }
        const u8* command = m_buffer.data() + m_cursor;
        const u16 opcode = Read16(command);
        // Commands run in buffer order and a late one runs at once: with start frames 3 then 2,
        // both run at frame 3. Waiting here is what advances m_frame.
        if (static_cast<i32>(Read16(command + 2)) > static_cast<i32>(m_frame)) {
            ++m_frame;
            return false;
        }
        const u64 size = CommandSize(command, left);
        if (opcode == kScriptEnd || size == 0) {
            EndScript();
            continue;
        }
        if (opcode == kScriptLoadPictures) {
            // The cursor stays on this command, so the same pictures are tried again if the hold
            // is cleared.
            if (!LoadPictures(command)) {
                theWorld.m_requests.Set(kReqPictureFailed);
                m_holds.Set(kHoldPictureFailed);
                return true;
            }
        } else {
            RunCommand(opcode, command);
        }
        m_cursor += static_cast<u32>(size);
    }
}
