// The walk, linking, unlinking and the exceptions of the seven lists.
#include "world/objects/object_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/game_world.h"
#include "engine/base/random.h"
#include "tests/support/fresh_world.h"
#include "tests/support/spawn_log.h"
#include "world/objects/call_trace.h"
#include "world/objects/list_check.h"
#include "world/objects/object_handles.h"
#include "world/world_frame.h"

namespace {

// Routines with a visible trace: each update notes the object's x.
std::vector<i32> theUpdated;
bool NoteAndLive(CGameObject* o) {
    theUpdated.push_back(o->m_x);
    return true;
}
bool NoteAndDie(CGameObject* o) {
    theUpdated.push_back(o->m_x);
    return false;
}

class ObjectListTest : public FreshWorldTest {
  protected:
    // The trace is a global shared by the tests, so each one starts by emptying it.
    void SetUp() override {
        FreshWorldTest::SetUp();
        theUpdated.clear();
    }
    void ExpectSound() { EXPECT_EQ(CheckWorldLists(), ""); }
    // The x of each object in chain order.
    static std::vector<i32> Chain(const CObjectList& list) {
        std::vector<i32> xs;
        for (const CGameObject* o = list.Head(); o != nullptr; o = o->m_next) xs.push_back(o->m_x);
        return xs;
    }
    // The routine is assigned after Add has built the object, so the walk runs this one whatever
    // the kind's own set-up chose. Only x varies, which lets the tests name objects by it in the
    // trace and in Chain.
    static CEffect* AddEffect(i32 x, UpdateRoutine routine = &NoteAndLive) {
        CEffect* e = theWorld.m_effectList.Add(MakeSpawnRecord(x, 0, 0x4f000000));
        e->m_update = routine;
        return e;
    }
};

TEST_F(ObjectListTest, ARoutineThatEndsHidesAtOnceAndIsFreedByTheNextWalkWithoutRunning) {
    CEffectList& list = theWorld.m_effectList;
    AddEffect(1);
    CEffect* dying = AddEffect(2, &NoteAndDie);
    // Switched on by hand, so that the 0 expected after the walk can only come from the death.
    dying->m_sprite->visible = 1;
    AddEffect(3);

    list.Update();
    EXPECT_EQ(theUpdated, (std::vector<i32>{1, 2, 3}));
    EXPECT_EQ(dying->m_alive, 0);
    EXPECT_EQ(dying->m_sprite->visible, 0);
    // Count reads the sprite list's node count, and the dying object keeps its sprite until it is
    // deleted. That is why the number drops only with the second walk.
    EXPECT_EQ(list.Count(), 3);  // still counted and linked
    EXPECT_EQ(Chain(list), (std::vector<i32>{1, 2, 3}));

    theUpdated.clear();
    list.Update();
    EXPECT_EQ(theUpdated, (std::vector<i32>{1, 3}));  // its routine did not run again
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(Chain(list), (std::vector<i32>{1, 3}));
    ExpectSound();
}

TEST_F(ObjectListTest, AnObjectKilledFromOutsideIsFreedWithoutRunning) {
    AddEffect(1);
    CEffect* victim = AddEffect(2);
    // Set before the walk arrives, so the object takes the freeing branch at once: there is no
    // pass of grace, and 2 never shows up in the trace.
    victim->m_alive = 0;
    theWorld.m_effectList.Update();
    EXPECT_EQ(theUpdated, (std::vector<i32>{1}));
    EXPECT_EQ(Chain(theWorld.m_effectList), (std::vector<i32>{1}));
    ExpectSound();
}

TEST_F(ObjectListTest, AKindWithoutSetUpIsCreatedCountedAndEndsOnItsFirstUpdate) {
    // The draw counter is compared at the end: creating, ending and freeing an object of an
    // unknown kind must not consume a random number, or the numbers drawn after it would shift.
    const u64 draws = theRandomDraws;
    // The identifier splits into list 2, family 0xf and kind 0xabcdef. Add must still return an
    // object for it rather than null.
    CEnemy* unknown = theWorld.m_enemyList.Add(MakeSpawnRecord(10, 20, 0x2fabcdef));
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(theWorld.m_enemyList.Count(), 1);
    EXPECT_EQ(unknown->m_sprite->visible, 0);
    theWorld.m_enemyList.Update();
    EXPECT_EQ(unknown->m_alive, 0);
    theWorld.m_enemyList.Update();
    EXPECT_EQ(theWorld.m_enemyList.Count(), 0);
    EXPECT_EQ(theRandomDraws, draws);
    ExpectSound();
}

// Spawns one effect (x + 100) from inside the walk, once.
bool SpawnEffectOnce(CGameObject* o) {
    theUpdated.push_back(o->m_x);
    // The post-increment makes the first run see 0 and spawn, while later runs see 1 or more and
    // do not. It relies on m_work[0] being 0 in a new object.
    if (o->m_work[0]++ == 0) {
        CEffect* child = theWorld.m_effectList.Add(MakeSpawnRecord(o->m_x + 100, 0, 0x4f000000));
        child->m_update = &NoteAndLive;
    }
    return true;
}
// The player-shot counterpart of SpawnEffectOnce. The child goes to the front of its list, so
// whether it runs in the same frame depends on whether that list's walk has already begun.
bool SpawnPlayerShotOnce(CGameObject* o) {
    theUpdated.push_back(o->m_x);
    if (o->m_work[0]++ == 0) {
        CPlayerShot* child =
            theWorld.m_playerShotList.Add(MakeSpawnRecord(o->m_x + 100, 0, 0x10000000));
        child->m_update = &NoteAndLive;
    }
    return true;
}

TEST_F(ObjectListTest, AnEffectAddedDuringTheWalkIsUpdatedInTheSameWalk) {
    AddEffect(1, &SpawnEffectOnce);
    AddEffect(2);
    theWorld.m_effectList.Update();
    // While 1 runs, the child is linked behind 2. The walk reads each m_next only after the
    // routine, so it goes 1, 2 and then finds 101.
    EXPECT_EQ(theUpdated, (std::vector<i32>{1, 2, 101}));
    ExpectSound();
}

TEST_F(ObjectListTest, PlayerShotsGoToTheFrontAndAShotsOwnChildWaitsForTheNextWalk) {
    CPlayerShotList& shots = theWorld.m_playerShotList;
    for (i32 x : {1, 2}) shots.Add(MakeSpawnRecord(x, 0, 0x10000000))->m_update = &NoteAndLive;
    // Each Add puts its shot before the head: 1 gives the chain 1, then 2 gives 2, 1.
    EXPECT_EQ(Chain(shots), (std::vector<i32>{2, 1}));
    shots.Add(MakeSpawnRecord(3, 0, 0x10000000))->m_update = &SpawnPlayerShotOnce;
    theUpdated.clear();
    shots.Update();
    // Shot 3 is the head when the walk starts and links 103 in front of itself. The walk only
    // moves forward, so 103 is missing here and comes first in the next trace.
    EXPECT_EQ(theUpdated, (std::vector<i32>{3, 2, 1}));
    theUpdated.clear();
    shots.Update();
    EXPECT_EQ(theUpdated, (std::vector<i32>{103, 3, 2, 1}));
    ExpectSound();
}

TEST_F(ObjectListTest, AShotFiredByAPlayerUnitIsUpdatedInTheSameFrame) {
    theWorld.m_playerList.Add(MakeSpawnRecord(5, 0, 0x00ffffff))->m_update = &SpawnPlayerShotOnce;
    UpdateWorld();
    // The unit at 5 spawns the shot at 105 during the player list's walk. The trace holds both
    // after one UpdateWorld only because the player-shot list is walked after the player list;
    // with the order swapped, 105 would wait a frame.
    EXPECT_EQ(theUpdated, (std::vector<i32>{5, 105}));
    ExpectSound();
}

TEST_F(ObjectListTest, UnlinkKeepsHeadAndTailRightWhereverTheObjectStands) {
    struct Case {
        const char* name;
        std::vector<i32> build;
        size_t unlinkIndex;
        std::vector<i32> after;
    };
    // Each row gives the x values to build, the index to unlink and the chain that must remain.
    // The four rows cover the branches of the unlinking: a new head, neither end, a new tail, and
    // both ends becoming null.
    const Case cases[] = {
        {"head", {1, 2, 3}, 0, {2, 3}},
        {"middle", {1, 2, 3}, 1, {1, 3}},
        {"tail", {1, 2, 3}, 2, {1, 2}},
        {"only", {1}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world for each row, so that objects left by the row before do not join its
        // chain.
        MakeFreshWorld();
        CEffectList& list = theWorld.m_effectList;
        std::vector<CGameObject*> objects;
        for (i32 x : c.build) objects.push_back(AddEffect(x));
        // Unlink does not search for the predecessor; the caller must supply it. Null stands for
        // the head, so passing null for an object further along would make its successor the head
        // and drop those before it.
        CGameObject* previous = c.unlinkIndex == 0 ? nullptr : objects[c.unlinkIndex - 1];
        CGameObject* next = list.Unlink(objects[c.unlinkIndex], previous);
        // Unlink returns the successor, or null at the tail. For the middle row, index 1 of 1, 2,
        // 3, that is object 3.
        EXPECT_EQ(next, c.unlinkIndex + 1 < objects.size() ? objects[c.unlinkIndex + 1] : nullptr);
        EXPECT_EQ(Chain(list), c.after);
        EXPECT_EQ(list.Count(), static_cast<i32>(c.after.size()));
        if (c.after.empty()) {
            EXPECT_EQ(list.Head(), nullptr);
            EXPECT_EQ(list.Tail(), nullptr);
        } else {
            EXPECT_EQ(list.Tail()->m_x, c.after.back());
        }
        ExpectSound();
        // Add after the unlink goes behind the right tail.
        AddEffect(9);
        std::vector<i32> extended = c.after;
        extended.push_back(9);
        EXPECT_EQ(Chain(list), extended);
        EXPECT_EQ(list.Tail()->m_x, 9);
        ExpectSound();
    }
}

TEST_F(ObjectListTest, TheWalkFreeingTheTailLetsAddAppendBehindTheNewTail) {
    AddEffect(1);
    AddEffect(2, &NoteAndDie);
    theWorld.m_effectList.Update();
    // The first walk only marks 2 as dead; this one frees it and moves the tail back to 1. Were
    // the tail left alone, the next Add would write its link into freed memory.
    theWorld.m_effectList.Update();  // frees 2, the tail
    AddEffect(3);
    EXPECT_EQ(Chain(theWorld.m_effectList), (std::vector<i32>{1, 3}));
    ExpectSound();
}

TEST_F(ObjectListTest, ClearAndRemoveAllFreeEverythingAtOnce) {
    for (i32 x : {1, 2, 3}) AddEffect(x);
    // After the one Update below, 4 is dead but still linked, so RemoveAll is tried on a chain
    // that mixes living and dead objects.
    AddEffect(4, &NoteAndDie);
    theWorld.m_effectList.Update();
    theWorld.m_effectList.RemoveAll();
    EXPECT_EQ(theWorld.m_effectList.Count(), 0);
    EXPECT_EQ(theWorld.m_effectList.Head(), nullptr);
    EXPECT_EQ(theWorld.m_effectList.Tail(), nullptr);
    for (i32 x : {5, 6}) AddEffect(x);
    theWorld.m_effectList.Clear();
    EXPECT_EQ(theWorld.m_effectList.Count(), 0);
    // An Add after Clear shows that the renewed sprite list and the emptied chain can be used
    // again, with 7 as both head and tail.
    AddEffect(7);
    EXPECT_EQ(Chain(theWorld.m_effectList), (std::vector<i32>{7}));
    ExpectSound();
}

// A routine that sets m_hittable and ends.
bool EndHittable(CGameObject* o) {
    o->m_hittable = 1;
    return false;
}

TEST_F(ObjectListTest, DeathClearsHittableInThePlayerShotEnemyAndEnemyShotListsOnly) {
    CGameWorld& w = theWorld;
    struct Case {
        const char* name;
        CGameObject* object;
        CObjectList* list;
        u8 hittableAfter;
    };
    // CObjectList offers no public Update, only the protected Walk, so the call has to go through
    // the concrete list, found by comparing addresses. The lambda captures nothing and reaches the
    // world through the global.
    auto update = [](CObjectList* list) {
        CGameWorld& w = theWorld;
        if (list == &w.m_playerList) w.m_playerList.Update();
        if (list == &w.m_playerShotList) w.m_playerShotList.Update();
        if (list == &w.m_enemyList) w.m_enemyList.Update();
        if (list == &w.m_enemyShotList) w.m_enemyShotList.Update();
        if (list == &w.m_effectList) w.m_effectList.Update();
        if (list == &w.m_overlayList) w.m_overlayList.Update();
        if (list == &w.m_taskList) w.m_taskList.Update();
    };
    // The last column is m_hittable after a routine has set it to 1 and returned false. The
    // player, player-shot, enemy and enemy-shot rows expect 0; the effect, overlay and task rows
    // keep the 1.
    const Case cases[] = {
        {"player", w.m_playerList.Add(MakeSpawnRecord(0, 0, 0x01000000)), &w.m_playerList, 0},
        {"player shot", w.m_playerShotList.Add(MakeSpawnRecord(0, 0, 0x10000000)),
         &w.m_playerShotList, 0},
        {"enemy", w.m_enemyList.Add(MakeSpawnRecord(0, 0, 0x20000000)), &w.m_enemyList, 0},
        {"enemy shot", w.m_enemyShotList.Add(MakeSpawnRecord(0, 0, 0x31000000)), &w.m_enemyShotList,
         0},
        {"effect", w.m_effectList.Add(MakeSpawnRecord(0, 0, 0x40000000)), &w.m_effectList, 1},
        {"overlay", w.m_overlayList.Add(MakeSpawnRecord(0, 0, 0x50000000)), &w.m_overlayList, 1},
        {"task", w.m_taskList.Add(MakeSpawnRecord(0, 0, 0x60000000)), &w.m_taskList, 1},
    };
    for (const Case& c : cases) {
        c.object->m_update = &EndHittable;
        update(c.list);
        // The object can still be read here because its list has been walked just once: the death
        // leaves it linked, and a second walk would free it.
        EXPECT_EQ(c.object->m_alive, 0) << c.name;
        EXPECT_EQ(c.object->m_hittable, c.hittableAfter) << c.name;
    }
    ExpectSound();
}

// Starts at a value that is neither 0 nor 1, so reading 0 later proves that the routine ran and
// saw a cleared flag.
u8 theFlagSeen = 0xEE;
bool SeeReleaseLasers(CGameObject*) {
    theFlagSeen = theWorld.m_releaseLasers;
    theWorld.m_releaseLasers = 1;  // the lock-on control releasing
    return true;
}

TEST_F(ObjectListTest, ThePlayerListClearsTheLaserReleaseBeforeItsWalk) {
    theWorld.m_releaseLasers = 1;
    theWorld.m_playerList.Add(MakeSpawnRecord(0, 0, 0x00000000))->m_update = &SeeReleaseLasers;
    theWorld.m_playerList.Update();
    EXPECT_EQ(theFlagSeen, 0);
    EXPECT_EQ(theWorld.m_releaseLasers, 1);  // lives through the rest of the frame
    // The routine left the flag at 1 in the first walk, so a second 0 shows that the clearing
    // happens with every Update and not just once.
    theWorld.m_playerList.Update();
    EXPECT_EQ(theFlagSeen, 0);
}

TEST_F(ObjectListTest, TheEnemyListReportsEachAppearance) {
    theWorld.m_enemyList.Add(MakeSpawnRecord(0, 0, 0x23000005));
    // A different family and kind from the first, so the last-appeared check can tell the two
    // apart.
    theWorld.m_enemyList.Add(MakeSpawnRecord(0, 0, 0x2400000b));
    EXPECT_EQ(theWorld.m_score.m_appearances, 2u);
    EXPECT_EQ(theWorld.m_score.m_lastAppeared, 0x2400000bu);
    // No other list reports.
    theWorld.m_enemyShotList.Add(MakeSpawnRecord(0, 0, 0x31000001));
    theWorld.m_effectList.Add(MakeSpawnRecord(0, 0, 0x41000001));
    EXPECT_EQ(theWorld.m_score.m_appearances, 2u);
}

TEST_F(ObjectListTest, SuppressedShotsRefuseEverythingButItems) {
    struct Case {
        u8 suppressed;
        u32 typeId;
        bool created;
    };
    // Family 2 is the one that passes while shots are suppressed. In 0xf2000001, dropping bits 30
    // and 31 leaves 0x32000001, which passes. 0x22000001 also has family 2, but its bits 28 and 29
    // still name list 2 and not 3, so it is refused. The last row shows that a flag of 2
    // suppresses just as 1 does.
    const Case cases[] = {
        {0, 0x31000001, true},  {0, 0x32000001, true},
        {0, 0x33000002, true},  {1, 0x31000001, false},
        {1, 0x32000001, true},  {1, 0x32ffffff, true},
        {1, 0x33000002, false}, {1, 0x30000000, false},
        {1, 0xf2000001, true},  // bits 30-31 ignored
        {1, 0x22000001, false}, {2, 0x31000001, false},
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        theWorld.m_shotsSuppressed = c.suppressed;
        const u64 draws = theRandomDraws;
        CEnemyShot* shot = theWorld.m_enemyShotList.Add(MakeSpawnRecord(1, 2, c.typeId));
        EXPECT_EQ(shot != nullptr, c.created)
            << std::hex << c.typeId << " suppressed " << int(c.suppressed);
        EXPECT_EQ(theWorld.m_enemyShotList.Count(), c.created ? 1 : 0) << std::hex << c.typeId;
        // Neither a created nor a refused shot may draw a random number, so suppression does not
        // shift the random sequence.
        EXPECT_EQ(theRandomDraws, draws);
        ExpectSound();
    }
}

bool ClearOwnList(CGameObject*) {
    theWorld.m_effectList.Clear();
    return true;
}
bool ClearOtherList(CGameObject*) {
    theWorld.m_enemyList.Clear();
    return true;
}

TEST_F(ObjectListTest, TheSpawnHookSeesEveryRecordThatReachesAnAddBeforeItIsBuilt) {
    struct Pair {
        i32 dx, dy;
    };
    const Pair velocity{3, -4};
    Pair seen{};
    ScopedSpawnLog log;
    // A hook of its own reads a caller's pointer param while it is still valid.
    const SpawnHook* logHook = theSpawnHook;
    // Wraps the log's hook instead of replacing it: the record is passed on first, then the pair
    // is copied out while the caller's pointer is still good. Records that carry plain numbers
    // yield null from Pointer and leave seen untouched.
    SpawnHook reader = [&](u8 list, const SpawnRecord& r) {
        (*logHook)(list, r);
        if (const Pair* p = r.Pointer<Pair>()) seen = *p;
    };
    // The global now points at a local variable, so it has to be put back before this test
    // returns.
    theSpawnHook = &reader;
    CGameWorld& w = theWorld;
    w.m_playerList.Add(MakeSpawnRecord(1, 2, 0x0F000001u, 7u));
    w.m_playerShotList.Add(MakeSpawnRecord(3, 4, 0x1F000001u, 8u));
    w.m_enemyList.Add(MakeSpawnRecord(5, 6, 0x2F000001u, &velocity));
    w.m_shotsSuppressed = 1;
    w.m_enemyShotList.Add(MakeSpawnRecord(7, 8, 0x3F000001u, 9u));  // refused, still seen
    w.m_effectList.Add(MakeSpawnRecord(9, 10, 0x6F000001u, 10u));  // a task's id in the effect list
    w.m_overlayList.Add(MakeSpawnRecord(11, 12, 0x5F000001u, 11u));
    w.m_taskList.Add(MakeSpawnRecord(13, 14, 0x6F000001u, 12u));
    theSpawnHook = logHook;
    // Holds the six records with plain numbers; the enemy's record carries an address, which has
    // no constant to compare with. The effect row keeps kListEffect although the top nibble of
    // 0x6F000001 is 6: the hook is told the list whose Add was called, not the one the identifier
    // names.
    const std::vector<SpawnEntry> expected{
        {kListPlayer, 1, 2, 0x0F000001u, 7u, 0},     {kListPlayerShot, 3, 4, 0x1F000001u, 8u, 0},
        {kListEnemyShot, 7, 8, 0x3F000001u, 9u, 0},  {kListEffect, 9, 10, 0x6F000001u, 10u, 0},
        {kListOverlay, 11, 12, 0x5F000001u, 11u, 0}, {kListTask, 13, 14, 0x6F000001u, 12u, 0},
    };
    // Six plain records and the enemy's one. The refused shot is among them, so the hook runs
    // before the suppression test.
    ASSERT_EQ(log.Entries().size(), 7u);
    EXPECT_EQ(log.Entries()[2].list, kListEnemy);
    EXPECT_EQ(log.Entries()[2].paramIsPointer, 1);
    EXPECT_EQ(seen.dx, 3);
    EXPECT_EQ(seen.dy, -4);
    std::vector<SpawnEntry> rest = log.Entries();
    // Takes out the enemy's entry, already checked by itself, so that the rest lines up with the
    // expected rows.
    rest.erase(rest.begin() + 2);
    EXPECT_EQ(rest, expected);
    EXPECT_EQ(w.m_enemyShotList.Count(), 0);
    ExpectSound();
}

TEST_F(ObjectListTest, ARoutineMayClearAnotherListButNeverItsOwn) {
    theWorld.m_enemyList.Add(MakeSpawnRecord(0, 0, 0x20000000));
    AddEffect(1, &ClearOtherList);
    theWorld.m_effectList.Update();
    // Clearing the enemy list from an effect's routine is allowed because the guard is kept per
    // list, and only the effect list is walking.
    EXPECT_EQ(theWorld.m_enemyList.Count(), 0);
    ExpectSound();

    // In this style the death test's child runs the test program anew up to the statement, so the
    // steps above are repeated there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    AddEffect(2, &ClearOwnList);
    // In the child the walk runs object 1, which clears the enemy list, and then object 2, whose
    // Clear reaches its own walking list. The text is matched against what the guard prints to
    // stderr before it aborts.
    EXPECT_DEATH(theWorld.m_effectList.Update(), "during its own update");
}

TEST_F(ObjectListTest, TheCheckFindsABrokenChain) {
    CGameObject* a = AddEffect(1);
    CGameObject* b = AddEffect(2);
    AddEffect(3);
    ASSERT_EQ(CheckObjectList(theWorld.m_effectList), "");

    CGameObject* saved = b->m_next;
    // The chain now runs 1, 2, 1, 2 without end, so the check has to stop by itself and name the
    // cycle.
    b->m_next = a;  // a cycle
    EXPECT_NE(CheckObjectList(theWorld.m_effectList).find("cycle"), std::string::npos);
    // The chain ends at 2 while the list's tail still points at 3 and three sprites are counted.
    b->m_next = nullptr;  // the tail cut off
    EXPECT_NE(CheckObjectList(theWorld.m_effectList), "");
    // The link must be mended before anything walks or frees the list again: object 3 would
    // otherwise be out of reach.
    b->m_next = saved;
    EXPECT_EQ(CheckObjectList(theWorld.m_effectList), "");

    // An object whose sprite lives in another list's sprite list.
    Sprite* own = b->m_sprite;
    b->m_sprite = theWorld.m_enemyList.Sprites().Add();
    EXPECT_NE(CheckObjectList(theWorld.m_effectList), "");
    // The borrowed sprite is given back before the pointer is restored; left behind, it would make
    // the enemy list count an object it does not have.
    theWorld.m_enemyList.Sprites().Remove(b->m_sprite);
    b->m_sprite = own;
    EXPECT_EQ(CheckObjectList(theWorld.m_effectList), "");
}

}  // namespace
