/*
 * Forwards song, volume, tempo and fade calls to theWorld through virtual methods, with one
 * replaceable current object that TheStageDevices() hands out.
 */
#include "flow/script/stage_devices.h"

#include "engine/app/game_world.h"

namespace {

StageDevices theWorldStageDevices;
StageDevices* theStageDevices = &theWorldStageDevices;

}  // namespace

bool StageDevices::PlaySong(u8 loop, u32 song) { return theWorld.m_music.PlaySong(loop, song); }
bool StageDevices::SetMasterVolume(u8 volume) { return theWorld.m_music.SetMasterVolume(volume); }
u32 StageDevices::Position() { return theWorld.m_music.Position(); }
void StageDevices::PlayToEnd() { theWorld.m_music.PlayToEnd(); }
bool StageDevices::SetTempo(u32 bpm) { return theWorld.m_music.SetTempo(bpm); }
void StageDevices::SetFadeLevel(i32 level, i32 contrast) {
    theWorld.m_screen.SetFadeLevel(level, contrast);
}

StageDevices& TheStageDevices() { return *theStageDevices; }

// The pointer is kept but not deleted here, so the caller must keep a replacement alive until it
// is swapped out.
void SetStageDevices(StageDevices* devices) {
    theStageDevices = devices != nullptr ? devices : &theWorldStageDevices;
}
