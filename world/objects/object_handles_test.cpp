// References between objects: handles that resolve while the object is
// linked and never after its list freed it.
#include "world/objects/object_handles.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/app/game_world.h"
#include "tests/support/fresh_world.h"
#include "world/objects/list_check.h"

namespace {

class ObjectHandleTest : public FreshWorldTest {};

// An effect riding on an enemy: m_work[0] holds the enemy's handle. It ends
// with the enemy, and notes what it saw.
std::vector<int> theRiderSaw;  // 1 alive, 0 dead, -1 gone
bool RideOnEnemy(CGameObject* self) {
    CEnemy* enemy = ResolveAs<CEnemy>(static_cast<u32>(self->m_work[0]));
    if (enemy == nullptr) {
        theRiderSaw.push_back(-1);
        return false;
    }
    theRiderSaw.push_back(enemy->m_alive);
    if (enemy->m_alive == 0) return false;
    self->m_x = enemy->m_x;
    return true;
}
bool Live(CGameObject*) { return true; }
bool Die(CGameObject*) { return false; }

TEST_F(ObjectHandleTest, AWatcherSeesTheDeathDuringTheGraceAndNeverFreedMemory) {
    // Both orders of walking: the rider's list before and after the enemy's.
    for (bool enemyFirst : {true, false}) {
        SCOPED_TRACE(enemyFirst ? "enemies walked first" : "effects walked first");
        MakeFreshWorld();
        theRiderSaw.clear();
        CEnemy* enemy = theWorld.m_enemyList.Add(MakeSpawnRecord(50, 60, 0x23000001));
        enemy->m_update = &Live;
        const u32 handle = enemy->Handle();
        ASSERT_NE(handle, 0u);
        CEffect* rider = theWorld.m_effectList.Add(MakeSpawnRecord(0, 0, 0x41000002));
        rider->m_work[0] = static_cast<i32>(handle);
        rider->m_update = &RideOnEnemy;

        auto frame = [&] {
            if (enemyFirst) theWorld.m_enemyList.Update();
            theWorld.m_effectList.Update();
            if (!enemyFirst) theWorld.m_enemyList.Update();
        };
        frame();
        EXPECT_EQ(rider->m_x, 50);
        enemy->m_update = &Die;
        frame();
        frame();  // the enemy is freed by now
        EXPECT_EQ(ResolveObject(handle), nullptr);
        frame();
        EXPECT_EQ(theWorld.m_enemyList.Count(), 0);
        EXPECT_EQ(theWorld.m_effectList.Count(), 0);
        ASSERT_FALSE(theRiderSaw.empty());
        EXPECT_EQ(theRiderSaw.back(), 0);  // it ended on seeing m_alive 0, not on a lost handle
        EXPECT_EQ(CheckWorldLists(), "");
    }
}

TEST_F(ObjectHandleTest, AHandleResolvesWhileLinkedAliveOrDeadAndToNoneAfterTheFree) {
    CEnemy* enemy = theWorld.m_enemyList.Add(MakeSpawnRecord(0, 0, 0x2300001b));
    const u32 handle = enemy->Handle();
    EXPECT_EQ(ResolveObject(handle), enemy);
    theWorld.m_enemyList.Update();  // no set-up: it ends
    EXPECT_EQ(enemy->m_alive, 0);
    EXPECT_EQ(ResolveObject(handle), enemy);  // dead but linked
    theWorld.m_enemyList.Update();
    EXPECT_EQ(ResolveObject(handle), nullptr);

    CEffect* effect = theWorld.m_effectList.Add(MakeSpawnRecord(0, 0, 0x41000001));
    const u32 effectHandle = effect->Handle();
    theWorld.m_effectList.Clear();
    EXPECT_EQ(ResolveObject(effectHandle), nullptr);
}

TEST_F(ObjectHandleTest, AReusedSlotNeverResolvesToTheNewcomer) {
    CEffect* first = theWorld.m_effectList.Add(MakeSpawnRecord(0, 0, 0x41000001));
    const u32 old = first->Handle();
    theWorld.m_effectList.Clear();
    std::vector<u32> later;
    for (int i = 0; i < 5; ++i) {
        later.push_back(theWorld.m_effectList.Add(MakeSpawnRecord(i, 0, 0x41000001))->Handle());
        theWorld.m_effectList.Clear();  // every slot freed and taken again, many times
        later.push_back(theWorld.m_enemyList.Add(MakeSpawnRecord(i, 0, 0x23000001))->Handle());
    }
    EXPECT_EQ(ResolveObject(old), nullptr);
    for (u32 h : later) EXPECT_NE(h, old);
    // Live ones still resolve; each handle is distinct.
    for (size_t i = 0; i < later.size(); ++i) {
        for (size_t j = i + 1; j < later.size(); ++j) EXPECT_NE(later[i], later[j]);
    }
    EXPECT_EQ(theWorld.m_enemyList.Count(), 5);
    for (size_t i = 1; i < later.size(); i += 2) EXPECT_NE(ResolveObject(later[i]), nullptr);
}

TEST_F(ObjectHandleTest, PlainNumbersNeverResolve) {
    for (int i = 0; i < 40; ++i) theWorld.m_taskList.Add(MakeSpawnRecord(i, 0, 0x61000001));
    // Counts, indexes, TypeIds and small negative values a script may give.
    const u32 numbers[] = {0,          1,          2,          39,         40,
                           0xFFFF,     0x10000,    0x41000001, 0x7FFFFFFF, 0xFFFFFFFF,
                           0xFFFFFFFE, 0xFFFF0000, 0xFFFF0027};
    for (u32 n : numbers) EXPECT_EQ(ResolveObject(n), nullptr) << std::hex << n;
}

TEST_F(ObjectHandleTest, AResolveForOneListRefusesObjectsOfAnother) {
    CEnemy* enemy = theWorld.m_enemyList.Add(MakeSpawnRecord(0, 0, 0x23000001));
    COverlayTask* overlay = theWorld.m_overlayList.Add(MakeSpawnRecord(0, 0, 0x51000001));
    EXPECT_EQ(ResolveAs<CEnemy>(enemy->Handle()), enemy);
    EXPECT_EQ(ResolveAs<COverlayTask>(enemy->Handle()), nullptr);
    EXPECT_EQ(ResolveAs<COverlayTask>(overlay->Handle()), overlay);
    EXPECT_EQ(ResolveAs<CEnemy>(overlay->Handle()), nullptr);
    EXPECT_EQ(ResolveObjectIn(enemy->Handle(), kListEnemy), enemy);
}

TEST_F(ObjectHandleTest, HandlesStartAfreshOnlyWhenNoneIsInUse) {
    const u32 first = theWorld.m_effectList.Add(MakeSpawnRecord(0, 0, 0x41000001))->Handle();
    EXPECT_FALSE(RestartObjectHandles());
    EXPECT_NE(ResolveObject(first), nullptr);
    theWorld.m_effectList.Clear();
    theWorld.m_effectList.Add(MakeSpawnRecord(0, 0, 0x41000001));
    theWorld.m_effectList.Clear();
    EXPECT_EQ(LiveObjectHandles(), 0u);
    EXPECT_TRUE(RestartObjectHandles());
    // After a restart the same sequence of objects gets the same handles.
    EXPECT_EQ(theWorld.m_effectList.Add(MakeSpawnRecord(0, 0, 0x41000001))->Handle(), first);
}

TEST_F(ObjectHandleTest, ARecordCarriesAPointerOnlyWhenGivenOne) {
    struct Pair {
        i32 vx, vy;
    } pair{3, -4};
    const SpawnRecord withPointer = MakeSpawnRecord(1, 2, 0x11000001, &pair);
    ASSERT_NE(withPointer.Pointer<Pair>(), nullptr);
    EXPECT_EQ(withPointer.Pointer<Pair>()->vy, -4);
    const SpawnRecord withNumber = MakeSpawnRecord(1, 2, 0x11000001, 0x1234u);
    EXPECT_EQ(withNumber.Pointer<Pair>(), nullptr);  // a script's number is no pointer
    EXPECT_EQ(withNumber.Word(), 0x1234u);
    EXPECT_EQ(MakeSpawnRecord(0, 0, 0, -5).SignedWord(), -5);
    EXPECT_EQ(withNumber.owner, nullptr);
}

}  // namespace

// A program that ends with objects in the world frees them from the world's
// destructor after main; their handles are still released into a live table.
TEST(ObjectHandleExitTest, ObjectsLeftInTheWorldAtExitReleaseTheirHandlesCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            MakeFreshWorld();
            CEnemy* enemy = theWorld.m_enemyList.Add(MakeSpawnRecord(10, 20, 0x23000001));
            theWorld.m_effectList.Add(MakeSpawnRecord(1, 2, 0x41000001));
            if (enemy == nullptr || ResolveObject(enemy->Handle()) != enemy) std::exit(3);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
