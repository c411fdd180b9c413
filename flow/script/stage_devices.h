#pragma once
// The devices the stage script and the stage's tasks act on: the world's own
// music player by default. Tests put a recorder in their place.
#include "engine/base/types.h"

class StageDevices {
  public:
    virtual ~StageDevices() = default;
    virtual bool PlaySong(u8 loop, u32 song);
    // The stage's tasks: the music fade, the bar sync, the screen fades.
    virtual bool SetMasterVolume(u8 volume);
    // The song's logic position (ticks of 768 to the quarter).
    virtual u32 Position();
    virtual void PlayToEnd();
    // The name entry's wind-down.
    virtual bool SetTempo(u32 bpm);
    virtual void SetFadeLevel(i32 level, i32 contrast);
};

// The devices in use.
StageDevices& TheStageDevices();
// null: back to the world's own devices.
void SetStageDevices(StageDevices* devices);
