#pragma once
// The game on the sample set in process, for the tests and the benchmarks:
// the game mode rig with the set's archive and files, and a scripted player.
#include <memory>
#include <vector>

#include "tests/support/game_mode_fixture.h"
#include "world/objects/type_id.h"

namespace sample_data {

// The game mode rig with the set's archive entries, and every file of the
// set in the rig's folder (the set is made on the first call).
std::unique_ptr<fixtures::GameModeRig> MakeSampleRig();

// The scripted player for a run of up to `frames` frame waits. It reads the
// world after each frame and puts its moves into the host's input, so the
// game sees them only through the frame's input record: fire held and
// pressed anew every 30 frames (which also moves a tally on); the ship
// steered level with the largest enemy on the screen (of equal ones the
// nearest), out of the lanes of large bodies and onto items (the barrier
// first), each frame the move that keeps bullets and bodies farthest over
// the next 14 frames; lock-on volleys on large enemies while the ship may
// stand still, the sight led onto the target and let go early when
// something comes near. Nothing is done while the name entry is open.
// A boss whose later attacks are worth waiting for: while it is on the field
// with fewer than `life` hit points and some of `kinds` have not yet been
// in the enemy list, the player neither fires nor starts a volley, only
// dodges; once all of them have shown, it goes on as before.
struct Patience {
    TypeId boss;
    i32 life;
    std::vector<TypeId> kinds;
};

void ScriptPilot(fixtures::GameModeRig& rig, int frames, std::vector<Patience> patience = {});

// Where the end banner opens the name entry, the player goes on through it:
// the cursor pushed to the far corner of the letter table, where the end
// cell is, and button 1 pressed every other frame.
void FollowNameEntry(fixtures::GameModeRig& rig);

}  // namespace sample_data
