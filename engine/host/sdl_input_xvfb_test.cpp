// Real keys and mouse movement, sent to the SDL window on a virtual X
// display, arrive in the frame's input record.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/host/headless_host.h"
#include "engine/host/host.h"
#include "engine/host/sdl_host.h"
#include "engine/platform/input_device.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr const char* kXdotool = "/usr/bin/xdotool";
constexpr const char* kTitle = "kolvaren-input-check";

class NoEvents : public host::EventHandler {
  public:
    void OnClose() override {}
    void OnActivate(bool active) override { m_active = active; }
    void OnCdTrackEnd(u32) override {}
    bool m_active = false;
};

bool Xdotool(const std::string& args) {
    const std::string command =
        std::string("timeout 5 ") + kXdotool + " " + args + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

class SdlInputOnXvfb : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
        if (access(kXdotool, X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(m_display.Start("800x600x24"));
        m_display.UseForSdl();
        auto sdl = host::MakeSdlHost();
        ASSERT_NE(sdl, nullptr);
        host::SetHost(std::move(sdl));
        ASSERT_TRUE(host::GetHost().OpenWindow(kTitle));
        host::GetHost().ShowCursor(false);
        ASSERT_TRUE(Xdotool(std::string("search --sync --name ") + kTitle + " windowfocus --sync"));
        ASSERT_TRUE(m_device.Create());
        ASSERT_TRUE(m_device.InitMouse(0, 1));
        ASSERT_TRUE(m_device.InitKeyboard());
        ASSERT_TRUE(m_device.InitJoystick());
        m_device.SetMode(6, 320, 240, false);
        m_open = true;
    }
    void TearDown() override {
        if (!m_open) return;
        m_device.Shutdown();
        host::SetHost(std::make_unique<host::HeadlessHost>());
        unsetenv("DISPLAY");
    }

    // Runs frames (pump, poll, 10 ms apart) until the condition holds or the
    // frames run out.
    bool FramesUntil(const std::function<bool(const PadState&)>& done, int frames = 200) {
        for (int i = 0; i < frames; ++i) {
            host::GetHost().PumpEvents(m_events);
            PadState pad;
            m_device.Poll(&pad, nullptr, nullptr);
            m_frames.push_back(pad);
            if (done(pad)) return true;
            host::GetHost().SleepMicros(10000);
        }
        return false;
    }

    VirtualDisplay m_display;
    NoEvents m_events;
    CInputDevice m_device;
    std::vector<PadState> m_frames;
    bool m_open = false;
};

TEST_F(SdlInputOnXvfb, KeysArriveInTheFrameRecord) {
    // Settle: run frames until nothing is pending.
    FramesUntil([](const PadState&) { return true; });

    ASSERT_TRUE(Xdotool("keydown c"));
    ASSERT_TRUE(FramesUntil([](const PadState& p) { return p.button1 != 0; }));
    EXPECT_EQ(m_frames.back().pressed1, 1);
    ASSERT_TRUE(Xdotool("keyup c"));
    ASSERT_TRUE(FramesUntil([](const PadState& p) { return p.released1 != 0; }));

    // The keyboard is sampled at the poll, so the key is held across frames.
    ASSERT_TRUE(Xdotool("keydown Escape"));
    ASSERT_TRUE(FramesUntil([](const PadState& p) { return p.key != 0; }));
    EXPECT_EQ(m_frames.back().key, kKeyEscape);
    ASSERT_TRUE(Xdotool("keyup Escape"));

    ASSERT_TRUE(Xdotool("keydown Right"));
    ASSERT_TRUE(FramesUntil([](const PadState& p) { return p.dx != 0; }));
    EXPECT_EQ(m_frames.back().dx, 4);
    ASSERT_TRUE(Xdotool("keyup Right"));
}

// xdotool sends a key's or a button's press and release back to back, and
// the frames stand still while it runs: both arrive before the next poll.
TEST_F(SdlInputOnXvfb, TapsShorterThanAFrameArrive) {
    FramesUntil([](const PadState&) { return true; });
    for (int tap = 0; tap < 3; ++tap) {
        ASSERT_TRUE(Xdotool("key F12"));
        m_frames.clear();
        EXPECT_TRUE(FramesUntil([](const PadState& p) { return p.key == kKeyF12; }, 50))
            << "tap " << tap;
        // A frame without the key before the next tap.
        FramesUntil([](const PadState&) { return true; });
        EXPECT_EQ(m_frames.back().key, 0);
    }
    ASSERT_TRUE(Xdotool("click 1"));
    m_frames.clear();
    EXPECT_TRUE(FramesUntil([](const PadState& p) { return p.pressed1 != 0; }, 50));
    EXPECT_TRUE(FramesUntil([](const PadState& p) { return p.released1 != 0; }, 50));
}

TEST_F(SdlInputOnXvfb, MouseMovementArrivesInTheFrameRecord) {
    FramesUntil([](const PadState&) { return true; });
    const i32 startX = m_device.m_cursorX;
    const i32 startY = m_device.m_cursorY;
    ASSERT_TRUE(Xdotool("mousemove_relative -- 30 -20"));
    ASSERT_TRUE(FramesUntil([&](const PadState& p) {
        return p.cursorX >= startX + 30 && p.cursorY <= startY - 20;
    })) << "cursor at "
        << m_device.m_cursorX << "," << m_device.m_cursorY;
    // Nothing more arrives once the movement has been taken.
    FramesUntil([](const PadState&) { return false; }, 20);
    EXPECT_EQ(m_device.m_cursorX, startX + 30);
    EXPECT_EQ(m_device.m_cursorY, startY - 20);

    ASSERT_TRUE(Xdotool("mousedown 3"));
    ASSERT_TRUE(FramesUntil([](const PadState& p) { return p.button2 != 0; }));
    EXPECT_EQ(m_frames.back().pressed2, 1);
    ASSERT_TRUE(Xdotool("mouseup 3"));
}

}  // namespace
