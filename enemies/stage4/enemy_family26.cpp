// The stage-4 enemies. A routine whose only reaction to a destruction is to
// end tests m_life == 0 before it moves; the height follower and the swarm
// member move first and then fire their parting shot, and the snakes never
// end by their life. A head or mother is read only through a handle that
// still resolves: a segment whose head does not resolve counts the head as
// gone, a member whose mother does not resolve drops the link. Random draws
// happen in the order written, one per statement.
#include "enemies/stage4/enemy_family26.h"

#include "enemies/enemy_list.h"
#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/tasks/stage_controllers.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_family46.h"
#include "world/effects/effect_list.h"
#include "world/objects/object_handles.h"

// One row for each type id in order, so a new kind must keep its place. The last column holds 0,
// 192 or 384, which are also the first tops of the three four-cell strips that AdvanceCellCycle
// steps through.
const EnemyKindRow kEnemyKinds26[24] = {
    {24, 1, 704, 0, 0},         // 01 box bouncer
    {24, 1023, 896, 48, 0},     // 02 stalker
    {24, 1, 704, 96, 0},        // 03 swerver
    {24, 1, -896, 144, 0},      // 04 laser-shy sprayer
    {24, 0, 0, 192, 0},         // 05 Lissajous snake
    {24, 0, -640, 240, 0},      // 06 sine snake
    {24, 100, 768, 288, 0},     // 07 boomerang
    {24, 1, 0, 96, 192},        // 08 swarm mother
    {24, 240, -1024, 384, 0},   // 09 hopping gunner
    {24, 1, 768, 432, 0},       // 0a riser from below
    {24, 1, -2048, 0, 192},     // 0b height follower
    {24, 100, -704, 48, 192},   // 0c lap runner
    {24, 1, 0, 96, 192},        // 0d plain flier
    {24, 1, 640, 144, 192},     // 0e diver
    {24, 1, 640, 192, 192},     // 0f swinger
    {24, 1, 704, 240, 192},     // 10 turner
    {24, 120, 736, 288, 192},   // 11 five-way gunship, leftward
    {24, 140, 800, 336, 192},   // 12 five-way gunship, rightward
    {24, 1, 704, 384, 192},     // 13 pendulum
    {24, 80, 0, 432, 192},      // 14 weaving ring bomber
    {24, 1, 0, 0, 384},         // 15 slow drifter
    {24, 120, -1024, 48, 384},  // 16 braking sniper
    {24, 120, 1408, 96, 384},   // 17 vertical gunship
    {24, 120, 640, 336, 0},     // 18 swarm member
};

namespace {

// m_x and m_y mark the middle of a 48-pixel cell, while the sprite wants its corner: an enemy at
// (560, 240) is drawn at (536, 216). Routines call this after moving, since the sprite does not
// follow by itself.
void PlaceSprite(CEnemy* e) {
    if (Sprite* s = e->m_sprite) {
        s->destX = WrapSub(e->m_x, 24);
        s->destY = WrapSub(e->m_y, 24);
    }
}

void SetVisible(CEnemy* e, bool on) {
    if (Sprite* s = e->m_sprite) s->visible = on ? 1 : 0;
}

i32 SourceTop(const CEnemy* e) { return e->m_sprite != nullptr ? e->m_sprite->src.top : 0; }

void AddEnemy(i32 x, i32 y, TypeId kind, u32 param) {
    theWorld.m_enemyList.Add(MakeSpawnRecord(x, y, kind, param));
}

// Work words are signed, so a handle kept in one is cast back before it is resolved. A word of 0
// means no link and gives null without a lookup.
CEnemy* EnemyOf(i32 handle) {
    return handle != 0 ? ResolveAs<CEnemy>(static_cast<u32>(handle)) : nullptr;
}

// A handle can still resolve to an object that has ended but has not been freed, so the m_alive
// test is needed as well as the null test.
bool IsAlive(const CGameObject* o) { return o != nullptr && o->m_alive != 0; }

// An explosion and n debris (two draws each, vy first) where the enemy stands.
void Burst(const CEnemy* e, int n) {
    theWorld.m_effectList.Add(MakeSpawnRecord(e->m_x, e->m_y, kEffectExplosion));
    for (int k = 0; k < n; ++k) {
        // Each component falls in -15..16. Swapping the two draws would leave the ranges alone but
        // change every later result from the same random sequence.
        const i32 vy = (NextRandom() & 31) - 15;
        const i32 vx = (NextRandom() & 31) - 15;
        const POINT v{vx, vy};
        theWorld.m_effectList.Add(MakeSpawnRecord(e->m_x, e->m_y, kEffectDebris, &v));
    }
}

// A laser or a ram has changed an indestructible member's life: it goes back
// to -1 and one hit counts on the head (the head itself when head is null).
void CountSnakeHit(CEnemy* e, CEnemy* head) {
    // Life rests at -1, so any other value means something struck the member since its last
    // update. However large the damage, it counts as one hit.
    if (e->m_life == -1) return;
    e->m_life = -1;
    // A segment whose head no longer resolves also arrives here with null. The hit then lands in
    // the segment's own unused counter, and the caller bursts it straight afterwards.
    i32* hits =
        head != nullptr ? &head->m_work[snake26::kHitsLeft] : &e->m_work[snake26::kHitsLeft];
    *hits = WrapSub(*hits, 1);
}

// (dx, dy) from the enemy to the ship.
POINT ToShip(const CEnemy* e) {
    return POINT{WrapSub(theWorld.m_playerX, e->m_x), WrapSub(theWorld.m_playerY, e->m_y)};
}

// Gives a step of one unit that becomes 0 on arrival, so a follower does not jitter around its
// target. UpdateSwerver also uses it to wear a speed down to 0 from either side.
i32 Toward(i32 from, i32 to) { return from < to ? 1 : from > to ? -1 : 0; }

}  // namespace

// Moves the source rectangle one 48-pixel cell down, or back three cells from the last cell of a
// strip. Starting at 192 the tops run 192, 240, 288, 336 and then 192 again. Top and bottom shift
// together, so the height stays the same.
void AdvanceCellCycle(CEnemy& e) {
    Sprite* s = e.m_sprite;
    if (s == nullptr) return;
    const i32 top = s->src.top;
    const i32 d = top == 144 || top == 336 || top == 528 ? -144 : 48;
    AdjustRect(&s->src, 0, d, 0, d);
}

// Fills the work words that each kind's routine starts from and installs that routine. Words not
// set here are expected to begin at 0: UpdateSwarmMother, for one, spawns its members when it
// finds w[0] at 0. The same index means different things in different kinds.
void InitEnemyFamily26(CEnemy& e, const SpawnRecord& record) {
    if (e.m_typeId < kEnemyBoxBouncer || e.m_typeId > kEnemySwarmMember) return;
    if (!e.InitFromKindTable(kEnemyKinds26)) return;
    i32* w = e.m_work;
    // The parameter's meaning depends on the kind: a handle to the head or mother for snakes and
    // swarm members, a count of enemies to release for the lap runner, diver and swinger, and a
    // speed for the slow drifter and vertical gunship.
    const i32 param = record.SignedWord();
    switch (e.m_typeId) {
        case kEnemyBoxBouncer:
            w[1] = -6;
            w[2] = NextRandom() % 2 == 1 ? 2 : -2;
            e.m_update = &AsRoutine<CEnemy, &UpdateBoxBouncer>;
            break;
        case kEnemyStalker:
            w[1] = 4;
            // Passes left. UpdateStalker takes one off at the end of each pass, and its parity
            // picks the side of the next entry.
            w[4] = 5;
            e.m_update = &AsRoutine<CEnemy, &UpdateStalker>;
            break;
        case kEnemySwerver:
            // x is kept in sixteenths of a pixel and y in eighths, with speeds in the same units.
            // The 8 is half a pixel a frame to the right, and the 96 is 12 pixels a frame toward
            // the middle height.
            w[1] = Shl(e.m_x, 4);
            w[2] = Shl(e.m_y, 3);
            w[3] = 8;
            w[4] = e.m_y < 240 ? 96 : -96;
            e.m_update = &AsRoutine<CEnemy, &UpdateSwerver>;
            break;
        case kEnemyLaserShySprayer:
            e.m_update = &AsRoutine<CEnemy, &UpdateLaserShySprayer>;
            break;
        case kEnemyLissajousSnake:
            w[snake26::kHead] = param;
            w[snake26::kHitsLeft] = snake26::kHits;
            w[snake26::kToSpawn] = snake26::kSegments;
            e.m_update = &AsRoutine<CEnemy, &UpdateLissajousSnake>;
            break;
        case kEnemySineSnake:
            w[snake26::kHead] = param;
            // A head has no parameter and stays hidden and unhittable, serving as the emitter.
            // Segments carry the head's handle and are the part that is seen and hit.
            e.m_hittable = param != 0 ? 1 : 0;
            SetVisible(&e, param != 0);
            w[snake26::kHitsLeft] = snake26::kHits;
            e.m_update = &AsRoutine<CEnemy, &UpdateSineSnake>;
            break;
        case kEnemyBoomerang:
            // Position in eighths of a pixel, so the -96 below is 12 pixels a frame to the left.
            w[2] = Shl(e.m_x, 3);
            w[3] = -96;
            w[4] = 6;
            e.m_update = &AsRoutine<CEnemy, &UpdateBoomerang>;
            break;
        case kEnemySwarmMother:
            e.m_update = &AsRoutine<CEnemy, &UpdateSwarmMother>;
            break;
        case kEnemyHoppingGunner: {
            const i32 r1 = NextRandom() % 580;
            // The step that covers the distance to a random point in about 60 frames. Division
            // drops the remainder, so the hop ends near the point: from x 600 to 0 the step is
            // -10, and the 59 moves cover 590 pixels.
            w[0] = WrapSub(r1, e.m_x) / 60;
            const i32 r2 = NextRandom() % 480;
            w[1] = WrapSub(r2, e.m_y) / 60;
            w[3] = 8;
            e.m_update = &AsRoutine<CEnemy, &UpdateHoppingGunner>;
            break;
        }
        case kEnemyColumn:
            w[1] = -480;
            SetVisible(&e, false);
            e.m_update = &AsRoutine<CEnemy, &UpdateRiserFromBelow>;
            break;
        case kEnemyHeightFollower:
            e.m_update = &AsRoutine<CEnemy, &UpdateHeightFollower>;
            break;
        case kEnemyLapRunner:
            // A nonzero parameter makes a hidden, unhittable releaser that joins in as the last
            // runner; 0 makes a runner that starts at once.
            e.m_hittable = param == 0 ? 1 : 0;
            SetVisible(&e, param == 0);
            w[1] = param;
            w[2] = 4;
            e.m_update = &AsRoutine<CEnemy, &UpdateLapRunner>;
            break;
        case kEnemyPlainFlier:
            e.m_update = &AsRoutine<CEnemy, &UpdatePlainFlier>;
            break;
        case kEnemyDiver:
            w[1] = -16;
            e.m_hittable = param == 0 ? 1 : 0;
            w[3] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateDiver>;
            break;
        case kEnemySwinger:
            e.m_hittable = param == 0 ? 1 : 0;
            w[1] = param;
            w[2] = Shl(e.m_y, 3);
            w[3] = e.m_y < 240 ? 24 : -24;
            e.m_update = &AsRoutine<CEnemy, &UpdateSwinger>;
            break;
        case kEnemyTurner:
            w[1] = -3;
            e.m_update = &AsRoutine<CEnemy, &UpdateTurner>;
            break;
        case kEnemyFiveWayGunshipLeft:
            w[1] = -2;
            w[3] = 7;
            e.m_update = &AsRoutine<CEnemy, &UpdateFiveWayGunship>;
            break;
        case kEnemyFiveWayGunshipRight:
            // Starting the clock at 64 brings the first volley forward. Both gunships fire first
            // at count 127, which is 127 frames after the start for the leftward one and 63 for
            // this one.
            w[0] = 64;
            w[1] = 4;
            w[3] = 3;
            e.m_update = &AsRoutine<CEnemy, &UpdateFiveWayGunship>;
            break;
        case kEnemyPendulum:
            w[1] = -32;
            e.m_update = &AsRoutine<CEnemy, &UpdatePendulum>;
            break;
        case kEnemyRingBomber:
            e.m_update = &AsRoutine<CEnemy, &UpdateRingBomber>;
            break;
        case kEnemySlowDrifter:
            w[1] = Shl(e.m_x, 6);
            w[2] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateSlowDrifter>;
            break;
        case kEnemyBrakingSniper:
            w[1] = 96;
            e.m_update = &AsRoutine<CEnemy, &UpdateBrakingSniper>;
            break;
        case kEnemyVerticalGunship:
            w[1] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateVerticalGunship>;
            break;
        case kEnemySwarmMember: {
            // Adding two draws makes places near the middle of the range likelier than the edges.
            // x falls in 696..1078 and y in 48..430, replacing the position the mother passed in.
            const i32 x1 = NextRandom() & 255;
            const i32 x2 = NextRandom() & 127;
            e.m_x = 696 + x1 + x2;
            const i32 y1 = NextRandom() & 255;
            const i32 y2 = NextRandom() & 127;
            e.m_y = 48 + y1 + y2;
            // The position has just changed, so the sprite must be placed again before the first
            // update.
            PlaceSprite(&e);
            w[swarm26::kMother] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateSwarmMember>;
            break;
        }
        default:
            break;
    }
}

bool UpdateBoxBouncer(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    const i32 t = w[0] = WrapAdd(w[0], 1);
    e->m_x = WrapAdd(e->m_x, w[1]);
    e->m_y = WrapAdd(e->m_y, w[2]);
    // Until frame 900 the left edge turns it back at 4 pixels a frame. After that the test fails
    // and it runs on out of the left side, which is how it ends if nobody destroys it.
    if (e->m_x < 24 && t < 900) w[1] = 4;
    if (e->m_x > 616) w[1] = -6;
    if (e->m_y < 24 || e->m_y > 456) {
        // The shot goes straight up or down toward the middle height. From y 22 the vertical part
        // is 218 and the next frame brings y back to 24, so such a bounce fires one shot.
        e->FireInDirection(0, WrapSub(240, e->m_y), 0);
        w[2] = e->m_y < 24 ? 2 : -2;
    }
    if ((t & 7) == 7) AdvanceCellCycle(*e);
    PlaceSprite(e);
    return e->m_x > -24;
}

// Runs on the pass clock w[3]: enter while it is below 32, watch the ship up to 210, dash from
// 211, stand still from 280 and re-enter at 400. w[1] and w[2] hold a velocity while it moves and
// the ship's last position while it watches. w[0] counts frames across passes and times the shots
// and the animation.
bool UpdateStalker(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    w[0] = WrapAdd(w[0], 1);
    i32 c = w[3] = WrapAdd(w[3], 1);
    if (c == 211) {
        // The direction is worked out once, so the dash stays straight even if the ship moves
        // away. This also replaces the ship position left in w[1] and w[2] by the watching phase.
        const POINT d = ToShip(e);
        const i32 k = InverseLength(d.x, d.y);
        w[1] = Sar(WrapMul(WrapMul(k, d.x), 12), 12);
        w[2] = Sar(WrapMul(WrapMul(k, d.y), 12), 12);
    }
    if (c == 280) w[1] = w[2] = 0;
    if (c == 400) {
        const bool odd = (w[4] & 1) != 0;
        e->m_x = odd ? 664 : -24;
        e->m_y = 112 + (NextRandom() & 255);
        // The local c is cleared along with the word so that the entry branch below runs in this
        // same frame. With w[4] starting at 5, the entries come from the right, left, right and
        // left, and the fifth time here brings w[4] to 0 and ends the enemy.
        c = w[3] = 0;
        w[1] = odd ? -4 : 4;
        w[4] = WrapSub(w[4], 1);
    }
    if (c < 32 || c > 210) {
        e->m_x = WrapAdd(e->m_x, w[1]);
        e->m_y = WrapAdd(e->m_y, w[2]);
        if (c > 210 && (w[0] & 3) == 0 && e->IsOnScreen(24)) e->FireAtPlayer(0);
    } else {
        // Watching: a ship that has moved since the last frame starts the
        // attack on the next.
        const i32 px = theWorld.m_playerX;
        const i32 py = theWorld.m_playerY;
        // From 32 to 90 the position is just recorded, so by 91 the words hold the ship's last
        // place and no longer the entry velocity. Writing 210 makes the next frame count 211,
        // where the dash is aimed. A ship that keeps still is attacked at 211 anyway.
        if (c >= 91 && (w[1] != px || w[2] != py)) w[3] = 210;
        w[1] = px;
        w[2] = py;
    }
    // Animates twice as fast once an attack has become possible.
    if (w[3] < 91 ? (w[0] & 7) == 0 : (w[0] & 3) == 0) AdvanceCellCycle(*e);
    PlaceSprite(e);
    return w[4] != 0;
}

// Swoops toward the middle height while its vertical speed wears off by one a frame, then flies
// level and fires every 32 frames. Meanwhile the horizontal speed falls from 8 to -48, ending at 3
// pixels a frame to the left. The swoop adds up to 95 + 94 + ... + 0 = 4560 eighths, or 570
// pixels.
bool UpdateSwerver(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    const i32 t = w[0] = WrapAdd(w[0], 1);
    if (w[3] > -48) w[3] = WrapSub(w[3], 1);
    if (w[4] == 0) {
        if ((t & 31) == 31) e->FireAtPlayer(0);
    } else {
        w[4] = WrapAdd(w[4], Toward(w[4], 0));
    }
    w[1] = WrapAdd(w[1], w[3]);
    w[2] = WrapAdd(w[2], w[4]);
    // Adding half a unit before the shift rounds to the nearest pixel. The fractions stay in the
    // work words, so they are not lost from frame to frame.
    e->m_y = Sar(WrapAdd(w[2], 4), 3);
    e->m_x = Sar(WrapAdd(w[1], 8), 4);
    if ((t & 3) == 3) AdvanceCellCycle(*e);
    PlaceSprite(e);
    return e->m_x > -24;
}

bool UpdateLaserShySprayer(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    const i32 t = w[0] = WrapAdd(w[0], 1);
    // Two or more live lasers set off the escape. The direction is chosen once, across the middle
    // height, and is kept even after the lasers are gone.
    if (theWorld.m_liveLasers > 1u && w[1] == 0) w[1] = e->m_y < 240 ? 8 : -8;
    e->m_x = WrapSub(e->m_x, 3);
    e->m_y = WrapAdd(e->m_y, w[1]);
    if (w[1] != 0 && (t & 1) != 0) {
        // Angles are in tenths of a degree. Firing on odd frames turns the four-armed cross by
        // 28.8 degrees between volleys, and the arms are the vector (c, s) turned by right angles.
        const i32 a = WrapMul(t, 144);
        const i32 c = CosTenths(a);
        const i32 s = SinTenths(a);
        e->FireInDirection(c, s, 0);
        e->FireInDirection(WrapNeg(s), c, 0);
        e->FireInDirection(s, WrapNeg(c), 0);
        e->FireInDirection(WrapNeg(c), WrapNeg(s), 0);
    }
    if ((t & 1) != 0) AdvanceCellCycle(*e);
    PlaceSprite(e);
    return e->m_x > -24 && e->m_y >= -47 && e->m_y < 528;
}

// Position depends on the member's own clock alone, so segments released 8 frames apart trace the
// head's path one behind another. The 11 and 23 set different rates for x and y, and Sar(c, 1)
// drifts the whole figure left by half a pixel a frame.
bool UpdateLissajousSnake(CEnemy* e) {
    using namespace snake26;
    i32* w = e->m_work;
    const bool isHead = w[kHead] == 0;
    const i32 c = w[kClock] = WrapAdd(w[kClock], 1);
    // Segments are given the same spawn count at creation, so the isHead test is what stops them
    // from releasing segments of their own. The spawn position is replaced on the segment's first
    // update.
    if (isHead && (c & 7) == 0 && w[kToSpawn] != 0) {
        AddEnemy(680, 240, kEnemyLissajousSnake, e->Handle());
        w[kToSpawn] = WrapSub(w[kToSpawn], 1);
    }
    e->m_x = WrapAdd(WrapSub(Sar(WrapMul(CosTenths(WrapMul(11, c)), 25), 5), Sar(c, 1)), 480);
    e->m_y = WrapAdd(Sar(WrapMul(SinTenths(WrapMul(23, c)), 25), 5), 240);
    PlaceSprite(e);
    if (isHead && (c & 127) == 0) {
        const POINT d = ToShip(e);
        for (const i32 v : {-896, -640, -384, -128}) {
            e->FireAtPlayer(v);
            // (dx - dy, dx + dy) is the aim turned by 45 degrees, and the next call turns it the
            // other way: (100, 0) gives (100, 100) and (100, -100). With four values, each volley
            // is twelve shots.
            e->FireInDirection(WrapSub(d.x, d.y), WrapAdd(d.x, d.y), v);
            e->FireInDirection(WrapAdd(d.x, d.y), WrapSub(d.y, d.x), v);
        }
    }
    if ((c & 7) == 0) AdvanceCellCycle(*e);
    if (isHead) {
        // The head takes its own hit first, then tests a count that its segments have been
        // lowering too. Reaching 0 adds the points here, while running out of time at 1100 adds
        // none; either way the segments burst when they find the head gone.
        CountSnakeHit(e, nullptr);
        if (w[kHitsLeft] <= 0) {
            theWorld.m_score.AddScore(kPoints);
            return false;
        }
        return c < 1100;
    }
    CEnemy* head = EnemyOf(w[kHead]);
    CountSnakeHit(e, head);
    if (!IsAlive(head)) {
        Burst(e, 2);
        return false;
    }
    return e->m_x > -24;
}

// The hidden head moves up and down on a sine and releases a segment at its height on each odd
// frame below 600, 300 in all. A segment keeps that height and flies left, so the wave shape comes
// from the release times.
bool UpdateSineSnake(CEnemy* e) {
    using namespace snake26;
    i32* w = e->m_work;
    const i32 c = w[kClock] = WrapAdd(w[kClock], 1);
    if (w[kHead] == 0) {
        if (c < 600 && (c & 1) != 0) {
            e->m_y = WrapAdd(Sar(WrapMul(SinTenths(WrapMul(45, c)), 25), 5), 240);
            PlaceSprite(e);
            AddEnemy(664, e->m_y, kEnemySineSnake, e->Handle());
        }
        CountSnakeHit(e, nullptr);
        // The head outlives its snake. The last segment appears at 599 and needs 115 frames at 6
        // pixels to go from 664 past -24, so it has left before the head ends at 720 and would
        // have made it burst.
        return w[kHitsLeft] >= 1 && c < 720;
    }
    e->m_x = WrapSub(e->m_x, 6);
    PlaceSprite(e);
    // The parity of the height picks which segments fire, each once. The target is the ship's
    // height shifted by the segment's distance from 320: a segment at 241 with the ship at 300
    // aims at 221.
    if (c == 15 && (e->m_y & 1) != 0) {
        e->FireAtPoint(theWorld.m_playerX, WrapSub(WrapAdd(theWorld.m_playerY, e->m_y), 320), 0);
    }
    if ((c & 15) == 15) AdvanceCellCycle(*e);
    CEnemy* head = EnemyOf(w[kHead]);
    CountSnakeHit(e, head);
    if (!IsAlive(head)) {
        Burst(e, 3);
        return false;
    }
    return e->m_x > -24;
}

bool UpdateBoomerang(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    const i32 t = w[0] = WrapAdd(w[0], 1);
    // The speed climbs by one a frame, so the flight slows, stops and comes back. Once w[4]
    // reaches 0 the climb stops, the speed stays at -96 and the enemy leaves on the left.
    if (w[4] != 0) w[3] = WrapAdd(w[3], 1);
    w[2] = WrapAdd(w[2], w[3]);
    e->m_x = Sar(w[2], 3);
    // Re-entry draws a new height in 24..455 and uses up one pass. w[2] is left alone, so the next
    // run starts from where this one ended.
    if (e->m_x > 664) {
        w[3] = -96;
        e->m_y = 24 + NextRandom() % 432;
        w[4] = WrapSub(w[4], 1);
    }
    // The speed passes through 0 at the turning point, which gives one shot for each run.
    if (w[3] == 0) e->FireAtPlayer(0);
    if ((w[3] < 0 && (t & 7) == 7) || (w[3] > 0 && (t & 3) == 3)) AdvanceCellCycle(*e);
    PlaceSprite(e);
    return e->m_x > -24;
}

bool UpdateSwarmMother(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    // Releases the whole swarm on the first update. The counter leaves 0 just below, so this does
    // not repeat, and a mother destroyed before then releases nothing.
    if (w[0] == 0) {
        for (int k = 0; k < swarm26::kMembers; ++k) {
            AddEnemy(e->m_x, e->m_y, kEnemySwarmMember, e->Handle());
        }
    }
    const i32 t = w[0] = WrapAdd(w[0], 1);
    e->m_x = WrapSub(e->m_x, 2);
    if ((t & 3) == 0) AdvanceCellCycle(*e);
    PlaceSprite(e);
    // Flying out at -320 cuts the members loose just as her destruction does, since they test
    // whether she is alive and not why she ended.
    return e->m_x > -320;
}

bool UpdateSwarmMember(CEnemy* e) {
    using namespace swarm26;
    i32* w = e->m_work;
    e->m_x = WrapSub(e->m_x, 2);
    // Clearing the link makes the break permanent and saves looking the handle up again. Members
    // drift left at the mother's speed and so keep formation until this happens, then scatter up
    // or down from the middle height.
    if (w[kMother] != 0 && !IsAlive(EnemyOf(w[kMother]))) w[kMother] = 0;
    if (w[kMother] == 0) e->m_y = WrapAdd(e->m_y, e->m_y < 240 ? -4 : 4);
    PlaceSprite(e);
    if (e->m_life == 0) {
        e->FireAtPlayer(0);
        return false;
    }
    w[kAge] = WrapAdd(w[kAge], 1);
    if ((w[kAge] & 3) == 0) AdvanceCellCycle(*e);
    return e->m_x > -24 && e->m_y >= -79 && e->m_y < 560;
}

// Repeats a 120-frame cycle on w[2]: hop, note the ship's place at 60, fire at that place, choose
// the next hop. w[0] and w[1] are the step during the hop and the target afterwards.
bool UpdateHoppingGunner(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    const i32 t = w[2] = WrapAdd(w[2], 1);
    if (t < 60) {
        e->m_x = WrapAdd(e->m_x, w[0]);
        e->m_y = WrapAdd(e->m_y, w[1]);
    } else if (t == 60) {
        w[0] = theWorld.m_playerX;
        w[1] = theWorld.m_playerY;
    } else if (t < 120) {
        // Frames 63, 67 and so on to 119 give fifteen shots, all at the place noted at 60, so a
        // ship that moves away is not followed.
        if ((t & 3) == 3) e->FireAtPoint(w[0], w[1], 0);
    } else {
        // Starting from 8, this allows seven more random hops after the one chosen at creation.
        // The next time the count reaches 0 and the step is a fixed 11 pixels left, toward the
        // exit.
        w[3] = WrapSub(w[3], 1);
        if (w[3] != 0) {
            const i32 r = NextRandom() % 640;
            w[0] = WrapSub(r, e->m_x) / 60;
        } else {
            w[0] = -11;
        }
        const i32 r2 = NextRandom() % 480;
        w[1] = WrapSub(r2, e->m_y) / 60;
        w[2] = 0;
    }
    if ((w[2] & 3) == 3) AdvanceCellCycle(*e);
    PlaceSprite(e);
    return e->m_x > -24;
}

// For 120 frames it stays hidden and in place while effects mark the spot, the second one closing
// in from y - 480 to y - 4. On frame 120 it appears and fires, and from the next it moves left.
bool UpdateRiserFromBelow(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    const i32 t = w[0] = WrapAdd(w[0], 1);
    if (w[1] != 0) {
        CEffectList& effects = theWorld.m_effectList;
        effects.Add(MakeSpawnRecord(e->m_x, WrapAdd(e->m_y, 18), kEffectHeldPiece, 1u));
        effects.Add(MakeSpawnRecord(e->m_x, WrapAdd(e->m_y, w[1]), kEffectFlashPiece,
                                    static_cast<u32>(SourceTop(e))));
        w[1] = WrapAdd(w[1], 4);
    } else {
        // Eases the start: frames 121 to 123 move 0 pixels, 124 to 127 move 1, 128 to 131 move 2,
        // and from 132 on it moves 3.
        const i32 d = WrapSub(t, 120);
        e->m_x = WrapSub(e->m_x, Sar(d < 12 ? d : 12, 2));
    }
    if (t == 120) {
        e->FireAtPlayer(0);
        SetVisible(e, true);
    }
    if ((t & 1) != 0) AdvanceCellCycle(*e);
    PlaceSprite(e);
    return e->m_x > -24;
}

bool UpdateHeightFollower(CEnemy* e) {
    e->m_x = WrapSub(e->m_x, 2);
    e->m_y = WrapAdd(e->m_y, Toward(e->m_y, theWorld.m_playerY));
    PlaceSprite(e);
    if (e->m_life == 0) {
        e->FireAtPlayer(0);
        return false;
    }
    i32* w = e->m_work;
    w[0] = WrapAdd(w[0], 1);
    if ((w[0] & 3) == 3) AdvanceCellCycle(*e);
    return e->m_x > -24;
}

// While w[1] is nonzero this enemy is a releaser acting every 16 frames. A parameter of 3 sends
// out a runner at frames 16 and 32 and turns the releaser itself into the third at 48. A runner
// crosses left in the lower half at 12 pixels a frame and returns right in the upper half at 4.
bool UpdateLapRunner(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    const i32 t = w[0] = WrapAdd(w[0], 1);
    if (w[1] != 0) {
        if ((t & 15) != 0) return true;
        w[1] = WrapSub(w[1], 1);
        if (w[1] > 0) {
            AddEnemy(664, 400 + NextRandom() % 48, kEnemyLapRunner, 0);
        } else if (w[1] == 0) {
            e->m_hittable = 1;
            SetVisible(e, true);
            e->m_x = 664;
            e->m_y = 400 + NextRandom() % 48;
            PlaceSprite(e);
        }
        return true;
    }
    e->m_x = WrapAdd(e->m_x, e->m_y < 240 ? 4 : -12);
    // Each frame spent left of -160 takes one from w[2], and the runner ends when that is 0. The
    // new height in 40..63 is what turns it around, because direction follows from the half it is
    // in.
    if (e->m_x < -160) {
        w[2] = WrapSub(w[2], 1);
        e->m_y = 40 + NextRandom() % 24;
    }
    if (e->m_x > 800) e->m_y = 400 + NextRandom() % 24;
    if (e->m_y > 240 && (t & 31) == 15) e->FireAtPlayer(0);
    if ((t & 3) == 3) AdvanceCellCycle(*e);
    PlaceSprite(e);
    return w[2] != 0;
}

bool UpdatePlainFlier(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    const i32 t = w[0] = WrapAdd(w[0], 1);
    e->m_x = WrapSub(e->m_x, 4);
    if ((t & 7) == 7) AdvanceCellCycle(*e);
    PlaceSprite(e);
    return e->m_x > -64;
}

// After the release phase, w[1] is both the horizontal speed in quarter pixels and the stage of
// the flight: -16 approaching, 0 diving, and -1 down to -8 leaving.
bool UpdateDiver(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    const i32 t = w[0] = WrapAdd(w[0], 1);
    if (w[3] != 0) {
        // A parameter of 3 releases divers at frames 15 and 31, and this enemy becomes the third
        // at 47 with its clock restarted.
        if ((t & 15) != 15) return true;
        w[3] = WrapSub(w[3], 1);
        if (w[3] > 0) {
            AddEnemy(WrapAdd(e->m_x, NextRandom() & 15), e->m_y, kEnemyDiver, 0);
        } else if (w[3] == 0) {
            e->m_hittable = 1;
            w[0] = 0;
        }
        return true;
    }
    const i32 y = e->m_y;
    // Flies left at 4 pixels a frame while curving away from the middle height, and holds its
    // height once it is well off screen. Left of x 120 it turns into a vertical dive back across
    // the middle at 6 pixels a frame.
    if (w[1] == -16) {
        if (y > -80 && y < 560) {
            w[2] = WrapAdd(w[2], y < 240 ? -1 : 1);
        } else {
            w[2] = 0;
        }
        if (e->m_x < 120) {
            w[1] = 0;
            w[2] = y < 240 ? 24 : -24;
        }
    } else if (w[1] == 0) {
        // Brakes only near the far side; turns once stopped.
        if (w[2] < 0 && y < 80) w[2] += 1;
        if (w[2] > 0 && y > 400) w[2] -= 1;
        // Having stopped, it fires once and heads back across the middle at 3 pixels a frame.
        // Setting w[1] to -1 leaves this branch for good.
        if (w[2] == 0) {
            w[1] = -1;
            w[2] = y < 240 ? 12 : -12;
            e->FireAtPlayer(0);
        }
    } else if (w[1] > -8) {
        w[1] = WrapSub(w[1], 1);
    }
    // It can be hit just while near the screen, as the approach may carry it far above or below.
    e->m_hittable = y > -16 && y < 496 ? 1 : 0;
    e->m_x = WrapAdd(e->m_x, Sar(WrapAdd(w[1], 2), 2));
    e->m_y = WrapAdd(e->m_y, Sar(WrapAdd(w[2], 2), 2));
    if ((t & 3) == 3) AdvanceCellCycle(*e);
    PlaceSprite(e);
    return e->m_x > -24;
}

// Releases others every 12 frames like the diver, then swings. The speed changes by one eighth of
// a pixel a frame toward height 240, so it overshoots and comes back again and again while moving
// steadily left.
bool UpdateSwinger(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    const i32 t = w[0] = WrapAdd(w[0], 1);
    if (w[1] != 0) {
        if (t % 12 != 0) return true;
        w[1] = WrapSub(w[1], 1);
        if (w[1] > 0) {
            AddEnemy(WrapAdd(e->m_x, NextRandom() & 15), e->m_y, kEnemySwinger, 0);
        } else if (w[1] == 0) {
            e->m_hittable = 1;
            w[0] = 0;
        }
        return true;
    }
    w[2] = WrapAdd(w[2], w[3]);
    w[3] = WrapAdd(w[3], e->m_y < 240 ? 1 : -1);
    e->m_x = WrapSub(e->m_x, 2);
    e->m_y = Sar(w[2], 3);
    if (e->m_x < 320 && (t & 63) == 0) e->FireAtPlayer(0);
    e->m_hittable = e->m_y > -16 && e->m_y < 496 ? 1 : 0;
    if ((t & 3) == 3) AdvanceCellCycle(*e);
    PlaceSprite(e);
    return e->m_x > -24;
}

bool UpdateTurner(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    w[0] = WrapAdd(w[0], 1);
    const i32 vy = w[2];
    e->m_x = WrapAdd(e->m_x, w[1]);
    e->m_y = WrapAdd(e->m_y, w[2]);
    // A vertical speed of 0 marks an enemy that has not turned yet. The turn sets it to 4 or -4,
    // so the turn and its shot happen once.
    if (e->m_x < WrapAdd(theWorld.m_playerX, 72) && vy == 0) {
        w[1] = 3;
        w[2] = e->m_y < theWorld.m_playerY ? 4 : -4;
        e->FireAtPlayer(0);
    }
    if ((w[0] & 3) == 3) AdvanceCellCycle(*e);
    PlaceSprite(e);
    return e->IsOnScreen(24);
}

bool UpdateFiveWayGunship(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    w[0] = WrapAdd(w[0], 1);
    e->m_x = WrapAdd(e->m_x, w[1]);
    // The second test skips count 63, so a clock starting at 0 fires first at 127 and then every
    // 64 frames.
    if ((w[0] & 63) == 63 && w[0] >= 64) {
        const POINT d = ToShip(e);
        e->FireAtPlayer(WrapNeg(e->m_shotValue));
        // Two shots at right angles to the aim, then two at 45 degrees to it. With the ship at
        // (100, 0) they go along (0, 100), (0, -100), (100, 100) and (100, -100).
        e->FireInDirection(WrapNeg(d.y), d.x, 0);
        e->FireInDirection(d.y, WrapNeg(d.x), 0);
        e->FireInDirection(WrapSub(d.x, d.y), WrapAdd(d.x, d.y), 0);
        e->FireInDirection(WrapAdd(d.x, d.y), WrapSub(d.y, d.x), 0);
    }
    // w[3] is a mask for the animation rate: 7 steps every 8 frames and 3 every 4.
    if ((w[0] & w[3]) == w[3]) AdvanceCellCycle(*e);
    PlaceSprite(e);
    return e->IsOnScreen(24);
}

bool UpdatePendulum(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    const i32 t = w[0] = WrapAdd(w[0], 1);
    e->m_x = WrapAdd(e->m_x, Sar(WrapAdd(w[1], 4), 3));
    e->m_y = WrapAdd(e->m_y, Sar(WrapAdd(w[2], 4), 3));
    // Pulls toward x 160 until frame 1200 and then steadily left, so the swinging ends and it
    // flies out. The limit of -32 holds the leftward speed to 4 pixels a frame.
    w[1] = WrapAdd(w[1], e->m_x >= 160 || t >= 1200 ? -1 : 1);
    if (w[1] < -32) w[1] = -32;
    w[2] = WrapAdd(w[2], e->m_y < 240 ? 1 : -1);
    if ((t & 127) == 0) e->FireAtPlayer(0);
    if ((t & 3) == 3) AdvanceCellCycle(*e);
    PlaceSprite(e);
    return e->m_x > -24;
}

bool UpdateRingBomber(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    const i32 t = w[0] = WrapAdd(w[0], 1);
    // Comparing bits 3 and 5 alternates the push every 8 frames and reverses that pattern every
    // 32. The speed runs between -1 and 7 in the first 32 frames and between -9 and -1 in the
    // next, so it weaves right and then left.
    w[1] = WrapAdd(w[1], ((t >> 3) & 1) == ((t >> 5) & 1) ? 1 : -1);
    e->m_x = WrapAdd(e->m_x, w[1]);
    e->m_y = WrapAdd(e->m_y, 2);
    // An exact match makes the rings fire once. As y grows by 2 a frame, the enemy has to start at
    // an even height above the middle to meet it.
    if (e->m_y == 240) {
        constexpr i32 kRingValues[3] = {-192, -448, -704};
        for (int k = 0; k < 3; ++k) {
            for (int j = 0; j < 17; ++j) {
                // Seventeen steps of 21.2 degrees come to 360.4, a full circle to within half a
                // degree. Each ring is turned half a step from the one before, so its shots fall
                // in the gaps.
                const i32 a = 106 * k + 212 * j;
                e->FireInDirection(CosTenths(a), SinTenths(a), kRingValues[k]);
            }
        }
    }
    if ((t & 1) != 0) AdvanceCellCycle(*e);
    PlaceSprite(e);
    return e->m_y < 504;
}

bool UpdateSlowDrifter(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    w[0] = WrapAdd(w[0], 1);
    // The spawn parameter is the speed in 1/64 pixel: -32 drifts half a pixel left a frame.
    w[1] = WrapAdd(w[1], w[2]);
    e->m_x = Sar(w[1], 6);
    if ((w[0] & 31) == 31) AdvanceCellCycle(*e);
    PlaceSprite(e);
    return e->m_x > -24;
}

// Enters to the right at 11 pixels a frame, losing an eighth of a pixel each frame until it stops
// and then speeds up leftward. w[1] drives both the speed and the firing window.
bool UpdateBrakingSniper(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    w[0] = WrapAdd(w[0], 1);
    w[1] = WrapSub(w[1], 1);
    e->m_x = WrapAdd(e->m_x, Sar(w[1], 3));
    if (w[1] < 1 ? (w[0] & 3) == 0 : (w[0] & 1) == 0) AdvanceCellCycle(*e);
    // Notes the ship's place at frame 64, then fires at that fixed point on frames 72, 80 and so
    // on to 120, seven shots around the moment it turns.
    if (w[1] == 32) {
        w[2] = theWorld.m_playerX;
        w[3] = theWorld.m_playerY;
    } else if ((w[0] & 7) == 0 && w[1] > -32 && w[1] < 32) {
        e->FireAtPoint(w[2], w[3], 0);
    }
    PlaceSprite(e);
    return e->m_x > -24;
}

// The vertical speed comes from the spawn parameter, and shots go straight left every 16 frames
// whatever the ship does. The end test covers both directions of travel.
bool UpdateVerticalGunship(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    e->m_y = WrapAdd(e->m_y, w[1]);
    w[0] = WrapAdd(w[0], 1);
    if ((w[0] & 3) == 3) AdvanceCellCycle(*e);
    if ((w[0] & 15) == 7) e->FireInDirection(-1, 0, 0);
    PlaceSprite(e);
    return e->IsOnScreen(24);
}
