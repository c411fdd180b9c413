// The SDL host on a virtual X display: the window, the event pump, the tick
// thread and real-time frame pacing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/app/game_world.h"
#include "engine/app/main_frame.h"
#include "engine/host/host.h"
#include "engine/host/sdl_host.h"
#include "tests/support/fake_frame_devices.h"

extern char** environ;

namespace {

// An Xvfb server of this test's own, stopped by its process id.
class VirtualDisplay {
public:
    bool Start() {
        if (!std::filesystem::exists("/usr/bin/Xvfb")) return false;
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int number = 140 + static_cast<int>((getpid() + attempt * 7) % 400);
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            if (std::filesystem::exists(socket) || std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
                continue;
            const std::string display = ":" + std::to_string(number);
            char* argv[] = {const_cast<char*>("Xvfb"), const_cast<char*>(display.c_str()),
                            const_cast<char*>("-screen"), const_cast<char*>("0"),
                            const_cast<char*>("640x480x24"), const_cast<char*>("-nolisten"),
                            const_cast<char*>("tcp"), nullptr};
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            const int failed = posix_spawn(&m_pid, "/usr/bin/Xvfb", &actions, nullptr, argv, environ);
            posix_spawn_file_actions_destroy(&actions);
            if (failed != 0) return false;
            for (int wait = 0; wait < 100; ++wait) {
                if (std::filesystem::exists(socket)) {
                    m_display = display;
                    return true;
                }
                int status = 0;
                if (waitpid(m_pid, &status, WNOHANG) == m_pid) break;  // it gave up on this number
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            Stop();
        }
        return false;
    }
    void Stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
    ~VirtualDisplay() { Stop(); }
    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

TEST(SdlHost, SixtyFramesTakeAboutOneSecond) {
    VirtualDisplay display;
    if (!display.Start()) GTEST_SKIP() << "Xvfb is not available";
    setenv("DISPLAY", display.Display().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);

    std::unique_ptr<host::Host> made = host::MakeSdlHost();
    ASSERT_NE(made, nullptr);
    host::SetHost(std::move(made));
    {
        FakeDevices devices;
        CMainFrame frame(&devices);
        ASSERT_TRUE(frame.CreateMainWindow("kolvaren"));
        theWorld.m_requests.Assign(0);
        ASSERT_TRUE(theWorld.m_timer.Init(4));
        ASSERT_TRUE(theWorld.m_timer.Start(0));

        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < 60; ++n) frame.WaitFrame();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_TRUE(theWorld.m_timer.Stop());
        theWorld.m_timer.Shutdown();
        // 60 frames at 60 a second: one second, give or take the tick.
        EXPECT_GT(seconds, 0.9);
        EXPECT_LT(seconds, 1.6);
        EXPECT_EQ(theWorld.m_requests.m_bits, 0u);
        // The clock ran for the whole second as well.
        EXPECT_GE(theWorld.m_timer.GetClock(), 900u);

        // The private event of a CD track's end comes back through the pump.
        host::GetHost().PostCdTrackEnd(11);
        host::GetHost().PumpEvents(frame);
        EXPECT_TRUE(devices.Logged("OnCdNotify 11"));
    }
    host::SetHost(nullptr);
}

}  // namespace
