// The stage boss of family 0x29 and everything it puts out.
#include "enemies/stage7/enemy_family29.h"

void InitArmBossKind(CEnemy&, const SpawnRecord&) {}
