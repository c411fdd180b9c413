#pragma once
// The game and the replay playback (modes 4 and 11): the start values of a
// game and the speed line of a playback. The handlers themselves are members
// of CMainFrame (game_mode.cpp).
#include <string>

#include "engine/base/types.h"
#include "flow/replay/replay_recorder.h"

class CMainFrame;

// The practice choice in m_selection: stage index in the low, sub-option in
// the high 16 bits.
inline i32 SelectionStage(u32 selection) { return static_cast<i16>(selection & 0xFFFFu); }
inline i32 SelectionSubOption(u32 selection) { return static_cast<i16>(selection >> 16); }

// Fills the start values (sequence, level, bonus count and level, lives and
// continues) of a normal game or of the practice run the selection names.
// False, with the header untouched, for a selection no menu offers.
bool FillGameStartValues(ReplayHeader& header, bool practice, u32 selection);

// Takes the playback clock and sync time into the speed marks of theWorld
// and gives the line "TM:..... TS:..... TA:... ".
std::string StepSpeedLine(u32 clock, u32 sync);

// Whether this logic frame is shown at the frame's play speed (every frame at
// speed 0 or below, every speed-th otherwise); a shown frame first waits for
// its frame (four waits at speed 0), counting the ticks.
bool WaitForShownFrame(CMainFrame& frame);

// The game-state words every play starts from (lasers, counts, level,
// progress, the sight, the clock and the speed marks); `m_replaying` is the
// caller's.
void ZeroPlayWords(i16 level);
