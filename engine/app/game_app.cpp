/*
 * Creates the frame, starts it up and alternates between its posted messages and the host's events
 * until the frame is destroyed.
 */
#include "engine/app/game_app.h"

#include "engine/host/host.h"

CGameApp theApp;

namespace {
constexpr u64 kIdleSleepMicros = 10000;
}

bool CGameApp::InitInstance() {
    m_mainFrame = std::make_unique<CMainFrame>(m_devices);
    m_mainFrame->SetFrameLimit(m_frameLimit);
    m_mainFrame->m_onFrameWaited = m_onFrameWaited;
    m_mainFrame->m_onLogicFrame = m_onLogicFrame;
    if (!m_mainFrame->CreateMainWindow(m_title)) return false;
    return m_mainFrame->StartUp() != 0;
}

int CGameApp::Run() {
    if (!InitInstance()) {
        if (m_mainFrame) m_mainFrame->DestroyWindow();
        return 1;
    }
    RunMessages(*m_mainFrame);
    return 0;
}

void CGameApp::RunMessages(CMainFrame& frame) {
    host::Host& host = host::GetHost();
    while (!frame.IsDestroyed()) {
        // Posted messages run first, and the destroyed check comes round again after each one, so
        // the 10 ms sleep is reached only with an empty queue.
        if (frame.DispatchPosted()) continue;
        host.PumpEvents(frame);
        if (!frame.IsDestroyed()) host.SleepMicros(kIdleSleepMicros);
    }
}
