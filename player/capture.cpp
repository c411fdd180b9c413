// The capture beam and the captured enemy. Random draws are made one per statement, in the order
// written. The ship is followed by its handle: a ship that no longer resolves counts as lost, and
// nothing is read or written through it.
#include "player/capture.h"

#include "enemies/enemy_list.h"
#include "engine/app/app_flags.h"
#include "engine/base/geometry.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "player/player_common.h"
#include "player/player_shots.h"
#include "player/player_units.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_family46.h"

using namespace player;

namespace {

constexpr int kSoundDetonation = 14;

// The beam flies 20 pixels a frame to the right; the fourth character's beams in a random
// direction at the same speed.
constexpr i32 kBeamSpeed = 20;
// Its helix turns 17.2 degrees a frame; the three strands stand 120 degrees apart.
constexpr i32 kHelixStep = 172;
constexpr i32 kHelixStrand = 1200;

// The three pieces around a captured enemy before they turn, as the barrier's.
constexpr POINT kOrbitPoints[3] = {{256, 0}, {-128, 222}, {-128, -222}};

// The detonation shots by fire nibble; a nibble past the table takes the spiral.
constexpr TypeId kDetonationKinds[] = {kShotSpiral, kShotSpiral,   kShotBounce, kShotSwingBurst,
                                       kShotFall,   kShotHoming11, kShotWave};

// The ship, alive or not, or null once it no longer resolves.
CPlayerUnit* ShipOf(i32 handle) { return UnitOf(handle); }
bool Alive(const CGameObject* o) { return o != nullptr && o->m_alive != 0; }

// A piece in front of the ship (a player shot) or behind it (an effect).
void AddPiece(i32 x, i32 y, bool front) {
    if (front) {
        theWorld.m_playerShotList.Add(MakeSpawnRecord(x, y, kOrbitPiece, 0u));
    } else {
        theWorld.m_effectList.Add(MakeSpawnRecord(x, y, kEffectSmallSpark, 0u));
    }
}

void MoveSource(CGameObject& o, i32 dx, i32 dy) {
    if (o.m_sprite != nullptr) AdjustRect(&o.m_sprite->src, dx, dy, dx, dy);
}

i32 SourceTop(const CGameObject& o) { return o.m_sprite != nullptr ? o.m_sprite->src.top : 0; }

void SetLook(CapturedEnemyWork& w, i32 look) {
    w.m_captureKinds = (w.m_captureKinds & ~0xF000) | (look << 12);
}

// A look that walks the cells of a row: every 4 frames one cell on (step 48 or -48); at the end
// cell it turns into the look that walks back. A cell captured at or past the end turns back
// before it moves, or it would walk off its picture for good.
void WalkRow(CGameObject& o, CapturedEnemyWork& w, i32 t, i32 step, i32 endLeft, i32 nextLook) {
    if (t % 4 != 0) return;
    if (step > 0 ? SourceLeft(o) >= endLeft : SourceLeft(o) <= endLeft) {
        SetLook(w, nextLook);
        return;
    }
    MoveSource(o, step, 0);
    if (SourceLeft(o) == endLeft) SetLook(w, nextLook);
}

// Four rows in turn, down one row every 8 frames and back to the first.
void CycleRows(CGameObject& o, i32 t) {
    if (t % 8 != 0) return;
    MoveSource(o, 0, SourceTop(o) % 192 == 144 ? -144 : 48);
}

// The trail toward the ship: seven pieces between the two, the first nearest the ship.
void LayTrail(const CGameObject& self, const CGameObject& ship) {
    const i32 dx = WrapSub(ship.m_x, self.m_x);
    const i32 dy = WrapSub(ship.m_y, self.m_y);
    for (i32 k = 0; k < 7; ++k) {
        const i32 x = WrapAdd(self.m_x, WrapAdd(WrapMul(dx, 7 - k), 4) >> 3);
        const i32 y = WrapAdd(self.m_y, WrapAdd(WrapMul(dy, 7 - k), 4) >> 3);
        theWorld.m_effectList.Add(MakeSpawnRecord(x, y, kEffectBeamPiece, 0u));
    }
}

// The look animation of frame t; moves are of the source rectangle.
void Animate(CGameObject& self, CapturedEnemyWork& w, i32 t, const CGameObject& ship) {
    switch (CaptureLook(w.m_captureKinds)) {
        case 1:
            WalkRow(self, w, t, 48, 384, 2);
            break;
        case 2:
            WalkRow(self, w, t, -48, 0, 1);
            break;
        case 3:
            WalkRow(self, w, t, 48, 288, 4);
            break;
        case 4:
            WalkRow(self, w, t, -48, 0, 3);
            break;
        case 5:
            if (t % 8 == 0) {
                // A cell captured in the top row already stands where the look ends.
                if (SourceTop(self) <= 0) {
                    SetLook(w, 0);
                    break;
                }
                MoveSource(self, 0, -48);
                if (SourceTop(self) == 0) SetLook(w, 0);
            }
            break;
        case 11:
            if (theWorld.m_podsRecall == 0) LayTrail(self, ship);
            CycleRows(self, t);
            break;
        case 6:
            CycleRows(self, t);
            break;
        case 7:
            if (t % 8 == 0) MoveSource(self, SourceLeft(self) == 336 ? -96 : 48, 0);
            break;
        case 8:
            switch (t & 15) {
                case 0:
                    // Down to the third row of its block of three (rows are 48 high).
                    while ((SourceTop(self) % 144 + 144) % 144 < 96) MoveSource(self, 0, 48);
                    break;
                case 8:
                case 10:
                    MoveSource(self, 0, -48);
                    break;
                case 12:
                case 14:
                    MoveSource(self, 0, 48);
                    break;
                default:
                    break;
            }
            break;
        case 9:
            WalkRow(self, w, t, 48, 240, 10);
            break;
        case 10:
            WalkRow(self, w, t, -48, 0, 9);
            break;
        case 12:
            if (self.m_sprite != nullptr && self.m_sprite->slot == 2 &&
                theWorld.m_script.Sequence() == 9) {
                self.m_sprite->slot = 3;
            }
            break;
        default:
            break;
    }
}

// Let go: thirty shots, every enemy bullet cancelled and enemy fire held until the ship's entry
// reaches 300.
void Detonate(CGameObject& self, const CapturedEnemyWork& w) {
    CGameWorld& world = theWorld;
    PlayEffectSound(kSoundDetonation, PanOf(self.m_x));
    const TypeId kind = DetonationShotKind(CaptureFire(w.m_captureKinds));
    for (i32 k = 0; k < kDetonationShots; ++k) {
        world.m_playerShotList.Add(
            MakeSpawnRecord(self.m_x, self.m_y, kind, static_cast<u32>(2 * k)));
    }
    world.m_enemyShotList.CancelBullets();
    world.m_shotsSuppressed = 1;
    world.m_progress.Clear(kProgSpecialCapture);
}

// Lost with the ship: an explosion and ten pieces.
void Explode(const CGameObject& self) {
    CGameWorld& world = theWorld;
    world.m_effectList.Add(MakeSpawnRecord(self.m_x, self.m_y, kEffectExplosion, 0u));
    for (int k = 0; k < 10; ++k) {
        const i32 dy = (NextRandom() & 31) - 15;
        const i32 dx = (NextRandom() & 31) - 15;
        const POINT velocity{3 * dx, 3 * dy};
        world.m_effectList.Add(MakeSpawnRecord(self.m_x, self.m_y, kEffectDebris, &velocity));
    }
    world.m_progress.Clear(kProgSpecialCapture);
}

}  // namespace

TypeId DetonationShotKind(i32 fire) {
    constexpr i32 kRows = static_cast<i32>(sizeof kDetonationKinds / sizeof kDetonationKinds[0]);
    return fire >= 0 && fire < kRows ? kDetonationKinds[fire] : kShotSpiral;
}

void InitCaptureBeam(CPlayerShot& beam, const SpawnRecord& record) {
    BeamWork b(beam);
    beam.m_update = &UpdateCaptureBeam;
    b.m_ship = record.SignedWord();
    b.m_helix = 0;
    b.m_fx = Shl(beam.m_x, 8);
    b.m_fy = Shl(beam.m_y, 8);
    if (Character() == 3) {
        const i32 r = NextRandom();
        b.m_vx = CosTenths(r) * kBeamSpeed;
        b.m_vy = SinTenths(r) * kBeamSpeed;
    } else {
        b.m_vx = kBeamSpeed << 8;
        b.m_vy = 0;
    }
    beam.m_size = 24;
    beam.m_hittable = 1;
    beam.m_life = 1;
    // The beam itself is never seen, only its helix.
    SetSprite(beam, 0, 0, 0, 1, 1, 0, 0, false);
}

void InitCapturedEnemy(CPlayerUnit& unit, const SpawnRecord& record) {
    const CEnemy* enemy = ResolveAs<CEnemy>(static_cast<u32>(record.x));
    if (enemy == nullptr) return;
    CapturedEnemyWork w(unit);
    unit.m_update = &UpdateCapturedEnemy;
    unit.m_x = enemy->m_x;
    unit.m_y = enemy->m_y;
    unit.m_size = enemy->m_size;
    unit.m_hittable = 1;
    w.m_ship = record.SignedWord();
    w.m_lookClock = 0;
    w.m_aim = 0;
    w.m_captureKinds = record.y;
    w.m_recallSpeed = 0;
    unit.m_life = -1;
    if (unit.m_sprite != nullptr && enemy->m_sprite != nullptr) {
        const Sprite& from = *enemy->m_sprite;
        SetSprite(unit, from.slot, from.src.left, from.src.top, from.src.right, from.src.bottom,
                  from.destX, from.destY, true);
    }
    // The pod controllers: the movement always, the aim and the fire when the kinds name one.
    CTaskList& tasks = theWorld.m_taskList;
    const u32 self = unit.Handle();
    const i32 kinds = w.m_captureKinds;
    tasks.Add(
        MakeSpawnRecord(0, 0, kPodControllerBase + static_cast<u32>(CaptureMovement(kinds)), self));
    if (CaptureAim(kinds) != 0) {
        tasks.Add(MakeSpawnRecord(
            0, 0, kPodControllerBase + (static_cast<u32>(CaptureAim(kinds)) << 4), self));
    }
    if (CaptureFire(kinds) != 0) {
        tasks.Add(MakeSpawnRecord(
            0, 0, kPodControllerBase + (static_cast<u32>(CaptureFire(kinds)) << 8), self));
    }
}

bool UpdateCaptureBeam(CGameObject* self) {
    BeamWork b(*self);
    b.m_fy = WrapAdd(b.m_fy, b.m_vy);
    b.m_fx = WrapAdd(b.m_fx, b.m_vx);
    self->m_x = Sar(b.m_fx, 8);
    self->m_y = Sar(b.m_fy, 8);
    CPlayerUnit* ship = ShipOf(b.m_ship);
    if (self->IsOnScreen(32) && self->m_life != 0 && Alive(ship)) {
        b.m_helix = WrapAdd(b.m_helix, kHelixStep);
        for (i32 k = 0; k < 3; ++k) {
            const i32 angle = WrapAdd(b.m_helix, kHelixStrand * k);
            AddPiece(self->m_x, WrapAdd(self->m_y, SinTenths(angle) / 10), CosTenths(angle) >= 0);
        }
        return true;
    }
    // Ended without a capture: the bomb can fire again.
    if (ship != nullptr) {
        ShipWork s(*ship);
        if (s.m_captureState == kCaptureBeamOut) s.m_captureState = kCaptureIdle;
    }
    return false;
}

bool UpdateCapturedEnemy(CGameObject* self) {
    CGameWorld& world = theWorld;
    CapturedEnemyWork w(*self);
    CPlayerUnit* ship = ShipOf(w.m_ship);

    // 1. Let go by the bomb, or its shield took a hit.
    if (ship != nullptr && ShipWork(*ship).m_captureState == kCaptureIdle) {
        Detonate(*self, w);
        return false;
    }
    // 2. Lost with the ship.
    if (!Alive(ship)) {
        Explode(*self);
        return false;
    }
    // 3. Recalled at the end of a stage: off to the left ever faster, then the bonus.
    if (world.m_podsRecall != 0) {
        w.m_recallSpeed = WrapSub(w.m_recallSpeed, 1);
        self->m_x = WrapAdd(self->m_x, w.m_recallSpeed);
        if (self->m_sprite != nullptr)
            self->m_sprite->destX = WrapAdd(self->m_sprite->destX, w.m_recallSpeed);
        if (self->m_x < WrapNeg(self->m_size)) {
            ShipWork(*ship).m_captureState = kCaptureIdle;
            world.m_score.AddShouFullGauge(world.m_playerX, world.m_playerY);
            return false;
        }
    }
    // 4. The look.
    w.m_lookClock = WrapAdd(w.m_lookClock, 1);
    const i32 t = w.m_lookClock;
    Animate(*self, w, t, *ship);

    // 5. Three pieces orbiting it, in front of it for half a turn.
    const i32 angle = (t & 31) * 113;
    const i32 size = self->m_size;
    const i32 c = WrapMul(CosTenths(angle), size >> 1);
    const i32 s = WrapMul(SinTenths(angle), WrapAdd(size, size >> 2));
    const bool front = (t & 31) >= 8 && (t & 31) <= 23;
    for (const POINT& p : kOrbitPoints) {
        const i32 x = WrapAdd(self->m_x, WrapAdd(WrapMul(s, p.y), WrapMul(c, p.x)) >> 16);
        const i32 y = WrapAdd(self->m_y, WrapAdd(WrapMul(c, p.y), WrapMul(s, p.x)) >> 16);
        AddPiece(x, y, front);
    }

    // 6.
    SetDestination(*self, WrapSub(self->m_x, size), WrapSub(self->m_y, size));
    return true;
}
