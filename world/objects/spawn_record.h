#pragma once
// The request to create one object, built by the caller and handed to a
// list's Add.
#include <cstdint>
#include <type_traits>

#include "engine/base/types.h"
#include "world/objects/type_id.h"

class CSpriteList;
class CGameObject;

struct SpawnRecord {
    i32 x = 0;
    i32 y = 0;
    TypeId typeId = 0;
    // Per kind: a number, a flag word, two packed halves, an object handle,
    // or a pointer to a small record of the caller's (a velocity pair, a
    // parent and an offset) that the constructor copies at once.
    std::uintptr_t param = 0;
    // Set only when param holds a pointer; a kind that expects a pointer and
    // is given a plain number (from a stage script) sees none.
    u8 paramIsPointer = 0;
    // The sprite list the new object takes its sprite from; filled by the
    // list's Add, never by the caller.
    CSpriteList* owner = nullptr;

    // param as a 32-bit word (numbers, flags, packed halves, handles).
    u32 Word() const { return static_cast<u32>(param); }
    i32 SignedWord() const { return static_cast<i32>(static_cast<u32>(param)); }
    // param as a pointer to a caller's record; null when a number was given.
    template <class T>
    const T* Pointer() const {
        return paramIsPointer ? reinterpret_cast<const T*>(param) : nullptr;
    }
};

inline SpawnRecord MakeSpawnRecord(i32 x, i32 y, TypeId typeId, u32 param = 0) {
    SpawnRecord r;
    r.x = x;
    r.y = y;
    r.typeId = typeId;
    r.param = param;
    return r;
}

// The same with a pointer to a caller's record as param.
template <class T>
SpawnRecord MakeSpawnRecord(i32 x, i32 y, TypeId typeId, const T* pointer) {
    static_assert(!std::is_base_of_v<CGameObject, T>,
                  "objects are referred to by handle (CGameObject::m_handle), not by pointer");
    SpawnRecord r = MakeSpawnRecord(x, y, typeId, 0u);
    r.param = reinterpret_cast<std::uintptr_t>(pointer);
    r.paramIsPointer = pointer != nullptr ? 1 : 0;
    return r;
}
