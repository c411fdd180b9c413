#pragma once
// An X server of a test's own (Xvfb), for the length of one test; the tests
// that need a display skip when Xvfb is not installed.
#include <sys/types.h>

#include <string>

class VirtualDisplay {
  public:
    VirtualDisplay() = default;
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay() { Stop(); }

    static bool Installed();
    // Starts the server with one screen of the given size and depth and waits
    // until it tells its display number.
    bool Start(const char* screen = "640x480x24");
    void Stop();
    // The display name, such as ":3".
    const std::string& Name() const { return m_display; }
    // Points SDL at this display, its video through X11 and its sound to the
    // dummy driver, for the rest of the process.
    void UseForSdl() const;

  private:
    pid_t m_pid = -1;
    std::string m_display;
};
