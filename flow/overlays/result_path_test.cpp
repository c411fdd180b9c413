// One whole game over in a game world on the headless host: the last life
// lost, the banner, the continue question declined, the press that opens the
// name entry, a name chosen with the mouse, submitted, and the game's end.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "flow/overlays/overlay_family51.h"
#include "flow/overlays/overlay_list.h"
#include "flow/script/script_player.h"
#include "tests/support/game_mode_fixture.h"

namespace {

using fixtures::GameModeRig;

constexpr int kMouseButton1 = 0;

struct PathResult {
    std::vector<u64> digests;
    std::vector<u8> name;
    int closingSteps = 0;
    bool ended = false;
};

const COverlayTask* Find(TypeId kind) {
    for (CGameObject* o = theWorld.m_overlayList.Head(); o != nullptr; o = o->m_next)
        if (o->m_typeId == kind && o->m_alive != 0) return static_cast<const COverlayTask*>(o);
    return nullptr;
}

PathResult PlayToTheNameEntry() {
    PathResult result;
    GameModeRig rig;
    CGameWorld& w = theWorld;
    EXPECT_TRUE(rig.WritePicture(kEndBannerPicture, 256, 224, 9));
    EXPECT_TRUE(rig.WritePicture(kNameEntryPicture, 432, 192, 11));
    EXPECT_TRUE(rig.Enter(kModeGame));
    rig.Run(10);
    // The last life goes with a score that makes a record.
    w.m_score.m_score = 90000000;
    w.m_lives.m_livesLeft = 1;
    EXPECT_GT(w.m_lives.GetContinuesLeft(), 0);
    w.m_lives.OnMiss();
    const COverlayTask* banner = Find(kOverlayEndBanner);
    EXPECT_NE(banner, nullptr);
    EXPECT_TRUE(w.m_script.m_holds.Test(kHoldEndBanner));

    // The question opens in the banner's 30th update: the cursor goes to the
    // "no" side and button 1 answers.
    rig.Run(29);
    const u64 waits = rig.Frame().FramesWaited();
    rig.MouseAt(waits + 2, 200, 0);
    rig.TapButton(waits + 4, kMouseButton1);
    rig.Run(1);
    EXPECT_EQ(rig.Frame().FramesWaited(), waits + 5);  // the question's frames
    EXPECT_EQ(w.m_lives.GetLives(), 0);
    EXPECT_EQ(w.m_lives.GetContinuesUsed(), 0u);

    // It waits for a press from its 180th update on.
    rig.Run(200);
    EXPECT_EQ(banner->m_work[0], 179);
    EXPECT_EQ(banner->m_sprite->visible, 1);
    EXPECT_EQ(w.m_playerList.Count(), 0);
    rig.TapButton(rig.Frame().FramesWaited(), kMouseButton1);
    rig.Run(1);
    const COverlayTask* entry = Find(kOverlayNameEntry);
    EXPECT_NE(entry, nullptr);
    EXPECT_FALSE(w.m_script.m_holds.Test(kHoldEndBanner));
    EXPECT_TRUE(w.m_script.m_holds.Test(kHoldGameOver));
    EXPECT_FALSE(w.m_requests.Test(kReqDone));
    if (entry == nullptr) return result;

    // Two letters: the cell at the top left, then the one at (100, 30); then the
    // end cell, where the cursor is held at (407, 95).
    struct Move {
        i32 dx, dy;
    };
    for (const Move m : {Move{-2000, -2000}, Move{100, 30}, Move{2000, 2000}}) {
        rig.MouseAt(rig.Frame().FramesWaited(), m.dx, m.dy);
        rig.Run(1);
        rig.TapButton(rig.Frame().FramesWaited(), kMouseButton1);
        rig.Run(1);
    }
    EXPECT_EQ(entry->m_x, 407);
    EXPECT_EQ(entry->m_y, 95);
    EXPECT_EQ(entry->m_work[0], kNameChosen);
    rig.Run(2);  // the letters are written, then submitted
    ScoreRecord top;
    w.m_records.GetRecord(0, top);
    EXPECT_EQ(top.score, 90000000u);
    result.name.assign(top.name, top.name + 10);
    result.closingSteps = rig.Run(400);
    result.ended = rig.Ended();
    EXPECT_TRUE(w.m_requests.Test(kReqDone));
    EXPECT_EQ(w.m_music.Clock().TempoOverride(), 2u);  // the last of the steps down
    w.m_music.PlaySong(1, 6);
    EXPECT_EQ(w.m_music.Clock().TempoOverride(), 0u);  // the next song at its own tempo
    result.digests = rig.Digests();
    rig.Leave();
    return result;
}

TEST(ResultPathTest, GameOverToTheNameInTheTable) {
    const PathResult first = PlayToTheNameEntry();
    // (0, 72) and (96, 96) of the letter picture, then the empty cell (408, 144).
    std::vector<u8> name = {0 * 8 + 3, 4 * 8 + 4};
    name.resize(10, 17 * 8 + 6);
    EXPECT_EQ(first.name, name);
    EXPECT_TRUE(first.ended);
    EXPECT_EQ(first.closingSteps, 256);  // kReqDone on the 256th step after submission
    const PathResult second = PlayToTheNameEntry();
    EXPECT_EQ(second.digests, first.digests);
    EXPECT_EQ(second.name, first.name);
}

}  // namespace
