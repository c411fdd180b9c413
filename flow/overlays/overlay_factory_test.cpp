// The overlay task's factory: what each kind starts with, and kinds without
// a case ending at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/game_world.h"
#include "engine/platform/sprite_list.h"
#include "flow/overlays/overlay_family51.h"
#include "flow/overlays/overlay_list.h"
#include "flow/overlays/overlay_tasks.h"
#include "tests/support/task_fixture.h"
#include "world/effects/effect_family48.h"
#include "world/effects/effect_family49.h"

namespace {

using OverlayFactoryTest = TaskTest;

// One row of the table: the first four values after the name go into the spawn record, and the
// rest is what the new task must hold before its first update.
struct Start {
    const char* name;
    i32 x, y;
    TypeId kind;
    u32 param;
    std::vector<i32> work;  // the first words; the rest are 0
    i32 slot;
    RECT src;
    i32 destX, destY;
    u8 visible;
};

// The hidden sprite of tasks that fill or drive others.
constexpr RECT kCarrier{0, 0, 1, 1};

// Builds each kind alone and checks its six work words, its update function and its sprite. The
// row name is printed with each failed check, since the loop shares one set of lines for all rows.
TEST_F(OverlayFactoryTest, EachKindStartsWithItsWordsAndSprite) {
    // Several sprites are centred on the spawn point. The still picture is 180 by 200, so 100, 200
    // becomes 10, 100; the slide is 384 by 64, so 300, 240 becomes 108, 208. Other kinds ignore
    // the point: the name entry is spawned at 50, 60 and still expects 92, 228.
    const Start table[] = {
        {"letter 0",
         0,
         0,
         kOverlayBannerLetter,
         0,
         {0, 0, 0, 0, 16},
         13,
         {0, 0, 63, 63},
         -64,
         208,
         1},
        {"letter 2",
         0,
         0,
         kOverlayBannerLetter,
         2,
         {2, 128, 0, 0, 16},
         13,
         {128, 0, 191, 63},
         -64,
         208,
         1},
        {"letter 3, the gap",
         0,
         0,
         kOverlayBannerLetter,
         3,
         {3, 192, 0, 0, 16},
         13,
         {192, 0, 255, 63},
         -64,
         208,
         0},
        {"letter 4",
         0,
         0,
         kOverlayBannerLetter,
         4,
         {4, 192, 0, 0, 16},
         13,
         {192, 0, 255, 63},
         -64,
         208,
         1},
        {"letter 5",
         0,
         0,
         kOverlayBannerLetter,
         5,
         {5, 256, 0, 0, 16},
         13,
         {256, 0, 319, 63},
         -64,
         208,
         1},
        {"slide", 300, 240, kOverlayBannerSlide, 0, {}, 13, {0, 0, 383, 63}, 108, 208, 1},
        {"sweep", 0, 0, kOverlayBannerSweep, 0, {-15, 16}, 13, {0, 0, 0, 63}, 128, 208, 1},
        {"reveal line 5", 0, 5, kOverlayRevealLine, 0, {128}, 13, {0, 5, 383, 6}, 128, 213, 1},
        {"wipe right", 8, 100, kOverlayColorWipe, 7, {-100, 8, 100, 7}, 0, kCarrier, 0, 0, 0},
        {"wipe left", -8, 100, kOverlayColorWipe, 7, {640, -8, 100, 7}, 0, kCarrier, 0, 0, 0},
        {"wipe still", 0, 100, kOverlayColorWipe, 7, {640, 0, 100, 7}, 0, kCarrier, 0, 0, 0},
        {"unfold", 0, 0, kOverlayBannerUnfold, 0, {0}, 13, {0, 0, 0, 63}, 320, 208, 1},
        {"curtain", 0, 0, kOverlayCurtainFall, 0, {0}, 0, kCarrier, 0, 0, 0},
        {"horizon", 0, 0, kOverlayHorizonBands, 0, {500, 0}, 0, kCarrier, 0, 0, 0},
        {"camera", 0, 0, kOverlayWarpCamera, 0, {0, 0, 32, 0, 24}, 0, kCarrier, 0, 0, 0},
        {"odd line",
         0,
         0,
         kOverlayInterlacedLine,
         5,
         {-10, 480, 5},
         13,
         {0, 5, 319, 6},
         636,
         213,
         1},
        {"even line",
         0,
         0,
         kOverlayInterlacedLine,
         4,
         {-8, -480, 4},
         13,
         {0, 4, 319, 5},
         -317,
         212,
         1},
        {"all lines",
         0,
         0,
         kOverlayInterlacedLine,
         0xFFFFFFFFu,
         {2, 480, -1},
         13,
         {0, -1, 319, 0},
         0,
         0,
         0},
        {"scenery column", 0, 0, kOverlaySceneryColumn, 0, {}, 2, {120, 0, 239, 479}, 760, 0, 1},
        {"scenery hold", 0, 0, kOverlaySceneryHold, 0, {}, 0, kCarrier, 0, 0, 0},
        {"sparks", 100, 200, 0x5a000003, 0, {0}, 3, {96, 432, 111, 447}, 92, 192, 1},
        {"still picture", 100, 200, kOverlayStillPicture, 0, {-1}, 2, {0, 0, 179, 199}, 10, 100, 1},
        {"tally",
         0,
         0,
         kOverlayStageTally,
         3,
         {0, 0, 0, 0, 0, 3},
         13,
         {0, 0, 287, 263},
         176,
         108,
         1},
        {"tally, no stage", 0, 0, kOverlayStageTally, 0, {}, 13, {0, 0, 287, 263}, 176, 108, 0},
        {"game over", 0, 0, kOverlayEndBanner, 0, {0, 0}, 13, {0, 0, 255, 63}, 192, 208, 0},
        {"cleared", 0, 0, kOverlayEndBanner, 1, {0, 1}, 13, {0, 160, 255, 223}, 192, 208, 0},
        {"name entry", 50, 60, kOverlayNameEntry, 0, {0, 0}, 0, {192, 384, 239, 431}, 92, 228, 1},
        {"name label", 140, 192, kOverlayNameLabel, 0, {-1}, 13, {0, 48, 95, 71}, 140, 192, 1},
        {"letter table",
         104,
         240,
         kOverlayLetterTable,
         0,
         {-1},
         13,
         {0, 72, 431, 191},
         104,
         240,
         1},
        {"marker", 100, 200, kOverlayWarning, 0, {0, 0}, 0, {192, 48, 192, 95}, 76, 176, 1},
        {"marker 1", 100, 200, kOverlayWarning, 1, {1, 0}, 0, {192, 0, 192, 47}, 76, 176, 1},
        {"marker, silent",
         100,
         200,
         kOverlayWarning,
         0xFFFFFFFFu,
         {0, 0},
         0,
         {192, 48, 192, 95},
         76,
         176,
         1},
    };
    for (const Start& row : table) {
        // Set-up changes shared state such as the holds, slot 13 and the end count, so each row
        // gets its own world. The draw counter is read after this call, which keeps the reset out
        // of the comparison.
        MakeFreshWorld();
        const u64 draws = theRandomDraws;
        const COverlayTask* t =
            theWorld.m_overlayList.Add(MakeSpawnRecord(row.x, row.y, row.kind, row.param));
        std::vector<i32> work(6, 0);
        // The listed words overwrite the front of six zeros: {-15, 16} expects -15, 16, 0, 0, 0,
        // 0. A row may list six words at most, because the copy does not check the length of its
        // target.
        std::copy(row.work.begin(), row.work.end(), work.begin());
        EXPECT_EQ(std::vector<i32>(t->m_work, t->m_work + 6), work) << row.name;
        // EndAtOnce is what a task runs when no set-up has given it an update, so this check fails
        // for a kind whose case is missing.
        EXPECT_NE(t->m_update, &CGameObject::EndAtOnce) << row.name;
        EXPECT_EQ(t->m_sprite->slot, row.slot) << row.name;
        EXPECT_EQ(t->m_sprite->src, row.src) << row.name;
        EXPECT_EQ(t->m_sprite->destX, row.destX) << row.name;
        EXPECT_EQ(t->m_sprite->destY, row.destY) << row.name;
        EXPECT_EQ(t->m_sprite->visible, row.visible) << row.name;
        // These two kinds add effects while they are being set up, and those may take random
        // numbers. The column's draws are counted in ConstructorsAddTheirObjects.
        if (row.kind != kOverlayWarpCamera && row.kind != kOverlaySceneryColumn) {
            EXPECT_EQ(theRandomDraws, draws) << row.name;
        }
    }
}

// Compares the random fields with numbers peeked beforehand, so a change in the number or order of
// draws during set-up fails here.
TEST_F(OverlayFactoryTest, KindsThatDrawTakeTheirNumbersInOrder) {
    const CGameObject* parent = AddTask(0x6f000001);
    const u32 handle = parent->Handle();
    // The peek must come right before the Add it belongs to; a draw in between would shift the
    // numbers the task receives.
    std::vector<i32> d = PeekDraws(1);
    const COverlayTask* rider =
        theWorld.m_overlayList.Add(MakeSpawnRecord(630, 518, kOverlayBannerPiece, handle));
    EXPECT_EQ(rider->m_work[0], static_cast<i32>(handle));
    // The remainder is moved to lie around zero: a draw of 37 leaves 5 and gives -11.
    EXPECT_EQ(rider->m_work[1], d[0] % 32 - 16);
    EXPECT_EQ(rider->m_sprite->slot, 2);
    EXPECT_EQ(rider->m_sprite->src, (RECT{384, 96, 479, 191}));
    EXPECT_EQ(rider->m_sprite->destX, 630);
    EXPECT_EQ(rider->m_sprite->destY, 518);

    d = PeekDraws(2);
    const u64 draws = theRandomDraws;
    const COverlayTask* piece =
        theWorld.m_overlayList.Add(MakeSpawnRecord(100, 200, kOverlayThrownPiece));
    EXPECT_EQ(theRandomDraws - draws, 2u);
    // The piece keeps its position in 256ths, so 100 is stored as 25600. The sprite stays in whole
    // units and is centred: 100 - 24 = 76.
    EXPECT_EQ(piece->m_work[0], 100 * 256);
    EXPECT_EQ(piece->m_work[1], 200 * 256);
    EXPECT_EQ(piece->m_work[2], -(d[0] & 1023));  // vx first
    // The two speeds are cut down differently. A draw of 1023 keeps its value under the mask above
    // and gives -1023, but its remainder here is 0 and gives -512.
    EXPECT_EQ(piece->m_work[3], -512 - d[1] % 1023);
    EXPECT_EQ(piece->m_sprite->src, (RECT{192, 144, 239, 191}));
    EXPECT_EQ(piece->m_sprite->destX, 76);
    EXPECT_EQ(piece->m_sprite->destY, 176);
}

// Checks what the set-up of three kinds leaves behind outside the task itself: the effects the
// camera and the column add, and the hold the third one sets.
TEST_F(OverlayFactoryTest, ConstructorsAddTheirObjects) {
    const COverlayTask* camera =
        theWorld.m_overlayList.Add(MakeSpawnRecord(0, 0, kOverlayWarpCamera));
    // Each star must carry this handle as its parameter, which ties it to the camera that added
    // it.
    const u32 self = camera->Handle();
    const std::vector<SpawnEntry> stars = Spawns(kEffectWarpStar);
    const std::vector<SpawnEntry> stars2 = Spawns(kEffectWarpStar2);
    // The counts are asserted, not just expected, because the indexes 1 and 41 used below need
    // that many entries in the log.
    ASSERT_EQ(stars.size(), 40u);
    ASSERT_EQ(stars2.size(), 80u);
    for (const SpawnEntry& e : stars)
        EXPECT_EQ(e, (SpawnEntry{kListEffect, 0, 0, kEffectWarpStar, self, 0}));
    for (const SpawnEntry& e : stars2)
        EXPECT_EQ(e, (SpawnEntry{kListEffect, 0, 0, kEffectWarpStar2, self, 0}));
    // The first layer is added before the second.
    EXPECT_EQ(Spawns()[1].typeId, kEffectWarpStar);
    // The first layer has 40 entries, so index 41 already falls in the second. Swapped layers
    // would fail at index 1.
    EXPECT_EQ(Spawns()[41].typeId, kEffectWarpStar2);

    // The camera's entries are dropped here, so the log starts afresh for the column.
    log->Clear();
    const u64 draws = theRandomDraws;
    theWorld.m_overlayList.Add(MakeSpawnRecord(0, 0, kOverlaySceneryColumn));
    EXPECT_EQ(theRandomDraws - draws, 300u);  // five for each far piece, none of its own
    const std::vector<SpawnEntry> pieces = Spawns(kEffectFarScenery);
    EXPECT_EQ(pieces.size(), 60u);
    for (const SpawnEntry& e : pieces)
        EXPECT_EQ(e, (SpawnEntry{kListEffect, 0, 0, kEffectFarScenery, 0, 0}));

    // The hold must be clear beforehand, or the check after the Add would prove nothing. It also
    // shows that the column and the camera leave this hold alone.
    EXPECT_FALSE(theWorld.m_script.m_holds.Test(kHoldScenery));
    theWorld.m_overlayList.Add(MakeSpawnRecord(0, 0, kOverlaySceneryHold));
    EXPECT_TRUE(theWorld.m_script.m_holds.Test(kHoldScenery));
}

// Covers two ways to end at the first update: a kind or parameter that gets no set-up, and a
// set-up that succeeds but finds no parent to follow.
TEST_F(OverlayFactoryTest, IdsWithoutACaseEndAtOnceWithoutADraw) {
    // A bare number where the kinds below expect an owner, an enemy or a parent.
    const u32 plain = 7;
    struct Case {
        TypeId kind;
        u32 param;
    };
    const Case cases[] = {
        {0x53000002, 0},
        {0x50000001, 0},
        {0x51000003, 0},
        {0x5d000001, 0},
        {kOverlayBannerLetter, 6},      // no such letter
        {kOverlayLetterSlot, plain},    // a number, not the owner's pair
        {kOverlaySpriteMirror, plain},  // no enemy
        {kOverlayBannerPiece, plain},   // set up, but no parent to follow
    };
    for (const Case& c : cases) {
        const u64 draws = theRandomDraws;
        const COverlayTask* t =
            theWorld.m_overlayList.Add(MakeSpawnRecord(10, 20, c.kind, c.param));
        // Draws made by the set-up are kept apart from those of the update. The banner piece takes
        // one while it is built, although its parent does not exist, and the check after the
        // update expects no more.
        const u64 setUpDraws = theRandomDraws - draws;
        EXPECT_EQ(setUpDraws, c.kind == kOverlayBannerPiece ? 1u : 0u) << std::hex << c.kind;
        // Cleared after the Add, so that an entry found below can come only from the update.
        log->Clear();
        theWorld.m_overlayList.Update();
        EXPECT_EQ(t->m_alive, 0) << std::hex << c.kind;
        EXPECT_EQ(t->m_sprite->visible, 0) << std::hex << c.kind;
        EXPECT_EQ(theRandomDraws - draws, setUpDraws) << std::hex << c.kind;
        EXPECT_TRUE(Spawns().empty()) << std::hex << c.kind;
        // The task is read through t after the first update, so a dead task must stay in place
        // until then. This second update lets the list drop it, and the count after the loop
        // expects none left.
        theWorld.m_overlayList.Update();
    }
    EXPECT_EQ(theWorld.m_overlayList.Count(), 0);
}

}  // namespace
