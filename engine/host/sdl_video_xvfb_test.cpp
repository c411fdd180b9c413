// A frame drawn by the screen and presented through the SDL video on a
// virtual X display shows exactly its palette colours, in a window and full
// screen, on either way to the window.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/host/headless_host.h"
#include "engine/host/host.h"
#include "engine/host/sdl_host.h"
#include "engine/host/sdl_video.h"
#include "engine/platform/screen.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr const char* kXwd = "/usr/bin/xwd";

class NoEvents : public host::EventHandler {
  public:
    void OnClose() override {}
    void OnActivate(bool) override {}
    void OnCdTrackEnd(u32) override {}
};

// The root window as xwd writes it (ZPixmap, 24 or 32 bits a pixel).
struct RootImage {
    bool Load(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (bytes.size() < 100) return false;
        auto be = [&](int field) {
            const u8* p = bytes.data() + field * 4;
            return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3];
        };
        const u32 headerSize = be(0);
        format = be(2);
        width = be(4);
        height = be(5);
        byteOrder = be(7);
        bitsPerPixel = be(11);
        bytesPerLine = be(12);
        redMask = be(14);
        greenMask = be(15);
        blueMask = be(16);
        const u32 colours = be(19);
        pixelsAt = static_cast<std::size_t>(headerSize) + static_cast<std::size_t>(colours) * 12;
        return format == 2 && (bitsPerPixel == 24 || bitsPerPixel == 32) &&
               bytes.size() >= pixelsAt + static_cast<std::size_t>(bytesPerLine) * height;
    }
    // 0xRRGGBB of the pixel.
    u32 Rgb(u32 x, u32 y) const {
        const u32 size = bitsPerPixel / 8;
        const u8* p =
            bytes.data() + pixelsAt + static_cast<std::size_t>(y) * bytesPerLine + x * size;
        u32 v = 0;
        for (u32 i = 0; i < size; ++i) v |= u32(p[byteOrder == 0 ? i : size - 1 - i]) << (8 * i);
        auto channel = [v](u32 mask) {
            if (mask == 0) return 0u;
            int shift = 0;
            while (((mask >> shift) & 1) == 0) ++shift;
            return (v & mask) >> shift;
        };
        return channel(redMask) << 16 | channel(greenMask) << 8 | channel(blueMask);
    }
    std::vector<u8> bytes;
    u32 format = 0, width = 0, height = 0, byteOrder = 0, bitsPerPixel = 0, bytesPerLine = 0;
    u32 redMask = 0, greenMask = 0, blueMask = 0;
    std::size_t pixelsAt = 0;
};

// The way frames go to the window, and the environment the child runs in.
struct PathCase {
    const char* name;
    host::SdlVideo::Path force;     // kAuto: the video chooses
    const char* renderDriver;       // SDL_RENDER_DRIVER, or null
    host::SdlVideo::Path expected;  // the way taken
};

// What the child process saw; every field -1 until measured.
struct Seen {
    long path = -1;     // the way taken (SdlVideo::Path)
    long window = -1;   // pixels of the 640x480 window not in their colour
    long full = -1;     // pixels of the full-screen picture or its black border not so
    long back = -1;     // the window again, after full screen
    long greyGot = -1;  // a pixel after a palette change without a present
    long greyWant = -1;
    long sameShown = -1;  // frames shown by presenting one frame again
    long changes = -1;    // pixels not in their colour over a run of changed frames
};

constexpr int kDisplayWidth = 1300;
constexpr int kDisplayHeight = 1000;

// Pixels in the top left w x h of the root image that differ from the frame
// drawn scale times its size from (left, top), or from black around it.
long Mismatches(const RootImage& image, const std::vector<u8>& frame, const PALETTEENTRY* palette,
                int w, int h, int left, int top, int scale) {
    if (image.width < static_cast<u32>(w) || image.height < static_cast<u32>(h)) return w * h;
    long bad = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int fx = (x - left) / scale, fy = (y - top) / scale;
            u32 want = 0;
            if (x >= left && y >= top && fx < 640 && fy < 480) {
                const PALETTEENTRY& e = palette[frame[static_cast<std::size_t>(fy) * 640 + fx]];
                want = u32(e.red) << 16 | u32(e.green) << 8 | e.blue;
            }
            bad += image.Rgb(static_cast<u32>(x), static_cast<u32>(y)) != want;
        }
    return bad;
}

// Draws, presents and captures on the display, in a window, full screen and
// in a window again. Runs in a child process.
Seen DrawAndCapture(const std::string& displayName, const PathCase& c) {
    Seen seen;
    auto sdl = host::MakeSdlHost();
    if (sdl == nullptr) return seen;
    host::SetHost(std::move(sdl));
    if (!host::GetHost().OpenWindow("kolvaren-video-check")) return seen;
    auto& video = static_cast<host::SdlVideo&>(host::GetHost().GetVideo());
    video.ForcePath(c.force);

    CScreen screen;
    if (!screen.Init(nullptr, false)) return seen;
    seen.path = static_cast<long>(video.PresentPath());
    for (int i = 0; i < 256; ++i)
        screen.m_currentPalette[i] = PALETTEENTRY{static_cast<u8>(i), static_cast<u8>(255 - i),
                                                  static_cast<u8>((i * 37) & 0xff), 0};
    // Bands of every index, a picture blitted over them with its key.
    CSurface* back = screen.BackBuffer();
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) back->Row(y)[x] = static_cast<u8>((x / 3 + y * 7) & 0xff);
    if (!screen.CreateSlot(1, 64, 64)) return seen;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            screen.Slot(1)->Row(y)[x] = static_cast<u8>((x + y) % 4 == 0 ? 0 : 200 + x % 50);
    const POINT at{300, 200};
    screen.DrawKeyed(&at, 1, nullptr);
    std::vector<u8> frame = back->pixels;

    NoEvents events;
    const std::string shot =
        ::testing::TempDir() + "kolvaren-video-check-" + std::to_string(getpid()) + ".xwd";
    const std::string command = std::string("timeout 10 ") + kXwd + " -root -silent -display " +
                                displayName + " -out " + shot;
    RootImage image;
    // Presents until the display shows the picture (the window may need a
    // few rounds to be mapped, exposed or resized).
    auto showUntilSeen = [&](int w, int h, int left, int top, int scale) {
        long bad = -1;
        for (int attempt = 0; attempt < 20 && bad != 0; ++attempt) {
            host::GetHost().PumpEvents(events);
            screen.Present(0, 0);
            host::GetHost().SleepMicros(50000);
            host::GetHost().PumpEvents(events);
            if (std::system(command.c_str()) != 0 || !image.Load(shot)) continue;
            bad = Mismatches(image, frame, screen.m_currentPalette, w, h, left, top, scale);
        }
        return bad;
    };
    seen.window = showUntilSeen(640, 480, 0, 0, 1);

    // The same frame presented again is not shown again.
    const u64 shown = video.ShownCount();
    for (int i = 0; i < 5; ++i) screen.Present(0, 0);
    seen.sameShown = static_cast<long>(video.ShownCount() - shown);

    // A palette change shows at once, without a present.
    PALETTEENTRY grey[256];
    for (int i = 0; i < 256; ++i)
        grey[i] = PALETTEENTRY{static_cast<u8>(i), static_cast<u8>(i), static_cast<u8>(i), 0};
    video.SetPalette(grey);
    host::GetHost().SleepMicros(50000);
    if (std::system(command.c_str()) == 0 && image.Load(shot)) {
        seen.greyGot = image.Rgb(10, 10);
        seen.greyWant = static_cast<long>(frame[10 * 640 + 10]) * 0x010101;
    }
    video.SetPalette(screen.m_currentPalette);

    // Full screen: a window of the desktop's size, the picture at twice its
    // size in the middle; then a window again. With no window manager on the
    // display the X window keeps its 640x480, which show the top left of
    // the full-screen picture: its black border and the scaled pixels.
    if (video.Open(true)) {
        const int scale = std::min(kDisplayWidth / 640, kDisplayHeight / 480);
        seen.full = showUntilSeen(640, 480, (kDisplayWidth - 640 * scale) / 2,
                                  (kDisplayHeight - 480 * scale) / 2, scale);
    }
    if (video.Open(false)) seen.back = showUntilSeen(640, 480, 0, 0, 1);

    // Frames that change some rows, one pixel, the first and last rows,
    // nothing but the palette, or everything: the window shows each whole.
    if (seen.back == 0) {
        seen.changes = 0;
        u32 seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 8;
        };
        for (int step = 0; step < 6; ++step) {
            auto fill = [&](int y, int x0, int x1) {
                for (int x = x0; x < x1; ++x) back->Row(y)[x] = static_cast<u8>(next());
            };
            if (step == 0)
                for (int y = 100; y < 140; ++y) fill(y, 0, 640);
            if (step == 1)
                for (int n = 0; n < 20; ++n) fill(static_cast<int>(next() % 480), 300, 340);
            if (step == 2)
                for (int i = 0; i < 256; ++i)
                    screen.m_currentPalette[i] =
                        PALETTEENTRY{static_cast<u8>(255 - i), static_cast<u8>(i / 2),
                                     static_cast<u8>(i * 3), 0};
            if (step == 3) back->Row(333)[639] ^= 0x55;
            if (step == 4) {
                fill(0, 0, 640);
                fill(479, 0, 640);
            }
            if (step == 5)
                for (int y = 0; y < 480; ++y) fill(y, 0, 640);
            frame = back->pixels;
            seen.changes += showUntilSeen(640, 480, 0, 0, 1);
        }
    }
    std::remove(shot.c_str());
    screen.Shutdown();
    host::SetHost(std::make_unique<host::HeadlessHost>());
    return seen;
}

class SdlVideoOnXvfb : public ::testing::TestWithParam<PathCase> {};

TEST_P(SdlVideoOnXvfb, ShowsTheFrameThroughThePaletteInAWindowAndFullScreen) {
    const PathCase& c = GetParam();
    if (!VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    if (access(kXwd, X_OK) != 0) GTEST_SKIP() << "xwd is not installed";
    VirtualDisplay display;
    const std::string screenSize =
        std::to_string(kDisplayWidth) + "x" + std::to_string(kDisplayHeight) + "x24";
    ASSERT_TRUE(display.Start(screenSize.c_str()));
    // The SDL work runs in a child process that reports what it saw and ends
    // with _exit: the X libraries keep per-thread buffers that the leak check
    // would count against this program.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        display.UseForSdl();
        if (c.renderDriver != nullptr)
            setenv("SDL_RENDER_DRIVER", c.renderDriver, 1);
        else
            unsetenv("SDL_RENDER_DRIVER");
        const Seen seen = DrawAndCapture(display.Name(), c);
        char line[200];
        std::snprintf(line, sizeof line, "%ld %ld %ld %ld %ld %ld %ld %ld\n", seen.path,
                      seen.window, seen.full, seen.back, seen.greyGot, seen.greyWant,
                      seen.sameShown, seen.changes);
        if (write(fds[1], line, std::strlen(line)) < 0) _exit(2);
        _exit(0);
    }
    close(fds[1]);
    std::string line;
    char ch = 0;
    while (read(fds[0], &ch, 1) == 1) line += ch;
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    Seen seen;
    ASSERT_EQ(std::sscanf(line.c_str(), "%ld %ld %ld %ld %ld %ld %ld %ld", &seen.path, &seen.window,
                          &seen.full, &seen.back, &seen.greyGot, &seen.greyWant, &seen.sameShown,
                          &seen.changes),
              8)
        << line;
    EXPECT_EQ(seen.path, static_cast<long>(c.expected));
    EXPECT_EQ(seen.window, 0) << "window pixels shown in another colour";
    EXPECT_EQ(seen.full, 0) << "full-screen pixels shown in another colour";
    EXPECT_EQ(seen.back, 0) << "window pixels after full screen shown in another colour";
    EXPECT_NE(seen.greyWant, -1);
    EXPECT_EQ(seen.greyGot, seen.greyWant);
    EXPECT_EQ(seen.sameShown, 0);
    EXPECT_EQ(seen.changes, 0) << "pixels of changed frames shown in another colour";
}

using Path = host::SdlVideo::Path;
// On a virtual display OpenGL, if there is any, draws in software.
const PathCase kPathCases[] = {
    {"chosen", Path::kAuto, nullptr, Path::kSurface},
    {"sdl_software_renderer_chosen", Path::kAuto, "software", Path::kSurface},
    {"renderer", Path::kRenderer, "software", Path::kRenderer},
};
INSTANTIATE_TEST_SUITE_P(Paths, SdlVideoOnXvfb, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SdlVideo, SoftwareRasterisersAreKnownByTheirRendererStrings) {
    struct Case {
        const char* renderer;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 swrast", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 580 (polaris10, LLVM 15.0.6, DRM 3.49)", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::NamesSoftwareRasteriser(c.renderer), c.software) << c.renderer;
    EXPECT_FALSE(host::NamesSoftwareRasteriser(nullptr));
}

}  // namespace
