#pragma once
// The device calls of the system tasks, in one place so that tests can see
// and steer them.
#include "engine/app/game_world.h"
#include "engine/base/types.h"
#include "world/objects/call_trace.h"

inline u32 TaskMusicPosition() { return theWorld.m_music.Position(); }
inline void TaskSetMusicVolume(u8 volume) { theWorld.m_music.SetMasterVolume(volume); }
inline void TaskMusicPlayToEnd() { theWorld.m_music.PlayToEnd(); }
inline void TaskSetFadeLevel(i32 level) { theWorld.m_screen.SetFadeLevel(level, 0); }
// The flashback banks.
inline void TaskSelectBank(i32 bank) {
    (void)bank;
    TraceCall("movie.SelectBank");
}
inline void TaskCaptureSnapshot() { TraceCall("movie.CaptureSnapshot"); }
inline void TaskPlaySnapshot() { TraceCall("movie.PlaySnapshot"); }
