#pragma once
// Overlay family 0x51: the results of play. The stage bonus tally, the end
// banner of a game over or a cleared run, the name entry with its label,
// letter table and letter slots, and the warning marker that shows where
// something is about to appear. Their pictures are loaded into slot 13; the
// tally's numbers are glyph cells of slot 0 copied into slot 13.
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class COverlayTask;
class CGameObject;

inline constexpr TypeId kOverlayStageTally = 0x51000001;  // param: stage number, 0 none
inline constexpr TypeId kOverlayEndBanner = 0x51000002;   // param: 0 game over, else cleared
inline constexpr TypeId kOverlayNameEntry = 0x51000004;
inline constexpr TypeId kOverlayNameLabel = 0x51000005;
inline constexpr TypeId kOverlayLetterTable = 0x51000006;
inline constexpr TypeId kOverlayLetterSlot = 0x51000007;  // param: const LetterSlotOwner*
inline constexpr TypeId kOverlayWarning = 0x5100000a;     // param: 0 with sound, -1 silent

// Pictures loaded into slot 13.
inline constexpr u32 kTallyPicture = 6;
inline constexpr u32 kEndBannerPicture = 14;
inline constexpr u32 kNameEntryPicture = 15;

// What a letter slot is given by pointer: its name entry (a handle) and its
// place in the name.
struct LetterSlotOwner {
    u32 owner = 0;
    i32 index = 0;
};

// States of the name entry (w0).
inline constexpr i32 kNameStart = 0;
inline constexpr i32 kNameChoosing = 1;
inline constexpr i32 kNameChosen = 2;  // set by the slot that took the end cell
inline constexpr i32 kNameSubmit = 3;
inline constexpr i32 kNameClosing = 4;
// Letters of a name and slots of the entry (the last slot's letter is not kept).
inline constexpr int kNameLength = 10;
inline constexpr int kLetterSlots = 11;

// The set-up of family 0x51; a kind without one keeps the base routine and
// ends on its first update.
void InitOverlayFamily51(COverlayTask& task, const SpawnRecord& record);

// Tally drawing into slot 13: a glyph cell (0..14; any other draws nothing),
// a per-mille rate as three glyphs, a number with its unit glyphs.
void DrawTallyGlyph(i32 glyph, i32 x, i32 y);
void DrawTallyRate(i32 value, i32 y);
void DrawTallyNumber(i32 value, i32 y);

bool UpdateStageTally(CGameObject* self);
bool UpdateEndBanner(CGameObject* self);
bool UpdateNameEntry(CGameObject* self);
bool UpdateLetterSlot(CGameObject* self);
bool UpdateWarningMarker(CGameObject* self);

// Byte i (0..11) of the name kept in the entry's w2 to w4, little-endian.
u8 NameByte(const CGameObject& entry, i32 i);
