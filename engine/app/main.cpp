#include <filesystem>
#include <string>

#include "engine/app/game_app.h"
#include "engine/base/error_box.h"
#include "engine/host/host.h"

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
    const int status = theApp.Run();

    // Everything that talks to the host goes before the host does; what the
    // world's members release at exit then meets a plain headless host.
    SetErrorSink(nullptr);
    theApp.m_mainFrame.reset();
    host::SetHost(nullptr);
    return status;
}
