#pragma once
// The timed scenes of family 0x6f: the opening's whole choreography, and the
// fade sequence and the picture scene that the ending scripts start. Each
// counts its frames in m_work[0].
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CGameObject;
class CSystemTask;

// The opening's frames run from kOpeningFirstFrame; kReqDone is raised at
// kOpeningDoneFrame. kTaskOpening itself is named with the other scenes.
inline constexpr i32 kOpeningFirstFrame = -420;
inline constexpr i32 kOpeningDoneFrame = 4343;
inline constexpr TypeId kTaskFadeSequence = 0x6f000004;
inline constexpr TypeId kTaskEndingScene = 0x6f000005;

// The text-screen maps the opening reveals: entries 80 and 81 are 124 cells
// wide, entry 82 is 80.
inline constexpr u16 kOpeningMapA = 80;
inline constexpr u16 kOpeningMapB = 81;
inline constexpr u16 kOpeningMapC = 82;
// The ending pictures: entry kEndingPictureEntry + character, or with the
// special ending kSpecialEndingPictureEntry + character (character 3 has one).
inline constexpr u16 kEndingPictureEntry = 83;
inline constexpr u16 kSpecialEndingPictureEntry = 87;
inline constexpr i32 kEndingPictureFrame = 13230;

// Sets the routine and the frame of the three scenes; false for any other
// kind (left to the other scenes' set-up).
bool InitOpeningScene(CSystemTask& task, const SpawnRecord& record);

bool UpdateOpening(CGameObject* self);
bool UpdateFadeSequence(CGameObject* self);
bool UpdateEndingScene(CGameObject* self);

// The opening's text-screen reveals at frame t into slots 5 and 6, from
// entries 80 to 82 as they stand (bytes outside an entry show the blank code).
void DrawOpeningReveals(i32 t);
