// The common effects: their set-ups, draws and lifetimes, and the effect
// list's two explosion routines.
#include "world/effects/effect_family41.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "enemies/enemy_list.h"
#include "tests/support/effect_fixture.h"
#include "world/effects/effect_list.h"
#include "world/objects/object_handles.h"

namespace {

using FamilyTest = EffectTest;

// Right and bottom are the last pixels included, as in the sprites' sources, so a 32-pixel cell
// that starts at 288 ends at 319.
RECT Rect(i32 l, i32 t, i32 r, i32 b) { return RECT{l, t, r, b}; }

// A still enemy with a sprite, for the kinds that follow or copy an object.
CEnemy* AddEnemy(i32 x, i32 y) {
    // The size and sprite are filled in by hand because the falling wreck copies them from this
    // object. Size 16, slot 2 and the source corner 31, 31 all come back in the wreck's expected
    // values.
    CEnemy* e = theWorld.m_enemyList.Add(MakeSpawnRecord(x, y, 0x2f000001));
    e->m_size = 16;
    e->m_sprite->slot = 2;
    e->m_sprite->src = RECT{0, 0, 31, 31};
    // The wreck starts from this destination, so both coordinates must be set. After 13 updates it
    // has gone 91 pixels left and 182 down, which takes (300, 300) to the (209, 482) of the table.
    e->m_sprite->destX = x;
    e->m_sprite->destY = y;
    return e;
}

// Each kind from (100, 200), character 0: the update on which it dies and
// its sprite's source and destination after that update.
struct Lifetime {
    const char* what;
    // A function rather than an effect, because the world is renewed before each row and the
    // effect must be added to the new one.
    std::function<CEffect*()> spawn;
    // Counted in updates, with the one that kills the effect included.
    int dies;
    RECT src;
    POINT dest;
};

TEST_F(FamilyTest, EachKindDiesOnItsUpdateWithItsLastSourceAndDestination) {
    // Static, so that the lambdas without captures can use it. The unit is a quarter pixel an
    // update: 20 updates of (4, -8) move the sprite 20 right and 40 up, from (84, 184) to (104,
    // 144), so the update that ends the debris still moves it.
    static const POINT kDebrisVelocity{4, -8};
    // Six updates of (8, 4) quarter pixels are 12 right and 6 down, from (92, 192) to (104, 198).
    static const POINT kRingVelocity{8, 4};
    static const StillPiece kPiece{RECT{10, 20, 41, 51}, POINT{300, 310}, 4};
    // Both values are captured by copy, since the returned function runs long after this call is
    // over.
    const auto plain = [](TypeId kind, u32 param = 0) {
        return [kind, param] { return EffectTest::Add(100, 200, kind, param); };
    };
    // The laser trail rows follow from five updates a cell, up to cell 4, and death on the next
    // update: from cell 2 there are three cells, so 3 x 5 + 1 = 16. The rows that die on update 1
    // with an empty sprite are kinds without a set-up, or params their set-up refuses.
    const std::vector<Lifetime> table = {
        // The first draw from seed 0 picks the explosion's middle row (k = 1).
        {"explosion", plain(kEffectExplosion), 16, Rect(192, 240, 239, 287), {76, 176}},
        {"debris",
         [] { return AddWith(100, 200, kEffectDebris, &kDebrisVelocity); },
         20,
         Rect(288, 0, 319, 31),
         {104, 144}},
        {"lock flash",
         [] { return Add(4, 4, kEffectLockFlash, AddEnemy(300, 100)->Handle()); },
         16,
         Rect(192, 144, 239, 191),
         {268, 68}},
        {"laser trail 0", plain(kEffectLaserTrail, 0), 26, Rect(128, 128, 159, 159), {84, 184}},
        {"laser trail 2", plain(kEffectLaserTrail, 2), 16, Rect(128, 128, 159, 159), {84, 184}},
        {"laser trail 3", plain(kEffectLaserTrail, 3), 11, Rect(128, 128, 159, 159), {84, 184}},
        {"cancel spark", plain(kEffectCancelSpark), 6, Rect(288, 64, 319, 95), {84, 184}},
        {"score glyph 23", plain(kEffectScoreGlyph, 23), 83, Rect(72, 467, 95, 468), {88, 199}},
        {"replay still",
         [] {
             // A still piece is placed by its own destination and not by a spawn position, hence
             // (300, 310) in this row.
             return theWorld.m_effectList.Add(MakeStillPieceRecord(kEffectReplayStill, &kPiece));
         },
         4,
         Rect(10, 20, 41, 51),
         {300, 310}},
        {"replay still reload",
         [] {
             return theWorld.m_effectList.Add(
                 MakeStillPieceRecord(kEffectReplayStillReload, &kPiece));
         },
         4,
         Rect(10, 20, 41, 51),
         {300, 310}},
        {"small spark", plain(kEffectSmallSpark), 7, Rect(240, 208, 255, 223), {92, 192}},
        {"small flash", plain(kEffectSmallFlash), 6, Rect(64, 448, 79, 463), {92, 192}},
        {"ring",
         [] { return AddWith(100, 200, kEffectRing, &kRingVelocity); },
         6,
         Rect(256, 192, 271, 207),
         {104, 198}},
        {"ring without a pair", plain(kEffectRing), 6, Rect(256, 192, 271, 207), {92, 192}},
        // Falls 1, 3, 6... pixels left and twice that down: below the field at update 13.
        {"falling wreck",
         [] { return Add(256, 0, kEffectFallingWreck, AddEnemy(300, 300)->Handle()); },
         13,
         Rect(0, 0, 31, 31),
         {209, 482}},
        {"shot trail 15", plain(kEffectShotTrail15), 5, Rect(304, 208, 319, 223), {92, 192}},
        {"shot trail 16", plain(kEffectShotTrail16), 5, Rect(304, 224, 319, 239), {92, 192}},
        {"shot trail 17", plain(kEffectShotTrail17), 11, Rect(216, 504, 239, 527), {88, 188}},
        {"shot trail 18", plain(kEffectShotTrail18), 17, Rect(304, 240, 319, 255), {92, 192}},
        {"shot trail 19 of 0x120a112f",
         plain(kEffectShotTrail19, 0x120a112f),
         7,
         Rect(240, 192, 255, 207),
         {92, 192}},
        {"shot trail 19 of 0x120e112d",
         plain(kEffectShotTrail19, 0x120e112d),
         5,
         Rect(304, 208, 319, 223),
         {92, 192}},
        {"shot trail 19 of 0x120c112e",
         plain(kEffectShotTrail19, 0x120c112e),
         5,
         Rect(304, 224, 319, 239),
         {92, 192}},
        {"shot trail 19 of another shot",
         plain(kEffectShotTrail19, 0x12011101),
         5,
         Rect(208, 192, 223, 207),
         {92, 192}},
        {"kind 0x41000002", plain(0x41000002), 1, Rect(0, 0, 0, 0), {0, 0}},
        {"kind 0x4100000a", plain(0x4100000a), 1, Rect(0, 0, 0, 0), {0, 0}},
        {"kind 0x4100001a", plain(0x4100001a), 1, Rect(0, 0, 0, 0), {0, 0}},
        {"family 0x43", plain(0x43000001), 1, Rect(0, 0, 0, 0), {0, 0}},
        {"trail cell 4", plain(kEffectLaserTrail, 4), 1, Rect(0, 0, 0, 0), {0, 0}},
        {"lost-ship quarter 4", plain(kEffectLostShipPiece, 4), 1, Rect(0, 0, 0, 0), {0, 0}},
        {"falling wreck of nothing", plain(kEffectFallingWreck, 7), 1, Rect(0, 0, 0, 0), {0, 0}},
    };
    for (const Lifetime& row : table) {
        SCOPED_TRACE(row.what);
        // This must come before the spawn. The explosion row counts on the first draw from the
        // seed, which the effects of earlier rows would otherwise have used up.
        MakeFreshWorld();
        CEffect* e = row.spawn();
        EXPECT_EQ(UpdatesUntilDeath(e), row.dies);
        // The sprite is read after the death on purpose: it keeps its last source and destination
        // and is merely hidden.
        EXPECT_EQ(e->m_sprite->src, row.src);
        EXPECT_EQ(e->m_sprite->destX, row.dest.x);
        EXPECT_EQ(e->m_sprite->destY, row.dest.y);
        EXPECT_EQ(e->m_sprite->visible, 0);
    }
}

// The effects share one sequence of random numbers, so a draw too many or too few in a set-up
// would shift all the numbers drawn after it.
TEST_F(FamilyTest, EachSetUpDrawsItsNumbersAndNoMore) {
    const CEnemy* enemy = AddEnemy(300, 100);
    const struct {
        const char* what;
        TypeId kind;
        u32 param;
        u32 character;
        // The fourth character (3) costs a laser two more draws and a trail one more. A trail cell
        // out of range draws nothing even for that character, so the param has to be refused
        // before the draw.
        u64 draws;
    } table[] = {
        {"explosion", kEffectExplosion, 0, 0, 1},
        {"lock-on laser", kEffectLockOnLaser, enemy->Handle(), 0, 2},
        {"lock-on laser of the fourth character", kEffectLockOnLaser, enemy->Handle(), 3, 4},
        {"lost-ship piece", kEffectLostShipPiece, 2, 0, 1},
        {"laser trail", kEffectLaserTrail, 1, 0, 0},
        {"laser trail of the fourth character", kEffectLaserTrail, 1, 3, 1},
        {"debris", kEffectDebris, 0, 0, 0},
        {"ring", kEffectRing, 0, 3, 0},
        {"score glyph", kEffectScoreGlyph, 5, 0, 0},
        {"cancel spark", kEffectCancelSpark, 0, 0, 0},
        {"trail cell out of range", kEffectLaserTrail, 9, 3, 0},
        {"quarter out of range", kEffectLostShipPiece, 4, 0, 0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        // The character has to be set before the Add, because the set-up reads it to decide how
        // much to draw.
        SetCharacter(row.character);
        // The world is kept from row to row so that the enemy's handle stays good. The count
        // therefore runs on, and the difference is what is tested.
        const u64 before = theRandomDraws;
        Add(50, 60, row.kind, row.param);
        EXPECT_EQ(theRandomDraws - before, row.draws);
    }
}

TEST_F(FamilyTest, AFourthCharacterTrailTakesARandomRowAndOthersTheirOwn) {
    // The cell gives the column and the character the row: cell 2 starts at 64, and characters 0
    // to 2 at 128, 160 and 192.
    for (u32 c = 0; c < 3; ++c) {
        SetCharacter(c);
        EXPECT_EQ(Add(100, 100, kEffectLaserTrail, 2)->m_sprite->src,
                  Rect(64, 32 * (c + 4), 95, 32 * (c + 4) + 31));
    }
    SetCharacter(3);
    // The peek leaves the sequence where it was, so the Add below draws this same number. The rows
    // are 4 to 6, those of the other three characters; a draw of 5 gives row 6.
    const i32 row = 4 + PeekDraws(1)[0] % 3;
    EXPECT_EQ(Add(100, 100, kEffectLaserTrail, 2)->m_sprite->src,
              Rect(64, 32 * row, 95, 32 * row + 31));
}

TEST_F(FamilyTest, BlinkingTrailPiecesShowOnEverySecondUpdateOnly) {
    for (const bool blink : {false, true}) {
        SCOPED_TRACE(blink ? "blinking" : "steady");
        MakeFreshWorld();
        // Set after the world is renewed, since the option is part of it, and before the piece is
        // added.
        if (blink) theWorld.m_options.Set(kOptBlink);
        CEffect* e = Add(100, 100, kEffectLaserTrail, 3);
        std::string shown;
        while (e->m_alive != 0) {
            theWorld.m_effectList.Update();
            // The update that kills the piece is left out, so eleven updates give ten digits.
            if (e->m_alive != 0) shown += e->m_sprite->visible != 0 ? '1' : '0';
        }
        // Two cells of five updates each; the piece dies on the eleventh.
        EXPECT_EQ(shown, blink ? "1010101010" : "1111111111");
    }
}

TEST_F(FamilyTest, StillPiecesCopyTheirPictureAtOnceAndTheFirstKindStaysUntilTheListIsCleared) {
    StillPiece piece{RECT{1, 2, 3, 4}, POINT{5, 6}, 13};
    CEffect* still = theWorld.m_effectList.Add(MakeStillPieceRecord(kEffectStillPiece, &piece));
    piece = StillPiece{};  // the caller's record need not outlive the Add
    // No update has run yet: the set-up alone fills in the sprite and shows it.
    EXPECT_EQ(still->m_sprite->slot, 13);
    EXPECT_EQ(still->m_sprite->src, Rect(1, 2, 3, 4));
    EXPECT_EQ(still->m_sprite->destX, 5);
    EXPECT_EQ(still->m_sprite->destY, 6);
    EXPECT_EQ(still->m_sprite->visible, 1);
    // A result of 0 means that the effect was still alive when the limit of updates ran out.
    EXPECT_EQ(UpdatesUntilDeath(still, 5000), 0);
    theWorld.m_effectList.Clear();
    EXPECT_EQ(theWorld.m_effectList.Count(), 0);
}

TEST_F(FamilyTest, AStillPieceOfAnUnknownSlotOrWithoutAPieceStaysHidden) {
    // Slots just past both ends: 13 is still accepted in the test above, while 14 and -1 are not.
    const StillPiece pieces[] = {{RECT{1, 2, 3, 4}, POINT{5, 6}, 14},
                                 {RECT{1, 2, 3, 4}, POINT{5, 6}, -1}};
    for (const StillPiece& piece : pieces) {
        CEffect* e = theWorld.m_effectList.Add(MakeStillPieceRecord(kEffectReplayStill, &piece));
        EXPECT_EQ(e->m_sprite->visible, 0);
        // A refused slot hides the picture but does not shorten the life, which stays at the four
        // updates of this kind.
        EXPECT_EQ(UpdatesUntilDeath(e), 4);
    }
    // A plain number where the piece should be: nothing to show.
    CEffect* e = Add(0, 0, kEffectStillPiece, 3);
    EXPECT_EQ(e->m_sprite->visible, 0);
    EXPECT_EQ(UpdatesUntilDeath(e, 100), 0);
}

TEST_F(FamilyTest, DebrisWithoutAPairStandsStill) {
    // The set-up must tell a record with a pair from one with a plain number. Taking 1234 for an
    // address would read memory that is no POINT.
    CEffect* e = Add(100, 200, kEffectDebris, 1234);  // a number, not a pair
    for (int n = 0; n < 5; ++n) theWorld.m_effectList.Update();
    EXPECT_EQ(e->m_x, 100);
    EXPECT_EQ(e->m_y, 200);
    EXPECT_EQ(e->m_sprite->src.left, 192);  // the first cell shows three updates, the second four
}

TEST_F(FamilyTest, TheScorePopupOpensFromItsMiddleHoldsAndClosesAgain) {
    CEffect* e = Add(100, 200, kEffectScoreGlyph, 7);
    const auto lines = [&] { return e->m_sprite->src.bottom - e->m_sprite->src.top + 1; };
    // Before the first update the two middle lines are already there. Eleven updates then add 22
    // more, half above and half below, which makes the 24 lines of the whole glyph.
    EXPECT_EQ(lines(), 2);
    for (int t = 1; t <= 11; ++t) theWorld.m_effectList.Update();
    EXPECT_EQ(e->m_sprite->src, Rect(168, 360, 191, 383));  // the whole 24-line glyph
    // The top has gone up with the opening and now stands at 200 - 12, so the glyph is centred on
    // its spawn point.
    EXPECT_EQ(e->m_sprite->destY, 188);
    for (int t = 12; t <= 71; ++t) theWorld.m_effectList.Update();
    EXPECT_EQ(lines(), 24);
    // The closing mirrors the opening: eleven updates take 22 lines away again. The popup lives
    // through update 82 with two lines left and dies on the 83rd, as in the table of lifetimes.
    for (int t = 72; t <= 82; ++t) theWorld.m_effectList.Update();
    EXPECT_EQ(lines(), 2);
    EXPECT_EQ(e->m_sprite->destY, 199);
    EXPECT_EQ(e->m_alive, 1);
    theWorld.m_effectList.Update();
    EXPECT_EQ(e->m_alive, 0);
}

TEST_F(FamilyTest, LostShipPiecesReturnToTheShipOrBurstWhenNoLifeIsLeft) {
    // Zero alone means that no life is left. A count of -1 takes the same way back to the ship as
    // 2 does.
    for (const i32 lives : {2, -1, 0}) {
        SCOPED_TRACE(lives);
        MakeFreshWorld();
        SetCharacter(2);
        theWorld.m_lives.Reset(lives, 0);
        // The way back ends at the player's position, set away from the spawn point so that the
        // pieces have a distance to cover.
        theWorld.m_playerX = 320;
        theWorld.m_playerY = 400;
        std::vector<CEffect*> pieces;
        for (u32 q = 0; q < 4; ++q) pieces.push_back(Add(100, 200, kEffectLostShipPiece, q));
        // Quarter 3 is the lower right one, 24 pixels right and 24 down in the ship's picture,
        // which gives the top 24 + 96 = 120.
        EXPECT_EQ(pieces[3]->m_sprite->src, Rect(24, 120, 47, 143));  // quarter 3, moved down 96
        EXPECT_EQ(pieces[3]->m_sprite->destX, 100);
        EXPECT_EQ(pieces[3]->m_sprite->destY, 200);

        for (int t = 1; t < 8; ++t) theWorld.m_effectList.Update();
        EXPECT_TRUE(EffectsOf(kEffectDebris).empty());
        theWorld.m_effectList.Update();
        // A still piece of debris every eighth update of the spiral.
        EXPECT_EQ(EffectsOf(kEffectDebris).size(), 4u);
        for (int t = 9; t < 60; ++t) theWorld.m_effectList.Update();
        const size_t debrisBefore = EffectsOf(kEffectDebris).size();
        const u64 before = theRandomDraws;
        theWorld.m_effectList.Update();  // t = 60
        if (lives == 0) {
            // Four quarters throw five pieces of debris each, with two draws for a velocity: 4 x 5
            // x 2 = 40. Since 60 is not a multiple of eight, the spiral adds no debris of its own
            // to the 20 counted below.
            EXPECT_EQ(theRandomDraws - before, 40u);
            for (const CEffect* p : pieces) EXPECT_EQ(p->m_alive, 0);
            EXPECT_EQ(EffectsOf(kEffectDebris).size(), debrisBefore + 20u);
            continue;
        }
        EXPECT_EQ(theRandomDraws - before, 0u);
        for (int t = 61; t < 120; ++t) theWorld.m_effectList.Update();
        for (u32 q = 0; q < 4; ++q) {
            // At t = 119 every quarter sits on the ship, in its place in the picture.
            EXPECT_EQ(pieces[q]->m_x, 320);
            EXPECT_EQ(pieces[q]->m_y, 400);
            // Bit 0 of the quarter is its column and bit 1 its row, from a corner 24 pixels up and
            // left of the ship. Quarter 0 lands on (296, 376) and quarter 3 on (320, 400).
            EXPECT_EQ(pieces[q]->m_sprite->destX, 296 + (q & 1) * 24);
            EXPECT_EQ(pieces[q]->m_sprite->destY, 376 + (q >> 1) * 24);
            EXPECT_EQ(pieces[q]->m_alive, 1);
        }
        theWorld.m_effectList.Update();
        for (const CEffect* p : pieces) EXPECT_EQ(p->m_alive, 0);
    }
}

TEST_F(FamilyTest, TheBurstOfALostShipDrawsEachDebrisVelocityXFirst) {
    theWorld.m_lives.Reset(0, 0);
    CEffect* piece = Add(100, 200, kEffectLostShipPiece, 0);
    for (int t = 1; t < 60; ++t) theWorld.m_effectList.Update();
    // Peeked only after update 59, so that these ten numbers are the ones the burst draws next, in
    // five pairs.
    const std::vector<i32> draws = PeekDraws(10);
    // Debris of the spiral is still in the list. The burst's pieces come after it, so they are
    // found from this index on.
    const size_t first = EffectsOf(kEffectDebris).size();
    theWorld.m_effectList.Update();
    const std::vector<const CGameObject*> debris = EffectsOf(kEffectDebris);
    ASSERT_EQ(debris.size(), first + 5);
    for (size_t n = 0; n < 5; ++n) {
        const CGameObject* d = debris[first + n];
        // The mask keeps 0 to 31, so a speed runs from -15 to 16 quarter pixels an update: a draw
        // of 31 gives 16, or four pixels.
        EXPECT_EQ(d->m_work[0], (draws[2 * n] & 31) - 15);
        EXPECT_EQ(d->m_work[1], (draws[2 * n + 1] & 31) - 15);
        // Placed at the quarter's offset, and moved once by the same walk.
        EXPECT_EQ(d->m_work[2] - d->m_work[0], 4 * (piece->m_x - 12));
        // Words 2 and 3 hold the position in quarter pixels, hence the factor 4, and taking off
        // the velocity undoes the first move. A piece started at 88 with speed 4 stands at 352 + 4
        // = 356, and 356 - 4 is 4 x 88 again.
        EXPECT_EQ(d->m_work[3] - d->m_work[1], 4 * (piece->m_y - 12));
    }
}

TEST_F(FamilyTest, AFallingWreckExplodesAsItFallsAndSoundsAsItsModeSays) {
    for (const i32 mode : {kWreckSilent, kWreckExplosionSounds, kWreckLastSound}) {
        SCOPED_TRACE(mode);
        MakeFreshWorld();
        theCallTrace = &trace;
        // The trace outlives the world, so the sounds of the mode before have to be removed.
        trace.clear();
        CEnemy* enemy = AddEnemy(300, 300);
        // An acceleration of 256 is one whole pixel, as the distance is kept in 1/256 pixel. The
        // second argument is the sound mode and no position.
        CEffect* wreck = Add(256, mode, kEffectFallingWreck, enemy->Handle());
        EXPECT_EQ(wreck->m_size, 16);
        EXPECT_EQ(wreck->m_sprite->slot, 2);
        EXPECT_EQ(UpdatesUntilDeath(wreck), 13);
        std::vector<std::string> expected;
        // Update 8 of the step: the explosion sound at the wreck's x + size.
        if (mode != kWreckSilent)
            expected.push_back("sound 4 " + std::to_string((300 - 36 + 16 - 320) * 16));
        // This mode plays the explosion sound as well and adds a centred one at the end, so it
        // comes second.
        if (mode == kWreckLastSound) expected.push_back("sound 11 0");
        EXPECT_EQ(Sounds(), expected);
        // Debris on the seven odd updates, explosions on updates 4 and 12.
        EXPECT_EQ(EffectsOf(kEffectDebris).size(), 7u);
        // Both counts include effects added early in the fall, which are still alive at update 13:
        // debris lasts 20 updates and an explosion 16.
        EXPECT_EQ(EffectsOf(kEffectExplosion).size(), 2u);
    }
}

TEST_F(FamilyTest, AnExplosionStepDrawsAndAddsByItsFrame) {
    const struct {
        // Odd frames add debris, frames 4 and 12 an explosion, and 8 and 24 play the sound. Frame
        // 16 does nothing although it is a multiple of eight.
        i32 frame;
        // A radius of zero or less stops the whole step, its sound included. It must be caught
        // before the draws, which are taken modulo twice the radius.
        i32 radius;
        u64 draws;  // the step's own and those of the effects it adds
        size_t debris;
        size_t explosions;
        bool sound;
    } table[] = {
        {1, 10, 4, 1, 0, false},  {3, 10, 4, 1, 0, false},  {4, 10, 2 + 1, 0, 1, false},
        {8, 10, 0, 0, 0, true},   {12, 10, 3, 0, 1, false}, {24, 10, 0, 0, 0, true},
        {16, 10, 0, 0, 0, false}, {2, 10, 0, 0, 0, false},  {1, 0, 0, 0, 0, false},
        {4, -3, 0, 0, 0, false},  {8, 0, 0, 0, 0, false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << "frame " << row.frame << " radius " << row.radius);
        MakeFreshWorld();
        theCallTrace = &trace;
        trace.clear();
        const u64 before = theRandomDraws;
        theWorld.m_effectList.SpawnExplosionStep(330, 240, row.frame, row.radius, true);
        EXPECT_EQ(theRandomDraws - before, row.draws);
        EXPECT_EQ(EffectsOf(kEffectDebris).size(), row.debris);
        EXPECT_EQ(EffectsOf(kEffectExplosion).size(), row.explosions);
        // The pan is (330 - 320) x 16 = 160.
        EXPECT_EQ(Sounds(),
                  row.sound ? std::vector<std::string>{"sound 4 160"} : std::vector<std::string>{});
    }
}

TEST_F(FamilyTest, AnExplosionStepPlacesItsDebrisAndExplosionFromItsDraws) {
    const i32 r = 10;
    std::vector<i32> d = PeekDraws(4);
    // Each draw becomes an offset from -10 to 9: a draw of 25 leaves 5 and gives -5.
    for (i32& v : d) v = v % (2 * r) - r;
    theWorld.m_effectList.SpawnExplosionStep(330, 240, 1, r, false);
    const CGameObject* debris = EffectsOf(kEffectDebris).at(0);
    EXPECT_EQ(debris->m_x, 330 + d[0]);
    EXPECT_EQ(debris->m_y, 240 + d[1]);
    // The place offset goes into the velocity too, so debris tends to fly away from the centre.
    // The sum is divided by four with rounding: offsets 5 and 4 give (9 + 2) >> 2 = 2.
    EXPECT_EQ(debris->m_work[0], (d[0] + d[2] + 2) >> 2);
    EXPECT_EQ(debris->m_work[1], (d[1] + d[3] + 2) >> 2);

    // The debris step has used up its four draws, so the next numbers must be peeked afresh.
    const std::vector<i32> e = PeekDraws(2);
    theWorld.m_effectList.SpawnExplosionStep(330, 240, 4, r, false);
    const CGameObject* explosion = EffectsOf(kEffectExplosion).at(0);
    // The first draw places it in y, the second in x.
    EXPECT_EQ(explosion->m_x, 330 + e[1] % 20 - r);
    EXPECT_EQ(explosion->m_y, 240 + e[0] % 20 - r);
}

TEST_F(FamilyTest, AnExplosionBurstAddsOneExplosionPerEightOfItsSize) {
    const struct {
        // The division drops the rest, so 23 gives two explosions and 7 none. A negative size
        // gives none either.
        i32 size;
        size_t explosions;
    } table[] = {{240, 30}, {7, 0}, {8, 1}, {23, 2}, {0, 0}, {-16, 0}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.size);
        MakeFreshWorld();
        theCallTrace = &trace;
        trace.clear();
        const u64 before = theRandomDraws;
        theWorld.m_effectList.SpawnExplosionBurst(100, 100, row.size, true);
        // Two draws of the burst and one of each explosion's row.
        EXPECT_EQ(theRandomDraws - before, 3 * row.explosions);
        EXPECT_EQ(EffectsOf(kEffectExplosion).size(), row.explosions);
        // The sound is played once however many explosions there are, even for none. Its pan is
        // (100 - 320) x 16 = -3520.
        EXPECT_EQ(Sounds(), std::vector<std::string>{"sound 11 -3520"});
    }
    MakeFreshWorld();
    theCallTrace = &trace;
    trace.clear();
    const std::vector<i32> draws = PeekDraws(3);
    theWorld.m_effectList.SpawnExplosionBurst(100, 100, 8, false);
    EXPECT_TRUE(Sounds().empty());
    const CGameObject* explosion = EffectsOf(kEffectExplosion).at(0);
    // The spread is twice the size, so size 8 places the explosion from 8 pixels left of the
    // centre to 7 right of it.
    EXPECT_EQ(explosion->m_x, 100 + draws[1] % 16 - 8);
    EXPECT_EQ(explosion->m_y, 100 + draws[0] % 16 - 8);
    // The third draw is the explosion's own, taken in its set-up after the burst has drawn the
    // place. It picks one of three rows 48 lines apart, with tops at 192, 240 and 288.
    EXPECT_EQ(explosion->m_sprite->src.top, 192 + 48 * (draws[2] % 3));
}

}  // namespace
