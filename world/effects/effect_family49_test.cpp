// Stage 7: the sinking wreck update by update, both boss deaths, the
// scenery, and the pieces that show or hide.
#include "world/effects/effect_family49.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "enemies/enemy_shot_list.h"
#include "tests/support/effect_fixture.h"
#include "tests/support/spawn_log.h"
#include "tests/support/stage_effects.h"
#include "world/effects/effect_family4a.h"
#include "world/effects/effect_kit.h"

namespace {

using Stage7Test = EffectTest;

// Every Add to the enemy-shot list, with the velocity its param points to.
struct BulletAdd {
    TypeId typeId;
    i32 x, y;
    POINT velocity;
    // True when the list turned the bullet away, as it does while shots are suppressed; the
    // attempt is logged all the same.
    bool refused;
};
// Set while a ScopedBulletLog lives and null otherwise. RecordBullet writes through it unchecked.
std::vector<BulletAdd>* theBullets = nullptr;
void RecordBullet(const SpawnRecord& r, bool refused) {
    // The velocity is copied out at once, because the param points to a local variable of
    // UpdateSinkingWreck that is gone once the update returns.
    const POINT* v = r.Pointer<POINT>();
    theBullets->push_back({r.typeId, r.x, r.y, v != nullptr ? *v : POINT{}, refused});
}
// Routes the watcher to its own vector for its lifetime. Two at once would not work: the second
// takes over both globals, and the first destructor to run clears them.
class ScopedBulletLog {
  public:
    ScopedBulletLog() {
        theBullets = &m_adds;
        theEnemyShotAddWatcher = &RecordBullet;
    }
    ~ScopedBulletLog() {
        // The watcher goes first, so it is never installed while theBullets is null.
        theEnemyShotAddWatcher = nullptr;
        theBullets = nullptr;
    }
    std::vector<BulletAdd> m_adds;
};

// What one update added, by kind, from the spawn log.
std::map<TypeId, int> AddsOf(const ScopedSpawnLog& log) {
    // Returned by value and not const, so that tests can use [] and read 0 for a kind that was not
    // added. That lookup inserts a key, so empty() has to be asked before it.
    std::map<TypeId, int> n;
    for (const SpawnEntry& e : log.Entries()) n[e.typeId] += 1;
    return n;
}

TEST_F(Stage7Test, TheSinkingWreckUpdateByUpdate) {
    CEffect* w = Add(300, 200, kEffectSinkingWreck, 0);
    theWorld.m_progress.Set(kProgSceneryScroll);
    // The 3617 expected at the end: 889 debris at four draws each make 3556, 15 explosion points
    // at two make 30, and 31 rumbles at one make 31.
    const u64 drawsBefore = theRandomDraws;
    // The set-up centres the 192 by 192 picture on 300, 200, so its corner starts at 204, 104.
    i32 destY = 104;
    i32 destX = 204;
    std::vector<int> sinks;
    std::vector<int> flashes;
    for (int t = 1; t <= 255; ++t) {
        SCOPED_TRACE(t);
        // A new log and an emptied trace for each pass, so the counts below belong to one update.
        ScopedSpawnLog log;
        trace.clear();
        // A copy taken before the update, since the checks below compare the frame on both sides
        // of it.
        const RECT src = w->m_sprite->src;
        theWorld.m_effectList.Update();
        std::map<TypeId, int> adds = AddsOf(log);
        if (t == 255) {
            // The last update returns before any spawning, which is why 255 gets no debris or
            // explosion although its bits would ask for both.
            EXPECT_EQ(w->m_alive, 0);
            EXPECT_TRUE(adds.empty());
            EXPECT_EQ(Sounds(), (std::vector<std::string>{"sound 11 0"}));
            EXPECT_FALSE(theWorld.m_progress.Test(kProgSceneryScroll));
            break;
        }
        ASSERT_EQ(w->m_alive, 1);
        if (t & 1) {
            destX -= 1;
            destY += 1;
        }
        const RECT now = w->m_sprite->src;
        // Leaving the second frame is what sinks the wreck; leaving the first just moves the
        // source right.
        if ((t & 31) == 31 && src.left != 240) {
            destY += 48;
            sinks.push_back(t);
            EXPECT_EQ(now.left, 240);
            EXPECT_GT(now.top, src.top);
        } else if ((t & 31) == 31) {
            EXPECT_EQ(now.left, 432);
            EXPECT_EQ(now.top, src.top);
        } else {
            EXPECT_EQ(now, src);
        }
        EXPECT_EQ(w->m_sprite->destX, destX);
        EXPECT_EQ(w->m_sprite->destY, destY);
        EXPECT_EQ(adds[kEffectDebris], (t >> 2) & 7);
        EXPECT_EQ(adds[kEffectExplosion], (t & 15) == 15 ? 1 : 0);
        if (adds[effect_kit::kTaskScreenFlash] != 0) flashes.push_back(t);
        EXPECT_EQ(Sounds().size(), (t & 7) == 7 ? 1u : 0u);
    }
    // Frame changes fall on 31, 63, 95 and so on, and every second one sinks. 255 would be the
    // next, but the wreck has ended by then.
    EXPECT_EQ(sinks, (std::vector<int>{63, 127, 191}));
    EXPECT_EQ(flashes, (std::vector<int>{239}));
    // Its own 3617 and one in each of its 15 explosions' set-ups.
    EXPECT_EQ(theRandomDraws - drawsBefore, 3617u + 15);
}

TEST_F(Stage7Test, TheWreckShowsEachRowOfItsPictureAndLosesFortyEightLinesAsItSinks) {
    CEffect* w = Add(300, 200, kEffectSinkingWreck, 0);
    std::vector<RECT> frames;
    // Stops at 224, past the seventh and last frame change at 223 and well before the wreck's end.
    for (int t = 1; t <= 224; ++t) {
        theWorld.m_effectList.Update();
        if ((t & 31) == 31) frames.push_back(w->m_sprite->src);
    }
    const std::vector<RECT> want = {
        {432, 0, 623, 191},   {240, 192, 431, 335}, {432, 192, 623, 335}, {240, 336, 431, 431},
        {432, 336, 623, 431}, {240, 432, 431, 479}, {432, 432, 623, 479},
    };
    EXPECT_EQ(frames, want);
    // Three cuts of 48 from 192 leave 48, the height of the last picture.
    EXPECT_EQ(w->m_work[1], 48);
}

TEST_F(Stage7Test, TheFiringWreckSendsABulletOnEveryEvenUpdate) {
    for (bool suppressed : {false, true}) {
        SCOPED_TRACE(suppressed);
        // A fresh world for each pass, so the second does not count the first one's bullets.
        MakeFreshWorld();
        theWorld.m_shotsSuppressed = suppressed ? 1 : 0;
        CEffect* w = Add(300, 200, kEffectSinkingWreck, 1);
        const u64 drawsBefore = theRandomDraws;
        ScopedBulletLog bullets;
        std::vector<int> evens;
        for (int t = 1; t <= 255; ++t) {
            const size_t before = bullets.m_adds.size();
            theWorld.m_effectList.Update();
            // Compares log sizes instead of the list's count, so refused bullets register too.
            if (bullets.m_adds.size() != before) evens.push_back(t);
        }
        EXPECT_EQ(w->m_alive, 0);
        // The even numbers from 2 to 254. Update 255 is the end and fires nothing.
        ASSERT_EQ(evens.size(), 127u);
        EXPECT_EQ(evens.front(), 2);
        EXPECT_EQ(evens.back(), 254);
        for (size_t k = 0; k < bullets.m_adds.size(); ++k) {
            const BulletAdd& b = bullets.m_adds[k];
            EXPECT_EQ(b.typeId, kShotWreckBullet);
            EXPECT_EQ(b.refused, suppressed);
            // Bullet k starts k steps down the slope, as the firing point moves by one after each
            // shot. The suppressed pass expects the same, so a refusal doesn't hold it back.
            EXPECT_EQ(b.x, 300 - static_cast<i32>(k));
            EXPECT_EQ(b.y, 200 + static_cast<i32>(k));
            const i64 len2 = static_cast<i64>(b.velocity.x) * b.velocity.x +
                             static_cast<i64>(b.velocity.y) * b.velocity.y;
            // Whole-number components can't hit a length of 1024 exactly; 2% on the square allows
            // about 1% on the length.
            EXPECT_NEAR(static_cast<double>(len2), 1024.0 * 1024.0, 1024.0 * 1024.0 * 0.02);
        }
        EXPECT_EQ(theWorld.m_enemyShotList.Count(), suppressed ? 0 : 127);
        // Firing adds two draws, target x and y, for each of the 127 shots: 254.
        EXPECT_EQ(theRandomDraws - drawsBefore, 3617u + 15 + 254);
    }
}

// The stage 7 boss's death from w0 = 64 to 320: two debris an update, an
// explosion and a sound every 16, the flash at its 161st update, the closing
// burst of 30 explosions at its 257th.
TEST_F(Stage7Test, TheBossDeathUpdateByUpdate) {
    CEffect* d = Add(300, 200, kEffectBossDeath, 0);
    const u64 drawsBefore = theRandomDraws;
    std::vector<int> explosionsAt;
    for (int n = 1; n <= 257; ++n) {
        SCOPED_TRACE(n);
        // The value the update works with, before it increments it: 64 on the first, 320 on the
        // 257th.
        const i32 w0 = 64 + n - 1;
        // Peeked before the update consumes them: angle and distance of the first debris, then of
        // the second.
        const std::vector<i32> draws = PeekDraws(4);
        ScopedSpawnLog log;
        trace.clear();
        theWorld.m_effectList.Update();
        std::map<TypeId, int> adds = AddsOf(log);
        EXPECT_EQ(adds[kEffectDebris], 2);
        EXPECT_EQ(adds[effect_kit::kTaskScreenFlash], n == 161 ? 1 : 0);
        if (n == 257) {
            // The update's own explosion, due because 320 is a multiple of 16, plus the 30 of the
            // burst.
            EXPECT_EQ(adds[kEffectExplosion], 31);
            EXPECT_EQ(d->m_alive, 0);
            ASSERT_EQ(Sounds().size(), 2u);
            // The burst's sound comes second and is panned by the centre: (300 - 320) * 16 = -320.
            EXPECT_EQ(Sounds()[1], "sound 11 -320");
            break;
        }
        ASSERT_EQ(d->m_alive, 1);
        if ((w0 & 15) != 0) {
            EXPECT_EQ(adds[kEffectExplosion], 0);
            EXPECT_TRUE(Sounds().empty());
            continue;
        }
        explosionsAt.push_back(n);
        ASSERT_EQ(adds[kEffectExplosion], 1);
        // The explosion mirrors the second debris about the centre.
        const i32 a = draws[2] % 3600;
        // The distance is drawn modulo the spread, so it has to use this update's w0.
        const i32 r = draws[3] % w0;
        const i32 dx = (CosTenths(a) * r + 127) >> 8;
        const i32 dy = (SinTenths(a) * r + 127) >> 8;
        SpawnEntry explosion;
        for (const SpawnEntry& e : log.Entries()) {
            if (e.typeId == kEffectExplosion) explosion = e;
        }
        EXPECT_EQ(explosion.x, 300 - dx);
        EXPECT_EQ(explosion.y, 200 - dy);
        EXPECT_EQ(Sounds(),
                  (std::vector<std::string>{"sound 4 " + std::to_string((300 - dx - 320) * 16)}));
    }
    // w0 = 64, 80, up to 304. The 17th explosion, at 320, is not in this list because the loop
    // breaks first.
    EXPECT_EQ(explosionsAt.size(), 16u);
    EXPECT_EQ(explosionsAt.front(), 1);
    // Four an update, 30 pairs for the burst, and one in each of the 47
    // explosions' own set-ups.
    EXPECT_EQ(theRandomDraws - drawsBefore, 257u * 4 + 60 + 47);
}

// The final boss's death draws once more on each explosion update to pick
// its sound, and pans by its own position.
TEST_F(Stage7Test, TheFinalBossDeathPicksItsSoundByADraw) {
    const COverlayTask* boss = AddSpriteObject(300, 200);
    CEffect* d = Add(300, 200, kEffectFinalBossDeath, boss->Handle());
    // The final boss's set-up moves the centre left by 24, so the pan is (276 - 320) * 16 = -704
    // on each explosion.
    EXPECT_EQ(d->m_x, 276);
    const u64 drawsBefore = theRandomDraws;
    int elevens = 0;
    // Stops one short of the end, because the 257th update also plays the burst's sound and would
    // fail the check for a single one.
    for (int n = 1; n <= 256; ++n) {
        const i32 w0 = 64 + n - 1;
        // Four draws for the debris, one in the explosion's set-up, then the pick.
        const std::vector<i32> draws = PeekDraws(6);
        trace.clear();
        theWorld.m_effectList.Update();
        if ((w0 & 15) != 0) continue;
        const int slot = (draws[5] & 3) != 0 ? 4 : 11;
        elevens += slot == 11 ? 1 : 0;
        EXPECT_EQ(Sounds(), (std::vector<std::string>{"sound " + std::to_string(slot) + " -704"}))
            << n;
    }
    theWorld.m_effectList.Update();
    EXPECT_EQ(d->m_alive, 0);
    // As for the stage 7 boss, plus 17 sound picks, one for each update whose w0 is a multiple of
    // 16.
    EXPECT_EQ(theRandomDraws - drawsBefore, 257u * 4 + 17 + 60 + 47);
    // Makes sure the rarer sound, one draw in four, came up at least once, so that both outcomes
    // were checked.
    EXPECT_GT(elevens, 0);
}

TEST_F(Stage7Test, SceneryScrollsWhileItsFlagIsSet) {
    theWorld.m_progress.Set(kProgSceneryScroll);
    CEffect* nearPiece = Add(0, 0, kEffectNearScenery);
    std::vector<i32> xs;
    for (int n = 0; n < 58; ++n) {
        theWorld.m_effectList.Update();
        xs.push_back(nearPiece->m_sprite->destX);
    }
    EXPECT_EQ(xs[0], 624);
    // The 55th update reaches -240, the 56th restarts at 640, and the 57th moves again.
    EXPECT_EQ(xs[54], -256 + 16);
    EXPECT_EQ(xs[55], 640);
    EXPECT_EQ(xs[56], 624);

    // Peeked before Add, because the set-up takes all five: delay, step, cell, x, y.
    const std::vector<i32> d = PeekDraws(5);
    CEffect* farPiece = Add(0, 0, kEffectFarScenery);
    const i32 k = d[2] % 6;
    EXPECT_EQ(farPiece->m_work[1], d[0] & 31);
    EXPECT_EQ(farPiece->m_work[2], (d[1] & 1) != 0 ? -16 : 16);
    EXPECT_EQ(farPiece->m_sprite->src, (RECT{16 * k, 48, 16 * k + 11, 59}));
    EXPECT_EQ(farPiece->m_sprite->destX, d[3] & 0x3FF);
    EXPECT_EQ(farPiece->m_sprite->destY, (d[4] & 0x1FF) - 16);
    // Walked left past -16 it jumps right by 1024.
    farPiece->m_sprite->destX = -16;
    theWorld.m_effectList.Update();
    EXPECT_EQ(farPiece->m_sprite->destX, 1007);

    // Neither piece has a clock of its own to end it; each returns this flag from its update.
    theWorld.m_progress.Clear(kProgSceneryScroll);
    theWorld.m_effectList.Update();
    EXPECT_EQ(nearPiece->m_alive, 0);
    EXPECT_EQ(farPiece->m_alive, 0);
}

// The far scenery's six cells: forward from 0, back from 80.
TEST_F(Stage7Test, FarSceneryTurnsAtItsFirstAndLastCell) {
    theWorld.m_progress.Set(kProgSceneryScroll);
    CEffect* p = Add(0, 0, kEffectFarScenery);
    // With no delay the cell changes on every update, so eight updates give eight cells.
    p->m_work[1] = 0;
    p->m_work[2] = -16;
    // Cell 64 heading left reaches 0 on the fourth update, turns there, and is back at 64 on the
    // eighth.
    p->m_sprite->src = RECT{64, 48, 75, 59};
    std::vector<i32> lefts;
    for (int n = 0; n < 8; ++n) {
        theWorld.m_effectList.Update();
        lefts.push_back(p->m_sprite->src.left);
    }
    EXPECT_EQ(lefts, (std::vector<i32>{48, 32, 16, 0, 16, 32, 48, 64}));
}

// The late half is w0 24 to 48 (25 updates), the early half 0 to 23 (24).
TEST_F(Stage7Test, ShowAndHidePiecesMoveTwoLinesInTheirHalf) {
    struct Case {
        TypeId kind;
        u32 param;
        int firstMove;  // the first and last update on which the piece moves
        int lastMove;
        i32 height;  // bottom - top at the end
        i32 destY;
    };
    // Each move changes the height by 2, so 24 or 25 moves give 48 or 50. The corner starts at 200
    // - 24 = 176 and moves for the hiding pieces, not for the showing ones.
    const Case cases[] = {
        {kEffectShowPiece, 1, 25, 49, 1 + 50, 176},
        {kEffectShowPiece, 0, 1, 24, 1 + 48, 176},
        {kEffectHidePiece, 1, 1, 24, 47 - 48, 176 + 48},
        {kEffectHidePiece, 0, 25, 49, 47 - 50, 176 + 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + c.param);
        MakeFreshWorld();
        CEffect* p = Add(300, 200, c.kind, c.param);
        std::vector<int> moves;
        for (int n = 1; n <= 49; ++n) {
            const RECT before = p->m_sprite->src;
            theWorld.m_effectList.Update();
            if (!(p->m_sprite->src == before)) moves.push_back(n);
        }
        EXPECT_EQ(p->m_alive, 0);
        ASSERT_FALSE(moves.empty());
        EXPECT_EQ(moves.front(), c.firstMove);
        EXPECT_EQ(moves.back(), c.lastMove);
        // With first and last known, this count proves there was no pause in between.
        EXPECT_EQ(static_cast<int>(moves.size()), c.lastMove - c.firstMove + 1);
        EXPECT_EQ(p->m_sprite->src.bottom - p->m_sprite->src.top, c.height);
        EXPECT_EQ(p->m_sprite->destY, c.destY);
    }
}

}  // namespace
