#pragma once
// The task fixture with helpers to add overlays and step the overlay list.
#include "engine/app/game_world.h"
#include "flow/overlays/overlay_list.h"
#include "tests/support/task_fixture.h"
#include "world/objects/spawn_record.h"

class OverlayTest : public TaskTest {
  protected:
    static COverlayTask* Add(TypeId kind, i32 x = 0, i32 y = 0, u32 param = 0) {
        return theWorld.m_overlayList.Add(MakeSpawnRecord(x, y, kind, param));
    }
    // n updates of the overlay list.
    static void Step(int n = 1) {
        for (int i = 0; i < n; ++i) theWorld.m_overlayList.Update();
    }
    // Steps until o has ended; the number of that update, or 0 when it lived
    // through limit updates.
    static int UpdatesUntilEnd(const CGameObject* o, int limit = 5000) {
        for (int n = 1; n <= limit; ++n) {
            Step();
            if (o->m_alive == 0) return n;
        }
        return 0;
    }
};
