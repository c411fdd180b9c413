#pragma once
// The game on the sample set in process, for the tests and the benchmarks:
// the game mode rig with the set's archive and files, and a scripted player.
#include <memory>

#include "tests/support/game_mode_fixture.h"

namespace sample_data {

// The game mode rig with the set's archive entries, and every file of the
// set in the rig's folder (the set is made on the first call).
std::unique_ptr<fixtures::GameModeRig> MakeSampleRig();

// The scripted player for a run of up to `frames` frame waits: fire held
// from the start and pressed anew every 30 frames (which also moves a tally
// on), a lock-on volley every 150 frames (the button held 90 frames, then
// let go) and a path that sways up and down and back and forth.
void ScriptPilot(fixtures::GameModeRig& rig, int frames);

// Where the end banner opens the name entry, the player goes on through it:
// the cursor pushed to the far corner of the letter table, where the end
// cell is, and button 1 pressed every other frame.
void FollowNameEntry(fixtures::GameModeRig& rig);

}  // namespace sample_data
