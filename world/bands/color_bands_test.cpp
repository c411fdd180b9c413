// The backdrop's bands: reset, draw by pixel rows, scroll and motion.
#include "world/bands/color_bands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/game_world.h"
#include "engine/platform/screen.h"
#include "tests/support/fresh_world.h"

namespace {

// Rows from..to (inclusive) of one colour.
struct Run {
    int from, to;
    int colour;
};

class ColorBandsTest : public FreshWorldTest {
  protected:
    // The base fixture goes first, then the screen is opened, since Drawn needs its back buffer. A
    // failed ASSERT in SetUp keeps the test body from running.
    void SetUp() override {
        FreshWorldTest::SetUp();
        ASSERT_TRUE(theWorld.m_screen.InitWindowed(nullptr));
    }
    CColorBands& Bands() { return theWorld.m_bands; }
    void Set(const std::vector<ColorBand>& bands, i32 current, i32 offset) {
        Bands().SetBands(bands.data(), static_cast<i32>(bands.size()), current, offset);
    }
    // Draws on a back buffer cleared to 255 and describes it as runs of
    // whole rows ("-" for a row that is not one colour).
    std::string Drawn() {
        CSurface& back = *theWorld.m_screen.BackBuffer();
        // Rows that Draw leaves alone keep 255, which is how the case without bands is recognised;
        // no band in these tests uses that colour.
        theWorld.m_screen.Clear(255);
        Bands().Draw();
        std::string out;
        // -2 means no run has begun, so the flush at row 0 writes nothing; -1 stands for a row of
        // mixed colours.
        int runStart = 0, runColour = -2;
        auto flush = [&](int end) {
            if (runColour == -2) return;
            out += std::to_string(runStart) + "-" + std::to_string(end) + ":" +
                   (runColour < 0 ? std::string("-") : std::to_string(runColour)) + " ";
        };
        for (int y = 0; y < 480; ++y) {
            const u8* row = back.Row(y);
            int colour = row[0];
            for (int x = 1; x < 640; ++x)
                if (row[x] != row[0]) colour = -1;
            if (colour != runColour) {
                flush(y - 1);
                runStart = y;
                runColour = colour;
            }
        }
        // No colour change follows the last row, so its run is closed here.
        flush(479);
        return out;
    }
};

// 700 lines in all, more than the 480 of the screen, so the tables can cut a band at the lower
// edge and start within a later one.
const std::vector<ColorBand> kThree = {{1, 0, 100}, {2, 0, 400}, {3, 0, 200}};

TEST_F(ColorBandsTest, DrawTable) {
    struct Case {
        const char* what;
        std::vector<ColorBand> bands;
        i32 current, offset;
        const char* rows;
    };
    const Case cases[] = {
        {"first band whole, second cut at 480", kThree, 0, 0, "0-99:1 100-479:2 "},
        {"offset into the current band", kThree, 1, 50, "0-349:2 350-479:3 "},
        {"negative offset makes band 0 taller", kThree, 0, -30, "0-129:1 130-479:2 "},
        {"a band of height 0 is an empty fill",
         {{1, 0, 100}, {9, 0, 0}, {2, 0, 400}},
         0,
         0,
         "0-99:1 100-479:2 "},
        {"a negative height counts as 0",
         {{1, 0, -50}, {2, 0, 100}, {3, 0, 500}},
         0,
         0,
         "0-99:2 100-479:3 "},
        {"the last band reaches line 480", {{1, 0, 100}, {2, 0, 50}}, 0, 0, "0-99:1 100-479:2 "},
        {"the last band as current fills everything", kThree, 2, 150, "0-479:3 "},
        {"an offset beyond the current band lifts the next ones",
         {{1, 0, 100}, {2, 0, 100}, {3, 0, 400}},
         0,
         150,
         "0-49:2 50-479:3 "},
        {"a current band past the entries draws the last", kThree, 7, 0, "0-479:3 "},
        {"a negative current band draws from the first", kThree, -4, 0, "0-99:1 100-479:2 "},
        {"no bands draws nothing", {}, 0, 0, "0-479:255 "},
    };
    for (const Case& c : cases) {
        // Current bands of 7 and -4 are stored as given, so it is Draw's own clamp that those
        // cases test.
        Set(c.bands, c.current, c.offset);
        EXPECT_EQ(Drawn(), c.rows) << c.what;
    }
}

TEST_F(ColorBandsTest, ResetLeavesOneStillBlackBand) {
    // Current band, offset, speed and steps all start away from 0, so a field left untouched by
    // Reset would show.
    Set(kThree, 1, 20);
    Bands().SetMotion(5, 10);
    Bands().Reset();
    EXPECT_EQ(Bands().Count(), 1);
    EXPECT_EQ(Bands().CurrentBand(), 0);
    EXPECT_EQ(Bands().Offset(), 0);
    EXPECT_EQ(Bands().StepsLeft(), 0u);
    EXPECT_EQ(Bands().Speed(), 0);
    EXPECT_EQ(Bands().Entries()[0].colour, 180);
    EXPECT_EQ(Bands().Entries()[0].height, 512);
    EXPECT_EQ(Drawn(), "0-479:180 ");
}

TEST_F(ColorBandsTest, ScrollTable) {
    struct Case {
        const char* what;
        std::vector<ColorBand> bands;
        i32 current, offset, lines;
        i32 expectCurrent, expectOffset;
    };
    // Scrolling 100 lines up brings offset 0 in band 1, whose height 0 is used up at once, so band
    // 2 follows. Going down from 10 by 20 leaves -10, band 1 adds nothing, and band 0 makes it 90.
    const std::vector<ColorBand> withEmpty = {{1, 0, 100}, {9, 0, 0}, {2, 0, 400}};
    const Case cases[] = {
        {"up into the second band", kThree, 0, 0, 150, 1, 50},
        {"down into the first band", kThree, 1, 50, -60, 0, 90},
        {"up by exactly a band", kThree, 0, 0, 100, 1, 0},
        {"down to an offset of exactly 0", kThree, 1, 50, -50, 1, 0},
        {"0 lines change nothing", kThree, 1, 50, 0, 1, 50},
        {"a band of height 0 is passed over", withEmpty, 0, 0, 100, 2, 0},
        {"down over a band of height 0", withEmpty, 2, 10, -20, 0, 90},
        {"up past the last band stays on it", kThree, 0, 0, 1000, 2, 500},
        {"down past the first band stays on it", kThree, 0, 10, -50, 0, -40},
        {"down from far inside", kThree, 2, 10, -600, 0, -90},
        {"a current band past the entries comes back to the last", kThree, 9, 0, 10, 2, 10},
    };
    for (const Case& c : cases) {
        Set(c.bands, c.current, c.offset);
        Bands().Scroll(c.lines);
        EXPECT_EQ(Bands().CurrentBand(), c.expectCurrent) << c.what;
        EXPECT_EQ(Bands().Offset(), c.expectOffset) << c.what;
    }
    // With no bands only the offset moves.
    Set({}, 0, 0);
    // Scroll adds to the offset before it looks at the count, and returns there when the count is
    // 0.
    Bands().Scroll(25);
    EXPECT_EQ(Bands().CurrentBand(), 0);
    EXPECT_EQ(Bands().Offset(), 25);
}

TEST_F(ColorBandsTest, MotionRunsItsFramesAndSurvivesNewBands) {
    Set({{1, 0, 600}, {2, 0, 480}}, 1, 0);
    Bands().SetMotion(-40, 12);
    // The first step goes from offset 0 to -40, enters band 0 and adds its 600 lines: 560. Eleven
    // steps leave one of the twelve.
    for (int i = 0; i < 11; ++i) Bands().Step();
    EXPECT_EQ(Bands().StepsLeft(), 1u);
    // New bands do not stop the motion.
    Set({{1, 0, 600}, {2, 0, 480}}, 1, 0);
    // The position was put back to band 1, offset 0, so this twelfth step gives 560 again; the
    // next call finds no steps left and moves nothing.
    Bands().Step();
    EXPECT_EQ(Bands().StepsLeft(), 0u);
    EXPECT_EQ(Bands().CurrentBand(), 0);
    EXPECT_EQ(Bands().Offset(), 560);
    Bands().Step();
    EXPECT_EQ(Bands().Offset(), 560);

    // Twelve frames of -40 move the bands down 480 lines in all.
    Set({{1, 0, 600}, {2, 0, 480}}, 1, 0);
    Bands().SetMotion(-40, 12);
    // Twelve of the twenty calls move: 600 - 480 = 120. The other eight return early. Band 0 still
    // has 480 lines below that offset, just enough to fill the screen.
    for (int i = 0; i < 20; ++i) Bands().Step();
    EXPECT_EQ(Bands().CurrentBand(), 0);
    EXPECT_EQ(Bands().Offset(), 120);
    EXPECT_EQ(Drawn(), "0-479:1 ");
}

TEST_F(ColorBandsTest, SetBandsCopiesAndReportsItsBytes) {
    std::vector<ColorBand> source = kThree;
    EXPECT_EQ(Bands().SetBands(source.data(), 3, 1, -7), 12);
    source[0].colour = 77;  // a copy: the caller's entries may go
    ColorBand out[3];
    EXPECT_EQ(Bands().CopyBands(out), 12);
    EXPECT_EQ(out[0].colour, 1);
    EXPECT_EQ(out[2].height, 200);
    EXPECT_EQ(Bands().CurrentBand(), 1);
    EXPECT_EQ(Bands().Offset(), -7);

    // A negative count empties the list even with a valid pointer, and CopyBands then returns
    // before it writes to out.
    EXPECT_EQ(Bands().SetBands(source.data(), -2, 0, 0), 0);
    EXPECT_EQ(Bands().Count(), 0);
    EXPECT_EQ(Bands().CopyBands(out), 0);

    // Stored entries at an odd address: colour, spare, little-endian height.
    const u8 stored[] = {0xEE, 5, 1, 0x2C, 0x01, 6, 0, 0xF6, 0xFF};
    // Low byte first: 0x2C, 0x01 is 0x012C = 300, and 0xF6, 0xFF is 0xFFF6, which as an i16 is
    // -10. Entries gives the stored height, not the 0 that drawing takes it for.
    EXPECT_EQ(Bands().SetBandsFromBytes(stored + 1, 2, 1, 3), 8);
    ASSERT_EQ(Bands().Count(), 2);
    EXPECT_EQ(Bands().Entries()[0].colour, 5);
    EXPECT_EQ(Bands().Entries()[0].spare, 1);
    EXPECT_EQ(Bands().Entries()[0].height, 300);
    EXPECT_EQ(Bands().Entries()[1].height, -10);
    EXPECT_EQ(Bands().CurrentBand(), 1);
    EXPECT_EQ(Bands().Offset(), 3);
}

}  // namespace
