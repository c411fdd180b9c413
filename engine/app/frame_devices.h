#pragma once
// What the frame's start-up, frame wait and shut-down ask of the devices and
// the data parts, in one place. The program uses WorldDevices(), which works
// on the members of theWorld and the globals of the data parts; tests hand
// the frame their own that logs the calls.
#include <string>

#include "engine/base/types.h"
#include "flow/records/record_table.h"

inline constexpr int kEnvironmentBytes = 512;
inline constexpr int kCdTrackListSize = 17;

class CFrameDevices {
public:
    virtual ~CFrameDevices() = default;

    virtual bool BuildMathTables() = 0;
    // Fills the settings text (upper-cased, terminated) and sets the search
    // folders of the data files.
    virtual void LoadEnvironment(char (&environment)[kEnvironmentBytes]) = 0;
    virtual bool LoadRom() = 0;
    virtual void LoadRecords(RecordFileHeader& header, bool stateFile) = 0;
    virtual void SaveRecords(const RecordFileHeader& header) = 0;
    virtual void EnableCache(bool on) = 0;

    virtual bool InitTimer(u32 periodMs) = 0;

    // window: the frame that owns the devices.
    virtual bool CreateInput() = 0;
    virtual bool InitMouse(const void* window, i32 button1, i32 button2) = 0;
    virtual bool InitKeyboard(const void* window) = 0;
    virtual bool InitJoystick(const void* window) = 0;
    virtual void SetJoystickButtons(i32 button1, i32 button2, i32 button3) = 0;
    // One poll into the frame's input record, without anchor or replay.
    virtual void PollInput() = 0;

    virtual bool InitSound(const void* window) = 0;
    virtual void SetSoundSwitches(bool stereo, bool enabled) = 0;
    virtual void ResetJingle() = 0;

    virtual bool InitMusic(const void* window) = 0;
    virtual u32 MusicPortCount() = 0;
    virtual bool SelectMusicPort(u32 port) = 0;
    virtual void SetMusicEnabled(bool on) = 0;
    virtual void SetCdTrackList(const u16 (&list)[kCdTrackListSize]) = 0;
    // A CD track came to its natural end.
    virtual void OnCdNotify(u32 token) = 0;

    virtual bool InitScreen(const void* window, bool fullScreen) = 0;
    virtual void SetPageFlip(bool on) = 0;
    virtual void SetRemap(bool on) = 0;
    virtual bool RestoreSurfaces() = 0;
    virtual void Present(i32 x, i32 y) = 0;
    virtual void ShowCursor(bool visible) = 0;

    virtual void ShutdownTimer() = 0;
    virtual void ShutdownMusic() = 0;
    virtual void ShutdownScreen() = 0;
    virtual void ShutdownSound() = 0;
    virtual void ShutdownInput() = 0;
    virtual void FreeCache() = 0;
    virtual void FreeRom() = 0;
};

// What the program's own devices need to know about the process.
struct ProcessInfo {
    std::string programPath;    // real path of the executable
    std::string argument;       // first command-line argument, empty when none
    std::string currentFolder;  // absolute
};

// The devices of theWorld. SetProcessInfo before the start-up reads the
// settings.
CFrameDevices& WorldDevices();
void SetProcessInfo(const ProcessInfo& info);
