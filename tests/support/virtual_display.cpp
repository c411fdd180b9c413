/*
 * Runs Xvfb as a child process and learns its display number through a pipe. Start must succeed
 * before Name or UseForSdl gives a usable display; Stop can be called at any time, even twice.
 */
#include "tests/support/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace {
constexpr const char* kXvfb = "/usr/bin/Xvfb";
}  // namespace

bool VirtualDisplay::Installed() { return access(kXvfb, X_OK) == 0; }

bool VirtualDisplay::Start(const char* screen) {
    Stop();
    int fds[2];
    if (pipe(fds) != 0) return false;
    m_pid = fork();
    if (m_pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (m_pid == 0) {
        close(fds[0]);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        // The pipe's write end stays open across execl under the same number.
        const std::string fd = std::to_string(fds[1]);
        execl(kXvfb, "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's copy closed, a server that exits early ends the read at once instead of
    // leaving poll to time out.
    close(fds[1]);
    // The server writes its display number and a line feed once it is ready.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The five seconds apply to each character, not to the whole wait.
    while (poll(&p, 1, 5000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        Stop();
        return false;
    }
    m_display = ":" + number;
    return true;
}

void VirtualDisplay::Stop() {
    // The check matters: kill with -1 would signal every process it may reach.
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
    m_display.clear();
}

void VirtualDisplay::UseForSdl() const {
    setenv("DISPLAY", m_display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}
