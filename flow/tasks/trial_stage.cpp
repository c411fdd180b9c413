// The trial stage: a menu, seven target phases played with the practice ship,
// the results and the failure screen, all drawn from the trial's pictures by
// still and scrolling pieces.
#include "flow/tasks/trial_stage.h"

#include <algorithm>

#include "enemies/enemy_family21_2b.h"
#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/random.h"
#include "flow/script/stage_devices.h"
#include "flow/tasks/task_list.h"
#include "player/player_units.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_family4b.h"
#include "world/objects/call_trace.h"

namespace {

// Runs the whole trial as one state machine held in a single word of the task, phase in the top
// four bits and frame below. UpdateTrial takes the word apart, advances the frame and hands both
// to the handler of the phase, which spawns pieces, targets or the ship at fixed frames. A handler
// changes phase by overwriting the word, so the next update starts there at frame 0. The ship and
// targets report back through the world's bonus flags, which the menu clears before each run.
constexpr u32 kMenuPhase = 0;
constexpr u32 kLastTargetPhase = 7;
constexpr u32 kResultsPhase = 8;
constexpr u32 kFailurePhase = 9;

constexpr u32 kMenuWait = 240;
// While a target stands, the frame swings between 65534 and 65535, so counting alone can't reach
// 65536. That leaves kPhaseOver free to mark a phase whose target is already down.
constexpr u32 kHoldFrame = 65534;
constexpr u32 kHoldLimit = 65535;
constexpr u32 kPhaseOver = 65536;
constexpr i32 kTries = 3;
constexpr u32 kTrialGrade = 4;

constexpr u32 kTargetSong = 16;
constexpr u32 kLastTargetSong = 17;
constexpr u32 kResultsSong = 18;

// A piece: destination, source's left and top, size.
struct Piece {
    i32 x, y, left, top, width, height;
};

constexpr Piece kMenuPieces[] = {
    {120, 80, 0, 0, 176, 16}, {200, 150, 0, 240, 224, 64}, {296, 240, 0, 16, 224, 16}};
constexpr Piece kResultPieces[] = {{288, 80, 176, 0, 64, 16},   {288, 128, 240, 0, 64, 16},
                                   {272, 176, 224, 16, 96, 16}, {288, 224, 320, 16, 64, 16},
                                   {304, 272, 224, 32, 32, 16}, {304, 320, 256, 32, 64, 16}};
constexpr Piece kResultScrolls[] = {{60, 100, 0, 304, 192, 192}, {380, 100, 192, 304, 192, 192}};
constexpr Piece kFailurePiece = {240, 192, 0, 32, 224, 16};

constexpr u32 kResultPieceStep = 90;
constexpr u32 kLastResultPiece = 450;
constexpr u32 kSecondClear = 540;
constexpr u32 kFirstLine = 790;
constexpr u32 kLastLine = 3094;
constexpr u32 kLineStep = 192;
constexpr u32 kResultsMusicEnd = 3286;
constexpr u32 kResultsChime = 3376;
constexpr u32 kResultsLeave = 3616;
constexpr u32 kFailureLeave = 300;

void StopMusic() {
    TraceCall("music.Stop");
    theWorld.m_music.Stop();
}

// The mask keeps a negative low half from spilling into the high one. Pack(120, 80) gives
// 0x00500078.
i32 Pack(i32 low, i32 high) {
    return static_cast<i32>((static_cast<u32>(low) & 0xFFFFu) | (static_cast<u32>(high) << 16));
}

void AddPiece(TypeId kind, const Piece& p) {
    theWorld.m_effectList.Add(MakeSpawnRecord(Pack(p.x, p.y), Pack(p.left, p.top), kind,
                                              static_cast<u32>(Pack(p.width, p.height))));
}

void AddTarget(i32 x, i32 y, u32 pattern) {
    theWorld.m_enemyList.Add(MakeSpawnRecord(x, y, kEnemyBonusTarget, pattern));
}

i32 Random(u32 range) { return static_cast<i32>(NextRandom() % range); }

// The targets of phases 1 to 7; the draws in the order the phases take them.
void AddTargets(u32 phase) {
    // Each draw moves the shared random sequence on, so the number and order of draws matter as
    // much as their ranges.
    switch (phase) {
        case 1:
            AddTarget(500, Random(300) + 60, 1);
            break;
        case 2:
            AddTarget(500, Random(100) + 300, 2);
            break;
        case 3: {
            const i32 y = Random(100) + 300;
            AddTarget(500, y, 3);
            AddTarget(0, y, 3);
            break;
        }
        case 4: {
            // One draw places both targets, which keeps them 100 apart: a draw of 30 gives x 200
            // and 100.
            const i32 r = Random(100);
            AddTarget(r + 170, 250, 4);
            AddTarget(r + 70, 250, 5);
            break;
        }
        case 5:
            AddTarget(20, 200, 6);
            break;
        case 6:
            AddTarget(400, 200, 7);
            break;
        default: {
            // The height is drawn before the x; swapping the two lines would change where the
            // target lands for the same sequence.
            const i32 y = Random(428);
            const i32 x = Random(300);
            AddTarget(x, y, 8);
            break;
        }
    }
}

void MenuPhase(i32* w, u32 f) {
    CGameWorld& world = theWorld;
    if (f == 0) {
        world.m_effectList.Clear();
        for (const Piece& p : kMenuPieces) AddPiece(kEffectTrialStill, p);
        PlayEffectSound(0, 0);
        // A flag left over from the last run, such as kBonusNoTriesLeft, would otherwise send
        // phase 1 straight to the failure screen.
        world.m_bonusFlags.Assign(0);
    }
    // Presses before frame 240 are not looked at. Button one is tested first and wins if both are
    // down.
    if (f == kMenuWait) {
        if (world.m_pad.pressed1 != 0) {
            world.m_effectList.Clear();
            world.m_playerList.Add(MakeSpawnRecord(200, 200, kPracticeShip, kTries));
        } else if (world.m_pad.pressed2 != 0) {
            world.m_requests.Set(kReqBack);
        } else {
            // Waits here, looking at the buttons on every update.
            w[0] = TrialWord(kMenuPhase, kMenuWait);
        }
    }
    // A press leaves the word at 241, so this is first reached on the following update. Phase 1
    // then waits until the hold flag is down.
    if (f > kMenuWait && !world.m_bonusFlags.Test(kBonusTrialHold)) w[0] = TrialWord(1, 0);
}

void TargetPhase(i32* w, u32 phase, u32 f) {
    CGameWorld& world = theWorld;
    if (f == 0) {
        world.m_effectList.Clear();
        if (phase < kLastTargetPhase)
            for (i32 k = 0; k < 16; ++k)
                AddPiece(kEffectTrialStill,
                         {64 + 32 * k, 430, 32 * static_cast<i32>(phase - 1), 48, 32, 32});
        AddTargets(phase);
        TheStageDevices().PlaySong(1, phase == kLastTargetPhase ? kLastTargetSong : kTargetSong);
    }
    // The frame was already advanced to 65536 here, so it must be pulled back or the phase would
    // look finished.
    if (f == kHoldLimit) w[0] = TrialWord(phase, kHoldFrame);
    if (world.m_bonusFlags.Test(kBonusTargetDown)) {
        // Runs once per phase: the word it writes puts later frames past the limit, so the enemies
        // aren't cleared nor the music stopped again while the banner is awaited.
        if (f < kHoldLimit) {
            world.m_enemyList.Clear();
            w[0] = TrialWord(phase, kPhaseOver);
            StopMusic();
        }
        // Written after the phase-over word, so with no banner up the phase changes in the same
        // update. After phase 7 the sum is 8, the results.
        if (!world.m_bonusFlags.Test(kBonusBannerShown)) w[0] = TrialWord(phase + 1, 0);
    }
    // Tested last so that losing the final try overrides a move to the next phase.
    if (world.m_bonusFlags.Test(kBonusNoTriesLeft)) {
        StopMusic();
        w[0] = TrialWord(kFailurePhase, 0);
    }
}

void ClearField(bool players) {
    CGameWorld& world = theWorld;
    world.m_enemyList.Clear();
    world.m_playerShotList.Clear();
    world.m_effectList.Clear();
    if (players) world.m_playerList.Clear();
}

void ResultsPhase(i32* w, u32 f) {
    CGameWorld& world = theWorld;
    if (f == 0 || f == kSecondClear) ClearField(true);
    // Frames 0, 90 and so on to 450 give indices 0 to 5. The upper limit guards the array, as
    // frame 540 would give index 6.
    if (f <= kLastResultPiece && f % kResultPieceStep == 0)
        AddPiece(kEffectTrialStill, kResultPieces[f / kResultPieceStep]);
    if (f == kSecondClear) {
        for (const Piece& p : kResultScrolls) AddPiece(kEffectScrollUpPiece, p);
        TheStageDevices().PlaySong(1, kResultsSong);
    }
    // Frames 790 to 3094 in steps of 192 give n from 0 to 12, thirteen lines in all.
    if (f >= kFirstLine && f <= kLastLine && (f - kFirstLine) % kLineStep == 0) {
        i32 n = static_cast<i32>((f - kFirstLine) / kLineStep);
        // The picture holds lines 11 and 12 the other way round.
        if (n == 11)
            n = 12;
        else if (n == 12)
            n = 11;
        AddPiece(kEffectScrollUpPiece, {392, 424, 0, 32 * n, 416, 32});
    }
    if (f == kResultsMusicEnd) StopMusic();
    if (f == kResultsChime) PlayEffectSound(0, 0);
    // The frame isn't held here, so a press counts on any update from frame 3617 on.
    if (f > kResultsLeave && world.m_pad.pressed1 != 0) {
        w[0] = TrialWord(kMenuPhase, 0);
        CBitFlags& options = world.m_options;
        // The maximum keeps a better grade already earned: 2 becomes 4, but 6 stays 6.
        options.SetField(kOptClearGrade, std::max(options.GetField(kOptClearGrade), kTrialGrade));
    }
}

void FailurePhase(i32* w, u32 f) {
    if (f == 0) {
        // The player list is left as it is, unlike in the results.
        ClearField(false);
        AddPiece(kEffectTrialStill, kFailurePiece);
        PlayEffectSound(1, 0);
    }
    if (f == kFailureLeave) w[0] = TrialWord(kMenuPhase, 0);
}

}  // namespace

void InitTrialTask(CSystemTask& task, const SpawnRecord&) {
    if (task.m_typeId != kTaskTrial) return;
    task.m_update = &UpdateTrial;
    // Zero is the menu phase at frame 0, so the first update draws the menu.
    task.m_work[0] = 0;
}

bool UpdateTrial(CGameObject* self) {
    i32* w = self->m_work;
    const u32 phase = TrialPhase(w[0]);
    const u32 f = TrialFrame(w[0]);
    // Must come before the handlers: a word they write replaces this step, while an untouched one
    // simply moves to the next frame.
    w[0] = static_cast<i32>(static_cast<u32>(w[0]) + 1);
    // Phases 10 to 15 fit the four bits but match no branch, so only their frame advances.
    if (phase == kMenuPhase)
        MenuPhase(w, f);
    else if (phase <= kLastTargetPhase)
        TargetPhase(w, phase, f);
    else if (phase == kResultsPhase)
        ResultsPhase(w, f);
    else if (phase == kFailurePhase)
        FailurePhase(w, f);
    return true;
}
