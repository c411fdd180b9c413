#pragma once
// The collision judge. A stand-in with the one operation the lock-on laser
// calls; the judge itself replaces it.
#include "engine/base/types.h"

class CGameObject;
class CEnemy;

class CCollisionJudge {
  public:
    // A lock-on laser has reached its enemy: one lock fewer on it, one more
    // hit of the volley for the score keeper, the laser's life used, and the
    // laser's damage (bits 16 to 23 of its TypeId) taken from the enemy.
    static void OnLaserHitsEnemy(CGameObject* laser, CEnemy* enemy);
};
