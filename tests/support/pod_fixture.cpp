#include "tests/support/pod_fixture.h"

#include "engine/base/wrap.h"
#include "player/player_common.h"
#include "player/player_units.h"
#include "player/pod_controllers.h"

namespace {

// In place of the captured enemy's own routine: it stays where its movement controller puts it,
// drawn centred there, and ends once the ship lets it go or is gone.
bool HoldCapturedEnemy(CGameObject* self) {
    CPlayerUnit* ship = player::UnitOf(self->m_work[kPodShipWord]);
    if (ship == nullptr || ship->m_alive == 0) return false;
    if (ShipWork(*ship).m_captureState == kCaptureIdle) return false;
    player::DrawAtOffset(*self, self->m_size);
    return true;
}

}  // namespace

void PodTest::SetUp() {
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
    ShipWork(*ship).m_captureState = (kinds & 0xF) == 8 ? kCaptureShielded : kCaptureHolding;
    CPlayerUnit* pod = AddUnit(podX, podY, kCapturedEnemy, ship->Handle());
    m_pod = pod->Handle();
    pod->m_update = &HoldCapturedEnemy;
    pod->m_size = size;
    pod->m_hittable = 1;
    pod->m_life = -1;
    pod->m_work[kPodShipWord] = static_cast<i32>(ship->Handle());
    pod->m_work[kPodAimWord] = 0;
    pod->m_work[kPodCaptureKindsWord] = static_cast<i32>(kinds);
    SetSprite(*pod, 2, 0, 0, 2 * size - 1, 2 * size - 1, WrapSub(podX, size), WrapSub(podY, size));
    for (const TypeId kind : {PodMovementKind(kinds), PodAimKind(kinds), PodFireKind(kinds)}) {
        if (kind != 0) theWorld.m_taskList.Add(MakeSpawnRecord(0, 0, kind, pod->Handle()));
    }
}

CPlayerUnit* PodTest::Ship() const { return player::UnitOf(static_cast<i32>(m_ship)); }
CPlayerUnit* PodTest::Pod() const { return player::UnitOf(static_cast<i32>(m_pod)); }

std::vector<CGameObject*> PodTest::Controllers() {
    std::vector<CGameObject*> found;
    for (CGameObject* o = theWorld.m_taskList.Head(); o != nullptr; o = o->m_next) {
        if (TypeIdTopByte(o->m_typeId) == kPodControllerFamily && o->m_alive != 0)
            found.push_back(o);
    }
    return found;
}

POINT PodTest::Aim() const {
    const i32 aim = Pod()->m_work[kPodAimWord];
    return POINT{LowHalf(aim), HighHalf(aim)};
}
