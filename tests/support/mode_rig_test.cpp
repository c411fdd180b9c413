/*
 * Gives each test its own rig and routes the global call trace into the fixture's vector, which
 * the query methods then search.
 */
#include "tests/support/mode_rig_test.h"

#include <algorithm>

#include "world/objects/call_trace.h"

namespace fixtures {

void ModeRigTest::TearDown() {
    theCallTrace = nullptr;
    rig.reset();
}

void ModeRigTest::MakeRig(const std::map<u16, std::vector<u8>>& entries) {
    theCallTrace = nullptr;
    // The old rig must be gone before the new one is built, since its destructor resets the world
    // and removes the host.
    rig.reset();
    rig = std::make_unique<GameModeRig>(entries);
}

void ModeRigTest::Trace() {
    trace.clear();
    theCallTrace = &trace;
}

int ModeRigTest::Count(const std::string& call) const {
    return static_cast<int>(std::count(trace.begin(), trace.end(), call));
}

std::vector<std::string> ModeRigTest::CallsStartingWith(
    std::initializer_list<const char*> prefixes) const {
    std::vector<std::string> calls;
    for (const std::string& s : trace)
        for (const char* prefix : prefixes)
            if (s.rfind(prefix, 0) == 0) {
                calls.push_back(s);
                // An entry matching two prefixes is listed once.
                break;
            }
    return calls;
}

void ModeRigTest::ScriptMovesAndShots(u64 until) {
    // At wait 6 the move is (3, -1): 6 % 7 - 3 and 6 % 3 - 1.
    for (u64 f = 1; f < until; f += 5)
        rig->MouseAt(f, static_cast<i32>(f % 7) - 3, static_cast<i32>(f % 3) - 1);
    for (u64 f = 2; f < until; f += 9) rig->TapButton(f, 0);
}

CGameWorld& ModeRigTest::W() { return theWorld; }

}  // namespace fixtures
