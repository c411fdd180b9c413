// The aimed-fire rule, the fire operations, the bullet types by family and
// the kind rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/enemy_list.h"
#include "engine/app/game_world.h"
#include "tests/support/enemy_fixture.h"

namespace {

using FireTest = EnemyTest;

// The shooter stands at (100, 100); the ship 256 pixels straight below it,
// where 4096 / length is exactly 16, so a roll of speed S posts (0, 16 * (S >> 4)).
constexpr i32 kShooterX = 100, kShooterY = 100;

// One row of the aimed-fire table: the inputs of a single shot, then what RollShotSpeed and
// FireAtPlayer must make of them. posted and built part ways for a suppressed bullet, which is
// still recorded as an add although no object is made from it.
struct FireCase {
    const char* what;
    i32 value;
    // Copied into the enemy's m_shotValue; it matters just in the rows whose value is 0.
    i32 shotValue;
    i32 level;
    u32 character;
    bool suppressed;
    i32 shipX, shipY;
    i32 speed;    // RollShotSpeed's result
    u64 draws;    // per call
    bool posted;  // a record reached the list
    // Steps in 1/256 pixel a frame; left empty where nothing is posted.
    POINT velocity;
    bool built;
};

// For a negative value the speed is the level minus the value, after character 3 has doubled the
// value: -300 gives 400 at level 100, and 600 at level 0 with character 3. The velocity then loses
// the speed's low four bits: 300 >> 4 is 18, times 16 is 288.
TEST_F(FireTest, FireRuleByValueShotValueLevelCharacterAndSuppression) {
    // Two rows sit on an edge. Speed 10 is not zero, but 10 >> 4 is, so the velocity comes out (0,
    // 0) and no record is posted. At level 256 with both values 0 the threshold is 256 + 0 - 256 =
    // 0, which no draw lies below, yet the draw is still made.
    const std::vector<FireCase> table = {
        {"negative value", -300, 0, 0, 0, false, 100, 356, 300, 0, true, {0, 288}, true},
        {"negative value raised by the level",
         -300,
         0,
         100,
         0,
         false,
         100,
         356,
         400,
         0,
         true,
         {0, 400},
         true},
        {"character 3 doubles before the sign test",
         -300,
         0,
         0,
         3,
         false,
         100,
         356,
         600,
         0,
         true,
         {0, 592},
         true},
        {"value 0 takes the shot value",
         0,
         -300,
         0,
         0,
         false,
         100,
         356,
         300,
         0,
         true,
         {0, 288},
         true},
        {"a speed below 16 posts nothing", -10, 0, 0, 0, false, 100, 356, 10, 0, false, {}, false},
        {"an enemy on the ship posts nothing",
         -300,
         0,
         0,
         0,
         false,
         kShooterX,
         kShooterY,
         300,
         0,
         false,
         {},
         false},
        {"value 0 and shot value 0 at level 256 never fires",
         0,
         0,
         256,
         0,
         false,
         100,
         356,
         0,
         1,
         false,
         {},
         false},
        {"a refused bullet builds nothing",
         -300,
         0,
         0,
         0,
         true,
         100,
         356,
         300,
         0,
         true,
         {0, 288},
         false},
        {"a level below 0 lowers a negative value's speed",
         -300,
         0,
         -200,
         0,
         false,
         100,
         356,
         100,
         0,
         true,
         {0, 96},
         true},
    };
    for (const FireCase& c : table) {
        // Each row starts from a new world, because the checks below count adds, bullets and
        // sounds from zero.
        MakeFreshWorld();
        SetUp();
        SetShip(c.shipX, c.shipY);
        SetLevel(c.level);
        SetCharacter(c.character);
        theWorld.m_shotsSuppressed = c.suppressed ? 1 : 0;
        CEnemy* e = AddKeptEnemy(kShooterX, kShooterY);
        e->m_shotValue = c.shotValue;
        const u64 before = Draws();
        EXPECT_EQ(e->RollShotSpeed(c.value), c.speed) << c.what;
        EXPECT_EQ(Draws() - before, c.draws) << c.what;
        e->FireAtPlayer(c.value);
        // FireAtPlayer rolls again for itself, so the total since before is twice the draws of one
        // call: 2 in the level 256 row, 0 in the others.
        EXPECT_EQ(Draws() - before, 2 * c.draws) << c.what;
        // This has to stop the test on a mismatch, since ShotAdds()[0] is read below and must
        // exist when the row says posted.
        ASSERT_EQ(ShotAdds().size(), c.posted ? 1u : 0u) << c.what;
        EXPECT_EQ(theWorld.m_enemyShotList.Count(), c.built ? 1 : 0) << c.what;
        if (!c.posted) continue;
        const ShotAdd& add = ShotAdds()[0];
        EXPECT_EQ(add.typeId, 0x31000001u) << c.what;
        EXPECT_EQ(add.x, kShooterX) << c.what;
        EXPECT_EQ(add.y, kShooterY) << c.what;
        EXPECT_EQ(add.velocity, c.velocity) << c.what;
        EXPECT_EQ(add.refused, c.suppressed) << c.what;
        // The fire sound comes with the bullet, never with a refused record.
        EXPECT_EQ(Sounds().size(), c.built ? 1u : 0u) << c.what;
    }
}

// Whether a value v >= 0 fires depends on one draw: below L + v - 256 of 1280.
struct OddsCase {
    const char* what;
    i32 value;
    i32 level;
    u32 character;
    // The level plus the value minus 256, the value doubled for character 3: 100 + 200 - 256 = 44.
    i32 threshold;
    // The result when the shot fires, level plus value; the draw decides whether it fires, not how
    // fast.
    i32 speed;
};

TEST_F(FireTest, APositiveValueFiresOnlyOnDrawsBelowItsThreshold) {
    const std::vector<OddsCase> table = {
        {"level 300, value 0", 0, 300, 0, 44, 300},
        {"level 100, value 200", 200, 100, 0, 44, 300},
        {"character 3: level 100, value 100 counts as 200", 100, 100, 3, 44, 300},
        {"level 0, value 756", 756, 0, 0, 500, 756},
    };
    for (const OddsCase& c : table) {
        MakeFreshWorld();
        SetLevel(c.level);
        SetCharacter(c.character);
        CEnemy* e = AddKeptEnemy(kShooterX, kShooterY);
        int fired = 0;
        int calls = 0;
        // A threshold of 44 in 1280 fires about one call in 29, so 3000 calls give roughly 100
        // shots and both outcomes are all but certain to occur.
        for (; calls < 3000; ++calls) {
            // The next random number is read ahead without being used up, so the same number
            // decides the expected and the actual result: with threshold 44 a remainder of 43
            // fires and 44 does not.
            const i32 draw = PeekDraws(1)[0] % 1280;
            const i32 speed = e->RollShotSpeed(c.value);
            ASSERT_EQ(speed, draw < c.threshold ? c.speed : 0) << c.what << " draw " << draw;
            fired += speed != 0 ? 1 : 0;
        }
        // Both outcomes must have occurred, or the loop would have tried one side of the threshold
        // alone.
        EXPECT_GT(fired, 0) << c.what;
        EXPECT_LT(fired, calls) << c.what;
    }
}

// With the ship straight below, the two directions mirror each other about the y axis, so the x
// steps differ in sign alone. The first half records these steps; the second uses the sign to tell
// which bullet of a pair was posted.
TEST_F(FireTest, TwinBulletsTurnToEitherSideAndRollFirstBulletFirst) {
    SetShip(100, 356);
    CEnemy* e = AddKeptEnemy(kShooterX, kShooterY);
    // A negative value: two bullets, no draw, the first turned toward +x.
    const u64 start = Draws();
    e->FireTwinAtPlayer(-300);
    ASSERT_EQ(ShotAdds().size(), 2u);
    EXPECT_EQ(Draws(), start);
    const POINT first = ShotAdds()[0].velocity;
    const POINT second = ShotAdds()[1].velocity;
    EXPECT_GT(first.x, 0);
    EXPECT_EQ(second.x, -first.x);
    // Directions (256, 512) and (-256, 512): the y step is exactly twice the x step.
    EXPECT_EQ(first.y, 2 * first.x);
    EXPECT_EQ(second.y, first.y);

    // At level 300 each bullet fires on its own draw below 44, in order.
    SetLevel(300);
    bool sawFirstOnly = false;
    bool sawSecondOnly = false;
    // Each bullet fires alone in about 3.3 percent of the calls, so the loop normally ends long
    // before 4000, as soon as both cases have been seen.
    for (int call = 0; call < 4000 && !(sawFirstOnly && sawSecondOnly); ++call) {
        ClearShotAdds();
        // Peeked before the call: the first number must decide the first bullet and the second
        // number the other.
        const std::vector<i32> draws = PeekDraws(2);
        const bool firstFires = draws[0] % 1280 < 44;
        const bool secondFires = draws[1] % 1280 < 44;
        const u64 before = Draws();
        e->FireTwinAtPlayer(0);
        // The second roll happens whether or not the first bullet fires, so a call uses up two
        // numbers in any case.
        ASSERT_EQ(Draws() - before, 2u);
        std::vector<i32> xs;
        for (const ShotAdd& a : ShotAdds()) xs.push_back(a.velocity.x);
        std::vector<i32> expected;
        // The recorded step still fits, as a shot that fires with value 0 at level 300 has speed
        // 300, the same as -300 at level 0.
        if (firstFires) expected.push_back(first.x);
        if (secondFires) expected.push_back(-first.x);
        ASSERT_EQ(xs, expected) << "call " << call;
        // Only a call where one bullet fires alone can show the order of the rolls; with both or
        // neither firing, swapped draws would give the same list.
        sawFirstOnly = sawFirstOnly || (firstFires && !secondFires);
        sawSecondOnly = sawSecondOnly || (!firstFires && secondFires);
    }
    EXPECT_TRUE(sawFirstOnly);
    EXPECT_TRUE(sawSecondOnly);
}

// A negative value fires without a draw, so each call posts one bullet and the records can be
// matched by index with the expected rows.
TEST_F(FireTest, EachOperationFiresFromItsOriginAlongItsDirection) {
    SetShip(356, 100);
    // Family 0x2f has no case in SetUpEnemyFamily, so this is a bare enemy, and it fires
    // 0x31000001 and 0x31000003.
    CEnemy* e = AddKeptEnemy(kShooterX, kShooterY, 0x2f000001);
    e->FireAtPlayer(-300);                                // (256, 0) from the enemy
    e->FireInDirection(0, -40, -300);                     // straight up
    // This takes a target where FireInDirection takes an offset: seen from (100, 100), the point
    // (100, 0) gives the direction (0, -100).
    e->FireAtPoint(100, 0, -300);                         // straight up
    e->FireFromInDirection(10, 20, -5, 0, -300);          // left from (10, 20)
    e->FireFromToward(10, 20, 10, 120, -300);             // down from (10, 20)
    e->FireAltAtPoint(kShooterX, kShooterY + 256, -300);  // down, the second bullet
    struct Expected {
        TypeId kind;
        i32 x, y;
        i32 sx, sy;  // the sign of each velocity axis
    };
    const Expected expected[] = {
        {0x31000001, 100, 100, 1, 0}, {0x31000001, 100, 100, 0, -1}, {0x31000001, 100, 100, 0, -1},
        {0x31000001, 10, 20, -1, 0},  {0x31000001, 10, 20, 0, 1},    {0x31000003, 100, 100, 0, 1},
    };
    ASSERT_EQ(ShotAdds().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const ShotAdd& a = ShotAdds()[i];
        EXPECT_EQ(a.typeId, expected[i].kind) << i;
        EXPECT_EQ(a.x, expected[i].x) << i;
        EXPECT_EQ(a.y, expected[i].y) << i;
        // Yields 1, 0 or -1, so the direction is checked here and the speed is left to the rule
        // test above.
        EXPECT_EQ((a.velocity.x > 0) - (a.velocity.x < 0), expected[i].sx) << i;
        EXPECT_EQ((a.velocity.y > 0) - (a.velocity.y < 0), expected[i].sy) << i;
    }
}

TEST_F(FireTest, BulletTypesByFamilyWithBit28Ignored) {
    struct Case {
        TypeId enemy;
        TypeId bullet;
        TypeId alt;
    };
    // 0x35 & 0x2f is 0x25 and 0x37 & 0x2f is 0x27, so the last two rows must repeat the bullets of
    // those families. Families 0x26 and 0x27 change just the ordinary bullet, 0x25 changes both.
    const Case table[] = {
        {0x23000001, 0x31000001, 0x31000003}, {0x24000001, 0x31000001, 0x31000003},
        {0x25000001, 0x31000006, 0x31000008}, {0x26000001, 0x31000019, 0x31000003},
        {0x27000001, 0x3100000a, 0x31000003}, {0x29000001, 0x31000001, 0x31000003},
        {0x2c000001, 0x31000001, 0x31000003}, {0x35000001, 0x31000006, 0x31000008},
        {0x37000002, 0x3100000a, 0x31000003},
    };
    for (const Case& c : table) {
        const SpawnRecord r = MakeSpawnRecord(0, 0, c.enemy);
        CEnemy e(r);  // no list: only the type rules are asked
        EXPECT_EQ(e.BulletType(), c.bullet) << std::hex << c.enemy;
        EXPECT_EQ(e.AltBulletType(), c.alt) << std::hex << c.enemy;
    }
}

// Row 2 has hit points 0, which must become -1; row 3 has the largest u16, which must stay 65535
// and not turn into -1.
constexpr EnemyKindRow kThreeRows[] = {
    {16, 100, -300, 10, 20},
    {24, 0, 200, 300, 400},
    {8, 65535, -1, 0, 8},
};

TEST_F(FireTest, KindRowsGiveSizeLifeShotValueAndACellWithExclusiveEdges) {
    struct Case {
        TypeId kind;
        bool applies;
        i32 size, life, shotValue;
        RECT src;
    };
    // The cell follows from the row: radius 16 at (10, 20) gives right 10 + 2 * 16 - 1 = 41 and
    // bottom 51. 0x2f000104 counts as kind 4, past the three rows, because only the low byte is
    // used.
    const Case table[] = {
        {0x2f000001, true, 16, 100, -300, {10, 20, 41, 51}},
        {0x2f000002, true, 24, -1, 200, {300, 400, 347, 447}},
        {0x2f000003, true, 8, 65535, -1, {0, 8, 15, 23}},
        {0x2f000000, false, 0, 0, 0, {}},
        {0x2f000004, false, 0, 0, 0, {}},
        {0x2f000104, false, 0, 0, 0, {}},
    };
    for (const Case& c : table) {
        CEnemy* e = AddEnemy(200, 150, c.kind);
        ASSERT_EQ(e->InitFromKindTable(kThreeRows), c.applies) << std::hex << c.kind;
        // For a rejected kind the zeros are what the enemy held before the call, so these checks
        // also show that nothing was written.
        EXPECT_EQ(e->m_size, c.size) << std::hex << c.kind;
        EXPECT_EQ(e->m_life, c.life) << std::hex << c.kind;
        EXPECT_EQ(e->m_shotValue, c.shotValue) << std::hex << c.kind;
        EXPECT_EQ(e->m_hittable, c.applies ? 1 : 0) << std::hex << c.kind;
        EXPECT_EQ(e->m_sprite->src, c.src) << std::hex << c.kind;
        EXPECT_EQ(e->m_sprite->visible, c.applies ? 1 : 0) << std::hex << c.kind;
        if (!c.applies) continue;
        EXPECT_EQ(e->m_sprite->slot, 2);
        // The top left corner lies one radius up and left of the enemy: radius 16 at (200, 150)
        // gives (184, 134).
        EXPECT_EQ(e->m_sprite->destX, 200 - c.size);
        EXPECT_EQ(e->m_sprite->destY, 150 - c.size);
    }
}

}  // namespace
