#pragma once
// A test suite's base on the game-mode rig (game_mode_fixture.h).
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/game_world.h"
#include "tests/support/game_mode_fixture.h"

namespace fixtures {

// The base of a suite of whole-mode tests: a fresh rig for every test
// (MakeRig for another archive, dropping the old one first) and the call
// trace, off again when the test ends.
class ModeRigTest : public ::testing::Test {
  protected:
    void SetUp() override { MakeRig(); }
    void TearDown() override;
    void MakeRig(const std::map<u16, std::vector<u8>>& entries = {});
    // Starts a new trace of the calls into `trace`.
    void Trace();
    int Count(const std::string& call) const;
    // The trace entries that begin with one of the prefixes, in order.
    std::vector<std::string> CallsStartingWith(std::initializer_list<const char*> prefixes) const;
    // Input that plays like a player: a mouse move every 5 waits and a tap
    // of button 1 every 9, from waits 1 and 2 until `until`.
    void ScriptMovesAndShots(u64 until);
    static CGameWorld& W();

    std::unique_ptr<GameModeRig> rig;
    std::vector<std::string> trace;
};

}  // namespace fixtures
