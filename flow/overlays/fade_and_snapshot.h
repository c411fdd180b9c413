#pragma once
// Two operations the front end's overlays and scenes share: the fade out
// after a menu choice, and showing a record's screen again with a picture
// over it in slot 13.
#include "engine/base/types.h"

class CRecordTable;

// The brightness fade from 0 to -255 in steps of -8, and the input locked
// until the next mode unlocks it.
void StartFadeOut();

// Clears the effects, restores the snapshot of the record at row (as still
// effects) and loads pictureId into slot 13 with colour key 0. A row without
// a snapshot, or out of range, restores nothing; the picture is still
// loaded. A picture that fails (the snapshot's or slot 13's) raises
// kReqPictureFailed. True when everything loaded.
// This form reads the net table while m_showNetRecords is set, else the
// player's own.
bool ShowRecordSnapshot(i32 row, u32 pictureId);
// This form reads the table given (the front end always gives m_records).
bool ShowRecordSnapshot(const CRecordTable& table, i32 row, u32 pictureId);
