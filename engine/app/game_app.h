#pragma once
// The application: makes the frame, runs its start-up and then the frame's
// posted messages (the mode driver, then the close) until the window is gone.
#include <functional>
#include <memory>
#include <string>

#include "engine/app/main_frame.h"

class CGameApp {
public:
    // Creates the frame and its window and runs the start-up; false when
    // either fails.
    bool InitInstance();
    // InitInstance, then the message loop. The exit status: 0 after a normal
    // end, 1 when the start-up failed (after the normal shut-down).
    int Run();
    // The message loop: the frame's posted messages (the mode driver, then
    // the close) and the host's events, until the window is gone.
    static void RunMessages(CMainFrame& frame);

    std::unique_ptr<CMainFrame> m_mainFrame;
    std::string m_title;                  // the executable's name without extension
    CFrameDevices* m_devices = nullptr;   // null: the program's own
    u64 m_frameLimit = 0;                 // see CMainFrame::SetFrameLimit
    // Handed to the frame (see CMainFrame::m_onFrameWaited, m_onLogicFrame).
    std::function<void(u64 wait)> m_onFrameWaited;
    std::function<void()> m_onLogicFrame;
};

extern CGameApp theApp;
