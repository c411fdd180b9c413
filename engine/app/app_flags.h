#pragma once
// The bits of the option word, the settings word, the progress flags and the
// request word, the game mode numbers and the frame's private messages.
#include "engine/base/types.h"

// Option word m_options (stored in the record file's header).
inline constexpr u32 kOptPractice = 0x1;
inline constexpr u32 kOptKeyControl = 0x2;
inline constexpr u32 kOptMusic = 0x4;
inline constexpr u32 kOptSoundOn = 0x8;
inline constexpr u32 kOptStereo = 0x10;
inline constexpr u32 kOptSoundMode = 0x18;  // 0 off, 1 on, 3 on in stereo
inline constexpr u32 kOptPageFlip = 0x20;
inline constexpr u32 kOptRemap = 0x40;
inline constexpr u32 kOptSoundTest = 0x80;
inline constexpr u32 kOptCaptureShield = 0x200;
inline constexpr u32 kOptShowPictures = 0x400;
inline constexpr u32 kOptBlink = 0x800;
inline constexpr u32 kOptFileCache = 0x1000;
inline constexpr u32 kOptPreload = 0x2000;
inline constexpr u32 kOptCacheMode = 0x3000;  // 0 off, 1 cache, 3 cache and preload
inline constexpr u32 kOptCharacter = 0xC000;
inline constexpr u32 kOptClearGrade = 0x70000;
inline constexpr u32 kOptFourthCharacter = 0x80000;
inline constexpr u32 kOptStageReached = 0xF00000;
inline constexpr u32 kOptEndCount = 0x7F000000;
inline constexpr u32 kOptExtraSet = 0x80000000;
// Music on, sound on in stereo, blink on, file cache on, stage reached 1.
inline constexpr u32 kDefaultOptions = 0x0010181C;

// Settings word m_settings (stored beside the option word).
inline constexpr u32 kSetJoyButton1 = 0xF;
inline constexpr u32 kSetJoyButton2 = 0xF0;
inline constexpr u32 kSetJoyButton3 = 0xF00;
inline constexpr u32 kSetMusicPort = 0x3F000;  // 0..count-1 a MIDI port, 50 CD audio
inline constexpr u32 kSetContrast = 0x01FC0000;
inline constexpr u32 kSetBrightness = 0xFE000000;
// Joystick buttons 0, 1, 2, MIDI port 0, contrast 50, brightness 50.
inline constexpr u32 kDefaultSettings = 0x64C80210;
inline constexpr u32 kMusicPortCd = 50;

// Progress flags m_progress: scene flags of the current game.
inline constexpr u32 kProgStageSignal = 0x1;
inline constexpr u32 kProgUntouchable = 0x2;
inline constexpr u32 kProgFlagRise = 0x4;
inline constexpr u32 kProgSceneryScroll = 0x8;
inline constexpr u32 kProgBarrier = 0x10;
inline constexpr u32 kProgBarrierExtra = 0x20;
inline constexpr u32 kProgFinalBossBeaten = 0x40;
inline constexpr u32 kProgFront1 = 0x80;
inline constexpr u32 kProgFront2 = 0x100;
inline constexpr u32 kProgFront3 = 0x200;
inline constexpr u32 kProgStageHold = 0x400;
inline constexpr u32 kProgStarField = 0x800;
inline constexpr u32 kProgSpecialCapture = 0x1000;
inline constexpr u32 kProgNoNameEntry = 0x2000;
inline constexpr u32 kProgSpecialEnding = 0x4000;
inline constexpr u32 kProgWaves = 0x8000;

// Bonus flags m_bonusFlags: the trial stage and its targets. The field holds still while any of
// the first three is set.
inline constexpr u32 kBonusTrialHold = 0x1;        // the field waits (the trial ship enters)
inline constexpr u32 kBonusTargetAppearing = 0x2;  // a target plays its appearing
inline constexpr u32 kBonusBannerShown = 0x4;      // the banner of a destroyed target
inline constexpr u32 kBonusHoldMask = kBonusTrialHold | kBonusTargetAppearing | kBonusBannerShown;
inline constexpr u32 kBonusSweepOut = 0x10;     // a sweep shot flies (one at a time)
inline constexpr u32 kBonusTargetDown = 0x20;   // set when a target is destroyed
inline constexpr u32 kBonusNoTriesLeft = 0x40;  // the trial ship's last try is lost

// Request bits m_requests: a mode ends when one is set; its Leave picks the
// next mode from the lowest one.
inline constexpr u32 kReqMovieFailed = 0x1;
inline constexpr u32 kReqPictureFailed = 0x2;
inline constexpr u32 kReqSoundFailed = 0x8;
inline constexpr u32 kReqTimerFailed = 0x40;
inline constexpr u32 kReqClose = 0x100;
inline constexpr u32 kReqBack = 0x200;
inline constexpr u32 kReqDone = 0x10000;
inline constexpr u32 kReqPlayerSelect = 0x20000;
inline constexpr u32 kReqRecords = 0x40000;
inline constexpr u32 kReqOptions = 0x80000;
inline constexpr u32 kReqQuit = 0x100000;
inline constexpr u32 kReqEnding = 0x200000;
inline constexpr u32 kReqFinalEnding = 0x400000;
inline constexpr u32 kReqExtraEnding = 0x800000;
inline constexpr u32 kReqPlayReplay = 0x1000000;
inline constexpr u32 kReqDemo = 0x2000000;

// Game modes m_mode.
enum GameMode : i32 {
    kModeExit = 0,
    kModeBoot = 1,
    kModeOpening = 2,
    kModeTitle = 3,
    kModeGame = 4,
    kModeRecords = 5,
    kModeOptions = 6,
    kModeEnding = 8,
    kModeFinalEnding = 9,
    kModeExtraEnding = 10,
    kModeReplay = 11,
    kModePracticeSelect = 12,
    kModePlayerSelect = 13,
    kModeDemo = 14,
    kModeTrial = 15,
    kModeFatal = 255,
};

// The frame's messages.
inline constexpr u32 kWmClose = 0x10;
inline constexpr u32 kWmRunModes = 0x46A;  // private: runs the mode driver
inline constexpr u32 kMciNotifySuccessful = 1;
