#include "player/player_shot_list.h"

#include "engine/app/game_world.h"
#include "player/player_shots.h"
#include "world/objects/call_trace.h"

namespace {

// Picks the set-up by the top byte of the TypeId, and outside the two families by the whole
// TypeId. A TypeId that no set-up knows keeps the base routine and ends on its first update.
void SetUpPlayerShot(CPlayerShot& shot, const SpawnRecord& record) {
    switch (TypeIdTopByte(shot.m_typeId)) {
        case kPlayerShotFamily11:
            InitShotFamily11(shot, record);
            break;
        case kPlayerShotFamily12:
            InitShotFamily12(shot, record);
            break;
        default:
            InitSpecialShot(shot, record);
            break;
    }
}

}  // namespace

CPlayerShot::CPlayerShot(const SpawnRecord& record) : CGameObject(record, kList) {
    m_next = nullptr;
    SetUpPlayerShot(*this, record);
}

CPlayerShotList::CPlayerShotList() : CObjectList(kListPlayerShot, Link::kAtHead, true) {}

CPlayerShotList::~CPlayerShotList() = default;

void CPlayerShotList::Update() { Walk(); }

CPlayerShot* CPlayerShotList::Add(const SpawnRecord& record) {
    NoteSpawn(ListNumber(), record);
    return Create<CPlayerShot>(record);
}
