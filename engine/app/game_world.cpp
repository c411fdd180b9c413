#include "engine/app/game_world.h"

CGameWorld theWorld;

CGameWorld::CGameWorld() = default;

CGameWorld::~CGameWorld() {
    // The objects go first, in the order of the world's reset, while the
    // parts they report to on the way out are still alive.
    m_playerList.Clear();
    m_enemyList.Clear();
    m_playerShotList.Clear();
    m_enemyShotList.Clear();
    m_effectList.Clear();
    m_overlayList.Clear();
    m_taskList.Clear();
}
