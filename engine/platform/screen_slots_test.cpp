/*
 * Tests picture slots from the file to the shown frame. The first part checks the table of
 * resource paths and the picture file reader by themselves. The fixtures then open a CScreen on
 * the headless host, write picture files into a scratch folder under the names from that table,
 * load them into slots and draw them to the back buffer. Expected pixels come from small formulas,
 * values worked out by hand or a plain reference stretch. The last tests cover text, screenshots,
 * coded frames and a presented frame as the host received it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/base/math_tables.h"
#include "engine/data/picture_file.h"
#include "engine/host/headless_host.h"
#include "engine/platform/picture_paths.h"
#include "engine/platform/screen.h"
#include "tests/support/kgd_writer.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/screen_fixture.h"

namespace {

// width x height pixels, top row first, value f(x, y).
template <typename F>
std::vector<u8> Pixels(int width, int height, F f) {
    // Rows are packed without padding, so pixel (x, y) is at y * width + x. Values of 256 and more
    // keep their low 8 bits.
    std::vector<u8> p(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p[static_cast<std::size_t>(y) * width + x] = static_cast<u8>(f(x, y));
    return p;
}

TEST(PicturePaths, TableShape) {
    int entries = 0, pictures = 0;
    // Ids are sparse, so the whole range is walked and null marks a gap. The two totals catch an
    // entry added or dropped anywhere below 300, which the short list of pinned paths would miss.
    for (u32 id = 0; id < 300; ++id) {
        const char* s = ResourceString(id);
        if (s == nullptr) continue;
        ++entries;
        const std::size_t n = std::strlen(s);
        if (n > 4 && std::strcmp(s + n - 4, ".kgd") == 0) {
            ++pictures;
            EXPECT_NE(std::strchr(s, '\\'), nullptr) << s;
        }
    }
    EXPECT_EQ(entries, 152);
    EXPECT_EQ(pictures, 147);
    struct Case {
        u32 id;
        const char* path;
    };
    const Case cases[] = {
        {1, "bmcm\\bm_pal.bmp"},     {3, "bmcm\\bm_pals.bmp"},    {26, "bmop\\bm_opl9.kgd"},
        {32, "bms1\\bm_s1.kgd"},     {42, "bms1\\bm_s1l9.kgd"},   {43, "bms1\\bm_s1lg.kgd"},
        {123, "bms6\\bm_s6lg.kgd"},  {124, "bms6\\bm_s6b.kgd"},   {140, "bms7\\bm_s7b.kgd"},
        {201, "bmotr\\bm_otb1.kgd"}, {219, "bmotr\\bm_otf3.kgd"}, {244, "bmex\\bm_hvlb.kgd"}};
    for (const Case& c : cases) EXPECT_STREQ(ResourceString(c.id), c.path) << c.id;
    for (u32 gap : {4u, 27u, 44u, 125u, 141u, 147u, 182u, 202u, 242u, 245u})
        EXPECT_EQ(ResourceString(gap), nullptr) << gap;

    char buffer[8];
    // Eight bytes hold seven characters and the terminator, so the path is cut to fit and the call
    // still succeeds.
    EXPECT_TRUE(LoadResourceString(32, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "bms1\\bm");
    // A gap fails, and the buffer is emptied, so the text of the previous call does not linger in
    // it.
    EXPECT_FALSE(LoadResourceString(4, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
}

TEST(PicturePaths, PinnedPaths) {
    // Paths written out by hand: the odd names, the ends of each run and the
    // last entries.
    struct Case {
        u32 id;
        const char* path;
    };
    // Id 5 is not a gap: it has a text, though not the path of a file. LoadSlot takes that id,
    // like 0, as a request to empty the slot.
    const Case cases[] = {
        {2, "bmcm\\bm_pald.bmp"},    {5, "nothing"},
        {6, "bmcm\\bm_cmrs.kgd"},    {7, "bmcm\\bm_cm48.kgd"},
        {9, "bmetc\\bm_tilg.kgd"},   {10, "bmetc\\bm_mn.kgd"},
        {13, "bmetc\\bm_st3.kgd"},   {14, "bmcm\\bm_cmgo.kgd"},
        {15, "bmcm\\bm_cmrc.kgd"},   {16, "bmop\\bm_op.kgd"},
        {17, "bmop\\bm_opl0.kgd"},   {33, "bms1\\bm_s1l0.kgd"},
        {75, "bms3\\bm_s3lg.kgd"},   {91, "bms4\\bm_s4lg.kgd"},
        {112, "bms6\\bm_s6.kgd"},    {128, "bms7\\bm_s7a.kgd"},
        {129, "bms7\\bm_s7l0.kgd"},  {139, "bms7\\bm_s7lg.kgd"},
        {144, "bmlb\\bm_lba.kgd"},   {146, "bmlb\\bm_lblg.kgd"},
        {160, "bmetc\\bm_end1.kgd"}, {163, "bmetc\\bm_end4.kgd"},
        {179, "bmetc\\bm_psel.kgd"}, {180, "bmetc\\bm_psel2.kgd"},
        {181, "bmetc\\bm_tr.kgd"},   {192, "bmotr\\bm_otit.kgd"},
        {193, "bmotr\\bm_otsf.kgd"}, {199, "bmotr\\bm_ota3.kgd"},
        {206, "bmotr\\bm_otc2.kgd"}, {208, "bmotr\\bm_otd0.kgd"},
        {213, "bmotr\\bm_ote1.kgd"}, {216, "bmotr\\bm_otf0.kgd"},
        {224, "bmex\\bm_exs1.kgd"},  {227, "bmex\\bm_exs4.kgd"},
        {228, "bmex\\bm_exed1.kgd"}, {229, "bmex\\bm_exed2.kgd"},
        {240, "bmex\\bm_ora.kgd"},   {241, "bmex\\bm_orb.kgd"},
        {244, "bmex\\bm_hvlb.kgd"},
    };
    for (const Case& c : cases) EXPECT_STREQ(ResourceString(c.id), c.path) << c.id;
    for (u32 gap : {147u, 159u, 164u, 178u, 195u, 214u, 230u, 239u, 243u})
        EXPECT_EQ(ResourceString(gap), nullptr) << gap;
}

TEST(PictureFile, ValidityTable) {
    ScratchFolder data{ScratchFolder::kOnlySearchFolder};
    // The values run from 1 to 70, so no pixel equals 0 and the two rows share no value.
    const auto px = Pixels(30, 2, [](int x, int y) { return 1 + x + 40 * y; });
    struct Case {
        const char* what;
        std::vector<u8> bytes;
        bool valid;
    };
    std::vector<u8> good = MakeKgd(30, 2, px);
    // The size is a 12-byte header and two rows of 30 pixels, each padded to 32 bytes: 12 + 2 * 32
    // = 76.
    ASSERT_EQ(good.size(), 76u);
    std::vector<u8> longer = good;
    longer.push_back(0);
    std::vector<u8> shorter(good.begin(), good.end() - 1);
    std::vector<u8> headerOnly(good.begin(), good.begin() + 10);
    // The length has to match the header's width and height exactly; a single byte too many is
    // refused just as one too few is. A picture of 0 x 0 is valid.
    const std::vector<Case> cases = {
        {"30 x 2 in 76 bytes", good, true},
        {"one byte more", longer, false},
        {"one byte less", shorter, false},
        {"short header", headerOnly, false},
        {"wrong magic", MakeKgd(30, 2, px, FourCC(kCurrentVersion), "KGPE"), false},
        {"unknown version", MakeKgd(30, 2, px, FourCC("999Z")), false},
        {"empty picture", MakeKgd(0, 0, {}), true},
        {"too wide", MakeKgd(kPictureMaxSide + 1, 1, {}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(data.Write("p.kgd", c.bytes));
        CPictureFile f;
        EXPECT_EQ(f.Open("p.kgd"), c.valid);
        EXPECT_EQ(f.m_valid != 0, c.valid);
    }
    CPictureFile missing;
    EXPECT_FALSE(missing.Open("none.kgd"));
    // A reader whose Open failed must refuse to deliver pixels.
    u8 dst[4];
    EXPECT_FALSE(missing.ReadPixels(dst, 4));
}

TEST(PictureFile, RowsAreStoredBottomUpAndPadsSkipped) {
    ScratchFolder data{ScratchFolder::kOnlySearchFolder};
    const auto px = Pixels(30, 2, [](int x, int y) { return 1 + x + 40 * y; });
    std::vector<u8> bytes = MakeKgd(30, 2, px);
    // Row 1 at offsets 12..41, row 0 at 44..73.
    EXPECT_EQ(bytes[12], 41);
    EXPECT_EQ(bytes[44], 1);
    ASSERT_TRUE(data.Write("dir\\p.kgd", bytes));
    CPictureFile f;
    ASSERT_TRUE(f.Open("dir\\p.kgd"));
    EXPECT_EQ(f.Width(), 30);
    EXPECT_EQ(f.Height(), 2);
    // The destination pitch of 40 is wider than the picture, and 0xAB is not a value the picture
    // contains, so a write into columns 30..39 would show, be it padding or pixels.
    std::vector<u8> out(2 * 40, 0xAB);
    ASSERT_TRUE(f.ReadPixels(out.data(), 40));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 30; ++x) EXPECT_EQ(out[y * 40 + x], px[y * 30 + x]) << x << "," << y;
        for (int x = 30; x < 40; ++x)
            EXPECT_EQ(out[y * 40 + x], 0xAB) << "beyond the width is untouched";
    }
    // The file was cut after it was opened: the read fails.
    bytes.resize(60);
    // 60 bytes still hold the header and the bottom row but end inside the top row at 44..73. The
    // failure shows that Open keeps no copy of the pixels: ReadPixels goes back to the file.
    ASSERT_TRUE(data.Write("dir\\p.kgd", bytes));
    EXPECT_FALSE(f.ReadPixels(out.data(), 40));
}

// Gives each test an open screen with empty slots and a scratch folder as the place where files
// are looked up. The math tables are built first, since the rotated copy takes its sine and cosine
// from them. Pictures are written under the path of their id, so LoadSlot finds them by that id
// alone.
class ScreenSlots : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(BuildMathTables());
        ASSERT_TRUE(screen.Init(nullptr, true));
    }
    void TearDown() override { screen.Shutdown(); }
    // The id needs an entry in the path table, as ResourceString gives null for a gap. A failed
    // ASSERT_TRUE in here leaves just this helper, and the calling test goes on.
    void PutPicture(u32 id, int w, int h, const std::vector<u8>& px) {
        ASSERT_TRUE(data.Write(ResourceString(id), MakeKgd(w, h, px)));
    }
    u8 Back(int x, int y) { return screen.BackBuffer()->Row(y)[x]; }

    ScratchFolder data{ScratchFolder::kOnlySearchFolder};
    CScreen screen;
};

TEST_F(ScreenSlots, LoadSlotIdRules) {
    ErrorCapture errors;
    const auto px = Pixels(8, 4, [](int x, int y) { return 1 + x + 8 * y; });
    PutPicture(6, 8, 4, px);
    ASSERT_TRUE(screen.LoadSlot(3, 6));
    EXPECT_EQ(screen.SlotPictureId(3), 6u);
    ASSERT_NE(screen.Slot(3), nullptr);
    EXPECT_EQ(screen.Slot(3)->width, 8);
    EXPECT_EQ(screen.Slot(3)->Row(2)[5], 1 + 5 + 16);

    // The same id does nothing, even after drawing into the slot.
    const RECT all{0, 0, 8, 4};
    screen.FillRect(3, &all, 99);
    // The slot remembers its picture id, and a matching id returns at once, so the 99 survives.
    // Getting the file's pixels back takes RestoreSurfaces, or a load of another id in between.
    EXPECT_TRUE(screen.LoadSlot(3, 6));
    EXPECT_EQ(screen.Slot(3)->Row(2)[5], 99);

    // RestoreSurfaces reloads pictures from their files; ids 0 and 5 are skipped.
    ASSERT_TRUE(screen.CreateSlot(4, 2, 2));
    // A slot made by CreateSlot has no picture file behind it, so a restore has nothing to reload
    // and must leave this 42 alone.
    screen.Slot(4)->Row(0)[0] = 42;
    // The first 5 is the slot and the second is the picture id; the call succeeds although no
    // surface results.
    EXPECT_TRUE(screen.LoadSlot(5, 5));
    EXPECT_TRUE(screen.RestoreSurfaces());
    EXPECT_EQ(screen.Slot(3)->Row(2)[5], 1 + 5 + 16);
    EXPECT_EQ(screen.Slot(4)->Row(0)[0], 42);
    EXPECT_EQ(screen.Slot(5), nullptr);
    EXPECT_EQ(screen.SlotPictureId(5), 5u);

    // Ids 0 and 5 empty the slot and record the id.
    EXPECT_TRUE(screen.LoadSlot(3, 5));
    EXPECT_EQ(screen.Slot(3), nullptr);
    EXPECT_EQ(screen.SlotPictureId(3), 5u);
    // Id 6 loads again here because the slot's recorded id has changed to 5 in the meantime.
    ASSERT_TRUE(screen.LoadSlot(3, 6));
    EXPECT_TRUE(screen.LoadSlot(3, 0));
    EXPECT_EQ(screen.Slot(3), nullptr);
    EXPECT_EQ(screen.SlotPictureId(3), 0u);
    EXPECT_TRUE(errors.m_texts.empty());

    struct Failure {
        const char* what;
        i32 slot;
        u32 id;
        const char* text;  // null: refused without a message
    };
    // The file exists under the path of id 7 but is shorter than a picture header, so it fails
    // later than a missing file does and gives the same message.
    ASSERT_TRUE(data.Write(ResourceString(7), std::vector<u8>{1, 2, 3}));  // damaged
    const Failure failures[] = {
        {"missing file", 2, 8, "Could not open the BMPfile!"},
        {"damaged file", 2, 7, "Could not open the BMPfile!"},
        {"id in a gap", 2, 4, "Could not open the BMPfile!"},
        {"id past the table", 2, 999, "Could not open the BMPfile!"},
        {"slot 14", 14, 6, nullptr},
        {"slot -1", -1, 6, nullptr},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        errors.m_texts.clear();
        // A good picture goes in first, to show that a failed load also discards what the slot
        // held. The slot numbers that are out of range cannot be prepared this way and are passed
        // over.
        if (f.slot >= 0 && f.slot < kSlotCount) {
            ASSERT_TRUE(screen.LoadSlot(f.slot, 6));
        }
        EXPECT_FALSE(screen.LoadSlot(f.slot, f.id));
        if (f.text != nullptr) {
            ASSERT_EQ(errors.m_texts.size(), 1u);
            EXPECT_EQ(errors.m_texts[0], f.text);
            EXPECT_EQ(screen.SlotPictureId(f.slot), 0u) << "a failure leaves id 0";
            EXPECT_EQ(screen.Slot(f.slot), nullptr);
        } else {
            EXPECT_TRUE(errors.m_texts.empty());
        }
    }

    errors.m_texts.clear();
    // A width of 0 is refused, and the slot then counts as empty for the calls that follow.
    EXPECT_FALSE(screen.CreateSlot(6, 0, 4));
    EXPECT_FALSE(screen.SetColorKey(6, 0)) << "the failed create left the slot empty";
    screen.ReleaseAllSlots();
    for (int s = 0; s < kSlotCount; ++s) EXPECT_EQ(screen.Slot(s), nullptr);
}

// Pictures go into slots made larger than they are (a 544 x 160 picture in a
// 656 x 496 slot): the picture fills the top-left corner, the rest of the slot
// keeps what it held, and the remap touches the picture's own area only.
TEST_F(ScreenSlots, APictureSmallerThanItsSlotFillsItsCorner) {
    ErrorCapture errors;
    const auto px = Pixels(5, 3, [](int x, int y) { return 10 + x + 5 * y; });
    PutPicture(33, 5, 3, px);  // a layer picture: remapped through kRemapLayers
    for (const bool remap : {false, true}) {
        SCOPED_TRACE(remap ? "remapped" : "as stored");
        // Creating a slot that already exists replaces its surface, so the second round starts
        // from fresh pixels.
        ASSERT_TRUE(screen.CreateSlot(6, 8, 6));
        for (u8& p : screen.Slot(6)->pixels) p = 200;
        screen.SetRemap(remap);
        // This call keeps the slot's 8 x 6 size, unlike LoadSlot, which makes the slot as large as
        // the picture.
        ASSERT_TRUE(screen.LoadPictureIntoSlot(6, 33));
        const CSurface& slot = *screen.Slot(6);
        ASSERT_EQ(slot.width, 8);
        ASSERT_EQ(slot.height, 6);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool inside = x < 5 && y < 3;
                const u8 stored = static_cast<u8>(10 + x + 5 * y);
                const u8 want = !inside ? 200 : remap ? kRemapLayers[stored] : stored;
                EXPECT_EQ(slot.Row(y)[x], want) << x << "," << y;
            }
        // Pixel (1, 1) is stored as 10 + 1 + 5 = 16, and the layers table turns 16 into 59.
        EXPECT_EQ(slot.Row(1)[1], remap ? 59 : 16);
    }
    screen.SetRemap(false);
    EXPECT_TRUE(errors.m_texts.empty());

    // Wider or taller than the slot: refused, the slot untouched.
    struct Refused {
        const char* what;
        i32 width, height;
    };
    // The picture is 5 x 3, so each of the first two slots is too small in one direction alone,
    // which tests the two limits separately.
    const Refused refused[] = {{"narrower slot", 4, 6}, {"shorter slot", 8, 2}, {"both", 2, 2}};
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        errors.m_texts.clear();
        ASSERT_TRUE(screen.CreateSlot(7, r.width, r.height));
        for (u8& p : screen.Slot(7)->pixels) p = 77;
        EXPECT_FALSE(screen.LoadPictureIntoSlot(7, 33));
        ASSERT_EQ(errors.m_texts.size(), 1u);
        EXPECT_EQ(errors.m_texts[0], "Could not copy bmpfile data!");
        // The fill of 77 must survive everywhere: the size is checked before the first pixel is
        // copied.
        for (u8 p : screen.Slot(7)->pixels) ASSERT_EQ(p, 77);
    }
}

TEST_F(ScreenSlots, RemapByPictureIdAndFillRect) {
    const auto px = Pixels(4, 1, [](int x, int) { return 15 + x; });  // 15, 16, 17, 18
    struct Case {
        u32 id;
        const u8* table;
    };
    // The picture id alone chooses the table: 33, 17 and 138 use the layers, 32 and 140 the bases,
    // and the rest, such as 6, are stored unchanged even while remapping is on.
    const Case cases[] = {{33, kRemapLayers}, {17, kRemapLayers}, {138, kRemapLayers},
                          {32, kRemapBases},  {140, kRemapBases}, {112, nullptr},
                          {124, nullptr},     {6, nullptr}};
    screen.SetRemap(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(RemapTableFor(c.id), c.table);
        PutPicture(c.id, 4, 1, px);
        // The ids in the table all differ. A repeated one would match the slot's recorded id and
        // skip the load.
        ASSERT_TRUE(screen.LoadSlot(1, c.id));
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(screen.Slot(1)->Row(0)[x], c.table != nullptr ? c.table[15 + x] : 15 + x);
    }
    EXPECT_EQ(kRemapLayers[16], 59);
    EXPECT_EQ(kRemapBases[43], 217);
    // Right and bottom are exclusive, so the rectangle covers just (1, 1) and (2, 1).
    const RECT r{1, 1, 3, 2};
    // In this call slot 0 means the back buffer. The colour itself goes through the layers table,
    // so 16 arrives as 59.
    screen.FillRect(0, &r, 16);
    EXPECT_EQ(Back(1, 1), 59);
    EXPECT_EQ(Back(2, 1), 59);
    EXPECT_EQ(Back(3, 1), 0);
    EXPECT_EQ(Back(1, 0), 0);
    screen.SetRemap(false);
    screen.FillRect(0, &r, 16);
    EXPECT_EQ(Back(1, 1), 16);
    // Clear is never remapped.
    screen.SetRemap(true);
    screen.Clear(16);
    EXPECT_EQ(Back(639, 479), 16);
}

TEST(RemapTables, PinnedEntries) {
    // Entries written out by hand: the runs that repeat a neighbour, the
    // jumps back to a lower index and the last rows.
    struct Case {
        const char* table;
        int index;
        u8 value;
    };
    // Neither table is one-to-one: in the layers 172, 178, 180 and 221 all become 180, and in the
    // bases 43, 86 and 233 all become 217. Remapped pixels therefore cannot be turned back into
    // the stored ones; the picture has to be loaded again.
    const Case cases[] = {
        {"layers", 1, 44},    {"layers", 5, 47},    {"layers", 16, 59},   {"layers", 30, 67},
        {"layers", 31, 68},   {"layers", 36, 79},   {"layers", 66, 103},  {"layers", 72, 115},
        {"layers", 102, 139}, {"layers", 108, 151}, {"layers", 138, 175}, {"layers", 143, 179},
        {"layers", 144, 188}, {"layers", 172, 180}, {"layers", 174, 212}, {"layers", 178, 180},
        {"layers", 180, 180}, {"layers", 181, 188}, {"layers", 208, 215}, {"layers", 217, 43},
        {"layers", 218, 43},  {"layers", 221, 180}, {"layers", 222, 219}, {"layers", 223, 220},
        {"layers", 224, 221}, {"layers", 233, 230}, {"layers", 234, 71},  {"layers", 255, 71},
        {"bases", 8, 2},      {"bases", 13, 12},    {"bases", 15, 9},     {"bases", 32, 31},
        {"bases", 35, 35},    {"bases", 43, 217},   {"bases", 74, 74},    {"bases", 75, 39},
        {"bases", 86, 217},   {"bases", 90, 54},    {"bases", 126, 126},  {"bases", 129, 43},
        {"bases", 137, 59},   {"bases", 143, 71},   {"bases", 172, 86},   {"bases", 173, 89},
        {"bases", 180, 129},  {"bases", 216, 129},  {"bases", 219, 225},  {"bases", 221, 86},
        {"bases", 223, 229},  {"bases", 224, 43},   {"bases", 227, 233},  {"bases", 233, 217},
        {"bases", 234, 34},   {"bases", 255, 34},
    };
    for (const Case& c : cases) {
        const u8* table = std::strcmp(c.table, "layers") == 0 ? kRemapLayers : kRemapBases;
        EXPECT_EQ(table[c.index], c.value) << c.table << " " << c.index;
    }
}

// Slot 1: 16x16, pixel Pic(x, y) except the key 0 at (3, 3).
class ScreenBlits : public ScreenSlots {
  protected:
    // Never 0 (the key) nor 250 (the clear colour).
    static int Pic(int x, int y) { return 1 + (x + 16 * y) % 249; }
    // The base SetUp has to run first, as it opens the screen whose slot and back buffer are
    // filled here. Pic starts over after 249 pixels, so Pic(15, 15) is 1 + 255 % 249 = 7.
    void SetUp() override {
        ScreenSlots::SetUp();
        // A new slot has colour key 0, so the tests get the transparent pixel at (3, 3) without
        // calling SetColorKey.
        ASSERT_TRUE(screen.CreateSlot(1, 16, 16));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                screen.Slot(1)->Row(y)[x] = static_cast<u8>(x == 3 && y == 3 ? 0 : Pic(x, y));
        screen.Clear(250);
    }
    // Counts every back buffer pixel that differs from the clear colour. This equals the number of
    // pixels drawn as long as the buffer was cleared to 250 before and nothing draws 250 itself.
    int Changed() {
        int n = 0;
        for (u8 p : screen.BackBuffer()->pixels) n += p != 250;
        return n;
    }
};

TEST_F(ScreenBlits, KeyedRectangleTable) {
    struct Case {
        const char* what;
        POINT dst;
        RECT src;
        int changed;
    };
    // Blits are not clipped. A rectangle that leaves the screen or the slot by a single pixel
    // draws nothing, so at x = 639 even the column that would fit is missing, while 638 + 2 = 640
    // is still inside. The whole slot gives 255 because one of its 256 pixels is the key.
    const Case cases[] = {
        {"whole, key skipped", {10, 10}, {0, 0, 16, 16}, 255},
        {"exclusive edges", {0, 0}, {4, 4, 6, 7}, 6},
        {"to the last pixel", {638, 478}, {0, 0, 2, 2}, 4},
        {"one past the right", {639, 0}, {0, 0, 2, 2}, 0},
        {"one past the bottom", {0, 479}, {0, 0, 2, 2}, 0},
        {"negative position", {-1, 0}, {0, 0, 2, 2}, 0},
        {"source past the slot", {0, 0}, {10, 10, 17, 12}, 0},
        {"source negative", {0, 0}, {-1, 0, 2, 2}, 0},
        {"empty", {0, 0}, {5, 5, 5, 9}, 0},
        {"inverted", {0, 0}, {6, 5, 5, 9}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen.Clear(250);
        screen.DrawKeyed(&c.dst, 1, &c.src);
        EXPECT_EQ(Changed(), c.changed);
    }
    screen.Clear(250);
    const POINT at{10, 10};
    const RECT all{0, 0, 16, 16};
    screen.DrawKeyed(&at, 1, &all);
    EXPECT_EQ(Back(10, 10), 1);
    EXPECT_EQ(Back(25, 25), Pic(15, 15));
    EXPECT_EQ(Back(13, 13), 250);
    // Another key: index 1 is now transparent and 0 is drawn.
    ASSERT_TRUE(screen.SetColorKey(1, 1));
    // This draws over the first result without a clear: the hole at (13, 13) is filled with index
    // 0, and (10, 10), now skipped, keeps the 1 it already had.
    screen.DrawKeyed(&at, 1, &all);
    EXPECT_EQ(Back(13, 13), 0);
    EXPECT_EQ(Back(10, 10), 1);
    // Slots outside 0..13 and empty slots draw nothing.
    screen.Clear(250);
    // Slots -1 and 14 are out of range, and slot 2 is in range but was not created.
    for (int slot : {-1, 2, 14}) screen.DrawKeyed(&at, slot, &all);
    EXPECT_EQ(Changed(), 0);
}

// The plain nearest-neighbour stretch, pixel by pixel, on a copy of the
// destination's pixels; rectangles not wholly inside draw nothing.
void ReferenceStretch(std::vector<u8>& to, const CSurface& toShape, const RECT& d,
                      const CSurface& from, const RECT& s, int key) {
    // The same all-or-nothing rule as the screen's own blits. Later on, the divisions by dh and dw
    // are reached just when the loops run, which means both are positive.
    if (!from.Holds(s) || !toShape.Holds(d)) return;
    // The sizes are 64-bit, so the products y * sh and x * sw cannot overflow.
    const i64 dw = static_cast<i64>(d.right) - d.left, dh = d.bottom - d.top, sw = s.right - s.left,
              sh = s.bottom - s.top;
    for (i64 y = 0; y < dh; ++y)
        for (i64 x = 0; x < dw; ++x) {
            // The source position is rounded down: shrinking 8 columns to 3 takes columns 0, 2 and
            // 5, and doubling 16 to 32 maps columns 4 and 5 both to 2.
            const u8 p = from.Row(static_cast<int>(s.top + y * sh / dh))[s.left + x * sw / dw];
            // A negative key matches no pixel value and means a plain copy.
            if (key < 0 || p != key)
                to[static_cast<std::size_t>((d.top + y) * toShape.pitch + d.left + x)] = p;
        }
}

TEST_F(ScreenBlits, StretchesMatchThePlainStretchOnRandomRectangles) {
    // A 97x61 slot of noise in which every key value is common.
    ASSERT_TRUE(screen.CreateSlot(3, 97, 61));
    ASSERT_TRUE(screen.CreateSlot(4, 200, 150));
    // The seed is fixed, so a failing round number leads to the same rectangles on the next run.
    u32 seed = 12345;
    const auto next = [&seed](u32 range) {
        // The arithmetic is unsigned and wraps by definition. The low bits of such a generator
        // repeat quickly, so the result is taken from bit 8 upwards.
        seed = seed * 1103515245u + 12345u;
        return static_cast<i32>((seed >> 8) % range);
    };
    CSurface* noise = screen.Slot(3);
    // Pixels and keys are both drawn from 0..5, so whatever key a round picks, about one pixel in
    // six is transparent.
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 97; ++x) noise->Row(y)[x] = static_cast<u8>(next(6));
    const auto randomRect = [&](const CSurface& in, i32 maxSize) {
        // Mostly inside; now and then one edge past the surface, empty or inverted.
        const i32 w = 1 + next(static_cast<u32>(std::min(maxSize, in.width)));
        const i32 h = 1 + next(static_cast<u32>(std::min(maxSize, in.height)));
        // Values in braces are evaluated left to right, so the x position is drawn before the y
        // position. As function arguments their order would be open.
        RECT r{next(static_cast<u32>(in.width - w + 1)), next(static_cast<u32>(in.height - h + 1)),
               0, 0};
        r.right = r.left + w;
        r.bottom = r.top + h;
        // Four of the 16 outcomes change the rectangle. Growing it by one leaves the surface just
        // when it already touched that edge; otherwise it stays valid, one pixel larger, and the
        // reference stretch settles what should be drawn.
        switch (next(16)) {
            case 0:
                r.right += 1;
                break;
            case 1:
                r.top -= 1;
                break;
            case 2:
                r.bottom = r.top;
                break;
            case 3:
                std::swap(r.left, r.right);
                break;
            default:
                break;
        }
        return r;
    };
    // This is a reference and not a copy, so back.pixels shows each draw as it happens.
    const CSurface& back = *screen.BackBuffer();
    for (int i = 0; i < 400; ++i) {
        SCOPED_TRACE(i);
        const int key = next(6);
        ASSERT_TRUE(screen.SetColorKey(3, key));
        const RECT s = randomRect(*noise, 97);
        RECT d;
        // Rounds repeat in fours: one at the source's own size, one into at most 40 pixels a side,
        // and two into up to 400. In the first kind the destination takes over an empty or
        // inverted source shape as well.
        switch (i % 4) {
            case 0:
                d = RECT{5, 7, 5 + s.right - s.left, 7 + s.bottom - s.top};
                break;  // 1:1
            case 1:
                d = randomRect(back, 40);
                break;  // mostly down
            default:
                d = randomRect(back, 400);
                break;  // mostly up
        }
        // The expected picture starts from the back buffer as the earlier rounds left it. Nothing
        // is cleared in between, so skipped key pixels must show that older content.
        std::vector<u8> want = back.pixels;
        ReferenceStretch(want, back, d, *noise, s, key);
        screen.DrawStretchedKeyed(&d, 3, &s);
        // The whole buffer is compared, so a pixel written outside the destination rectangle fails
        // as well.
        ASSERT_EQ(back.pixels, want)
            << "keyed " << key << " from " << s.left << "," << s.top << "," << s.right << ","
            << s.bottom << " to " << d.left << "," << d.top << "," << d.right << "," << d.bottom;
        // The same rectangles the other way, without the key: back buffer into a slot.
        const CSurface& slot = *screen.Slot(4);
        const RECT from = randomRect(back, 300), into = randomRect(slot, 200);
        std::vector<u8> wantSlot = slot.pixels;
        ReferenceStretch(wantSlot, slot, into, back, from, -1);
        screen.CopyBackToSlot(4, &into, &from);
        ASSERT_EQ(slot.pixels, wantSlot)
            << "unkeyed from " << from.left << "," << from.top << "," << from.right << ","
            << from.bottom << " to " << into.left << "," << into.top << "," << into.right << ","
            << into.bottom;
    }
}

TEST_F(ScreenBlits, StretchedAndCopies) {
    // 1:1
    RECT dst{100, 100, 116, 116};
    const RECT src{0, 0, 16, 16};
    screen.DrawStretchedKeyed(&dst, 1, &src);
    EXPECT_EQ(Back(100, 100), 1);
    EXPECT_EQ(Back(115, 115), Pic(15, 15));
    EXPECT_EQ(Back(103, 103), 250);
    EXPECT_EQ(Changed(), 255);
    // 2x: each source pixel becomes a 2x2 block; the key leaves a 2x2 hole.
    screen.Clear(250);
    dst = RECT{0, 0, 32, 32};
    screen.DrawStretchedKeyed(&dst, 1, &src);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int sx = x / 2, sy = y / 2;
            const int want = sx == 3 && sy == 3 ? 250 : Pic(sx, sy);
            ASSERT_EQ(Back(x, y), want) << x << "," << y;
        }
    EXPECT_EQ(Changed(), 1024 - 4);
    // Outside: nothing.
    screen.Clear(250);
    // 620 + 32 ends 12 pixels past the right edge, and the stretch is dropped whole, including the
    // 20 columns that would have fitted.
    dst = RECT{620, 0, 652, 32};
    screen.DrawStretchedKeyed(&dst, 1, &src);
    EXPECT_EQ(Changed(), 0);

    // Slot to slot without the key, overlapping within one slot.
    const POINT to{1, 1};
    const RECT part{0, 0, 4, 4};
    // Source 0..3 and destination 1..4 share nine pixels. Copying row by row from the top would
    // read pixels already overwritten and spread the first one down the diagonal; (3, 3) has to
    // receive the old (2, 2).
    screen.CopySlotToSlot(1, &to, 1, &part);
    EXPECT_EQ(screen.Slot(1)->Row(1)[1], 1);
    EXPECT_EQ(screen.Slot(1)->Row(3)[3], Pic(2, 2)) << "read before it was overwritten";
    EXPECT_EQ(screen.Slot(1)->Row(2)[4], Pic(3, 1));
    EXPECT_EQ(screen.Slot(1)->Row(4)[4], 0) << "copies between slots take no key";

    // The back buffer saved whole into a 640x480 slot, and shrunk into a small one.
    ASSERT_TRUE(screen.CreateSlot(2, 640, 480));
    screen.Clear(7);
    screen.FillRect(0, &part, 8);
    screen.SaveScreenToSlot(2);
    EXPECT_EQ(screen.Slot(2)->Row(0)[0], 8);
    EXPECT_EQ(screen.Slot(2)->Row(479)[639], 7);
    const RECT half{0, 0, 2, 2};
    const RECT back{0, 0, 8, 8};
    // Shrinking 8 x 8 to 2 x 2 samples columns and rows 0 and 4. The filled part ends at 3, so (0,
    // 0) gives 8 and (4, 4) gives 7.
    screen.CopyBackToSlot(1, &half, &back);
    EXPECT_EQ(screen.Slot(1)->Row(0)[0], 8);
    EXPECT_EQ(screen.Slot(1)->Row(1)[1], 7);
    screen.SaveScreenToSlot(1);  // too small: nothing
    // The earlier copies into this slot reached (4, 4) at most, so (5, 5) still holds its first
    // value unless the save wrote something.
    EXPECT_EQ(screen.Slot(1)->Row(5)[5], Pic(5, 5));
}

TEST_F(ScreenBlits, RotatedCopyAtZeroAndNinetyDegrees) {
    ASSERT_TRUE(screen.CreateSlot(2, 64, 64));
    CSurface* s = screen.Slot(2);
    // A 3x2 block at (0, 0) of the slot, drawn around pivot (32, 32), with
    // coordinates u = -1..1, v = 0..1 (src) so the pivot is its top centre.
    const u8 block[2][3] = {{1, 2, 3}, {4, 0, 6}};
    // The block sits in the slot's corner, well away from the pivot. Source and destination are
    // the same surface, so a result drawn over the block would be read back as source.
    for (int v = 0; v < 2; ++v)
        for (int u = 0; u < 3; ++u) s->Row(v)[u] = block[v][u];
    const RECT src{-1, 0, 2, 2};
    const POINT offset{0, 0};
    const POINT pivot{32, 32};
    ASSERT_TRUE(screen.DrawRotated(2, &src, &offset, &pivot, 0));
    // At 0 (sin 0, cos 255): X = (8192 + 255 u) >> 8 gives 31, 32, 32 for u = -1, 0, 1,
    // and both rows land on Y 32; later pixels overwrite earlier ones, two bytes each.
    EXPECT_EQ(s->Row(32)[30], 0);
    // Row v = 0 leaves 1, 3, 3 in columns 31..33. Row v = 1 then writes 4 to 31 and 32, skips its
    // 0, and writes 6 to 32 and 33, which gives 4, 6, 6.
    EXPECT_EQ(s->Row(32)[31], 4);
    EXPECT_EQ(s->Row(32)[32], 6);
    EXPECT_EQ(s->Row(32)[33], 6);
    EXPECT_EQ(s->Row(32)[34], 0);
    EXPECT_EQ(s->Row(31)[32], 0);

    // At 900 tenths: X = (8192 - v sin) >> 8, Y = (8192 + u sin) >> 8.
    ASSERT_TRUE(screen.CreateSlot(3, 64, 64));
    CSurface* r = screen.Slot(3);
    for (int v = 0; v < 2; ++v)
        for (int u = 0; u < 3; ++u) r->Row(v)[u] = block[v][u];
    ASSERT_TRUE(screen.DrawRotated(3, &src, &offset, &pivot, 900));
    // The table gives sin 254 or 255 and cos 0 here; either lands the same.
    EXPECT_GE(SinTenths(900), 254);
    EXPECT_EQ(CosTenths(900), 0);
    // (u, v) = (-1, 0) -> (32, 31); (0, 0) and (1, 0) -> (32, 32); (-1, 1) -> (31, 31);
    // (1, 1) -> (31, 32).
    EXPECT_EQ(r->Row(31)[31], 4);
    // The 1 from (-1, 0) went to columns 32 and 33. The 4 comes later, starts at 31 and takes 32
    // over, so the 1 survives in 33 alone.
    EXPECT_EQ(r->Row(31)[32], 4);
    EXPECT_EQ(r->Row(31)[33], 1);
    EXPECT_EQ(r->Row(32)[31], 6);
    EXPECT_EQ(r->Row(32)[32], 6);
    EXPECT_EQ(r->Row(32)[33], 3);
    // Pixels whose pair falls outside are dropped; an empty source only succeeds.
    const POINT corner{63, 0};
    const RECT one{0, 0, 1, 1};
    // The pixel maps to column 63 and its twin to 64, outside the 64-wide slot. Neither is
    // written, though 63 by itself would fit, and the call still succeeds.
    ASSERT_TRUE(screen.DrawRotated(3, &one, &offset, &corner, 0));
    EXPECT_EQ(r->Row(0)[63], 0);
    const RECT none{0, 0, 3, 0};
    EXPECT_TRUE(screen.DrawRotated(3, &none, &offset, &pivot, 450));
    EXPECT_FALSE(screen.DrawRotated(9, &src, &offset, &pivot, 0));
}

TEST_F(ScreenBlits, TextBoxIndicesAndNothingOutside) {
    // The literal is split before the b because a hex escape takes in every hex digit that
    // follows, and b is one. The three escaped bytes are a single character in UTF-8.
    const char* text =
        "A\xE3\x81\x82"
        "b";  // half, full, half: 8 + 16 + 8 at size 16
    screen.DrawText(0, 100, 50, text, 16, 7, 9);
    // The box starts inside out, so the first drawn pixel sets all four edges. Right and bottom
    // are kept exclusive, which gives 100 + 8 + 16 + 8 = 132 and 50 + 16 = 66.
    RECT box{640, 480, 0, 0};
    int fg = 0, bg = 0, other = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const u8 p = Back(x, y);
            if (p == 250) continue;
            fg += p == 7;
            bg += p == 9;
            other += p != 7 && p != 9;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
    EXPECT_EQ(box, (RECT{100, 50, 132, 66}));
    EXPECT_EQ(other, 0);
    EXPECT_EQ(fg + bg, 32 * 16) << "the box is opaque";
    EXPECT_GT(fg, 20) << "glyphs were drawn";
    EXPECT_GT(bg, 100);

    // Clipped at the surface edge, into a slot, and the size's low 8 bits.
    screen.Clear(250);
    // The size 0x110 counts as 16. The text would reach to 646 and 486, and unlike the blits it is
    // cut at the edge and not dropped.
    screen.DrawText(0, 630, 470, "AB", 0x100 + 16, 7, 9);
    EXPECT_EQ(Back(629, 470), 250);
    EXPECT_NE(Back(639, 479), 250);
    EXPECT_NE(Back(630, 470), 250);
    screen.DrawText(1, 0, 0, "A", 8, 7, 9);
    EXPECT_TRUE(screen.Slot(1)->Row(0)[0] == 7 || screen.Slot(1)->Row(0)[0] == 9);
    // The glyph cell takes columns 0..3, so column 4 still has the slot's own Pic(4, 0), which is
    // 5.
    EXPECT_EQ(screen.Slot(1)->Row(0)[4], 5) << "a size-8 single-byte cell is 4 wide";

    // Held back in full screen while a palette change is pending.
    screen.Clear(250);
    screen.SetFadeLevel(-8, 0);
    screen.DrawText(0, 10, 10, "A", 16, 7, 9);
    EXPECT_EQ(Changed(), 0);
    // This is the screen's first present, an odd one, so it applies the fade and clears the
    // pending mark; after that the same DrawText call draws.
    screen.Present(0, 0);
    screen.DrawText(0, 10, 10, "A", 16, 7, 9);
    EXPECT_EQ(Back(10, 10) == 7 || Back(10, 10) == 9, true);
}

TEST_F(ScreenBlits, ScreenshotBytes) {
    // The table is written directly, and its flags are 3 so that the check for a 0 in the fourth
    // byte of a file entry means something.
    for (int i = 0; i < 256; ++i)
        screen.m_currentPalette[i] = PALETTEENTRY{static_cast<u8>(i), 1, 2, 3};
    screen.Clear(5);
    screen.BackBuffer()->Row(0)[0] = 11;
    screen.BackBuffer()->Row(479)[1] = 12;
    // The counter outlives a single screen, so the test works from its present value and does not
    // assume 0.
    const u32 start = theScreenshotCounter;
    char name[3][32];
    for (int i = 0; i < 3; ++i) std::snprintf(name[i], sizeof name[i], "pscr%04u.bmp", start + i);
    // A file of an earlier run is kept: its number is skipped.
    ASSERT_TRUE(data.Write(name[1], std::vector<u8>{1, 2, 3}));
    // The first call takes the number start. The second finds start + 1 in use, leaves that file
    // alone and takes start + 2, so the counter ends at start + 3 after two calls.
    screen.SaveScreenshot();
    screen.SaveScreenshot();
    EXPECT_EQ(theScreenshotCounter, start + 3);
    EXPECT_EQ(data.Bytes(name[1]).size(), 3u);
    char third[32];
    std::snprintf(third, sizeof third, "pscr%04u.bmp", start + 2);
    const std::vector<u8> b = data.Bytes(third);
    // The size is 14 + 40 bytes of headers, 256 * 4 of palette and 640 * 480 of pixels: 1078 +
    // 307200 = 308278.
    ASSERT_EQ(b.size(), 308278u);
    auto le32 = [&](int at) {
        return u32(b[at]) | u32(b[at + 1]) << 8 | u32(b[at + 2]) << 16 | u32(b[at + 3]) << 24;
    };
    auto le16 = [&](int at) { return u32(b[at]) | u32(b[at + 1]) << 8; };
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(le32(2), 308278u);
    EXPECT_EQ(le32(6), 0u);
    EXPECT_EQ(le32(10), 1078u);
    EXPECT_EQ(le32(14), 40u);
    EXPECT_EQ(le32(18), 640u);
    EXPECT_EQ(le32(22), 480u);
    EXPECT_EQ(le16(26), 1u);
    EXPECT_EQ(le16(28), 8u);
    EXPECT_EQ(le32(30), 0u);
    EXPECT_EQ(le32(34), 0u);
    EXPECT_EQ(le32(38), 0u);
    EXPECT_EQ(le32(42), 0u);
    EXPECT_EQ(le32(46), 256u);
    EXPECT_EQ(le32(50), 0u);
    // Palette entries as blue, green, red, 0.
    EXPECT_EQ(b[54 + 4 * 200], 2);
    EXPECT_EQ(b[54 + 4 * 200 + 1], 1);
    EXPECT_EQ(b[54 + 4 * 200 + 2], 200);
    EXPECT_EQ(b[54 + 4 * 200 + 3], 0);
    // Bottom-up rows: screen row 479 first.
    EXPECT_EQ(b[1078 + 1], 12);
    // Screen row 0 is stored last, 479 rows into the pixels. A row of 640 bytes is already a
    // multiple of 4, so no padding enters the offset.
    EXPECT_EQ(b[1078 + 479 * 640], 11);
    EXPECT_EQ(b[1078 + 479 * 640 + 1], 5);
    // No temporary file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(data.Path()))
        EXPECT_EQ(entry.path().extension(), ".bmp") << entry.path();
}

// The colour table (code 8 is colour 9), then a 4-byte skip of `skip` pixels
// and a 1-byte run of colour 9 over the next pixel.
std::vector<u8> SkipThenPixel(u32 skip) {
    // The first 24 bytes are the colour table, and setting its first byte makes colour 9 available
    // to the run.
    std::vector<u8> frame(24, 0);
    frame[0] = 9;
    // The skip is stored less one, with its low 3 bits at bit 5 and the rest from bit 10 up. For
    // 307199 that is 307198, split into 6 and 38399.
    const u32 code = 31u | (((skip - 1) & 7) << 5) | (((skip - 1) >> 3) << 10);
    for (int k = 0; k < 4; ++k) frame.push_back(static_cast<u8>(code >> (8 * k)));
    frame.push_back(8);
    return frame;
}

TEST_F(ScreenBlits, FramesDecodeOnlyIntoFullSizeSlots) {
    ErrorCapture errors;
    // Skipping all pixels but one and drawing the last makes the shortest frame here that fills
    // the picture, and the drawn pixel falls on (639, 479).
    const std::vector<u8> whole = SkipThenPixel(640 * 480 - 1);
    const i32 size = static_cast<i32>(whole.size());
    EXPECT_FALSE(screen.DecodeFrameIntoSlot(2, whole.data(), size)) << "empty slot";
    // This slot exists but is too small, which is reported as an error and caught by the capture
    // above; the empty slot before it is refused silently.
    EXPECT_FALSE(screen.DecodeFrameIntoSlot(1, whole.data(), size)) << "16x16 slot";
    ASSERT_TRUE(screen.CreateSlot(2, 640, 480));
    EXPECT_TRUE(screen.DecodeFrameIntoSlot(2, whole.data(), size));
    EXPECT_EQ(screen.Slot(2)->Row(479)[639], 9);
}

TEST_F(ScreenBlits, FrameThatDoesNotDecodeIntoASlotGivesFalse) {
    ASSERT_TRUE(screen.CreateSlot(2, 640, 480));
    const std::vector<u8> whole = SkipThenPixel(640 * 480 - 1);
    const std::vector<u8> half = SkipThenPixel(640 * 240);
    // The whole frame is 24 + 4 + 1 = 29 bytes. 20 bytes end inside the table, 26 inside the skip
    // code, and 28 leave the picture one pixel short. The half frame is intact but covers just
    // 153601 of the 307200 pixels.
    const struct {
        const char* what;
        const u8* frame;
        i32 size;
    } cases[] = {
        {"no frame", nullptr, 0},
        {"shorter than the colour table", whole.data(), 20},
        {"code cut short", whole.data(), 26},
        {"last code missing", whole.data(), static_cast<i32>(whole.size()) - 1},
        {"codes end before the picture is full", half.data(), static_cast<i32>(half.size())},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(screen.DecodeFrameIntoSlot(2, c.frame, c.size)) << c.what;
}

TEST_F(ScreenSlots, PresentedFrameReadsBackExactly) {
    // The three channels follow different rules, so swapped channels or a shifted index give a
    // wrong colour at nearly every entry.
    std::vector<BmpColor> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[i] =
            BmpColor{static_cast<u8>(i), static_cast<u8>(i ^ 0x55), static_cast<u8>(255 - i)};
    ASSERT_TRUE(data.Write("bmcm\\bm_pal.bmp", MakeBmpPalette(colours)));
    ASSERT_TRUE(screen.SetPalette(1, 0, 0, 0));
    // The pattern contains zeros, starting with (0, 0). These are the key, so the clear colour 180
    // must show through there.
    const auto px = Pixels(40, 30, [](int x, int y) { return (x * 3 + y * 5) % 256; });
    PutPicture(9, 40, 30, px);
    ASSERT_TRUE(screen.LoadSlot(2, 9));
    screen.Clear(180);
    const POINT at{300, 200};
    const RECT all{0, 0, 40, 30};
    screen.DrawKeyed(&at, 2, &all);
    screen.Present(0, 0);
    auto& video = static_cast<host::HeadlessHost&>(host::GetHost()).m_video;
    // The size is asserted because the loops below index the frame directly, as 480 packed rows of
    // 640.
    ASSERT_EQ(video.m_frame.size(), 640u * 480u);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            int want = 180;
            if (x >= 300 && x < 340 && y >= 200 && y < 230 && px[(y - 200) * 40 + (x - 300)] != 0)
                want = px[(y - 200) * 40 + (x - 300)];
            ASSERT_EQ(video.m_frame[y * 640 + x], want) << x << "," << y;
        }
    // What the host shows: the palette colour of each index.
    const std::vector<u32> shown = video.ShownRgb();
    ASSERT_EQ(shown.size(), 640u * 480u);
    // The inside point is (310, 205), which is picture pixel (10, 5) with index 30 + 25 = 55 and
    // so colour 55, 98, 200. The outside point is (10, 10), where the clear colour 180 gives 180,
    // 225, 75.
    const int inside = 205 * 640 + 310, outside = 10 * 640 + 10;
    EXPECT_EQ(shown[inside], u32(video.m_frame[inside]) << 16 |
                                 u32(video.m_frame[inside] ^ 0x55) << 8 |
                                 u32(255 - video.m_frame[inside]));
    EXPECT_EQ(shown[outside], 180u << 16 | (180u ^ 0x55) << 8 | 75u);
    // Entry 255 is left out of the check; TransformPalette does not write that entry.
    for (int i = 0; i < 255; ++i) {
        EXPECT_EQ(video.m_palette[i].red, i);
        EXPECT_EQ(video.m_palette[i].green, i ^ 0x55);
        EXPECT_EQ(video.m_palette[i].blue, 255 - i);
    }
}

}  // namespace
