/*
 * Maps 32-bit handles to live objects through a table of slots. A handle packs a tag bit, the
 * slot's generation and its index; lookups accept it only while the slot is occupied and the
 * generation matches. Releasing empties the slot, advances its generation and queues it for reuse.
 */
#include "world/objects/object_handles.h"

#include <deque>
#include <vector>

namespace {

constexpr u32 kTag = 0x80000000u;
constexpr u32 kIndexBits = 16;
constexpr u32 kMaxSlots = 1u << kIndexBits;
// -65536 is 0xFFFF0000, which would read as generation 0x7FFF with index 0.
constexpr u32 kGenerationLimit = 0x7FFFu;  // never issued: keeps -1..-65536 unresolvable

struct Slot {
    CGameObject* object = nullptr;
    u16 generation = 0;
    u8 list = 0;
};

struct HandleTable {
    std::vector<Slot> slots;
    // Free slots are reused first in, first out, so that generations spread
    // over every slot instead of cycling one.
    std::deque<u32> freeSlots;
    u32 live = 0;
};

// Never destroyed: objects still in the world at exit release their handles
// from the world's destructor, which may run after this file's statics.
HandleTable& Table() {
    static HandleTable* table = new HandleTable;
    return *table;
}

// Index 5 with generation 2 gives 0x80020005. The index must stay below kMaxSlots or it would
// spill into the generation bits.
u32 MakeHandle(u32 index, u32 generation) { return kTag | (generation << kIndexBits) | index; }

const Slot* Find(u32 handle) {
    if ((handle & kTag) == 0) return nullptr;
    const u32 index = handle & (kMaxSlots - 1);
    const u32 generation = (handle & ~kTag) >> kIndexBits;
    HandleTable& t = Table();
    if (index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[index];
    if (s.object == nullptr || s.generation != generation) return nullptr;
    return &s;
}

}  // namespace

u32 IssueObjectHandle(CGameObject* object, u8 list) {
    HandleTable& t = Table();
    u32 index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.front();
        t.freeSlots.pop_front();
    } else if (t.slots.size() < kMaxSlots) {
        index = static_cast<u32>(t.slots.size());
        t.slots.emplace_back();
    } else {
        return 0;
    }
    // Taken only after emplace_back, which can move the slots and leave earlier references
    // dangling.
    Slot& s = t.slots[index];
    s.object = object;
    s.list = list;
    ++t.live;
    return MakeHandle(index, s.generation);
}

void ReleaseObjectHandle(u32 handle) {
    // Ignores 0 and handles already released. Otherwise a second release would queue the index
    // twice, and two objects would share one slot.
    if (Find(handle) == nullptr) return;
    HandleTable& t = Table();
    const u32 index = handle & (kMaxSlots - 1);
    Slot& s = t.slots[index];
    s.object = nullptr;
    // Generation 0x7FFE is followed by 0, so the limit itself is not reached.
    s.generation = static_cast<u16>((s.generation + 1u) % kGenerationLimit);
    t.freeSlots.push_back(index);
    --t.live;
}

CGameObject* ResolveObject(u32 handle) {
    const Slot* s = Find(handle);
    return s != nullptr ? s->object : nullptr;
}

CGameObject* ResolveObjectIn(u32 handle, u8 list) {
    const Slot* s = Find(handle);
    return s != nullptr && s->list == list ? s->object : nullptr;
}

u32 LiveObjectHandles() { return Table().live; }

bool RestartObjectHandles() {
    HandleTable& t = Table();
    if (t.live != 0) return false;
    // This drops the generations too, so the next handle is 0x80000000 again; handles kept from
    // before the restart must be discarded.
    t.slots.clear();
    t.freeSlots.clear();
    return true;
}
