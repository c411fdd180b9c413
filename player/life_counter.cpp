/*
 * Runs the player's stock of ships and the miss and continue counts, and shows the stock as an
 * icon and a digit. Reset comes first and creates both sprites; later calls change m_livesLeft and
 * the digit's visibility, and Draw turns the count into a digit cell. A lost ship also acts on the
 * shared world: it lowers the level and adds the effects, the next ship and, with the last life,
 * the game-over overlay. The stage counts run until WriteResultLines clears them, the totals until
 * the next Reset.
 */
#include "player/life_counter.h"

#include <cstdio>

#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "player/player_units.h"
#include "world/effects/effect_family41.h"

namespace {

constexpr i32 kEndlessLives = -1;
constexpr i32 kMostLives = 10;
constexpr i32 kLivesAfterContinue = 6;
// The overlay a lost last ship raises.
constexpr TypeId kGameOverOverlay = 0x51000002;
constexpr int kMissSound = 11;
constexpr int kMissDebris = 30;

// One debris step in quarter pixels, -63..64.
i32 DebrisStep() { return (NextRandom() & 127) - 63; }

}  // namespace

bool CLifeCounter::Reset(i32 lives, i32 continues) {
    TraceCall("lives.Reset");
    // Empties the list before the two Adds below, so repeated Resets leave two sprites, not four.
    m_sprites.Reset();
    m_icon = m_digit = nullptr;
    m_livesLeft = lives;
    m_missesTotal = m_missesStage = 0;
    m_continuesLeft = continues;
    m_continuesTotal = m_continuesStage = 0;

    const u8 shown = lives != kEndlessLives ? 1 : 0;
    const i32 c = static_cast<i32>(theWorld.m_options.GetField(kOptCharacter));
    m_icon = m_sprites.Add();
    if (m_icon != nullptr) {
        m_icon->src = RECT{48 * c, 432, 48 * c + 47, 455};
        m_icon->destX = 12;
        m_icon->destY = 12;
        m_icon->visible = shown;
    }
    m_digit = m_sprites.Add();
    if (m_digit != nullptr) {
        m_digit->destX = 72;
        m_digit->destY = 12;
        m_digit->visible = shown;
    }
    return true;
}

void CLifeCounter::Draw() {
    TraceCall("lives.Draw");
    // The ships in reserve, 0..9; the digit is hidden at 0 and -1 lives.
    if (m_digit != nullptr && m_livesLeft >= 1) {
        // With 6 lives k is 5 and the cell starts at x = 120; 10 lives show 9, so one digit is
        // enough.
        const i32 k = (m_livesLeft - 1) % 10;
        m_digit->src = RECT{24 * k, 336, 24 * k + 23, 359};
    }
    m_sprites.Draw();
}

void CLifeCounter::OnMiss() {
    CGameWorld& w = theWorld;
    w.m_level = w.m_level < 8 ? 0 : static_cast<i16>(w.m_level - 8);
    PlayEffectSound(kMissSound, WrapMul(WrapSub(w.m_playerX, 320), 16));

    const i32 x = w.m_playerX;
    const i32 y = w.m_playerY;
    w.m_effectList.Add(MakeSpawnRecord(x, y, kEffectExplosion, 0u));
    for (u32 quarter = 0; quarter < 4; ++quarter) {
        w.m_effectList.Add(MakeSpawnRecord(x, y, kEffectLostShipPiece, quarter));
    }
    for (int k = 0; k < kMissDebris; ++k) {
        // dy is drawn before dx; swapping them would give different debris from the same random
        // sequence.
        const i32 dy = DebrisStep();
        const i32 dx = DebrisStep();
        const POINT velocity{dx, dy};
        w.m_effectList.Add(MakeSpawnRecord(x, y, kEffectDebris, &velocity));
    }
    // Added whatever the number of lives, even when this miss ends the game.
    w.m_playerList.Add(MakeSpawnRecord(x, y, kShip, 1u));

    ++m_missesTotal;
    ++m_missesStage;
    // Counted down only from a ship in play: 0 never becomes endless.
    if (m_livesLeft >= 1) {
        --m_livesLeft;
        if (m_livesLeft == 0) {
            if (m_digit != nullptr) m_digit->visible = 0;
            w.m_overlayList.Add(MakeSpawnRecord(0, 0, kGameOverOverlay));
        }
    }
}

void CLifeCounter::AddLife(i32 x, i32 y) {
    TraceCall("lives.AddLife");
    // At 10 lives, or with endless lives, the pick-up goes to the score keeper instead.
    if (m_livesLeft != kEndlessLives && m_livesLeft < kMostLives) {
        ++m_livesLeft;
    } else {
        theWorld.m_score.AddKun(x, y);
    }
}

void CLifeCounter::Continue() {
    m_livesLeft = kLivesAfterContinue;
    --m_continuesLeft;
    ++m_continuesTotal;
    ++m_continuesStage;
    if (m_digit != nullptr) m_digit->visible = 1;
}

void CLifeCounter::WriteResultLines(bool isTotal, i16 /*stage*/, std::string& text) {
    char line[64];
    int n = std::snprintf(line, sizeof line, "MissCount                 %3u",
                          isTotal ? m_missesTotal : m_missesStage);
    if (n > 0) text.append(line, static_cast<std::size_t>(n));
    text += "\r\n";
    n = std::snprintf(line, sizeof line, "Continue                  %3u",
                      isTotal ? m_continuesTotal : m_continuesStage);
    if (n > 0) text.append(line, static_cast<std::size_t>(n));
    text += "\r\n";
    // Cleared after either kind of section, so a stage's own lines must be written before the
    // totals.
    m_missesStage = 0;
    m_continuesStage = 0;
}
