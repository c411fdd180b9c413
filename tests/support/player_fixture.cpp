/*
 * Drives the player side of the world from scripted buttons and a scripted cursor. Each step turns
 * the script into a pad state, updates the lists and moves the sounds out of the call trace. The
 * spawn hook notes records as they arrive, and both kinds of note carry the shared step counter.
 * The global trace and hook point at members of the fixture, so they are set in SetUp and cleared
 * in TearDown.
 */
#include "tests/support/player_fixture.h"

#include <cstdio>

#include "enemies/collision_judge.h"
#include "engine/app/app_flags.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "player/player_list.h"
#include "player/player_shot_list.h"
#include "tests/support/random_peek.h"
#include "world/world_frame.h"

void PlayerTest::SetUpTestSuite() { ASSERT_TRUE(BuildMathTables()); }

void PlayerTest::SetUp() {
    FreshWorldTest::SetUp();
    // Comes before the trace, the hook and the draw count are set, so what the reset itself does
    // is not noted.
    ResetWorld(0, 0, 3, 0);
    m_trace.clear();
    m_spawns.clear();
    m_sounds.clear();
    m_steps = 0;
    m_stepTasks = false;
    m_button1 = m_button2 = m_previous1 = m_previous2 = false;
    m_cursorX = m_cursorY = 0;
    theCallTrace = &m_trace;
    m_hook = [this](u8 list, const SpawnRecord& record) {
        PlayerSpawn s;
        s.step = m_steps;
        s.list = list;
        s.typeId = record.typeId;
        s.x = record.x;
        s.y = record.y;
        if (const POINT* pair = record.Pointer<POINT>()) {
            s.pointer = true;
            // Copies the pair, as the pointer need not stay valid after the call.
            s.pair = *pair;
        } else {
            s.param = record.Word();
        }
        m_spawns.push_back(s);
    };
    theSpawnHook = &m_hook;
    m_drawsAtStart = theRandomDraws;
}

void PlayerTest::TearDown() {
    theSpawnHook = nullptr;
    theCallTrace = nullptr;
    FreshWorldTest::TearDown();
}

void PlayerTest::SetCharacter(u32 character) {
    theWorld.m_options.SetField(kOptCharacter, character);
}

void PlayerTest::SetKeyControl(bool on) {
    if (on) {
        theWorld.m_options.Set(kOptKeyControl);
    } else {
        theWorld.m_options.Clear(kOptKeyControl);
    }
}

CPlayerUnit* PlayerTest::AddShip(i32 x, i32 y, bool entry) {
    // Only stores the position; the world's pad takes it at the next step.
    Cursor(x, y);
    return AddUnit(x, y, 0x00000001, entry ? 1u : 0u);
}

CPlayerUnit* PlayerTest::AddUnit(i32 x, i32 y, TypeId kind, u32 param) {
    return theWorld.m_playerList.Add(MakeSpawnRecord(x, y, kind, param));
}

CPlayerShot* PlayerTest::AddShot(i32 x, i32 y, TypeId kind, u32 param) {
    return theWorld.m_playerShotList.Add(MakeSpawnRecord(x, y, kind, param));
}

CEnemy* PlayerTest::AddTarget(i32 x, i32 y) {
    CEnemy* e = theWorld.m_enemyList.Add(MakeSpawnRecord(x, y, 0x2f0000ff));
    e->m_hittable = 1;
    e->m_size = 16;
    e->m_life = 100;
    return e;
}

void PlayerTest::Hold(bool button1, bool button2) {
    m_button1 = button1;
    m_button2 = button2;
}

void PlayerTest::Cursor(i32 x, i32 y) {
    m_cursorX = x;
    m_cursorY = y;
}

// Edges compare the held buttons with the last step's: held for steps 1 to 3, a button has
// pressed1 in step 1 and released1 in step 4.
void PlayerTest::NextPad() {
    CGameWorld& w = theWorld;
    ++m_steps;
    PadState pad;
    pad.button1 = m_button1 ? 1 : 0;
    pad.button2 = m_button2 ? 1 : 0;
    pad.pressed1 = m_button1 && !m_previous1 ? 1 : 0;
    pad.pressed2 = m_button2 && !m_previous2 ? 1 : 0;
    pad.released1 = !m_button1 && m_previous1 ? 1 : 0;
    pad.released2 = !m_button2 && m_previous2 ? 1 : 0;
    pad.cursorX = m_cursorX;
    pad.cursorY = m_cursorY;
    // The cursor's movement since the step before.
    pad.dx = m_cursorX - w.m_pad.cursorX;
    // Needs the old pad, so it must come before m_pad is replaced: a cursor going from 100 to 130
    // gives 30.
    pad.dy = m_cursorY - w.m_pad.cursorY;
    m_previous1 = m_button1;
    m_previous2 = m_button2;
    w.m_pad = pad;
    w.m_frameCount += 1;
}

void PlayerTest::Step(int n) {
    CGameWorld& w = theWorld;
    for (int i = 0; i < n; ++i) {
        NextPad();
        w.m_playerList.Update();
        w.m_playerShotList.Update();
        if (m_stepTasks) w.m_taskList.Update();
        TakeSounds();
    }
}

// Runs the task list through the world's update, whatever StepTasks says.
void PlayerTest::RunPlayFrames(int n) {
    for (int i = 0; i < n; ++i) {
        NextPad();
        RunPlaySweeps();
        UpdateWorld();
        TakeSounds();
    }
}

// Keeps the trace lines that hold both a slot and a pan, stamped with the current step. A sound
// made before the first step is therefore noted as step 1.
void PlayerTest::TakeSounds() {
    for (const std::string& s : m_trace) {
        int slot = 0;
        int pan = 0;
        if (std::sscanf(s.c_str(), "sound %d %d", &slot, &pan) == 2) {
            m_sounds.push_back(PlayerSound{m_steps, slot, pan});
        }
    }
    // Without this the next step would note the same sounds again; it also drops the other calls,
    // so the trace never outlasts a step.
    m_trace.clear();
}

std::vector<PlayerSpawn> PlayerTest::SpawnsOf(TypeId kind) const {
    std::vector<PlayerSpawn> found;
    for (const PlayerSpawn& s : m_spawns) {
        if (s.typeId == kind) found.push_back(s);
    }
    return found;
}

std::vector<PlayerSpawn> PlayerTest::SpawnsAt(int step) const {
    std::vector<PlayerSpawn> found;
    for (const PlayerSpawn& s : m_spawns) {
        if (s.step == step) found.push_back(s);
    }
    return found;
}

u64 PlayerTest::Draws() const { return theRandomDraws - m_drawsAtStart; }

std::vector<i32> PlayerTest::PeekDraws(int n) { return PeekRandomDraws(n); }

std::vector<CGameObject*> PlayerTest::LivingOf(const CObjectList& list, TypeId kind) {
    std::vector<CGameObject*> found;
    for (CGameObject* o = list.Head(); o != nullptr; o = o->m_next) {
        // A dead object can still be linked in the list, so the alive flag is checked too.
        if (o->m_typeId == kind && o->m_alive != 0) found.push_back(o);
    }
    return found;
}
