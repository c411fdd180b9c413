// The stage-3 enemies: the kind table, the set-up and the small kinds. Every
// routine here tests m_life == 0 first, before it moves or fires; the boss
// and its pods, in their own file, follow their own order. Random draws
// happen in the order written, one per statement.
#include "enemies/stage3/enemy_family25.h"

#include "enemies/enemy_list.h"
#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "world/objects/object_handles.h"

// Sets up one family of enemies and moves the small kinds, one step per update. InitEnemyFamily25
// lets the kind table fill the shared fields, writes the kind's own numbers into m_work and hooks
// its routine to m_update. A word of m_work means something different in each kind, so it must be
// read through that kind's index names. Apart from the bomb, the small kinds run on a counter word
// compared with fixed numbers, and a routine returns false once its enemy is finished. Fliers,
// lunger, dart, dashers and bomb rebuild m_x and m_y from a finer position in m_work, so a change
// to m_x alone is lost on the next move.
const EnemyKindRow kEnemyKinds25[11] = {
    {24, 1, 640, 0, 288},       // 01 warp-in flier, fires on leaving
    {24, 10, 640, 48, 288},     // 02 warp-in flier, fires on arriving
    {24, 50, 704, 96, 288},     // 03 lunger
    {24, 30, -768, 144, 288},   // 04 blinking eight-way turret
    {24, 1, 0, 192, 288},       // 05 dart
    {24, 0, 0, 240, 288},       // 06 ghost dasher
    {24, 22, 0, 288, 288},      // 07 dasher
    {48, 960, 0, 336, 0},       // 08 dart carrier
    {72, 7200, 832, 336, 192},  // 09 pod-ring boss
    {24, 380, 0, 0, 0},         // 0a ring pod
    {24, 26, 0, 432, 0},        // 0b tumbling bomb
};

namespace {

// Words of the warp-in fliers.
namespace flier {
constexpr int kAge = 0;
// Quarter pixels: x = 100 is held as 400, so a speed of 1 moves the flier one pixel every four
// updates.
constexpr int kX4 = 1;
constexpr int kY4 = 2;
constexpr int kSpeedX = 3;
constexpr int kSpeedY = 4;
}  // namespace flier

// Words of the lunger.
namespace lunger {
constexpr int kHeading = 0;
constexpr int kSpeed = 1;  // above 255: still appearing
constexpr int kX4 = 2;
constexpr int kY4 = 3;
constexpr int kFires = 4;
}  // namespace lunger

// Words of the dart.
namespace dart {
constexpr int kDirX = 0;
constexpr int kDirY = 1;
constexpr int kAge = 2;
constexpr int kX256 = 3;
constexpr int kY256 = 4;
}  // namespace dart

// Words of the dashers.
namespace dasher {
constexpr int kAge = 0;
constexpr int kWait = 1;
constexpr int kSpeed = 2;
constexpr int kHeading = 3;
constexpr int kX2 = 4;
constexpr int kY2 = 5;
}  // namespace dasher

// Words of the carrier.
namespace carrier {
constexpr int kState = 0;
constexpr int kClock = 1;
constexpr int kSpeed = 2;
}  // namespace carrier

// Words of the bomb.
namespace bomb {
constexpr int kX16 = 0;
constexpr int kY16 = 1;
constexpr int kSpeedX = 2;  // leftward
constexpr int kSpeedY = 3;
constexpr int kMirror = 4;
}  // namespace bomb

// Puts the sprite's corner m_size up and left of m_x, m_y. It must run after the position changes,
// or the picture lags one update behind.
void PlaceSprite(CEnemy& e) {
    if (Sprite* s = e.m_sprite) {
        s->destX = WrapSub(e.m_x, e.m_size);
        s->destY = WrapSub(e.m_y, e.m_size);
    }
}

void SetVisible(CEnemy& e, bool on) {
    if (Sprite* s = e.m_sprite) s->visible = on ? 1 : 0;
}

// The heading from the enemy to the ship.
i32 HeadingToShip(const CEnemy& e) {
    return static_cast<i32>(
        AngleOf(WrapSub(theWorld.m_playerY, e.m_y), WrapSub(theWorld.m_playerX, e.m_x)));
}

// (CosTenths(a) x s + 127) >> 8, and the same for the sine.
i32 CosStep(i32 a, i32 s) { return Sar(WrapAdd(WrapMul(CosTenths(a), s), 127), 8); }
// The 127 rounds the shifted product to the nearest step: 128 gives 0 and 129 gives 1. A negative
// s moves backwards along the heading, which the lunger relies on.
i32 SinStep(i32 a, i32 s) { return Sar(WrapAdd(WrapMul(SinTenths(a), s), 127), 8); }

// t = 3, 7, ..., 23.
bool AppearStep(i32 t) { return t < 24 && (t & 3) == 3; }

}  // namespace

// Slides the source rectangle by one 48-pixel cell row and leaves the place on screen alone. An
// appearance is six steps of -48, 288 in all, and six steps of +48 undo it exactly.
void WarpStep(CEnemy& e, i32 dy) {
    if (Sprite* s = e.m_sprite) AdjustRect(&s->src, 0, dy, 0, dy);
}

// The routines count up from zero, yet no case here writes an age or clock word, so the timings
// hold only if those words of m_work start at zero.
void InitEnemyFamily25(CEnemy& e, const SpawnRecord& record) {
    if (e.m_typeId < kEnemyWarpLeaver || e.m_typeId > kEnemyTumblingBomb) return;
    i32* w = e.m_work;
    const i32 param = record.SignedWord();
    // With the ship in the upper half the turret is mirrored to the other half, y = 100 becoming
    // 380. UpdateBlinkTurret never calls PlaceSprite, so a later change would not reach the
    // sprite.
    if (e.m_typeId == kEnemyBlinkTurret && theWorld.m_playerY < 240) {
        e.m_y = WrapSub(480, e.m_y);  // before the table places the sprite
    }
    // On failure no words are written and no update routine is hooked.
    if (!e.InitFromKindTable(kEnemyKinds25)) return;
    switch (e.m_typeId) {
        case kEnemyWarpLeaver:
        case kEnemyWarpArriver:
            e.m_hittable = 0;
            w[flier::kX4] = Shl(e.m_x, 2);
            w[flier::kY4] = Shl(e.m_y, 2);
            // One parameter carries both speeds, in quarter pixels per update: x in the low half,
            // y in the high half.
            w[flier::kSpeedX] = LowHalf(param);
            w[flier::kSpeedY] = HighHalf(param);
            e.m_update = &AsRoutine<CEnemy, &UpdateWarpFlier>;
            break;
        case kEnemyLunger:
            e.m_hittable = 0;
            w[lunger::kHeading] = HeadingToShip(e);
            // 256 starts the appearing phase; UpdateLunger counts it to 280 before using the word
            // as a real speed.
            w[lunger::kSpeed] = 256;
            w[lunger::kX4] = Shl(e.m_x, 2);
            w[lunger::kY4] = Shl(e.m_y, 2);
            w[lunger::kFires] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateLunger>;
            break;
        case kEnemyBlinkTurret:
            e.m_hittable = 0;
            SetVisible(e, false);
            e.m_update = &AsRoutine<CEnemy, &UpdateBlinkTurret>;
            break;
        case kEnemyDart:
            e.m_hittable = 0;
            w[dart::kX256] = Shl(e.m_x, 8);
            w[dart::kY256] = Shl(e.m_y, 8);
            e.m_update = &AsRoutine<CEnemy, &UpdateDart>;
            break;
        case kEnemyGhostDasher:
        case kEnemyWarpDasher:
            e.m_hittable = 0;
            w[dasher::kWait] = param;
            w[dasher::kSpeed] = 34;
            w[dasher::kX2] = Shl(e.m_x, 1);
            w[dasher::kY2] = Shl(e.m_y, 1);
            e.m_update = &AsRoutine<CEnemy, &UpdateWarpDasher>;
            break;
        case kEnemyDartCarrier:
            e.m_update = &AsRoutine<CEnemy, &UpdateDartCarrier>;
            break;
        case kEnemyPodRingBoss:
            e.m_hittable = 0;
            SetVisible(e, false);
            w[ringboss::kSwing] = 64;
            w[ringboss::kPods] = ringboss::kStartThreshold;
            e.m_update = &AsRoutine<CEnemy, &UpdatePodRingBoss>;
            break;
        case kEnemyRingPod: {
            const RingPodParam* p = record.Pointer<RingPodParam>();
            // A null pointer falls back to a default RingPodParam; a zero boss handle is not
            // resolved and counts as state 0.
            const RingPodParam r = p != nullptr ? *p : RingPodParam{};
            w[ringpod::kBoss] = static_cast<i32>(r.boss);
            w[ringpod::kIndex] = r.index;
            // The cell row names the pod: from the boss's state at set-up.
            const CEnemy* boss = r.boss != 0 ? ResolveAs<CEnemy>(r.boss) : nullptr;
            const i32 state = boss != nullptr ? boss->m_work[ringboss::kState] : 0;
            i32 row = WrapSub(WrapAdd(state, r.index), 3) % 7;
            // The remainder keeps the sign of its dividend: state 0 and index 0 give -3, which
            // becomes row 4, a cell top of 192.
            if (row < 0) row += 7;
            if (Sprite* s = e.m_sprite) MakeRect(&s->src, 480, 48 * row, 527, 48 * row + 47);
            e.m_update = &AsRoutine<CEnemy, &UpdateRingPod>;
            break;
        }
        case kEnemyTumblingBomb: {
            w[bomb::kX16] = Shl(e.m_x, 4);
            w[bomb::kY16] = Shl(e.m_y, 4);
            const i32 r1 = NextRandom();
            w[bomb::kSpeedX] = (r1 & 63) + 16;
            const i32 r2 = NextRandom();
            w[bomb::kSpeedY] = r2 & 63;
            w[bomb::kMirror] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateTumblingBomb>;
            break;
        }
        default:
            break;
    }
}

// Appears up to update 23, flies until 175, holds still while the cells step back from 179 to 199,
// and ends at 200. It stays hittable while it vanishes.
bool UpdateWarpFlier(CEnemy* e) {
    using namespace flier;
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    const bool arriver = e->m_typeId == kEnemyWarpArriver;
    w[kAge] = WrapAdd(w[kAge], 1);
    const i32 t = w[kAge];
    if (AppearStep(t)) WarpStep(*e, -48);
    // The arriver spends update 24 firing and first moves on 25; the leaver already moves on 24.
    if (arriver && t == 24) {
        e->m_hittable = 1;
        e->FireAtPlayer(0);
    } else if (t >= 24 && t < 176) {
        e->m_hittable = 1;
        w[kX4] = WrapAdd(w[kX4], w[kSpeedX]);
        w[kY4] = WrapAdd(w[kY4], w[kSpeedY]);
        e->m_x = Sar(w[kX4], 2);
        e->m_y = Sar(w[kY4], 2);
    }
    if (!arriver && t == 176) e->FireAtPlayer(0);
    if (t >= 177) {
        if (t <= 199 && (t & 3) == 3) WarpStep(*e, 48);
        if (t == 200) return false;
    }
    PlaceSprite(*e);
    return true;
}

// Lunges along the heading fixed at set-up, slows, then backs out the same way. The speed word is
// also the clock, falling by one per update.
bool UpdateLunger(CEnemy* e) {
    using namespace lunger;
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    // 257 to 279 are appearing counts, with cell steps at 259, 263 and so on to 279. At 280 the
    // word becomes 48, and since it only falls from there this branch is not entered again.
    if (w[kSpeed] >= 256) {
        w[kSpeed] = WrapAdd(w[kSpeed], 1);
        if (w[kSpeed] == 280) {
            e->m_hittable = 1;
            w[kSpeed] = 48;
        } else if ((w[kSpeed] & 3) == 3) {
            WarpStep(*e, -48);
        }
    } else {
        w[kSpeed] = WrapSub(w[kSpeed], 1);
        const i32 s = w[kSpeed];
        // At -16 the lunger is already moving backwards, so the shot comes on the retreat.
        if (s == -16 && w[kFires] != 0) e->FireAtPlayer(0);
        w[kX4] = WrapAdd(w[kX4], CosStep(w[kHeading], s));
        w[kY4] = WrapAdd(w[kY4], SinStep(w[kHeading], s));
    }
    e->m_x = Sar(w[kX4], 2);
    e->m_y = Sar(w[kY4], 2);
    PlaceSprite(*e);
    // The speeds 47 down to -47 cancel out, so by -48 it is back near its start, rounding aside.
    // Only from then on can leaving the screen end it.
    return !(w[kSpeed] < -47 && !e->IsOnScreen(24));
}

// Repeats a cycle of appearing, firing eight ways at 40 and vanishing by 64. The six steps back
// restore the first cell, so the next cycle can step through the same rows.
bool UpdateBlinkTurret(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;  // 0 clock, 1 appearances
    w[0] = WrapAdd(w[0], 1);
    const i32 t = w[0];
    if (t >= 0 && t < 24) {
        SetVisible(*e, true);
        if (AppearStep(t)) WarpStep(*e, -48);
    }
    if (t == 24) e->m_hittable = 1;
    if (t == 40) {
        constexpr POINT kDirections[8] = {{-2, -2}, {-2, 0}, {-2, 2}, {0, -2},
                                          {0, 2},   {2, -2}, {2, 0},  {2, 2}};
        for (const POINT& d : kDirections) e->FireInDirection(d.x, d.y, 0);
    }
    if (t >= 41) {
        if (t <= 63 && (t & 3) == 3) WarpStep(*e, 48);
        if (t == 64) {
            e->m_hittable = 0;
            // Sixteen updates pass before the clock is back at 0 and the turret shows again.
            w[0] = -16;
            w[1] = WrapAdd(w[1], 1);
            // The count rises at the end of each cycle, so the sixth appearance is the last.
            if (w[1] > 5) return false;
            SetVisible(*e, false);
        }
    }
    return true;
}

// Appears in half the time of the others, stepping on odd updates 1 to 11, then aims once at 20.
// Later moves of the ship do not bend its path.
bool UpdateDart(CEnemy* e) {
    using namespace dart;
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    w[kAge] = WrapAdd(w[kAge], 1);
    const i32 t = w[kAge];
    if (t < 12 && (t & 1) != 0) WarpStep(*e, -48);
    if (t == 20) {
        e->m_hittable = 1;
        const i32 dx = WrapSub(theWorld.m_playerX, e->m_x);
        const i32 dy = WrapSub(theWorld.m_playerY, e->m_y);
        const i32 k = InverseLength(dx, dy);
        w[kDirX] = Sar(WrapMul(k, dx), 7);
        w[kDirY] = Sar(WrapMul(k, dy), 7);
    }
    if (t > 20) {
        // The factor falls from 79 at update 21 to 32 at 68 and stays there, so the dart starts
        // fast and settles.
        const i32 f = WrapSub(100, t) > 32 ? WrapSub(100, t) : 32;
        w[kX256] = WrapAdd(w[kX256], WrapMul(w[kDirX], f));
        w[kY256] = WrapAdd(w[kY256], WrapMul(w[kDirY], f));
        e->m_x = Sar(w[kX256], 8);
        e->m_y = Sar(w[kY256], 8);
    }
    PlaceSprite(*e);
    return e->IsOnScreen(24);
}

bool UpdateWarpDasher(CEnemy* e) {
    using namespace dasher;
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    const bool ghost = e->m_typeId == kEnemyGhostDasher;
    w[kAge] = WrapAdd(w[kAge], 1);
    const i32 t = w[kAge];
    if (AppearStep(t)) WarpStep(*e, -48);
    if (t == 24) {
        if (!ghost) e->m_hittable = 1;
        w[kHeading] = HeadingToShip(*e);
    }
    // The heading is taken at 24 but the dash waits for kWait: with 60 it starts at 61, towards
    // where the ship was. A wait of 24 or less adds no delay.
    if (t > 24 && t > w[kWait]) {
        // The ghost flickers on every dash update and is never made hittable here. The toggle
        // needs visible to be 0 or 1.
        if (ghost && e->m_sprite != nullptr) e->m_sprite->visible ^= 1;
        // Lowered before use, so the dash begins at 33 and reaches its floor of 14 after 20
        // updates, in half pixels.
        if (w[kSpeed] > 14) w[kSpeed] = WrapSub(w[kSpeed], 1);
        w[kX2] = WrapAdd(w[kX2], CosStep(w[kHeading], w[kSpeed]));
        w[kY2] = WrapAdd(w[kY2], SinStep(w[kHeading], w[kSpeed]));
        e->m_x = Sar(w[kX2], 1);
        e->m_y = Sar(w[kY2], 1);
    }
    PlaceSprite(*e);
    return e->IsOnScreen(24);
}

// Slides in from the right, bobs while releasing darts, then speeds off to the left.
bool UpdateDartCarrier(CEnemy* e) {
    using namespace carrier;
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    switch (w[kState]) {
        case 0:
            e->m_x = WrapSub(e->m_x, 3);
            if (e->m_x < 481) {
                w[kState] = 1;
                w[kSpeed] = 64;
            }
            break;
        case 1: {
            w[kClock] = WrapAdd(w[kClock], 1);
            const i32 c = w[kClock];
            // Over 1200 counts this releases 37 darts, and every second release also fires a shot,
            // 18 in all.
            if ((c & 31) == 0) {
                // The first draw sets the dart's y and the second its x; swapping them would
                // change where darts appear for the same random sequence.
                const i32 r1 = NextRandom() % 400;
                const i32 r2 = NextRandom() % 240;
                theWorld.m_enemyList.Add(
                    MakeSpawnRecord(WrapAdd(360, r2), WrapAdd(40, r1), kEnemyDart, 0u));
                if ((c & 63) == 0) e->FireAltAtPoint(0, 0, -256);
            }
            // The speed is always pushed towards y = 240, so the carrier overshoots and swings
            // about that line. It is in sixteenths of a pixel: the starting 64 gives about 4
            // pixels per update.
            w[kSpeed] = WrapAdd(w[kSpeed], e->m_y < 240 ? 1 : -1);
            e->m_y = WrapAdd(e->m_y, Sar(WrapAdd(w[kSpeed], 8), 4));
            if (c == 1200) {
                w[kState] = 2;
                w[kSpeed] = 0;
            }
            break;
        }
        default:
            w[kSpeed] = WrapAdd(w[kSpeed], 1);
            e->m_x = WrapSub(e->m_x, Sar(w[kSpeed], 3));
            break;
    }
    PlaceSprite(*e);
    return e->m_x >= -47;
}

// Drifts left at a constant speed while the vertical speed drops by one per update, so the path
// curves back. A start of 32 carries it 33 pixels down, then up; the mirrored bomb does the
// reverse.
bool UpdateTumblingBomb(CEnemy* e) {
    using namespace bomb;
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    w[kX16] = WrapSub(w[kX16], w[kSpeedX]);
    const bool mirror = w[kMirror] != 0;
    w[kY16] = mirror ? WrapSub(w[kY16], w[kSpeedY]) : WrapAdd(w[kY16], w[kSpeedY]);
    // The floor of -96 caps the return at 6 pixels per update.
    if (w[kSpeedY] > -96) w[kSpeedY] = WrapSub(w[kSpeedY], 1);
    e->m_x = Sar(w[kX16], 4);
    e->m_y = Sar(w[kY16], 4);
    PlaceSprite(*e);
    // Only the edge the bomb finally heads for is tested, 24 pixels beyond the screen; leaving on
    // the left does not end it.
    return mirror ? e->m_y < 504 : e->m_y >= -23;
}
