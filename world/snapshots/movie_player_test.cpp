// The flashback banks: captures, plays, their limits and the reset; the file
// movie and the blit movie frame by frame, against proper ends and damage.
#include "world/snapshots/movie_player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/app/game_world.h"
#include "engine/platform/screen.h"
#include "tests/support/fresh_world.h"
#include "tests/support/record_writer.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/screen_rle_encoder.h"
#include "world/effects/effect_family41.h"
#include "world/objects/world_digest.h"
#include "world/world_frame.h"

namespace {

class MovieTest : public FreshWorldTest {
  protected:
    void SetUp() override {
        FreshWorldTest::SetUp();
        ResetWorld(0, 0, 0, 0);
        ASSERT_TRUE(Screen().InitWindowed(nullptr));
    }
    static CScreen& Screen() { return theWorld.m_screen; }
    static CMoviePlayer& Movie() { return theWorld.m_movie; }

    // A still effect showing slot 12's top-left pixel at (x, 10): one sprite
    // node in the next snapshot.
    static void ShowMarkAt(i32 x) {
        StillPiece piece;
        piece.source = RECT{0, 0, 1, 1};
        piece.destination = POINT{x, 10};
        piece.slot = 12;
        theWorld.m_effectList.Add(MakeStillPieceRecord(kEffectStillPiece, &piece));
    }
    // The destination x of every living effect of kind, in list order.
    static std::vector<i32> StillsOf(TypeId kind) {
        std::vector<i32> xs;
        for (const CGameObject* o = theWorld.m_effectList.Head(); o != nullptr; o = o->m_next) {
            if (o->m_typeId == kind && o->m_alive != 0) xs.push_back(o->m_sprite->destX);
        }
        return xs;
    }
    // Captures n snapshots into bank, the k-th with one mark at x = 100 + k.
    static void CaptureMarks(u32 bank, int n) {
        Movie().SelectBank(bank);
        for (int k = 0; k < n; ++k) {
            theWorld.m_effectList.Clear();
            ShowMarkAt(100 + k);
            Movie().CaptureSnapshot();
        }
        theWorld.m_effectList.Clear();
    }
    static int BlobCount() {
        int n = 0;
        for (u32 b = 0; b < kFlashbackBanks; ++b) {
            for (u32 p = 0; p < kFlashbackPlaces; ++p) n += Movie().Blob(b, p) != nullptr ? 1 : 0;
        }
        return n;
    }
};

TEST_F(MovieTest, CapturesFillTheBankAndStopAt120) {
    CaptureMarks(3, 120);
    EXPECT_EQ(Movie().m_slot, 120u);
    EXPECT_EQ(BlobCount(), 120);
    const std::vector<u8>* last = Movie().Blob(3, 119);
    ASSERT_NE(last, nullptr);
    const std::vector<u8> lastBytes = *last;
    const u64 digest = WorldDigest();

    ShowMarkAt(500);
    const u64 withMark = WorldDigest();
    for (int i = 0; i < 5; ++i) Movie().CaptureSnapshot();
    EXPECT_EQ(Movie().m_slot, 120u);
    EXPECT_EQ(*Movie().Blob(3, 119), lastBytes) << "a capture beyond 120 changed the last place";
    EXPECT_EQ(BlobCount(), 120);
    EXPECT_NE(withMark, digest);
    EXPECT_EQ(WorldDigest(), withMark) << "a capture beyond 120 changed the world";
}

TEST_F(MovieTest, CaptureOverAHeldPlaceReplacesItsBlob) {
    CaptureMarks(0, 2);
    const std::vector<u8> first = *Movie().Blob(0, 0);
    ShowMarkAt(300);
    ShowMarkAt(301);
    Movie().SelectBank(0);
    Movie().CaptureSnapshot();
    EXPECT_NE(*Movie().Blob(0, 0), first);
    EXPECT_EQ(Movie().m_slot, 1u);
    EXPECT_EQ(BlobCount(), 2);
}

TEST_F(MovieTest, PlaysShowEachPlaceAndRepeatTheLast) {
    CaptureMarks(2, 120);
    Movie().SelectBank(2);
    for (int k = 0; k < 120; ++k) {
        theWorld.m_effectList.Clear();
        Movie().PlaySnapshot();
        const TypeId kind = k == 0 ? kEffectReplayStillReload : kEffectReplayStill;
        ASSERT_EQ(StillsOf(kind), std::vector<i32>{100 + k}) << "play " << k;
    }
    EXPECT_EQ(Movie().m_slot, 119u);
    for (int i = 0; i < 3; ++i) {
        theWorld.m_effectList.Clear();
        Movie().PlaySnapshot();
        EXPECT_EQ(StillsOf(kEffectReplayStill), std::vector<i32>{219});
        EXPECT_EQ(Movie().m_slot, 119u);
    }
}

TEST_F(MovieTest, FirstPlayReloadsThePicturesLaterOnesKeepThem) {
    CaptureMarks(1, 2);
    Movie().SelectBank(1);
    ASSERT_TRUE(Screen().CreateSlot(12, 8, 8));
    Movie().PlaySnapshot();
    EXPECT_EQ(Screen().Slot(12), nullptr)
        << "the first play keeps a slot the snapshot does not hold";
    ASSERT_TRUE(Screen().CreateSlot(12, 8, 8));
    Movie().PlaySnapshot();
    EXPECT_NE(Screen().Slot(12), nullptr) << "a later play released the slots";
}

TEST_F(MovieTest, EmptyPlaceRestoresNothingButAdvances) {
    CaptureMarks(4, 2);
    Movie().SelectBank(4);
    Movie().PlaySnapshot();
    Movie().PlaySnapshot();
    theWorld.m_effectList.Clear();
    Movie().PlaySnapshot();
    EXPECT_EQ(theWorld.m_effectList.Count(), 0);
    EXPECT_EQ(Movie().m_slot, 3u);
}

// A capture after the bank filled leaves the place at 120; a play there
// shows place 119.
TEST_F(MovieTest, PlayAtPlace120ShowsPlace119) {
    CaptureMarks(5, 120);
    ASSERT_EQ(Movie().m_slot, 120u);
    Movie().PlaySnapshot();
    EXPECT_EQ(StillsOf(kEffectReplayStill), std::vector<i32>{219});
    EXPECT_EQ(Movie().m_slot, 119u);
}

TEST_F(MovieTest, BankOutsideTheTenSelectsNone) {
    CaptureMarks(0, 1);
    for (u32 bank : {10u, 11u, 0xFFFFFFFFu}) {
        Movie().SelectBank(bank);
        EXPECT_EQ(Movie().m_bank, bank);
        EXPECT_EQ(Movie().m_slot, 0u);
        ShowMarkAt(7);
        Movie().CaptureSnapshot();
        EXPECT_EQ(Movie().m_slot, 0u);
        EXPECT_EQ(BlobCount(), 1);
        theWorld.m_effectList.Clear();
        Movie().PlaySnapshot();
        EXPECT_EQ(theWorld.m_effectList.Count(), 0);
        EXPECT_EQ(Movie().m_slot, 0u);
    }
}

TEST_F(MovieTest, ResetFreesEveryBlob) {
    CaptureMarks(0, 3);
    CaptureMarks(9, 120);
    ASSERT_EQ(BlobCount(), 123);
    ResetWorld(0, 0, 0, 0);
    EXPECT_EQ(BlobCount(), 0);
    EXPECT_EQ(Movie().m_bank, 0u);
    EXPECT_EQ(Movie().m_slot, 0u);
}

TEST_F(MovieTest, DigestFollowsBankPlaceAndHeldPlaces) {
    const u64 fresh = WorldDigest();
    Movie().SelectBank(6);
    const u64 bank6 = WorldDigest();
    EXPECT_NE(bank6, fresh);
    Movie().CaptureSnapshot();
    const u64 oneHeld = WorldDigest();
    EXPECT_NE(oneHeld, bank6);
    Movie().SelectBank(6);
    EXPECT_NE(WorldDigest(), bank6) << "which places hold a blob is not in the digest";
    Movie().SelectBank(6);
    Movie().m_slot = 1;
    EXPECT_EQ(WorldDigest(), oneHeld);
}

}  // namespace
