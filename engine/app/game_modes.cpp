/*
 * Fills the frame's mode table with small lambdas that forward to the frame's own Enter, Step and
 * Leave methods. The frame's constructor runs this, so the table is ready before the mode driver
 * can be posted. SetModeHandlers replaces an entry whole, so a later call for the same mode number
 * wins; the tests put their own modes in place that way.
 */
#include "engine/app/main_frame.h"

// The game's modes join the table here as they are written; a number left
// empty ends the program through the fatal mode.
void CMainFrame::InstallGameModes() {
    // The lambdas capture nothing and work on the frame they are handed, so one set can be stored
    // under several mode numbers. SetModeHandlers takes its argument by value, so each entry holds
    // its own copy of this one.
    const ModeHandlers game = {
        [](CMainFrame& frame) { return frame.EnterGame(); },
        [](CMainFrame& frame) { return frame.StepGame(); },
        [](CMainFrame& frame) { frame.LeaveGame(); },
    };
    SetModeHandlers(kModeGame, game);
    // Playback shares the game's handlers; code that must tell the two apart has to look at
    // m_mode, since the handlers receive only the frame.
    SetModeHandlers(kModeReplay, game);

    SetModeHandlers(kModeBoot, {[](CMainFrame& f) { return f.EnterBoot(); },
                                [](CMainFrame& f) { return f.StepBoot(); },
                                [](CMainFrame& f) { f.LeaveBoot(); }});
    SetModeHandlers(kModeOpening, {[](CMainFrame& f) { return f.EnterOpening(); },
                                   [](CMainFrame& f) { return f.StepOpening(); },
                                   [](CMainFrame& f) { f.LeaveOpening(); }});
    SetModeHandlers(kModeTitle, {[](CMainFrame& f) { return f.EnterTitle(); },
                                 [](CMainFrame& f) { return f.StepTitle(); },
                                 [](CMainFrame& f) { f.LeaveTitle(); }});
    SetModeHandlers(kModeRecords, {[](CMainFrame& f) { return f.EnterRecords(); },
                                   [](CMainFrame& f) { return f.StepRecords(); },
                                   [](CMainFrame& f) { f.LeaveRecords(); }});
    SetModeHandlers(kModeOptions, {[](CMainFrame& f) { return f.EnterOptions(); },
                                   [](CMainFrame& f) { return f.StepOptions(); },
                                   [](CMainFrame& f) { f.LeaveOptions(); }});
    SetModeHandlers(kModePracticeSelect, {[](CMainFrame& f) { return f.EnterPracticeSelect(); },
                                          [](CMainFrame& f) { return f.StepPracticeSelect(); },
                                          [](CMainFrame& f) { f.LeavePracticeSelect(); }});
    SetModeHandlers(kModePlayerSelect, {[](CMainFrame& f) { return f.EnterPlayerSelect(); },
                                        [](CMainFrame& f) { return f.StepPlayerSelect(); },
                                        [](CMainFrame& f) { f.LeavePlayerSelect(); }});

    // The three endings likewise share one set, and only m_mode says which of them is running.
    const ModeHandlers ending = {[](CMainFrame& f) { return f.EnterEnding(); },
                                 [](CMainFrame& f) { return f.StepEnding(); },
                                 [](CMainFrame& f) { f.LeaveEnding(); }};
    SetModeHandlers(kModeEnding, ending);
    SetModeHandlers(kModeFinalEnding, ending);
    SetModeHandlers(kModeExtraEnding, ending);
    // Setting an entry runs nothing: the handlers are called later by the mode driver, so the
    // order of these calls does not matter as long as the mode numbers differ.
    SetModeHandlers(kModeDemo, {[](CMainFrame& f) { return f.EnterDemo(); },
                                [](CMainFrame& f) { return f.StepDemo(); },
                                [](CMainFrame& f) { f.LeaveDemo(); }});
    SetModeHandlers(kModeTrial, {[](CMainFrame& f) { return f.EnterTrial(); },
                                 [](CMainFrame& f) { return f.StepTrial(); },
                                 [](CMainFrame& f) { f.LeaveTrial(); }});
}
