/*
 * Resets the globals that tests share, rebuilding theWorld at the same address.
 */
#include <new>

#include "engine/app/game_world.h"
#include "engine/base/random.h"
#include "flow/script/stage_devices.h"
#include "tests/support/fresh_world_state.h"
#include "world/objects/call_trace.h"
#include "world/objects/object_handles.h"
#include "world/world_frame.h"

void MakeFreshWorld() {
    // The trace and hook go first, so the old world's destructor does not reach a finished test's
    // recorders.
    theCallTrace = nullptr;
    theSpawnHook = nullptr;
    SetStageDevices(nullptr);
    SetSystemKeyDevices(nullptr);
    // The same object, destroyed and built again where it stands.
    theWorld.~CGameWorld();
    ::new (static_cast<void*>(&theWorld)) CGameWorld();
    RestartObjectHandles();
    ResetRandom();
}
