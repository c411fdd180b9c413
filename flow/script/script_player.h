#pragma once
// The stage script player. A stand-in with the hold flags the world's reset
// clears; the script player itself replaces it.
#include "engine/base/bit_flags.h"
#include "engine/base/types.h"

// The holds on the script (m_holds), one bit per holder. While any is set the
// script does not advance.
inline constexpr u32 kHoldPictureFailed = 0x1;    // a picture of the script failed to load
inline constexpr u32 kHoldFieldClear = 0x2;       // the field-clear wait task 0x61000002
inline constexpr u32 kHoldTally = 0x4;            // the stage bonus tally overlay 0x51000001
inline constexpr u32 kHoldScenery = 0x8;          // overlay 0x59000003
inline constexpr u32 kHoldEndBanner = 0x10;       // the end banner overlay 0x51000002
inline constexpr u32 kHoldStage2Waves = 0x20;     // stage controller 0x64000001
inline constexpr u32 kHoldStage4Timeline = 0x40;  // stage controller 0x66000001
inline constexpr u32 kHoldGameOver = 0x80;        // the end banner, handing over or ending the game
inline constexpr u32 kHoldAll = 0xFF;             // what Reset sets

class CScriptPlayer {
  public:
    // Flags by which tasks and overlays hold the script.
    CBitFlags m_holds;
};
