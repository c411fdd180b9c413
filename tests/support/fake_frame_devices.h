/*
 * Answers the CFrameDevices interface without touching hardware. Each override turns its name and
 * arguments into one line of text for Call, which logs it and decides whether it fails. Open and
 * Release also keep m_open, the set of devices now open, from which released is filled in
 * shut-down order. A test sets the public fields first, runs the frame code, then reads the log
 * and the saved state.
 */
#pragma once
// Frame devices for tests: every call is logged, the one named in failing
// fails, and a shut-down releases only the devices that were opened.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/app/app_flags.h"
#include "engine/app/frame_devices.h"
#include "engine/base/error_box.h"

// failing: a call name (its first word), e.g. "InitScreen". Device opens that
// fail show their own message, as the real devices do.
class FakeDevices : public CFrameDevices {
public:
    std::vector<std::string> log;
    std::vector<std::string> released;
    // A bare name fails that call whatever its arguments; a full line such as "SelectMusicPort 1"
    // fails only that port. Empty fails nothing.
    std::string failing;
    std::string environment;
    u32 storedOptions = kDefaultOptions;
    u32 storedSettings = kDefaultSettings;
    u32 portCount = 2;
    bool saved = false;
    // Holds the last header saved, and means something only once saved is true.
    RecordFileHeader savedHeader;
    u16 cdList[kCdTrackListSize] = {};

    bool BuildMathTables() override { return Call("BuildMathTables"); }
    void LoadEnvironment(char (&text)[kEnvironmentBytes]) override {
        Call("LoadEnvironment");
        std::memset(text, 0, sizeof text);
        // The copy stops one byte short of the array, so the text keeps a closing zero even when
        // environment is too long and gets cut.
        std::strncpy(text, environment.c_str(), sizeof text - 1);
    }
    bool LoadRom() override { return Open("LoadRom", "rom", false); }
    void LoadRecords(RecordFileHeader& header, bool stateFile) override {
        Call(stateFile ? "LoadRecords state" : "LoadRecords net");
        // The defaults fill the whole header first; the stored options and settings reach the
        // caller only when a state file is asked for.
        CRecordTable::MakeDefaultHeader(header);
        if (stateFile) {
            header.options = storedOptions;
            header.settings = storedSettings;
        }
    }
    void SaveRecords(const RecordFileHeader& header) override {
        Call("SaveRecords");
        saved = true;
        savedHeader = header;
    }
    void EnableCache(bool on) override { Call("EnableCache " + std::to_string(on)); }
    bool InitTimer(u32 periodMs) override { return Open("InitTimer " + std::to_string(periodMs), "timer", true); }
    bool CreateInput() override { return Open("CreateInput", "input", true); }
    bool InitMouse(const void*, i32 b1, i32 b2) override {
        // Own returns false, so the result is that of Call and the message appears only on
        // failure. The mouse, keyboard and joystick do not enter m_open; ShutdownInput releases
        // the one "input" opened by CreateInput.
        return Call("InitMouse " + std::to_string(b1) + " " + std::to_string(b2)) || Own();
    }
    bool InitKeyboard(const void*) override { return Call("InitKeyboard") || Own(); }
    bool InitJoystick(const void*) override { return Call("InitJoystick") || Own(); }
    void SetJoystickButtons(i32 b1, i32 b2, i32 b3) override {
        Call("SetJoystickButtons " + std::to_string(b1) + " " + std::to_string(b2) + " " + std::to_string(b3));
    }
    void PollInput() override { Call("PollInput"); }
    bool InitSound(const void*) override { return Open("InitSound", "sound", false); }
    void SetSoundSwitches(bool stereo, bool enabled) override {
        Call("SetSoundSwitches " + std::to_string(stereo) + " " + std::to_string(enabled));
    }
    void ResetJingle() override { Call("ResetJingle"); }
    bool InitMusic(const void*) override { return Open("InitMusic", "music", false); }
    u32 MusicPortCount() override {
        Call("MusicPortCount");
        return portCount;
    }
    bool SelectMusicPort(u32 port) override { return Call("SelectMusicPort " + std::to_string(port)); }
    void SetMusicEnabled(bool on) override { Call("SetMusicEnabled " + std::to_string(on)); }
    void SetCdTrackList(const u16 (&list)[kCdTrackListSize]) override {
        Call("SetCdTrackList");
        std::copy(std::begin(list), std::end(list), cdList);
    }
    void OnCdNotify(u32 token) override { Call("OnCdNotify " + std::to_string(token)); }
    bool InitScreen(const void*, bool fullScreen) override {
        return Open("InitScreen " + std::to_string(fullScreen), "screen", true);
    }
    void SetPageFlip(bool on) override { Call("SetPageFlip " + std::to_string(on)); }
    void SetRemap(bool on) override { Call("SetRemap " + std::to_string(on)); }
    bool RestoreSurfaces() override { return Call("RestoreSurfaces"); }
    void Present(i32, i32) override { Call("Present"); }
    void ShowCursor(bool visible) override { Call("ShowCursor " + std::to_string(visible)); }
    void ShutdownTimer() override { Release("ShutdownTimer", "timer"); }
    void ShutdownMusic() override { Release("ShutdownMusic", "music"); }
    void ShutdownScreen() override { Release("ShutdownScreen", "screen"); }
    void ShutdownSound() override { Release("ShutdownSound", "sound"); }
    void ShutdownInput() override { Release("ShutdownInput", "input"); }
    void FreeCache() override { Call("FreeCache"); }
    void FreeRom() override { Release("FreeRom", "rom"); }

    // Needs the whole line with its arguments, where a bool is written as 0 or 1: "InitScreen 1"
    // for full screen.
    bool Logged(const std::string& call) const { return std::find(log.begin(), log.end(), call) != log.end(); }
    // Matches the start of a line, so "InitScreen" finds the call in either screen mode.
    bool LoggedPrefix(const std::string& prefix) const {
        return std::any_of(log.begin(), log.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    }

private:
    // The line is logged before the verdict, so failed calls appear in the log too. Overrides that
    // return nothing drop the result, so naming one of them in failing changes nothing.
    bool Call(const std::string& call) {
        log.push_back(call);
        // For "InitMouse 1 2" the first space is at 9, which leaves "InitMouse" to compare. A call
        // without a space is compared whole.
        return call != failing && call.substr(0, call.find(' ')) != failing;
    }
    // A failing device shows its own message, as the real ones do.
    bool Own() {
        // Takes the name from the last log entry, so it must run straight after the Call that
        // failed.
        ReportError(("device failed: " + log.back()).c_str());
        return false;
    }
    // With ownMessage false the failure is silent here, as for the rom, sound and music, and the
    // message is left to the caller.
    bool Open(const std::string& call, const std::string& device, bool ownMessage) {
        if (!Call(call)) return ownMessage ? Own() : false;
        m_open.insert(device);
        return true;
    }
    void Release(const std::string& call, const std::string& device) {
        Call(call);
        // A shut-down is logged each time, but a device is added to released only if it was open,
        // so a second shut-down adds nothing.
        if (m_open.erase(device) != 0) released.push_back(device);
    }
    std::set<std::string> m_open;
};

