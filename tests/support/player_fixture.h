#pragma once
// A fresh world for the tests of the player units and player shots: the math tables, a reset
// world (three lives, a full gauge), a ship of the chosen character and control, buttons and
// cursor scripted frame by frame, and a step that runs the player list and then the player-shot
// list as a frame of play does. Every record that reaches a list's Add is noted with the step it
// came in, the sounds of the call trace likewise, and the random draws are counted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/types.h"
#include "tests/support/fresh_world.h"
#include "world/objects/call_trace.h"
#include "world/objects/spawn_record.h"

// One record that reached a list's Add.
struct PlayerSpawn {
    int step = 0;  // the step it came in (0: before the first step)
    u8 list = 0;
    TypeId typeId = 0;
    i32 x = 0;
    i32 y = 0;
    u32 param = 0;         // the param as a number (0 for a pointer)
    bool pointer = false;  // the param pointed to a pair, copied into pair
    POINT pair{};
};

struct PlayerSound {
    int step = 0;
    int slot = 0;
    i32 pan = 0;
};
inline bool operator==(const PlayerSound& a, const PlayerSound& b) {
    return a.step == b.step && a.slot == b.slot && a.pan == b.pan;
}

class PlayerTest : public FreshWorldTest {
  protected:
    static void SetUpTestSuite();
    // Also starts a case of a table afresh (the world, the script, the notes).
    void SetUp() override;
    void TearDown() override;

    static void SetCharacter(u32 character);
    static void SetKeyControl(bool on);
    // A ship at (x, y); entry: it comes in with the entry sequence, else it appears at once. The
    // cursor is put on it.
    CPlayerUnit* AddShip(i32 x, i32 y, bool entry = false);
    static CPlayerUnit* AddUnit(i32 x, i32 y, TypeId kind, u32 param = 0);
    static CPlayerShot* AddShot(i32 x, i32 y, TypeId kind, u32 param = 0);
    // A still, hittable enemy that the list never updates here: a target.
    static CEnemy* AddTarget(i32 x, i32 y);

    // The buttons held and the cursor from the next step on; the press and release edges follow
    // from the step before.
    void Hold(bool button1, bool button2);
    void Cursor(i32 x, i32 y);
    // n frames of play for the player side: the frame count rises, the pad takes the script,
    // then the player list and the player-shot list update (and the task list last, once
    // StepTasks is on).
    void Step(int n = 1);
    void StepTasks(bool on) { m_stepTasks = on; }
    // n whole frames of play: the pad as in Step, the collision judge's sweeps, then the world's
    // update (every list, the enemies and the effects included).
    void RunPlayFrames(int n = 1);
    int Steps() const { return m_steps; }

    const std::vector<PlayerSpawn>& Spawns() const { return m_spawns; }
    std::vector<PlayerSpawn> SpawnsOf(TypeId kind) const;
    std::vector<PlayerSpawn> SpawnsAt(int step) const;
    void ClearSpawns() { m_spawns.clear(); }
    const std::vector<PlayerSound>& Sounds() const { return m_sounds; }
    void ClearSounds() { m_sounds.clear(); }
    // Random draws since the set-up.
    u64 Draws() const;
    // The next n draws of the generator, leaving it and its counter as they were.
    static std::vector<i32> PeekDraws(int n);

    // The living objects of a kind in a list, in list order.
    static std::vector<CGameObject*> LivingOf(const CObjectList& list, TypeId kind);

  private:
    void TakeSounds();
    // The next step's pad from the script, the frame count raised.
    void NextPad();

    std::vector<std::string> m_trace;
    SpawnHook m_hook;
    std::vector<PlayerSpawn> m_spawns;
    std::vector<PlayerSound> m_sounds;
    int m_steps = 0;
    bool m_stepTasks = false;
    bool m_button1 = false;
    bool m_button2 = false;
    bool m_previous1 = false;
    bool m_previous2 = false;
    i32 m_cursorX = 0;
    i32 m_cursorY = 0;
    u64 m_drawsAtStart = 0;
};
