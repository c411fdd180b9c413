#pragma once
// The system tasks that run the front end's scenes (family 0x6f): the boot
// screen, the loading counter, the record browser, the character select and
// its scrolling text screen, and the two drawing operations they share.
// Each scene keeps its state in m_work[0..5] and ends its mode through a bit
// of m_requests.
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CGameObject;
class CSystemTask;

// param: 1 when the files are to be read into the cache first, else 0.
inline constexpr TypeId kTaskBootScreen = 0x6f000001;
// param: the boot screen's preload flag.
inline constexpr TypeId kTaskLoading = 0x6f000002;
// param: -1 fades in first (the records mode), 0 builds at once (a list change).
inline constexpr TypeId kTaskRecordBrowser = 0x6f000003;
inline constexpr TypeId kTaskPlayerSelect = 0x6f000006;
inline constexpr TypeId kTaskTextScroller = 0x6f000007;
// The opening (set up with the timed scenes, opening_scenes.h) and the
// options menu.
inline constexpr TypeId kTaskOpening = 0x6f000008;
inline constexpr TypeId kTaskOptionsMenu = 0x6f00000a;

// The text screen of the character select: 60 rows of 320 code bytes.
inline constexpr u16 kTextScreenEntry = 79;
inline constexpr i32 kTextScreenColumns = 320;
inline constexpr i32 kTextScreenRows = 60;
// Code shown for every cell while pictures are off, and for a byte outside the map.
inline constexpr u8 kTextCodeBlank = 180;

// Sets the routine and the start words of a family-0x6f scene; a kind
// without a scene here keeps the base routine and ends on its first update.
void InitFrontEndScene(CSystemTask& task, const SpawnRecord& record);

// One text cell per decimal digit of value, right-aligned: the ones digit at
// (x, y), each further digit 24 pixels to the left; digit d is cell 8d + 1.
void DrawNumberCells(u32 value, i32 x, i32 y, i32 mode);
// One 8x8 cell of an 80x60 text screen into destinationSlot at
// (8 column, 8 row): the quadrant of code's 16x16 glyph in slot 4 chosen by
// the parities of column and row.
void DrawTextQuadrant(i32 column, i32 row, i32 code, i32 destinationSlot);
// The code byte of a text-screen map, kTextCodeBlank for an index outside it.
u8 TextMapCode(const u8* map, u32 size, i64 index);

bool UpdateBootScreen(CGameObject* self);
bool UpdateLoading(CGameObject* self);
bool UpdateRecordBrowser(CGameObject* self);
bool UpdatePlayerSelect(CGameObject* self);
bool UpdateTextScroller(CGameObject* self);
