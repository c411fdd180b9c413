#include "world/world_frame.h"

#include "engine/app/game_world.h"
#include "world/objects/object_handles.h"

namespace {

SystemKeyDevices theWorldDevices;
SystemKeyDevices* theKeyDevices = &theWorldDevices;

u8 Bit(const CBitFlags& flags, u32 mask) { return flags.Test(mask) ? 1 : 0; }

// The palette follows the stored brightness and contrast: 0..99 gives -200..196.
void UpdateFade() {
    const i32 brightness = static_cast<i32>(theWorld.m_settings.GetField(kSetBrightness));
    const i32 contrast = static_cast<i32>(theWorld.m_settings.GetField(kSetContrast));
    theKeyDevices->SetFadeLevel(brightness * 4 - 200, contrast * 4 - 200);
}

// One step of a 0..99 field: up from 99 wraps to 0, down from below 10 to 99.
void StepPercentField(u32 mask, i32 step) {
    i32 value = static_cast<i32>(theWorld.m_settings.GetField(mask)) + step;
    if (step > 0) {
        if (value >= 100) value = 0;
    } else if (value < 0 || value > 99) {
        value = 99;
    }
    theWorld.m_settings.SetField(mask, static_cast<u32>(value));
    UpdateFade();
}

}  // namespace

void SetSystemKeyDevices(SystemKeyDevices* devices) {
    theKeyDevices = devices != nullptr ? devices : &theWorldDevices;
}

void ClearObjectLists() {
    CGameWorld& w = theWorld;
    w.m_playerList.Clear();
    w.m_enemyList.Clear();
    w.m_playerShotList.Clear();
    w.m_enemyShotList.Clear();
    w.m_effectList.Clear();
    w.m_overlayList.Clear();
    w.m_taskList.Clear();
}

void ResetWorld(i32 kunLevel, i32 shouBonus, i32 lives, i32 continues) {
    CGameWorld& w = theWorld;
    ClearObjectLists();
    // Every object is gone: the handles of the new scene start afresh.
    RestartObjectHandles();
    w.m_emitters.ResetAll();
    w.m_bands.Reset();
    w.m_score.Reset(static_cast<i8>(kunLevel), static_cast<u32>(shouBonus));
    w.m_lives.Reset(lives, continues);
    w.m_replay.Reset();
    w.m_records.SetMode(Bit(w.m_options, kOptKeyControl), Bit(w.m_options, kOptPractice));
    w.m_movie.Reset();
    w.m_script.m_holds.Assign(0);
}

void UpdateWorld() {
    CGameWorld& w = theWorld;
    // The song's logic position moves first, so every list of this frame sees
    // the same position.
    w.m_music.AdvanceLogicFrame();
    w.m_emitters.Update();
    w.m_playerList.Update();
    w.m_playerShotList.Update();
    w.m_enemyList.Update();
    w.m_enemyShotList.Update();
    w.m_effectList.Update();
    w.m_overlayList.Update();
    w.m_taskList.Update();
    w.m_bands.Step();
}

void DrawWorld(bool withHud) {
    CGameWorld& w = theWorld;
    w.m_emitters.Draw();
    w.m_effectList.Draw();
    w.m_enemyList.Draw();
    w.m_enemyShotList.Draw();
    w.m_playerList.Draw();
    w.m_playerShotList.Draw();
    w.m_overlayList.Draw();
    if (withHud) {
        w.m_score.Draw();
        w.m_lives.Draw();
    }
}

void UpdateMenuWorld() {
    CGameWorld& w = theWorld;
    w.m_music.AdvanceLogicFrame();
    w.m_effectList.Update();
    w.m_effectList.Draw();
    w.m_overlayList.Update();
    w.m_taskList.Update();
    w.m_overlayList.Draw();
    w.m_bands.Step();
}

void HandleSystemKey(u32 code) {
    CBitFlags& options = theWorld.m_options;
    switch (code & 0xFFu) {
        case 1:  // Esc
            theWorld.m_requests.Set(kReqBack);
            break;
        case 4:   // Print Screen
        case 26:  // F11
        case 27:  // F12
            theKeyDevices->SaveScreenshot();
            break;
        case 16: {  // F1: sound off, on, on in stereo
            const u32 mode = options.GetField(kOptSoundMode);
            options.SetField(kOptSoundMode, mode == 0 ? 1 : mode == 1 ? 3 : 0);
            theKeyDevices->SetSoundSwitches(Bit(options, kOptStereo), Bit(options, kOptSoundOn));
            break;
        }
        case 17:  // F2: music
            options.Toggle(kOptMusic);
            theKeyDevices->SetMusicEnabled(Bit(options, kOptMusic));
            theKeyDevices->StopMusic();
            break;
        case 18:  // F3: blinking laser trails, seen as they are next drawn
            options.Toggle(kOptBlink);
            break;
        case 19:  // F4: colour remap of the stage pictures
            options.Toggle(kOptRemap);
            theKeyDevices->SetRemap(Bit(options, kOptRemap));
            theKeyDevices->RestoreSurfaces();
            break;
        case 20:  // F5, F6: brightness
            StepPercentField(kSetBrightness, 10);
            break;
        case 21:
            StepPercentField(kSetBrightness, -10);
            break;
        case 22:  // F7, F8: contrast
            StepPercentField(kSetContrast, 10);
            break;
        case 23:
            StepPercentField(kSetContrast, -10);
            break;
        case 24:  // F9: page flip
            options.Toggle(kOptPageFlip);
            theKeyDevices->SetPageFlip(Bit(options, kOptPageFlip));
            break;
        default:  // no key, the keys the modes act on, and codes above 27
            break;
    }
}

// The world's own devices.
void SystemKeyDevices::SaveScreenshot() { theWorld.m_screen.SaveScreenshot(); }
void SystemKeyDevices::SetSoundSwitches(u8 stereo, u8 enabled) {
    theWorld.m_sound.SetSwitches(stereo, enabled);
}
void SystemKeyDevices::SetMusicEnabled(u8 on) { theWorld.m_music.SetEnabled(on); }
void SystemKeyDevices::StopMusic() { theWorld.m_music.Silence(); }
void SystemKeyDevices::SetRemap(u8 on) { theWorld.m_screen.SetRemap(on != 0); }
void SystemKeyDevices::RestoreSurfaces() { theWorld.m_screen.RestoreSurfaces(); }
void SystemKeyDevices::SetPageFlip(u8 on) { theWorld.m_screen.SetPageFlip(on != 0); }
void SystemKeyDevices::SetFadeLevel(i32 level, i32 contrast) {
    theWorld.m_screen.SetFadeLevel(level, contrast);
}
