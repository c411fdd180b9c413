#pragma once
// Lives, misses and continues: the lives display, what happens when the ship
// is lost (level penalty, blast, respawn, game over) and the two lines of
// "result.txt" that belong to them. Lives -1 are endless: nothing is counted
// down and the display is hidden.
#include <string>

#include "engine/base/types.h"
#include "engine/platform/sprite_list.h"
#include "world/objects/call_trace.h"

class CLifeCounter {
  public:
    CLifeCounter() = default;
    virtual ~CLifeCounter() = default;
    CLifeCounter(const CLifeCounter&) = delete;
    CLifeCounter& operator=(const CLifeCounter&) = delete;

    bool Reset(i32 lives, i32 continues);
    void Draw();
    // The ship has been lost.
    void OnMiss();
    // A 1-up picked up at (x, y).
    void AddLife(i32 x, i32 y);
    void Continue();
    // Appends "MissCount" and "Continue" of the section to text and clears the
    // stage counts. The stage is not used.
    void WriteResultLines(bool isTotal, i16 stage, std::string& text);

    // Lives left (-1: endless).
    i32 GetLives() const { return m_livesLeft; }
    u32 GetMisses() const { return m_missesTotal; }
    i32 GetContinuesLeft() const { return m_continuesLeft; }
    u32 GetContinuesUsed() const { return m_continuesTotal; }

    CSpriteList m_sprites;
    Sprite* m_icon = nullptr;
    Sprite* m_digit = nullptr;
    i32 m_livesLeft = 0;
    u32 m_missesTotal = 0;
    u32 m_missesStage = 0;
    i32 m_continuesLeft = 0;
    u32 m_continuesTotal = 0;
    u32 m_continuesStage = 0;
};
