// A frame drawn by the screen and presented through the SDL video on a
// virtual X display shows exactly its palette colours.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/host/headless_host.h"
#include "engine/host/host.h"
#include "engine/host/sdl_host.h"
#include "tests/support/virtual_display.h"
#include "engine/platform/screen.h"

namespace {

constexpr const char* kXwd = "/usr/bin/xwd";


class NoEvents : public host::EventHandler {
public:
    void OnClose() override {}
    void OnActivate(bool) override {}
    void OnCdTrackEnd(u32) override {}
};

// The root window as xwd writes it (ZPixmap, 32 bits a pixel).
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
        return format == 2 && bitsPerPixel == 32 &&
               bytes.size() >= pixelsAt + static_cast<std::size_t>(bytesPerLine) * height;
    }
    // 0xRRGGBB of the pixel.
    u32 Rgb(u32 x, u32 y) const {
        const u8* p = bytes.data() + pixelsAt + static_cast<std::size_t>(y) * bytesPerLine + x * 4;
        const u32 v = byteOrder == 0 ? (u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24)
                                     : (u32(p[3]) | u32(p[2]) << 8 | u32(p[1]) << 16 | u32(p[0]) << 24);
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

// What the child process saw; every field -1 until measured.
struct Seen {
    long mismatches = -1;  // frame pixels whose colour differs on the display
    long greyGot = -1;     // a pixel after a palette change without a present
    long greyWant = -1;
};

// Draws, presents and captures on the display. Runs in a child process.
Seen DrawAndCapture(const std::string& displayName) {
    Seen seen;
    auto sdl = host::MakeSdlHost();
    if (sdl == nullptr) return seen;
    host::SetHost(std::move(sdl));
    if (!host::GetHost().OpenWindow("kolvaren-video-check")) return seen;

    CScreen screen;
    if (!screen.Init(nullptr, false)) return seen;
    for (int i = 0; i < 256; ++i)
        screen.m_currentPalette[i] = PALETTEENTRY{static_cast<u8>(i), static_cast<u8>(255 - i),
                                                  static_cast<u8>((i * 37) & 0xff), 0};
    // Bands of every index, a picture blitted over them with its key.
    CSurface* back = screen.BackBuffer();
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) back->Row(y)[x] = static_cast<u8>((x / 3 + y * 7) & 0xff);
    if (!screen.CreateSlot(1, 64, 64)) return seen;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) screen.Slot(1)->Row(y)[x] = static_cast<u8>((x + y) % 4 == 0 ? 0 : 200 + x % 50);
    const POINT at{300, 200};
    screen.DrawKeyed(&at, 1, nullptr);
    const std::vector<u8> frame = back->pixels;

    NoEvents events;
    const std::string shot = ::testing::TempDir() + "kolvaren-video-check-" + std::to_string(getpid()) + ".xwd";
    const std::string command =
        std::string("timeout 10 ") + kXwd + " -root -silent -display " + displayName + " -out " + shot;
    RootImage image;
    // The window may need a few rounds to be mapped and exposed.
    for (int attempt = 0; attempt < 20 && seen.mismatches != 0; ++attempt) {
        host::GetHost().PumpEvents(events);
        screen.Present(0, 0);
        host::GetHost().SleepMicros(50000);
        if (std::system(command.c_str()) != 0 || !image.Load(shot) || image.width != 640 || image.height != 480)
            continue;
        seen.mismatches = 0;
        for (u32 y = 0; y < 480; ++y)
            for (u32 x = 0; x < 640; ++x) {
                const PALETTEENTRY& e = screen.m_currentPalette[frame[y * 640 + x]];
                const u32 want = u32(e.red) << 16 | u32(e.green) << 8 | e.blue;
                seen.mismatches += image.Rgb(x, y) != want;
            }
    }

    // A palette change shows at once, without a present.
    PALETTEENTRY grey[256];
    for (int i = 0; i < 256; ++i) grey[i] = PALETTEENTRY{static_cast<u8>(i), static_cast<u8>(i), static_cast<u8>(i), 0};
    host::GetHost().GetVideo().SetPalette(grey);
    host::GetHost().SleepMicros(50000);
    if (std::system(command.c_str()) == 0 && image.Load(shot)) {
        seen.greyGot = image.Rgb(10, 10);
        seen.greyWant = static_cast<long>(frame[10 * 640 + 10]) * 0x010101;
    }
    std::remove(shot.c_str());
    screen.Shutdown();
    host::SetHost(std::make_unique<host::HeadlessHost>());
    return seen;
}

TEST(SdlVideoOnXvfb, ShowsTheFrameThroughThePalette) {
    if (!VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    if (access(kXwd, X_OK) != 0) GTEST_SKIP() << "xwd is not installed";
    VirtualDisplay display;
    ASSERT_TRUE(display.Start());
    // The SDL work runs in a child process that reports what it saw and ends
    // with _exit: the X libraries keep per-thread buffers that the leak check
    // would count against this program.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        setenv("DISPLAY", display.Name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        const Seen seen = DrawAndCapture(display.Name());
        const std::string line = std::to_string(seen.mismatches) + " " + std::to_string(seen.greyGot) + " " +
                                 std::to_string(seen.greyWant) + "\n";
        if (write(fds[1], line.data(), line.size()) < 0) _exit(2);
        _exit(0);
    }
    close(fds[1]);
    std::string line;
    char c = 0;
    while (read(fds[0], &c, 1) == 1) line += c;
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    Seen seen;
    ASSERT_EQ(std::sscanf(line.c_str(), "%ld %ld %ld", &seen.mismatches, &seen.greyGot, &seen.greyWant), 3) << line;
    EXPECT_EQ(seen.mismatches, 0) << "frame pixels shown in another colour";
    EXPECT_NE(seen.greyWant, -1);
    EXPECT_EQ(seen.greyGot, seen.greyWant);
}

}  // namespace
