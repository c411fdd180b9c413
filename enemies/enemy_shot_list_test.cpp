// The enemy-shot list's rule of its own: while shots are suppressed only
// items are built.
#include "enemies/enemy_shot_list.h"

#include <gtest/gtest.h>

#include "engine/app/game_world.h"
#include "tests/support/enemy_fixture.h"

namespace {

using ShotListTest = EnemyTest;

TEST_F(ShotListTest, WhileSuppressedOnlyItemsAreBuiltAndEveryAddIsRecorded) {
    theWorld.m_shotsSuppressed = 1;
    const POINT v{256, -512};
    EXPECT_EQ(AddShotWith(100, 200, 0x31000001, &v), nullptr);
    // A chain is refused just like a bullet, because Add lets the item family through and nothing
    // else.
    EXPECT_EQ(AddShot(100, 200, 0x33000021, 7), nullptr);
    EXPECT_NE(AddShot(300, 220, 0x32000001), nullptr);
    // Add tells its watcher before it turns a record away, so refused posts appear here too, in
    // call order and with their velocity and param, while the list ends up holding the item alone.
    ASSERT_EQ(ShotAdds().size(), 3u);
    EXPECT_TRUE(ShotAdds()[0].refused);
    EXPECT_EQ(ShotAdds()[0].velocity, v);
    EXPECT_TRUE(ShotAdds()[1].refused);
    EXPECT_EQ(ShotAdds()[1].param, 7u);
    EXPECT_FALSE(ShotAdds()[2].refused);
    EXPECT_EQ(ShotAdds()[2].x, 300);
    EXPECT_EQ(theWorld.m_enemyShotList.Count(), 1);
}

}  // namespace
