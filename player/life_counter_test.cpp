// Lives, misses and continues: the display, a lost ship's blast and respawn,
// game over, 1-ups and continues.
#include "player/life_counter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "tests/support/fresh_world.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/random_peek.h"
#include "tests/support/spawn_log.h"

namespace {

// Each test starts from what FreshWorldTest sets up plus a score keeper reset and put on stage 1,
// and works on the world's own CLifeCounter because OnMiss and AddLife act on theWorld.
class LivesTest : public FreshWorldTest {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(BuildMathTables()); }

    void SetUp() override {
        FreshWorldTest::SetUp();
        theWorld.m_score.Reset(0, 0);
        theWorld.m_score.SetStage(1);
    }

    static CLifeCounter& Lives() { return theWorld.m_lives; }

    // The digit cell shown after a draw, or -1 when hidden.
    static i32 ShownDigit() {
        // Draw is what computes the digit's source cell, so it has to run before src is read.
        Lives().Draw();
        const Sprite* d = Lives().m_digit;
        if (d == nullptr || !d->visible) return -1;
        EXPECT_EQ(d->src.top, 336);
        EXPECT_EQ(d->src.right, d->src.left + 23);
        // Cells are 24 pixels wide: left 120 is digit 5.
        return d->src.left / 24;
    }

    static int Count(const CObjectList& list, TypeId kind) {
        int n = 0;
        for (const CGameObject* o = list.Head(); o != nullptr; o = o->m_next)
            n += o->m_typeId == kind ? 1 : 0;
        return n;
    }
};

TEST_F(LivesTest, ResetShowsTheCharactersIconAndTheShipsInReserve) {
    // Set before Reset, which reads the character to choose the icon cell: 48 x 3 = 144 up to 144
    // + 47 = 191.
    theWorld.m_options.SetField(kOptCharacter, 3);
    Lives().Reset(6, 100);
    ASSERT_NE(Lives().m_icon, nullptr);
    EXPECT_EQ(Lives().m_icon->src.left, 144);
    EXPECT_EQ(Lives().m_icon->src.top, 432);
    EXPECT_EQ(Lives().m_icon->src.right, 191);
    EXPECT_EQ(Lives().m_icon->src.bottom, 455);
    EXPECT_EQ(Lives().m_icon->destX, 12);
    EXPECT_EQ(Lives().m_icon->destY, 12);
    EXPECT_EQ(Lives().m_icon->visible, 1);
    EXPECT_EQ(Lives().m_digit->destX, 72);
    EXPECT_EQ(Lives().m_digit->destY, 12);
    EXPECT_EQ(ShownDigit(), 5);
    EXPECT_EQ(Lives().GetContinuesLeft(), 100);
    EXPECT_EQ(Lives().m_sprites.m_count, 2);

    Lives().Reset(-1, 0);
    EXPECT_EQ(Lives().m_icon->visible, 0);
    EXPECT_EQ(ShownDigit(), -1);
    EXPECT_EQ(Lives().m_sprites.m_count, 2);
}

// Follows the digit from 4 down to 0 over five misses; at 0 in reserve the last ship is still in
// play, and only the sixth miss takes the lives to 0.
TEST_F(LivesTest, TheSixthMissOfSixLivesHidesTheDigitAndRaisesGameOver) {
    Lives().Reset(6, 100);
    for (int miss = 1; miss <= 5; ++miss) {
        Lives().OnMiss();
        EXPECT_EQ(ShownDigit(), 5 - miss);
        EXPECT_EQ(Count(theWorld.m_overlayList, 0x51000002), 0);
    }
    ScopedSpawnLog log;
    Lives().OnMiss();
    EXPECT_EQ(Lives().GetLives(), 0);
    EXPECT_EQ(ShownDigit(), -1);
    EXPECT_EQ(Count(theWorld.m_overlayList, 0x51000002), 1);
    const SpawnEntry overlay{kListOverlay, 0, 0, 0x51000002, 0, 0};
    // The overlay is added after the blast and the ship, so it is the last record of this miss.
    EXPECT_EQ(log.Entries().back(), overlay);
    EXPECT_EQ(Lives().GetMisses(), 6u);
    // Six ships for six misses: the ship is added before the lives are counted down, so the last
    // miss adds one as well.
    EXPECT_EQ(Count(theWorld.m_playerList, 0x00000001), 6);

    // No lives left: a further miss counts but ends nothing more.
    Lives().OnMiss();
    EXPECT_EQ(Lives().GetLives(), 0);
    EXPECT_EQ(Count(theWorld.m_overlayList, 0x51000002), 1);
}

TEST_F(LivesTest, EndlessLivesCountMissesAndNeverEnd) {
    Lives().Reset(-1, 0);
    for (int miss = 0; miss < 12; ++miss) Lives().OnMiss();
    EXPECT_EQ(Lives().GetLives(), -1);
    EXPECT_EQ(Lives().m_missesTotal, 12u);
    EXPECT_EQ(Lives().m_missesStage, 12u);
    EXPECT_EQ(Count(theWorld.m_overlayList, 0x51000002), 0);
    EXPECT_EQ(Count(theWorld.m_playerList, 0x00000001), 12);
    EXPECT_EQ(ShownDigit(), -1);

    // A start of 0 lives is not endless.
    Lives().Reset(0, 0);
    Lives().OnMiss();
    EXPECT_EQ(Lives().GetLives(), 0);
}

TEST_F(LivesTest, AMissCostsEightLevels) {
    Lives().Reset(6, 0);
    // 8 and 7 sit on either side of the limit: 8 - 8 is 0 by subtraction, while 7 is set to 0 so
    // that the level does not go negative.
    for (auto [before, after] :
         {std::pair<i16, i16>{5, 0}, {20, 12}, {8, 0}, {7, 0}, {0, 0}, {300, 292}}) {
        theWorld.m_level = before;
        Lives().OnMiss();
        EXPECT_EQ(theWorld.m_level, after) << before;
    }
}

// Records every spawn of one miss through the hook and checks the whole order: explosion, four
// pieces, thirty debris, then the new ship, 1 + 4 + 30 + 1 = 36.
TEST_F(LivesTest, AMissBlastsTheShipInOrderAndRespawnsIt) {
    Lives().Reset(6, 0);
    theWorld.m_playerX = 100;
    theWorld.m_playerY = 240;
    std::vector<std::string> trace;
    theCallTrace = &trace;

    struct Spawn {
        u8 list;
        TypeId typeId;
        i32 x, y;
        u32 word;
        POINT pair;
        u64 drawsBefore;  // draws made when the record reached Add
    };
    std::vector<Spawn> spawns;
    // Copies the pair out of the record at once, as OnMiss passes a pointer to a velocity local to
    // its loop. -999 marks a record without one and lies outside the debris range of -63..64.
    const SpawnHook hook = [&](u8 list, const SpawnRecord& r) {
        const POINT* p = r.Pointer<POINT>();
        spawns.push_back({list, r.typeId, r.x, r.y, r.Word(), p != nullptr ? *p : POINT{-999, -999},
                          theRandomDraws});
    };
    theSpawnHook = &hook;

    // The draws to come (the effects' own set-ups draw as well).
    const u64 draws = theRandomDraws;
    const std::vector<i32> values = PeekRandomDraws(200);

    Lives().OnMiss();
    // The hook and the trace are locals of this test, so the global pointers are cleared before
    // they go out of scope.
    theSpawnHook = nullptr;
    theCallTrace = nullptr;

    // (100 - 320) x 16 = -3520: the ship's x decides the sound's second argument.
    EXPECT_EQ(trace, std::vector<std::string>{"sound 11 -3520"});
    ASSERT_EQ(spawns.size(), 36u);
    EXPECT_EQ(spawns[0].typeId, 0x41000001u);
    EXPECT_EQ(spawns[0].word, 0u);
    for (u32 k = 0; k < 4; ++k) {
        EXPECT_EQ(spawns[1 + k].typeId, 0x4100000Eu);
        EXPECT_EQ(spawns[1 + k].word, k);
    }
    for (int k = 0; k < 30; ++k) {
        const Spawn& d = spawns[static_cast<size_t>(5 + k)];
        EXPECT_EQ(d.typeId, 0x41000004u);
        // The two draws just before the record: dy first, then dx.
        const size_t at = static_cast<size_t>(d.drawsBefore - draws);
        // At least two draws must precede the record and lie within the 200 peeked values, or the
        // indexing below would leave the vector.
        ASSERT_GE(at, 2u);
        ASSERT_LE(at, values.size());
        EXPECT_EQ(d.pair.y, (values[at - 2] & 127) - 63) << k;
        EXPECT_EQ(d.pair.x, (values[at - 1] & 127) - 63) << k;
        if (k > 0) {
            // Two draws is the minimum between neighbours; the set-up of an effect in between may
            // add more.
            EXPECT_GE(d.drawsBefore - spawns[static_cast<size_t>(4 + k)].drawsBefore, 2u);
        }
    }
    for (int k = 0; k < 35; ++k) {
        EXPECT_EQ(spawns[static_cast<size_t>(k)].list, kListEffect);
        EXPECT_EQ(spawns[static_cast<size_t>(k)].x, 100);
        EXPECT_EQ(spawns[static_cast<size_t>(k)].y, 240);
    }
    EXPECT_EQ(spawns[35].list, kListPlayer);
    EXPECT_EQ(spawns[35].typeId, 0x00000001u);
    EXPECT_EQ(spawns[35].word, 1u);
    EXPECT_EQ(spawns[35].x, 100);
    EXPECT_EQ(spawns[35].y, 240);
}

// 9 lives take one more to reach the limit; the next pick-up leaves them at 10 and raises the kun
// level instead.
TEST_F(LivesTest, AOneUpAddsALifeUpToTenThenAKunMedal) {
    CScoreKeeper& score = theWorld.m_score;
    Lives().Reset(9, 0);
    Lives().AddLife(10, 20);
    EXPECT_EQ(Lives().GetLives(), 10);
    EXPECT_EQ(score.m_kunLevel, 0);
    EXPECT_EQ(ShownDigit(), 9);
    Lives().AddLife(10, 20);
    EXPECT_EQ(Lives().GetLives(), 10);
    EXPECT_EQ(score.m_kunLevel, 1);
    EXPECT_EQ(score.m_stageStats.kun, 1);

    Lives().Reset(-1, 0);
    Lives().AddLife(10, 20);
    EXPECT_EQ(Lives().GetLives(), -1);
    // The life counter's Reset leaves the score keeper alone, so the level goes on from 1 to 2.
    EXPECT_EQ(score.m_kunLevel, 2);

    Lives().Reset(0, 0);
    Lives().AddLife(10, 20);
    EXPECT_EQ(Lives().GetLives(), 1);
}

TEST_F(LivesTest, AContinueGivesSixLivesAndCountsInTheSection) {
    const ScratchFolder folder(ScratchFolder::kOnlySearchFolder);  // the banner's "result.txt"
    Lives().Reset(6, 3);
    for (int k = 0; k < 6; ++k) Lives().OnMiss();
    EXPECT_EQ(ShownDigit(), -1);
    Lives().Continue();
    EXPECT_EQ(Lives().GetLives(), 6);
    EXPECT_EQ(Lives().GetContinuesLeft(), 2);
    EXPECT_EQ(Lives().GetContinuesUsed(), 1u);
    EXPECT_EQ(ShownDigit(), 5);
    // Lives stand at 5 after this miss, and Continue sets them to 6 instead of adding 6.
    Lives().OnMiss();
    Lives().Continue();
    EXPECT_EQ(Lives().GetLives(), 6);

    // The game-over banner of the sixth miss wrote the section of the first
    // six: this one counts the miss after the continue.
    std::string text = "before\r\n";
    Lives().WriteResultLines(false, 1, text);
    EXPECT_EQ(text,
              "before\r\n"
              "MissCount                   1\r\n"
              "Continue                    2\r\n");
    text.clear();
    // The previous call cleared the stage counts; the totals below still hold 6 + 1 = 7 misses and
    // 2 continues.
    Lives().WriteResultLines(false, 2, text);
    EXPECT_EQ(text,
              "MissCount                   0\r\n"
              "Continue                    0\r\n");
    text.clear();
    Lives().WriteResultLines(true, 2, text);
    EXPECT_EQ(text,
              "MissCount                   7\r\n"
              "Continue                    2\r\n");
}

}  // namespace
