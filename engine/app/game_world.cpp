#include "engine/app/game_world.h"

CGameWorld theWorld;

CGameWorld::CGameWorld() = default;

CGameWorld::~CGameWorld() = default;
