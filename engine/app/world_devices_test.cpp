// The program's own device layer on the headless host: each setting the
// start-up hands over reaches its device in the right place.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/frame_devices.h"
#include "engine/app/game_world.h"
#include "engine/host/headless_host.h"

namespace {

host::HeadlessHost& Host() { return dynamic_cast<host::HeadlessHost&>(host::GetHost()); }

TEST(WorldDevices, EachSettingReachesItsDevice) {
    CFrameDevices& devices = WorldDevices();
    ASSERT_TRUE(devices.CreateInput());
    // Mouse buttons for buttons 1 and 2, joystick buttons for 1, 2 and 3;
    // negative ones fall back to 0, 1 (and 2).
    ASSERT_TRUE(devices.InitMouse(nullptr, 2, 0));
    devices.SetJoystickButtons(3, 1, 4);
    EXPECT_EQ(std::vector<i32>(theWorld.m_input.m_buttonMap, theWorld.m_input.m_buttonMap + 5),
              (std::vector<i32>{2, 0, 3, 1, 4}));
    ASSERT_TRUE(devices.InitMouse(nullptr, -1, -1));
    devices.SetJoystickButtons(-1, -1, -1);
    EXPECT_EQ(std::vector<i32>(theWorld.m_input.m_buttonMap, theWorld.m_input.m_buttonMap + 5),
              (std::vector<i32>{0, 1, 0, 1, 2}));

    // Stereo first, then the sound switch.
    ASSERT_TRUE(devices.InitSound(nullptr));
    struct Switches {
        bool stereo, enabled;
    };
    for (const Switches s :
         {Switches{true, false}, Switches{false, true}, Switches{false, false}}) {
        devices.SetSoundSwitches(s.stereo, s.enabled);
        EXPECT_EQ(theWorld.m_sound.Stereo(), s.stereo ? 1 : 0);
        EXPECT_EQ(theWorld.m_sound.Enabled(), s.enabled ? 1 : 0);
    }

    // Full screen, page flip (a wait for the display's refresh only in full
    // screen) and the remap.
    for (const bool fullScreen : {true, false}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "windowed");
        ASSERT_TRUE(devices.InitScreen(nullptr, fullScreen));
        EXPECT_EQ(Host().m_video.m_fullScreen, fullScreen);
        devices.SetPageFlip(true);
        EXPECT_EQ(theWorld.m_screen.m_pageFlip, 1);
        EXPECT_EQ(Host().m_video.m_vsync, fullScreen);
        devices.SetPageFlip(false);
        EXPECT_FALSE(Host().m_video.m_vsync);
        devices.SetRemap(true);
        EXPECT_EQ(theWorld.m_screen.m_remap, 1);
        devices.SetRemap(false);
        EXPECT_EQ(theWorld.m_screen.m_remap, 0);
        devices.ShutdownScreen();
    }
    devices.ShutdownSound();
    devices.ShutdownInput();
}

}  // namespace
