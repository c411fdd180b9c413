/*
 * Drives the shared theWorld for enemy tests. SetUp attaches the call trace, the shot watcher and
 * the spawn log to a fresh world, TearDown detaches them, and the query helpers filter what they
 * gathered. Spawning helpers put objects straight into the world's lists; RunFrames then moves
 * play on, so a shot placed by AimShot does nothing until a frame runs.
 */
#include "tests/support/enemy_fixture.h"

#include "enemies/collision_judge.h"
#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "player/player_units.h"
#include "tests/support/random_peek.h"
#include "world/effects/effect_family41.h"
#include "world/objects/call_trace.h"
#include "world/objects/object_handles.h"
#include "world/world_frame.h"

namespace {

std::vector<ShotAdd> theShotAdds;

void RecordShotAdd(const SpawnRecord& record, bool refused) {
    ShotAdd add;
    add.typeId = record.typeId;
    add.x = record.x;
    add.y = record.y;
    // The pair is copied by value, so the entry stays good after the caller's POINT is gone.
    if (const POINT* pair = record.Pointer<POINT>()) {
        add.velocity = *pair;
    } else {
        add.param = record.Word();
    }
    add.refused = refused;
    add.drawsBefore = theRandomDraws;
    theShotAdds.push_back(add);
}

}  // namespace

void EnemyTest::SetUpTestSuite() { ASSERT_TRUE(BuildMathTables()); }

void EnemyTest::SetUp() {
    // Must come first: MakeFreshWorld clears theCallTrace and theSpawnHook, so a recorder attached
    // earlier would be cut off.
    FreshWorldTest::SetUp();
    trace.clear();
    theCallTrace = &trace;
    theShotAdds.clear();
    theEnemyShotAddWatcher = &RecordShotAdd;
    spawnLog.reset();  // a test may run SetUp again without TearDown
    spawnLog = std::make_unique<ScopedSpawnLog>();
}

void EnemyTest::TearDown() {
    spawnLog.reset();
    theEnemyShotAddWatcher = nullptr;
    theShotAdds.clear();
    // The trace is a member of this fixture, so the global pointer must be cleared before the
    // fixture is destroyed.
    theCallTrace = nullptr;
    FreshWorldTest::TearDown();
}

void EnemyTest::SetShip(i32 x, i32 y) {
    theWorld.m_playerX = x;
    theWorld.m_playerY = y;
}

void EnemyTest::SetLevel(i32 level) { theWorld.m_level = static_cast<i16>(level); }

void EnemyTest::SetCharacter(u32 character) {
    theWorld.m_options.SetField(kOptCharacter, character);
}

void EnemyTest::SetKeyControl(bool on) {
    if (on) {
        theWorld.m_options.Set(kOptKeyControl);
    } else {
        theWorld.m_options.Clear(kOptKeyControl);
    }
}

CGameObject* EnemyTest::Spawn(const SpawnRecord& record) {
    CGameWorld& w = theWorld;
    switch (TypeIdList(record.typeId)) {
        case kListPlayer:
            return w.m_playerList.Add(record);
        case kListPlayerShot:
            return w.m_playerShotList.Add(record);
        case kListEnemy:
            return w.m_enemyList.Add(record);
        case kListEnemyShot:
            return w.m_enemyShotList.Add(record);
        case kListEffect:
            return w.m_effectList.Add(record);
        case kListOverlay:
            return w.m_overlayList.Add(record);
        case kListTask:
            return w.m_taskList.Add(record);
        default:
            return nullptr;
    }
}

CEnemy* EnemyTest::AddEnemy(i32 x, i32 y, TypeId kind, u32 param) {
    return theWorld.m_enemyList.Add(MakeSpawnRecord(x, y, kind, param));
}

CEnemyShot* EnemyTest::AddShot(i32 x, i32 y, TypeId kind, u32 param) {
    return theWorld.m_enemyShotList.Add(MakeSpawnRecord(x, y, kind, param));
}

bool EnemyTest::KeepAlive(CGameObject*) { return true; }

CEnemy* EnemyTest::AddKeptEnemy(i32 x, i32 y, TypeId kind) {
    CEnemy* e = AddEnemy(x, y, kind);
    // Replaces the routine chosen by the Add, so the kind's own behaviour does not run in later
    // updates.
    e->m_update = &KeepAlive;
    return e;
}

CGameObject* EnemyTest::AimShot(const CEnemy* e, i32 damage) {
    // The damage sits in bits 16 to 23 of the id: 255 gives 0x12ff0000 and 1 gives 0x12010000. The
    // mask keeps a larger value out of the list nibble.
    const TypeId kind = 0x12000000u | (static_cast<u32>(damage & 0xff) << 16);
    CGameObject* s = theWorld.m_playerShotList.Add(MakeSpawnRecord(e->m_x, e->m_y, kind, 0u));
    // Written after the Add, so these values replace whatever the shot's set-up left there.
    s->m_x = e->m_x;
    s->m_y = e->m_y;
    s->m_size = 4;
    s->m_life = 1;
    s->m_hittable = 1;
    return s;
}

void EnemyTest::LaserHit(CEnemy* e) {
    // Counted out as a lock places it; its end in the next update counts it back.
    theWorld.m_liveLasers += 1;
    theWorld.m_lasersPending += 1;
    CGameObject* laser = theWorld.m_effectList.Add(MakeSpawnRecord(0, 0, kEffectLockOnLaser, 0u));
    laser->m_life = 1;
    CCollisionJudge::OnLaserHitsEnemy(laser, e);
    laser->m_life = 0;
}

// A shot carries at most 255 damage, so an enemy with life 200 gets a shot and one with life 300
// goes to DestroyEnemy. With a shot the enemy is still untouched on return and needs a frame to be
// hit; the other branch acts at once, passing the id that a shot of damage 255 would have.
bool EnemyTest::KillByJudge(CEnemy* e) {
    const bool byShot = e->m_hittable != 0 && e->m_life > 0 && e->m_life <= 255;
    if (byShot) {
        AimShot(e, 255);
    } else {
        DestroyEnemy(*e, 0x12ff0000);
    }
    return byShot;
}

CGameObject* EnemyTest::AddHittableShip(i32 x, i32 y) {
    CGameObject* ship = theWorld.m_playerList.Add(MakeSpawnRecord(x, y, kShip, 0u));
    ship->m_x = x;
    ship->m_y = y;
    ship->m_size = 4;
    ship->m_hittable = 1;
    ship->m_life = 1;
    ShipWork w(*ship);
    w.m_entryTimer = 301;
    w.m_flashFrames = 0;
    w.m_captureState = kCaptureIdle;
    return ship;
}

void EnemyTest::ExpectNoRoutine(std::initializer_list<TypeId> ids, u32 param) {
    for (const TypeId id : ids) {
        SCOPED_TRACE(testing::Message() << std::hex << id << " param " << param);
        const u64 before = Draws();
        CEnemy* e = AddEnemy(300, 200, id, param);
        // A null enemy leaves this helper at once, with the remaining ids unchecked; the trace
        // above names the id in the failure message.
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->m_update, &CGameObject::EndAtOnce);
        EXPECT_EQ(Draws(), before);
        RunFrames(1);
        EXPECT_EQ(e->m_alive, 0);
    }
}

u32 EnemyTest::FreedEnemyHandle() {
    CEnemy* gone = AddKeptEnemy(300, 200);
    const u32 handle = gone->Handle();
    gone->m_update = &CGameObject::EndAtOnce;
    // The first frame ends the enemy, and the second lets its list free it, after which the handle
    // no longer resolves.
    RunFrames(2);
    EXPECT_EQ(ResolveObject(handle), nullptr);
    return handle;
}

void EnemyTest::RunFrames(int n) {
    for (int i = 0; i < n; ++i) {
        theWorld.m_frameCount += 1;
        // The sweeps run before the update, so the judge meets objects where the test placed them,
        // before their routines can move them.
        RunPlaySweeps();
        UpdateWorld();
    }
}

std::vector<POINT> EnemyTest::DebrisVelocitiesOver(int n) {
    std::vector<POINT> velocities;
    // The earlier hook is called from the new one, so the spawn log goes on recording during these
    // frames.
    const SpawnHook* previous = theSpawnHook;
    const SpawnHook hook = [&](u8 list, const SpawnRecord& r) {
        if (r.typeId == kEffectDebris && r.paramIsPointer) {
            velocities.push_back(*r.Pointer<POINT>());
        }
        if (previous != nullptr) (*previous)(list, r);
    };
    theSpawnHook = &hook;
    RunFrames(n);
    // The hook is a local object, so the global must stop pointing at it before the return.
    theSpawnHook = previous;
    return velocities;
}

EnemyTest::ShotWatch EnemyTest::WatchShots(const CEnemy* e, int max, int* deathFrame) const {
    ShotWatch w;
    // Starting from the present count leaves out bullets added before the watch.
    size_t seen = ShotAdds().size();
    *deathFrame = -1;
    for (int f = 1; f <= max; ++f) {
        RunFrames(1);
        // Several adds in one frame repeat its number: three bullets in frame 5 give 5, 5, 5.
        // Refused adds are in the record too, so they are noted as well.
        for (; seen < ShotAdds().size(); ++seen) {
            w.fireFrames.push_back(f);
            w.from.push_back(POINT{ShotAdds()[seen].x, ShotAdds()[seen].y});
        }
        // Checked after the bullets are noted, so those of the death frame count. The loop must
        // stop here, since a later frame may free e.
        if (e->m_alive == 0) {
            *deathFrame = f;
            break;
        }
    }
    return w;
}

const std::vector<ShotAdd>& EnemyTest::ShotAdds() const { return theShotAdds; }

std::vector<ShotAdd> EnemyTest::ShotAddsOf(TypeId kind) const {
    std::vector<ShotAdd> found;
    for (const ShotAdd& a : theShotAdds) {
        if (a.typeId == kind) found.push_back(a);
    }
    return found;
}

void EnemyTest::ClearShotAdds() { theShotAdds.clear(); }

u64 EnemyTest::Draws() { return theRandomDraws; }

std::vector<i32> EnemyTest::PeekDraws(int n) { return PeekRandomDraws(n); }

std::vector<std::string> EnemyTest::Sounds() const {
    std::vector<std::string> sounds;
    for (const std::string& s : trace) {
        if (s.rfind("sound ", 0) == 0) sounds.push_back(s);
    }
    return sounds;
}

int EnemyTest::TraceCount(const std::string& what) const {
    int n = 0;
    for (const std::string& s : trace) n += s == what ? 1 : 0;
    return n;
}

std::vector<const CGameObject*> EnemyTest::LivingOf(const CObjectList& list, TypeId kind) {
    std::vector<const CGameObject*> found;
    for (const CGameObject* o = list.Head(); o != nullptr; o = o->m_next) {
        // A dead object can still be linked until its list frees it, hence the check of m_alive.
        if (o->m_typeId == kind && o->m_alive != 0) found.push_back(o);
    }
    return found;
}

std::vector<SpawnEntry> EnemyTest::AddsTo(u8 list, TypeId kind) const {
    std::vector<SpawnEntry> out;
    for (const SpawnEntry& e : spawnLog->Entries()) {
        if (e.list == list && (kind == 0 || e.typeId == kind)) out.push_back(e);
    }
    return out;
}
