#pragma once
// The options menu's scene and its page builder, and the palette-entry ramp
// stage scripts start (both family 0x6f).
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CGameObject;
class CSystemTask;

// x: the start amount, y: the target, param: the step.
inline constexpr TypeId kTaskEntry218Ramp = 0x6f00000b;

// The options task's words.
namespace options_menu {
inline constexpr int kState = 0, kRow = 1, kFrames = 2, kTitle = 3, kPort = 4, kPage = 5;
inline constexpr int kTitles = 13;
// Port index 50 is CD audio.
inline constexpr i32 kCdPort = 50;
}  // namespace options_menu

// The sound test's titles as shown, and the song each plays.
struct SoundTestTitle {
    const char* name;
    u32 song;
};
extern const SoundTestTitle kSoundTestTitles[options_menu::kTitles];

// The port after `port` among count MIDI ports: CD audio to port 0, each port
// in turn, then CD audio again; an index no port has goes to CD audio.
i32 NextMusicPort(i32 port, u32 count);

void InitOptionsMenu(CSystemTask& task, const SpawnRecord& record);
void InitEntry218Ramp(CSystemTask& task, const SpawnRecord& record);

// Clears the overlay list and adds the pieces of one page.
void BuildOptionsPage(CGameObject* task, i32 page);

bool UpdateOptionsMenu(CGameObject* self);
bool UpdateEntry218Ramp(CGameObject* self);
