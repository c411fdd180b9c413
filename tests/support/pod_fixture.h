#pragma once
// A fresh world for the option pods: a ship on the cursor (the direct control of the keys, so it
// stands exactly where the script puts the cursor) and an enemy captured for it with given capture
// kinds, whose set-up adds the controllers its kinds call for to the task list. Each step runs the
// player list, the player-shot list and the task list in the world's order; sounds, spawns and
// random draws are noted as in PlayerTest.
#include <vector>

#include "flow/tasks/task_list.h"
#include "player/player_list.h"
#include "tests/support/player_fixture.h"

class PodTest : public PlayerTest {
  protected:
    void SetUp() override;

    // The ship at (shipX, shipY) (already in play after one step) and an enemy of half-size
    // `size` at (podX, podY) captured with the capture kinds.
    void Capture(i32 shipX, i32 shipY, i32 podX, i32 podY, u32 kinds, i32 size = 16);

    CPlayerUnit* Ship() const;
    CPlayerUnit* Pod() const;
    // The living controllers, in list order.
    static std::vector<CGameObject*> Controllers();
    // The pod's packed aim as (x, y).
    POINT Aim() const;

  private:
    u32 m_ship = 0;
    u32 m_pod = 0;
};
