#pragma once
// What each enemy kind is worth: one 32-bit entry per kind, indexed by the
// low byte of the enemy's TypeId. Nine stage tables, chosen by the score
// keeper's stage index 1..9, and one for the extend carrier (top byte 0x21),
// used under every stage.
//
// Entry layout: bits 0-4 mantissa, 5-7 decimal exponent (base value =
// mantissa x 10^exponent, in stored score units), 8-11 flags, 12-15 rate
// multiplier (0: no rate), 16-31 capture kinds (look << 12 | fire << 8 |
// aim << 4 | movement; 0: cannot be captured).
#include <span>

#include "engine/base/types.h"
#include "world/objects/type_id.h"

using KindScore = u32;
using KindScoreTable = std::span<const KindScore>;

// Entry flags.
inline constexpr u8 kKindNotInStageSums = 0x1;
inline constexpr u8 kKindNotInPlaySums = 0x2;
inline constexpr u8 kKindAppearsWhenDestroyed = 0x4;

// The entry worth nothing (mantissa 0, exponent 5); also what a kind beyond
// its table reads.
inline constexpr KindScore kEmptyKindScore = 0x000000A0;

struct DecodedKindScore {
    u32 base = 0;
    u8 flags = 0;
    u8 multiplier = 0;
    u16 captureKinds = 0;
};

DecodedKindScore DecodeKindScore(KindScore entry);

// The carrier's table.
KindScoreTable CarrierKindScores();
// The table of stage index 1..9; empty for any other index.
KindScoreTable StageKindScores(i32 stage);
// The entry of kind index in table; the empty entry beyond its end.
KindScore KindScoreAt(KindScoreTable table, u32 index);
