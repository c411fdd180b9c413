/*
 * Stages a captured enemy without running the collision judge. Capture makes the ship and the pod
 * and keeps their handles, through which the other helpers look the units up, so it has to come
 * first in a test.
 */
#include "tests/support/pod_fixture.h"

#include "engine/base/wrap.h"
#include "player/capture.h"
#include "player/player_common.h"
#include "player/player_units.h"
#include "player/pod_controllers.h"

void PodTest::SetUp() {
    // Must run first: it resets the world and turns task stepping off.
    PlayerTest::SetUp();
    SetCharacter(1);
    SetKeyControl(true);
    StepTasks(true);
    m_ship = m_pod = 0;
}

void PodTest::Capture(i32 shipX, i32 shipY, i32 podX, i32 podY, u32 kinds, i32 size) {
    CPlayerUnit* ship = AddShip(shipX, shipY);
    m_ship = ship->Handle();
    Step();
    // As the collision judge captures: the ship's state, the captured enemy from the enemy (which
    // adds its controllers), and the enemy taken away.
    CEnemy* enemy = theWorld.m_enemyList.Add(MakeSpawnRecord(podX, podY, 0x2f0000ff));
    enemy->m_size = size;
    // With size 16 the sprite spans 0 to 31 and is placed 16 left of and above the pod's position,
    // which centres it there.
    SetSprite(*enemy, 2, 0, 0, 2 * size - 1, 2 * size - 1, WrapSub(podX, size),
              WrapSub(podY, size));
    ShipWork(*ship).m_captureState =
        CaptureMovement(static_cast<i32>(kinds)) == 8 ? kCaptureShielded : kCaptureHolding;
    // The record's x and y carry the enemy's handle and the kinds here, not a position.
    CPlayerUnit* pod = theWorld.m_playerList.Add(MakeSpawnRecord(static_cast<i32>(enemy->Handle()),
                                                                 static_cast<i32>(kinds),
                                                                 kCapturedEnemy, ship->Handle()));
    m_pod = pod->Handle();
    // Cleared only after the pod was made from the enemy.
    enemy->m_life = 0;
    enemy->m_hittable = 0;
}

CPlayerUnit* PodTest::Ship() const { return player::UnitOf(static_cast<i32>(m_ship)); }
CPlayerUnit* PodTest::Pod() const { return player::UnitOf(static_cast<i32>(m_pod)); }

std::vector<CGameObject*> PodTest::Controllers() {
    std::vector<CGameObject*> found;
    for (CGameObject* o = theWorld.m_taskList.Head(); o != nullptr; o = o->m_next) {
        // Compares the top byte alone, so controllers of different kinds match.
        if (TypeIdTopByte(o->m_typeId) == TypeIdTopByte(kPodControllerBase) && o->m_alive != 0) {
            found.push_back(o);
        }
    }
    return found;
}

POINT PodTest::Aim() const {
    // One word holds both coordinates: x in the low half, y in the high half.
    const i32 aim = CapturedEnemyWork(*Pod()).m_aim;
    return POINT{LowHalf(aim), HighHalf(aim)};
}
