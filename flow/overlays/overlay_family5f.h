#pragma once
// Overlay family 0x5f: the front end's overlays.
#include "world/objects/spawn_record.h"

class COverlayTask;

// The set-up of family 0x5f; a kind without one keeps the base routine and
// ends on its first update.
void InitOverlayFamily5F(COverlayTask& task, const SpawnRecord& record);
