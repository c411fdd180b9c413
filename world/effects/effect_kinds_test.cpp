// Every kind of the stage and scene families from one table: its first
// sprite, the draws of its set-up and the update on which it dies.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/wrap.h"
#include "tests/support/effect_fixture.h"
#include "tests/support/stage_effects.h"
#include "world/effects/effect_family42.h"
#include "world/effects/effect_family44.h"
#include "world/effects/effect_family46.h"
#include "world/effects/effect_family47.h"
#include "world/effects/effect_family48.h"
#include "world/effects/effect_family49.h"
#include "world/effects/effect_family4a.h"
#include "world/effects/effect_family4b.h"
#include "world/effects/effect_family4d.h"
#include "world/effects/effect_family4f.h"

namespace {

using KindsTest = EffectTest;

constexpr int kStill = 0;       // alive after 10,000 updates
constexpr int kUnchecked = -1;  // not looked at by the table

// One expected result per effect kind. The sprite fields describe the effect right after its
// set-up, before its first update, and only dies looks further ahead.
struct KindRow {
    const char* what;
    // Run later, inside the loop, because the world is rebuilt before each row. An effect created
    // while the table is being built would belong to a world that is replaced before its checks
    // run.
    std::function<CEffect*()> spawn;
    i32 slot;
    // Compared edge by edge, so right and bottom must follow the kind's own convention: a 24-pixel
    // cell set by its edges ends at 23, while the kinds given a width and height end at left +
    // width.
    RECT src;
    // The sprite's top left corner, not the effect's position. A 24-pixel cell centred on (300,
    // 200) is expected at 300 - 12 = 288 and 200 - 12 = 188.
    POINT dest;
    int visible;  // 1, 0 or kUnchecked
    // Counts every draw made while spawn runs, so draws of a helper object created there would be
    // included too.
    u64 draws;
    int dies;  // the update on which it dies, kStill or kUnchecked
};

// Takes the four edges, not a width and a height, in the order left, top, right, bottom.
RECT Rect(i32 l, i32 t, i32 r, i32 b) { return RECT{l, t, r, b}; }

// Gives each row a fresh world, spawns its effect, compares the draws and the untouched sprite,
// and last of all runs updates until the effect dies. The order matters, because an update may
// move the sprite or draw random numbers.
TEST_F(KindsTest, EveryKindsFirstSpriteDrawsAndLifetime) {
    // Builds a spawn at (300, 200). It captures by value because the row runs long after this call
    // has returned. The progress flags are set just before the spawn, so a kind that needs a flag
    // sees it from its set-up on; the default of 0 leaves the flag out, as in the rows where the
    // flag riser and the near scenery die on update 1.
    const auto at = [](TypeId kind, u32 param = 0, u32 progress = 0) {
        return [kind, param, progress] {
            theWorld.m_progress.Set(progress);
            return Add(300, 200, kind, param);
        };
    };
    // Passes the handle of a newly made parent as the parameter. The parent is created when the
    // row runs, so it lives in the same world as the effect and its handle can resolve there.
    const auto withParent = [](TypeId kind) {
        return [kind] { return Add(300, 200, kind, AddParent(0)->Handle()); };
    };
    // Passes the handle of a sprite object at (100, 120) while the effect itself is spawned at
    // (300, 200), which shows whose position a kind uses. The final boss rows expect {68, 80},
    // which is 100 - 32 and 120 - 40 for a 64 by 80 cell, so they follow the object; the spark
    // turret expects {276, 176} and stays at its own place.
    const auto ofObject = [](TypeId kind) {
        return [kind] { return Add(300, 200, kind, AddSpriteObject(100, 120)->Handle()); };
    };
    // For kinds that read two 16-bit halves from each of x, y and the parameter. With 100, 50, 16,
    // 32, 40, 30 the source becomes left 16, top 32, right 16 + 40 = 56 and bottom 32 + 30 = 62,
    // and the destination is (100, 50) as given, without centring. The row with -20 and -30 checks
    // that the halves keep their sign.
    const auto packed = [](TypeId kind, i32 destX, i32 destY, i32 left, i32 top, i32 width,
                           i32 height) {
        // The copy of all six numbers is needed, since the parameters are gone by the time the row
        // is run.
        return [=] {
            return Add(PackHalves(destX, destY), PackHalves(left, top), kind,
                       static_cast<u32>(PackHalves(width, height)));
        };
    };
    // The cell SetShipSprite gives for character 0, whose top is 48 * 0. With another character
    // the top would move down by 48 per row, so the rows that use it depend on character 0 being
    // selected.
    const RECT ship = Rect(0, 0, 47, 47);
    // Several kinds appear more than once to cover a parameter or a missing reference. The sparks
    // grow through 24, 36, 48, 72 and 108 pixels, which moves the corner from 300 - 12 = 288 to
    // 300 - 54 = 246. A kind or size without a set-up shows as slot 0, an empty source, a hidden
    // sprite and death on update 1: spark 5, 0x45000001, whose family has no case, and 0x4f00000b,
    // whose family has one.
    const std::vector<KindRow> table = {
        {"swaying piece 0", at(kEffectSwayingPiece, 0), 2, Rect(0, 0, 23, 23), {288, 188}, 1, 0, 300},
        {"swaying piece 4", at(kEffectSwayingPiece, 4), 2, Rect(0, 0, 23, 23), {288, 188}, 1, 0, 251},
        {"climbing launcher", at(kEffectClimbingLauncher), 2, Rect(0, 24, 95, 119), {252, 152}, 1, 0, 758},
        {"bursting piece 0", at(kEffectBurstingPiece, 0), 2, Rect(96, 24, 191, 119), {252, 152}, 1, 0, 145},
        {"bursting piece 1", at(kEffectBurstingPiece, 1), 2, Rect(96, 24, 191, 119), {252, 152}, 1, 0, 1},
        {"bursting piece 2", at(kEffectBurstingPiece, 2), 2, Rect(96, 24, 191, 119), {252, 152}, 1, 0, 11},
        {"bursting piece 3", at(kEffectBurstingPiece, 3), 2, Rect(96, 24, 191, 119), {252, 152}, 1, 0, 1},
        {"spark 0", at(kEffectAcceleratingSpark, 0), 2, Rect(0, 120, 23, 143), {288, 188}, 1, 0, 84},
        {"spark 1", at(kEffectAcceleratingSpark, 1), 2, Rect(24, 120, 59, 155), {282, 182}, 1, 0, 105},
        {"spark 2", at(kEffectAcceleratingSpark, 2), 2, Rect(60, 120, 107, 167), {276, 176}, 1, 0, 129},
        {"spark 3", at(kEffectAcceleratingSpark, 3), 2, Rect(108, 120, 179, 191), {264, 164}, 1, 0, 155},
        {"spark 4", at(kEffectAcceleratingSpark, 4), 2, Rect(0, 168, 107, 275), {246, 146}, 1, 0, 183},
        {"spark 5: no such size", at(kEffectAcceleratingSpark, 5), 0, Rect(0, 0, 0, 0), {0, 0}, 0, 0, 1},
        {"rising piece", at(kEffectRisingPiece), 0, ship, {276, 176}, 1, 0, 921},
        {"falling piece", at(kEffectFallingPiece), 2, Rect(336, 192, 383, 239), {276, 176}, 1, 2, kUnchecked},
        {"drifting piece", at(kEffectDriftingPiece), 2, Rect(448, 192, 479, 223), {284, 184}, 1, 0, 39},
        {"slow riser", at(kEffectSlowRiser), 2, Rect(288, 384, 479, 575), {204, 104}, 1, 0, 174},
        {"held piece 5", at(kEffectHeldPiece, 5), 2, Rect(240, 432, 287, 455), {276, 188}, 1, 0, 6},
        {"flash piece", at(kEffectFlashPiece, 96), 2, Rect(432, 96, 479, 143), {276, 176}, 1, 0, 2},
        {"beam piece", at(kEffectBeamPiece), 2, Rect(240, 504, 263, 527), {288, 188}, 1, 0, 2},
        {"flag riser", at(kEffectFlagRiser, 3, kProgFlagRise), 2, Rect(384, 192, 407, 215), {288, 188}, 1, 0, 106},
        {"flag riser without its flag", at(kEffectFlagRiser, 3), 2, Rect(384, 192, 407, 215), {288, 188}, 1, 0, 1},
        {"warp star", withParent(kEffectWarpStar), 2, Rect(24, 120, 39, 135), {-16, -16}, kUnchecked, 4, kStill},
        {"warp star 2", withParent(kEffectWarpStar2), 2, Rect(0, 120, 11, 131), {-12, -12}, kUnchecked, 4, kStill},
        {"long rider", withParent(kEffectLongRider), 2, Rect(48, 0, 287, 239), {180, 80}, 1, 0, 400},
        {"orbiter", withParent(kEffectOrbiter), 2, Rect(288, 144, 383, 239), {252, 152}, 1, 0, 400},
        {"orbiter shown", withParent(kEffectOrbiterShown), 2, Rect(288, 144, 383, 239), {252, 152}, 1, 0, 400},
        {"short rider", withParent(kEffectShortRider), 2, Rect(288, 0, 431, 143), {228, 128}, 1, 0, 170},
        {"rider without a parent", at(kEffectLongRider, 5), 2, Rect(48, 0, 287, 239), {180, 80}, 1, 0, 1},
        {"short spark",
         [] {
             // The player must be placed before the spawn and after the world is rebuilt, hence
             // inside the function. The expected corner {232, 152} puts the centre of the 48-pixel
             // cell at (256, 176), 64 left of and 64 above this player.
             theWorld.m_playerX = 320;
             theWorld.m_playerY = 240;
             return Add(4, 4, kEffectShortSpark);
         },
         2,
         Rect(384, 192, 431, 239),
         {232, 152},
         1,
         0,
         16},
        {"spark turret", ofObject(kEffectSparkTurret), 2, Rect(384, 144, 431, 191), {276, 176}, 0, 0, 600},
        {"spark turret without an object", at(kEffectSparkTurret), 2, Rect(384, 144, 431, 191), {276, 176}, 0, 0,
         40},
        {"ring star", withParent(kEffectRingStar), 2, Rect(24, 120, 39, 135), {-16, -16}, 1, 4, kStill},
        {"ring star 2", withParent(kEffectRingStar2), 2, Rect(0, 120, 11, 131), {-12, -12}, 1, 4, kStill},
        {"ring star 2 from a script", at(kEffectRingStar2, 7), 2, Rect(0, 120, 11, 131), {-12, -12}, 1, 4, 1},
        {"near scenery", at(kEffectNearScenery, 0, kProgSceneryScroll), 2, Rect(0, 60, 120, 479), {640, 60}, 1, 0,
         kStill},
        {"near scenery without its flag", at(kEffectNearScenery), 2, Rect(0, 60, 120, 479), {640, 60}, 1, 0, 1},
        {"sinking wreck", at(kEffectSinkingWreck), 2, Rect(240, 0, 431, 191), {204, 104}, 1, 0, 255},
        {"show piece 1", at(kEffectShowPiece, 1), 2, Rect(0, 96, 47, 97), {276, 176}, 0, 0, 49},
        {"show piece 0", at(kEffectShowPiece, 0), 2, Rect(0, 144, 47, 145), {276, 176}, 0, 0, 49},
        {"hide piece 1", at(kEffectHidePiece, 1), 2, Rect(0, 96, 47, 143), {276, 176}, 1, 0, 49},
        {"hide piece 0", at(kEffectHidePiece, 0), 2, Rect(0, 144, 47, 191), {276, 176}, 1, 0, 49},
        {"boss death", at(kEffectBossDeath), 2, Rect(240, 0, 479, 239), {180, 80}, 1, 0, 257},
        // Line 5 (odd, direction 1): from the right, 352 lines up.
        {"timed line part 0", [] { return Add(0, 5, kEffectTimedAccelerator); }, 2, Rect(0, 5, 271, 6), {776, -347},
         1, 0, 301},
        {"timed line part 4", [] { return Add(4, 5, kEffectTimedAccelerator); }, 0, Rect(0, 0, 0, 0), {0, 0}, 0, 0,
         1},
        {"ship blink", at(kEffectShipBlink), 3, ship, {276, 176}, 1, 0, 9},
        {"shot spark", at(kEffectShotSpark), 3, Rect(96, 448, 111, 463), {292, 192}, 1, 0, 10},
        {"tumbling debris", at(kEffectTumblingDebris), 3, Rect(96, 432, 111, 447), {292, 192}, 1, 2, 10},
        {"final boss death", ofObject(kEffectFinalBossDeath), 2, Rect(8, 16, 71, 95), {68, 80}, 1, 0, 257},
        {"final boss death without a boss", at(kEffectFinalBossDeath), 2, Rect(0, 0, 0, 0), {0, 0}, 0, 0, 257},
        {"final boss still", ofObject(kEffectFinalBossStill), 2, Rect(8, 16, 71, 95), {68, 80}, 1, 0, 257},
        {"final boss still without a boss", at(kEffectFinalBossStill), 2, Rect(0, 0, 0, 0), {0, 0}, 0, 0, 257},
        {"trial still", packed(kEffectTrialStill, 100, 50, 16, 32, 40, 30), 0, Rect(16, 32, 56, 62), {100, 50}, 1, 0,
         kStill},
        {"trial still at negative halves", packed(kEffectTrialStill, -20, -30, 16, 32, 40, 30), 0,
         Rect(16, 32, 56, 62), {-20, -30}, 1, 0, kStill},
        {"bonus banner", at(kEffectBonusBanner), 0, Rect(160, 208, 191, 239), {300, 200}, 1, 0, 159},
        {"scroll-up piece 192 high", packed(kEffectScrollUpPiece, 100, 50, 0, 32, 64, 192), 0, Rect(0, 32, 64, 224),
         {100, 50}, 1, 0, 301},
        {"scroll-up piece at top 352", packed(kEffectScrollUpPiece, 100, 50, 0, 352, 64, 30), 1,
         Rect(0, 352, 64, 382), {100, 50}, 1, 0, 80},
        // Its wait of 0x800000C0 counts down through 192 negative values, then
        // wraps to the largest positive one: 192 lines up, and there it stays.
        {"scroll-up piece 192 high at top 352", packed(kEffectScrollUpPiece, 100, 50, 0, 352, 64, 192), 1,
         Rect(0, 352, 64, 544), {100, 50}, 1, 0, kStill},
        {"scroll-up piece", packed(kEffectScrollUpPiece, 100, 50, 0, 32, 64, 30), 1, Rect(0, 32, 64, 62), {100, 50},
         1, 0, 80},
        {"blink mark", at(kEffectBlinkMark), 2, Rect(192, 96, 239, 143), {276, 176}, 1, 0, 16},
        {"ring star field centre",
         [] {
             // Written out because at() can only spawn at (300, 200). The expected destination is
             // {0, 0}, so 80 and 450 do not act as a screen position here.
             theWorld.m_progress.Set(kProgStarField);
             return Add(80, 450, kEffectRingStarField);
         },
         2,
         Rect(240, 448, 303, 511),
         {0, 0},
         1,
         0,
         kStill},
        {"tile scroll", at(kEffectTileScroll, 3), 0, Rect(0, 0, 120, 80), {240, 160}, 1, 0, kStill},
        {"spring piece", at(kEffectSpringPiece), 0, ship, {276, 176}, 1, 0, 1750},
        {"drifting twinkle 0", at(kEffectDriftingTwinkle, 0), 2, Rect(0, 120, 15, 135), {-16, -16}, 1, 3, 486},
        {"drifting twinkle 1", at(kEffectDriftingTwinkle, 1), 2, Rect(24, 120, 39, 135), {-16, -16}, 1, 3, 486},
        {"decelerating slide", at(kEffectDeceleratingSlide), 2, Rect(48, 0, 287, 239), {180, 80}, 1, 0, 486},
        {"spring slide 0", at(kEffectSpringSlide, 0), 0, ship, {276, 176}, 1, 0, 466},
        {"spring slide 2", at(kEffectSpringSlide, 2), 0, ship, {276, 176}, 1, 0, 440},
        {"wobbling slide", at(kEffectWobblingSlide), 2, Rect(288, 144, 383, 239), {252, 152}, 1, 0, 486},
        {"sinking title", at(kEffectSinkingTitle), 2, Rect(108, 192, 179, 235), {264, 164}, 1, 0, 310},
        {"stretched zoom", at(kEffectStretchedZoom), 0, ship, {276, 176}, 1, 0, 496},
        {"page scroll", at(kEffectPageScroll, 1), 5, Rect(0, 0, 0, 0), {0, 0}, 1, 0, kStill},
        {"corner slide 0", at(kEffectCornerSlide, 0), 5, Rect(0, 0, 656, 496), {300, 200}, 1, 0, 172},
        {"corner slide 1", at(kEffectCornerSlide, 1), 6, Rect(0, 0, 656, 496), {300, 200}, 1, 0, 172},
        {"corner slide 2", at(kEffectCornerSlide, 2), 5, Rect(0, 0, 656, 496), {300, 200}, 1, 0, 172},
        {"corner slide 16", at(kEffectCornerSlide, 16), 7, Rect(0, 0, 240, 240), {300, 200}, 1, 0, 172},
        {"corner slide 17", at(kEffectCornerSlide, 17), 8, Rect(0, 0, 240, 240), {300, 200}, 1, 0, 172},
        {"corner slide 18", at(kEffectCornerSlide, 18), 9, Rect(0, 0, 240, 240), {300, 200}, 1, 0, 172},
        {"ending picture", at(kEffectEndingPicture), 3, Rect(0, 0, 639, 479), {0, 0}, 1, 0, kStill},
        {"family 0x45", at(0x45000001), 0, Rect(0, 0, 0, 0), {0, 0}, 0, 0, 1},
        {"kind 0x4f00000b", at(0x4f00000b), 0, Rect(0, 0, 0, 0), {0, 0}, 0, 0, 1},
    };
    for (const KindRow& row : table) {
        // All rows share the same checks, so this name is what tells a failure which row it came
        // from.
        SCOPED_TRACE(row.what);
        MakeFreshWorld();
        // Taken after the world is rebuilt and compared as a difference, so neither earlier rows
        // nor the rebuilding itself count towards this row.
        const u64 before = theRandomDraws;
        CEffect* e = row.spawn();
        // A null effect ends the whole test here, leaving the later rows unchecked, because
        // everything below reads through the pointer. The other checks only record a failure and
        // go on.
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(theRandomDraws - before, row.draws);
        // A reference to the live sprite, not a copy, so all comparisons through it have to come
        // before the updates below.
        const Sprite& s = *e->m_sprite;
        EXPECT_EQ(s.slot, row.slot);
        EXPECT_EQ(s.src, row.src);
        EXPECT_EQ(s.destX, row.dest.x);
        EXPECT_EQ(s.destY, row.dest.y);
        if (row.visible != kUnchecked) {
            EXPECT_EQ(s.visible, row.visible);
        }
        // The limit of 10,000 is far above the longest finite lifetime in the table, 1750 updates,
        // so reaching it separates the lasting kinds from the slow ones. The expected 0 then means
        // that no death was seen.
        if (row.dies == kStill) {
            EXPECT_EQ(UpdatesUntilDeath(e, 10000), 0);
        } else if (row.dies != kUnchecked) {
            // A row marked kUnchecked reaches neither branch and is never updated. The falling
            // piece is such a row: only its first sprite and its two draws are tested.
            EXPECT_EQ(UpdatesUntilDeath(e, 10000), row.dies);
        }
    }
}

}  // namespace
