// The option pods' controllers. Every routine first finds its pod and the pod's ship; when either
// no longer resolves it does nothing and ends. Otherwise it does its work and returns
// IsPodControllerAlive, so in the frame a capture ends a controller still does its work once (a
// fire controller can fire from where the pod was). P is the pod, S the ship.
//
// "Rounded away from zero" divisions by a power of two k are (v + (v >= 0 ? k - 1 : 0)) >> log2 k.
#include "player/pod_controllers.h"

#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "flow/tasks/task_list.h"
#include "player/player_common.h"
#include "player/player_shots.h"
#include "player/player_units.h"
#include "world/effects/effect_family41.h"

using namespace player;

namespace {

// The words of the kinds beyond word 0 and the shared word 1.
constexpr int kBearingX = 1, kBearingY = 2, kBearingRadius = 3;  // 1/32 pixel
// The ship's position as of the last frame, then the pod's position as this controller keeps it,
// both in whole pixels, and the longest distance allowed. The word numbers overlap with those of
// other kinds, which is fine since a task has a single kind for life.
constexpr int kTetherShipX = 1, kTetherShipY = 2, kTetherX = 3, kTetherY = 4, kTetherRadius = 5;
constexpr int kBoomerangX = 1, kBoomerangY = 2, kBoomerangSpeed = 3, kBoomerangAngle = 4;  // 1/16
constexpr int kCollapseLeft = 1;                   // distance still to go
// Five positions in words 1 to 5, each with x in the low half and y in the high half; a higher
// word holds an older position.
constexpr int kTrailNewest = 1, kTrailOldest = 5;  // packed positions
constexpr int kHeldX = 1, kHeldY = 2;

// A boomerang below this speed is resting.
constexpr i32 kBoomerangRest = -255;

// Either both pointers are set or neither is, so the routines test only pod before they use both.
struct Pair {
    CPlayerUnit* pod;
    CPlayerUnit* ship;
};

// The pod and its ship; both null unless both resolve.
Pair PodAndShip(const CGameObject& task) {
    // Word 0 holds the pod's handle and the pod's own capture word leads on to the ship. Both are
    // looked up anew on each call, so a unit that has gone shows up as null and not as a stale
    // pointer.
    CPlayerUnit* pod = UnitOf(task.m_work[0]);
    if (pod == nullptr) return {nullptr, nullptr};
    CPlayerUnit* ship = UnitOf(CapturedEnemyWork(*pod).m_ship);
    if (ship == nullptr) return {nullptr, nullptr};
    return {pod, ship};
}

// Used for easing: a nonzero distance gives a step of at least one pixel, so a pod does not stall
// short of its target. With shift 3, a distance of 1 gives (1 + 7) >> 3 = 1, and -1 gives -1 >> 3
// = -1. Zero stays zero.
i32 RoundAway(i32 v, int shift) {
    const i32 k = 1 << shift;
    return WrapAdd(v, v >= 0 ? k - 1 : 0) >> shift;
}

// The length of (dx, dy) as the tables give it, 4096 / InverseLength.
i32 LengthOf(i32 dx, i32 dy) { return 4096 / InverseLength(dx, dy); }

// n / (v < 0 ? v - bias : v + bias), truncated: a push that fades with the distance.
i32 PushOf(i32 n, i32 v, i32 bias) { return n / (v < 0 ? WrapSub(v, bias) : WrapAdd(v, bias)); }

i32 Abs(i32 v) { return v < 0 ? WrapNeg(v) : v; }

// The aim lives in the pod and not in the controller. That is how separate controllers on one pod
// work together: an aim controller writes this word and a fire controller reads it. The low half
// is x and the high half y, about 256 long, so the plain number 256 points right.
i32& AimOf(CGameObject& pod) { return CapturedEnemyWork(pod).m_aim; }
// This digit comes from the kinds the pod was captured with, and FirePodSpread uses it to choose
// the pattern that suits the pod's way of aiming.
i32 AimDigit(CGameObject& pod) { return CaptureAim(CapturedEnemyWork(pod).m_captureKinds); }

void SetAim(CGameObject& pod, u32 aim) { AimOf(pod) = static_cast<i32>(aim); }

// The routines and the start words by kind.
struct PodKindRow {
    TypeId kind;
    UpdateRoutine routine;
};
// A new kind needs a row here to run at all: InitPodController takes the routine from this table,
// and a kind without a row keeps EndAtOnce.
constexpr PodKindRow kPodKinds[] = {
    {kPodTrail, &UpdatePodTrail},
    {kPodCircle, &UpdatePodCircle},
    {kPodKeepBearing, &UpdatePodKeepBearing},
    {kPodTether, &UpdatePodTether},
    {kPodKeepDistance, &UpdatePodKeepDistance},
    {kPodBoomerang, &UpdatePodBoomerang},
    {kPodShadow, &UpdatePodShadow},
    {kPodCollapse, &UpdatePodCollapse},
    {kPodAimSweep, &UpdatePodAimSweep},
    {kPodAimRight, &UpdatePodAimRight},
    {kPodAimAway, &UpdatePodAimAway},
    {kPodAimTrail, &UpdatePodAimTrail},
    {kPodAimDiagonals, &UpdatePodAimDiagonals},
    {kPodAimEnemy, &UpdatePodAimEnemy},
    {kPodAimHeld, &UpdatePodAimHeld},
    {kPodFireRapid, &UpdatePodFireRapid},
    {kPodFireBounce, &UpdatePodFireBounce},
    {kPodFireBurst, &UpdatePodFireBurst},
    {kPodFirePair, &UpdatePodFirePair},
    {kPodFireHoming, &UpdatePodFireHoming},
    {kPodCharge, &UpdatePodCharge},
};

// The start words that depend on the pod and the ship (only when both resolve).
void StartWords(CGameObject& task, CPlayerUnit& pod, const CPlayerUnit& ship) {
    i32* w = task.m_work;
    const i32 dx = WrapSub(pod.m_x, ship.m_x);
    const i32 dy = WrapSub(pod.m_y, ship.m_y);
    switch (task.m_typeId) {
        case kPodKeepBearing:
            w[kBearingX] = Shl(pod.m_x, 5);
            w[kBearingY] = Shl(pod.m_y, 5);
            // 0x20000 is 4096 * 32, so this is the distance to the ship in 1/32 pixel, the unit of
            // the two words above.
            w[kBearingRadius] = 0x20000 / InverseLength(dx, dy);
            break;
        case kPodTether:
            w[kTetherShipX] = ship.m_x;
            w[kTetherShipY] = ship.m_y;
            w[kTetherX] = pod.m_x;
            w[kTetherY] = pod.m_y;
            w[kTetherRadius] = LengthOf(dx, dy);
            break;
        case kPodBoomerang:
            w[kBoomerangX] = Shl(pod.m_x, 4);
            w[kBoomerangY] = Shl(pod.m_y, 4);
            // This lies below kBoomerangRest, so the pod starts at rest beside the ship and waits
            // for the first press.
            w[kBoomerangSpeed] = -256;
            w[kBoomerangAngle] = 0;
            break;
        case kPodCollapse:
            // From this moment the pod can no longer be hit while it falls in towards the ship.
            pod.m_hittable = 0;
            w[kCollapseLeft] = LengthOf(dx, dy);
            break;
        case kPodAimTrail:
            // All five positions start where the pod is, so until it has moved the aim from the
            // trail is (0, 0), which PackAim turns into a shot to the right.
            for (int k = kTrailNewest; k <= kTrailOldest; ++k) w[k] = PackHalves(pod.m_x, pod.m_y);
            break;
        default:
            break;
    }
}

// The start words that are plain numbers.
void StartNumbers(CGameObject& task) {
    // These values need neither pod nor ship, so they are set even when one of the two cannot be
    // found.
    PodControllerWork c(task);
    switch (task.m_typeId) {
        case kPodCircle:
        case kPodAimSweep:
            c.m_phase = 0;
            break;
        case kPodAimDiagonals:
            c.m_phase = 1;
            break;
        case kPodAimHeld:
            task.m_work[kHeldX] = 0;
            task.m_work[kHeldY] = 0;
            break;
        case kPodFireRapid:
        case kPodFirePair:
        case kPodFireHoming:
            // Above the limit of 3, so the rapid and pair kinds can fire on their first update,
            // when the wait reaches 7. Homing has a limit of 10 and gets there on its fifth
            // update, at 11.
            c.m_fireWait = 6;
            break;
        case kPodFireBounce:
        case kPodFireBurst:
            // The first update makes this 211, over both limits of 210 and 80, so either kind can
            // fire at once and the long wait begins only after the first shot.
            c.m_fireWait = 210;
            break;
        case kPodCharge:
            c.m_charge = 0;
            break;
        default:
            break;
    }
}

// Counts the fire wait and fires once it exceeds the limit: plain, or spread during power-up
// when the kind spreads at all.
void FireAfter(CGameObject& task, CPlayerUnit& ship, i32 limit, TypeId shot, bool spreads) {
    // The wait goes back to 0 only when FirePodShot really fires. With button 1 up it keeps
    // growing, so the next press fires immediately. While the button is held, a limit of 3 lets
    // the wait go 1, 2, 3, 4 and fires at 4, one shot every four frames.
    PodControllerWork c(task);
    c.m_fireWait = WrapAdd(c.m_fireWait, 1);
    if (c.m_fireWait <= limit) return;
    // A negative power clock means that the power-up is still running; the clock rises towards 0
    // by one a frame.
    if (spreads && ShipWork(ship).m_powerClock < 0) {
        FirePodSpread(task, shot);
    } else {
        FirePodShot(task, shot);
    }
}

void AddShotAt(const CGameObject& pod, TypeId shot, i32 aim) {
    theWorld.m_playerShotList.Add(MakeSpawnRecord(pod.m_x, pod.m_y, shot, static_cast<u32>(aim)));
}

}  // namespace

// Scales a direction to a length of about 256 and packs it. The inverse length is 4096 / length,
// so multiplying and shifting by 4 leaves 256 * d / length: (0, -32) with an inverse of 128 gives
// y = -4096 >> 4 = -256. A zero vector has no direction and becomes (256, 0), to the right.
u32 PackAim(i32 dx, i32 dy) {
    if (dx == 0 && dy == 0) return 256;
    const i32 l = InverseLength(dx, dy);
    return static_cast<u32>(PackHalves(WrapMul(l, dx) >> 4, WrapMul(l, dy) >> 4));
}

// The order matters. The pod's handle goes in first because PodAndShip reads it, then the routine
// is chosen, then come the plain start values, and last those that need the positions. If pod or
// ship is missing, the last part is left out, and the first update finds the same gap and ends the
// task.
void InitPodController(CSystemTask& task, const SpawnRecord& record) {
    PodControllerWork c(task);
    c.m_pod = record.SignedWord();
    for (const PodKindRow& row : kPodKinds) {
        if (row.kind == task.m_typeId) task.m_update = row.routine;
    }
    if (task.m_update == &CGameObject::EndAtOnce) return;
    StartNumbers(task);
    const Pair p = PodAndShip(task);
    if (p.pod != nullptr) StartWords(task, *p.pod, *p.ship);
}

// The value the update routines return at their end; false ends the controller. A unit can still
// be found by its handle in the frame it dies, so m_alive is tested as well as null. A recall ends
// the controllers whatever state the pod is in.
bool IsPodControllerAlive(const CGameObject& task) {
    if (theWorld.m_podsRecall != 0) return false;
    const Pair p = PodAndShip(task);
    return p.pod != nullptr && p.pod->m_alive != 0 && p.ship->m_alive != 0;
}

void FirePodShot(CGameObject& task, TypeId shot) {
    // Returns before the wait is reset, so a pod whose button is up stays ready to fire.
    if (theWorld.m_pad.button1 == 0) return;
    CPlayerUnit* pod = UnitOf(task.m_work[0]);
    if (pod == nullptr) return;
    AddShotAt(*pod, shot, AimOf(*pod));
    // Restarts the wait at the shot itself, so the caller needs no result to learn whether one was
    // fired.
    PodControllerWork(task).m_fireWait = 0;
}

// FirePodShot takes its direction from the pod's aim word, so each shot of the spread is made by
// writing a changed aim there and firing. The aim has to be put back at the end, or the next frame
// and the pod's other controllers would work with the last changed one.
void FirePodSpread(CGameObject& task, TypeId shot) {
    const Pair p = PodAndShip(task);
    if (p.pod == nullptr) return;
    CPlayerUnit& pod = *p.pod;
    const i32 aim = AimOf(pod);
    const i32 dx = WrapSub(pod.m_x, p.ship->m_x);
    const i32 dy = WrapSub(pod.m_y, p.ship->m_y);
    const i32 ax = LowHalf(aim);
    const i32 ay = HighHalf(aim);
    switch (AimDigit(pod)) {
        // One shot forward and one back. Flipping all bits negates both halves less one: (256, 0)
        // becomes (-257, -1), close enough to the opposite direction.
        case 1:
            FirePodShot(task, shot);
            AimOf(pod) = static_cast<i32>(~static_cast<u32>(aim));
            FirePodShot(task, shot);
            break;
        // Fires along both diagonals at once, 45 degrees to either side of the line from ship to
        // pod. With the pod 40 pixels to the right they are (40, -40) and (40, 40) before scaling.
        case 5:
            SetAim(pod, PackAim(WrapAdd(dx, dy), WrapSub(dy, dx)));
            FirePodShot(task, shot);
            SetAim(pod, PackAim(WrapSub(dx, dy), WrapAdd(dx, dy)));
            FirePodShot(task, shot);
            break;
        // A single shot whose aim is doubled, so (256, 0) becomes (512, 0). This does not go
        // through PackAim, which would scale it back to 256.
        case 6:
            // The homing shot finds its own way: one shot along the aim as it is.
            if (shot != kPodHomingShot) AimOf(pod) = PackHalves(Shl(ax, 1), Shl(ay, 1));
            FirePodShot(task, shot);
            break;
        default:
            // Two shots turned to either side by an eighth of the aim's length, about 7 degrees.
            // From (256, 0) come (256, -32) and (256, 32), which PackAim brings back to the usual
            // length.
            SetAim(pod, PackAim(WrapAdd(ax, ay / 8), WrapSub(ay, ax / 8)));
            FirePodShot(task, shot);
            SetAim(pod, PackAim(WrapSub(ax, ay / 8), WrapAdd(ay, ax / 8)));
            FirePodShot(task, shot);
            break;
    }
    AimOf(pod) = aim;
}

// Movement.

bool UpdatePodTrail(CGameObject* self) {
    const Pair p = PodAndShip(*self);
    if (p.pod == nullptr) return false;
    CPlayerUnit& pod = *p.pod;
    // 151 is 136 + 15, so the pod moves a sixteenth of the way, rounded up, towards a point 136
    // pixels right of the ship. From the ship's own x it goes 151 >> 4 = 9 pixels. It rests
    // anywhere from 136 to 151 pixels to the right, where the shift gives 0.
    pod.m_x = WrapAdd(pod.m_x, WrapAdd(WrapSub(p.ship->m_x, pod.m_x), 151) >> 4);
    pod.m_y = WrapAdd(pod.m_y, WrapAdd(WrapSub(p.ship->m_y, pod.m_y), 15) >> 5);
    return IsPodControllerAlive(*self);
}

bool UpdatePodCircle(CGameObject* self) {
    const Pair p = PodAndShip(*self);
    if (p.pod == nullptr) return false;
    PodControllerWork c(*self);
    CPlayerUnit& pod = *p.pod;
    // The phase runs from 0 to 125 and advances the angle by 29 tenths, 2.9 degrees a frame, so
    // one turn takes 126 frames.
    c.m_phase = c.m_phase >= 125 ? 0 : WrapAdd(c.m_phase, 1);
    const i32 a = WrapMul(29, c.m_phase);
    // The sine and cosine are scaled by 256, so three eighths of them make a circle of 96 pixels
    // around the ship. The pod covers only an eighth of the way to the point on it each frame and
    // so trails behind.
    const i32 tx = WrapAdd(p.ship->m_x, WrapMul(CosTenths(a), 3) >> 3);
    const i32 ty = WrapAdd(p.ship->m_y, WrapMul(SinTenths(a), 3) >> 3);
    pod.m_x = WrapAdd(pod.m_x, RoundAway(WrapSub(tx, pod.m_x), 3));
    pod.m_y = WrapAdd(pod.m_y, RoundAway(WrapSub(ty, pod.m_y), 3));
    return IsPodControllerAlive(*self);
}

// Keeps the pod in the direction in which it stands from the ship while drawing it closer. The
// radius falls by 256, which is 8 pixels, as long as it is at least 3328 = 3072 + 256; below that
// it becomes 3072. So it cannot undershoot, and a pod caught closer than 96 pixels is moved out to
// that distance.
bool UpdatePodKeepBearing(CGameObject* self) {
    const Pair p = PodAndShip(*self);
    if (p.pod == nullptr) return false;
    i32* w = self->m_work;
    const i32 sx = Shl(p.ship->m_x, 5);
    const i32 sy = Shl(p.ship->m_y, 5);
    // The angle is taken from the kept position in 1/32 pixel and not from the pod's whole pixels,
    // which would make the bearing creep. It must be computed before the two words are
    // overwritten.
    const i32 a = static_cast<i32>(AngleOf(WrapSub(w[kBearingY], sy), WrapSub(w[kBearingX], sx)));
    w[kBearingX] = WrapAdd(WrapMul(CosTenths(a), w[kBearingRadius]) >> 8, sx);
    w[kBearingY] = WrapAdd(WrapMul(SinTenths(a), w[kBearingRadius]) >> 8, sy);
    // In by 8 pixels a frame, down to 96.
    w[kBearingRadius] = w[kBearingRadius] < 3328 ? 3072 : WrapSub(w[kBearingRadius], 256);
    p.pod->m_x = w[kBearingX] >> 5;
    p.pod->m_y = w[kBearingY] >> 5;
    return IsPodControllerAlive(*self);
}

bool UpdatePodTether(CGameObject* self) {
    const Pair p = PodAndShip(*self);
    if (p.pod == nullptr) return false;
    i32* w = self->m_work;
    const i32 sx = p.ship->m_x;
    const i32 sy = p.ship->m_y;
    // Left behind by the ship's movement since the last frame.
    w[kTetherX] = WrapAdd(w[kTetherX], WrapSub(w[kTetherShipX], sx));
    w[kTetherY] = WrapAdd(w[kTetherY], WrapSub(w[kTetherShipY], sy));
    // Stored after both differences are taken. Written earlier, the old and new ship positions
    // would be equal and the ship's movement lost.
    w[kTetherShipX] = sx;
    w[kTetherShipY] = sy;
    const i32 dx = WrapSub(w[kTetherX], sx);
    const i32 dy = WrapSub(w[kTetherY], sy);
    const i32 inverse = InverseLength(dx, dy);
    const i32 l = 4096 / inverse;
    if (l > w[kTetherRadius]) {
        // Back onto the circle.
        const i32 scale = WrapMul(inverse, w[kTetherRadius]);
        // The scale is 4096 * radius / length, so the shift by 12 shortens the offset to the
        // radius. With dx = 200, an inverse of 20 and a radius of 150 it is 3000, and 3000 * 200
        // >> 12 = 146.
        w[kTetherX] = WrapAdd(sx, WrapMul(scale, dx) >> 12);
        w[kTetherY] = WrapAdd(sy, WrapMul(scale, dy) >> 12);
    } else if (l < 64) {
        // Pushes a pod that is too close outwards, weaker with distance: 80 / 16 = 5 pixels at dx
        // = 0, 80 / 40 = 2 at 24, and 80 / 80 = 1 at 64. The bias takes the sign of dx, so the
        // divisor cannot become zero and the push points away from the ship.
        w[kTetherX] = WrapAdd(w[kTetherX], PushOf(80, dx, 16));
        w[kTetherY] = WrapAdd(w[kTetherY], PushOf(80, dy, 16));
    }
    // The rope shortens by 3 pixels a frame down to 128. A pod caught closer than that gets a rope
    // of 128 right away.
    w[kTetherRadius] = WrapSub(w[kTetherRadius], 3);
    if (w[kTetherRadius] < 128) w[kTetherRadius] = 128;
    p.pod->m_x = w[kTetherX];
    p.pod->m_y = w[kTetherY];
    return IsPodControllerAlive(*self);
}

// Keeps the pod in a band of 56 to 64 pixels from the ship, inside which it stands still and does
// not jitter. Farther out it closes a thirty-second of the gap, rounded away from zero: 100 pixels
// give 131 >> 5 = 4. Closer in it is pushed off, at dx = 24 by 64 / 32 = 2. As dx points from pod
// to ship, the push is subtracted.
bool UpdatePodKeepDistance(CGameObject* self) {
    const Pair p = PodAndShip(*self);
    if (p.pod == nullptr) return false;
    CPlayerUnit& pod = *p.pod;
    const i32 dx = WrapSub(p.ship->m_x, pod.m_x);
    const i32 dy = WrapSub(p.ship->m_y, pod.m_y);
    const i32 l = LengthOf(dx, dy);
    if (l > 64) {
        pod.m_x = WrapAdd(pod.m_x, RoundAway(dx, 5));
        pod.m_y = WrapAdd(pod.m_y, RoundAway(dy, 5));
    } else if (l < 56) {
        pod.m_x = WrapSub(pod.m_x, PushOf(64, dx, 8));
        pod.m_y = WrapSub(pod.m_y, PushOf(64, dy, 8));
    }
    return IsPodControllerAlive(*self);
}

bool UpdatePodBoomerang(CGameObject* self) {
    const Pair p = PodAndShip(*self);
    if (p.pod == nullptr) return false;
    i32* w = self->m_work;
    CPlayerUnit& pod = *p.pod;
    // In flight. The speed starts at 272 and loses 8 a frame, so after 34 frames it reaches 0 and
    // turns negative, and the pod comes back along the same line. After 66 frames it is -256 and
    // the pod rests. A press during the flight is not looked at.
    if (w[kBoomerangSpeed] >= kBoomerangRest) {
        const i32 speed = w[kBoomerangSpeed];
        w[kBoomerangX] =
            WrapAdd(w[kBoomerangX], WrapMul(CosTenths(w[kBoomerangAngle]), speed) >> 8);
        w[kBoomerangY] =
            WrapAdd(w[kBoomerangY], WrapMul(SinTenths(w[kBoomerangAngle]), speed) >> 8);
        w[kBoomerangSpeed] = WrapSub(speed, 8);
    } else if (theWorld.m_pad.pressed1 != 0) {
        // The angle is fixed at the throw, so later changes of aim do not bend the path. This
        // frame only sets speed and angle; the movement starts on the next.
        const i32 aim = AimOf(pod);
        w[kBoomerangSpeed] = 272;
        w[kBoomerangAngle] = static_cast<i32>(AngleOf(HighHalf(aim), LowHalf(aim)));
    } else {
        // The words are in 1/16 pixel, so adding the distance in whole pixels moves the pod a
        // sixteenth of the way. It settles 144 pixels right of the ship and level with it.
        w[kBoomerangX] = WrapAdd(w[kBoomerangX], WrapAdd(WrapSub(p.ship->m_x, pod.m_x), 144));
        w[kBoomerangY] = WrapAdd(w[kBoomerangY], WrapSub(p.ship->m_y, pod.m_y));
    }
    pod.m_x = w[kBoomerangX] >> 4;
    pod.m_y = w[kBoomerangY] >> 4;
    return IsPodControllerAlive(*self);
}

bool UpdatePodShadow(CGameObject* self) {
    const Pair p = PodAndShip(*self);
    if (p.pod == nullptr) return false;
    CPlayerUnit& pod = *p.pod;
    const i32 sy = p.ship->m_y;
    // The pod stays on the side of the ship where it already is, 72 pixels off. When both have the
    // same y it goes to the smaller one. It eases there by a sixteenth of the way a frame.
    const i32 ty = pod.m_y > sy ? WrapAdd(sy, 72) : WrapSub(sy, 72);
    pod.m_x = WrapAdd(pod.m_x, RoundAway(WrapSub(p.ship->m_x, pod.m_x), 4));
    pod.m_y = WrapAdd(pod.m_y, RoundAway(WrapSub(ty, pod.m_y), 4));
    return IsPodControllerAlive(*self);
}

bool UpdatePodCollapse(CGameObject* self) {
    const Pair p = PodAndShip(*self);
    if (p.pod == nullptr) return false;
    CPlayerUnit& pod = *p.pod;
    const CPlayerUnit& ship = *p.ship;
    i32& left = self->m_work[kCollapseLeft];
    if (left != 0) {
        // The offset from the ship is scaled by m / n, so its direction stays while its length
        // drops by 8. A distance of 40 goes 32, 24, 16, 8 and 0 in five frames. n cannot be zero
        // here, and the last stretch of 8 or less ends exactly on the ship.
        const i32 n = left;
        const i32 m = n > 8 ? WrapSub(n, 8) : 0;
        pod.m_x = WrapAdd(ship.m_x, WrapMul(WrapSub(pod.m_x, ship.m_x), m) / n);
        pod.m_y = WrapAdd(ship.m_y, WrapMul(WrapSub(pod.m_y, ship.m_y), m) / n);
        left = m;
    } else {
        pod.m_x = ship.m_x;
        pod.m_y = ship.m_y;
    }
    // Toggled on each update, so the pod flickers while it falls in and for as long as it sits on
    // the ship afterwards.
    if (pod.m_sprite != nullptr) pod.m_sprite->visible = pod.m_sprite->visible != 0 ? 0 : 1;
    return IsPodControllerAlive(*self);
}

// Aim.

bool UpdatePodAimSweep(CGameObject* self) {
    const Pair p = PodAndShip(*self);
    if (p.pod == nullptr) return false;
    PodControllerWork c(*self);
    // 60 phases of 60 tenths, 6 degrees each, so the aim turns full circle in exactly 60 frames.
    c.m_phase = c.m_phase >= 59 ? 0 : WrapAdd(c.m_phase, 1);
    const i32 a = WrapMul(60, c.m_phase);
    // Only the direction of this vector counts, since PackAim scales it anyway; the factor 100
    // just keeps enough digits for that.
    SetAim(*p.pod, PackAim(WrapMul(CosTenths(a), 100) >> 8, WrapMul(SinTenths(a), 100) >> 8));
    return IsPodControllerAlive(*self);
}

bool UpdatePodAimRight(CGameObject* self) {
    const Pair p = PodAndShip(*self);
    if (p.pod == nullptr) return false;
    // The packed form of (256, 0): the low half x is 256 and the high half y is 0.
    AimOf(*p.pod) = 256;
    return IsPodControllerAlive(*self);
}

bool UpdatePodAimAway(CGameObject* self) {
    const Pair p = PodAndShip(*self);
    if (p.pod == nullptr) return false;
    // Points from the ship through the pod. When the two stand on the same spot, PackAim falls
    // back to the right.
    SetAim(*p.pod, PackAim(WrapSub(p.pod->m_x, p.ship->m_x), WrapSub(p.pod->m_y, p.ship->m_y)));
    return IsPodControllerAlive(*self);
}

bool UpdatePodAimTrail(CGameObject* self) {
    const Pair p = PodAndShip(*self);
    if (p.pod == nullptr) return false;
    i32* w = self->m_work;
    CPlayerUnit& pod = *p.pod;
    // A new position is recorded only after more than 2 pixels of movement, x and y added. From
    // (100, 50) to (102, 51) is 3 and counts, to (101, 51) is 2 and does not. So a pod that stops
    // keeps its trail, and its aim with it.
    const i32 moved = WrapAdd(Abs(WrapSub(pod.m_x, LowHalf(w[kTrailNewest]))),
                              Abs(WrapSub(pod.m_y, HighHalf(w[kTrailNewest]))));
    if (moved > 2) {
        // Shifts from the old end, so each position is copied before it is overwritten; from the
        // other end all would become the newest.
        for (int k = kTrailOldest; k > kTrailNewest; --k) w[k] = w[k - 1];
        w[kTrailNewest] = PackHalves(pod.m_x, pod.m_y);
    }
    // The aim points from the pod back to where it was, against its movement.
    SetAim(pod, PackAim(WrapSub(LowHalf(w[kTrailOldest]), pod.m_x),
                        WrapSub(HighHalf(w[kTrailOldest]), pod.m_y)));
    return IsPodControllerAlive(*self);
}

bool UpdatePodAimDiagonals(CGameObject* self) {
    const Pair p = PodAndShip(*self);
    if (p.pod == nullptr) return false;
    PodControllerWork c(*self);
    c.m_phase = WrapAdd(c.m_phase, 1);
    const i32 dx = WrapSub(p.pod->m_x, p.ship->m_x);
    const i32 dy = WrapSub(p.pod->m_y, p.ship->m_y);
    // Bit 2 of the phase changes every four frames, so the aim switches between the two diagonals
    // FirePodSpread fires together. The phase starts at 1 and is raised before the test, so the
    // first change comes on the third update, at 4.
    if ((c.m_phase & 4) != 0) {
        SetAim(*p.pod, PackAim(WrapAdd(dx, dy), WrapSub(dy, dx)));
    } else {
        SetAim(*p.pod, PackAim(WrapSub(dx, dy), WrapAdd(dx, dy)));
    }
    return IsPodControllerAlive(*self);
}

bool UpdatePodAimEnemy(CGameObject* self) {
    const Pair p = PodAndShip(*self);
    if (p.pod == nullptr) return false;
    CPlayerUnit& pod = *p.pod;
    POINT best{};
    // best is used only when a target was found. Without one the pod aims right, since (12, 0) has
    // no y part and PackAim scales it.
    if (theWorld.m_enemyList.FindNearestTarget(POINT{pod.m_x, pod.m_y}, best)) {
        SetAim(pod, PackAim(WrapSub(best.x, pod.m_x), WrapSub(best.y, pod.m_y)));
    } else {
        SetAim(pod, PackAim(12, 0));
    }
    return IsPodControllerAlive(*self);
}

bool UpdatePodAimHeld(CGameObject* self) {
    const Pair p = PodAndShip(*self);
    if (p.pod == nullptr) return false;
    i32* w = self->m_work;
    if (theWorld.m_pad.button1 == 0) w[kHeldY] = WrapSub(p.pod->m_x, p.ship->m_x);
    SetAim(*p.pod, PackAim(w[kHeldX], w[kHeldY]));
    return IsPodControllerAlive(*self);
}

// Fire.

bool UpdatePodFireRapid(CGameObject* self) {
    const Pair p = PodAndShip(*self);
    if (p.pod == nullptr) return false;
    FireAfter(*self, *p.ship, 3, kPodRapidShot, true);
    return IsPodControllerAlive(*self);
}

bool UpdatePodFireBounce(CGameObject* self) {
    const Pair p = PodAndShip(*self);
    if (p.pod == nullptr) return false;
    // This kind never spreads, power-up or not. While the button is held it fires every 211
    // frames.
    FireAfter(*self, *p.ship, 210, kPodBouncer, false);
    return IsPodControllerAlive(*self);
}

bool UpdatePodFireBurst(CGameObject* self) {
    const Pair p = PodAndShip(*self);
    if (p.pod == nullptr) return false;
    FireAfter(*self, *p.ship, 80, kPodBurstShot, false);
    return IsPodControllerAlive(*self);
}

bool UpdatePodFirePair(CGameObject* self) {
    const Pair p = PodAndShip(*self);
    if (p.pod == nullptr) return false;
    PodControllerWork c(*self);
    c.m_fireWait = WrapAdd(c.m_fireWait, 1);
    if (c.m_fireWait > 3) {
        const bool spread = ShipWork(*p.ship).m_powerClock < 0;
        // The wait is tested once before the loop. The first shot sets it back to 0, so a test
        // inside would hold back the second half of the pair.
        for (const TypeId shot : {kPodCurveDown, kPodCurveUp}) {
            if (spread) {
                FirePodSpread(*self, shot);
            } else {
                FirePodShot(*self, shot);
            }
        }
    }
    return IsPodControllerAlive(*self);
}

bool UpdatePodFireHoming(CGameObject* self) {
    const Pair p = PodAndShip(*self);
    if (p.pod == nullptr) return false;
    // A limit of 10 gives one shot every 11 frames while the button is held.
    FireAfter(*self, *p.ship, 10, kPodHomingShot, true);
    return IsPodControllerAlive(*self);
}

bool UpdatePodCharge(CGameObject* self) {
    const Pair p = PodAndShip(*self);
    if (p.pod == nullptr) return false;
    PodControllerWork c(*self);
    CPlayerUnit& pod = *p.pod;
    const PadState& pad = theWorld.m_pad;
    const i32 aim = AimOf(pod);
    // Shots and rings start an eighth of the aim away from the pod: an aim 256 long puts them 32
    // pixels out.
    const i32 ox = WrapAdd(pod.m_x, LowHalf(aim) >> 3);
    const i32 oy = WrapAdd(pod.m_y, HighHalf(aim) >> 3);
    // A press starts the charge at 0. It then rises by one a frame to 160, drops back to 156 and
    // climbs again, so a full charge stays between 156 and 160 and never falls below the widest
    // pair's 144.
    if (pad.pressed1 != 0) {
        c.m_charge = 0;
    } else if (c.m_charge < 160) {
        c.m_charge = WrapAdd(c.m_charge, 1);
    } else {
        c.m_charge = WrapSub(c.m_charge, 4);
    }
    const i32 pan = PanOf(pod.m_x);
    // True at each multiple of 16, so while charging a ring comes every 16 frames, beginning with
    // the press. At full charge 160 returns every 5 frames, and the rings with it.
    if (pad.button1 != 0 && (c.m_charge & 15) == 0) {
        PlayEffectSound(16, pan);
        POINT r{};
        // r is from -8 to 7 on each axis. The ring is placed twice that distance on the opposite
        // side of the muzzle and gets r by pointer; r is a local, so the record must not be kept
        // beyond this block.
        r.x = (NextRandom() & 15) - 8;
        r.y = (NextRandom() & 15) - 8;
        theWorld.m_effectList.Add(
            MakeSpawnRecord(WrapSub(ox, 2 * r.x), WrapSub(oy, 2 * r.y), kEffectRing, &r));
    }
    if (pad.released1 != 0 && c.m_charge >= 49) {
        PlayEffectSound(17, pan);
        // A pair for every 32 frames of charge from 49 on, the widest last.
        constexpr struct { i32 from, sway; } kPairs[] = {{49, 16}, {80, 48}, {112, 80}, {144, 112}};
        for (const auto& pair : kPairs) {
            // The thresholds rise, so the first one not reached ends the loop. A charge of 100
            // passes 49 and 80 and fires four shots with sways of 16 and 48 to either side; from
            // 144 on there are eight.
            if (c.m_charge < pair.from) break;
            for (const i32 sway : {pair.sway, WrapNeg(pair.sway)}) {
                const ChargeShotAim block{aim, sway};
                theWorld.m_playerShotList.Add(MakeSpawnRecord(ox, oy, kChargeShot, &block));
            }
        }
    }
    return IsPodControllerAlive(*self);
}
