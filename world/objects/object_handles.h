#pragma once
// References between game objects. Work words and spawn records are 32 bits
// wide, so an object refers to another through a handle issued by the world:
// 0 is none; a handle resolves to its object from construction until its
// list frees it (alive or dead, so a watcher sees m_alive fall to 0 during
// the one pass of grace) and to none afterwards. A slot's generation makes a
// reused slot never resolve to the newcomer. Every handle has bit 31 set and
// a generation below 0x7FFF, so any word from -65536 to 0x7FFFFFFF (the
// small numbers a stage script puts in a record) never resolves.
#include "engine/base/types.h"
#include "world/objects/type_id.h"

class CGameObject;

// Issues a handle for an object of the given list; 0 when the table is full
// (the object then cannot be referred to).
u32 IssueObjectHandle(CGameObject* object, u8 list);
void ReleaseObjectHandle(u32 handle);

// The object, or null for 0, a plain number, or an object already freed.
CGameObject* ResolveObject(u32 handle);
// The same, and null unless the object belongs to the given list.
CGameObject* ResolveObjectIn(u32 handle, u8 list);
// The object as its category class (CEnemy, COverlayTask...), by the class's kList.
template <class T>
T* ResolveAs(u32 handle) {
    return static_cast<T*>(ResolveObjectIn(handle, T::kList));
}

// Number of handles in use.
u32 LiveObjectHandles();
// Starts the table afresh when no handle is in use (the world's reset), so
// that the handles issued after a reset depend only on what happens after
// it. Returns false and changes nothing while a handle is in use.
bool RestartObjectHandles();
