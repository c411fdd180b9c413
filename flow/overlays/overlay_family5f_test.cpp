// The front end's overlays of family 0x5f: start words and sprites, the
// title menu and its items, the options pieces, the practice select, text
// cells, the slide show, scene pieces, record quarters and the flash piece.
#include "flow/overlays/overlay_family5f.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/wrap.h"
#include "engine/platform/picture_paths.h"
#include "engine/platform/sprite_list.h"
#include "flow/overlays/overlay_list.h"
#include "flow/tasks/task_family61.h"
#include "tests/support/kgd_writer.h"
#include "tests/support/overlay_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/snapshot_builder.h"
#include "tests/support/task_fixture.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_family4f.h"

namespace {

// Shared fixture for the front-end overlays. A test adds overlays to the world's list, advances
// them with Step or with Frame, then reads sprites, work words, requests and recorded spawns. The
// two ways to advance differ in the cursor: tests that write m_pad.cursorY themselves use Step,
// while tests that move the device cursor through m_input use Frame, because the menus may also
// move that cursor back.
class FrontOverlayTest : public OverlayTest {
  protected:
    // One frame as the modes run it: the cursor the device holds is read
    // into the frame's record, the overlays update, the press edges go.
    static void Frame() {
        PadState& pad = theWorld.m_pad;
        // This copy replaces whatever a test wrote to m_pad.cursorX or cursorY. With Frame, the
        // cursor must therefore be set through m_input.SetCursor, and a cursor that a menu moves
        // during one frame reaches the pad on the next.
        pad.cursorX = theWorld.m_input.m_cursorX;
        pad.cursorY = theWorld.m_input.m_cursorY;
        theWorld.m_overlayList.Update();
        // A press set by a test thus lasts exactly one Frame. Without the clearing, a single
        // pressed1 would open page 2 of the title menu and then choose an item on the following
        // frame.
        pad.pressed1 = 0;
        pad.pressed2 = 0;
    }
    // A failed ASSERT in a helper returns from the helper alone, so the calling test records the
    // failure but runs on.
    void OpenScreen() { ASSERT_TRUE(theWorld.m_screen.InitWindowed(nullptr)); }
    // Writes a picture of a single colour under the file name of resource id, so that an overlay
    // that loads that id finds it. It must run before the update that loads the picture.
    void PutPicture(u32 id, int width, int height, u8 colour) {
        // The cast to size_t comes before the multiplication, so the pixel count is not computed
        // in int.
        std::vector<u8> px(static_cast<std::size_t>(width) * height, colour);
        ASSERT_TRUE(m_data.Write(ResourceString(id), MakeKgd(width, height, px)));
    }
    // The record keeps the pointer returned by CopySnapshotBlob and not blob.data(), which is why
    // callers can pass a temporary vector. The pointer and snapshotSize belong together and are
    // set as a pair.
    static void GiveSnapshot(int row, const std::vector<u8>& blob) {
        ScoreRecord& r = theWorld.m_records.GameRecord(0, row);
        r.snapshot = CopySnapshotBlob(blob.data(), static_cast<u32>(blob.size()));
        r.snapshotSize = static_cast<u32>(blob.size());
    }
    // A record screen whose one visible sprite stands at (tag, 0).
    static std::vector<u8> TaggedSnapshot(i32 tag) {
        // The x position doubles as an identity: each row gets a different tag, and reading destX
        // back after playback tells which row's record an overlay chose. Tag -1 must not be used,
        // since ShownTag returns it for no record.
        SnapshotSpriteRecord s;
        s.slot = 2;
        s.right = 8;
        s.bottom = 8;
        s.destX = tag;
        return SnapshotBuilder().Add(s).Build();
    }
    // The tag of the record screen the effect list shows, -1 for none.
    static i32 ShownTag() {
        // Looks at the head of the effect list alone. An empty list and a head of another type
        // both give -1, so a still piece further down the list would go unnoticed.
        const CGameObject* e = theWorld.m_effectList.Head();
        if (e == nullptr || e->m_typeId != kEffectStillPiece) return -1;
        return e->m_sprite->destX;
    }
    // Counts over the whole trace so far. A test that wants the jingles of one action takes the
    // count before it and compares afterwards.
    int JingleSteps() const {
        int n = 0;
        for (const std::string& s : trace) n += s == "sound.PlayJingleStep" ? 1 : 0;
        return n;
    }

    // A member of the fixture object, so the TearDown and SetUp pairs that some tests call in a
    // loop do not recreate it. Pictures written earlier stay in the folder, and SetUp writes them
    // again.
    ScratchFolder m_data{ScratchFolder::kOnlySearchFolder};
};

// ---- start words ----

struct StartRow {
    const char* what;
    TypeId kind;
    // The three words of the spawn record, followed by the options word in force when the overlay
    // is added. The rest of the row is the sprite expected straight after set-up, before an update
    // has run.
    i32 x, y;
    u32 param;
    u32 options;
    i32 slot;
    RECT src;
    i32 destX, destY;
    u8 visible;
};

// An options word without bits, named so that the label rows read as pairs: label 17 takes its
// picture from column 0 without the sound test and from column 1 with it.
constexpr u32 kNoSoundTest = 0;

// Worked example, the text cell: x 0x012CFFF8 has the low half 0xFFF8 = -8 and the high half
// 0x012C = 300; y 0x0003000D means three cells from cell 13. Cell 13 lies at (24 * 1, 24 * 5) =
// (24, 120), and three cells are 72 wide, so src runs to 24 + 72 - 1 = 95. Cell -3 relies on a
// sign-keeping shift: -3 >> 3 is -1, giving left -24, and -3 & 7 is 5, giving top 120.
const StartRow kStartRows[] = {
    {"rising logo", 0x5f000002, 0, 0, 0, 0, 13, {0, 0, 529, 4}, 55, 276, 1},
    {"first typed line", 0x5f000003, 0, 0, 0, 0, 13, {70, 200, 90, 220}, 125, 280, 1},
    {"second typed line", 0x5f000003, 0, 0, 5, 0, 13, {70, 220, 90, 240}, 125, 300, 1},
    {"title menu", 0x5f000005, 0, 0, 0, 0, 13, {0, 0, 383, 127}, 128, 80, 1},
    {"item 0", 0x5f000006, 0, 0, 0, 0, 13, {0, 136, 127, 167}, 256, 280, 1},
    {"item 3 from x + y", 0x5f000006, 1, 2, 0, 0, 13, {0, 256, 63, 287}, 288, 424, 1},
    {"item 4", 0x5f000006, 4, 0, 0, 0, 13, {160, 136, 383, 167}, 176, 280, 1},
    {"item 5", 0x5f000006, 3, 2, 0, 0, 13, {96, 176, 383, 207}, 176, 328, 1},
    {"item 6", 0x5f000006, 6, 0, 0, 0, 13, {96, 216, 319, 247}, 176, 376, 1},
    {"item 7", 0x5f000006, 7, 0, 0, 0, 13, {96, 256, 383, 287}, 176, 424, 1},
    {"help line", 0x5f000008, 0, 0, 9, 0, 2, {0, 0, 0, 0}, 128, 400, 1},
    {"options caption", 0x5f000008, 0, 0, 0xFFFFFFFFu, 0, 2, {0, 624, 383, 695}, 12, 12, 1},
    {"label row 2 column 1", 0x5f000009, 0, 0, 11, 0, 1, {128, 64, 255, 95}, 136, 160, 1},
    {"label 17 without the sound test",
     0x5f000009,
     0,
     0,
     17,
     kNoSoundTest,
     1,
     {0, 256, 127, 287},
     136,
     352,
     1},
    {"label 17 with the sound test",
     0x5f000009,
     0,
     0,
     17,
     kOptSoundTest,
     1,
     {128, 256, 255, 287},
     136,
     352,
     1},
    {"label 15 without the sound test",
     0x5f000009,
     0,
     0,
     15,
     kNoSoundTest,
     1,
     {128, 192, 255, 223},
     136,
     288,
     1},
    {"lamp", 0x5f00000a, 200, 64, kOptMusic, 0, 1, {256, 0, 319, 0}, 408, 200, 0},
    {"ones digit", 0x5f00000b, 0, 150, 0, 0, 1, {0, 0, 0, 0}, 440, 150, 0},
    {"tens digit", 0x5f00000c, 0, 150, 0, 0, 1, {0, 0, 0, 0}, 408, 150, 0},
    {"selector", 0x5f00000d, 250, 96, kOptSoundMode, 0, 1, {0, 96, 0, 128}, 392, 250, 0},
    {"slide show", 0x5f000011, 0, 0, 0, 0, 13, {0, 0, 1, 1}, 0, 0, 1},
    {"scrolling line", 0x5f000012, 0, 64, 0, 0, 13, {0, 64, 543, 95}, 48, 480, 1},
    // left -16 (high, signed), top 0x9000 (low, unsigned); width 200, height 0x064 under 0xF000.
    {"centred picture",
     0x5f000013,
     static_cast<i32>(0xFFF09000u),
     static_cast<i32>(0x00C8F064u),
     9,
     0,
     13,
     {-16, 36864, 184, 36964},
     220,
     190,
     1},
    {"centred picture of negative width",
     0x5f000013,
     0,
     static_cast<i32>(0xFFD80010u),
     0,
     0,
     13,
     {0, 0, -40, 16},
     340,
     232,
     1},
    {"practice select", 0x5f000014, 0, 0, 0, 0, 13, {0, 0, 0, 0}, 224, 208, 1},
    {"stage number", 0x5f000015, 0, 0, 0, 0, 13, {0, 0, 0, 0}, 288, 208, 1},
    {"stage caption", 0x5f000016, 0, 0, 0, 0, 13, {0, 256, 143, 303}, 24, 24, 1},
    {"sub-option", 0x5f000017, 0, 0, 0, 0, 13, {0, 0, 0, 0}, 192, 24, 1},
    // destination x -30 (high, signed), y 0xC000 (low, unsigned); source left 100, top 0x8010;
    // width 48, flash flag, height 32.
    {"flash piece",
     0x5f000018,
     static_cast<i32>(0xFFE2C000u),
     static_cast<i32>(0x00648010u),
     0x00301020u,
     0,
     0,
     {100, 32784, 148, 32816},
     -30,
     49152,
     1},
    {"twinkle burst", 0x5f000019, 0, 0, 0, 0, 13, {0, 0, 0, 0}, 0, 0, 0},
    // destination (-8, 300); cells 13, 14, 15 of the font.
    {"text cell",
     0x5f00001a,
     static_cast<i32>(0x012CFFF8u),
     0x0003000D,
     1,
     0,
     13,
     {24, 120, 95, 143},
     -8,
     300,
     1},
    {"text cell of cell -3",
     0x5f00001a,
     0,
     static_cast<i32>(0x0001FFFDu),
     0,
     0,
     13,
     {-24, 120, -1, 143},
     0,
     0,
     1},
    {"player caption", 0x5f00001b, 0, 0, 0, 0, 3, {0, 240, 191, 287}, 448, 0, 1},
    {"player label 2", 0x5f00001c, 0, 0, 2, 0, 3, {0, 192, 239, 239}, 360, 408, 1},
    {"player picture 2", 0x5f00001d, 0, 0, 2, 0, 3, {0, 96, 143, 143}, 0, 0, 1},
    // destination (-40, 100); bytes left -2, top 3, width 4, height 2.
    {"scene piece",
     0x5f00001e,
     static_cast<i32>(0x0064FFD8u),
     0x020403FE,
     0,
     0,
     0,
     {-32, 48, 31, 79},
     -40,
     100,
     1},
    // top 31: slot 1, 480 pixels up.
    {"scene piece of the second picture",
     0x5f00001e,
     0,
     0x01021F01,
     0,
     0,
     1,
     {16, 16, 47, 31},
     0,
     0,
     1},
    {"record quarter", 0x5f00001f, 0, 0, 2, 0, 13, {0, 0, 0, 0}, 0, 0, 0},
};

// Checks set-up alone; no update runs. Kinds that expect visible 0 or an empty src, such as the
// lamp and the digits, get the rest of their sprite from their first update, which later tests
// cover.
TEST_F(FrontOverlayTest, EveryKindStartsWithItsSpriteFromTheRecord) {
    for (const StartRow& row : kStartRows) {
        SCOPED_TRACE(row.what);
        // Must come before Add, because the option labels choose their source rectangle from the
        // options word during set-up.
        theWorld.m_options.Assign(row.options);
        const COverlayTask* t = Add(row.kind, row.x, row.y, row.param);
        ASSERT_NE(t->m_sprite, nullptr);
        EXPECT_EQ(t->m_sprite->slot, row.slot);
        // Scene piece 0x020403FE, lowest byte first: left -2 * 16 = -32, top 3 * 16 = 48, width
        // 64, height 32, hence {-32, 48, 31, 79}. A top of 31 gives 496, which lies past 480, so
        // the piece takes slot 1 and top 16. The centred picture has no minus one: left -16 plus
        // width 200 gives right 184, and its destination is 320 - 100 = 220.
        EXPECT_EQ(t->m_sprite->src, row.src);
        EXPECT_EQ(t->m_sprite->destX, row.destX);
        EXPECT_EQ(t->m_sprite->destY, row.destY);
        EXPECT_EQ(t->m_sprite->visible, row.visible);
    }
}

TEST_F(FrontOverlayTest, StartWordsOfThePackedKinds) {
    // Cell 13 gives the source corner (24, 120) in the first two work words, and the blink mode 17
    // is kept whole in the third, so the row is still to be split off when the cell updates.
    const COverlayTask* cell = Add(kOverlayTextCell, 0, 0x0003000D, 17);
    EXPECT_EQ(cell->m_work[0], 24);
    EXPECT_EQ(cell->m_work[1], 120);
    EXPECT_EQ(cell->m_work[2], 17);
    // phase 4 and target -100 as signed halves.
    const COverlayTask* piece = Add(kOverlayScenePiece, 0, 0, 0xFF9C0004u);
    // Param 0xFF9C0004 splits into the low half 4 and the high half 0xFF9C, which is -100 as a
    // signed half.
    EXPECT_EQ(piece->m_work[0], 4);
    EXPECT_EQ(piece->m_work[1], -100);
    const COverlayTask* flash = Add(kOverlayFlashPiece, 0, 0, 0x00307020u);
    // Param 0x00307020 is width 0x30, flag 7 and height 0x20. The flag stays at its place in bits
    // 12-15, so the word reads 0x7000 and not 7; 512 is the start of the count that the flash test
    // follows down.
    EXPECT_EQ(flash->m_work[0], 512);
    EXPECT_EQ(flash->m_work[1], 0x7000);
    const COverlayTask* label = Add(kOverlayOptionLabel, 0, 0, 11);
    // Param 11 = 9 * 1 + 2 is column 1, row 2. The row is kept for comparison with the cursor, and
    // the picture corner follows as top 32 * 2 = 64 and left 128 * 1 = 128.
    EXPECT_EQ(label->m_work[0], 2);
    EXPECT_EQ(label->m_work[2], 64);
    EXPECT_EQ(label->m_work[3], 128);
    // The high half is the sub-option and the low half the stage index. The caption's scroll word
    // starts at the position of the current sub-option, 3 * 384, so it does not scroll in from 0
    // when the screen opens.
    theWorld.m_selection = 0x00030002;  // sub-option 3
    const COverlayTask* sub = Add(kOverlayPracticeSubOption);
    EXPECT_EQ(sub->m_work[3], 3 * 384);
    const COverlayTask* centred = Add(kOverlayCentredPicture, 0, 0, 5);
    // The life counts down past zero, so a param of 5 lasts 6 updates.
    EXPECT_EQ(UpdatesUntilEnd(centred), 6);
}

TEST_F(FrontOverlayTest, IdentifiersWithoutASetUpEndOnTheirFirstUpdate) {
    // The gaps between the kinds that have a set-up, and two identifiers beyond the last one. Each
    // must end by itself, so that a stray record cannot leave an object in the list for good.
    for (const TypeId kind : {0x5f000000u, 0x5f000001u, 0x5f000004u, 0x5f000007u, 0x5f00000eu,
                              0x5f00000fu, 0x5f000010u, 0x5f000020u, 0x5fffffffu}) {
        SCOPED_TRACE(kind);
        const COverlayTask* t = Add(kind);
        EXPECT_EQ(UpdatesUntilEnd(t), 1);
    }
}

// ---- the boot screen's pieces and the captions ----

TEST_F(FrontOverlayTest, RisingLogoGrowsUpwardAndEndsAt120UpdatesOrAPress) {
    // The logo gains 5 picture rows an update and moves up by the same 5 pixels: 4 + 39 * 5 = 199
    // rows and 276 - 39 * 5 = 81. The lower edge therefore stays at 81 + 199 = 280 while the logo
    // grows.
    const COverlayTask* logo = Add(kOverlayRisingLogo);
    Step(39);
    EXPECT_EQ(logo->m_sprite->src.bottom, 199);
    EXPECT_EQ(logo->m_sprite->destY, 81);
    Step(1);
    EXPECT_EQ(logo->m_sprite->src.bottom, 199);
    EXPECT_EQ(logo->m_sprite->destY, 81);
    // 40 updates have already run, so 80 more make the 120 of a full life. Growth stops at update
    // 39, long before the end.
    EXPECT_EQ(UpdatesUntilEnd(logo), 80);

    const COverlayTask* pressed = Add(kOverlayRisingLogo);
    Step(3);
    // A press ends the logo on the next update, here the fourth, although it has not finished
    // growing.
    theWorld.m_pad.pressed1 = 1;
    EXPECT_EQ(UpdatesUntilEnd(pressed), 1);
}

TEST_F(FrontOverlayTest, TypedLinesTypeTwentyPixelsAFrame) {
    const COverlayTask* first = Add(kOverlayTypedLine, 0, 0, 0);
    const COverlayTask* second = Add(kOverlayTypedLine, 0, 0, 1);
    // The right edge starts at 90 and moves 20 an update: 90 + 21 * 20 = 510, where it stops.
    Step(21);
    EXPECT_EQ(first->m_sprite->src.right, 510);
    Step(1);
    EXPECT_EQ(first->m_sprite->src.right, 510);
    // Both lines have had 22 updates here, so the second ends on its 50th. The first keeps
    // updating during that wait and ends 20 later, on its 70th, which is why the second has to be
    // measured first.
    EXPECT_EQ(UpdatesUntilEnd(second), 28);  // 20 + 50 updates in all
    EXPECT_EQ(UpdatesUntilEnd(first), 20);   // 70 updates
    const COverlayTask* pressed = Add(kOverlayTypedLine);
    theWorld.m_pad.pressed1 = 1;
    EXPECT_EQ(UpdatesUntilEnd(pressed), 1);
}

TEST_F(FrontOverlayTest, ScrollingLineRisesUntilMinus24) {
    // Starts at 480 and rises one pixel an update. From 479, another 503 updates reach -24, and
    // the line ends on the update that gets there.
    const COverlayTask* line = Add(kOverlayScrollingLine, 0, 32);
    Step(1);
    EXPECT_EQ(line->m_sprite->destY, 479);
    EXPECT_EQ(UpdatesUntilEnd(line), 503);
}

TEST_F(FrontOverlayTest, SelectCaptionsFollowTheCharacter) {
    // Set before the adds, so the caption and the labels start with character 2 chosen.
    theWorld.m_options.SetField(kOptCharacter, 2);
    const COverlayTask* caption = Add(kOverlayPlayerCaption);
    const COverlayTask* chosen = Add(kOverlayPlayerLabel, 0, 0, 2);
    const COverlayTask* other = Add(kOverlayPlayerLabel, 0, 0, 1);
    // 48 updates cover one and a half blink cycles: the chosen label is hidden for 16, shown for
    // 16 and hidden again, while the label of another character stays steady.
    for (int n = 1; n <= 48; ++n) {
        Step();
        SCOPED_TRACE(n);
        EXPECT_EQ(chosen->m_sprite->visible, n > 16 && n <= 32 ? 1 : 0);
        EXPECT_EQ(other->m_sprite->visible, 1);
    }
    // The caption's row follows the character: top 240 + 48 * 2 = 336, and 240 + 48 * 3 = 384 for
    // character 3 below.
    EXPECT_EQ(caption->m_sprite->src, (RECT{0, 336, 239, 383}));
    theWorld.m_options.SetField(kOptCharacter, 3);
    // With character 3 set, labels 1 and 2 are both hidden. 40 updates are longer than a full
    // 32-update blink cycle, so a label that merely blinked would be caught.
    for (int n = 0; n < 40; ++n) {
        Step();
        EXPECT_EQ(chosen->m_sprite->visible, 0);
        EXPECT_EQ(other->m_sprite->visible, 0);
    }
    EXPECT_EQ(caption->m_sprite->src, (RECT{0, 384, 239, 431}));
}

// ---- the title menu ----

class TitleMenuTest : public FrontOverlayTest {
  protected:
    // Several tests call TearDown and SetUp again for each row, so what the menu needs is rebuilt
    // here: an open screen, the title picture 10, and a record in row 0 whose tag 77 shows that
    // the menu chose that row.
    void SetUp() override {
        FrontOverlayTest::SetUp();
        OpenScreen();
        PutPicture(10, 384, 304, 9);
        GiveSnapshot(0, TaggedSnapshot(77));
    }
    // The menu once its fade-in has finished (state 2).
    COverlayTask* RunningMenu() {
        COverlayTask* menu = Add(kOverlayTitleMenu);
        // State 2 begins on frame 34: the first frame enters state 1, and the fade-in takes the
        // next 33. Tests that use this helper count their frames from that point.
        for (int n = 0; n < 34; ++n) Frame();
        EXPECT_EQ(menu->m_work[0], 2);
        return menu;
    }
    // The frame on which the menu fades out (from now), 0 within limit.
    int FramesUntilFadeOut(const COverlayTask* menu, int limit = 1000) {
        // Input that a test set just before the call acts on the first frame counted. A result of
        // 0 means that the limit ran out, which no expected count can match.
        for (int n = 1; n <= limit; ++n) {
            Frame();
            if (menu->m_work[0] == 3) return n;
        }
        return 0;
    }
};

TEST_F(TitleMenuTest, WithoutInputItFadesInShowsTheRecordAndStartsTheDemonstration) {
    COverlayTask* menu = Add(kOverlayTitleMenu);
    // The first frame does the whole set-up of the screen: eight items, the picture in slot 13,
    // the record and the fade-in. The checks below rely on nothing being spread over later frames.
    Frame();
    std::vector<SpawnEntry> items = Spawns(kOverlayTitleMenuItem);
    ASSERT_EQ(items.size(), 8u);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(items[static_cast<std::size_t>(k)].x, k);
        // The handle, not a pointer, ties each item to the menu, so an item can find out that its
        // menu has gone.
        EXPECT_EQ(items[static_cast<std::size_t>(k)].param, menu->Handle());
    }
    ASSERT_EQ(Spawns(kTaskBrightnessFade).size(), 1u);
    // Brightness runs from -255 to 0 by 8 an update. The fade-out below uses the same 8 with its
    // sign turned, 0xFFFFFFF8 = -8.
    EXPECT_EQ(Spawns(kTaskBrightnessFade)[0],
              (SpawnEntry{kListTask, -255, 0, kTaskBrightnessFade, 8, 0}));
    EXPECT_EQ(ShownTag(), 77);
    EXPECT_EQ(theWorld.m_screen.SlotPictureId(13), 10u);
    EXPECT_EQ(theWorld.m_requests.m_bits, 0u);

    std::vector<std::pair<int, int>> changes;  // (frame, new state)
    int state = menu->m_work[0];
    changes.push_back({1, state});
    int frame = 1;
    while (menu->m_alive != 0 && frame < 1000) {
        Frame();
        ++frame;
        // The assignment inside the braces records the new state and makes it the one to compare
        // with on the next frame.
        if (menu->m_work[0] != state) changes.push_back({frame, state = menu->m_work[0]});
        // The last frame before the idle time is up: the fade-out must not have been added yet.
        if (frame == 635) {
            EXPECT_EQ(Spawns(kTaskBrightnessFade).size(), 1u);
        }
    }
    // States in order: 1 fading in, 2 running, 3 fading out, 4 done. The idle time is 636 - 34 =
    // 602 frames, and each fade lasts 33. The request follows one frame after state 4, on frame
    // 670, when the menu also ends.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{1, 1}, {34, 2}, {636, 3}, {669, 4}}));
    EXPECT_EQ(frame, 670);
    EXPECT_EQ(theWorld.m_requests.m_bits, kReqDemo);
    ASSERT_EQ(Spawns(kTaskBrightnessFade).size(), 2u);
    EXPECT_EQ(Spawns(kTaskBrightnessFade)[1],
              (SpawnEntry{kListTask, 0, -255, kTaskBrightnessFade, 0xFFFFFFF8u, 0}));
    EXPECT_EQ(theWorld.m_input.m_locked, 1);
    EXPECT_EQ(JingleSteps(), 0);
}

TEST_F(TitleMenuTest, AFailedPictureRaisesTheRequest) {
    // With the screen shut down the picture cannot be loaded. The menu raises the request and
    // still enters state 1, so a failed picture does not stop its state machine.
    theWorld.m_screen.Shutdown();
    const COverlayTask* menu = Add(kOverlayTitleMenu);
    Frame();
    EXPECT_EQ(theWorld.m_requests.m_bits, kReqPictureFailed);
    EXPECT_EQ(menu->m_work[0], 1);
}

struct PageTwoRow {
    u32 options;
    // The item is 4, plus 1 for key control and plus 2 for practice. The cursor goes to the middle
    // of that item's 128-pixel row: item 6 is row 2, so 128 * 2 + 64 = 320.
    i32 item;
    i32 cursorY;
};

TEST_F(TitleMenuTest, ButtonOneOnTheStartItemOpensPageTwoOnTheLastChoice) {
    const PageTwoRow rows[] = {{0, 4, 64},
                               {kOptKeyControl, 5, 192},
                               {kOptPractice, 6, 320},
                               {kOptPractice | kOptKeyControl, 7, 448}};
    for (const PageTwoRow& row : rows) {
        SCOPED_TRACE(row.item);
        // Gives each row a fresh world. The pairs stay balanced, because the framework's own SetUp
        // precedes the first TearDown here and its own TearDown follows the last SetUp.
        TearDown();
        SetUp();
        theWorld.m_options.Assign(row.options);
        COverlayTask* menu = RunningMenu();
        theWorld.m_pad.pressed1 = 1;
        Frame();
        EXPECT_EQ(menu->m_work[1], row.item);
        EXPECT_EQ(theWorld.m_input.m_cursorX, 0);
        EXPECT_EQ(theWorld.m_input.m_cursorY, row.cursorY);
        EXPECT_EQ(JingleSteps(), 1);
        // The menu takes the item from the cursor row on each frame, so this second frame would
        // fall back to item 4 if the cursor had not been moved along. For item 5: 192 / 128 = 1,
        // and 4 + 1 = 5.
        Frame();
        EXPECT_EQ(menu->m_work[1], row.item);  // the cursor stands on its row
        EXPECT_EQ(menu->m_work[0], 2);

        // Button 2 leads back to page 1 with item 0 and the cursor at the top, whichever item page
        // 2 stood on.
        theWorld.m_pad.pressed2 = 1;
        Frame();
        EXPECT_EQ(menu->m_work[1], 0);
        EXPECT_EQ(theWorld.m_input.m_cursorY, 0);
        EXPECT_EQ(JingleSteps(), 2);
    }
}

TEST_F(TitleMenuTest, ButtonTwoOnPageOneDoesNothing) {
    COverlayTask* menu = RunningMenu();
    // 300 / 128 = 2, so the item becomes 2. The frame after it lets that change and its sound
    // happen before the jingles are counted; otherwise they would be blamed on the button.
    theWorld.m_input.SetCursor(5, 300);
    Frame();
    const int jingles = JingleSteps();
    theWorld.m_pad.pressed2 = 1;
    Frame();
    EXPECT_EQ(menu->m_work[1], 2);
    EXPECT_EQ(theWorld.m_input.m_cursorY, 300);
    EXPECT_EQ(JingleSteps(), jingles);
    EXPECT_EQ(menu->m_work[0], 2);
}

TEST_F(TitleMenuTest, AnItemChangeRestartsTheIdleTimeOnEitherPage) {
    {
        COverlayTask* menu = RunningMenu();
        // 100 frames use up part of the 602 idle frames. If the change of item did not restart the
        // count, the fade-out would come after about 502 frames and not 602.
        for (int n = 0; n < 100; ++n) Frame();
        theWorld.m_input.SetCursor(0, 128);  // onto item 1
        EXPECT_EQ(FramesUntilFadeOut(menu), 602);
    }
    // The inner blocks keep each menu pointer from being used after this TearDown, which does away
    // with the world it points into.
    TearDown();
    SetUp();
    {
        COverlayTask* menu = RunningMenu();
        for (int n = 0; n < 100; ++n) Frame();
        theWorld.m_pad.pressed1 = 1;  // page 2
        EXPECT_EQ(FramesUntilFadeOut(menu), 602);
        // Running out of idle time on page 2 still leaves choice 0, the same value that leads to
        // the demonstration on page 1.
        EXPECT_EQ(menu->m_work[3], 0);  // the demonstration
    }
}

struct ChoiceRow {
    i32 item;
    // The request bit that the menu raises when it ends with this item.
    u32 request;
    u32 optionsAfter;  // practice and key control
};

TEST_F(TitleMenuTest, EveryItemAssignsItsRequestKeepingFailuresAndClose) {
    // Items 1 to 3 leave practice and key control as they were. Items 4 to 7 write both bits from
    // the item number: bit 0 is key control and bit 1 is practice, so item 6 sets practice and
    // clears key control.
    const ChoiceRow choices[] = {
        {1, kReqRecords, kOptKeyControl},
        {2, kReqOptions, kOptKeyControl},
        {3, kReqQuit, kOptKeyControl},
        {4, kReqPlayerSelect, 0},
        {5, kReqPlayerSelect, kOptKeyControl},
        {6, kReqPlayerSelect, kOptPractice},
        {7, kReqPlayerSelect, kOptPractice | kOptKeyControl},
    };
    // Requests already pending when the menu ends. Entry e of kept below is what must survive of
    // entry e here: close and the two failure bits stay, back and done are dropped.
    const u32 earlier[] = {0, kReqClose, kReqPictureFailed | kReqBack, kReqBack,
                           kReqSoundFailed | kReqDone};
    const u32 kept[] = {0, kReqClose, kReqPictureFailed, 0, kReqSoundFailed};
    for (const ChoiceRow& c : choices) {
        for (std::size_t e = 0; e < std::size(earlier); ++e) {
            SCOPED_TRACE(testing::Message() << "item " << c.item << " earlier " << earlier[e]);
            TearDown();
            SetUp();
            // Starting with key control set lets items 4 and 6 prove that the bit is cleared, and
            // items 1 to 3 that it is left alone.
            theWorld.m_options.Assign(kOptKeyControl);  // one of the two bits set before
            COverlayTask* menu = RunningMenu();
            // Items 4 to 7 stand on page 2, so a first press on item 0 has to open that page. The
            // press lasts one frame and does not choose anything there.
            if (c.item >= 4) {
                theWorld.m_pad.pressed1 = 1;
                Frame();
            }
            // The first pixel of the item's row; items 1 and 5, for example, share y 128, and the
            // open page decides between them. The next frame makes the item follow the cursor, so
            // the selection is checked before the press that chooses it.
            theWorld.m_input.SetCursor(0, 128 * (c.item & 3));
            Frame();
            ASSERT_EQ(menu->m_work[1], c.item);
            theWorld.m_pad.pressed1 = 1;
            Frame();
            EXPECT_EQ(menu->m_work[0], 3);
            EXPECT_EQ(menu->m_work[3], c.item);
            EXPECT_EQ(theWorld.m_input.m_locked, 1);
            while (menu->m_work[0] != 4) Frame();
            // Assigned after state 4 and just before the menu's last frame, so these are exactly
            // the bits that its request meets.
            theWorld.m_requests.Assign(earlier[e]);
            Frame();
            EXPECT_EQ(menu->m_alive, 0);
            EXPECT_EQ(theWorld.m_requests.m_bits, c.request | kept[e]);
            EXPECT_EQ(theWorld.m_options.m_bits & (kOptPractice | kOptKeyControl), c.optionsAfter);
        }
    }
}

TEST_F(TitleMenuTest, ItemsShowTheirPageAndTheCurrentOneBlinksUntilTheMenuEnds) {
    COverlayTask* menu = Add(kOverlayTitleMenu);
    Frame();
    std::vector<const CGameObject*> items;
    // The menu adds its items behind itself in the list, so following m_next from it gives items 0
    // to 7 in order.
    for (const CGameObject* o = menu->m_next; o != nullptr; o = o->m_next) items.push_back(o);
    ASSERT_EQ(items.size(), 8u);
    for (int n = 1; n <= 130; ++n) {
        SCOPED_TRACE(n);
        // The checks run before the frame, so n counts the updates an item has had. Item 0 is
        // hidden for n 1 to 32 and shown for 33 to 64. 130 rounds cover two full cycles and a
        // little more, long enough to see that the other items do not blink.
        EXPECT_EQ(items[0]->m_sprite->visible, ((n - 1) & 32) != 0 ? 1 : 0);
        for (int k = 1; k < 4; ++k)
            EXPECT_EQ(items[static_cast<std::size_t>(k)]->m_sprite->visible, 1);
        for (int k = 4; k < 8; ++k)
            EXPECT_EQ(items[static_cast<std::size_t>(k)]->m_sprite->visible, 0);
        Frame();
    }
    theWorld.m_pad.pressed1 = 1;  // page 2 on item 4
    Frame();
    Frame();
    for (int k = 0; k < 4; ++k) EXPECT_EQ(items[static_cast<std::size_t>(k)]->m_sprite->visible, 0);
    // Starts at 5 because item 4 is the current one and blinks, so its visibility depends on the
    // counter.
    for (int k = 5; k < 8; ++k) EXPECT_EQ(items[static_cast<std::size_t>(k)]->m_sprite->visible, 1);

    theWorld.m_input.SetCursor(0, 128);
    Frame();
    theWorld.m_pad.pressed1 = 1;
    Frame();
    while (menu->m_alive != 0) Frame();
    // The items notice the end of their menu in the same frame in which it dies. One more update
    // then leaves the list empty.
    for (const CGameObject* item : items) EXPECT_EQ(item->m_alive, 0);
    Step();
    EXPECT_EQ(theWorld.m_overlayList.Count(), 0);
}

TEST_F(FrontOverlayTest, AnItemWithoutItsMenuEnds) {
    // Neither 0 nor 12345 leads to a title menu, and an item that cannot find its menu ends on its
    // first update without touching it.
    EXPECT_EQ(UpdatesUntilEnd(Add(kOverlayTitleMenuItem, 1, 0, 0)), 1);
    EXPECT_EQ(UpdatesUntilEnd(Add(kOverlayTitleMenuItem, 1, 0, 12345)), 1);
    // A handle of an object that is gone.
    COverlayTask* gone = Add(0x5f000004);
    // The handle has to be read while the object exists. The kind has no set-up, so it ends on the
    // first of the two updates and is removed on the second; after that the handle refers to
    // nothing.
    const u32 handle = gone->Handle();
    Step(2);
    EXPECT_EQ(UpdatesUntilEnd(Add(kOverlayTitleMenuItem, 1, 0, handle)), 1);
}

// ---- the options pieces ----

TEST_F(FrontOverlayTest, HelpLinesByCursorRowAndPage) {
    // The help picture's line of each options row, bit 7 a two-line help.
    const i32 kLines[18] = {0,  129, 3,  132, 134, 136, 138, 12, 13,
                            14, 15,  16, 145, 147, 149, 151, 25, 12};
    for (const u32 soundTest : {0u, kOptSoundTest}) {
        theWorld.m_options.Assign(soundTest);
        for (i32 r = 0; r < 18; ++r) {
            SCOPED_TRACE(testing::Message() << "row " << r << " sound test " << soundTest);
            const i32 page = r < 9 ? 0 : 9;
            const COverlayTask* help = Add(kOverlayOptionHelp, 0, 0, static_cast<u32>(page));
            // The last pixel of the row, to pin down the row height of 54. Row 11 on page 9 gives
            // 54 * 2 + 53 = 161, and 161 / 54 = 2, so the help row is 9 + 2 = 11.
            theWorld.m_pad.cursorY = 54 * (r - page) + 53;
            Step();
            i32 v = kLines[r];
            if (soundTest == 0 && r == 16) v = kLines[7];
            if (soundTest == 0 && r == 17) v = kLines[8];
            // The low seven bits are the line number, 24 pixels a line, and bit 7 makes the source
            // two lines high. Row 12 holds 145 = 128 + 17, so the source runs from 408 to 455.
            const i32 top = 24 * (v & 127);
            EXPECT_EQ(help->m_sprite->src, (RECT{0, top, 383, top + (v >= 128 ? 47 : 23)}));
            EXPECT_EQ(help->m_sprite->visible, 1);
            // Ends this row's help line, so that 36 of them do not pile up. The help pointer must
            // not be used after this.
            theWorld.m_overlayList.Clear();
        }
    }
    // A page offset from a script that points past the table hides the line.
    const COverlayTask* help = Add(kOverlayOptionHelp, 0, 0, 10);
    // Row 8 on a page that starts at 10 would be entry 18, one past the last entry 17. The line is
    // hidden, and moving the cursor back to row 0, entry 10, shows it again.
    theWorld.m_pad.cursorY = 8 * 54;
    Step();
    EXPECT_EQ(help->m_sprite->visible, 0);
    theWorld.m_pad.cursorY = 0;
    Step();
    EXPECT_EQ(help->m_sprite->visible, 1);
    EXPECT_EQ(help->m_sprite->src, (RECT{0, 360, 383, 383}));
    const COverlayTask* caption = Add(kOverlayOptionHelp, 0, 0, 0xFFFFFFFFu);
    EXPECT_EQ(UpdatesUntilEnd(caption, 300), 0);
}

TEST_F(FrontOverlayTest, TheLabelUnderTheCursorBlinks) {
    const COverlayTask* label = Add(kOverlayOptionLabel, 0, 0, 2);
    // The first pixel of row 2, the row of a label with param 2. The label's counter runs from its
    // first update, so it is hidden for updates 1 to 15 and shown from 16 to 31.
    theWorld.m_pad.cursorY = 2 * 54;
    for (int n = 1; n <= 48; ++n) {
        Step();
        EXPECT_EQ(label->m_sprite->visible, (n & 16) != 0 ? 1 : 0) << n;
    }
    theWorld.m_pad.cursorY = 3 * 54;
    // These updates take the counter from 49 to 68. From 64 on, bit 4 is clear, so a label that
    // still blinked would vanish within the loop.
    for (int n = 0; n < 20; ++n) {
        Step();
        EXPECT_EQ(label->m_sprite->visible, 1);
    }
}

TEST_F(FrontOverlayTest, LampsShowTheirOptionOnOrOff) {
    struct Row {
        u32 mask, options;
        i32 top;
    };
    // The on picture stands at the row from the record and the off picture 32 below it. The second
    // row shows that other options do not light the lamp. With a mask of 0, the lamp is on for an
    // empty options word and off once a bit is set.
    const Row rows[] = {
        {kOptMusic, kOptMusic, 64}, {kOptMusic, kOptSoundOn, 96}, {0, 0, 64}, {0, kOptSoundOn, 96}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.mask << " " << r.options);
        theWorld.m_options.Assign(r.options);
        const COverlayTask* lamp = Add(kOverlayOptionLamp, 200, 64, r.mask);
        // Set-up leaves the lamp hidden and without source rows; the first update reads the
        // option, fills them in and shows it.
        Step();
        EXPECT_EQ(lamp->m_sprite->src, (RECT{256, r.top, 319, r.top + 31}));
        EXPECT_EQ(lamp->m_sprite->destY, 200);
        EXPECT_EQ(lamp->m_sprite->visible, 1);
    }
}

TEST_F(FrontOverlayTest, DigitsShowASettingsFieldOrATaskWord) {
    theWorld.m_settings.Assign(kDefaultSettings);
    theWorld.m_settings.SetField(kSetContrast, 37);
    // The two low bits serve the fallback rows below: with param 3 and a handle that finds no
    // task, 3 is no longer a word index but the field mask 0x3, so the digits show 2 and 0.
    theWorld.m_settings.SetField(0x3, 2);
    // A task that lives for good, and one that ends at once and is freed.
    CSystemTask* task = theWorld.m_taskList.Add(MakeSpawnRecord(0, 0, 0x6f0000ff));
    // A countdown that starts at -1 does not run out, so this task stays alive to lend its words
    // to the digits.
    task->m_update = &CGameObject::UpdateCountdown;
    task->m_work[0] = -1;
    CSystemTask* gone = theWorld.m_taskList.Add(MakeSpawnRecord(0, 0, 0x6f0000ff));
    // Read before the two updates below, the first of which ends the task and the second of which
    // frees it. The count check after them makes sure that the handle really is stale.
    const i32 goneHandle = static_cast<i32>(gone->Handle());
    theWorld.m_taskList.Update();
    theWorld.m_taskList.Update();
    ASSERT_EQ(theWorld.m_taskList.Count(), 1);
    task->m_work[3] = 42;
    task->m_work[4] = 9;
    const i32 taskHandle = static_cast<i32>(task->Handle());
    // An overlay is no system task.
    const i32 overlayHandle = static_cast<i32>(Add(kOverlayTitleMenu)->Handle());

    struct Row {
        const char* what;
        i32 x;
        u32 param;
        i32 ones, tens;
    };
    // Digits are split in decimal: contrast 37 gives ones 7 and tens 3, and word 3 with 42 gives 2
    // and 4. The tens digit of 9 is still drawn, as a 0.
    const Row rows[] = {
        {"settings field", 0, kSetContrast, 7, 3},
        {"task word 3", taskHandle, 3, 2, 4},
        {"task word 4", taskHandle, 4, 9, 0},
        {"a task that is gone", goneHandle, 3, 2, 0},
        {"an overlay's handle", overlayHandle, 3, 2, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const COverlayTask* ones = Add(kOverlayOptionOnesDigit, r.x, 150, r.param);
        const COverlayTask* tens = Add(kOverlayOptionTensDigit, r.x, 150, r.param);
        Step();
        // Digit d takes the 32-pixel column at 32 * d, so the 7 of contrast 37 spans 224 to 255.
        EXPECT_EQ(ones->m_sprite->src, (RECT{32 * r.ones, 288, 32 * r.ones + 31, 319}));
        EXPECT_EQ(tens->m_sprite->src, (RECT{32 * r.tens, 288, 32 * r.tens + 31, 319}));
        EXPECT_EQ(ones->m_sprite->visible, 1);
        EXPECT_EQ(tens->m_sprite->visible, 1);
    }
}

TEST_F(FrontOverlayTest, SelectorsShowTheirFieldsFourValues) {
    // Source left for field values 0 to 3. Values 0 and 2 share the first picture.
    const i32 kLefts[4] = {0, 96, 0, 192};
    for (u32 v = 0; v < 4; ++v) {
        SCOPED_TRACE(v);
        theWorld.m_options.Assign(0);
        // SetField takes the plain value v and the field's mask; the selector has to bring it back
        // to 0..3 before it can choose a picture.
        theWorld.m_options.SetField(kOptSoundMode, v);
        const COverlayTask* selector = Add(kOverlayOptionSelector, 250, 96, kOptSoundMode);
        Step();
        EXPECT_EQ(selector->m_sprite->src, (RECT{kLefts[v], 96, kLefts[v] + 95, 128}));
        EXPECT_EQ(selector->m_sprite->visible, 1);
    }
}

// ---- the practice select ----

class PracticeSelectTest : public FrontOverlayTest {
  protected:
    // Gives each of the nine indexes its own record, tagged 100 + index, so that a test can tell
    // from ShownTag which stage's record is playing. The selection starts at index 0, sub-option
    // 0.
    void SetUp() override {
        FrontOverlayTest::SetUp();
        OpenScreen();
        PutPicture(181, 432, 320, 11);
        for (int row = 0; row < 9; ++row) GiveSnapshot(row, TaggedSnapshot(100 + row));
        theWorld.m_selection = 0;
    }
    static void SetProgress(u32 reached, u32 grade, bool extraSet) {
        CBitFlags& o = theWorld.m_options;
        // Clears the whole word first, so that no progress is left over from an earlier row of a
        // table.
        o.Assign(0);
        o.SetField(kOptStageReached, reached);
        o.SetField(kOptClearGrade, grade);
        o.SetTo(kOptExtraSet, extraSet ? 1 : 0);
    }
    COverlayTask* Menu() {
        COverlayTask* menu = Add(kOverlayPracticeSelect);
        // 19 frames: the third frame starts the fade-in, and its 16 updates follow. The menu takes
        // cursor pushes and buttons in state 2, so tests begin there.
        EXPECT_EQ(FramesUntilState(menu, 2), 19);
        return menu;
    }
    static int FramesUntilState(const CGameObject* menu, i32 state, int limit = 200) {
        // Runs at least one frame even if the state is already reached, and returns 0 when the
        // limit runs out. Push therefore looks at the state before it calls this.
        for (int n = 1; n <= limit; ++n) {
            Frame();
            if (menu->m_work[0] == state) return n;
        }
        return 0;
    }
    // One push of the cursor from the centre, then back to the menu.
    static void Push(const CGameObject* menu, i32 dx, i32 dy) {
        // Pushes are measured from the centre (320, 240), and more than 80 pixels count as a step.
        // A stage step leaves state 2 for the fade through black, so the helper waits until the
        // menu accepts input again.
        theWorld.m_input.SetCursor(320 + dx, 240 + dy);
        Frame();
        if (menu->m_work[0] != 2) FramesUntilState(menu, 2);
    }
    // Both halves of the selection are read with their sign, so an index or sub-option that went
    // below 0 would show as a negative number and not as 65535.
    static i32 Index() { return static_cast<i16>(theWorld.m_selection & 0xFFFF); }
    static i32 Sub() { return static_cast<i16>(theWorld.m_selection >> 16); }
};

TEST_F(PracticeSelectTest, StartsBlackShowsTheStagesRecordAndFadesIn) {
    COverlayTask* menu = Add(kOverlayPracticeSelect);
    Frame();
    EXPECT_EQ(Spawns(kOverlayPracticeStageNumber).size(), 1u);
    EXPECT_EQ(Spawns(kOverlayPracticeStageCaption).size(), 1u);
    EXPECT_EQ(Spawns(kOverlayPracticeSubOption).size(), 1u);
    ASSERT_EQ(Spawns(kTaskBrightnessFade).size(), 1u);
    // Unlike the other fades this one goes from -255 to -255 with a step of 0: it holds the screen
    // black while the companions start and the record is loaded.
    EXPECT_EQ(Spawns(kTaskBrightnessFade)[0],
              (SpawnEntry{kListTask, -255, -255, kTaskBrightnessFade, 0, 0}));
    Frame();
    EXPECT_EQ(ShownTag(), -1);
    Frame();
    EXPECT_EQ(ShownTag(), 100);
    EXPECT_EQ(theWorld.m_screen.SlotPictureId(13), 181u);
    ASSERT_EQ(Spawns(kTaskBrightnessFade).size(), 2u);
    EXPECT_EQ(Spawns(kTaskBrightnessFade)[1],
              (SpawnEntry{kListTask, -255, 0, kTaskBrightnessFade, 16, 0}));
    EXPECT_EQ(menu->m_sprite->src, (RECT{0, 64, 191, 127}));
    EXPECT_EQ(menu->m_work[0], 1);
    // Moves the cursor far from the centre during the fade-in. Reaching state 2 must put it back
    // at (320, 240), or the menu would take a step at once.
    theWorld.m_input.SetCursor(10, 10);
    EXPECT_EQ(FramesUntilState(menu, 2), 16);
    EXPECT_EQ(theWorld.m_input.m_cursorX, 320);
    EXPECT_EQ(theWorld.m_input.m_cursorY, 240);
    EXPECT_EQ(theWorld.m_requests.m_bits, 0u);
}

TEST_F(PracticeSelectTest, StageCountAndSubOptionCountFollowTheProgress) {
    struct Row {
        u32 reached, grade;
        bool extraSet;
        // Where wrapping left from index 0 ends: 0 when one stage is open, 7 when all eight are,
        // and 8 when a clear grade adds the special runs. The counts that follow are the
        // sub-options on a stage and at index 8; -1 marks an index 8 that cannot be reached.
        i32 leftOfFirst;  // the index one step left of 0
        i32 subsBelow8, subsAt8;
    };
    // The extra set raises a stage's sub-options from 4 to 5. At index 8 the count is the grade,
    // with grade 6 held at 4.
    const Row rows[] = {
        {1, 0, false, 0, 4, -1}, {1, 0, true, 0, 5, -1}, {8, 0, false, 7, 4, -1},
        {8, 1, false, 8, 4, 1},  {8, 2, true, 8, 5, 2},  {8, 3, false, 8, 4, 3},
        {8, 4, false, 8, 4, 4},  {8, 6, false, 8, 4, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << "reached " << r.reached << " grade " << r.grade << " extra " << r.extraSet);
        TearDown();
        SetUp();
        SetProgress(r.reached, r.grade, r.extraSet);
        const COverlayTask* menu = Menu();
        // Up from 0 wraps to the last sub-option, down from the last back to 0.
        Push(menu, 0, -81);
        EXPECT_EQ(Sub(), r.subsBelow8 - 1);
        Push(menu, 0, 81);
        EXPECT_EQ(Sub(), 0);
        for (i32 s = 1; s < r.subsBelow8; ++s) Push(menu, 0, 81);
        EXPECT_EQ(Sub(), r.subsBelow8 - 1);
        Push(menu, 0, 81);
        EXPECT_EQ(Sub(), 0);
        Push(menu, 0, 80);  // not beyond 80: nothing
        EXPECT_EQ(Sub(), 0);

        Push(menu, -81, 0);
        EXPECT_EQ(Index(), r.leftOfFirst);
        Push(menu, 81, 0);
        EXPECT_EQ(Index(), 0);
        // Without a clear grade, index 8 does not exist, so there is nothing further to check in
        // this row.
        if (r.subsAt8 < 0) continue;
        Push(menu, -81, 0);
        ASSERT_EQ(Index(), 8);
        Push(menu, 0, -81);
        // One step up from sub-option 0 wraps to the last one, which gives the count. With grade 1
        // there is a single sub-option, and the step stays at 0.
        EXPECT_EQ(Sub(), r.subsAt8 - 1);
    }
}

TEST_F(PracticeSelectTest, SteppingOntoTheSpecialRunsClearsTheSubOption) {
    SetProgress(8, 3, false);
    const COverlayTask* menu = Menu();
    Push(menu, 0, 81);
    Push(menu, 0, 81);
    // Two steps down at index 0: sub-option 2 in the high half, index 0 in the low half. The step
    // left onto index 8 then clears the high half, since the sub-options there are different ones.
    EXPECT_EQ(theWorld.m_selection, 0x00020000u);
    Push(menu, -81, 0);
    EXPECT_EQ(theWorld.m_selection, 8u);
    EXPECT_EQ(menu->m_sprite->src, (RECT{0, 192, 191, 255}));
    EXPECT_EQ(ShownTag(), 108);
    // The first of the eight pushes wraps from 8 to 0, and the other seven lead to 7.
    for (int n = 0; n < 8; ++n) Push(menu, 81, 0);
    EXPECT_EQ(Index(), 7);
    EXPECT_EQ(menu->m_sprite->src, (RECT{0, 128, 191, 191}));
    Push(menu, 0, 81);
    Push(menu, 81, 0);
    EXPECT_EQ(theWorld.m_selection, 8u);
    Push(menu, 81, 0);  // past the last: back to the first, the sub-option kept
    Push(menu, 0, 81);
    Push(menu, 81, 0);
    // Sub-option 1 survives the step from index 0 to index 1; just the step onto index 8 clears
    // it.
    EXPECT_EQ(theWorld.m_selection, 0x00010001u);
}

TEST_F(PracticeSelectTest, AStageStepFadesThroughBlackWhileTheCompanionsChange) {
    SetProgress(8, 0, false);
    const COverlayTask* menu = Menu();
    // The companions were added behind the menu in the order number, caption, sub-option, so
    // m_next reaches them.
    const CGameObject* number = menu->m_next;
    const CGameObject* caption = number->m_next;
    ASSERT_EQ(number->m_typeId, kOverlayPracticeStageNumber);
    EXPECT_EQ(number->m_sprite->src, (RECT{0, 0, 63, 63}));
    const std::size_t fades = Spawns(kTaskBrightnessFade).size();
    theWorld.m_input.SetCursor(420, 240);
    Frame();
    // The index changes on the frame of the push, but the pictures follow later: black on the next
    // frame, the new number on the one after, the new record and the fade-in on the third. The
    // player does not see the change happen.
    EXPECT_EQ(menu->m_work[0], 7);
    EXPECT_EQ(Index(), 1);
    Frame();  // black at once
    ASSERT_EQ(Spawns(kTaskBrightnessFade).size(), fades + 1);
    EXPECT_EQ(Spawns(kTaskBrightnessFade).back(),
              (SpawnEntry{kListTask, -255, -255, kTaskBrightnessFade, 0, 0}));
    EXPECT_EQ(number->m_sprite->src.left, 0);
    Frame();
    EXPECT_EQ(number->m_sprite->src, (RECT{64, 0, 127, 63}));
    EXPECT_EQ(Spawns(kTaskBrightnessFade).size(), fades + 1);  // still black
    Frame();
    EXPECT_EQ(ShownTag(), 101);
    EXPECT_EQ(Spawns(kTaskBrightnessFade).back(),
              (SpawnEntry{kListTask, -255, 0, kTaskBrightnessFade, 16, 0}));

    // Onto stage 8 (index 7): the number goes, the caption stays.
    FramesUntilState(menu, 2);
    // Six steps from index 1 to index 7.
    for (int n = 0; n < 6; ++n) Push(menu, 81, 0);
    EXPECT_EQ(Index(), 7);
    EXPECT_EQ(number->m_sprite->visible, 0);
    EXPECT_EQ(caption->m_sprite->visible, 1);
}

TEST_F(PracticeSelectTest, SubOptionCaptionScrollsAndWidensForTheSpecialRuns) {
    SetProgress(8, 2, false);
    const COverlayTask* menu = Menu();
    const CGameObject* sub = menu->m_next->m_next->m_next;
    ASSERT_EQ(sub->m_typeId, kOverlayPracticeSubOption);
    EXPECT_EQ(sub->m_sprite->src, (RECT{192, 64, 287, 111}));
    theWorld.m_input.SetCursor(320, 340);
    Frame();
    // The scroll word counts eighths of a pixel, and one sub-option is 48 pixels, or 384. The
    // first step is 384 / 8 = 48, that is 6 pixels, so the top moves from 64 to 70.
    EXPECT_EQ(sub->m_work[3], 48);  // an eighth of 384, rounded up
    EXPECT_EQ(sub->m_sprite->src, (RECT{192, 70, 287, 117}));
    // Rounding the eighth up keeps each step at least 1, so the scroll lands on 384 exactly and
    // does not stall just short of it. The cursor was set once, and a single step in 60 frames
    // shows that the menu does not repeat the push.
    for (int n = 0; n < 60; ++n) Frame();
    EXPECT_EQ(sub->m_work[3], 384);
    EXPECT_EQ(sub->m_sprite->src, (RECT{192, 112, 287, 159}));

    Push(menu, -81, 0);  // onto index 8: sub-option 0, caption at once at 0
    EXPECT_EQ(Index(), 8);
    EXPECT_EQ(sub->m_work[3], 0);
    EXPECT_EQ(sub->m_sprite->src, (RECT{288, 64, 431, 111}));
    // The wider caption moves from x 192 to x 24, the place of the stage caption, which has to be
    // hidden here.
    EXPECT_EQ(sub->m_sprite->destX, 24);
    EXPECT_EQ(menu->m_next->m_next->m_sprite->visible, 0);  // the stage caption
}

TEST_F(PracticeSelectTest, ButtonsFadeOutAndRaiseDoneOrBack) {
    for (const int button : {1, 2}) {
        SCOPED_TRACE(button);
        TearDown();
        SetUp();
        SetProgress(8, 3, false);
        const COverlayTask* menu = Menu();
        Push(menu, -81, 0);
        Push(menu, 0, 81);
        Push(menu, 0, 81);
        // Index 8 with sub-option 2, a selection with both halves in use, so that the check at the
        // end shows that neither button alters it.
        EXPECT_EQ(theWorld.m_selection, 0x20008u);
        const std::size_t fades = Spawns(kTaskBrightnessFade).size();
        (button == 1 ? theWorld.m_pad.pressed1 : theWorld.m_pad.pressed2) = 1;
        Frame();
        EXPECT_EQ(menu->m_work[0], button == 1 ? 3 : 5);
        ASSERT_EQ(Spawns(kTaskBrightnessFade).size(), fades + 1);
        EXPECT_EQ(Spawns(kTaskBrightnessFade).back(),
                  (SpawnEntry{kListTask, 0, -255, kTaskBrightnessFade, 0xFFFFFFF0u, 0}));
        // The fade to black takes 16 updates of -16. The request comes one frame after the state
        // that follows it, so the next screen does not start before this one is dark.
        for (int n = 0; n < 15; ++n) Frame();
        EXPECT_EQ(theWorld.m_requests.m_bits, 0u);
        Frame();
        EXPECT_EQ(menu->m_work[0], button == 1 ? 4 : 6);
        Frame();
        EXPECT_EQ(theWorld.m_requests.m_bits, button == 1 ? kReqDone : kReqBack);
        // Clearing the word shows that the menu raises its request again on each frame while it
        // waits. It does not end by itself.
        theWorld.m_requests.Assign(0);
        Frame();
        EXPECT_EQ(theWorld.m_requests.m_bits, button == 1 ? kReqDone : kReqBack);
        EXPECT_EQ(theWorld.m_selection, 0x20008u);
        EXPECT_EQ(menu->m_alive, 1);
    }
}

// ---- text cells ----

TEST_F(FrontOverlayTest, TextCellsBlinkByModeAndCursorRow) {
    const COverlayTask* blink = Add(kOverlayTextCell, 0, 0x00010000, kTextCellBlink);
    const COverlayTask* onRow = Add(kOverlayTextCell, 0, 0x00010000, kTextCellBlinkOnRow + 3);
    const COverlayTask* steady = Add(kOverlayTextCell, 0, 0x00010000, 0);
    // The last pixel of row 3 with rows of 49 pixels: 195 / 49 = 3. One pixel more, 4 * 49 = 196,
    // is row 4.
    theWorld.m_pad.cursorY = 3 * 49 + 48;
    for (int n = 1; n <= 40; ++n) {
        SCOPED_TRACE(n);
        Step();
        // Plain blinking changes every 8 updates, blinking on a cursor row every 16.
        EXPECT_EQ(blink->m_sprite->visible, (n & 8) != 0 ? 1 : 0);
        EXPECT_EQ(onRow->m_sprite->visible, (n & 16) != 0 ? 1 : 0);
        EXPECT_EQ(steady->m_sprite->visible, 1);
    }
    theWorld.m_pad.cursorY = 4 * 49;
    Step(3);  // counter 43: bit 4 clear, but the cursor is off row 3
    EXPECT_EQ(onRow->m_sprite->visible, 1);
    const COverlayTask* once = Add(kOverlayTextCell, 0, 0x00010000, kTextCellOneFrame);
    EXPECT_EQ(UpdatesUntilEnd(once), 1);
    EXPECT_EQ(UpdatesUntilEnd(blink, 500), 0);
}

TEST_F(FrontOverlayTest, TextCellsDrawARunOfOneFontRowAndTheOneFrameCellOnce) {
    OpenScreen();
    CScreen& screen = theWorld.m_screen;
    // The font picture is 8 by 8 cells of 24 pixels. Filling cell c with colour c + 1 keeps cell 0
    // apart from an undrawn pixel, and a pixel on the screen names the cell it came from.
    ASSERT_TRUE(screen.CreateSlot(13, 192, 192));
    // Every font cell filled with its own index + 1.
    for (i32 y = 0; y < 192; ++y)
        for (i32 x = 0; x < 192; ++x)
            screen.Slot(13)->Row(y)[x] = static_cast<u8>(1 + 8 * (x / 24) + y / 24);
    // Cells 13, 21, 29 (a run of three from 13) at (100, 50), the one-frame cell 3 at (400, 300).
    Add(kOverlayTextCell, PackHalves(100, 50), PackHalves(13, 3), 0);
    Add(kOverlayTextCell, PackHalves(400, 300), PackHalves(3, 1), kTextCellOneFrame);
    // Clears and redraws for each query, so a pixel shows what the list draws now and not what an
    // earlier call left behind.
    auto drawn = [&](i32 x, i32 y) {
        screen.Clear(kColorBlack);
        theWorld.m_overlayList.Draw();
        return screen.BackBuffer()->Row(y)[x];
    };
    EXPECT_EQ(drawn(105, 55), 14);
    // 129 is 29 pixels into the run, so it falls in the second cell. Cells in a run are 8 apart,
    // the next column of the same font row: 13, then 21, whose colour is 22.
    EXPECT_EQ(drawn(129, 72), 22);
    EXPECT_EQ(drawn(170, 50), 30);
    // Right and bottom are exclusive: the run's last column and row are left out.
    EXPECT_EQ(drawn(171, 50), kColorBlack);
    EXPECT_EQ(drawn(129, 73), kColorBlack);
    EXPECT_EQ(drawn(410, 310), 4);
    // The one-frame cell could be drawn before its first update and ends on that update, so it is
    // gone from the next drawing while the run remains.
    Step();
    EXPECT_EQ(drawn(410, 310), kColorBlack);
    EXPECT_EQ(drawn(105, 55), 14);
}

// ---- the slide show ----

TEST_F(FrontOverlayTest, SlideShowAtEachKeyFrame) {
    OpenScreen();
    PutPicture(10, 384, 128, 3);
    for (int row = 0; row < 4; ++row) GiveSnapshot(row, TaggedSnapshot(200 + row));
    const COverlayTask* show = Add(kOverlayTitleSlideShow);
    struct Key {
        int frame;
        // The fade level sent to the device by the key frame's own update; the level, sound and
        // picture are all read after that update.
        i32 level;  // after the update of the frame
        bool sound;
        RECT src;
        i32 destX;
        i32 tag;  // the record shown after it (-1: none)
    };
    const Key keys[] = {
        {0, -240, false, {0, 0, 127, 127}, 256, 203},
        {16, 8, true, {0, 0, 127, 127}, 256, 203},
        {48, 240, false, {128, 0, 255, 127}, 256, 202},
        {64, -8, true, {128, 0, 255, 127}, 256, 202},
        {96, -240, false, {256, 0, 383, 127}, 256, 201},
        {112, 8, true, {256, 0, 383, 127}, 256, 201},
        {144, 240, false, {0, 0, 127, 127}, 128, -1},
        {160, 0, true, {0, 0, 127, 127}, 128, -1},
        {176, 0, true, {128, 0, 255, 127}, 256, -1},
        {192, 0, true, {256, 0, 383, 127}, 384, -1},
        {208, 4, true, {0, 0, 383, 127}, 128, 200},
    };
    int frame = 0;
    for (const Key& k : keys) {
        SCOPED_TRACE(k.frame);
        // Advances to just before the key frame. The sounds are counted between this and the key
        // frame's update, so a sound from an earlier frame does not count for it.
        for (; frame < k.frame; ++frame) Step();
        const std::size_t sounds = Sounds().size();
        Step();
        ++frame;
        EXPECT_EQ(devices.fadeLevels.back(), k.level);
        EXPECT_EQ(devices.contrasts.back(), 0);
        EXPECT_EQ(Sounds().size(), sounds + (k.sound ? 1 : 0));
        if (k.sound) {
            EXPECT_EQ(Sounds().back(), "sound 0 0");
        }
        EXPECT_EQ(show->m_sprite->src, k.src);
        EXPECT_EQ(show->m_sprite->destX, k.destX);
        EXPECT_EQ(show->m_sprite->destY, 176);
        EXPECT_EQ(ShownTag(), k.tag);
        // From here the three picture parts stand alone: the record is gone from the effect list
        // and a single band of colour 180 is left as the background.
        if (k.frame == 144) {
            EXPECT_EQ(theWorld.m_effectList.Count(), 0);
            EXPECT_EQ(theWorld.m_bands.Count(), 1);
            EXPECT_EQ(theWorld.m_bands.Entries()[0].colour, 180);
        }
    }
    for (; frame < 308; ++frame) Step();
    // Frames 0 to 307 have run. The last stretch adds 4 a frame from frame 208 on, and its 100
    // updates reach 400. The next update asks for the end, but the show stays alive.
    EXPECT_EQ(devices.fadeLevels.back(), 400);
    EXPECT_EQ(theWorld.m_requests.m_bits, 0u);
    Step();
    EXPECT_EQ(theWorld.m_requests.m_bits, kReqDone);
    EXPECT_EQ(show->m_alive, 1);
    EXPECT_EQ(devices.fadeLevels.size(), 309u);
}

// ---- scene pieces ----

class ScenePieceTest : public FrontOverlayTest {
  protected:
    void SetUp() override {
        FrontOverlayTest::SetUp();
        // Scene pieces live while this progress flag is set, so it has to be raised before a piece
        // gets its first update.
        theWorld.m_progress.Set(kProgFront2);
    }
    // A 64x32 piece (bytes 0, 0, 4, 2) at (x, y) of a phase and target.
    static COverlayTask* Piece(i32 x, i32 y, i32 phase, i32 target) {
        return Add(kOverlayScenePiece, PackHalves(x, y), 0x02040000,
                   static_cast<u32>(PackHalves(phase, target)));
    }
};

TEST_F(ScenePieceTest, PhaseZeroRisesOffTheTop) {
    const COverlayTask* p = Piece(10, 0, 0, 0);
    // Two pixels an update: after 16 the piece stands at -32, its own height above the screen, and
    // the next update ends it.
    Step(16);
    EXPECT_EQ(p->m_sprite->destY, -32);
    EXPECT_EQ(UpdatesUntilEnd(p), 1);
}

TEST_F(ScenePieceTest, PhaseOneMovesDiagonallyToItsTarget) {
    const COverlayTask* left = Piece(100, 200, 1, 40);
    // Both axes move 6 an update, so 60 pixels take 10 updates. Going left the piece also goes up
    // and then rests at its target; going right it goes down and ends one update after arriving.
    Step(10);
    EXPECT_EQ(left->m_sprite->destX, 40);
    EXPECT_EQ(left->m_sprite->destY, 140);
    Step(50);
    EXPECT_EQ(left->m_sprite->destX, 40);  // at rest
    EXPECT_EQ(left->m_alive, 1);

    const COverlayTask* right = Piece(40, 0, 1, 100);
    Step(10);
    EXPECT_EQ(right->m_sprite->destX, 100);
    EXPECT_EQ(right->m_sprite->destY, 60);
    EXPECT_EQ(UpdatesUntilEnd(right), 1);

    // The piece stops on an exact match. From 100 in steps of 6 it passes 46 and 40 but never 41,
    // so it keeps moving left until the progress flag is cleared.
    const COverlayTask* offGrid = Piece(100, 0, 1, 41);
    EXPECT_EQ(UpdatesUntilEnd(offGrid, 300), 0);
    EXPECT_EQ(offGrid->m_sprite->destX, 100 - 6 * 300);
    theWorld.m_progress.Clear(kProgFront2);
    EXPECT_EQ(UpdatesUntilEnd(offGrid), 1);
    EXPECT_EQ(left->m_alive, 0);  // the piece at rest ends with it
}

TEST_F(ScenePieceTest, PhasesTwoAndThreeCentreThenClimbOrSink) {
    const COverlayTask* two = Piece(300, 300, 2, 200);
    const COverlayTask* three = Piece(300, 100, 3, 200);
    // The target of these phases is a y. The piece first moves sideways by 6 an update, 174 pixels
    // in 29 updates, and its height does not change until that is done.
    Step(29);
    EXPECT_EQ(two->m_sprite->destX, 126);  // centre 158
    EXPECT_EQ(two->m_sprite->destY, 300);
    // 26 updates are enough for the 100 pixels up to y 200. The five after them show that the
    // piece then holds still on both axes.
    Step(26);
    EXPECT_EQ(two->m_sprite->destY, 200);
    Step(5);
    EXPECT_EQ(two->m_sprite->destY, 200);
    EXPECT_EQ(two->m_sprite->destX, 126);
    EXPECT_EQ(three->m_sprite->destX, 450);  // centre 482 after 25 steps
    EXPECT_EQ(three->m_sprite->destY, 200);
}

TEST_F(ScenePieceTest, PhasesFourAndFiveGlideInRestNinetyFramesAndLeave) {
    struct Row {
        // leaveSign is the direction of travel, the same for arriving and leaving. The piece slows
        // down and stops 10 pixels short of its target: 290 for 300 coming from the left, 350 for
        // 340 from the right.
        i32 phase, startX, target, restX, leaveSign;
    };
    for (const Row r : {Row{4, -100, 300, 290, 1}, Row{5, 740, 340, 350, -1}}) {
        SCOPED_TRACE(r.phase);
        theWorld.m_overlayList.Clear();
        const COverlayTask* p = Piece(r.startX, 50, r.phase, r.target);
        Step();
        EXPECT_EQ(p->m_work[3], 12 * r.leaveSign);
        int frame = 0;
        while (p->m_work[3] != 0 && frame < 200) {
            Step();
            ++frame;
        }
        // The loop above also stops at its limit, so the speed is checked again before the resting
        // time is measured.
        ASSERT_EQ(p->m_work[3], 0);
        EXPECT_EQ(p->m_sprite->destX, r.restX);
        // Starts at 1 because the update that brought the speed to 0 already counts as one at
        // rest.
        int still = 1;
        while (p->m_sprite->destX == r.restX && still < 200) {
            Step();
            ++still;
        }
        EXPECT_EQ(still, 91);  // 90 updates at rest, then it moves
        EXPECT_EQ(p->m_work[3], r.leaveSign);
        Step(30);
        std::vector<i32> speeds;
        for (int n = 0; n < 4; ++n) {
            Step();
            speeds.push_back(p->m_work[3] * r.leaveSign);
        }
        // At full speed the piece alternates between 11 and 12. The second value is written as 23
        // minus the first, so the test does not depend on which of the two comes first.
        EXPECT_EQ(speeds, (std::vector<i32>{speeds[0], 23 - speeds[0], speeds[0], 23 - speeds[0]}));
        EXPECT_TRUE(speeds[0] == 11 || speeds[0] == 12);
    }
}

// ---- record quarters ----

class RecordQuarterTest : public FrontOverlayTest {
  protected:
    void SetUp() override {
        FrontOverlayTest::SetUp();
        OpenScreen();
        PutPicture(228, 16, 16, 5);
        PutPicture(229, 16, 16, 6);
        theWorld.m_progress.Set(kProgFront3);
        // Row r's screen: colour 40 + r above line 240, 60 + r below.
        for (int row = 1; row < 8; row += 2) {
            const u8 r = static_cast<u8>(row);
            GiveSnapshot(row, SnapshotBuilder()
                                  .Bands({{static_cast<u8>(40 + r), 0, 240},
                                          {static_cast<u8>(60 + r), 0, 240}})
                                  .Build());
        }
    }
    // Reads slot 13, where the quarter keeps its scaled copy, and not the back buffer, which has
    // been painted over by then.
    static u8 Pixel(i32 x, i32 y) { return theWorld.m_screen.Slot(13)->Row(y)[x]; }
};

TEST_F(RecordQuarterTest, EachQuarterShowsItsRecordScaledIntoPlace) {
    struct Row {
        i32 q;
        i32 row;
        POINT dest;
        RECT src;
    };
    // Quarters 1 to 3 are copied at half size and quarter 4 at full size. The last row shows that
    // a param of 7 is treated as quarter 1.
    const Row rows[] = {
        {1, 1, {320, 120}, {0, 0, 319, 239}}, {2, 3, {0, 120}, {0, 0, 319, 239}},
        {3, 5, {160, 0}, {0, 0, 319, 239}},   {4, 7, {0, 0}, {0, 0, 639, 479}},
        {7, 1, {320, 120}, {0, 0, 319, 239}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.q);
        theWorld.m_overlayList.Clear();
        const COverlayTask* quarter = Add(kOverlayRecordQuarter, 0, 0, static_cast<u32>(r.q));
        // One update does the whole job: it loads the two pictures, plays the record, copies the
        // result into slot 13 and clears the record away again.
        Step();
        EXPECT_EQ(theWorld.m_requests.m_bits, 0u);
        EXPECT_EQ(theWorld.m_screen.SlotPictureId(0), 228u);
        EXPECT_EQ(theWorld.m_screen.SlotPictureId(1), 229u);
        ASSERT_NE(theWorld.m_screen.Slot(13), nullptr);
        EXPECT_EQ(theWorld.m_screen.Slot(13)->width, 640);
        const u8 top = static_cast<u8>(40 + r.row), bottom = static_cast<u8>(60 + r.row);
        EXPECT_EQ(Pixel(0, 0), top);
        if (r.q == 4) {
            EXPECT_EQ(Pixel(600, 239), top);
            EXPECT_EQ(Pixel(600, 240), bottom);
            EXPECT_EQ(Pixel(5, 478), bottom);
        } else {
            EXPECT_EQ(Pixel(300, 100), top);
            EXPECT_EQ(Pixel(300, 130), bottom);
            EXPECT_EQ(Pixel(318, 238), bottom);
            // The right and bottom of the target are exclusive, so column 319 and row 239 of the
            // copy stay blank.
            EXPECT_EQ(Pixel(319, 10), 0);  // outside the target: blank
            EXPECT_EQ(Pixel(10, 239), 0);
        }
        EXPECT_EQ(quarter->m_sprite->slot, 13);
        EXPECT_EQ(quarter->m_sprite->src, r.src);
        EXPECT_EQ(quarter->m_sprite->destX, r.dest.x);
        EXPECT_EQ(quarter->m_sprite->destY, r.dest.y);
        EXPECT_EQ(quarter->m_sprite->visible, 1);
        EXPECT_EQ(quarter->m_work[0], 0);
        EXPECT_EQ(theWorld.m_effectList.Count(), 0);
        EXPECT_EQ(theWorld.m_bands.Count(), 1);
        // The back buffer has served as the drawing surface and shows the colour 180 again, so the
        // full-size record does not appear on the screen.
        EXPECT_EQ(theWorld.m_screen.BackBuffer()->Row(0)[0], 180);
    }
}

TEST_F(RecordQuarterTest, WaitsWithoutAQuarterAndEndsWithItsFlag) {
    // Param 0 names no quarter: the object stays hidden and does not even create slot 13, but it
    // still ends with its progress flag.
    const COverlayTask* idle = Add(kOverlayRecordQuarter, 0, 0, 0);
    Step(5);
    EXPECT_EQ(idle->m_sprite->visible, 0);
    EXPECT_EQ(theWorld.m_screen.Slot(13), nullptr);
    theWorld.m_progress.Clear(kProgFront3);
    EXPECT_EQ(UpdatesUntilEnd(idle), 1);
}

TEST_F(RecordQuarterTest, AMissingPictureRaisesTheRequestAndTheCopyStillHappens) {
    // An empty file stands for a picture that cannot be loaded. The quarter raises the request and
    // carries on: row 3's colour 40 + 3 = 43 is in the copy.
    m_data.Write(ResourceString(229), std::vector<u8>{});
    Add(kOverlayRecordQuarter, 0, 0, 2);
    Step();
    EXPECT_EQ(theWorld.m_requests.m_bits, kReqPictureFailed);
    ASSERT_NE(theWorld.m_screen.Slot(13), nullptr);
    EXPECT_EQ(Pixel(0, 0), 43);
}

// ---- the flash piece and the twinkle burst ----

TEST_F(FrontOverlayTest, FlashPieceFlashesDownThenTurnsToSlotOne) {
    theWorld.m_progress.Set(kProgFront1);
    const COverlayTask* flash = Add(kOverlayFlashPiece, 0, 0, 0x00301020u);
    // 77 is a marker: it shows whether an update wrote the flash amount or left it alone.
    theWorld.m_screen.m_flashAmount = 77;
    std::vector<i32> amounts;
    // The amount falls by 16 an update: 240 on the first and 240 - 31 * 16 = -256 on the 32nd,
    // which also turns the sprite from slot 0 to slot 1. After that the piece no longer writes the
    // amount.
    for (int n = 0; n < 32; ++n) {
        EXPECT_EQ(flash->m_sprite->slot, 0);
        Step();
        amounts.push_back(theWorld.m_screen.m_flashAmount);
    }
    EXPECT_EQ(amounts.front(), 240);
    EXPECT_EQ(amounts[1], 224);
    EXPECT_EQ(amounts.back(), -256);
    EXPECT_EQ(flash->m_sprite->slot, 1);
    theWorld.m_screen.m_flashAmount = 77;
    Step(5);
    EXPECT_EQ(theWorld.m_screen.m_flashAmount, 77);

    // With the flag bits at 0 the piece turns to slot 1 after the same 32 updates, but it never
    // touches the flash amount.
    const COverlayTask* quiet = Add(kOverlayFlashPiece, 0, 0, 0x00300020u);
    Step(31);
    EXPECT_EQ(quiet->m_sprite->slot, 0);
    Step();
    EXPECT_EQ(quiet->m_sprite->slot, 1);
    EXPECT_EQ(theWorld.m_screen.m_flashAmount, 77);
    theWorld.m_progress.Clear(kProgFront1);
    EXPECT_EQ(UpdatesUntilEnd(flash), 1);
}

TEST_F(FrontOverlayTest, TwinkleBurstAddsTheTitleTwinklesAndEnds) {
    const COverlayTask* burst = Add(kOverlayTwinkleBurst);
    EXPECT_EQ(UpdatesUntilEnd(burst), 1);
    const std::vector<SpawnEntry> twinkles = Spawns(kEffectDriftingTwinkle);
    ASSERT_EQ(twinkles.size(), 240u);
    for (std::size_t i = 0; i < twinkles.size(); ++i) {
        // The order matters for this check: 160 twinkles with param 0 come first, then 80 with
        // param 1.
        EXPECT_EQ(twinkles[i].param, i < 160 ? 0u : 1u);
        EXPECT_EQ(twinkles[i].x, 0);
        EXPECT_EQ(twinkles[i].y, 0);
    }
}

}  // namespace
