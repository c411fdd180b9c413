// The opening's timeline, its music windows and failures, the fade sequence
// and the ending's picture scene, on the headless host with the front end's
// data, the opening's own pictures, a file movie of recognisable frames and
// text-screen maps whose every byte differs from its neighbours.
#include "flow/tasks/opening_scenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/game_world.h"
#include "engine/base/version.h"
#include "engine/platform/picture_paths.h"
#include "flow/tasks/front_end_scenes.h"
#include "flow/tasks/task_family61.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/front_end_data.h"
#include "tests/support/game_mode_fixture.h"
#include "tests/support/screen_rle_encoder.h"
#include "tests/support/spawn_log.h"
#include "world/effects/effect_family4f.h"
#include "world/objects/call_trace.h"

namespace {

using fixtures::GameModeRig;

// What the mode's bands leave on the back buffer before the task draws: a
// colour no picture and no movie frame uses.
constexpr u8 kBackground = 255;
// The movie's frames cycle through these whole-screen colours.
constexpr u8 kMovieColours[] = {200, 201, 202, 203};
// Lies above the largest mark in kWindows, 70416, so WaitForMusic lets go of a window at its first
// frame and a whole run never waits.
constexpr u32 kFastClock = 0x7FFFFFFF;

struct OpeningPicture {
    u32 id;
    int width;
    int height;
};
// The pictures kPictureLoads names, except 180, which comes with the front end's data. The sizes
// must hold the source rectangles of kPieces: picture 192 takes five strips of 32 lines, 193
// reaches x 480 and y 180.
constexpr OpeningPicture kOpeningPictures[] = {
    {192, 544, 160}, {193, 480, 180}, {196, 240, 240}, {197, 240, 240}, {198, 240, 240},
    {199, 240, 240}, {200, 240, 240}, {201, 240, 240}, {204, 240, 240}, {205, 240, 240},
    {206, 240, 240}, {208, 240, 240}, {209, 240, 240}, {210, 240, 240}, {211, 240, 240},
    {212, 240, 240}, {213, 240, 240}, {216, 240, 240}, {217, 240, 240}, {218, 240, 240},
    {219, 240, 240},
};

// Colours 1..120, one per 8x8 cell, different for every picture.
u8 PicturePixel(u32 id, int x, int y) {
    // The result stays in 1..120, clear of the capture colour 180, the movie's 200 to 203 and
    // kBackground. For picture 193 at (470, 170) the sum is 2509 + 58 * 7 + 21 * 31 = 3566, which
    // leaves 86 and gives colour 87.
    return static_cast<u8>(1 + (id * 13 + (x / 8) * 7 + (y / 8) * 31) % 120);
}

// The cast wraps at 256. With an odd multiplier two neighbours differ and values repeat only after
// 256 bytes, so an index that is off by one gives another code. Map(a, 7, 3) holds 41 * 7 + 3 =
// 290, that is 34, at index 41.
std::vector<u8> Map(u32 size, u32 multiplier, u32 add) {
    std::vector<u8> map(size);
    for (u32 i = 0; i < size; ++i) map[i] = static_cast<u8>(i * multiplier + add);
    return map;
}

// Each default size is one more than the highest index the reveals read. Map a ends at 124 * 59 +
// 79 + 41 = 7436, map b at 124 * 61 + 3 + 3800 = 11367 (frame 1556), and map c at 80 * 31 + 79 +
// 4800 = 7359.
std::map<u16, std::vector<u8>> OpeningMaps(u32 a = 7437, u32 b = 11368, u32 c = 7360) {
    return {{80, Map(a, 7, 3)}, {81, Map(b, 11, 5)}, {82, Map(c, 13, 1)}};
}

// "KMVD", the version, then `frames` whole-screen frames.
std::vector<u8> MovieFile(int frames) {
    std::vector<u8> movie = {'K', 'M', 'V', 'D'};
    const u32 version = FourCC(kCurrentVersion);
    // The version goes in low byte first, as do the chunk sizes below.
    for (int k = 0; k < 4; ++k) movie.push_back(static_cast<u8>(version >> (8 * k)));
    std::vector<std::vector<u8>> chunks;
    // Each colour is encoded once and its chunk reused, so frame f shows kMovieColours[f % 4]
    // without encoding thousands of screens.
    for (const u8 colour : kMovieColours) {
        const std::vector<u8> px(640 * 480, colour);
        chunks.push_back(EncodeScreenRle(px.data()));
    }
    for (int f = 0; f < frames; ++f) {
        const std::vector<u8>& chunk = chunks[static_cast<std::size_t>(f) % chunks.size()];
        // A chunk is preceded by its size in three bytes, low byte first, so 64 is written as
        // 0x40, 0, 0.
        for (int k = 0; k < 3; ++k) movie.push_back(static_cast<u8>(chunk.size() >> (8 * k)));
        movie.insert(movie.end(), chunk.begin(), chunk.end());
    }
    return movie;
}

CGameWorld& W() { return theWorld; }

u8 BackPixel(int x, int y) { return W().m_screen.BackBuffer()->Row(y)[x]; }
// The slot must exist, because Slot returns null for one that was released.
u8 SlotPixel(i32 slot, int x, int y) { return W().m_screen.Slot(slot)->Row(y)[x]; }

// The colour a text cell shows: the quadrant of the code's glyph in slot 4
// (picture 180, one colour per 8x8 quadrant) that the cell's parities pick.
u8 GlyphColour(u8 code, int column, int row) {
    // The low four bits of the code pick the glyph's column and the high four its row, in glyphs
    // of 16x16; the parities then move by 8. Code 180 is 0xB4, so at column 38, row 0 the pixel is
    // (64, 176).
    return fixtures::FrontEndPixel(8, 16 * (code & 15) + 8 * (column & 1),
                                   (code & 0xF0) + 8 * (row & 1));
}

// Runs the opening in its real mode rig, but lets a test step the task list itself and so choose
// the clock and look at the screen after each update. MakeRig may be called again in a test to
// change the data, as SetUp has already built the default rig.
class OpeningTest : public ::testing::Test {
  protected:
    void SetUp() override { MakeRig(); }
    void TearDown() override {
        // The global pointer refers to this fixture's own trace vector, so it has to be cleared
        // before the fixture goes away.
        theCallTrace = nullptr;
        rig.reset();
    }

    // missing: a picture id left out of the folder.
    void MakeRig(const std::map<u16, std::vector<u8>>& entries = OpeningMaps(), u32 missing = 0,
                 int movieFrames = 2068) {
        theCallTrace = nullptr;
        // The old rig has to go first: assigning the new one directly would build it while the old
        // one still lived, and the old one's destructor would then run after the new one's set-up.
        rig.reset();
        rig = std::make_unique<GameModeRig>();
        rig->UseFrontEndData(entries);
        // The file for palette 3, which the opening sets at frame 0. Red falls while green rises,
        // so no entry repeats another.
        std::vector<BmpColor> colours(256);
        for (int i = 0; i < 256; ++i)
            colours[static_cast<std::size_t>(i)] = {static_cast<u8>(255 - i), static_cast<u8>(i),
                                                    7};
        ASSERT_TRUE(rig->Folder().Write(ResourceString(3), MakeBmpPalette(colours)));
        for (const OpeningPicture& p : kOpeningPictures) {
            // Leaving a file out makes LoadPictureIntoSlot fail at that picture's frame. The
            // default 0 matches no id and so writes them all.
            if (p.id == missing) continue;
            const u32 id = p.id;
            ASSERT_TRUE(rig->WritePicture(id, p.width, p.height,
                                          [id](int x, int y) { return PicturePixel(id, x, y); }));
        }
        // A negative count writes no movie and leaves the environment alone, for tests that bring
        // their own file or need none. The default 2068 is the sum of the movie ranges: 4 + 172 +
        // 516 + 430 + 946.
        if (movieFrames >= 0) {
            ASSERT_TRUE(rig->Folder().Write("opmovie.kmv", MovieFile(movieFrames)));
            std::snprintf(rig->Frame().m_environment, sizeof rig->Frame().m_environment,
                          "OPMOVIE=0");
        }
        W().m_records.MakeDefaults();
        W().m_options.Set(kOptShowPictures);
    }

    static CGameObject* Task(TypeId id) {
        // A task with m_alive at 0 counts as ended even while it is still linked, so null means
        // the timeline no longer runs.
        for (CGameObject* o = W().m_taskList.Head(); o != nullptr; o = o->m_next)
            if (o->m_typeId == id && o->m_alive != 0) return o;
        return nullptr;
    }

    // Runs the opening's task one update at a time, as its mode does after
    // the bands, until it has done frame `until` or has ended: the back buffer
    // filled with kBackground, the clock set to clock(t), then after(t).
    // The number of updates.
    int RunOpening(const std::function<u32(i32)>& clock, const std::function<void(i32)>& after,
                   i32 until = kOpeningDoneFrame) {
        int updates = 0;
        for (;;) {
            // Looked up again on every pass, because UpdateOpening ends the task by returning
            // false when a picture does not load.
            CGameObject* task = Task(kTaskOpening);
            if (task == nullptr) return updates;
            // Read before the update, which stores the next frame in the same place; after(t) must
            // get the frame that was just done. The next t can be far ahead where a window was
            // passed.
            const i32 t = task->m_work[0];
            if (t > until) return updates;
            // Has to come before the update, since the movie and the pieces draw over this fill. A
            // pixel still at kBackground afterwards was not drawn in this frame.
            W().m_screen.Clear(kBackground);
            // Set again for each update, because frame 0 puts the clock back to 0 and WaitForMusic
            // reads it during the update.
            W().m_timer.SetClock(clock(t));
            W().m_taskList.Update();
            ++updates;
            after(t);
        }
    }

    std::unique_ptr<GameModeRig> rig;
    std::vector<std::string> trace;
};

// One traced call and the frame it was made in.
struct Event {
    i32 frame;
    std::string what;
    bool operator==(const Event&) const = default;
};

// Gives one frame per call, so a call made twice in a frame shows up as a repeated number and
// fails the comparison.
std::vector<i32> FramesOf(const std::vector<Event>& events, const std::string& what) {
    std::vector<i32> frames;
    for (const Event& e : events)
        if (e.what == what) frames.push_back(e.frame);
    return frames;
}

// One complete run collects calls, spawns, bands and pixels in the callback, and the comparisons
// with the tables follow after it. Pixels have to be read in the callback because later frames
// overwrite them.
TEST_F(OpeningTest, TheTimelineWithAFastClock) {
    ASSERT_TRUE(rig->Enter(kModeOpening));
    ASSERT_EQ(W().m_requests.m_bits, 0u);
    // The log and the trace begin after Enter, so what the mode does on entry is not taken for the
    // timeline's work.
    ScopedSpawnLog log;
    theCallTrace = &trace;
    std::vector<Event> events;
    std::vector<SpawnEntry> fades, slides;
    std::vector<i32> fadeFrames, slideFrames;
    std::vector<i32> visited;
    std::vector<std::pair<i32, u8>> backdrops;
    std::vector<std::pair<i32, i32>> motions;
    // Ordered by frame, which lets the check below count through it in step with the movie's own
    // frames.
    std::map<i32, u8> movieColour;  // frame: the colour of the back buffer's corner
    std::vector<u8> captured;       // slots 11, 12, 13, 2 after their saves
    std::map<i32, bool> cleared;
    std::map<i32, u8> slot6AfterCopy;
    std::vector<std::string> revealFaults;
    // No backdrop row has colour 0 and no two rows in succession share a colour, so watching for a
    // change catches each row, the first one at -420 included.
    u8 lastBandColour = 0;
    i32 lastSpeed = 0;
    // How much of the log has been read. It is kept between updates so that a spawn is dated once,
    // with the frame that made it.
    std::size_t spawns = 0;
    i32 doneAt = 0;

    // Compares one pixel inside the 8x8 cell with the colour its code should give. Faults are
    // gathered as text instead of failing at once, so a wrong offset shows in all its cells
    // together.
    const auto cellOk = [&](i32 t, i32 slot, int column, int row, int code) {
        const u8 want = GlyphColour(static_cast<u8>(code), column, row);
        const u8 got = SlotPixel(slot, 8 * column + 3, 8 * row + 5);
        if (got != want)
            revealFaults.push_back("t " + std::to_string(t) + " slot " + std::to_string(slot) +
                                   " cell " + std::to_string(column) + "," + std::to_string(row));
    };
    // The maps are temporaries, so the vectors are copied out of them to outlive these statements.
    const std::vector<u8> a = OpeningMaps()[80], b = OpeningMaps()[81], c = OpeningMaps()[82];

    const int updates =
        RunOpening([](i32) { return kFastClock; },
                   [&](i32 t) {
                       visited.push_back(t);
                       for (const std::string& s : trace) events.push_back({t, s});
                       // Emptied after each update; otherwise earlier calls would be dated again
                       // with later frames.
                       trace.clear();
                       for (; spawns < log.Entries().size(); ++spawns) {
                           const SpawnEntry& e = log.Entries()[spawns];
                           if (e.typeId == kTaskBrightnessFade) {
                               fades.push_back(e);
                               fadeFrames.push_back(t);
                           }
                           if (e.typeId == kEffectCornerSlide) {
                               slides.push_back(e);
                               slideFrames.push_back(t);
                           }
                       }
                       const CColorBands& bands = W().m_bands;
                       if (bands.Count() == 2 && bands.Entries()[1].colour != lastBandColour) {
                           lastBandColour = bands.Entries()[1].colour;
                           backdrops.push_back({t, lastBandColour});
                           EXPECT_EQ(bands.Entries()[0].colour, 208);
                           EXPECT_EQ(bands.Entries()[0].height, 500);
                           EXPECT_EQ(bands.Entries()[1].height, 500);
                           // SetBackdrop passes band 1 and offset 0, so the view starts on the
                           // row's own colour with the colour 208 band above it.
                           EXPECT_EQ(bands.CurrentBand(), 1);
                           EXPECT_EQ(bands.Offset(), 0);
                       }
                       // The two speeds, -40 and -28, differ from each other and from 0, so each
                       // motion is seen as a change.
                       if (bands.Speed() != lastSpeed) {
                           lastSpeed = bands.Speed();
                           motions.push_back({t, static_cast<i32>(bands.StepsLeft())});
                       }
                       // The corner is sampled only when this update added a PlayFrame call: the
                       // count of calls is then one ahead of the map, and storing the colour makes
                       // them equal again.
                       if (FramesOf(events, "movie.PlayFrame").size() > movieColour.size())
                           movieColour[t] = BackPixel(639, 479);
                       if (t >= -350 && t <= -347) {
                           // The saves at -350, -349 and -348 go to slots 11, 12 and 13, the one
                           // at -347 to slot 2. PlayMovie runs before TakeCaptures, so the slot
                           // holds the movie frame of the same update.
                           const i32 slot = t == -347 ? 2 : 11 + (t + 350);
                           captured.push_back(SlotPixel(slot, 639, 479));
                           // The strips drawn after the clear cover x 48 to 591 and y 128 to 351,
                           // so both corners still show the clear colour.
                           cleared[t] = BackPixel(639, 479) == 180 && BackPixel(0, 0) == 180;
                       }
                       if (t == 172 || t == 204 || t == 236 || t == 258)
                           slot6AfterCopy[t] = SlotPixel(6, 639, 479);
                       // Reveal cells on frames where the Part's numbers pin them down.
                       if (t == 860) {
                           // Frame 860 reveals column 0 at offset 41, so row 0 reads byte 41 and
                           // row 59 byte 7357.
                           cellOk(t, 5, 0, 0, a[41]);
                           cellOk(t, 5, 0, 59, a[124 * 59 + 41]);
                       }
                       // The last frame of this reveal draws column 939 - 860 = 79.
                       if (t == 939) cellOk(t, 5, 79, 30, a[124 * 30 + 79 + 41]);
                       if (t == 1376) {
                           // Column (1376 - 1372) / 2 = 2 at offset 3966 reads byte 3968.
                           cellOk(t, 6, 2, 0, b[3968]);
                           cellOk(t, 6, 2, 59, b[124 * 59 + 3968]);
                           // The sweep from the right starts in the same frame with k = 0 at
                           // columns 80 and 81; 80 - 39 is byte 41 again.
                           cellOk(t, 5, 80, 0, a[41]);
                           cellOk(t, 5, 81, 59, a[124 * 59 + 81 - 39]);
                       }
                       if (t == 1544) {
                           cellOk(t, 5, 38, 0, 180);  // index -1: outside the entry
                           // Here k is 42, so the sweep is at columns 38 and 39. Offset -39 makes
                           // column 39 the entry's first byte and leaves column 38 one before it.
                           cellOk(t, 5, 39, 0, a[0]);
                           cellOk(t, 5, 38, 1, a[124 + 38 - 39]);
                       }
                       if (t == 1548) {
                           // Map c is revealed from row 2 down, and 80 * 2 = 160 is its first byte
                           // used here.
                           cellOk(t, 5, 0, 2, c[160]);
                           cellOk(t, 5, 0, 61, c[80 * 61]);
                           // With d = 0 the first rule fills rows 0 to 61, then the row rule draws
                           // rows 60 and 61 again. Row 59 is therefore the lowest that still shows
                           // offset 3800.
                           cellOk(t, 6, 1, 59, b[124 * 59 + 1 + 3800]);
                           // Rows 60 and 61 are drawn twice; the second rule's bytes stay.
                           cellOk(t, 6, 0, 60, b[124 * 60 - 3640]);
                           cellOk(t, 6, 1, 61, b[124 * 61 + 1 - 3640]);
                           cellOk(t, 6, 2, 60, b[124 * 60 + 2 - 3722]);
                           cellOk(t, 6, 81, 61, b[124 * 61 + 81 - 3722]);
                       }
                       if (t == 1716) {  // d 168: h 30, c0 42
                           // Rows up to 61 - h = 31 take offset 3800 and rows from 32 take -3640,
                           // so these two cells lie on either side of the border.
                           cellOk(t, 6, 42, 31, b[124 * 31 + 42 + 3800]);
                           cellOk(t, 6, 43, 32, b[124 * 32 + 43 - 3640]);
                       }
                       if (t == 1713) {  // d 165: h 30, rows 30 and 31
                           // c0 is 40 here: 165 / 4 is 41, made even. Columns 0 to 41 take offset
                           // -3640 and columns 42 to 81 take -3722, so this pair checks the change
                           // between them.
                           cellOk(t, 6, 41, 30, b[124 * 30 + 41 - 3640]);
                           cellOk(t, 6, 42, 31, b[124 * 31 + 42 - 3722]);
                       }
                       if (t == 1720) {
                           // Map c's second screen starts at byte 4800 and comes down two rows
                           // every 11 frames.
                           cellOk(t, 5, 0, 0, c[4800]);
                           cellOk(t, 5, 79, 1, c[80 + 4800 + 79]);
                       }
                       // The last step of that reveal: 165 / 11 = 15 gives rows 30 and 31, and its
                       // last cell reads the final byte of the map.
                       if (t == 1885) {
                           cellOk(t, 5, 0, 30, c[80 * 30 + 4800]);
                           cellOk(t, 5, 79, 31, c[7359]);
                       }
                       if (W().m_requests.Test(kReqDone) && doneAt == 0) doneAt = t;
                   });

    // Four windows of 82 or 84 frames and one of 40 are passed in one frame.
    EXPECT_EQ(updates, 4764 - 82 - 84 - 82 - 84 - 84 - 40);
    EXPECT_EQ(doneAt, kOpeningDoneFrame);
    EXPECT_EQ(visited.front(), -420);
    for (const auto& [first, last] : std::vector<std::pair<i32, i32>>{
             {946, 1028}, {1290, 1374}, {1978, 2060}, {2666, 2750}, {3268, 3352}, {4300, 4340}}) {
        const auto at = std::find(visited.begin(), visited.end(), first);
        ASSERT_NE(at, visited.end()) << first;
        // WaitForMusic returns the window's last frame and UpdateOpening stores one more, so the
        // next update is already beyond the window.
        EXPECT_EQ(*(at + 1), last + 1) << first;
    }
    // Equality also shows that no movie failure was requested on the way.
    EXPECT_EQ(W().m_requests.m_bits, kReqDone);

    EXPECT_EQ(FramesOf(events, "screen.LoadPictureIntoSlot"),
              (std::vector<i32>{-420, -359, -358, -357, -356, -355, -340, -339, -338, 1206, 1208,
                                1210, 1894, 1896, 1898, 1900, 2582, 2584, 3184, 3186, 3188, 3190}));
    // Slots 7 and 10 are loaded several times and must end with their last pictures; slot 3 is
    // loaded once and keeps picture 193.
    EXPECT_EQ(SlotPixel(7, 5, 5), PicturePixel(216, 5, 5));
    EXPECT_EQ(SlotPixel(10, 5, 5), PicturePixel(219, 5, 5));
    EXPECT_EQ(SlotPixel(3, 470, 170), PicturePixel(193, 470, 170));
    EXPECT_EQ(FramesOf(events, "screen.SetPalette"), (std::vector<i32>{0, 516}));
    EXPECT_EQ(FramesOf(events, "music.PlaySong"), (std::vector<i32>{-344}));

    EXPECT_EQ(backdrops, (std::vector<std::pair<i32, u8>>{{-420, 180},
                                                          {0, 217},
                                                          {171, 180},
                                                          {2063, 179},
                                                          {2407, 210},
                                                          {2493, 215},
                                                          {2579, 180},
                                                          {2751, 179},
                                                          {2837, 214},
                                                          {3181, 180},
                                                          {3353, 167},
                                                          {3439, 127},
                                                          {3525, 180},
                                                          {4041, 217}}));
    // The bands are not stepped here, so each motion keeps its whole count.
    EXPECT_EQ(motions, (std::vector<std::pair<i32, i32>>{{2201, 12}, {2963, 17}}));

    // One movie frame an update inside the ranges, 2068 in all, each drawn.
    const std::vector<i32> movieFrames = FramesOf(events, "movie.PlayFrame");
    EXPECT_EQ(movieFrames.size(), 2068u);
    // No movie range overlaps a music window, so even with the fast clock none of these frames is
    // skipped.
    std::vector<i32> expectedMovie;
    for (const auto& [first, last] : std::vector<std::pair<i32, i32>>{
             {-350, -347}, {1032, 1203}, {2064, 2579}, {2752, 3181}, {3354, 4299}})
        for (i32 f = first; f <= last; ++f) expectedMovie.push_back(f);
    EXPECT_EQ(movieFrames, expectedMovie);
    // Counts the captured frames too, although their colours are not compared here; without them
    // the cycle of four would start at the wrong colour at frame 1032.
    int k = 0;
    for (const auto& [frame, colour] : movieColour) {
        // The captures clear the first four; later frames show on the corner.
        if (frame > -347) {
            EXPECT_EQ(colour, kMovieColours[k % 4]) << frame;
        }
        ++k;
    }
    EXPECT_EQ(captured, (std::vector<u8>{200, 201, 202, 203}));
    for (const auto& [frame, ok] : cleared) EXPECT_TRUE(ok) << frame;
    // Each copy puts one saved movie frame whole into slot 6, in the order the frames were saved.
    EXPECT_EQ(slot6AfterCopy, (std::map<i32, u8>{{172, 200}, {204, 201}, {236, 202}, {258, 203}}));

    EXPECT_EQ(fadeFrames,
              (std::vector<i32>{-420, -120, 0,    170,  202,  234,  256,  516,  860,  1030, 1376,
                                1530, 1548, 1704, 1720, 1876, 1894, 2062, 2836, 4008, 4042, 4268}));
    ASSERT_EQ(fades.size(), 22u);
    // A spawn record carries the fade's start in x, its end in y and its step in param. The step
    // travels as u32, so the cast back brings out negative steps such as -4.
    EXPECT_EQ((std::vector<i32>{fades[0].x, fades[0].y, static_cast<i32>(fades[0].param)}),
              (std::vector<i32>{-255, 0, 4}));
    EXPECT_EQ((std::vector<i32>{fades[6].x, fades[6].y, static_cast<i32>(fades[6].param)}),
              (std::vector<i32>{255, -255, -4}));
    EXPECT_EQ((std::vector<i32>{fades[21].x, fades[21].y, static_cast<i32>(fades[21].param)}),
              (std::vector<i32>{0, 255, 8}));

    EXPECT_EQ(slideFrames,
              (std::vector<i32>{1376, 1376, 1376, 1548, 1548, 1548, 1548, 1548, 1720, 1720, 1720}));
    ASSERT_EQ(slides.size(), 11u);
    EXPECT_EQ((std::vector<i32>{slides[2].x, slides[2].y, static_cast<i32>(slides[2].param)}),
              (std::vector<i32>{1205, 120, 16}));
    EXPECT_EQ((std::vector<i32>{slides[7].x, slides[7].y, static_cast<i32>(slides[7].param)}),
              (std::vector<i32>{-805, 754, 17}));
    EXPECT_EQ((std::vector<i32>{slides[10].x, slides[10].y, static_cast<i32>(slides[10].param)}),
              (std::vector<i32>{200, -514, 18}));

    // Comparing with an empty list prints every fault when it fails.
    EXPECT_EQ(revealFaults, std::vector<std::string>{});
    theCallTrace = nullptr;
}

// Each piece: drawn on the first frame of its range (its source corners at
// its destination's), not on the frame before nor on the first frame after.
TEST_F(OpeningTest, PiecesDrawInTheirRanges) {
    struct PieceCase {
        i32 first;
        i32 last;
        i32 slot;
        int x, y;
        int left, top, right, bottom;
    };
    // The first and last of the five strips stand for all of them; the other pieces of kPieces are
    // all listed.
    const PieceCase cases[] = {
        {-420, -58, 6, 48, 128, 0, 0, 544, 32},       {-420, -58, 6, 48, 320, 0, 128, 544, 160},
        {0, 170, 9, 200, 210, 0, 0, 240, 60},         {172, 514, 6, 0, 0, 0, 0, 640, 480},
        {516, 1028, 9, 170, 210, 0, 60, 240, 120},    {516, 1028, 9, 410, 210, 0, 120, 60, 180},
        {1204, 1374, 10, 110, 180, 0, 0, 120, 120},   {1204, 1374, 10, 260, 180, 120, 0, 240, 120},
        {1204, 1374, 10, 410, 180, 0, 120, 120, 240}, {1892, 2062, 3, 260, 150, 0, 0, 120, 60},
        {1892, 2062, 3, 170, 270, 0, 60, 120, 120},   {1892, 2062, 3, 350, 270, 120, 60, 240, 120},
        {2580, 2750, 3, 260, 150, 120, 0, 240, 60},   {2580, 2750, 3, 170, 270, 240, 60, 360, 120},
        {2580, 2750, 3, 350, 270, 360, 60, 480, 120}, {3182, 3352, 3, 260, 150, 240, 0, 360, 60},
        {3182, 3352, 3, 170, 270, 0, 120, 120, 180},  {3182, 3352, 3, 350, 270, 120, 120, 240, 180},
    };
    ASSERT_TRUE(rig->Enter(kModeOpening));
    // frame: the back buffer then, for the frames the cases look at.
    std::map<i32, std::vector<u8>> shots;
    // Keyed by t * 100 + slot, which cannot collide because the slots used are below 100.
    std::map<i32, std::vector<u8>> slots;  // the piece's slot at its first frame
    std::vector<i32> visited;
    RunOpening([](i32) { return kFastClock; },
               [&](i32 t) {
                   visited.push_back(t);
                   for (const PieceCase& p : cases) {
                       // A piece's last frame can lie in a window that is passed at once, as 1028
                       // does, so the frames after it are kept as well.
                       if (t == p.first || t == p.first - 1 || t == p.last ||
                           (t > p.last && t < p.last + 90)) {
                           shots[t] = W().m_screen.BackBuffer()->pixels;
                           // Copied now because slots are reused: slot 9, for example, gets
                           // picture 206 at frame 1210, long after its pieces were drawn.
                           slots[t * 100 + p.slot] = W().m_screen.Slot(p.slot)->pixels;
                       }
                   }
               });
    const i32 pitch = W().m_screen.BackBuffer()->pitch;
    for (const PieceCase& p : cases) {
        SCOPED_TRACE(std::to_string(p.first) + " at " + std::to_string(p.x) + "," +
                     std::to_string(p.y));
        const i32 slotPitch = W().m_screen.Slot(p.slot)->pitch;
        const std::vector<u8>& src = slots[p.first * 100 + p.slot];
        // Takes only frames kept above, since the map would answer any other with an empty image.
        const auto back = [&](i32 t, int x, int y) {
            return shots[t][static_cast<std::size_t>(y * pitch + x)];
        };
        const auto source = [&](int x, int y) {
            return src[static_cast<std::size_t>(y * slotPitch + x)];
        };
        const int w = p.right - p.left, h = p.bottom - p.top;
        // One pixel in from opposite corners, so a shifted or cut rectangle shows at one of them.
        EXPECT_EQ(back(p.first, p.x + 1, p.y + 1), source(p.left + 1, p.top + 1));
        EXPECT_EQ(back(p.first, p.x + w - 2, p.y + h - 2), source(p.right - 2, p.bottom - 2));
        // Frame -420 is the first there is, so the strips have no frame before them to compare.
        if (p.first > -420) {
            EXPECT_NE(back(p.first - 1, p.x + 1, p.y + 1), source(p.left + 1, p.top + 1));
        }
        // The last frame where the music windows do not skip it.
        if (std::binary_search(visited.begin(), visited.end(), p.last)) {
            // The slot may have changed within the range: the piece of frames 172 to 514 shows
            // slot 6, which copies replace at 204, 236 and 258.
            const std::vector<u8>& then = slots[p.last * 100 + p.slot];
            EXPECT_EQ(back(p.last, p.x + 1, p.y + 1),
                      then[static_cast<std::size_t>((p.top + 1) * slotPitch + p.left + 1)]);
        }
        // The first frame actually run after the range. It exists for each case, as the last range
        // ends at 3352 and the run goes on to 4343.
        const i32 after = *std::upper_bound(visited.begin(), visited.end(), p.last);
        EXPECT_NE(back(after, p.x + 1, p.y + 1), source(p.left + 1, p.top + 1)) << after;
    }
}

TEST_F(OpeningTest, EachWindowHoldsUntilTheMusicClockPassesItsMark) {
    struct Window {
        i32 first, last;
        u32 clock;
    };
    // Written out again instead of read from kWindows, so a changed mark or frame in the table
    // fails here.
    const Window windows[] = {{946, 1028, 16679},  {1290, 1374, 22293}, {1978, 2060, 33423},
                              {2666, 2750, 44619}, {3268, 3352, 54386}, {4300, 4340, 70416}};
    ASSERT_TRUE(rig->Enter(kModeOpening));
    CGameObject* task = Task(kTaskOpening);
    ASSERT_NE(task, nullptr);
    // Runs one update at the given clock and returns the frame the next update will handle.
    const auto step = [&](u32 clock) {
        W().m_timer.SetClock(clock);
        W().m_taskList.Update();
        return task->m_work[0];
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.first);
        // A slow clock: into the window's last frame, held there.
        task->m_work[0] = w.first;
        // While the clock has not passed the mark the wait returns last - 1 and the update adds
        // one, so frame 946 leads straight to 1028, and 1028 leads to itself.
        EXPECT_EQ(step(0), w.last);
        EXPECT_EQ(step(w.clock - 1), w.last);
        // A clock equal to the mark still holds, because the comparison is at most; one more lets
        // go.
        EXPECT_EQ(step(w.clock), w.last);
        EXPECT_EQ(step(w.clock + 1), w.last + 1);
        // Inside the window, frame by frame, before the mark.
        task->m_work[0] = w.first + 1;
        // The hold does not depend on where in the window the frame is: 947 also goes to 1028.
        EXPECT_EQ(step(w.clock), w.last);
        // Past the mark at the first frame: over the window at once.
        task->m_work[0] = w.first;
        EXPECT_EQ(step(w.clock + 1), w.last + 1);
        // The frames around it are not held.
        task->m_work[0] = w.first - 1;
        EXPECT_EQ(step(0), w.first);
        task->m_work[0] = w.last + 1;
        EXPECT_EQ(step(0), w.last + 2);
    }
    // The highest frame run here is 4341, two short of kOpeningDoneFrame.
    EXPECT_EQ(W().m_requests.Test(kReqDone), false);
}

TEST_F(OpeningTest, TheClockIsSetToZeroAtFrameZeroOnly) {
    ASSERT_TRUE(rig->Enter(kModeOpening));
    CGameObject* task = Task(kTaskOpening);
    ASSERT_NE(task, nullptr);
    // The neighbours of frame 0 must leave the clock alone; a reset in a later frame would make
    // the windows' marks come late.
    for (const i32 t : {-1, 1}) {
        task->m_work[0] = t;
        W().m_timer.SetClock(5000);
        W().m_taskList.Update();
        EXPECT_EQ(W().m_timer.GetClock(), 5000u) << t;
    }
    task->m_work[0] = 0;
    W().m_timer.SetClock(5000);
    W().m_taskList.Update();
    EXPECT_EQ(W().m_timer.GetClock(), 0u);
    EXPECT_EQ(task->m_work[0], 1);
}

TEST_F(OpeningTest, AMissingPictureEndsTheTaskAndAPressStillEndsTheMode) {
    // Builds the rig a second time, now without picture 197.
    MakeRig(OpeningMaps(), 197);
    ASSERT_TRUE(rig->Enter(kModeOpening));
    // Frames -420..-357 load; -356 (slot 8, picture 197) fails.
    EXPECT_EQ(rig->Run(64), 64);
    EXPECT_NE(Task(kTaskOpening), nullptr);
    EXPECT_EQ(rig->Run(1), 1);
    EXPECT_EQ(Task(kTaskOpening), nullptr);
    // The failed load raises no request from the timeline, which is why the mode itself goes on.
    EXPECT_EQ(W().m_requests.m_bits, 0u);
    // The mode runs on without its timeline until a button is pressed.
    EXPECT_EQ(rig->Run(30), 30);
    EXPECT_FALSE(rig->Ended());
    rig->TapButton(rig->Frame().FramesWaited() + 2, 0);
    // A count below 10 means the mode ended on the press instead of running all ten updates.
    EXPECT_LT(rig->Run(10), 10);
    EXPECT_TRUE(rig->Ended());
    EXPECT_EQ(W().m_requests.m_bits, kReqDone);
    rig->Leave();
    EXPECT_EQ(rig->Frame().m_mode, kModeTitle);
}

TEST_F(OpeningTest, AnEndedMovieShowsNothingMoreAndOnlyDamageFails) {
    struct Case {
        const char* name;
        std::vector<u8> file;
        bool fails;
        i32 failsAt;  // the frame whose movie frame raises the request
    };
    // Two good frames, then a size of 64 with two bytes behind it. The failure is expected at
    // -349, the update that plays the second frame.
    std::vector<u8> shortSize = MovieFile(2);
    shortSize.insert(shortSize.end(), {0x40, 0x00, 0x00, 1, 2});  // a chunk past the end
    // Four good frames fill the first movie range, so the bad chunk, whole in size but not
    // decodable, is met at the start of the next range, frame 1032.
    std::vector<u8> badFrame = MovieFile(4);
    badFrame.insert(badFrame.end(), {3, 0, 0, 0xFF, 0xFF, 0xFF});  // not a frame
    const Case cases[] = {
        {"three frames", MovieFile(3), false, 0},
        {"exactly 2068 frames", MovieFile(2068), false, 0},
        {"a size past the end", shortSize, true, -349},
        {"a damaged frame", badFrame, true, 1032},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No movie is written by the rig, so the file and the environment text below are this
        // test's own.
        MakeRig(OpeningMaps(), 0, -1);
        ASSERT_TRUE(rig->Folder().Write("opmovie.kmv", c.file));
        std::snprintf(rig->Frame().m_environment, sizeof rig->Frame().m_environment, "OPMOVIE=0");
        ASSERT_TRUE(rig->Enter(kModeOpening));
        // All the files begin with a proper header, so entering the mode must not fail yet.
        ASSERT_EQ(W().m_requests.m_bits, 0u);
        i32 failedAt = 0;
        bool drewAfterEnd = false;
        RunOpening([](i32) { return kFastClock; },
                   [&](i32 t) {
                       if (failedAt == 0 && W().m_requests.Test(kReqMovieFailed)) failedAt = t;
                       // Three frames end in the first range: nothing is drawn later.
                       if (!c.fails && c.file.size() < 1000 && t >= 1032 && t <= 1203 &&
                           BackPixel(639, 479) != kBackground)
                           drewAfterEnd = true;
                   });
        EXPECT_EQ(failedAt, c.failsAt);
        EXPECT_FALSE(drewAfterEnd);
        // Holds for the damaged files too: the failure request does not stop the timeline task,
        // which still reaches its last frame.
        EXPECT_EQ(W().m_requests.Test(kReqDone), true);
    }
}

TEST_F(OpeningTest, ShortTextMapsShowTheBlankCodeOutsideTheirBytes) {
    struct Case {
        u32 a, b, c;
    };
    // Empty, one byte, sizes that end just before or at a reveal's first bytes, and sizes one
    // short of the full entry, where only the last index read falls outside.
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {41, 3966, 80}, {7436, 11367, 7359}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.a) + "/" + std::to_string(k.b) + "/" + std::to_string(k.c));
        std::map<u16, std::vector<u8>> maps = OpeningMaps(k.a, k.b, k.c);
        MakeRig(maps, 0, -1);
        ASSERT_TRUE(rig->Enter(kModeOpening));
        // The reveals are called directly and not through the task, so the glyph picture that the
        // timeline loads at frame -358 has to be put into slot 4 here.
        ASSERT_TRUE(W().m_screen.LoadPictureIntoSlot(4, 180));
        // The rule the cells must follow, stated apart from the code under test: a byte inside the
        // entry, else the blank code 180.
        const auto code = [&](u16 entry, u32 index) {
            return index < maps[entry].size() ? maps[entry][index] : u8{180};
        };
        // Covers the whole span in which DrawOpeningReveals does anything, so each index it can
        // form is tried against the short maps.
        for (i32 t = 860; t < 1892; ++t) {
            DrawOpeningReveals(t);
            if (t == 939) {
                // Index 124 * 59 + 79 + 41 = 7436, the highest read from map a.
                EXPECT_EQ(SlotPixel(5, 8 * 79 + 1, 8 * 59 + 1),
                          GlyphColour(code(80, 7436), 79, 59));
            }
            if (t == 1376) {
                EXPECT_EQ(SlotPixel(6, 8 * 2 + 1, 1), GlyphColour(code(81, 3968), 2, 0));
            }
            if (t == 1544) {
                // The index here is -1, which the unsigned helper cannot take, so the blank code
                // is written directly.
                EXPECT_EQ(SlotPixel(5, 8 * 38 + 1, 1), GlyphColour(180, 38, 0));
                EXPECT_EQ(SlotPixel(5, 8 * 39 + 1, 1), GlyphColour(code(80, 0), 39, 0));
            }
            if (t == 1548) {
                EXPECT_EQ(SlotPixel(6, 8 * 1 + 1, 8 * 59 + 1),
                          GlyphColour(code(81, 124 * 59 + 3801), 1, 59));
            }
            if (t == 1885) {
                EXPECT_EQ(SlotPixel(5, 8 * 79 + 1, 8 * 31 + 1),
                          GlyphColour(code(82, 7359), 79, 31));
            }
        }
    }
}

// ---- the fade sequence and the ending scene ----

class EndingSceneTest : public ::testing::Test {
  protected:
    // These scenes run as lone tasks without entering a mode. Palette 3 gets falling reds so that
    // it can be told from palette 1, whose entry 10 has red 10.
    void SetUp() override {
        rig = std::make_unique<GameModeRig>();
        rig->UseFrontEndData();
        std::vector<BmpColor> colours(256);
        for (int i = 0; i < 256; ++i)
            colours[static_cast<std::size_t>(i)] = {static_cast<u8>(255 - i), 9, 9};
        ASSERT_TRUE(rig->Folder().Write(ResourceString(3), MakeBmpPalette(colours)));
    }
    void TearDown() override {
        theCallTrace = nullptr;
        rig.reset();
    }
    static CSystemTask* Add(TypeId id) { return W().m_taskList.Add(MakeSpawnRecord(0, 0, id, 0)); }

    std::unique_ptr<GameModeRig> rig;
    std::vector<std::string> trace;
};

TEST_F(EndingSceneTest, TheFadeSequenceSetsItsPalettesAndLives2451Updates) {
    const CSystemTask* task = Add(kTaskFadeSequence);
    theCallTrace = &trace;
    std::vector<std::pair<int, i32>> palettes;  // update, fade level
    int updates = 0;
    while (task->m_alive != 0) {
        W().m_taskList.Update();
        // The trace is emptied after each update, so a filled one means that this update set a
        // palette, and the fade level read now belongs to it.
        if (!trace.empty()) palettes.push_back({updates, W().m_screen.m_fadeLevel});
        trace.clear();
        ++updates;
        // Stops the test if the task should never end.
        ASSERT_LT(updates, 3000);
    }
    // The update at frame 2450 is still carried out and then returns false, so frames 0 to 2450
    // make 2451 updates.
    EXPECT_EQ(updates, 2451);
    EXPECT_EQ(palettes, (std::vector<std::pair<int, i32>>{{0, 255}, {1750, 0}}));
    // Palette 1 (the grey ramp) is the one set.
    EXPECT_EQ(W().m_screen.m_sourcePalette[100].green, 100);
}

TEST_F(EndingSceneTest, ThePalettesComeAtTheirFrames) {
    CSystemTask* task = Add(kTaskEndingScene);
    theCallTrace = &trace;
    std::vector<std::pair<i32, i32>> palettes;  // frame, fade level
    // Jumps straight to each palette frame and its two neighbours instead of running thousands of
    // updates.
    for (const i32 t : {179, 180, 181, 6275, 6276, 6277}) {
        task->m_work[0] = t;
        W().m_taskList.Update();
        if (!trace.empty()) palettes.push_back({t, W().m_screen.m_fadeLevel});
        if (t == 180) {
            // Entry 10 of palette 3 is 255 - 10 = 245.
            EXPECT_EQ(W().m_screen.m_sourcePalette[10].red, 245);
        }
        if (t == 6276) {
            EXPECT_EQ(W().m_screen.m_sourcePalette[10].red, 10);
        }
        trace.clear();
        EXPECT_EQ(task->m_work[0], t + 1);
    }
    EXPECT_EQ(palettes, (std::vector<std::pair<i32, i32>>{{180, -255}, {6276, 0}}));
    // The scene returns true after both palettes, so it stays in the list.
    EXPECT_EQ(W().m_taskList.Count(), 1);
}

TEST_F(EndingSceneTest, TheEndingPictureByEndingAndCharacter) {
    struct Case {
        bool special;
        u32 character;
        bool pictures;
        u16 entry;  // 0: no picture
    };
    // The entry is 83 plus the character, or 87 plus the character with the special ending: 87 + 1
    // = 88. Character 3 is the exception and keeps 83 + 3 = 86 with either ending.
    const Case cases[] = {
        {false, 0, true, 83}, {false, 1, true, 84}, {false, 2, true, 85}, {false, 3, true, 86},
        {true, 0, true, 87},  {true, 1, true, 88},  {true, 2, true, 89},  {true, 3, true, 86},
        {false, 1, false, 0}, {true, 3, false, 0},
    };
    std::map<u16, std::vector<u8>> pictures;
    // Entry 90 belongs to no case. It is there so that a special ending wrongly used for character
    // 3 would show a picture of colour 90 and be caught.
    for (u16 entry = 83; entry <= 90; ++entry) {
        const std::vector<u8> px(640 * 480, static_cast<u8>(entry));
        pictures[entry] = EncodeScreenRle(px.data());
    }
    rig->SetEntries(pictures);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.special) + " " + std::to_string(c.character) + " " +
                     std::to_string(c.pictures));
        // Without this the picture of the case before would remain in the slot and the cases with
        // no picture could not be judged.
        W().m_screen.ReleaseSlot(3);
        W().m_effectList.Clear();
        W().m_progress.Assign(c.special ? kProgSpecialEnding : 0);
        W().m_options.SetField(kOptCharacter, c.character);
        if (c.pictures)
            W().m_options.Set(kOptShowPictures);
        else
            W().m_options.Clear(kOptShowPictures);
        CSystemTask* task = Add(kTaskEndingScene);
        // Begins after the scene was added, so the log holds only what the scene itself spawns.
        ScopedSpawnLog log;
        // The first update runs the frame before the picture and must spawn nothing; the second
        // runs the picture's frame.
        task->m_work[0] = kEndingPictureFrame - 1;
        W().m_taskList.Update();
        EXPECT_EQ(log.Entries().size(), 0u);
        W().m_taskList.Update();
        if (c.entry == 0) {
            EXPECT_EQ(W().m_screen.Slot(3), nullptr);
            EXPECT_EQ(log.Entries().size(), 0u);
        } else {
            ASSERT_NE(W().m_screen.Slot(3), nullptr);
            EXPECT_EQ(W().m_screen.Slot(3)->width, 640);
            // Each picture is filled with its own entry number, so one pixel tells which entry was
            // decoded.
            EXPECT_EQ(SlotPixel(3, 320, 240), c.entry);
            EXPECT_EQ(W().m_screen.Slot(3)->colorKey, 0);
            ASSERT_EQ(log.Entries().size(), 1u);
            EXPECT_EQ(log.Entries()[0].typeId, kEffectEndingPicture);
            EXPECT_EQ(log.Entries()[0].x, 0);
            EXPECT_EQ(log.Entries()[0].param, 0u);
        }
        // Only that frame shows it.
        W().m_taskList.Update();
        EXPECT_LE(log.Entries().size(), 1u);
        // Removes this case's scene, which would otherwise run on beside the next one.
        W().m_taskList.Clear();
    }
    EXPECT_EQ(W().m_requests.m_bits, 0u);
}

TEST_F(EndingSceneTest, AMissingOrBadPictureShowsNothingAndFailsNothing) {
    const std::vector<std::pair<const char*, std::vector<u8>>> cases = {
        {"missing", {}},
        {"one byte", {7}},
        {"a frame cut short", std::vector<u8>(40, 0x08)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        rig->SetEntries({{83, bytes}});
        W().m_options.SetField(kOptCharacter, 0);
        W().m_options.Set(kOptShowPictures);
        W().m_progress.Assign(0);
        // A small slot serves as a marker. ShowEndingPicture decodes into a scratch buffer before
        // it creates the slot, so with bad data the width must still be 16 afterwards.
        ASSERT_TRUE(W().m_screen.CreateSlot(3, 16, 16));
        CSystemTask* task = Add(kTaskEndingScene);
        ScopedSpawnLog log;
        task->m_work[0] = kEndingPictureFrame;
        W().m_taskList.Update();
        EXPECT_EQ(log.Entries().size(), 0u);
        ASSERT_NE(W().m_screen.Slot(3), nullptr);
        EXPECT_EQ(W().m_screen.Slot(3)->width, 16);
        EXPECT_EQ(W().m_requests.m_bits, 0u);
        // The scene goes on without its picture.
        EXPECT_EQ(W().m_taskList.Count(), 1);
        W().m_taskList.Clear();
    }
}

}  // namespace
