#pragma once
// The world's frame for the game modes: the reset at the start of a scene,
// one logic step, the draw, the light frame of the menu-like modes and the
// system keys. They hold no state of their own and work on theWorld.
#include "engine/app/app_flags.h"
#include "engine/base/types.h"

// Empties every list and resets every part of the world. lives -1: endless.
void ResetWorld(i32 kunLevel, i32 shouBonus, i32 lives, i32 continues);

// Empties the seven object lists (only the lists), in the reset's order.
void ClearObjectLists();
// One logic step: emitters, the seven lists, the band scroll.
void UpdateWorld();
// Draws the emitters and the six drawn lists; the score and lives displays too with withHud.
void DrawWorld(bool withHud);
// Update and draw of the menu-like modes (effects, overlays, tasks, bands).
void UpdateMenuWorld();
// Acts on the frame's key code (only its low byte counts).
void HandleSystemKey(u32 code);

// The devices the system keys act on: the world's own screen, sound and
// music by default. Tests put a recorder in their place.
class SystemKeyDevices {
  public:
    virtual ~SystemKeyDevices() = default;
    virtual void SaveScreenshot();
    virtual void SetSoundSwitches(u8 stereo, u8 enabled);
    virtual void SetMusicEnabled(u8 on);
    virtual void StopMusic();
    virtual void SetRemap(u8 on);
    virtual void RestoreSurfaces();
    virtual void SetPageFlip(u8 on);
    virtual void SetFadeLevel(i32 level, i32 contrast);
};
// null: back to the world's own devices.
void SetSystemKeyDevices(SystemKeyDevices* devices);
