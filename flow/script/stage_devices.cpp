#include "flow/script/stage_devices.h"

#include "engine/app/game_world.h"

namespace {

StageDevices theWorldStageDevices;
StageDevices* theStageDevices = &theWorldStageDevices;

}  // namespace

bool StageDevices::PlaySong(u8 loop, u32 song) { return theWorld.m_music.PlaySong(loop, song); }

StageDevices& TheStageDevices() { return *theStageDevices; }

void SetStageDevices(StageDevices* devices) {
    theStageDevices = devices != nullptr ? devices : &theWorldStageDevices;
}
