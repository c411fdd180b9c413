/*
 * Connects the device interface used at start-up to the devices held in theWorld, to the data
 * globals and to the host. Calls are passed straight on, with arguments adapted where a device
 * takes 1 or 0 for a bool or has no use for the window. The adapter keeps no state of its own: it
 * lives in theWorld, the data parts and one shared ProcessInfo. That info must be set before the
 * environment is loaded, since it is read at that moment.
 */
#include "engine/app/frame_devices.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/data/data_file.h"
#include "engine/data/environment.h"
#include "engine/data/resource_rom.h"
#include "engine/host/host.h"
#include "flow/records/player_files.h"
#include "flow/records/record_table.h"

namespace {

// Built on first use, so it is ready whichever caller comes first; the setter and LoadEnvironment
// share this one object.
ProcessInfo& TheProcessInfo() {
    static ProcessInfo info;
    return info;
}

// The devices of theWorld and the globals of the data parts.
class CWorldDevices final : public CFrameDevices {
public:
    // The leading :: is needed: without it the name would mean this method, which would call
    // itself without end.
    bool BuildMathTables() override { return ::BuildMathTables(); }
    void LoadEnvironment(char (&environment)[kEnvironmentBytes]) override {
        const ProcessInfo& info = TheProcessInfo();
        EnvironmentInputs inputs;
        inputs.programPath = info.programPath;
        inputs.argument = info.argument;
        inputs.currentFolder = info.currentFolder;
        ::LoadEnvironment(environment, inputs);
    }
    bool LoadRom() override { return CResourceRom::Load(); }
    // The flag picks the table as well as the way of loading: true fills m_records, false fills
    // m_netRecords and leaves the player's files alone.
    void LoadRecords(RecordFileHeader& header, bool stateFile) override {
        // Temporaries of the player's files that a killed save left behind
        // go before the player's table is read.
        if (stateFile) player_files::RemoveStaleTemporaries(PlayerFileNames());
        (stateFile ? theWorld.m_records : theWorld.m_netRecords).Load(header, stateFile);
    }
    // Writes m_records whichever table was loaded last; m_netRecords is not saved through this
    // interface.
    void SaveRecords(const RecordFileHeader& header) override { theWorld.m_records.Save(header); }
    void EnableCache(bool on) override { CDataFile::EnableCache(on ? 1 : 0); }

    bool InitTimer(u32 periodMs) override { return theWorld.m_timer.Init(periodMs); }

    bool CreateInput() override { return theWorld.m_input.Create(); }
    bool InitMouse(const void*, i32 button1, i32 button2) override {
        return theWorld.m_input.InitMouse(button1, button2);
    }
    bool InitKeyboard(const void*) override { return theWorld.m_input.InitKeyboard(); }
    bool InitJoystick(const void*) override { return theWorld.m_input.InitJoystick(); }
    // These fill the last three places of the button map, after the two for the mouse. Mouse 2, 0
    // and joystick 3, 1, 4 give 2, 0, 3, 1, 4; negative values give 0, 1, 0, 1, 2.
    void SetJoystickButtons(i32 button1, i32 button2, i32 button3) override {
        theWorld.m_input.SetJoystickButtons(button1, button2, button3);
    }
    void PollInput() override { theWorld.m_input.Poll(&theWorld.m_pad, nullptr, nullptr); }

    bool InitSound(const void*) override { return theWorld.m_sound.Init(); }
    void SetSoundSwitches(bool stereo, bool enabled) override {
        theWorld.m_sound.SetSwitches(stereo ? 1 : 0, enabled ? 1 : 0);
    }
    void ResetJingle() override { theWorld.m_sound.PlayJingleStep(1); }

    bool InitMusic(const void* window) override {
        // The sound object is fetched at this moment, so InitSound has to come before. The cast is
        // there because the interface hands over a const window while Init takes a plain pointer.
        return theWorld.m_music.Init(theWorld.m_sound.DirectSound(), const_cast<void*>(window));
    }
    u32 MusicPortCount() override { return theWorld.m_music.PortCount(); }
    bool SelectMusicPort(u32 port) override { return theWorld.m_music.SelectPort(port); }
    void SetMusicEnabled(bool on) override { theWorld.m_music.SetEnabled(on ? 1 : 0); }
    void SetCdTrackList(const u16 (&list)[kCdTrackListSize]) override { theWorld.m_music.SetCdTrackList(list); }
    void OnCdNotify(u32 token) override { theWorld.m_music.OnCdNotify(token); }

    bool InitScreen(const void* window, bool fullScreen) override { return theWorld.m_screen.Init(window, fullScreen); }
    void SetPageFlip(bool on) override { theWorld.m_screen.SetPageFlip(on); }
    void SetRemap(bool on) override { theWorld.m_screen.SetRemap(on); }
    bool RestoreSurfaces() override { return theWorld.m_screen.RestoreSurfaces(); }
    void Present(i32 x, i32 y) override { theWorld.m_screen.Present(x, y); }
    void ShowCursor(bool visible) override { host::GetHost().ShowCursor(visible); }

    // No order is enforced among the shutdown calls; it is up to the caller. Music was given an
    // object from m_sound, so it should be shut down before the sound.
    void ShutdownTimer() override { theWorld.m_timer.Shutdown(); }
    void ShutdownMusic() override { theWorld.m_music.Shutdown(); }
    void ShutdownScreen() override { theWorld.m_screen.Shutdown(); }
    void ShutdownSound() override { theWorld.m_sound.Shutdown(); }
    void ShutdownInput() override { theWorld.m_input.Shutdown(); }
    void FreeCache() override { CDataFile::FreeCache(); }
    void FreeRom() override { CResourceRom::Free(); }
};

}  // namespace

CFrameDevices& WorldDevices() {
    static CWorldDevices devices;
    return devices;
}

// Replaces the whole record; an environment that is already loaded does not change.
void SetProcessInfo(const ProcessInfo& info) { TheProcessInfo() = info; }
