// The option pods' controllers: the packed aim, the set-up of every kind, the movement, aim and
// fire routines, and how they end.
#include "player/pod_controllers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/math_tables.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/tasks/task_list.h"
#include "player/player_shots.h"
#include "player/player_units.h"
#include "tests/support/pod_fixture.h"
#include "world/effects/effect_family41.h"
#include "world/objects/object_handles.h"
#include "world/objects/world_digest.h"

namespace {

u32 Packed(i32 x, i32 y) { return (static_cast<u32>(y) << 16) | (static_cast<u32>(x) & 0xFFFFu); }
std::string Hex(u32 v) {
    char b[16];
    std::snprintf(b, sizeof b, "%08x", v);
    return b;
}

CSystemTask* AddController(TypeId kind, u32 pod) {
    return theWorld.m_taskList.Add(MakeSpawnRecord(0, 0, kind, pod));
}

// The controller of a kind among the living ones.
CGameObject* ControllerOf(TypeId kind) {
    for (CGameObject* o = theWorld.m_taskList.Head(); o != nullptr; o = o->m_next) {
        if (o->m_typeId == kind && o->m_alive != 0) return o;
    }
    return nullptr;
}

TEST(PackAimTest, UnitVectorTimes256KeptToSixteenBitsAHalf) {
    ASSERT_TRUE(BuildMathTables());
    struct Row {
        i32 dx, dy;
        i32 x, y;
    };
    const Row rows[] = {
        {0, 0, 256, 0},  // no direction: straight right
        {1, 0, 256, 0},
        {0, 5, 0, 255},
        {-1, 0, -256, 0},
        {0, -1, 0, -256},
        {3, 4, 153, 204},
        {-3, -4, -154, -205},
        {300, 400, 150, 200},
        {-7, 24, -72, 244},
        // Long vectors: the inverse length bottoms out at 1 and the halves keep their low 16 bits
        // without a carry into the other half.
        {2000000, 0, -6072, 0},
        {-2000000, 0, 6072, 0},
        {0, -2000000, 0, 6072},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Hex(PackAim(r.dx, r.dy)), Hex(Packed(r.x, r.y))) << r.dx << ", " << r.dy;
    }
}

// ---- set-up ----

TEST_F(PodTest, EveryKindGetsItsRoutineAndStartWords) {
    struct Row {
        TypeId kind;
        i32 words[5];  // words 1 to 5
    };
    // The ship at (100, 240), the pod 200 pixels right of it: 4096 / InverseLength is 204.
    const i32 history = static_cast<i32>(Packed(300, 240));
    const Row rows[] = {
        {kPodTrail, {0, 0, 0, 0, 0}},
        {kPodCircle, {0, 0, 0, 0, 0}},
        {kPodKeepBearing, {9600, 7680, 6553, 0, 0}},
        {kPodTether, {100, 240, 300, 240, 204}},
        {kPodKeepDistance, {0, 0, 0, 0, 0}},
        {kPodBoomerang, {4800, 3840, -256, 0, 0}},
        {kPodShadow, {0, 0, 0, 0, 0}},
        {kPodCollapse, {204, 0, 0, 0, 0}},
        {kPodAimSweep, {0, 0, 0, 0, 0}},
        {kPodAimRight, {0, 0, 0, 0, 0}},
        {kPodAimAway, {0, 0, 0, 0, 0}},
        {kPodAimTrail, {history, history, history, history, history}},
        {kPodAimDiagonals, {1, 0, 0, 0, 0}},
        {kPodAimEnemy, {0, 0, 0, 0, 0}},
        {kPodAimHeld, {0, 0, 0, 0, 0}},
        {kPodFireRapid, {6, 0, 0, 0, 0}},
        {kPodFireBounce, {210, 0, 0, 0, 0}},
        {kPodFireBurst, {210, 0, 0, 0, 0}},
        {kPodFirePair, {6, 0, 0, 0, 0}},
        {kPodFireHoming, {6, 0, 0, 0, 0}},
        {kPodCharge, {0, 0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        SetUp();
        Capture(100, 240, 300, 240, 0x001);
        const u32 pod = Pod()->Handle();
        const CSystemTask* task = AddController(r.kind, pod);
        EXPECT_NE(task->m_update, &CGameObject::EndAtOnce) << std::hex << r.kind;
        EXPECT_EQ(static_cast<u32>(task->m_work[0]), pod) << std::hex << r.kind;
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(task->m_work[k + 1], r.words[k]) << std::hex << r.kind << " word " << k + 1;
        }
        EXPECT_EQ(Pod()->m_hittable, r.kind == kPodCollapse ? 0 : 1) << std::hex << r.kind;
    }
}

TEST_F(PodTest, TheCaptureKindsGiveOneControllerADigit) {
    struct Row {
        u32 kinds;
        std::vector<TypeId> controllers;
    };
    const std::vector<Row> rows = {
        {0x0001, {kPodTrail}},
        {0x3008, {kPodCollapse}},
        {0x0045, {kPodKeepDistance, kPodAimTrail}},
        {0x0602, {kPodCircle, kPodCharge}},
        {0x1576, {kPodBoomerang, kPodAimHeld, kPodFireHoming}},
    };
    for (const Row& r : rows) {
        SetUp();
        Capture(200, 240, 260, 240, r.kinds);
        std::vector<TypeId> found;
        for (const CGameObject* o : Controllers()) found.push_back(o->m_typeId);
        EXPECT_EQ(found, r.controllers) << std::hex << r.kinds;
    }
}

// ---- movement ----

// The ship stands at (200, 240), or from the first frame on moves 3 right and 2 up a frame for
// 40 frames and then stands.
POINT ShipAt(int frame, bool moving) {
    if (!moving) return POINT{200, 240};
    const int f = frame < 40 ? frame : 40;
    return POINT{200 + 3 * f, 240 - 2 * f};
}

TEST_F(PodTest, MovementKindsFollowTheShipStillAndMoving) {
    struct Check {
        int frame;
        i32 x, y;
    };
    struct Row {
        TypeId kind;
        POINT start;
        bool moving;
        Check checks[5];
    };
    const Row rows[] = {
        // Trail: settles 136-151 right of the ship and level with it.
        {kPodTrail,
         {260, 120},
         false,
         {{1, 265, 124}, {2, 270, 128}, {10, 300, 152}, {40, 336, 204}, {200, 336, 224}}},
        {kPodTrail,
         {260, 120},
         true,
         {{1, 265, 124}, {2, 270, 127}, {10, 308, 149}, {40, 411, 171}, {200, 456, 171}}},
        // Circle: an eighth of the way to a point 96 out, turning 2.9 degrees a frame.
        {kPodCircle,
         {300, 300},
         false,
         {{1, 299, 293}, {2, 298, 287}, {10, 290, 278}, {40, 186, 328}, {200, 114, 214}}},
        {kPodCircle,
         {300, 300},
         true,
         {{1, 299, 292}, {2, 300, 286}, {10, 308, 266}, {40, 285, 259}, {200, 234, 134}}},
        // Keep bearing: 8 pixels a frame closer, on its bearing, down to 96.
        {kPodKeepBearing,
         {400, 100},
         false,
         {{1, 409, 95}, {2, 402, 100}, {10, 350, 136}, {40, 279, 186}, {200, 279, 186}}},
        {kPodKeepBearing,
         {400, 100},
         true,
         {{1, 412, 93}, {2, 408, 96}, {10, 380, 116}, {40, 399, 106}, {200, 399, 106}}},
        // Tether: the radius shrinks by 3 a frame to 128; the ship's movement drags the pod
        // against it and the circle clamps it.
        {kPodTether,
         {360, 240},
         false,
         {{1, 360, 240}, {2, 356, 240}, {10, 335, 240}, {40, 328, 240}, {200, 328, 240}}},
        {kPodTether,
         {360, 240},
         true,
         {{1, 357, 242}, {2, 354, 244}, {10, 330, 260}, {40, 256, 268}, {200, 256, 268}}},
        // Tether near the ship: pushed out by 80 / (d + 16).
        {kPodTether,
         {210, 250},
         false,
         {{1, 213, 253}, {2, 215, 255}, {10, 228, 268}, {40, 245, 285}, {200, 245, 285}}},
        {kPodTether,
         {210, 250},
         true,
         {{1, 211, 254}, {2, 212, 258}, {10, 183, 280}, {40, 215, 227}, {200, 215, 227}}},
        // Keep distance: pushed off when nearer than 56, drawn in beyond 64, still between.
        {kPodKeepDistance,
         {230, 250},
         false,
         {{1, 231, 253}, {2, 232, 256}, {10, 240, 269}, {40, 245, 274}, {200, 245, 274}}},
        {kPodKeepDistance,
         {230, 250},
         true,
         {{1, 231, 253}, {2, 232, 255}, {10, 248, 264}, {40, 283, 222}, {200, 290, 214}}},
        {kPodKeepDistance,
         {400, 400},
         false,
         {{1, 393, 395}, {2, 386, 390}, {10, 341, 353}, {40, 250, 277}, {200, 250, 277}}},
        {kPodKeepDistance,
         {400, 400},
         true,
         {{1, 393, 394}, {2, 387, 389}, {10, 347, 349}, {40, 306, 241}, {200, 312, 223}}},
        // Boomerang at rest: eases to 144 right of the ship.
        {kPodBoomerang,
         {150, 300},
         false,
         {{1, 162, 296}, {2, 173, 292}, {10, 242, 271}, {40, 329, 245}, {200, 344, 240}}},
        {kPodBoomerang,
         {150, 300},
         true,
         {{1, 162, 296}, {2, 174, 292}, {10, 251, 265}, {40, 408, 192}, {200, 464, 160}}},
        // Shadow: 72 below the ship when below it, 72 above when above it.
        {kPodShadow,
         {260, 280},
         false,
         {{1, 256, 282}, {2, 252, 284}, {10, 228, 298}, {40, 200, 312}, {200, 200, 312}}},
        {kPodShadow,
         {260, 280},
         true,
         {{1, 256, 282}, {2, 252, 284}, {10, 237, 292}, {40, 290, 247}, {200, 320, 232}}},
        {kPodShadow,
         {150, 100},
         false,
         {{1, 154, 105}, {2, 157, 109}, {10, 177, 136}, {40, 200, 168}, {200, 200, 168}}},
        {kPodShadow,
         {150, 100},
         true,
         {{1, 154, 105}, {2, 158, 109}, {10, 185, 130}, {40, 275, 103}, {200, 320, 88}}},
        // Collapse: slides onto the ship 8 pixels a frame, then sits on it.
        {kPodCollapse,
         {320, 320},
         false,
         {{1, 313, 315}, {2, 306, 310}, {10, 250, 273}, {40, 200, 240}, {200, 200, 240}}},
        {kPodCollapse,
         {320, 320},
         true,
         {{1, 313, 315}, {2, 306, 310}, {10, 263, 265}, {40, 320, 160}, {200, 320, 160}}},
    };
    for (const Row& r : rows) {
        SetUp();
        Capture(200, 240, r.start.x, r.start.y, r.kind & 0xF);
        const std::string what = Hex(r.kind) + (r.moving ? " moving" : " still");
        int frame = 0;
        for (const Check& c : r.checks) {
            while (frame < c.frame) {
                ++frame;
                const POINT s = ShipAt(frame, r.moving);
                Cursor(s.x, s.y);
                Step();
            }
            EXPECT_EQ(Pod()->m_x, c.x) << what << " frame " << frame;
            EXPECT_EQ(Pod()->m_y, c.y) << what << " frame " << frame;
        }
    }
}

TEST_F(PodTest, TheCircleTakes126Frames) {
    Capture(200, 240, 300, 300, 0x002);
    Step(300);
    const POINT at300{Pod()->m_x, Pod()->m_y};
    EXPECT_EQ(at300.x, 153);
    EXPECT_EQ(at300.y, 315);
    Step(63);
    EXPECT_EQ(Pod()->m_x, 250);  // half a turn later, across the ship
    EXPECT_EQ(Pod()->m_y, 167);
    Step(63);
    EXPECT_EQ(Pod()->m_x, at300.x);
    EXPECT_EQ(Pod()->m_y, at300.y);
    EXPECT_EQ(ControllerOf(kPodCircle)->m_work[1], 300 % 126);
}

TEST_F(PodTest, TheBoomerangFliesOnlyFromRestAndBackAlongItsLine) {
    // At rest 144 right of the ship, aiming right.
    Capture(100, 240, 244, 240, 0x026);
    Step(3);
    ASSERT_EQ(Pod()->m_x, 244);
    const CGameObject* boomerang = ControllerOf(kPodBoomerang);
    Hold(true, false);
    Step();  // the throw
    EXPECT_EQ(boomerang->m_work[3], 272);
    EXPECT_EQ(Pod()->m_x, 244);
    std::vector<i32> xs;
    for (int k = 1; k <= 66; ++k) {
        // A second press in flight changes nothing.
        Hold(k != 10, false);
        Step();
        xs.push_back(Pod()->m_x);
        EXPECT_EQ(Pod()->m_y, 240) << "flight frame " << k;
        if (k < 66) {
            EXPECT_GE(boomerang->m_work[3], -255) << "flight frame " << k;
        }
    }
    EXPECT_EQ(boomerang->m_work[3], -256);  // at rest after 66 frames
    EXPECT_EQ(xs[0], 260);                  // out 16 whole pixels (270/16) in the first frame
    EXPECT_EQ(xs[33], 539);                 // the far point
    EXPECT_EQ(xs[65], 291);                 // and back along the line
    Hold(false, false);
    Step();
    EXPECT_EQ(Pod()->m_x, 288);  // easing home again
}

TEST_F(PodTest, TheCollapseBlinksWithoutBeingHittable) {
    Capture(200, 240, 320, 320, 0x008);
    EXPECT_EQ(Pod()->m_hittable, 0);
    // 4096 / InverseLength (120, 80) is 146: on the ship at the 19th frame.
    for (int frame = 1; frame <= 24; ++frame) {
        Step();
        EXPECT_EQ(Pod()->m_sprite->visible, frame % 2 == 0 ? 1 : 0) << frame;
        EXPECT_EQ(Pod()->m_hittable, 0) << frame;
        const bool on = Pod()->m_x == 200 && Pod()->m_y == 240;
        EXPECT_EQ(on, frame >= 19) << frame;
    }
    EXPECT_EQ(Ship()->m_work[3], kCaptureShielded);
}

// ---- aim ----

TEST_F(PodTest, TheSweepTurnsOnceIn60Frames) {
    Capture(200, 240, 260, 240, 0x015);
    const struct {
        int frame;
        i32 x, y;
    } checks[] = {{1, 251, 25},  {15, 0, 253}, {30, -250, 0},
                  {45, 0, -250}, {60, 253, 0}, {61, 251, 25}};
    int frame = 0;
    for (const auto& c : checks) {
        Step(c.frame - frame);
        frame = c.frame;
        EXPECT_EQ(Aim().x, c.x) << frame;
        EXPECT_EQ(Aim().y, c.y) << frame;
    }
}

TEST_F(PodTest, FixedAndAwayAimsAndTheNearestEnemy) {
    struct Row {
        u32 kinds;
        bool target;
        i32 x, y;
    };
    // The pod stands 60 right of the ship (keep distance leaves it there).
    const Row rows[] = {
        {0x025, false, 256, 0},    // right
        {0x035, false, 255, 0},    // away from the ship
        {0x065, true, 175, -175},  // toward the enemy at (400, 100)
        {0x065, false, 255, 0},    // no enemy: PackAim (12, 0)
    };
    for (const Row& r : rows) {
        SetUp();
        if (r.target) AddTarget(400, 100);
        Capture(200, 240, 260, 240, r.kinds);
        Step(2);
        EXPECT_EQ(Pod()->m_x, 260);
        EXPECT_EQ(Aim().x, r.x) << std::hex << r.kinds << " " << r.target;
        EXPECT_EQ(Aim().y, r.y) << std::hex << r.kinds << " " << r.target;
    }
}

TEST_F(PodTest, TheTrailAimLooksBackFiveSamplesOfMovesOverTwoPixels) {
    // 60 below the ship, where keep distance leaves the pod; the test moves it.
    Capture(200, 240, 182, 300, 0x045);
    const CGameObject* trail = ControllerOf(kPodAimTrail);
    const struct {
        i32 x, y;
        i32 newest, oldest;  // the x of words 1 and 5 after the frame
        i32 aimX, aimY;
    } frames[] = {
        {182, 300, 182, 182, 256, 0},   // not moved: (0, 0) back, straight right
        {184, 300, 182, 182, -256, 0},  // a move of 2: no sample
        {185, 300, 185, 182, -256, 0},  // 3 from the newest: a sample
        {187, 300, 185, 182, -256, 0},
        {188, 300, 188, 182, -256, 0},
        {191, 300, 191, 182, -256, 0},
        {194, 300, 194, 182, -256, 0},  // five samples: the start is the oldest still
        {197, 300, 197, 185, -256, 0},
        {185, 300, 185, 188, 255, 0},     // back across: the oldest lies ahead
        {186, 301, 185, 188, 228, -115},  // 1 + 1: no sample
        {187, 302, 187, 191, 228, -115},  // 2 + 2 from the newest: a sample
    };
    int frame = 0;
    for (const auto& f : frames) {
        ++frame;
        Pod()->m_x = f.x;
        Pod()->m_y = f.y;
        Step();
        ASSERT_EQ(Pod()->m_x, f.x) << frame;
        EXPECT_EQ(LowHalf(trail->m_work[1]), f.newest) << frame;
        EXPECT_EQ(LowHalf(trail->m_work[5]), f.oldest) << frame;
        EXPECT_EQ(Aim().x, f.aimX) << frame;
        EXPECT_EQ(Aim().y, f.aimY) << frame;
    }
    EXPECT_EQ(HighHalf(trail->m_work[1]), 302);
}

TEST_F(PodTest, TheDiagonalsTakeFourFramesEach) {
    Capture(200, 240, 260, 240, 0x055);
    for (int frame = 1; frame <= 12; ++frame) {
        Step();
        const bool up = (frame >= 3 && frame <= 6) || frame >= 11;
        EXPECT_EQ(Aim().x, 180) << frame;
        EXPECT_EQ(Aim().y, up ? -180 : 180) << frame;
    }
}

TEST_F(PodTest, TheHeldAimGoesBySideAndFreezesWhileButtonOneIsHeld) {
    struct Row {
        POINT pod;
        i32 x, y;
    };
    const Row rows[] = {
        {{260, 240}, 0, 255},   // right of the ship: down
        {{140, 240}, 0, -255},  // left of it: up
        {{200, 180}, 256, 0},   // above it: right
        {{200, 300}, 256, 0},   // below it: right
    };
    for (const Row& r : rows) {
        SetUp();
        Capture(200, 240, r.pod.x, r.pod.y, 0x075);
        Step();
        EXPECT_EQ(Aim().x, r.x) << r.pod.x << ", " << r.pod.y;
        EXPECT_EQ(Aim().y, r.y) << r.pod.x << ", " << r.pod.y;
    }
    SetUp();
    Capture(200, 240, 260, 240, 0x075);
    Step();
    Hold(true, false);
    for (int k = 0; k < 5; ++k) {
        Pod()->m_x = 140;  // the pod crosses to the left while the button is held
        Step();
        EXPECT_EQ(Aim().y, 255) << k;
    }
    Hold(false, false);
    Step();
    EXPECT_EQ(Aim().y, -255);
}

// ---- fire ----

// The frames (after the capture) on which shots of a kind were added.
std::vector<int> FramesOf(const std::vector<PlayerSpawn>& spawns, int base) {
    std::vector<int> frames;
    for (const PlayerSpawn& s : spawns) frames.push_back(s.step - base);
    return frames;
}

TEST_F(PodTest, FireKindsFirstShotsAndIntervals) {
    struct Row {
        TypeId fire;
        TypeId shot;
        std::vector<int> held;   // button 1 held from the capture, 400 frames
        std::vector<int> pause;  // held to frame 2, up until 300, held again
    };
    const std::vector<Row> rows = {
        {kPodFireRapid, kPodRapidShot, {1, 5, 9, 13}, {1, 300, 304, 308}},
        {kPodFireBounce, kPodBouncer, {1, 212}, {1, 300}},
        {kPodFireBurst, kPodBurstShot, {1, 82, 163, 244, 325}, {1, 300, 381}},
        {kPodFirePair, kPodCurveDown, {1, 5, 9, 13}, {1, 300, 304, 308}},
        {kPodFirePair, kPodCurveUp, {1, 5, 9, 13}, {1, 300, 304, 308}},
        {kPodFireHoming, kPodHomingShot, {5, 16, 27, 38}, {300, 311, 322}},
    };
    for (const Row& r : rows) {
        for (const bool pause : {false, true}) {
            SetUp();
            Hold(true, false);
            Capture(200, 240, 260, 240, 0x025 | (r.fire & 0xF00));
            const int base = Steps();
            for (int frame = 1; frame <= 400; ++frame) {
                if (pause) Hold(frame <= 2 || frame >= 300, false);
                Step();
            }
            std::vector<int> frames = FramesOf(SpawnsOf(r.shot), base);
            const std::vector<int>& want = pause ? r.pause : r.held;
            frames.resize(std::min(frames.size(), want.size()));
            EXPECT_EQ(frames, want) << Hex(r.fire) << " " << Hex(r.shot) << (pause ? " pause" : "");
            for (const PlayerSpawn& s : SpawnsOf(r.shot)) {
                EXPECT_EQ(s.x, 260);
                EXPECT_EQ(s.y, 240);
                EXPECT_EQ(s.param, 256u);  // the pod's aim
            }
        }
    }
}

TEST_F(PodTest, PowerUpSpreadsByTheAimDigitAndRestoresTheAim) {
    struct Row {
        u32 kinds;
        std::vector<TypeId> shots;
        std::vector<u32> params;
        u32 aimAfter;
    };
    const std::vector<Row> rows = {
        // Sweep: the aim and its complement.
        {0x115, {kPodRapidShot}, {Packed(251, 25), Packed(-252, -26)}, Packed(251, 25)},
        // Right, away and held: turned a little to either side.
        {0x125, {kPodRapidShot}, {Packed(240, -30), Packed(240, 30)}, 256},
        {0x135, {kPodRapidShot}, {Packed(239, -30), Packed(239, 29)}, Packed(255, 0)},
        // Held with button 1 down from the capture: nothing sampled yet, so straight right.
        {0x175, {kPodRapidShot}, {Packed(240, -30), Packed(240, 30)}, 256},
        // Diagonals: the two diagonals beside the away direction.
        {0x155, {kPodRapidShot}, {Packed(180, -180), Packed(180, 180)}, Packed(180, 180)},
        // Enemy (none here): one shot at twice the aim, but the homing shot as it is.
        {0x165, {kPodRapidShot}, {Packed(510, 0)}, 255},
        {0x565, {kPodHomingShot}, {255}, 255},
        // The pair spreads each of its two shots.
        {0x425,
         {kPodCurveDown, kPodCurveUp},
         {Packed(240, -30), Packed(240, 30), Packed(240, -30), Packed(240, 30)},
         256},
        // The bouncer and the burst shot never spread.
        {0x225, {kPodBouncer}, {256}, 256},
        {0x325, {kPodBurstShot}, {256}, 256},
    };
    for (const Row& r : rows) {
        SetUp();
        Hold(true, false);
        Capture(200, 240, 260, 240, r.kinds);
        ShipWork(*Ship()).m_powerClock = -1000;
        ClearSpawns();
        const int fireFrame = (r.kinds & 0xF00) == 0x500 ? 5 : 1;
        Step(fireFrame);
        std::vector<u32> params;
        for (const PlayerSpawn& s : Spawns()) {
            for (const TypeId shot : r.shots) {
                if (s.typeId == shot) params.push_back(s.param);
            }
        }
        EXPECT_EQ(params, r.params) << std::hex << r.kinds;
        EXPECT_EQ(Hex(static_cast<u32>(CapturedEnemyWork(*Pod()).m_aim)), Hex(r.aimAfter))
            << std::hex << r.kinds;
    }
    // Held, sampled right of the ship before the press: down, turned to either side.
    SetUp();
    Capture(200, 240, 260, 240, 0x175);
    ShipWork(*Ship()).m_powerClock = -1000;
    Step();
    Hold(true, false);
    ClearSpawns();
    Step();
    std::vector<u32> params;
    for (const PlayerSpawn& s : SpawnsOf(kPodRapidShot)) params.push_back(s.param);
    EXPECT_EQ(params, (std::vector<u32>{Packed(29, 239), Packed(-30, 239)}));
    // Every 4 frames during power-up, both ways each time.
    SetUp();
    Hold(true, false);
    Capture(200, 240, 260, 240, 0x125);
    ShipWork(*Ship()).m_powerClock = -1000;
    const int base = Steps();
    Step(12);
    EXPECT_EQ(FramesOf(SpawnsOf(kPodRapidShot), base), (std::vector<int>{1, 1, 5, 5, 9, 9}));
}

// ---- the charge ----

TEST_F(PodTest, TheChargeFiresPairsByHowLongItWasHeld) {
    struct Row {
        int held;
        i32 charge;  // at the release
        std::vector<i32> sways;
    };
    const std::vector<Row> rows = {
        {48, 48, {}},
        {49, 49, {16, -16}},
        {79, 79, {16, -16}},
        {80, 80, {16, -16, 48, -48}},
        {111, 111, {16, -16, 48, -48}},
        {112, 112, {16, -16, 48, -48, 80, -80}},
        {143, 143, {16, -16, 48, -48, 80, -80}},
        {144, 144, {16, -16, 48, -48, 80, -80, 112, -112}},
        {400, 160, {16, -16, 48, -48, 80, -80, 112, -112}},  // hovering near 160
    };
    for (const Row& r : rows) {
        SetUp();
        Capture(280, 240, 340, 240, 0x625);
        Hold(true, false);
        Step();  // the press: the charge from 0
        ASSERT_EQ(ControllerOf(kPodCharge)->m_work[1], 0);
        Step(r.held - 1);
        ClearSounds();
        ClearSpawns();
        Hold(false, false);
        Step();  // the release
        EXPECT_EQ(ControllerOf(kPodCharge)->m_work[1], r.charge) << r.held;
        std::vector<i32> sways;
        for (const PlayerSpawn& s : SpawnsOf(kChargeShot)) {
            EXPECT_TRUE(s.pointer);
            EXPECT_EQ(s.pair.x, 256);  // the aim
            EXPECT_EQ(s.x, 372);       // 32 ahead of the pod
            EXPECT_EQ(s.y, 240);
            sways.push_back(s.pair.y);
        }
        EXPECT_EQ(sways, r.sways) << r.held;
        const std::vector<PlayerSound> sound17 = {{Steps(), 17, (340 - 320) * 16}};
        EXPECT_EQ(Sounds(), r.sways.empty() ? std::vector<PlayerSound>{} : sound17) << r.held;
    }
}

TEST_F(PodTest, TheChargeHoversAndSparksEvery16FramesWhileHeld) {
    Capture(280, 240, 340, 240, 0x625);
    const CGameObject* charge = ControllerOf(kPodCharge);
    Step(3);
    EXPECT_TRUE(SpawnsOf(kEffectRing).empty());  // no sparks with the button up
    Hold(true, false);
    ClearSounds();
    ClearSpawns();
    const int base = Steps();
    std::vector<POINT> sparks;
    i32 low = 1000, high = 0;
    for (int frame = 1; frame <= 300; ++frame) {
        const std::vector<i32> draws = PeekDraws(2);
        const size_t before = SpawnsOf(kEffectRing).size();
        Step();
        if (SpawnsOf(kEffectRing).size() != before) {
            sparks.push_back(POINT{(draws[0] & 15) - 8, (draws[1] & 15) - 8});
        }
        if (frame > 170) {
            low = std::min(low, charge->m_work[1]);
            high = std::max(high, charge->m_work[1]);
        }
    }
    EXPECT_EQ(low, 156);
    EXPECT_EQ(high, 160);
    const std::vector<PlayerSpawn> rings = SpawnsOf(kEffectRing);
    ASSERT_GE(rings.size(), 11u);
    // The press (charge 0), then 16, 32, ..., 160, then every fifth frame at 160.
    const int want[] = {1, 17, 33, 49, 65, 81, 97, 113, 129, 145, 161, 166, 171};
    for (size_t k = 0; k < std::size(want); ++k) {
        ASSERT_LT(k, rings.size());
        EXPECT_EQ(rings[k].step - base, want[k]) << k;
        EXPECT_TRUE(rings[k].pointer);
        EXPECT_EQ(rings[k].pair.x, sparks[k].x) << k;
        EXPECT_EQ(rings[k].pair.y, sparks[k].y) << k;
        EXPECT_EQ(rings[k].x, 372 - 2 * sparks[k].x) << k;
        EXPECT_EQ(rings[k].y, 240 - 2 * sparks[k].y) << k;
    }
    std::vector<PlayerSound> hums;
    for (const PlayerSound& s : Sounds()) {
        if (s.slot == 16) hums.push_back(s);
    }
    ASSERT_EQ(hums.size(), rings.size());
    EXPECT_EQ(hums[0], (PlayerSound{base + 1, 16, 320}));
    EXPECT_EQ(Draws(), 2 * rings.size());
}

TEST_F(PodTest, APressStartsTheChargeAgain) {
    Capture(280, 240, 340, 240, 0x625);
    Hold(true, false);
    Step(100);
    Hold(false, false);
    Step();
    EXPECT_EQ(SpawnsOf(kChargeShot).size(), 4u);
    ClearSpawns();
    Hold(true, false);
    Step(48);  // pressed again: 47 frames of charge after the press
    Hold(false, false);
    Step();
    EXPECT_EQ(ControllerOf(kPodCharge)->m_work[1], 48);
    EXPECT_TRUE(SpawnsOf(kChargeShot).empty());
}

// ---- ending ----

TEST_F(PodTest, EveryControllerEndsInTheFrameTheCaptureEnds) {
    enum class End { kRecall, kLetGo, kShipLost, kShipHandleLost };
    for (const End end : {End::kRecall, End::kLetGo, End::kShipLost, End::kShipHandleLost}) {
        SetUp();
        Hold(true, false);
        Capture(200, 240, 260, 240, 0x135);
        const int base = Steps();
        Step(4);
        ASSERT_EQ(Controllers().size(), 3u);
        switch (end) {
            case End::kRecall:
                theWorld.m_podsRecall = 1;
                break;
            case End::kLetGo:
                ShipWork(*Ship()).m_captureState = kCaptureIdle;
                break;
            case End::kShipLost:
                Ship()->m_life = 0;
                break;
            case End::kShipHandleLost:
                CapturedEnemyWork(*Pod()).m_ship = 12345;
                break;
        }
        Step();
        EXPECT_TRUE(Controllers().empty()) << static_cast<int>(end);
        // The rapid fire was due: it still fires from where the pod was, unless the ship is no
        // longer found at all.
        const std::vector<int> want =
            end == End::kShipHandleLost ? std::vector<int>{1} : std::vector<int>{1, 5};
        EXPECT_EQ(FramesOf(SpawnsOf(kPodRapidShot), base), want) << static_cast<int>(end);
        Step(3);
        EXPECT_EQ(FramesOf(SpawnsOf(kPodRapidShot), base), want) << static_cast<int>(end);
    }
}

TEST_F(PodTest, AControllerWithoutItsPodEndsAtOnceAndDoesNothing) {
    Hold(true, false);
    Capture(200, 240, 260, 240, 0x135);
    const u32 freed = Pod()->Handle();
    ShipWork(*Ship()).m_captureState = kCaptureIdle;
    Step(3);
    ASSERT_EQ(ResolveObject(freed), nullptr);
    ClearSpawns();
    for (const u32 param : {freed, 5u, 0u}) {
        for (const TypeId kind :
             {kPodKeepBearing, kPodCollapse, kPodAimTrail, kPodFireRapid, kPodCharge}) {
            const CSystemTask* task = AddController(kind, param);
            Step();
            EXPECT_EQ(task->m_alive, 0) << Hex(kind) << " " << param;
            Step();
        }
    }
    EXPECT_TRUE(SpawnsOf(kPodRapidShot).empty());
    EXPECT_TRUE(SpawnsOf(kEffectRing).empty());
}

// ---- letting go ----

// The living shots of a kind in the player-shot list.
std::vector<CGameObject*> Living(TypeId kind) {
    std::vector<CGameObject*> found;
    for (CGameObject* o = theWorld.m_playerShotList.Head(); o != nullptr; o = o->m_next) {
        if (o->m_typeId == kind && o->m_alive != 0) found.push_back(o);
    }
    return found;
}

TEST_F(PodTest, LetGoTheCaptureDetonatesIntoThirtyShotsOfItsFireKind) {
    struct Row {
        u32 fire;
        TypeId kind;
        int firstHittable;  // frames after the release (the release frame is 0; -1: never)
        size_t flying;      // still flying after the circling
        u64 draws;
    };
    const Row rows[] = {
        {0, kShotSpiral, 69, 30, 0},     {1, kShotSpiral, 69, 30, 0}, {2, kShotBounce, 60, 30, 0},
        {3, kShotSwingBurst, 60, 15, 0}, {4, kShotFall, -1, 30, 30},  {5, kShotHoming11, 60, 30, 0},
        {6, kShotWave, 60, 30, 0},
    };
    for (const Row& r : rows) {
        SetUp();
        Capture(200, 240, 260, 240, (r.fire << 8) | 0x005);
        Step(2);
        // The bomb: button 1, then button 2 a frame later.
        Hold(true, false);
        Step();
        Hold(false, true);
        const u64 drawsBefore = Draws();
        Step();
        const int release = Steps();
        const std::string what = "fire " + std::to_string(r.fire);
        EXPECT_TRUE(Pod() == nullptr || Pod()->m_alive == 0) << what;
        EXPECT_TRUE(Controllers().empty()) << what;
        const std::vector<PlayerSpawn> shots = SpawnsOf(r.kind);
        ASSERT_EQ(shots.size(), 30u) << what;
        for (size_t k = 0; k < shots.size(); ++k) {
            EXPECT_EQ(shots[k].step, release) << what;
            EXPECT_EQ(shots[k].param, 2 * k) << what;
            EXPECT_EQ(shots[k].x, 260) << what;
            EXPECT_EQ(shots[k].y, 240) << what;
        }
        // Every shot leaves a trail spark on every update, its first in the release frame.
        size_t sparks = 0;
        for (const PlayerSpawn& e : SpawnsAt(release)) sparks += e.typeId == kEffectCancelSpark;
        EXPECT_EQ(sparks, 30u) << what;
        int firstHittable = -1;
        for (int frame = 0; frame <= 80; ++frame) {
            if (frame > 0) Step();
            if (firstHittable >= 0) continue;
            for (const CGameObject* o : Living(r.kind)) {
                if (o->m_hittable != 0) firstHittable = frame;
            }
        }
        EXPECT_EQ(firstHittable, r.firstHittable) << what;
        EXPECT_EQ(Living(r.kind).size(), r.flying) << what;
        EXPECT_EQ(Draws() - drawsBefore, r.draws) << what;
        if (r.fire == 3) {
            // The survivors hit at once: fifteen children each, which never burst again.
            ClearSpawns();
            for (CGameObject* o : Living(r.kind)) o->m_life = 0;
            Step();
            EXPECT_EQ(SpawnsOf(r.kind).size(), 225u);
            ClearSpawns();
            for (CGameObject* o : Living(r.kind)) o->m_life = 0;
            Step();
            EXPECT_TRUE(SpawnsOf(r.kind).empty());
        }
        for (int frame = 0; frame < 1200 && !Living(r.kind).empty(); ++frame) Step();
        EXPECT_TRUE(Living(r.kind).empty()) << what;
    }
}

// ---- determinism ----

// 600 frames of a capture under a scripted pad: the ship weaves, button 1 comes and goes, a
// power-up runs from frame 200 to 300, and the bomb (button 1, then button 2 a frame later)
// lets the captured enemy go at frame 561. The digest after every frame.
class PodRunTest : public PodTest {
  public:
    std::vector<u64> Fly(u32 kinds) {
        SetUp();
        AddTarget(520, 120);
        AddTarget(480, 380);
        Capture(200, 240, 260, 200, kinds);
        std::vector<u64> digests;
        for (int f = 1; f <= 600; ++f) {
            Cursor(200 + (f * 7) % 240, 180 + (f * 5) % 120);
            const bool bomb = f >= 555 && f <= 560;
            Hold((!bomb && (f / 37) % 3 != 0) || f == 560, f == 561);
            if (f == 200) ShipWork(*Ship()).m_powerClock = -100;
            Step();
            digests.push_back(WorldDigest());
            if (f == 560) {
                EXPECT_EQ(Controllers().size(), (kinds & 0xF00) != 0 ? 3u : 2u)
                    << std::hex << kinds;
            }
        }
        EXPECT_TRUE(Controllers().empty()) << std::hex << kinds;
        EXPECT_EQ(Pod(), nullptr) << std::hex << kinds;
        return digests;
    }
};

TEST_F(PodRunTest, ACaptureFlownTwiceGivesTheSameDigestEveryFrame) {
    for (const u32 kinds :
         {0x0356u, 0x0612u, 0x0143u, 0x0577u, 0x0421u, 0x0264u, 0x0158u, 0x0335u}) {
        const std::vector<u64> first = Fly(kinds);
        const std::vector<u64> second = Fly(kinds);
        ASSERT_EQ(first.size(), second.size());
        for (size_t f = 0; f < first.size(); ++f) {
            ASSERT_EQ(first[f], second[f]) << std::hex << kinds << std::dec << " frame " << f + 1;
        }
        EXPECT_NE(first[100], first[101]);
    }
}

}  // namespace
