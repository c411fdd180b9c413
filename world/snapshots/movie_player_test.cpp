// The flashback banks: captures, plays, their limits and the reset; the file
// movie and the blit movie frame by frame, against proper ends and damage.
#include "world/snapshots/movie_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/app/game_world.h"
#include "engine/platform/screen.h"
#include "tests/support/allocation_probe.h"
#include "tests/support/fresh_world.h"
#include "tests/support/record_writer.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/screen_rle_encoder.h"
#include "world/effects/effect_family41.h"
#include "world/objects/world_digest.h"
#include "world/world_frame.h"

namespace {

// Base of the movie fixtures. The helpers act on theWorld's one movie player and effect list.
// CaptureMarks writes the place number into a sprite's x and StillsOf reads it back after a play,
// so a test can tell which place was shown.
class MovieTest : public FreshWorldTest {
  protected:
    // The base set-up runs first, then the world is reset; the screen must come up, or the tests
    // that draw or create slots have nothing to work on.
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
            // An effect that is no longer alive may still be in the list, so both its kind and its
            // life are checked.
            if (o->m_typeId == kind && o->m_alive != 0) xs.push_back(o->m_sprite->destX);
        }
        return xs;
    }
    // Captures n snapshots into bank, the k-th with one mark at x = 100 + k.
    static void CaptureMarks(u32 bank, int n) {
        Movie().SelectBank(bank);
        for (int k = 0; k < n; ++k) {
            // Emptying the list first leaves each snapshot with its own mark only: place 0 holds x
            // 100, place 119 holds x 219.
            theWorld.m_effectList.Clear();
            ShowMarkAt(100 + k);
            Movie().CaptureSnapshot();
        }
        // The last mark goes too, so a later play or count does not meet it.
        theWorld.m_effectList.Clear();
    }
    // Walks all 10 * 120 places through Blob, so a blob that landed in a wrong bank is counted as
    // well.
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
    // 120 is one past the last place: the value at which CaptureSnapshot stops.
    EXPECT_EQ(Movie().m_slot, 120u);
    EXPECT_EQ(BlobCount(), 120);
    const std::vector<u8>* last = Movie().Blob(3, 119);
    ASSERT_NE(last, nullptr);
    // A copy, since a capture that replaced the blob would free the one last points to.
    const std::vector<u8> lastBytes = *last;
    const u64 digest = WorldDigest();

    // x 500 is not a mark any held place has, so a sixth-score capture over place 119 would change
    // its bytes.
    ShowMarkAt(500);
    const u64 withMark = WorldDigest();
    for (int i = 0; i < 5; ++i) Movie().CaptureSnapshot();
    EXPECT_EQ(Movie().m_slot, 120u);
    EXPECT_EQ(*Movie().Blob(3, 119), lastBytes) << "a capture beyond 120 changed the last place";
    EXPECT_EQ(BlobCount(), 120);
    // The digest does see the new mark, which gives the equality on the next check its weight.
    EXPECT_NE(withMark, digest);
    EXPECT_EQ(WorldDigest(), withMark) << "a capture beyond 120 changed the world";
}

// SelectBank goes back to place 0 without freeing anything, so the new capture lands on a held
// blob. Two marks instead of one make the new bytes differ, and the count stays 2 because place 1
// is untouched.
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
        // Cleared before the play, so the stills found afterwards were restored by this play
        // alone.
        theWorld.m_effectList.Clear();
        Movie().PlaySnapshot();
        // Only place 0 restores with the reloading kind; asking for that kind by place also checks
        // the choice made in PlaySnapshot.
        const TypeId kind = k == 0 ? kEffectReplayStillReload : kEffectReplayStill;
        ASSERT_EQ(StillsOf(kind), std::vector<i32>{100 + k}) << "play " << k;
    }
    // 120 plays move the place 119 times: the last play shows 119 and stays there.
    EXPECT_EQ(Movie().m_slot, 119u);
    for (int i = 0; i < 3; ++i) {
        theWorld.m_effectList.Clear();
        Movie().PlaySnapshot();
        // 219 is 100 + 119, the mark of the last place, however often it is played.
        EXPECT_EQ(StillsOf(kEffectReplayStill), std::vector<i32>{219});
        EXPECT_EQ(Movie().m_slot, 119u);
    }
}

TEST_F(MovieTest, FirstPlayReloadsThePicturesLaterOnesKeepThem) {
    CaptureMarks(1, 2);
    Movie().SelectBank(1);
    // Created after the captures, so neither snapshot holds slot 12; whether it survives a play
    // shows whether the pictures were reloaded.
    ASSERT_TRUE(Screen().CreateSlot(12, 8, 8));
    Movie().PlaySnapshot();
    EXPECT_EQ(Screen().Slot(12), nullptr)
        << "the first play keeps a slot the snapshot does not hold";
    // The first play released the slot, so it is made again to see that the second play leaves it
    // alone.
    ASSERT_TRUE(Screen().CreateSlot(12, 8, 8));
    Movie().PlaySnapshot();
    EXPECT_NE(Screen().Slot(12), nullptr) << "a later play released the slots";
}

TEST_F(MovieTest, EmptyPlaceRestoresNothingButAdvances) {
    CaptureMarks(4, 2);
    // Only places 0 and 1 are filled, so the third play meets the empty place 2: nothing is
    // restored, and the place still moves on to 3.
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
    // No SelectBank follows the captures, so the play starts from place 120 and must fall back to
    // 119 rather than index past the bank.
    CaptureMarks(5, 120);
    ASSERT_EQ(Movie().m_slot, 120u);
    Movie().PlaySnapshot();
    EXPECT_EQ(StillsOf(kEffectReplayStill), std::vector<i32>{219});
    EXPECT_EQ(Movie().m_slot, 119u);
}

TEST_F(MovieTest, BankOutsideTheTenSelectsNone) {
    CaptureMarks(0, 1);
    // 10 is the first number outside the banks and 0xFFFFFFFF the largest a u32 can hold, so both
    // ends of the outside range are tried.
    for (u32 bank : {10u, 11u, 0xFFFFFFFFu}) {
        Movie().SelectBank(bank);
        // The number is stored as given; it is the captures and plays that refuse it, and they
        // leave the place at 0.
        EXPECT_EQ(Movie().m_bank, bank);
        EXPECT_EQ(Movie().m_slot, 0u);
        ShowMarkAt(7);
        Movie().CaptureSnapshot();
        EXPECT_EQ(Movie().m_slot, 0u);
        // The one blob is the one captured in bank 0 above, so the refused capture wrote nowhere.
        EXPECT_EQ(BlobCount(), 1);
        theWorld.m_effectList.Clear();
        Movie().PlaySnapshot();
        EXPECT_EQ(theWorld.m_effectList.Count(), 0);
        EXPECT_EQ(Movie().m_slot, 0u);
    }
}

TEST_F(MovieTest, ResetFreesEveryBlob) {
    CaptureMarks(0, 3);
    // Banks 0 and 9 are the first and last, one partly and one wholly filled: 3 + 120 = 123 blobs.
    CaptureMarks(9, 120);
    ASSERT_EQ(BlobCount(), 123);
    // The reset is reached through ResetWorld rather than called on the player, so this also
    // checks that the world passes it on.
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
    // Back to bank 6, place 0, as when bank6 was taken; the held place 0 is all that is left to
    // make a difference.
    Movie().SelectBank(6);
    EXPECT_NE(WorldDigest(), bank6) << "which places hold a blob is not in the digest";
    Movie().SelectBank(6);
    // Sets the place by hand to where the capture left it. Bank, place and held places now match
    // oneHeld, so the digest must too: it depends on the state, not on how it was reached.
    Movie().m_slot = 1;
    EXPECT_EQ(WorldDigest(), oneHeld);
}

// ---- the movie ----

// A 640x480 frame: the colour c everywhere, a square of c + 1 at (x, 100).
std::vector<u8> Frame(u8 c, i32 x) {
    std::vector<u8> px(640 * 480, c);
    for (i32 y = 100; y < 110; ++y) {
        for (i32 i = x; i < x + 10; ++i)
            px[static_cast<std::size_t>(y) * 640 + i] = static_cast<u8>(c + 1);
    }
    return px;
}

// Writes a chunk the way ReadChunk takes it, with the size low byte first in 3 bytes: 260 bytes
// give 4, 1, 0. A size needs to stay below 2^24 to fit.
void PutChunk(std::vector<u8>& file, const std::vector<u8>& chunk) {
    const u32 n = static_cast<u32>(chunk.size());
    file.push_back(static_cast<u8>(n));
    file.push_back(static_cast<u8>(n >> 8));
    file.push_back(static_cast<u8>(n >> 16));
    file.insert(file.end(), chunk.begin(), chunk.end());
}

// Builds the 8 bytes that Open checks before any chunk. The defaults are accepted; a test passes
// another magic or version to have the header refused.
std::vector<u8> MovieHeader(const char* magic = "KMVD", const char* version = "106A") {
    std::vector<u8> file(8);
    std::copy_n(magic, 4, file.begin());
    std::copy_n(version, 4, file.begin() + 4);
    return file;
}

// The scratch folder is the only one searched, so Open finds the opmovie.kmv a test wrote there or
// none at all.
class FileMovieTest : public MovieTest {
  protected:
    u8 BackPixel(i32 x, i32 y) { return Screen().BackBuffer()->Row(y)[x]; }
    ScratchFolder m_data{ScratchFolder::kOnlySearchFolder};
};

// How a file ends: the number of PlayFrame calls that give true before the
// first false, and whether the end was damage.
TEST_F(FileMovieTest, FileMoviesPlayToTheirEndAndTellDamageFromAProperEnd) {
    // The two pictures can be told apart by square and ground: 21 on 20 at x 50, and 31 on 30 at x
    // 200.
    const std::vector<u8> one = EncodeScreenRle(Frame(20, 50).data());
    const std::vector<u8> two = EncodeScreenRle(Frame(30, 200).data());
    ASSERT_FALSE(one.empty());
    struct Case {
        const char* what;
        std::vector<u8> file;
        bool opens;
        int trueFrames;  // PlayFrame calls that give true
        int drawn;       // frames drawn: 0, 1 (the first) or 2 (the second too)
        bool damaged;
    };
    // Puts head, chunks and raw tail bytes together in that order. The tail gets no size of its
    // own, so it can stand for an end mark or a cut size.
    auto build = [&](std::initializer_list<std::vector<u8>> chunks, std::vector<u8> tail = {},
                     std::vector<u8> head = MovieHeader()) {
        for (const auto& c : chunks) PutChunk(head, c);
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // Shorter than a frame's colour table: it does not decode and draws nothing.
    const std::vector<u8> garbage(10, 0xFF);
    // The second chunk's size still claims its full length while 5 of its bytes are gone, so the
    // first frame is drawn and reading the second is damage.
    const std::vector<u8> shortChunk = [&] {
        std::vector<u8> f = build({one});
        PutChunk(f, two);
        f.resize(f.size() - 5);
        return f;
    }();
    // In an undamaged movie trueFrames is one less than drawn, because the call that draws the
    // last frame finds no next chunk. When the second chunk is whole but does not decode, the
    // first call gives true and the second fails: 1 and 1.
    const Case cases[] = {
        {"one chunk", build({one}), true, 0, 1, false},
        {"two chunks", build({one, two}), true, 1, 2, false},
        {"a size-0 chunk ends it", build({one}, {0, 0, 0}, build({})), true, 0, 1, false},
        {"a size-0 chunk before more", build({one}, {0, 0, 0, 5, 0, 0, 1, 2, 3, 4, 5}), true, 0, 1,
         false},
        {"only a header", MovieHeader(), false, 0, 0, false},
        {"short header", std::vector<u8>{'K', 'M', 'V', 'D', '1'}, false, 0, 0, false},
        {"wrong magic", build({one}, {}, MovieHeader("KMVE")), false, 0, 0, false},
        {"unknown version", build({one}, {}, MovieHeader("KMVD", "107A")), false, 0, 0, false},
        {"an older known version", build({one}, {}, MovieHeader("KMVD", "998F")), true, 0, 1,
         false},
        {"first chunk truncated",
         build({},
               [&] {
                   std::vector<u8> f;
                   PutChunk(f, two);
                   f.resize(f.size() - 5);
                   return f;
               }()),
         false, 0, 0, true},
        {"second chunk truncated", shortChunk, true, 0, 1, true},
        {"two bytes of a size", build({one}, {4, 0}), true, 0, 1, true},
        {"a chunk size far past the file's end", build({one}, {0xFF, 0xFF, 0xFF, 1, 2, 3}), true, 0, 1,
         true},
        {"a chunk that does not decode", build({garbage, one}), true, 0, 0, true},
        {"a decodable chunk then one that does not", build({one, garbage}), true, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Leaves 0 in the back buffer, the value expected below when no frame is drawn.
        Screen().Clear(0);
        ASSERT_TRUE(m_data.Write("opmovie.kmv", c.file));
        AllocationProbe probe;
        EXPECT_EQ(Movie().Open(false), c.opens);
        int trues = 0;
        // A movie that did not open is not played here, and the limit of 10 keeps one that never
        // ends from hanging the test.
        while (c.opens && Movie().PlayFrame()) {
            ++trues;
            ASSERT_LT(trues, 10);
        }
        // No chunk is made larger than what is left of the file.
        if (AllocationProbe::Available()) {
            // One row claims 0xFFFFFF bytes, about 16 MB, with 3 bytes left; making that chunk
            // before checking the size would go far over this limit.
            EXPECT_LT(probe.Largest(), 64u * 1024u);
        }
        EXPECT_EQ(trues, c.trueFrames);
        EXPECT_FALSE(Movie().PlayFrame()) << "the movie played again after its end";
        EXPECT_EQ(Movie().Damaged(), c.damaged);
        // 21 and 31 are the square colours of the first and second picture; the pixel read below
        // is 5 in from the square's corner.
        const u8 expected = c.drawn == 0 ? 0 : c.drawn == 1 ? 21 : 31;
        const i32 x = c.drawn == 2 ? 200 : 50;
        EXPECT_EQ(BackPixel(x + 5, 105), expected);
        // Every row ends with nothing to read and the file closed, whether it was refused, damaged
        // or played to its end.
        EXPECT_EQ(Movie().m_size, 0);
        EXPECT_FALSE(Movie().m_file.IsOpen());
    }
}

TEST_F(FileMovieTest, NoFileGivesFalse) { EXPECT_FALSE(Movie().Open(false)); }

TEST_F(FileMovieTest, EachFrameDrawsItsPictureThenTheNextReplacesIt) {
    std::vector<u8> file = MovieHeader();
    PutChunk(file, EncodeScreenRle(Frame(20, 50).data()));
    PutChunk(file, EncodeScreenRle(Frame(30, 200).data()));
    // Written in upper case while Open asks for lower case, so the lookup must not depend on case.
    ASSERT_TRUE(m_data.Write("OPMOVIE.KMV", file));
    ASSERT_TRUE(Movie().Open(false));
    EXPECT_TRUE(Movie().PlayFrame());
    EXPECT_EQ(BackPixel(55, 105), 21);
    EXPECT_EQ(BackPixel(0, 0), 20);
    // False, yet the second picture is drawn: the pixel checks that follow rely on it.
    EXPECT_FALSE(Movie().PlayFrame());
    EXPECT_EQ(BackPixel(205, 105), 31);
    // The first picture's square is gone, covered by the second one's ground colour.
    EXPECT_EQ(BackPixel(55, 105), 30);
}

// Opening either movie frees the flashback banks, as every FreeAll does.
TEST_F(FileMovieTest, OpeningFreesTheBanks) {
    CaptureMarks(0, 2);
    // No file was written, so the open fails, but the banks are freed before the file is looked
    // for.
    EXPECT_FALSE(Movie().Open(false));
    EXPECT_EQ(BlobCount(), 0);
    CaptureMarks(0, 2);
    EXPECT_TRUE(Movie().Open(true));
    EXPECT_EQ(BlobCount(), 0);
}

// Sets each flag bit alone and then all together, so a swapped shift or mask shows in one row. A
// lone high bit adds 256 or 512: 0x04 turns left 10 into 266, 0x08 into 522.
TEST(MovieBlit, EachFlagBitReachesItsDestinationBitOrSlot) {
    struct Case {
        u8 flags;
        RECT destination;
        i32 slot;
    };
    // Destination bytes 10, 20, 30, 40; source 1, 2, 3, 4.
    const Case cases[] = {
        {0x00, {10, 20, 30, 40}, 7},      {0x01, {10, 20, 30, 40}, 8},
        {0x02, {10, 20, 30, 40}, 9},      {0x03, {10, 20, 30, 40}, 10},
        {0x04, {266, 20, 30, 40}, 7},     {0x08, {522, 20, 30, 40}, 7},
        {0x0C, {778, 20, 30, 40}, 7},     {0x10, {10, 276, 30, 40}, 7},
        {0x20, {10, 20, 286, 40}, 7},     {0x40, {10, 20, 542, 40}, 7},
        {0x60, {10, 20, 798, 40}, 7},     {0x80, {10, 20, 30, 296}, 7},
        {0xFF, {778, 276, 798, 296}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flags));
        const u8 bytes[9] = {10, 20, 30, 40, 1, 2, 3, 4, c.flags};
        const MovieBlit b = DecodeMovieBlit(bytes);
        EXPECT_EQ(b.destination, c.destination);
        // The source has no high bits, so it stays 1, 2, 3, 4 whatever the flags are.
        EXPECT_EQ(b.source, (RECT{1, 2, 3, 4}));
        EXPECT_EQ(b.slot, c.slot);
    }
}

// Gives each movie slot a colour of its own, 63 + slot, so a pixel in the back buffer tells which
// slot was drawn there; 0 means none was.
class BlitMovieTest : public MovieTest {
  protected:
    void SetUp() override {
        MovieTest::SetUp();
        // Slots 7 to 10: 256x256 pictures of one colour each, 70 to 73.
        for (i32 slot = 7; slot <= 10; ++slot) {
            ASSERT_TRUE(Screen().CreateSlot(slot, 256, 256));
            CSurface* s = Screen().Slot(slot);
            std::fill(s->pixels.begin(), s->pixels.end(), static_cast<u8>(63 + slot));
        }
        Screen().Clear(0);
    }
    static u8 BackPixel(i32 x, i32 y) { return Screen().BackBuffer()->Row(y)[x]; }

    // A record drawing the 8x8 source at (0, 0) into the destination.
    static void Record(std::vector<u8>& e, i32 left, i32 top, i32 right, i32 bottom, u8 slotBits) {
        // The reverse of DecodeMovieBlit. For left 520, top 20, right 530, bottom 30 and slot bits
        // 1, the high parts are 2, 0, 2, 0 and the flags 0x01 + 0x08 + 0x40 = 0x49; the low bytes
        // are 8, 20, 18, 30.
        const u8 flags =
            static_cast<u8>(slotBits | (((left >> 8) & 3) << 2) | (((top >> 8) & 1) << 4) |
                            (((right >> 8) & 3) << 5) | (((bottom >> 8) & 1) << 7));
        const u8 r[9] = {static_cast<u8>(left),
                         static_cast<u8>(top),
                         static_cast<u8>(right),
                         static_cast<u8>(bottom),
                         0,
                         0,
                         8,
                         8,
                         flags};
        e.insert(e.end(), r, r + 9);
    }
    // Starts a frame with its record count, low byte first, as PlayBlitFrame reads it.
    static void Count(std::vector<u8>& e, u16 n) {
        e.push_back(static_cast<u8>(n));
        e.push_back(static_cast<u8>(n >> 8));
    }
};

TEST_F(BlitMovieTest, RecordsDrawTheirSlotsAtTheirDestinations) {
    std::vector<u8> entry;
    Count(entry, 4);
    Record(entry, 300, 260, 310, 270, 0);  // slot 7, top bit 8
    Record(entry, 520, 20, 530, 30, 1);    // slot 8, left and right bit 9
    Record(entry, 40, 300, 60, 320, 2);    // slot 9, top and bottom bit 8, stretched
    Record(entry, 600, 470, 610, 480, 3);  // slot 10 at the bottom right
    Count(entry, 0);
    const fixtures::ScopedResourceEntries rom({{kMovieEntry, entry}});
    ASSERT_TRUE(Movie().Open(true));
    EXPECT_EQ(Movie().m_size, static_cast<i32>(entry.size()));
    EXPECT_TRUE(Movie().PlayFrame());
    EXPECT_EQ(BackPixel(300, 260), 70);
    EXPECT_EQ(BackPixel(309, 269), 70);
    // The right edge is not part of the destination: 309 is the last column drawn.
    EXPECT_EQ(BackPixel(310, 260), 0);
    // Without bit 8 the top 260 would become 4, and the picture would reach this pixel.
    EXPECT_EQ(BackPixel(305, 4), 0) << "the top's bit 8 was lost";
    // Without their bit 8, 300 to 320 would become 44 to 64, which covers y 50.
    EXPECT_EQ(BackPixel(45, 50), 0) << "the top's or bottom's bit 8 was lost";
    EXPECT_EQ(BackPixel(525, 25), 71);
    EXPECT_EQ(BackPixel(59, 319), 72);
    EXPECT_EQ(BackPixel(605, 479), 73);
    EXPECT_EQ(Movie().m_pos, 2 + 4 * 9);
    // The frame of count 0: nothing drawn, and true; then the end.
    Screen().Clear(0);
    // Takes the last 2 of the entry's 40 bytes, so the position equals the size; that still counts
    // as a frame, and only the call after it is the end.
    EXPECT_TRUE(Movie().PlayFrame());
    EXPECT_EQ(BackPixel(300, 260), 0);
    EXPECT_FALSE(Movie().PlayFrame());
    EXPECT_FALSE(Movie().Damaged());
}

TEST_F(BlitMovieTest, EntriesCutShortStopAtTheEnd) {
    struct Case {
        const char* what;
        u16 count;
        int records;     // whole records written
        int extraBytes;  // bytes of a record cut short after them
        bool firstResult;
        int drawn;  // records drawn
        bool damaged;
    };
    // A count that claims too much is damage either way, but the result differs: stopping exactly
    // between records gives true, while a record cut short moves the position past the end and
    // gives false. The records before the cut are still drawn.
    const Case cases[] = {
        {"two of two", 2, 2, 0, true, 2, false},
        {"three claimed, two there", 3, 2, 0, true, 2, true},
        {"the third cut after 5 bytes", 3, 2, 5, false, 2, true},
        {"a lone cut record", 1, 0, 8, false, 0, true},
        {"count 0", 0, 0, 0, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<u8> entry;
        Count(entry, c.count);
        // The records lie 40 apart, so the pixel at 25 + 40 * i belongs to record i alone.
        for (int i = 0; i < c.records; ++i) Record(entry, 20 + 40 * i, 20, 30 + 40 * i, 30, 0);
        for (int i = 0; i < c.extraBytes; ++i)
            entry.push_back(static_cast<u8>(20 + 40 * c.records));
        const fixtures::ScopedResourceEntries rom({{kMovieEntry, entry}});
        Screen().Clear(0);
        ASSERT_TRUE(Movie().Open(true));
        EXPECT_EQ(Movie().PlayFrame(), c.firstResult);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(BackPixel(25 + 40 * i, 25), i < c.drawn ? 70 : 0) << "record " << i;
        }
        EXPECT_FALSE(Movie().PlayFrame());
        EXPECT_EQ(Movie().Damaged(), c.damaged);
    }
}

// The entry is 2 + 9 + 1 = 12 bytes. The first frame ends at 11, and the one byte left is too
// short for a count, so the second call sets the position to 13 and reports damage.
TEST_F(BlitMovieTest, ACountWithOneByteLeftEndsTheMovie) {
    std::vector<u8> entry;
    Count(entry, 1);
    Record(entry, 20, 20, 30, 30, 0);
    entry.push_back(1);
    const fixtures::ScopedResourceEntries rom({{kMovieEntry, entry}});
    ASSERT_TRUE(Movie().Open(true));
    EXPECT_TRUE(Movie().PlayFrame());
    EXPECT_FALSE(Movie().PlayFrame());
    EXPECT_TRUE(Movie().Damaged());
    EXPECT_FALSE(Movie().PlayFrame());
}

TEST_F(BlitMovieTest, WithoutEntry77TheMovieIsEmpty) {
    // Only entry 1 is supplied, so the size asked for entry 77 is 0 and the first PlayFrame is
    // already at the end.
    const fixtures::ScopedResourceEntries rom({{1, {1, 2, 3}}});
    ASSERT_TRUE(Movie().Open(true));
    EXPECT_EQ(Movie().m_size, 0);
    EXPECT_FALSE(Movie().PlayFrame());
}

// A blit movie's end leaves its position past the entry; opening the file
// movie starts its own reading afresh.
TEST_F(BlitMovieTest, OpeningTheFileAfterABlitMovieStartsAfresh) {
    std::vector<u8> entry;
    Count(entry, 0);
    const fixtures::ScopedResourceEntries rom({{kMovieEntry, entry}});
    ASSERT_TRUE(Movie().Open(true));
    EXPECT_TRUE(Movie().PlayFrame());
    EXPECT_FALSE(Movie().PlayFrame());
    ScratchFolder data(ScratchFolder::kOnlySearchFolder);
    std::vector<u8> file = MovieHeader();
    // Two chunks, so that the first PlayFrame has a next one to read and gives true.
    PutChunk(file, EncodeScreenRle(Frame(20, 50).data()));
    PutChunk(file, EncodeScreenRle(Frame(30, 200).data()));
    ASSERT_TRUE(data.Write("opmovie.kmv", file));
    ASSERT_TRUE(Movie().Open(false));
    // A position kept from the blit movie would skip or end the file movie, so Open must bring it
    // back to 0.
    EXPECT_EQ(Movie().m_pos, 0);
    EXPECT_TRUE(Movie().PlayFrame());
}

}  // namespace
