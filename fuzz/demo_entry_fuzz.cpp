// Built-in demonstrations run as the demonstration mode runs them: the first
// byte picks the character whose entry (90 + character) holds the rest of
// the input; the mode is entered, stepped until its sequence runs out or a
// few dozen frames have passed, and left, on the headless host. A refused
// entry must end the mode at once with the world as it was; any run must
// leave the options as they were (the character stepped after its end) and
// write nothing to the player's files.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/app/game_world.h"
#include "fuzz/replay_fuzz.h"
#include "tests/support/game_mode_fixture.h"
#include "tests/support/script_writer.h"
#include "world/effects/effect_family41.h"
#include "world/objects/world_digest.h"

namespace {

// Every stage script of the archive ends this soon, so that a sequence runs
// out well within the frames one input may take.
constexpr u16 kScriptFrames = 3;
constexpr int kFrameCap = 40;

// The parts of the world a refused entry must not touch.
struct Untouched {
    u64 digest = 0;
    u32 options = 0;
    u32 settings = 0;
    ReplayHeader header{};
    u32 position = 0;
    u8 sightVisible = 0;

    static Untouched Now() {
        const CGameWorld& w = theWorld;
        Untouched u;
        u.digest = WorldDigest();
        u.options = w.m_options.m_bits;
        u.settings = w.m_settings.m_bits;
        w.m_replay.GetHeader(u.header);
        u.position = w.m_replay.m_position;
        u.sightVisible = w.m_sightVisible;
        return u;
    }
    bool operator==(const Untouched& o) const {
        return digest == o.digest && options == o.options && settings == o.settings &&
               std::memcmp(&header, &o.header, sizeof header) == 0 && position == o.position &&
               sightVisible == o.sightVisible;
    }
};

std::vector<u8> Input(u8 character, const fixtures::ReplayFileSpec& spec) {
    std::vector<u8> input = {character};
    const std::vector<u8> entry = fixtures::MakeDemoEntry(spec);
    input.insert(input.end(), entry.begin(), entry.end());
    return input;
}

// The next demonstration's character after one kept.
u32 NextCharacter(u32 character) { return character == 0 ? 1 : character == 1 ? 2 : 0; }

}  // namespace

std::vector<FuzzSeed> FuzzSeeds() {
    fixtures::ReplayFileSpec second = ReplaySeedSpec(2, 120);
    second.header.character = 1;
    second.header.continues = 0;
    second.header.captureShield = 1;
    fixtures::ReplayFileSpec practice = ReplaySeedSpec(3, 30);
    practice.header.character = 3;
    practice.header.practice = 1;
    practice.header.keyControl = 1;
    practice.header.lives = -1;
    practice.header.bonusLevel = 12;
    fixtures::ReplayFileSpec refused = ReplaySeedSpec(4, 40);
    refused.header.lives = -2;
    return {{"first", Input(0, ReplaySeedSpec(1, 64))},
            {"second", Input(1, second)},
            {"practice", Input(3, practice)},
            {"refused", Input(2, refused)}};
}

std::size_t FuzzMaxInputLength() { return 4096; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const u32 character = input.Byte() & 3u;
    std::map<u16, std::vector<u8>> entries;
    for (const auto& [id, bytes] : fixtures::GameModeRig::DefaultEntries())
        if (id >= 45) entries[id] = scriptfile::ScriptWriter().End(kScriptFrames).Bytes();
    // Held in a buffer of its exact length for the recorder's own reading;
    // the archive's copy is its last entry.
    const std::vector<u8> entry(input.Rest(), input.Rest() + input.RestSize());
    entries[static_cast<u16>(kDemoEntry + character)] = entry;
    fixtures::GameModeRig rig(entries);
    CGameWorld& w = theWorld;

    // A world the demonstration would change in every part.
    CBitFlags player;
    player.Assign(kDefaultOptions | kOptPractice | kOptCaptureShield | (3u << 16));
    player.SetField(kOptCharacter, character);
    w.m_options.Assign(player.m_bits);
    w.m_effectList.Add(MakeSpawnRecord(10, 10, kEffectExplosion, 0));
    w.m_frameCount = 55;
    w.m_level = 3;
    w.m_sightVisible = 0;
    const std::vector<std::string> files = rig.Folder().List();
    const Untouched before = Untouched::Now();

    // The recorder's own reading tells an accepted entry from a refused one.
    const bool accepted = FuzzRecorder().ReadDemoImage(entry.data(), entry.size());
    const bool entered = rig.Enter(kModeDemo);
    if (accepted) {
        FUZZ_CHECK(entered);
        FUZZ_CHECK(w.m_demoRunning == 1);
        FUZZ_CHECK(w.m_replaying == 0);
        rig.Run(kFrameCap);
    } else {
        // Refused: the mode ends at once and nothing else changes.
        FUZZ_CHECK(!entered);
        FUZZ_CHECK(w.m_requests.m_bits == kReqDone);
        FUZZ_CHECK(!w.m_timer.Running());
        FUZZ_CHECK(Untouched::Now() == before);
        FUZZ_CHECK(w.m_effectList.Count() == 1);
    }
    const u32 lowest = w.m_requests.LowestSetBit();
    rig.Leave();

    FUZZ_CHECK(w.m_demoRunning == 0);
    FUZZ_CHECK(!w.m_timer.Running());
    CBitFlags expected = player;
    if (lowest == kReqBack || lowest == kReqDone)
        expected.SetField(kOptCharacter, NextCharacter(character));
    FUZZ_CHECK(w.m_options.m_bits == expected.m_bits);
    FUZZ_CHECK(rig.Folder().List() == files);
    return 0;
}
