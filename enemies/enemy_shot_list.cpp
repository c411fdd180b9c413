#include "enemies/enemy_shot_list.h"

#include "enemies/shot_family31.h"
#include "enemies/shot_family32.h"
#include "enemies/shot_family33.h"
#include "engine/app/game_world.h"
#include "world/effects/effect_family41.h"
#include "world/objects/call_trace.h"

namespace {

// Picks the family set-up by the top byte of the TypeId. A TypeId that no
// set-up knows keeps the base routine and ends on its first update.
void SetUpEnemyShotFamily(CEnemyShot& object, const SpawnRecord& record) {
    switch (TypeIdTopByte(object.m_typeId)) {
        case 0x31:
            InitEnemyShotFamily31(object, record);
            break;
        case 0x32:
            InitEnemyShotFamily32(object, record);
            break;
        case 0x33:
            InitEnemyShotFamily33(object, record);
            break;
        default:
            break;
    }
}

}  // namespace

EnemyShotAddWatcher theEnemyShotAddWatcher = nullptr;

CEnemyShot::CEnemyShot(const SpawnRecord& record) : CGameObject(record, kList) {
    m_next = nullptr;
    SetUpEnemyShotFamily(*this, record);
}

void CEnemyShot::Cancel() {
    if ((m_typeId & 0x3f000000u) != 0x31000000u) return;
    m_hittable = 0;
    m_life = 0;
    theWorld.m_effectList.Add(MakeSpawnRecord(m_x, m_y, kEffectCancelSpark));
}

CEnemyShotList::CEnemyShotList() : CObjectList(kListEnemyShot, Link::kAtTail, true) {}

CEnemyShotList::~CEnemyShotList() = default;

void CEnemyShotList::Update() { Walk(); }

CEnemyShot* CEnemyShotList::Add(const SpawnRecord& record) {
    NoteSpawn(ListNumber(), record);
    // Refused before anything is built, so a refused object draws no random
    // number and plays no sound.
    const bool refused =
        theWorld.m_shotsSuppressed != 0 && ((record.typeId >> 24) & 0x3Fu) != kItemFamily;
    if (theEnemyShotAddWatcher != nullptr) theEnemyShotAddWatcher(record, refused);
    if (refused) return nullptr;
    return Create<CEnemyShot>(record);
}

void CEnemyShotList::CancelBullets() {
    // Every object still linked, dead ones included.
    for (CGameObject* o = Head(); o != nullptr; o = o->m_next)
        static_cast<CEnemyShot*>(o)->Cancel();
}
