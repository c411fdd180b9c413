// Snapshot blobs written from the world byte for byte, restored into a fresh
// world, and damaged ones refused.
#include "world/snapshots/screen_snapshot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/platform/picture_paths.h"
#include "engine/platform/screen.h"
#include "tests/support/fresh_world.h"
#include "tests/support/kgd_writer.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/snapshot_builder.h"
#include "world/effects/effect_family41.h"
#include "world/emitters/emitter_bank.h"
#include "world/world_frame.h"

namespace {

// Pictures of the table used here.
constexpr u32 kPicA = 32;
constexpr u32 kPicB = 42;
constexpr u32 kPicC = 43;

// Gives each test a reset world with a windowed screen, plus helpers that place pictures, sprites
// and particles without running a game.
class SnapshotTest : public FreshWorldTest {
  protected:
    // The base set-up comes first because ResetWorld and InitWindowed work on the world it
    // provides.
    void SetUp() override {
        FreshWorldTest::SetUp();
        ResetWorld(0, 0, 0, 0);
        ASSERT_TRUE(Screen().InitWindowed(nullptr));
    }
    CScreen& Screen() { return theWorld.m_screen; }

    // A picture file of the table's path for id, every pixel from colour on.
    void PutPicture(u32 id, int width, int height, u8 colour) {
        std::vector<u8> px(static_cast<std::size_t>(width) * height);
        // i / width is the row, so the colour changes from row to row and repeats every seven:
        // with width 64, pixel 130 lies in row 2 and gets colour + 2. A sprite cut from the wrong
        // row therefore shows up in a frame comparison.
        for (std::size_t i = 0; i < px.size(); ++i)
            px[i] = static_cast<u8>(colour + (i / width) % 7);
        ASSERT_TRUE(m_data.Write(ResourceString(id), MakeKgd(width, height, px)));
    }

    // Overwrites the object's sprite node directly, so a test knows the exact bytes its record
    // must hold. The object must already have a sprite.
    Sprite& SetSprite(CGameObject* o, i32 slot, RECT src, i32 x, i32 y, u8 visible) {
        Sprite& s = *o->m_sprite;
        s.slot = slot;
        s.src = src;
        s.destX = x;
        s.destY = y;
        s.visible = visible;
        return s;
    }

    // An emitter with one particle of size class 24 (slot 6), stepped once.
    void OneParticle(u32 emitter) {
        EmitterParams p;
        // Positions, sizes and speeds are in 64ths of a pixel. One step of 64 moves the particle
        // from 300 to 301, and taking off half its size of 24 puts the sprite's left edge at 301 -
        // 12 = 289.
        p[EmitterParams::kX0] = 300 * 64;
        p[EmitterParams::kY0] = 200 * 64;
        p[EmitterParams::kSize0] = 24 * 64;
        p[EmitterParams::kVx] = 64;
        p[EmitterParams::kVy] = 64;
        p[EmitterParams::kTrackCount] = 100;
        p[EmitterParams::kVisibleTo] = 100;
        p[EmitterParams::kSpawnPeriod] = 1000;
        p[EmitterParams::kSpeed] = 1;
        p[EmitterParams::kWeight0] = 1;
        p[EmitterParams::kVisible] = 1;
        theWorld.m_emitters.Start(emitter, p, kTrackBuildX | kTrackBuildY | kTrackBuildSizes);
        // One short of the spawn period of 1000, so the first update spawns the particle and the
        // second moves it one step.
        theWorld.m_emitters.m_emitters[emitter].m_spawnAccumulator = 999;
        theWorld.m_emitters.Update();
        theWorld.m_emitters.Update();
    }

    // Returns a copy, so a frame taken earlier stays intact while the back buffer is drawn again
    // or the world is replaced.
    std::vector<u8> Pixels() {
        const CSurface& back = *Screen().BackBuffer();
        return back.pixels;
    }

    // Receives the files of PutPicture. It belongs to the fixture, not the world, so the files
    // outlast MakeFreshWorld within a test.
    ScratchFolder m_data{ScratchFolder::kOnlySearchFolder};
};

// Builds expected words low byte first without calling the code under test.
void Put32(std::vector<u8>& b, std::size_t at, u32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<u8>(v >> (8 * i));
}

TEST_F(SnapshotTest, EmptyWorldGivesThe84ByteBlob) {
    CScreenSnapshot snapshot;
    // 24 header bytes, 14 * 4 for the slot ids and 4 for the single band a reset world has make
    // 84.
    EXPECT_EQ(snapshot.Measure(), 84u);
    EXPECT_EQ(snapshot.m_slotCount, 14u);
    EXPECT_EQ(snapshot.m_bandCount, 1u);
    EXPECT_EQ(snapshot.m_spriteCount, 0u);
    // Zeros already cover the sprite count, the current band and offset, and the empty slot ids in
    // bytes 24 to 79.
    std::vector<u8> expected(84, 0);
    Put32(expected, 0, 84);
    Put32(expected, 4, 14);
    Put32(expected, 8, 1);
    expected[80] = 180;  // the one band: colour 180, 512 lines
    // 512 is 0x0200, so the low byte 0x00 comes first.
    expected[82] = 0x00;
    expected[83] = 0x02;
    EXPECT_EQ(CScreenSnapshot::Take(), expected);
}

// A still piece, a hidden sprite, a slot-13 sprite, a particle and two player
// shots (linked at the list's head, so their objects run newest first while
// their sprite nodes run oldest first).
TEST_F(SnapshotTest, GoldenBlobFollowsEmittersThenListsInDrawOrder) {
    CGameWorld& w = theWorld;
    // The ids are set without loading a picture, which is enough because a snapshot stores ids and
    // reads no surface.
    Screen().m_slotPictureIds[2] = kPicA;
    Screen().m_slotPictureIds[6] = kPicB;
    Screen().m_slotPictureIds[13] = kPictureNothing;
    const ColorBand bands[] = {{1, 0, 100}, {2, 9, 400}};
    // The negative offset checks that the sign survives the unsigned header word.
    w.m_bands.SetBands(bands, 2, 1, -7);

    OneParticle(4);
    StillPiece piece{RECT{8, 16, 40, 48}, POINT{-5, 300}, 2};
    w.m_effectList.Add(MakeStillPieceRecord(kEffectStillPiece, &piece));
    SetSprite(w.m_enemyList.Add(MakeSpawnRecord(0, 0, 0x2f000000)), 2, RECT{1, 2, 3, 4}, 5, 6, 0);
    CGameObject* shot1 = w.m_playerShotList.Add(MakeSpawnRecord(0, 0, 0x1f000000));
    CGameObject* shot2 = w.m_playerShotList.Add(MakeSpawnRecord(0, 0, 0x1f000000));
    SetSprite(shot1, 2, RECT{0, 0, 4, 4}, 100, 101, 1);
    SetSprite(shot2, 2, RECT{4, 0, 8, 4}, 102, 103, 1);
    // Pins the premise of the case: shot2 heads the object list, yet the record of shot1 must come
    // first below.
    ASSERT_EQ(w.m_playerShotList.Head(), shot2);
    SetSprite(w.m_overlayList.Add(MakeSpawnRecord(0, 0, 0x5f000000)), 13, RECT{0, 0, 640, 480}, 0,
              0, 1);

    // The expected records follow the drawing order: emitter particle, effect, hidden enemy, the
    // two player shots, overlay.
    SnapshotBuilder b;
    b.Slot(2, kPicA).Slot(6, kPicB).Slot(13, kPictureNothing);
    b.Bands({{1, 0, 100}, {2, 9, 400}}, 1, static_cast<u32>(-7));
    b.Add({6, 0, 0, 23, 23, 301 - 12, 201 - 12, 1});  // the particle at its point 1
    b.Add({2, 8, 16, 40, 48, -5, 300, 1});
    b.Add({2, 1, 2, 3, 4, 5, 6, 0});
    b.Add({2, 0, 0, 4, 4, 100, 101, 1});
    b.Add({2, 4, 0, 8, 4, 102, 103, 1});
    b.Add({13, 0, 0, 640, 480, 0, 0, 1});
    const std::vector<u8> expected = b.Build();
    // Header, 14 ids, two bands and six sprite records: 24 + 56 + 8 + 192 = 280 bytes.
    ASSERT_EQ(expected.size(), 24u + 56 + 8 + 6 * 32);

    CScreenSnapshot snapshot;
    EXPECT_EQ(snapshot.Measure(), expected.size());
    EXPECT_EQ(snapshot.m_spriteCount, 6u);
    EXPECT_EQ(snapshot.Write(), expected);
}

// Every emitter's sprites come before the lists', emitter 0 first, hidden
// and visible alike.
TEST_F(SnapshotTest, EmitterSpritesComeFirstInEmitterOrder) {
    // Emitter 9 is started before emitter 1, so the order checked below can only come from the
    // emitter index.
    OneParticle(9);
    OneParticle(1);
    // The two particles are otherwise alike, so the visible byte is what tells their records
    // apart.
    theWorld.m_emitters.m_emitters[1].m_head->m_sprite->visible = 0;
    const std::vector<u8> blob = CScreenSnapshot::Take();
    ASSERT_EQ(blob.size(), 24u + 56 + 4 + 2 * 32);
    // Sprite records start after 24 header bytes, 56 of ids and 4 for one band; the visible flag
    // is byte 28 of each 32-byte record.
    const u8* first = blob.data() + 84;
    EXPECT_EQ(first[28], 0);  // emitter 1's hidden particle
    EXPECT_EQ(first[32 + 28], 1);
}

TEST_F(SnapshotTest, RoundTripShowsTheSameFrameInAFreshWorld) {
    CGameWorld& w = theWorld;
    PutPicture(kPicA, 64, 64, 20);
    PutPicture(kPicB, 24, 96, 40);
    PutPicture(kPicC, 32, 32, 60);
    ASSERT_TRUE(Screen().LoadSlot(1, kPicA));
    ASSERT_TRUE(Screen().LoadSlot(6, kPicB));
    ASSERT_TRUE(Screen().LoadSlot(13, kPicC));
    // No file is written for this id, yet the load succeeds and the slot keeps the id, which the
    // restore must reproduce.
    ASSERT_TRUE(Screen().LoadSlot(4, kPictureNothing));
    const ColorBand bands[] = {{11, 0, 120}, {12, 0, 300}, {13, 0, 200}};
    w.m_bands.SetBands(bands, 3, 1, 30);
    OneParticle(0);
    StillPiece a{RECT{0, 0, 32, 32}, POINT{10, 10}, 1};
    StillPiece hidden{RECT{0, 0, 64, 64}, POINT{200, 10}, 1};
    w.m_effectList.Add(MakeStillPieceRecord(kEffectStillPiece, &a));
    w.m_effectList.Add(MakeStillPieceRecord(kEffectStillPiece, &hidden))->m_sprite->visible = 0;
    SetSprite(w.m_enemyList.Add(MakeSpawnRecord(0, 0, 0x2f000000)), 1, RECT{16, 16, 48, 48}, 20, 20,
              1);
    SetSprite(w.m_overlayList.Add(MakeSpawnRecord(0, 0, 0x5f000000)), 13, RECT{0, 0, 32, 32}, 400,
              400, 1);
    SetSprite(w.m_playerList.Add(MakeSpawnRecord(0, 0, 0x0f000000)), 1, RECT{0, 32, 16, 48}, 500,
              100, 1);

    // Taken while the overlay sprite is still visible, so the blob holds a visible slot-13 record
    // that Restore has to skip by its slot. Hiding it any earlier would leave that rule untested.
    const std::vector<u8> blob = CScreenSnapshot::Take();
    // The frame without the slot-13 sprite, which a restore leaves out.
    w.m_overlayList.Head()->m_sprite->visible = 0;
    w.m_bands.Draw();
    DrawWorld(false);
    const std::vector<u8> frame = Pixels();

    // Nothing of the old world may help the restore: pictures come from the files in m_data, and
    // all else comes from the blob.
    MakeFreshWorld();
    ResetWorld(0, 0, 0, 0);
    ASSERT_TRUE(Screen().InitWindowed(nullptr));
    ASSERT_TRUE(CScreenSnapshot::Restore(blob.data(), blob.size(), kEffectStillPiece));
    EXPECT_FALSE(theWorld.m_requests.Test(kReqPictureFailed));
    EXPECT_EQ(Screen().SlotPictureId(1), kPicA);
    EXPECT_EQ(Screen().SlotPictureId(6), kPicB);
    EXPECT_EQ(Screen().SlotPictureId(13), kPicC);
    EXPECT_EQ(Screen().SlotPictureId(4), kPictureNothing);
    EXPECT_EQ(theWorld.m_bands.Count(), 3);
    EXPECT_EQ(theWorld.m_bands.CurrentBand(), 1);
    EXPECT_EQ(theWorld.m_bands.Offset(), 30);
    EXPECT_EQ(theWorld.m_bands.Entries()[2].colour, 13);
    // The particle, the visible piece, the enemy's and the ship's sprites.
    EXPECT_EQ(theWorld.m_effectList.Count(), 4);
    for (const CGameObject* o = theWorld.m_effectList.Head(); o != nullptr; o = o->m_next)
        EXPECT_EQ(o->m_typeId, kEffectStillPiece);

    // Clears the screen, then draws in the same order as for the first frame, bands before world,
    // so the pixels can be compared one to one.
    theWorld.m_screen.Clear(0);
    theWorld.m_bands.Draw();
    DrawWorld(false);
    EXPECT_TRUE(Pixels() == frame) << "the restored frame differs";

    // Taken again, the restored world gives the visible records in order.
    SnapshotBuilder b;
    // Slot 13 keeps its picture id although its sprite was left out. The hidden piece is gone as
    // well, so four of the six records remain, all now coming from the effect list.
    b.Slot(1, kPicA).Slot(6, kPicB).Slot(13, kPicC).Slot(4, kPictureNothing);
    b.Bands({{11, 0, 120}, {12, 0, 300}, {13, 0, 200}}, 1, 30);
    b.Add({6, 0, 0, 23, 23, 301 - 12, 201 - 12, 1});
    b.Add({1, 0, 0, 32, 32, 10, 10, 1});
    b.Add({1, 16, 16, 48, 48, 20, 20, 1});
    b.Add({1, 0, 32, 16, 48, 500, 100, 1});
    EXPECT_EQ(CScreenSnapshot::Take(), b.Build());
}

TEST_F(SnapshotTest, MissingPictureRaisesTheRequestAndStopsAtOnce) {
    PutPicture(kPicA, 16, 16, 20);
    SnapshotBuilder b;
    // Slots load in ascending order: 0 succeeds, 3 fails, and 5 is never reached even though its
    // picture exists.
    b.Slot(0, kPicA).Slot(3, kPicB).Slot(5, kPicA);  // kPicB has no file
    // Colour 7 differs from the 180 of a reset world, so the check below can tell whether the
    // bands were applied.
    b.Bands({{7, 0, 480}});
    b.Add({0, 0, 0, 8, 8, 0, 0, 1});
    const std::vector<u8> blob = b.Build();
    ErrorCapture errors;
    EXPECT_FALSE(CScreenSnapshot::Restore(blob.data(), blob.size(), kEffectStillPiece));
    EXPECT_TRUE(theWorld.m_requests.Test(kReqPictureFailed));
    EXPECT_EQ(errors.m_texts, (std::vector<std::string>{"Could not open the BMPfile!"}));
    EXPECT_EQ(Screen().SlotPictureId(0), kPicA);
    EXPECT_EQ(Screen().SlotPictureId(5), 0u);
    EXPECT_EQ(theWorld.m_bands.Entries()[0].colour, 180);  // no bands
    EXPECT_EQ(theWorld.m_effectList.Count(), 0);           // no sprites
}

// With the replay still kind, slots that already hold their picture keep
// their surfaces; the other kinds load every picture again.
TEST_F(SnapshotTest, ReloadingFollowsTheEffectKind) {
    PutPicture(kPicA, 16, 16, 20);
    PutPicture(kPicB, 16, 16, 40);
    struct Case {
        TypeId kind;
        bool keeps;
    };
    const Case cases[] = {
        {kEffectReplayStill, true}, {kEffectStillPiece, false}, {kEffectReplayStillReload, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Screen().LoadSlot(2, kPicA));
        ASSERT_TRUE(Screen().LoadSlot(3, kPicB));
        // Row 0 of the file holds colour 20, so a 99 found after the restore proves that the
        // surface was not loaded again. The mark is set anew for each kind.
        Screen().Slot(2)->Row(0)[0] = 99;  // marks the surface in place
        // Slot 3 has id 0 here, so it must end up empty even for the kind that keeps surfaces.
        const std::vector<u8> blob = SnapshotBuilder().Slot(2, kPicA).Build();
        ASSERT_TRUE(CScreenSnapshot::Restore(blob.data(), blob.size(), c.kind));
        ASSERT_NE(Screen().Slot(2), nullptr);
        EXPECT_EQ(Screen().Slot(2)->Row(0)[0] == 99, c.keeps) << std::hex << c.kind;
        EXPECT_EQ(Screen().SlotPictureId(3), 0u) << "slot 3 holds no picture in the blob";
        EXPECT_EQ(Screen().Slot(3), nullptr);
    }
}

TEST_F(SnapshotTest, DamagedBlobsRestoreNothing) {
    PutPicture(kPicA, 16, 16, 20);
    // This state differs from what the good blob would set (slot 0 filled, two bands), so a
    // partial restore shows. A refused blob changes nothing, so the cases can share one world.
    ASSERT_TRUE(Screen().LoadSlot(1, kPicA));
    const ColorBand bands[] = {{3, 0, 600}};
    theWorld.m_bands.SetBands(bands, 1, 0, 5);

    // The intact blob is 24 + 56 + 2 * 4 + 2 * 32 = 152 bytes long; each case below spoils one
    // thing in it.
    auto good = [] {
        SnapshotBuilder b;
        b.Slot(0, kPicA).Bands({{7, 0, 100}, {8, 0, 400}});
        b.Add({0, 0, 0, 8, 8, 0, 0, 1}).Add({1, 0, 0, 8, 8, 8, 0, 1});
        return b;
    };
    struct Case {
        const char* what;
        std::vector<u8> bytes;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, SnapshotBuilder b) { cases.push_back({what, b.Build()}); };
    {
        SnapshotBuilder b = good();
        // Build runs before m_size is assigned, so the size word becomes 152 + 1 = 153.
        b.m_size = static_cast<u32>(b.Build().size() + 1);
        add("size word one more than the length", b);
    }
    {
        std::vector<u8> bytes = good().Build();
        bytes.resize(bytes.size() - 1);
        cases.push_back({"blob cut short by one byte", bytes});
    }
    {
        std::vector<u8> bytes = good().Build();
        // With 20 bytes the last header word is missing, so the length has to be checked before
        // any word is read.
        bytes.resize(20);
        cases.push_back({"shorter than the header", bytes});
    }
    {
        SnapshotBuilder b = good();
        b.m_ids.resize(13);
        add("13 slot ids", b);
    }
    {
        SnapshotBuilder b = good();
        b.m_ids.resize(15);
        add("15 slot ids", b);
    }
    {
        SnapshotBuilder b = good();
        // 0x40000000 * 4 is 2^32, which would be 0 in 32 bits. The test for exactly 14 slots
        // already stops it.
        b.m_slotCount = 0x40000000;
        add("slot count that wraps the size in 32 bits", b);
    }
    {
        SnapshotBuilder b = good();
        b.m_bandCount = 3;
        add("band count beyond the bands", b);
    }
    {
        SnapshotBuilder b = good();
        // 0x40000002 * 4 is 0x100000008, which 32 bits would cut to 8, the size of the two real
        // bands.
        b.m_bandCount = 0x40000002;
        add("band count that wraps the size in 32 bits", b);
    }
    {
        SnapshotBuilder b = good();
        // 0x08000002 * 32 is 2^32 + 64, which 32 bits would cut to the 64 bytes of the two real
        // records.
        b.m_spriteCount = 0x08000002;
        add("sprite count that wraps the size in 32 bits", b);
    }
    {
        SnapshotBuilder b = good();
        b.m_spriteCount = 1;
        // The size word matches the real length, so only the size equation can notice the extra
        // record.
        b.m_size = static_cast<u32>(b.Build().size());
        add("sprite count below the sprites", b);
    }
    {
        SnapshotBuilder b = good();
        // The bad slot sits in the second record, so checking the first one alone would miss it.
        b.m_sprites[1].slot = 14;
        add("sprite of slot 14", b);
    }
    {
        SnapshotBuilder b = good();
        // Read as unsigned, -1 is far above 13, so the single upper bound catches it too.
        b.m_sprites[0].slot = 0xFFFFFFFF;
        add("sprite of slot -1", b);
    }
    cases.push_back({"no bytes at all", {}});

    for (const Case& c : cases) {
        // An exact heap copy, so that any read past the end is caught.
        const std::size_t n = c.bytes.size();
        std::unique_ptr<u8[]> exact(new u8[n == 0 ? 1 : n]);
        // An empty vector may give a null pointer, which memcpy must not receive even for zero
        // bytes.
        if (n != 0) std::memcpy(exact.get(), c.bytes.data(), n);
        EXPECT_FALSE(CScreenSnapshot::Restore(n == 0 ? nullptr : exact.get(), n, kEffectStillPiece))
            << c.what;
        // Slot 1 still being filled shows that the refusal came before the slots were released.
        EXPECT_EQ(Screen().SlotPictureId(1), kPicA) << c.what;
        EXPECT_NE(Screen().Slot(1), nullptr) << c.what;
        EXPECT_EQ(Screen().SlotPictureId(0), 0u) << c.what;
        EXPECT_EQ(theWorld.m_bands.Count(), 1) << c.what;
        EXPECT_EQ(theWorld.m_bands.Offset(), 5) << c.what;
        EXPECT_EQ(theWorld.m_effectList.Count(), 0) << c.what;
        EXPECT_EQ(theWorld.m_requests.m_bits, 0u) << c.what;
    }
    // The undamaged blob restores.
    const std::vector<u8> bytes = good().Build();
    // Shows that the refusals above come from the damage alone. Slot 1 has no picture in this
    // blob, but its visible sprite still becomes an effect, hence two.
    EXPECT_TRUE(CScreenSnapshot::Restore(bytes.data(), bytes.size(), kEffectStillPiece));
    EXPECT_EQ(theWorld.m_effectList.Count(), 2);
    EXPECT_EQ(theWorld.m_bands.Count(), 2);
}

}  // namespace
