// The opening, the fade sequence and the ending's picture scene.
//
// The opening is a timeline of tables, each ordered by frame and ended by a
// row at kTableEnd. Every update reads each table by one rule: once the frame
// has reached the first row, walk the rows while their frame is at most the
// frame and act on those whose frame equals it (for a ranged table, whose
// range holds it). The steps run in a fixed order every update; what they
// draw lands on the back buffer or in slots after the bands and effects of
// the frame and before the overlays.
#include "flow/tasks/opening_scenes.h"

#include <vector>

#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/data/resource_rom.h"
#include "engine/data/screen_rle.h"
#include "flow/script/stage_devices.h"
#include "flow/tasks/front_end_scenes.h"
#include "flow/tasks/task_family61.h"
#include "flow/tasks/task_list.h"
#include "world/effects/effect_family4f.h"
#include "world/objects/call_trace.h"

namespace {

constexpr int kFrame = 0;
constexpr i32 kTableEnd = 10000;

// ---- the opening's tables ----

struct PictureLoad {
    i32 frame;
    i32 slot;
    u32 picture;
};
constexpr PictureLoad kPictureLoads[] = {
    {-420, 6, 192},  {-359, 3, 193},  {-358, 4, 180},    {-357, 7, 196},  {-356, 8, 197},
    {-355, 9, 198},  {-340, 9, 199},  {-339, 7, 200},    {-338, 10, 201}, {1206, 7, 204},
    {1208, 8, 205},  {1210, 9, 206},  {1894, 7, 208},    {1896, 8, 209},  {1898, 9, 210},
    {1900, 10, 211}, {2582, 7, 212},  {2584, 8, 213},    {3184, 7, 216},  {3186, 8, 217},
    {3188, 9, 218},  {3190, 10, 219}, {kTableEnd, 0, 0},
};

struct PaletteChange {
    i32 frame;
    u32 palette;
};
constexpr PaletteChange kPalettes[] = {{0, 3}, {516, 1}, {kTableEnd, 0}};

struct Backdrop {
    i32 frame;
    u8 colour;
};
constexpr Backdrop kBackdrops[] = {
    {-420, 180}, {0, 217},    {171, 180},  {2063, 179}, {2407, 210},
    {2493, 215}, {2579, 180}, {2751, 179}, {2837, 214}, {3181, 180},
    {3353, 167}, {3439, 127}, {3525, 180}, {4041, 217}, {kTableEnd, 0},
};
// The band above the backdrop's colour, where the motions scroll back to.
constexpr u8 kBackdropTopColour = 208;
constexpr i16 kBackdropBandLines = 500;

struct BandMotion {
    i32 frame;
    i32 speed;
    u32 steps;
};
constexpr BandMotion kBandMotions[] = {{2201, -40, 12}, {2963, -28, 17}, {kTableEnd, 0, 0}};

struct FrameRange {
    i32 first;
    i32 last;
};
// One movie frame an update inside each range.
constexpr FrameRange kMovieRanges[] = {
    {-350, -347}, {1032, 1203}, {2064, 2579}, {2752, 3181}, {3354, 4299}, {kTableEnd, kTableEnd},
};

// A save takes the back buffer into the slot and clears it; a copy puts the
// slot whole into slot 6.
struct Capture {
    i32 frame;
    i32 slot;
    bool save;
};
constexpr Capture kCaptures[] = {
    {-350, 11, true}, {-349, 12, true}, {-348, 13, true}, {-347, 2, true},       {172, 11, false},
    {204, 12, false}, {236, 13, false}, {258, 2, false},  {kTableEnd, 0, false},
};
constexpr i32 kCaptureClearColour = 180;
constexpr i32 kCaptureTarget = 6;

struct Fade {
    i32 frame;
    i32 from;
    i32 to;
    i32 step;
};
constexpr Fade kFades[] = {
    {-420, -255, 0, 4},  {-120, 0, -255, -4},  {0, -255, 0, 2},      {170, 255, 0, -16},
    {202, 255, 0, -16},  {234, 255, 0, -16},   {256, 255, -255, -4}, {516, -255, 0, 4},
    {860, 0, -255, -4},  {1030, 0, 0, 1},      {1376, -255, 0, 16},  {1530, 0, -255, -16},
    {1548, -255, 0, 16}, {1704, 0, -255, -16}, {1720, -255, 0, 16},  {1876, 0, -255, -16},
    {1894, 0, 0, 1},     {2062, 255, 0, -4},   {2836, 255, 0, -4},   {4008, 0, 255, 8},
    {4042, 0, 0, 8},     {4268, 0, 255, 8},    {kTableEnd, 0, 0, 0},
};

struct Piece {
    i32 first;
    i32 last;
    i32 slot;
    POINT at;
    RECT source;
};
constexpr Piece kPieces[] = {
    {-420, -58, 6, {48, 128}, {0, 0, 544, 32}},
    {-420, -58, 6, {48, 176}, {0, 32, 544, 64}},
    {-420, -58, 6, {48, 224}, {0, 64, 544, 96}},
    {-420, -58, 6, {48, 272}, {0, 96, 544, 128}},
    {-420, -58, 6, {48, 320}, {0, 128, 544, 160}},
    {0, 170, 9, {200, 210}, {0, 0, 240, 60}},
    {172, 514, 6, {0, 0}, {0, 0, 640, 480}},
    {516, 1028, 9, {170, 210}, {0, 60, 240, 120}},
    {516, 1028, 9, {410, 210}, {0, 120, 60, 180}},
    {1204, 1374, 10, {110, 180}, {0, 0, 120, 120}},
    {1204, 1374, 10, {260, 180}, {120, 0, 240, 120}},
    {1204, 1374, 10, {410, 180}, {0, 120, 120, 240}},
    {1892, 2062, 3, {260, 150}, {0, 0, 120, 60}},
    {1892, 2062, 3, {170, 270}, {0, 60, 120, 120}},
    {1892, 2062, 3, {350, 270}, {120, 60, 240, 120}},
    {2580, 2750, 3, {260, 150}, {120, 0, 240, 60}},
    {2580, 2750, 3, {170, 270}, {240, 60, 360, 120}},
    {2580, 2750, 3, {350, 270}, {360, 60, 480, 120}},
    {3182, 3352, 3, {260, 150}, {240, 0, 360, 60}},
    {3182, 3352, 3, {170, 270}, {0, 120, 120, 180}},
    {3182, 3352, 3, {350, 270}, {120, 120, 240, 180}},
    {kTableEnd, kTableEnd, 0, {0, 0}, {0, 0, 0, 0}},
};

constexpr i32 kSongFrame = -344;
constexpr u32 kOpeningSong = 15;

struct Slide {
    i32 frame;
    i32 x;
    i32 y;
    u32 param;
};
constexpr Slide kSlides[] = {
    {1376, 0, 0, 0},    {1376, -656, 0, 0},   {1376, 1205, 120, 16}, {1548, -16, -4, 1},
    {1548, 640, -4, 1}, {1548, -16, -500, 1}, {1548, 640, -500, 1},  {1548, -805, 754, 17},
    {1720, 0, -12, 2},  {1720, 0, 484, 2},    {1720, 200, -514, 18}, {kTableEnd, 0, 0, 0},
};

// While the frame lies in a window, the opening holds at the window's last
// frame until the music clock has passed the mark.
struct MusicWindow {
    i32 first;
    i32 last;
    u32 clock;
};
constexpr MusicWindow kWindows[] = {
    {946, 1028, 16679},  {1290, 1374, 22293}, {1978, 2060, 33423},       {2666, 2750, 44619},
    {3268, 3352, 54386}, {4300, 4340, 70416}, {kTableEnd, kTableEnd, 0},
};

// ---- reading a table ----

template <typename Row, typename Act>
void AtFrame(const Row* table, i32 t, Act act) {
    if (t < table[0].frame) return;
    for (const Row* row = table; row->frame != kTableEnd && row->frame <= t; ++row)
        if (row->frame == t) act(*row);
}

template <typename Row, typename Act>
void InRange(const Row* table, i32 t, Act act) {
    if (t < table[0].first) return;
    for (const Row* row = table; row->first != kTableEnd && row->first <= t; ++row)
        if (t <= row->last) act(*row);
}

// ---- shared pieces ----

i32 Brightness() {
    return static_cast<i32>(theWorld.m_settings.GetField(kSetBrightness)) * 4 - 200;
}
i32 Contrast() { return static_cast<i32>(theWorld.m_settings.GetField(kSetContrast)) * 4 - 200; }

// A failed palette is not the scene's failure: the screen keeps the old one.
void SetPalette(u32 palette, i32 level) {
    TraceCall("screen.SetPalette");
    theWorld.m_screen.SetPalette(palette, Brightness(), Contrast(), level);
}

struct TextMap {
    explicit TextMap(u16 entry)
        : data(CResourceRom::GetData(entry)), size(CResourceRom::GetSize(entry)) {}
    const u8* data;
    u32 size;
};

// Cells (c, r) for c in c0..c1 and r in r0..r1 of slot from the map at
// width r + c + offset.
void Reveal(i32 slot, const TextMap& map, i32 c0, i32 c1, i32 r0, i32 r1, i32 width, i32 offset) {
    for (i32 c = c0; c <= c1; ++c)
        for (i32 r = r0; r <= r1; ++r)
            DrawTextQuadrant(
                c, r, TextMapCode(map.data, map.size, static_cast<i64>(width) * r + c + offset),
                slot);
}

// ---- the opening's steps ----

bool LoadPictures(i32 t) {
    bool loaded = true;
    AtFrame(kPictureLoads, t, [&](const PictureLoad& row) {
        if (!loaded) return;
        TraceCall("screen.LoadPictureIntoSlot");
        loaded = theWorld.m_screen.LoadPictureIntoSlot(row.slot, row.picture);
    });
    return loaded;
}

void SetBackdrop(i32 t) {
    AtFrame(kBackdrops, t, [](const Backdrop& row) {
        const ColorBand bands[2] = {{kBackdropTopColour, 0, kBackdropBandLines},
                                    {row.colour, 0, kBackdropBandLines}};
        theWorld.m_bands.SetBands(bands, 2, 1, 0);
    });
    AtFrame(kBandMotions, t,
            [](const BandMotion& row) { theWorld.m_bands.SetMotion(row.speed, row.steps); });
}

// An ended movie shows nothing more and is not a failure; only damage is.
void PlayMovie(i32 t) {
    CMoviePlayer& movie = theWorld.m_movie;
    InRange(kMovieRanges, t, [&](const FrameRange&) {
        TraceCall("movie.PlayFrame");
        if (!movie.PlayFrame() && movie.Damaged()) theWorld.m_requests.Set(kReqMovieFailed);
    });
}

void TakeCaptures(i32 t) {
    CScreen& screen = theWorld.m_screen;
    AtFrame(kCaptures, t, [&](const Capture& row) {
        if (row.save) {
            screen.SaveScreenToSlot(row.slot);
            screen.Clear(kCaptureClearColour);
        } else {
            const POINT at = {0, 0};
            const RECT whole = {0, 0, 640, 480};
            screen.CopySlotToSlot(kCaptureTarget, &at, row.slot, &whole);
        }
    });
}

void StartFades(i32 t) {
    AtFrame(kFades, t, [](const Fade& row) {
        theWorld.m_taskList.Add(
            MakeSpawnRecord(row.from, row.to, kTaskBrightnessFade, static_cast<u32>(row.step)));
    });
}

void DrawPieces(i32 t) {
    InRange(kPieces, t,
            [](const Piece& row) { theWorld.m_screen.DrawKeyed(&row.at, row.slot, &row.source); });
}

void StartSlides(i32 t) {
    AtFrame(kSlides, t, [](const Slide& row) {
        theWorld.m_effectList.Add(MakeSpawnRecord(row.x, row.y, kEffectCornerSlide, row.param));
    });
}

i32 WaitForMusic(i32 t) {
    i32 next = t;
    InRange(kWindows, t, [&](const MusicWindow& row) {
        next = theWorld.m_timer.GetClock() <= row.clock ? row.last - 1 : row.last;
    });
    return next;
}

}  // namespace

void DrawOpeningReveals(i32 t) {
    if (t < 860 || t >= 1892) return;
    const TextMap a(kOpeningMapA), b(kOpeningMapB), c(kOpeningMapC);
    if (t >= 860 && t < 940) {
        const i32 column = t - 860;
        Reveal(5, a, column, column, 0, 59, 124, 41);
    }
    if (t >= 1376 && t < 1536 && t % 2 == 0) {
        const i32 column = (t - 1372) / 2;
        Reveal(6, b, column, column, 0, 59, 124, 3966);
    }
    if (t >= 1548 && t < 1708 && t % 2 == 0) {
        const i32 column = (t - 1548) / 2;
        Reveal(5, c, column, column, 2, 61, 80, 0);
    }
    if (t >= 1376 && t < 1548 && (t - 1376) % 8 == 0) {
        const i32 k = (t - 1376) / 4;
        Reveal(5, a, 80 - k, 81 - k, 0, 59, 124, -39);
    }
    if (t >= 1548 && t < 1720) {
        const i32 d = t - 1548;
        const i32 h = 2 * (d / 11);
        const i32 c0 = (d / 4) & ~1;
        if ((t - 4) % 8 == 0) {
            Reveal(6, b, c0, c0 + 1, 0, 61 - h, 124, 3800);
            Reveal(6, b, c0, c0 + 1, 62 - h, 61, 124, -3640);
        }
        if (d % 11 == 0) {
            Reveal(6, b, 0, c0 + 1, 60 - h, 61 - h, 124, -3640);
            Reveal(6, b, c0 + 2, 81, 60 - h, 61 - h, 124, -3722);
        }
    }
    if (t >= 1720 && t < 1892 && (t - 1720) % 11 == 0) {
        const i32 h = 2 * ((t - 1720) / 11);
        Reveal(5, c, 0, 79, h, h + 1, 80, 4800);
    }
}

bool InitOpeningScene(CSystemTask& task, const SpawnRecord&) {
    switch (task.m_typeId) {
        case kTaskOpening:
            task.m_update = &UpdateOpening;
            task.m_work[kFrame] = kOpeningFirstFrame;
            return true;
        case kTaskFadeSequence:
            task.m_update = &UpdateFadeSequence;
            task.m_work[kFrame] = 0;
            return true;
        case kTaskEndingScene:
            task.m_update = &UpdateEndingScene;
            task.m_work[kFrame] = 0;
            return true;
        default:
            return false;
    }
}

bool UpdateOpening(CGameObject* self) {
    CGameWorld& w = theWorld;
    i32 t = self->m_work[kFrame];
    // A picture that does not load has reported itself; the mode runs on
    // without the timeline.
    if (!LoadPictures(t)) return false;
    AtFrame(kPalettes, t, [](const PaletteChange& row) { SetPalette(row.palette, -256); });
    SetBackdrop(t);
    PlayMovie(t);
    TakeCaptures(t);
    StartFades(t);
    DrawPieces(t);
    if (t == kSongFrame) {
        TraceCall("music.PlaySong");
        TheStageDevices().PlaySong(0, kOpeningSong);
    }
    DrawOpeningReveals(t);
    StartSlides(t);
    t = WaitForMusic(t);
    if (t == 0) w.m_timer.SetClock(0);
    if (t == kOpeningDoneFrame) w.m_requests.Set(kReqDone);
    self->m_work[kFrame] = t + 1;
    return true;
}

bool UpdateFadeSequence(CGameObject* self) {
    constexpr i32 kDarkFrame = 1750, kLastFrame = 2450;
    const i32 t = self->m_work[kFrame];
    if (t == 0) SetPalette(1, 255);
    if (t == kDarkFrame) SetPalette(1, 0);
    self->m_work[kFrame] = t + 1;
    return t != kLastFrame;
}

namespace {

// The ending picture of the character, decoded into slot 3 and shown by its
// effect. A picture that is missing or does not decode shows nothing.
void ShowEndingPicture() {
    CGameWorld& w = theWorld;
    const u32 character = w.m_options.GetField(kOptCharacter);
    const bool special = w.m_progress.Test(kProgSpecialEnding) && character != 3;
    const u16 entry =
        static_cast<u16>((special ? kSpecialEndingPictureEntry : kEndingPictureEntry) + character);
    const u8* frame = CResourceRom::GetData(entry);
    const i32 size = static_cast<i32>(CResourceRom::GetSize(entry));
    if (frame == nullptr || size <= 0) return;
    std::vector<u8> check(640 * 480);
    if (DecodeScreenRle(frame, size, check.data(), 640) <= 0) return;
    constexpr i32 kSlot = 3;
    TraceCall("screen.CreateSlot");
    if (!w.m_screen.CreateSlot(kSlot, 640, 480)) return;
    if (!w.m_screen.DecodeFrameIntoSlot(kSlot, frame, size)) return;
    w.m_screen.SetColorKey(kSlot, 0);
    w.m_effectList.Add(MakeSpawnRecord(0, 0, kEffectEndingPicture, 0));
}

}  // namespace

bool UpdateEndingScene(CGameObject* self) {
    const i32 t = self->m_work[kFrame];
    if (t == 180) SetPalette(3, -255);
    if (t == 6276) SetPalette(1, 0);
    if (t == kEndingPictureFrame && theWorld.m_options.Test(kOptShowPictures)) ShowEndingPicture();
    self->m_work[kFrame] = t + 1;
    return true;
}
