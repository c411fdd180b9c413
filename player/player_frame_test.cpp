// The player side inside whole world frames: the same input gives the same world, frame by frame.
#include <gtest/gtest.h>

#include <vector>

#include "player/player_shots.h"
#include "player/player_units.h"
#include "tests/support/player_fixture.h"
#include "world/objects/object_handles.h"
#include "world/objects/world_digest.h"
#include "world/world_frame.h"

namespace {

using PlayerFrameTest = PlayerTest;

// 400 frames of every character's ship with its guns, button 1 held in bursts and the cursor
// wandering; the digest after each frame.
std::vector<u64> PlayFrames(u32 character, int gun) {
    theWorld.m_options.SetField(kOptCharacter, character);
    CPlayerUnit* ship = theWorld.m_playerList.Add(MakeSpawnRecord(100, 240, kShip, 1u));
    std::vector<u64> digests;
    for (int frame = 1; frame <= 400; ++frame) {
        PadState pad;
        pad.button1 = (frame / 40) % 2 == 0 ? 1 : 0;
        pad.cursorX = 100 + (frame * 7) % 300;
        pad.cursorY = 60 + (frame * 13) % 360;
        theWorld.m_pad = pad;
        theWorld.m_frameCount += 1;
        if (frame == 150 && gun != 1) {
            ShipWork w(*ship);
            if (CGameObject* old = ResolveObject(static_cast<u32>(w.m_gun))) old->m_life = 0;
            CPlayerUnit* next = theWorld.m_playerList.Add(
                MakeSpawnRecord(0, 0, 0x01000000u + static_cast<u32>(gun), ship->Handle()));
            w.m_gun = static_cast<i32>(next->Handle());
            w.m_powerClock = -240;
        }
        UpdateWorld();
        digests.push_back(WorldDigest());
    }
    return digests;
}

TEST_F(PlayerFrameTest, TheSameInputGivesTheSameWorld) {
    for (u32 character = 0; character < 4; ++character) {
        for (int gun = 1; gun <= 3; ++gun) {
            SetUp();
            const std::vector<u64> first = PlayFrames(character, gun);
            EXPECT_GT(theWorld.m_playerShotList.Count(), 0);
            SetUp();
            const std::vector<u64> second = PlayFrames(character, gun);
            EXPECT_EQ(first, second) << "character " << character << " gun " << gun;
        }
    }
}

}  // namespace
