#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "engine/app/game_app.h"
#include "engine/app/game_world.h"
#include "engine/base/error_box.h"
#include "engine/host/headless_host.h"
#include "engine/host/host.h"
#include "engine/host/input_script.h"
#include "world/objects/world_digest.h"

int main(int argc, char** argv) {
    host::InstallCloseSignals();
    std::unique_ptr<host::Host> made = host::MakeDefaultHost();
    if (!made) return 1;
    host::SetHost(std::move(made));
    SetErrorSink([](const std::string& text) { host::GetHost().ShowMessage(text); });

    ProcessInfo info;
    info.programPath = host::ExecutablePath(argc > 0 ? argv[0] : nullptr);
    info.argument = argc > 1 ? argv[1] : "";
    info.currentFolder = host::CurrentFolder();
    SetProcessInfo(info);

    theApp.m_title = std::filesystem::path(info.programPath).stem().string();
    theApp.m_frameLimit = host::EnvironmentCount("KOLVAREN_MAX_FRAMES");

    // Instrumentation for runs on the headless host: scripted input by frame
    // wait, and the world digest after every logic frame.
    host::InputScript inputScript;
    if (const char* path = std::getenv("KOLVAREN_INPUT")) {
        std::string error;
        if (!inputScript.Load(path, error)) {
            std::cerr << "KOLVAREN_INPUT: " << error << '\n';
            return 2;
        }
        if (auto* headless = dynamic_cast<host::HeadlessHost*>(&host::GetHost())) {
            theApp.m_onFrameWaited = [&inputScript, headless](u64 wait) {
                inputScript.Apply(wait, headless->m_input);
            };
        }
    }
    std::ofstream digests;
    u64 logicFrames = 0;
    if (const char* path = std::getenv("KOLVAREN_DIGEST")) {
        digests.open(path, std::ios::binary | std::ios::trunc);
        if (!digests) {
            std::cerr << "KOLVAREN_DIGEST: cannot write " << path << '\n';
            return 2;
        }
        theApp.m_onLogicFrame = [&digests, &logicFrames] {
            // The frame wait the frame came after tells one playback from
            // the next: frames of one run of a mode follow each other.
            const CMainFrame& frame = *theApp.m_mainFrame;
            char line[96];
            std::snprintf(line, sizeof line, "%" PRIu64 " %d %016" PRIx64 " %" PRIu64 "\n",
                          logicFrames++, static_cast<int>(frame.m_mode), WorldDigest(),
                          frame.FramesWaited() == 0 ? u64{0} : frame.FramesWaited() - 1);
            digests << line;
        };
    }

    // The host's clock when each frame wait returned, the mode and the frame
    // timer's count of late frames so far, for measuring late frames on the
    // SDL host.
    std::ofstream waitTimes;
    if (const char* path = std::getenv("KOLVAREN_WAIT_LOG")) {
        waitTimes.open(path, std::ios::binary | std::ios::trunc);
        if (!waitTimes) {
            std::cerr << "KOLVAREN_WAIT_LOG: cannot write " << path << '\n';
            return 2;
        }
        theApp.m_onFrameWaited = [&waitTimes, scripted = theApp.m_onFrameWaited](u64 wait) {
            if (scripted) scripted(wait);
            waitTimes << wait << ' ' << host::GetHost().NowMicros() << ' '
                      << static_cast<int>(theApp.m_mainFrame->m_mode) << ' '
                      << theWorld.m_timer.GetLateness().late << '\n';
        };
    }

    const int status = theApp.Run();
    if (digests.is_open()) digests.flush();
    if (waitTimes.is_open()) waitTimes.flush();
    // The frame timer's count of frames taken after their due time, for
    // timing runs on the SDL host.
    if (const char* path = std::getenv("KOLVAREN_FRAME_TIMES")) {
        const CFrameTimer::Lateness& l = theWorld.m_timer.GetLateness();
        std::ofstream times(path, std::ios::binary | std::ios::trunc);
        times << "frames " << l.frames << " late " << l.late << " missed " << l.missed
              << " worst_ms " << l.worstMs << '\n';
        if (!times.flush()) std::cerr << "KOLVAREN_FRAME_TIMES: cannot write " << path << '\n';
    }

    // Everything that talks to the host goes before the host does; what the
    // world's members release at exit then meets a plain headless host.
    SetErrorSink(nullptr);
    theApp.m_mainFrame.reset();
    host::SetHost(nullptr);
    return status;
}
