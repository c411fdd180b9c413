#include "player/player_list.h"

#include "engine/app/game_world.h"
#include "player/player_units.h"
#include "world/objects/call_trace.h"

CPlayerUnit::CPlayerUnit(const SpawnRecord& record) : CGameObject(record, kList) {
    // The common start values of every unit, before its kind's set-up.
    m_size = 0;
    m_hittable = 0;
    m_life = 1;
    if (m_sprite != nullptr) {
        m_sprite->slot = 0;
        m_sprite->src = RECT{0, 0, 1, 1};
        m_sprite->destX = 0;
        m_sprite->destY = 0;
        m_sprite->visible = 0;
    }
    m_next = nullptr;
    InitPlayerUnit(*this, record);
}

CPlayerList::CPlayerList() : CObjectList(kListPlayer, Link::kAtTail, true) {}

CPlayerList::~CPlayerList() = default;

void CPlayerList::Update() {
    // The lasers are released for one frame only.
    theWorld.m_releaseLasers = 0;
    Walk();
}

CPlayerUnit* CPlayerList::Add(const SpawnRecord& record) {
    NoteSpawn(ListNumber(), record);
    return Create<CPlayerUnit>(record);
}
