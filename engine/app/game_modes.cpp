#include "engine/app/main_frame.h"

// The game's modes join the table here as they are written; a number left
// empty ends the program through the fatal mode.
void CMainFrame::InstallGameModes() {
    const ModeHandlers game = {
        [](CMainFrame& frame) { return frame.EnterGame(); },
        [](CMainFrame& frame) { return frame.StepGame(); },
        [](CMainFrame& frame) { frame.LeaveGame(); },
    };
    SetModeHandlers(kModeGame, game);
    SetModeHandlers(kModeReplay, game);
}
