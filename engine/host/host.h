#pragma once
// The one interface through which the game reaches the operating system:
// window and presenting, input devices, the audio stream, the clock, the
// periodic tick, events and message boxes. Two implementations exist: the
// SDL host for play and the headless host for tests, benchmarks and replay
// checks. No other folder includes SDL headers.
#include <functional>
#include <memory>
#include <string>

#include "engine/base/types.h"

namespace host {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

struct PaletteEntry {
    u8 red = 0;
    u8 green = 0;
    u8 blue = 0;
    u8 flags = 0;
};

// Presenting an 8-bit 640x480 frame through a 256-entry palette.
class Video {
public:
    virtual ~Video() = default;
    // Opens the window's picture (full screen: a desktop-size window with the
    // 640x480 picture scaled by whole numbers and centred).
    virtual bool Open(bool fullScreen) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Presenting in step with the display's refresh.
    virtual void SetVsync(bool on) = 0;
    // Shows a 640x480 frame (pitch bytes a row) through the palette.
    virtual void Present(const u8* pixels, int pitch, const PaletteEntry* palette) = 0;
    // A palette change reaches the picture at once: the last frame is shown
    // again through the new palette.
    virtual void SetPalette(const PaletteEntry* palette) = 0;
};

// Raw device states, sampled when asked.
class Input {
public:
    virtual ~Input() = default;
    // 256 bytes indexed by the game's scan codes, 0x80 while held. False when
    // the device is lost (the window has no focus).
    virtual bool ReadKeyboard(u8* state256) = 0;
    // Movement summed since the last read and buttons (0 left, 1 right,
    // 2 middle, 3 first extra). False when lost.
    virtual bool ReadMouse(i32* dx, i32* dy, u8* buttons4) = 0;
    virtual bool JoystickPresent() = 0;
    // Axes -32768..32767, 16 raw buttons. False when lost or absent.
    virtual bool ReadJoystick(i32* x, i32* y, u8* buttons16) = 0;
};

// Something the audio device pulls interleaved stereo 16-bit frames from.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    virtual void Mix(i16* stereo, int frames) = 0;
};

class Audio {
public:
    virtual ~Audio() = default;
    // Opens the device at 44100 Hz stereo 16-bit and starts pulling.
    virtual bool Open(AudioSource* source) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual int SampleRate() const = 0;
};

// Handlers the event pump calls on the main thread.
class EventHandler {
public:
    virtual ~EventHandler() = default;
    virtual void OnClose() = 0;
    virtual void OnActivate(bool active) = 0;
    // The natural end of a CD track that was started with this token.
    virtual void OnCdTrackEnd(u32 token) = 0;
};

class Host {
public:
    virtual ~Host() = default;
    virtual const char* Name() const = 0;

    // Shows the program's one window (640x480 client area, not resizable)
    // with this title. False when no window can be made.
    virtual bool OpenWindow(const std::string& title) = 0;

    virtual Video& GetVideo() = 0;
    virtual Input& GetInput() = 0;
    virtual Audio& GetAudio() = 0;

    // Microseconds since some start point (free-running).
    virtual u64 NowMicros() = 0;
    // Sleeps at least micros. The SDL host ends a sleep shorter than the
    // tick's period at the first tick due at or after that time: a frame
    // wait that cannot sleep through to its tick sleeps 1 ms at a time, and
    // nothing it looks at changes between two ticks.
    virtual void SleepMicros(u64 micros) = 0;
    // One step of a busy wait for the next tick: gives the processor away
    // until the next tick came, or briefly when no tick runs (the headless
    // host moves its clock on to the next tick).
    virtual void Spin() = 0;
    // The shortest tick period the timer can give, in milliseconds; 0 when
    // the host has no timer at all.
    virtual u32 MinTickPeriod() const = 0;
    // Calls tick every periodMs milliseconds on a thread of its own, waiting
    // on absolute deadlines so ticks do not drift. StopTick joins that
    // thread: no tick runs after it returns. StopTick is true when no tick
    // runs any more.
    virtual bool StartTick(u32 periodMs, std::function<void()> tick) = 0;
    virtual bool StopTick() = 0;
    // Ticks run since the tick first started (counted on across StopTick and
    // StartTick).
    virtual u64 TickCount() = 0;
    // Sleeps until tick number count has run (returns at once when it has);
    // false at once when no tick runs. A wait that knows how many ticks it
    // needs wakes once instead of at every tick.
    virtual bool SleepUntilTick(u64 count) = 0;

    // Delivers pending window events to the handler (main thread). The SDL
    // host looks at the window system at most every few milliseconds.
    virtual void PumpEvents(EventHandler& handler) = 0;
    // Queues the end of a CD track; safe from any thread.
    virtual void PostCdTrackEnd(u32 token) = 0;
    // A modal message box with an exclamation icon. The text does not go to
    // standard error here; ReportError writes it there.
    virtual void ShowMessage(const std::string& text) = 0;
    // Hidden: the mouse is read as relative movement and kept in the window.
    virtual void ShowCursor(bool visible) = 0;
    // Puts the pointer at (x, y) of the window; nothing while the mouse is
    // read as relative movement.
    virtual void PutCursorBack(int x, int y) = 0;
};

// The host in use. Until one is installed a headless host is made.
Host& GetHost();
// Installs a host (null: back to a fresh headless host on next use). The
// previous host is destroyed here; the holder itself lives until the process
// ends, so GetHost stays safe from destructors of static objects.
void SetHost(std::unique_ptr<Host> host);
// Makes the host the program runs on: the SDL host, or the headless host when
// the environment variable KOLVAREN_HOST is "headless". Null when the SDL host
// cannot start (the reason went to standard error).
std::unique_ptr<Host> MakeDefaultHost();

// SIGINT and SIGTERM become a close request that the host's event pump
// delivers as EventHandler::OnClose. Only the program installs this.
void InstallCloseSignals();
// True once for every close signal that arrived since the last call.
bool TakeCloseSignal();

// The real path of the running executable (argv0 when it cannot be found).
std::string ExecutablePath(const char* argv0);
// The current folder, absolute.
std::string CurrentFolder();
// A decimal count from the environment variable name; 0 when unset or not a
// number.
u64 EnvironmentCount(const char* name);

}  // namespace host
