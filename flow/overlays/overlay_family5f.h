#pragma once
// Overlay family 0x5f: the pieces of the front end. The boot screen's logo
// and typed lines, the title menu and its items, the options menu's help
// lines, labels, lamps, digits and selectors, the record browser's text
// cells, the practice select with its companions, the character select's
// captions, and the picture pieces and scenes that stage scripts place.
//
// Packed records: a half is 16 bits (low: bits 0-15, high: bits 16-31). The
// centred picture and the flash piece take a high half with its sign and a
// low half without; the text cell and the scene piece take every half and
// byte with its sign. References to other objects are handles: a title item
// whose menu no longer resolves ends, a digit piece whose task no longer
// resolves shows its settings field.
//
// Font cells are 24x24 pixels of the slot-13 font picture: cell c lies at
// (24 * (c >> 3), 24 * (c & 7)).
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class COverlayTask;
class CGameObject;

inline constexpr TypeId kOverlayRisingLogo = 0x5f000002;
inline constexpr TypeId kOverlayTypedLine = 0x5f000003;  // param: not 0 the second line
inline constexpr TypeId kOverlayTitleMenu = 0x5f000005;
// x + y: the item 0..7; param: the menu's handle.
inline constexpr TypeId kOverlayTitleMenuItem = 0x5f000006;
// param >= 0: the help line, the first row of the page (0 or 9);
// param < 0: the options caption, which stays until the list is cleared.
inline constexpr TypeId kOverlayOptionHelp = 0x5f000008;
inline constexpr TypeId kOverlayOptionLabel = 0x5f000009;  // param: 9 * column + row
// x: destination y; y: the lamp's picture row; param: an option-word mask.
inline constexpr TypeId kOverlayOptionLamp = 0x5f00000a;
// x: a system task's handle (0: none); y: destination y; param: the task's
// word index 3 or 4 with a task, else a settings-word field mask.
inline constexpr TypeId kOverlayOptionOnesDigit = 0x5f00000b;
inline constexpr TypeId kOverlayOptionTensDigit = 0x5f00000c;
// x: destination y; y: the picture row; param: an option-word field mask.
inline constexpr TypeId kOverlayOptionSelector = 0x5f00000d;
inline constexpr TypeId kOverlayTitleSlideShow = 0x5f000011;
inline constexpr TypeId kOverlayScrollingLine = 0x5f000012;  // y: the picture row
// x: source left (high), top (low); y: width (high), height (bits 0-11);
// param: life in updates.
inline constexpr TypeId kOverlayCentredPicture = 0x5f000013;
inline constexpr TypeId kOverlayPracticeSelect = 0x5f000014;
inline constexpr TypeId kOverlayPracticeStageNumber = 0x5f000015;
inline constexpr TypeId kOverlayPracticeStageCaption = 0x5f000016;
inline constexpr TypeId kOverlayPracticeSubOption = 0x5f000017;
// x: destination x (high), y (low); y: source left (high), top (low);
// param: width (high), height (bits 0-11), flash flag (bits 12-15).
inline constexpr TypeId kOverlayFlashPiece = 0x5f000018;
inline constexpr TypeId kOverlayTwinkleBurst = 0x5f000019;
// x: destination x (low), y (high); y: first cell (low), cells (high);
// param: blink mode (1 blinks, 2 one frame, 16 + r blinks on cursor row r).
inline constexpr TypeId kOverlayTextCell = 0x5f00001a;
inline constexpr TypeId kOverlayPlayerCaption = 0x5f00001b;
inline constexpr TypeId kOverlayPlayerLabel = 0x5f00001c;    // param: character 0..3
inline constexpr TypeId kOverlayPlayerPicture = 0x5f00001d;  // param: picture row
// x: destination x (low), y (high); y: bytes source left, top, width,
// height in 16-pixel units; param: phase 0..5 (low), target (high).
inline constexpr TypeId kOverlayScenePiece = 0x5f00001e;
inline constexpr TypeId kOverlayRecordQuarter = 0x5f00001f;  // param: quarter 1..4

// Text-cell blink modes.
inline constexpr i32 kTextCellBlink = 1;
inline constexpr i32 kTextCellOneFrame = 2;
inline constexpr i32 kTextCellBlinkOnRow = 16;  // + the cursor row

// Help-line rows (H) by options row, bit 7: a two-line help.
inline constexpr int kHelpRows = 18;
extern const u8 kOptionHelpRows[kHelpRows];

// Kinds of the family without a set-up keep the base routine and end at once.
void InitOverlayFamily5F(COverlayTask& task, const SpawnRecord& record);

bool UpdateRisingLogo(CGameObject* self);
bool UpdateTypedLine(CGameObject* self);
bool UpdateTitleMenu(CGameObject* self);
bool UpdateTitleMenuItem(CGameObject* self);
bool UpdateOptionHelpLine(CGameObject* self);
bool UpdateOptionLabel(CGameObject* self);
bool UpdateOptionLamp(CGameObject* self);
bool UpdateOptionOnesDigit(CGameObject* self);
bool UpdateOptionTensDigit(CGameObject* self);
bool UpdateOptionSelector(CGameObject* self);
bool UpdateTitleSlideShow(CGameObject* self);
bool UpdateScrollingLine(CGameObject* self);
bool UpdatePracticeSelect(CGameObject* self);
bool UpdatePracticeStageNumber(CGameObject* self);
bool UpdatePracticeStageCaption(CGameObject* self);
bool UpdatePracticeSubOption(CGameObject* self);
bool UpdateFlashPiece(CGameObject* self);
bool UpdateTwinkleBurst(CGameObject* self);
bool UpdateTextCell(CGameObject* self);
bool UpdatePlayerCaption(CGameObject* self);
bool UpdatePlayerLabel(CGameObject* self);
bool UpdateScenePiece(CGameObject* self);
bool UpdateRecordQuarter(CGameObject* self);
