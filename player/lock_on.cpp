// The lock-on controllers and sights. Press, release and held are button 2's edges and state in
// the frame's pad; "putting out a sight" adds one at the ship with the ship as its param. A
// controller's every switch of the ship's cursor mode also puts the cursor on the ship.
#include "player/lock_on.h"

#include <algorithm>

#include "enemies/enemy_list.h"
#include "engine/base/geometry.h"
#include "engine/base/math_tables.h"
#include "engine/platform/sprite_list.h"
#include "player/player_common.h"
#include "player/player_shots.h"
#include "player/player_units.h"

using namespace player;

namespace {

bool Alive(const CGameObject* o) { return o != nullptr && o->m_alive != 0; }

// ---- Controllers -----------------------------------------------------------------------------

constexpr UpdateRoutine kControlRoutines[8] = {
    &UpdateLockOnHold,     &UpdateLockOnPress, &UpdateLockOnAlways,     &UpdateLockOnAuto,
    &UpdateLockOnHoldKeys, &UpdateLockOnPress, &UpdateLockOnAlwaysKeys, &UpdateLockOnAuto,
};

// A short protection on release: the flash is raised to at least n frames.
void RaiseFlash(CGameObject* ship, i32 n) {
    if (ship == nullptr) return;
    ShipWork s(*ship);
    if (s.m_flashFrames < n) s.m_flashFrames = n;
}

void CursorMode(CGameObject* ship, bool locking) {
    if (ship != nullptr) SetShipCursorMode(*ship, locking, true);
}

void PutOutSight(CGameObject& control, const CGameObject& ship) {
    theWorld.m_playerShotList.Add(MakeSpawnRecord(ship.m_x, ship.m_y, kLockOnSight, ship.Handle()));
    LockOnControlWork(control).m_sightOut = 1;
}

// Characters 0 and 1: the sight out while button 2 is held, the lasers released with it.
bool UpdateHold(CGameObject* self, bool keys) {
    CGameWorld& world = theWorld;
    const PadState& pad = world.m_pad;
    LockOnControlWork c(*self);
    CPlayerUnit* ship = UnitOf(c.m_ship);
    const bool alive = Alive(ship);
    if (c.m_sightOut == 0) {
        if (pad.pressed2 != 0 && alive) {
            PutOutSight(*self, *ship);
            CursorMode(ship, true);
            // A level-up still pending from the last volley is called off.
            if (keys) world.m_score.OnLaserHit(0);
        }
    } else if (pad.released2 != 0 || !alive) {
        if (world.m_lasersPending != 0) {
            world.m_releaseLasers = 1;
            if (world.m_lasersFired == 0) RaiseFlash(ship, 30);
        }
        if (keys && pad.released2 != 0) CursorMode(ship, false);
        c.m_sightOut = 0;
    }
    return alive;
}

// Character 2: the sight is out from the first frame; a press sends the lasers off, and once one
// of a volley flies the rest follow as they are locked.
bool UpdateAlways(CGameObject* self, bool keys) {
    CGameWorld& world = theWorld;
    const PadState& pad = world.m_pad;
    LockOnControlWork c(*self);
    CPlayerUnit* ship = UnitOf(c.m_ship);
    const bool alive = Alive(ship);
    world.m_releaseLasers = world.m_liveLasers != world.m_lasersPending ? 1 : 0;
    if (c.m_sightOut == 0 && alive) {
        PutOutSight(*self, *ship);
        CursorMode(ship, false);
    }
    if (pad.pressed2 != 0) {
        if (world.m_lasersPending != 0) {
            world.m_releaseLasers = 1;
            if (world.m_lasersFired == 0) RaiseFlash(ship, 60);
        }
        if (keys) CursorMode(ship, true);
    }
    if (keys && pad.released2 != 0) CursorMode(ship, false);
    return alive;
}

}  // namespace

void InitLockOnControl(CPlayerUnit& unit, const SpawnRecord& record) {
    LockOnControlWork w(unit);
    unit.m_update = kControlRoutines[(KeyControl() ? 4 : 0) + (Character() & 3)];
    w.m_ship = record.SignedWord();
    w.m_sightOut = 0;
}

bool UpdateLockOnHold(CGameObject* self) { return UpdateHold(self, false); }
bool UpdateLockOnHoldKeys(CGameObject* self) { return UpdateHold(self, true); }
bool UpdateLockOnAlways(CGameObject* self) { return UpdateAlways(self, false); }
bool UpdateLockOnAlwaysKeys(CGameObject* self) { return UpdateAlways(self, true); }

bool UpdateLockOnPress(CGameObject* self) {
    CGameWorld& world = theWorld;
    const PadState& pad = world.m_pad;
    LockOnControlWork c(*self);
    CPlayerUnit* ship = UnitOf(c.m_ship);
    const bool alive = Alive(ship);
    if (c.m_sightOut == 0) {
        // No new sight while a laser of the last volley still lives.
        if (pad.pressed2 != 0 && world.m_liveLasers == 0 && alive) {
            PutOutSight(*self, *ship);
            CursorMode(ship, true);
        }
    } else if (pad.released2 != 0 || !alive) {
        CursorMode(ship, false);
        if (world.m_lasersPending != 0) {
            world.m_releaseLasers = 1;
            RaiseFlash(ship, 30);
        }
        c.m_sightOut = 0;
    }
    return alive;
}

bool UpdateLockOnAuto(CGameObject* self) {
    CGameWorld& world = theWorld;
    const PadState& pad = world.m_pad;
    LockOnControlWork c(*self);
    CPlayerUnit* ship = UnitOf(c.m_ship);
    const bool alive = Alive(ship);
    // Every laser leaves as soon as it is locked.
    world.m_releaseLasers = 1;
    if (c.m_sightOut == 0) {
        if (pad.pressed2 != 0 && world.m_liveLasers == 0 && alive) {
            PutOutSight(*self, *ship);
            CursorMode(ship, true);
        }
    } else if (pad.released2 != 0 || !alive) {
        CursorMode(ship, false);
        c.m_sightOut = 0;
    }
    return alive;
}

// ---- Sights ----------------------------------------------------------------------------------

namespace {

constexpr UpdateRoutine kSightRoutines[8] = {
    &UpdateSightChar0, &UpdateSightChar1, &UpdateSightChar2, &UpdateSightChar3,
    &UpdateSightChar0, &UpdateSightChar1, &UpdateSightChar2, &UpdateSightChar3,
};

// The fourth character's sight circles the ship at this radius before it closes in.
constexpr i32 kCircleRadius = 200;

void MoveSight(CGameObject& o, i32 dx, i32 dy) {
    o.m_x = WrapAdd(o.m_x, dx);
    o.m_y = WrapAdd(o.m_y, dy);
    if (o.m_sprite != nullptr) {
        o.m_sprite->destX = WrapAdd(o.m_sprite->destX, dx);
        o.m_sprite->destY = WrapAdd(o.m_sprite->destY, dy);
    }
}

// The sprite centred on (x, y), whatever its opening.
void CentreSight(CGameObject& o) {
    const Sprite* s = o.m_sprite;
    if (s == nullptr) return;
    SetDestination(o, WrapSub(o.m_x, (s->src.right - s->src.left + 1) >> 1),
                   WrapSub(o.m_y, (s->src.bottom - s->src.top + 1) >> 1));
}

void Detach(CGameObject& o) {
    SightWork(o).m_ship = 0;
    o.m_hittable = 0;
}

// The fourth character's sprite on its circle around the ship, 4 degrees further each frame.
void CircleShip(CGameObject& o, i32 t, i32 radius) {
    const CGameWorld& world = theWorld;
    const i32 angle = WrapMul(40, t);
    SetDestination(o, WrapAdd(WrapMul(CosTenths(angle), radius) >> 8, WrapSub(world.m_playerX, 48)),
                   WrapAdd(WrapMul(SinTenths(angle), radius) >> 8, WrapSub(world.m_playerY, 48)));
}

i32 CircleRadius(i32 t) { return std::max(WrapMul(5, WrapSub(120, t)), 0) + kCircleRadius; }

// s pixels along the line to the point, each axis (d × InverseLength(d) × s) >> 12.
POINT StepToward(const CGameObject& o, const POINT& to, i32 s) {
    const i32 dx = WrapSub(to.x, o.m_x);
    const i32 dy = WrapSub(to.y, o.m_y);
    const i32 l = InverseLength(dx, dy);
    return POINT{WrapMul(WrapMul(dx, l), s) >> 12, WrapMul(WrapMul(dy, l), s) >> 12};
}

bool NearestLockable(i32 x, i32 y, POINT& best) {
    return theWorld.m_enemyList.FindNearestLockable(POINT{x, y}, best);
}

i32 Sign(i32 v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// The attached frame of a sight that follows button 2: its ship, or null once it detaches.
CPlayerUnit* HeldShip(CGameObject& o) {
    SightWork w(o);
    if (w.m_ship == 0) return nullptr;
    CPlayerUnit* ship = UnitOf(w.m_ship);
    if (theWorld.m_pad.button2 != 0 && Alive(ship)) return ship;
    Detach(o);
    return nullptr;
}

}  // namespace

void InitLockOnSight(CPlayerShot& sight, const SpawnRecord& record) {
    const bool demo = sight.m_typeId == kSelectDemoSight;
    sight.m_typeId = kLockOnSight;
    SightWork w(sight);
    const i32 c = Character() & 3;
    w.m_sightWait = 0;
    w.m_sightClock = 0;
    w.m_ship = record.SignedWord();
    w.m_character = c;
    sight.m_size = 48;
    sight.m_hittable = 1;
    sight.m_life = -1;
    SetSprite(sight, 0, 141, 45, 147, 50, WrapSub(sight.m_x, 3), WrapSub(sight.m_y, 3),
              theWorld.m_sightVisible != 0);
    sight.m_update = demo ? &UpdateSelectDemoSight : kSightRoutines[(KeyControl() ? 4 : 0) + c];
    if (c == 3) {
        // The ring: the big cell, not able to lock yet, off the field until it starts to circle.
        sight.m_hittable = 0;
        if (Sprite* s = sight.m_sprite) {
            s->src = RECT{96, 96, 191, 191};
            s->destX = 640;
        }
        if (demo) sight.m_size = 65536;
    }
}

bool ResizeSight(CGameObject& sight, bool grow) {
    Sprite* s = sight.m_sprite;
    if (s == nullptr) return true;
    if (grow) {
        if (s->src.left <= kSightOpenLeft) return true;
        AdjustRect(&s->src, -3, -3, 3, 3);
        s->destX = WrapSub(s->destX, 3);
        s->destY = WrapSub(s->destY, 3);
        return false;
    }
    if (s->src.left >= kSightClosedLeft) return true;
    AdjustRect(&s->src, 3, 3, -3, -3);
    s->destX = WrapAdd(s->destX, 3);
    s->destY = WrapAdd(s->destY, 3);
    return false;
}

bool UpdateSightChar0(CGameObject* self) {
    if (HeldShip(*self) != nullptr) {
        const PadState& pad = theWorld.m_pad;
        MoveSight(*self, WrapSub(pad.cursorX, self->m_x), WrapSub(pad.cursorY, self->m_y));
        ResizeSight(*self, true);
        return true;
    }
    return !ResizeSight(*self, false);
}

bool UpdateSightChar1(CGameObject* self) {
    if (CPlayerUnit* ship = HeldShip(*self)) {
        POINT target{};
        // With nothing to lock on the sight holds still.
        if (NearestLockable(self->m_x, self->m_y, target)) {
            const PadState& pad = theWorld.m_pad;
            const bool fast = (ShipWork(*ship).m_shipFlags & kShipSpeedItem) != 0;
            i32 s = fast ? 14 : 11;
            if (pad.dx != 0 || pad.dy != 0) s >>= 1;
            const POINT step = StepToward(*self, target, s);
            MoveSight(*self, step.x, step.y);
        }
        ResizeSight(*self, true);
        return true;
    }
    return !ResizeSight(*self, false);
}

bool UpdateSightChar2(CGameObject* self) {
    SightWork w(*self);
    if (w.m_ship != 0) {
        if (Alive(UnitOf(w.m_ship))) {
            const CGameWorld& world = theWorld;
            const i32 px = world.m_playerX;
            self->m_x = std::min(WrapAdd(WrapAdd(px, std::min(px, 200)), 8), 640);
            self->m_y = WrapAdd(world.m_playerY, w.m_sightWait);
            // The offset follows an enemy within 72 pixels on both axes, else goes back to 0.
            POINT target{};
            const bool near = NearestLockable(self->m_x, self->m_y, target) &&
                              std::abs(WrapSub(target.x, self->m_x)) <= 72 &&
                              std::abs(WrapSub(target.y, self->m_y)) <= 72;
            if (near) {
                w.m_sightWait =
                    std::clamp(w.m_sightWait + 2 * Sign(WrapSub(target.y, self->m_y)), -48, 48);
            } else if (w.m_sightWait > 0) {
                w.m_sightWait = std::max(w.m_sightWait - 2, 0);
            } else if (w.m_sightWait < 0) {
                w.m_sightWait = std::min(w.m_sightWait + 2, 0);
            }
            CentreSight(*self);
            ResizeSight(*self, true);
            return true;
        }
        Detach(*self);
    }
    return !ResizeSight(*self, false);
}

bool UpdateSightChar3(CGameObject* self) {
    SightWork w(*self);
    const i32 t = w.m_sightClock;
    if (w.m_ship != 0) {
        if (const CPlayerUnit* ship = HeldShip(*self)) {
            POINT target{};
            if (!NearestLockable(ship->m_x, ship->m_y, target))
                target = POINT{ship->m_x, ship->m_y};
            self->m_x = target.x;
            self->m_y = target.y;
            CircleShip(*self, t, CircleRadius(t));
            // It locks from its 90th frame on, and not in the 4 frames after a lock.
            if (t >= 90 && w.m_sightWait == 0) self->m_hittable = 1;
            w.m_sightClock = WrapAdd(t, 1);
            if (w.m_sightWait != 0) w.m_sightWait = WrapSub(w.m_sightWait, 1);
            return true;
        }
        // Detached: from here the count runs below zero and the ring spirals away.
        w.m_sightWait = -(CircleRadius(t) / 10);
    }
    CircleShip(*self, t, WrapMul(-10, w.m_sightWait));
    w.m_sightClock = WrapAdd(t, 1);
    w.m_sightWait = WrapSub(w.m_sightWait, 1);
    return w.m_sightWait >= -79;
}

bool UpdateSelectDemoSight(CGameObject* self) {
    CGameWorld& world = theWorld;
    SightWork w(*self);
    if (Character() != w.m_character) return false;
    ResizeSight(*self, w.m_sightWait != 0);
    const i32 t = w.m_sightClock;
    const i32 c = w.m_character;
    bool shown = SourceLeft(*self) != kSightClosedLeft;
    if (t >= 384 || c == 2) {
        switch (c) {
            case 0:
                if (t < 564 && self->m_x < 592) self->m_x += 10;
                if (t >= 564 && t <= 618) {
                    if (self->m_x > 48) self->m_x -= 10;
                    if (self->m_y < 192) self->m_y += 10;
                } else if (self->m_y >= 49) {
                    self->m_y -= 10;
                }
                self->m_hittable = t < 644 ? 1 : 0;
                w.m_sightWait = t < 644 ? 1 : 0;
                world.m_releaseLasers = t == 644 ? 1 : 0;
                break;
            case 1: {
                POINT target{};
                if (NearestLockable(self->m_x, self->m_y, target)) {
                    const POINT step = StepToward(*self, target, 1 << 3);
                    self->m_x = WrapAdd(self->m_x, step.x);
                    self->m_y = WrapAdd(self->m_y, step.y);
                }
                self->m_hittable = t < 654 ? 1 : 0;
                w.m_sightWait = t > 504 && t < 654 ? 1 : 0;
                world.m_releaseLasers = t == 644 ? 1 : 0;
                break;
            }
            case 2:
                self->m_x = 368;
                self->m_y = 120;
                w.m_sightWait = 1;
                world.m_releaseLasers = t >= 534 ? 1 : 0;
                break;
            default: {
                const i32 a = (3 * t - 1152) * 20;
                const i32 radius =
                    t < 684 ? std::max((544 - t) * 5, kCircleRadius) : (t - 664) * 10;
                self->m_x = (CosTenths(a) * radius >> 8) + 160;
                self->m_y = (SinTenths(a) * radius >> 8) + 120;
                // It opens in a frame in which its count comes down to 0 (a lock sets it to 4).
                bool opens = false;
                if (t >= 504 && t <= 773) {
                    if (w.m_sightWait != 0) w.m_sightWait -= 1;
                    if (w.m_sightWait == 0) {
                        opens = true;
                        w.m_sightWait = 1;
                    }
                }
                self->m_hittable = opens ? 1 : 0;
                world.m_releaseLasers = t >= 504 && t < 804 ? 1 : 0;
                break;
            }
        }
    } else {
        shown = false;
    }
    if (!shown) {
        self->m_x = 160;
        self->m_y = 120;
    }
    ShowSprite(*self, shown);
    CentreSight(*self);
    w.m_sightClock = t >= 924 ? 0 : t + 1;
    return true;
}
