// The warp scene: both star layers under a parent whose words the test sets,
// the riders and orbiters, the short sparks and the spark turret.
#include "world/effects/effect_family48.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/effect_fixture.h"
#include "tests/support/spawn_log.h"
#include "tests/support/stage_effects.h"
#include "world/effects/effect_family49.h"

namespace {

using WarpTest = EffectTest;

// A star of kind under parent with its position (1/16 pixel) and twinkle
// words set by the test: no twinkle for 1000 updates.
CEffect* Star(TypeId kind, const COverlayTask* parent, i32 x16, i32 y16) {
    // The spawn position does not matter, because UpdateStar works from w3 and w4, which are
    // overwritten below. The parent's handle goes into w5.
    CEffect* s = theWorld.m_effectList.Add(MakeSpawnRecord(0, 0, kind, parent->Handle()));
    s->m_work[1] = 1000;
    s->m_work[3] = x16;
    s->m_work[4] = y16;
    return s;
}

TEST_F(WarpTest, EachLayerDriftsWithItsPairOfTheParentsWords) {
    // The two pairs differ on both axes, so a star that read the wrong pair would miss its
    // expected place.
    COverlayTask* parent = AddParent(0, 16, -32, 48, 8);
    CEffect* near = Star(kEffectWarpStar, parent, 1000, 2000);
    CEffect* far = Star(kEffectWarpStar2, parent, 1000, 2000);
    CEffect* ring = Star(kEffectRingStar, parent, 1000, 2000);
    CEffect* ring2 = Star(kEffectRingStar2, parent, 1000, 2000);
    theWorld.m_effectList.Update();
    theWorld.m_effectList.Update();
    for (const CEffect* s : {near, ring}) {
        // Two steps of 16 and -32 give 1000 + 32 and 2000 - 64. Shifted right by 4, 1032 is 64 and
        // 1936 is 121.
        EXPECT_EQ(s->m_work[3], 1032);
        EXPECT_EQ(s->m_work[4], 1936);
        EXPECT_EQ(s->m_sprite->destX, 64);
        EXPECT_EQ(s->m_sprite->destY, 121);
    }
    for (const CEffect* s : {far, ring2}) {
        // Two steps of 48 and 8 give 1096 and 2016, which are pixels 68 and 126 with the fraction
        // dropped.
        EXPECT_EQ(s->m_work[3], 1096);
        EXPECT_EQ(s->m_work[4], 2016);
        EXPECT_EQ(s->m_sprite->destX, 68);
        EXPECT_EQ(s->m_sprite->destY, 126);
    }
}

TEST_F(WarpTest, ACoordinateLeavingTheFieldWrapsAndShowsTheStar) {
    struct Case {
        const char* what;
        i32 x16, y16, dx, dy;
        i32 wantX16, wantY16;
        u8 shown;
    };
    // The first case lands exactly on both limits, 13312 and -3072, and must neither wrap nor show
    // the star. Each of the others passes one limit by a few sixteenths on one axis.
    const Case cases[] = {
        {"inside", 13296, -3056, 16, -16, 13312, -3072, 0},
        {"past the right", 13300, 0, 16, 0, 13316 - 16384, 0, 1},
        {"past the top", 0, -3060, 0, -16, 0, -3076 + 16384, 1},
        {"past the left", -3070, 100, -16, 0, -3086 + 16384, 100, 1},
        {"past the bottom", 100, 13310, 0, 8, 100, 13318 - 16384, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeFreshWorld();
        COverlayTask* parent = AddParent(0, c.dx, c.dy);
        CEffect* s = Star(kEffectWarpStar, parent, c.x16, c.y16);
        // The star's own random draw may have made it visible, so it is hidden here; a 1
        // afterwards can come only from the wrap.
        s->m_sprite->visible = 0;
        theWorld.m_effectList.Update();
        EXPECT_EQ(s->m_work[3], c.wantX16);
        EXPECT_EQ(s->m_work[4], c.wantY16);
        EXPECT_EQ(s->m_sprite->visible, c.shown);
        EXPECT_EQ(s->m_alive, 1);
    }
}

// From the parent's frame 2001 each star flies outward from (5105, 3825),
// its step the distance shifted right by 6, 5, 5 or 4 by kind.
TEST_F(WarpTest, TheWarpShiftsEachKindByItsOwnAmount) {
    struct Case {
        TypeId kind;
        i32 dx, dy;
    };
    const Case cases[] = {
        {kEffectWarpStar, 10, -5},
        {kEffectWarpStar2, 20, -10},
        {kEffectRingStar, 20, -10},
        {kEffectRingStar2, 40, -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        MakeFreshWorld();
        // The drift words of 999 must have no effect at frame 2001; any use of them would spoil
        // the small expected steps.
        COverlayTask* parent = AddParent(2001, 999, 999, 999, 999);
        // The offsets of 640 and -320 divide evenly by 64, 32 and 16, so rounding plays no part: a
        // shift of 6 gives 10 and -5, a shift of 4 gives 40 and -20.
        CEffect* s = Star(c.kind, parent, 5105 + 640, 3825 - 320);
        theWorld.m_effectList.Update();
        EXPECT_EQ(s->m_work[3], 5745 + c.dx);
        EXPECT_EQ(s->m_work[4], 3505 + c.dy);
        EXPECT_EQ(s->m_alive, 1);
    }
    // Near the centre both steps are 0: the star moves (+16, +16).
    MakeFreshWorld();
    // 63 is the largest offset that a shift of 6 turns into 0, so x goes from 5168 to 5184 and y
    // from 3835 to 3851.
    CEffect* s = Star(kEffectWarpStar, AddParent(2100), 5105 + 63, 3825 + 10);
    theWorld.m_effectList.Update();
    EXPECT_EQ(s->m_work[3], 5184);
    EXPECT_EQ(s->m_work[4], 3851);
    // Just left of it the shift of -1 gives -1.
    MakeFreshWorld();
    // One axis with a step is enough to stop the push of 16: x goes from 5104 to 5103, and y,
    // whose step is 0, stays at 3835.
    s = Star(kEffectWarpStar, AddParent(2100), 5105 - 1, 3825 + 10);
    theWorld.m_effectList.Update();
    EXPECT_EQ(s->m_work[3], 5103);
    EXPECT_EQ(s->m_work[4], 3835);
}

TEST_F(WarpTest, StarsEndAtTheParentsFrame2236OrOutsideTheField) {
    COverlayTask* parent = AddParent(2235);
    // Offsets of 95 and 75 give steps of 1, so the star stays well inside the field and the
    // parent's frame alone decides its end.
    CEffect* s = Star(kEffectWarpStar, parent, 5200, 3900);
    theWorld.m_effectList.Update();
    EXPECT_EQ(s->m_alive, 1);
    parent->m_work[0] = 2236;
    theWorld.m_effectList.Update();
    EXPECT_EQ(s->m_alive, 0);

    MakeFreshWorld();
    // The offset is 8195, and shifted right by 6 it is 128. The new x of 13428 is past 13312, so
    // the first update ends the star.
    CEffect* out = Star(kEffectWarpStar, AddParent(2001), 13300, 3825);
    EXPECT_EQ(UpdatesUntilDeath(out, 5), 1) << "13300 + 128 leaves the field";
}

TEST_F(WarpTest, StarsAndRidersEndWhenTheirParentIsDeadOrFreed) {
    for (TypeId kind : {kEffectWarpStar, kEffectWarpStar2, kEffectRingStar, kEffectRingStar2,
                        kEffectLongRider, kEffectOrbiter, kEffectOrbiterShown, kEffectShortRider}) {
        SCOPED_TRACE(kind);
        // Covers both ways to lose a parent: the object still in its list but marked dead, and a
        // handle that no longer resolves.
        for (bool freed : {false, true}) {
            MakeFreshWorld();
            COverlayTask* parent = AddParent(5);
            CEffect* e = Add(300, 200, kind, parent->Handle());
            theWorld.m_effectList.Update();
            ASSERT_EQ(e->m_alive, 1);
            // Taken after one good update. If the words are the same after the fatal one, the
            // parent was checked before the clock or position changed.
            const i32 before[6] = {e->m_work[0], e->m_work[1], e->m_work[2],
                                   e->m_work[3], e->m_work[4], e->m_work[5]};
            if (freed) {
                theWorld.m_overlayList.Clear();
            } else {
                parent->m_alive = 0;
            }
            theWorld.m_effectList.Update();
            EXPECT_EQ(e->m_alive, 0);
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(e->m_work[i], before[i]) << "w" << i << " changed";
        }
    }
}

TEST_F(WarpTest, TheTwinkleStepsOnceTheDelayIsOverAndTurnsAt0And216) {
    COverlayTask* parent = AddParent(0);
    CEffect* s = Star(kEffectWarpStar, parent, 0, 0);
    // With a delay of 2 the clock must reach 3 before the cell moves, so the first two tops stay
    // at 120. The sixth update reaches 216 and turns the step, and the seventh gives 192.
    s->m_work[1] = 2;
    s->m_work[2] = 24;
    std::vector<i32> tops;
    for (int n = 0; n < 8; ++n) {
        theWorld.m_effectList.Update();
        tops.push_back(s->m_sprite->src.top);
    }
    EXPECT_EQ(tops, (std::vector<i32>{120, 120, 144, 168, 192, 216, 192, 168}));
    // The bottom edge has to move with the top, or the cell would change its height.
    EXPECT_EQ(s->m_sprite->src.bottom - s->m_sprite->src.top, 15);
}

// A star of the first layer starts shown only in the upper part of the field.
TEST_F(WarpTest, AFirstLayerStarStartsShownOnlyAboveTheField) {
    const u32 parent = AddParent(0)->Handle();
    int shown = 0;
    for (int n = 0; n < 64; ++n) {
        // Peeking leaves the draws in place, so the star added next takes the same four: delay,
        // step, x and y.
        const std::vector<i32> d = PeekDraws(4);
        CEffect* s = Add(0, 0, kEffectWarpStar, parent);
        EXPECT_EQ(s->m_work[1], (d[0] & 0x18) + 8);
        EXPECT_EQ(s->m_work[2], (d[1] & 1) != 0 ? -24 : 24);
        EXPECT_EQ(s->m_work[3], ((d[2] & 0x3FF) - 192) * 16);
        EXPECT_EQ(s->m_work[4], ((d[3] & 0x3FF) - 272) * 16);
        // At 256 the start is -16 x 16 = -256, and the 256 added in the set-up makes it 0, which
        // is no longer negative. So 255 is the last draw that shows the star.
        EXPECT_EQ(s->m_sprite->visible, (d[3] & 0x3FF) < 256 ? 1 : 0);
        shown += s->m_sprite->visible;
    }
    // The two bounds make sure that both outcomes came up among the 64 stars, so neither side of
    // the test above went unused.
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 64);
}

TEST_F(WarpTest, RidersFollowTheParentsSecondDrift) {
    // The first pair is set to 999 so that a rider following the wrong drift would end up far
    // away.
    COverlayTask* parent = AddParent(0, 999, 999, 32, -16);
    CEffect* longRider = Add(300, 200, kEffectLongRider, parent->Handle());
    CEffect* shortRider = Add(300, 200, kEffectShortRider, parent->Handle());
    theWorld.m_effectList.Update();
    theWorld.m_effectList.Update();
    // In sixteenths x is 4800 + 2 x 32 = 4864, or 304 pixels, and y is 3200 - 2 x 16 = 3168, or
    // 198.
    EXPECT_EQ(longRider->m_x, 304);
    EXPECT_EQ(longRider->m_y, 198);
    // The sprite is set back by half its size: 304 - 120 = 184 for the long rider and 304 - 72 =
    // 232 for the short one.
    EXPECT_EQ(longRider->m_sprite->destX, 184);
    EXPECT_EQ(longRider->m_sprite->destY, 78);
    EXPECT_EQ(shortRider->m_sprite->destX, 232);
    EXPECT_EQ(shortRider->m_sprite->destY, 126);
}

// The first orbiter shows for 90 updates of every 180, the second always.
TEST_F(WarpTest, OrbitersShowForHalfOfEachTurn) {
    const u32 parent = AddParent(0)->Handle();
    CEffect* half = Add(300, 200, kEffectOrbiter, parent);
    CEffect* always = Add(300, 200, kEffectOrbiterShown, parent);
    std::vector<int> hiddenAt;
    // 360 updates are two full turns and stay below the 400 at which an orbiter ends.
    for (int n = 1; n <= 360; ++n) {
        theWorld.m_effectList.Update();
        ASSERT_EQ(always->m_sprite->visible, 1);
        if (half->m_sprite->visible == 0) hiddenAt.push_back(n);
    }
    ASSERT_EQ(hiddenAt.size(), 180u);
    // The routine tests the clock before counting it, so update 91 sees c = 90, the first hidden
    // value. The second hidden stretch starts 180 updates later, at 271.
    EXPECT_EQ(hiddenAt.front(), 91);
    EXPECT_EQ(hiddenAt[89], 180);
    EXPECT_EQ(hiddenAt[90], 271);
    // The first update: c = 0, the cosine's 255 x 11 to the right of 16x.
    MakeFreshWorld();
    CEffect* o = Add(300, 200, kEffectOrbiter, AddParent(0)->Handle());
    theWorld.m_effectList.Update();
    // 4800 + 2805 = 7605, which is 475 after the shift.
    EXPECT_EQ(o->m_x, (4800 + 255 * 11) >> 4);
}

TEST_F(WarpTest, ShortSparksCloseOnTheShipsPositionInSixteenSteps) {
    theWorld.m_playerX = 320;
    theWorld.m_playerY = 240;
    // The x and y given here are the step. The start is 320 + 16 x 4 = 384 and 240 - 16 x 4 = 176.
    CEffect* s = Add(-4, 4, kEffectShortSpark);
    EXPECT_EQ(s->m_x, 384);
    EXPECT_EQ(s->m_y, 176);
    // The ship moves away after the spark is born. The spark must still arrive at 320, since its
    // path was fixed at the start.
    theWorld.m_playerX = 0;
    EXPECT_EQ(UpdatesUntilDeath(s), 16);
    EXPECT_EQ(s->m_x, 320);
    EXPECT_EQ(s->m_y, 240);
    EXPECT_EQ(s->m_sprite->destX, 296);
}

class TurretTest : public EffectTest {
  protected:
    void SetUp() override {
        EffectTest::SetUp();
        // The sparks take their start from the ship, so its place is fixed here for the positions
        // worked out in the tests.
        theWorld.m_playerX = 320;
        theWorld.m_playerY = 240;
    }
    // Leaves out spawns into other lists, so that they are not counted as shots.
    std::vector<SpawnEntry> ShotsOf(const ScopedSpawnLog& log) const {
        std::vector<SpawnEntry> shots;
        for (const SpawnEntry& e : log.Entries()) {
            if (e.list == kListEnemyShot) shots.push_back(e);
        }
        return shots;
    }
};

TEST_F(TurretTest, FourSparksThenShownFrom16AndASeekerAt40) {
    // The object stands apart from the turret at (300, 200), so the shot's position tells which of
    // the two it was fired from.
    const COverlayTask* object = AddSpriteObject(100, 120);
    CEffect* t = Add(300, 200, kEffectSparkTurret, object->Handle());
    EXPECT_EQ(t->m_hittable, 1);
    EXPECT_EQ(t->m_size, 24);
    ScopedSpawnLog log;
    theWorld.m_effectList.Update();
    const std::vector<const CGameObject*> sparks = EffectsOf(kEffectShortSpark);
    ASSERT_EQ(sparks.size(), 4u);
    const POINT steps[4] = {{4, 4}, {4, -4}, {-4, 4}, {-4, -4}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sparks[i]->m_work[1], steps[i].x);
        EXPECT_EQ(sparks[i]->m_work[2], steps[i].y);
        // The sparks take their first update in the same walk.
        EXPECT_EQ(sparks[i]->m_x, 320 - 15 * steps[i].x);
    }
    // The turret stays hidden for its first 15 updates, and up to update 39 there must be neither
    // a shot nor a sound.
    for (int n = 2; n <= 39; ++n) {
        theWorld.m_effectList.Update();
        ASSERT_EQ(t->m_sprite->visible, n >= 16 ? 1 : 0) << n;
    }
    EXPECT_TRUE(ShotsOf(log).empty());
    EXPECT_TRUE(Sounds().empty());
    theWorld.m_effectList.Update();
    const std::vector<SpawnEntry> shots = ShotsOf(log);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].typeId, kShotTurretSeeker);
    EXPECT_EQ(shots[0].x, 100);
    EXPECT_EQ(shots[0].y, 120);
    // The seeker gets the turret's handle, not that of the object it starts from.
    EXPECT_EQ(shots[0].param, t->Handle());
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"sound 7 -320"}));
    // The seeker clears w2 when it is done: the turret ends on its next update.
    theWorld.m_effectList.Update();
    EXPECT_EQ(t->m_alive, 1);
    t->m_work[2] = 0;
    theWorld.m_effectList.Update();
    EXPECT_EQ(t->m_alive, 0);
}

TEST_F(TurretTest, WithoutItsObjectItEndsAt40WithoutAShot) {
    const COverlayTask* object = AddSpriteObject(100, 120);
    CEffect* t = Add(300, 200, kEffectSparkTurret, object->Handle());
    for (int n = 1; n <= 20; ++n) theWorld.m_effectList.Update();
    // The object goes after update 20, between the sparks and the shot. The turret must drop the
    // handle but live on to update 40.
    theWorld.m_overlayList.Clear();
    ScopedSpawnLog log;
    for (int n = 21; n <= 39; ++n) theWorld.m_effectList.Update();
    EXPECT_EQ(t->m_work[0], 0) << "the reference to the freed object was kept";
    theWorld.m_effectList.Update();
    EXPECT_EQ(t->m_alive, 0);
    EXPECT_TRUE(ShotsOf(log).empty());
    EXPECT_TRUE(Sounds().empty());
}

// With the real seeker: it flies from the object to the turret, touches it
// and clears its w2, and the turret ends on its next update.
TEST_F(TurretTest, TheSeekerEndsTheTurretWhenItArrives) {
    const COverlayTask* object = AddSpriteObject(100, 120);
    CEffect* t = Add(300, 200, kEffectSparkTurret, object->Handle());
    int n = 0;
    // The cap matches the turret's own clock limit, so the loop ends even if the seeker never
    // arrives.
    while (t->m_alive != 0 && n < 600) {
        ++n;
        theWorld.m_effectList.Update();
        // The shots move after the effects, so when the seeker clears w2 the turret sees it on the
        // next pass.
        theWorld.m_enemyShotList.Update();
    }
    EXPECT_EQ(t->m_alive, 0);
    EXPECT_EQ(t->m_work[2], 0) << "it ended by its clock, not by the seeker";
    // The shot is fired on update 40, so 41 is the earliest end possible. A later one means the
    // seeker took time to fly.
    EXPECT_GT(n, 41);
    EXPECT_LT(n, 600);
}

}  // namespace
