/*
 * Checks that WorldDigest moves when the enemy and song state it covers changes. Both tests run a
 * table of small changes, each a captureless lambda held as a plain function pointer. The world is
 * rebuilt for each row, so one row's change cannot leak into the next, and the digest after the
 * change is compared with one taken from the unchanged world.
 */
#include "world/objects/world_digest.h"

#include <gtest/gtest.h>

#include "engine/app/game_world.h"
#include "tests/support/fresh_world.h"

namespace {

// The enemies' lock members decide where later lasers go, so they are part of
// what the digest follows.
TEST(WorldDigest, FollowsTheEnemiesLockMembers) {
    struct Change {
        const char* name;
        void (*apply)(CEnemy&);
    };
    const Change changes[] = {
        {"lock count", [](CEnemy& e) { ++e.m_lockCount; }},
        {"lock marked", [](CEnemy& e) { e.m_lockMarked = 1; }},
        {"next laser frame", [](CEnemy& e) { e.m_nextLaserFrame += 16; }},
        {"lock blocked until", [](CEnemy& e) { e.m_lockBlockedUntil += 16; }},
        {"shot value", [](CEnemy& e) { e.m_shotValue = -300; }},
    };
    MakeFreshWorld();
    theWorld.m_enemyList.Add(MakeSpawnRecord(100, 200, 0x23000001));
    const u64 reference = WorldDigest();
    for (const Change& c : changes) {
        MakeFreshWorld();
        CEnemy* enemy = theWorld.m_enemyList.Add(MakeSpawnRecord(100, 200, 0x23000001));
        ASSERT_NE(enemy, nullptr);
        // Shows that a rebuilt world repeats the reference, so the difference below can come only
        // from apply.
        ASSERT_EQ(WorldDigest(), reference) << c.name;
        c.apply(*enemy);
        EXPECT_NE(WorldDigest(), reference) << c.name;
    }
    // theWorld is global, so the last row's change is cleared away for whatever runs next.
    MakeFreshWorld();
}

// The song's logic position decides when the bar-sync task ends the loop.
TEST(WorldDigest, FollowsTheSongsLogicPosition) {
    struct Change {
        const char* name;
        void (*apply)(CMusicPlayer&);
    };
    const Change changes[] = {
        {"a song starts", [](CMusicPlayer& m) { m.PlaySong(1, 3); }},
        {"a frame of the song", [](CMusicPlayer& m) { m.AdvanceLogicFrame(); }},
        {"tempo", [](CMusicPlayer& m) { m.SetTempo(200); }},
        {"leave of the loop", [](CMusicPlayer& m) { m.PlayToEnd(); }},
        {"stop", [](CMusicPlayer& m) { m.Stop(); }},
    };
    for (const Change& c : changes) {
        MakeFreshWorld();
        // The row that starts a song passes 3 where this passes 2, so the two calls differ.
        theWorld.m_music.PlaySong(1, 2);
        theWorld.m_music.AdvanceLogicFrame();
        const u64 reference = WorldDigest();
        c.apply(theWorld.m_music);
        EXPECT_NE(WorldDigest(), reference) << c.name;
    }
    MakeFreshWorld();
}

}  // namespace
