// The roaming gunship and the stage boss of family 0x29: the arm boss runs
// one attack phase after another, each growing an arm of indestructible
// segments at its upper right that may reshape into a bar, a whip, a lower
// arm, a snake, a reaching arm with a crushing column, or pieces that fly off
// and burst into darts. Random draws happen in the order written, one per
// statement.
//
// Parts and darts set m_life back to -1 every frame (a laser lowers it for
// one frame; ordinary shots never change it). Each part reads its boss by
// handle every frame; a boss that is gone (ended, or no longer resolving)
// turns the part into falling debris.
//
// Life 0: the roaming gunship tests it first; the boss tests it in its last
// step, after its phase, clock and move.
#include <cstdlib>

#include "enemies/stage7/enemy_family29.h"
#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/overlays/overlay_family51.h"
#include "flow/overlays/overlay_list.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_family49.h"
#include "world/effects/effect_list.h"
#include "world/objects/object_handles.h"

namespace {

using namespace armboss29;

constexpr i32 WrapAbs(i32 v) { return v < 0 ? WrapNeg(v) : v; }

// The segment cells of picture slot 2.
constexpr RECT kTipCell{384, 240, 431, 287};
constexpr RECT kPlainCell{384, 288, 431, 335};

// The boss's upper arm, A1 to A6 (A6 the tip), and its lower arm.
constexpr POINT kUpperArm[6] = {{120, -24},  {156, -36},  {168, -72},
                                {172, -108}, {168, -144}, {156, -168}};
// Each point mirrors kUpperArm[k + 1] about y -24, with the same x: -36 becomes -12, -168 becomes
// 120. Both morph loops and the whip rely on this pairing.
constexpr POINT kLowerArm[5] = {{156, -12}, {168, 24}, {172, 60}, {168, 96}, {156, 120}};

// The last clock value of each phase.
constexpr i32 kLastClock[9] = {0, 64, 270, 479, 280, 454, 690, 590, 360};

void SetCell(CEnemy& e, const RECT& cell) {
    if (Sprite* s = e.m_sprite) s->src = cell;
}

// r is the distance from the sprite's corner to its centre, so m_x and m_y stay the centre of the
// enemy. Without a sprite nothing is placed.
void PlaceSprite(CEnemy* e, i32 r) {
    if (Sprite* s = e->m_sprite) {
        s->destX = WrapSub(e->m_x, r);
        s->destY = WrapSub(e->m_y, r);
    }
}

// Reads the phase word without a null test, so callers must have resolved the boss first.
bool Variant(const CEnemy* boss) { return (boss->m_work[kPhaseWord] & kVariantBit) != 0; }

// The parts that follow a boss keep its handle in m_work[0]. Resolving it afresh on each call
// avoids holding a pointer across frames.
CEnemy* BossOf(const CEnemy* part) { return ResolveAs<CEnemy>(static_cast<u32>(part->m_work[0])); }

// A boss can still resolve with m_alive at 0. Several routines therefore test for null first, take
// the position one last time, and ask Gone only at the end.
bool Gone(const CEnemy* boss) { return boss == nullptr || boss->m_alive == 0; }

// The part takes the debris routine and runs it at once.
bool BecomeDebris(CEnemy* e) {
    e->m_update = &AsRoutine<CEnemy, &UpdateBossDebris>;
    return UpdateBossDebris(e);
}

// The spawn record carries the address of the caller's local record, which dies when the caller
// returns. InitArmBossKind copies the contents by value and keeps no pointer.
void AddPart(TypeId kind, const ArmPartRecord& record) {
    theWorld.m_enemyList.Add(MakeSpawnRecord(record.x, record.y, kind, &record));
}

// x and y are offsets from the boss, not screen positions. A lifetime of n gives n updates that
// keep the segment and ends it on the next one.
void AddSegment(u32 boss, i32 x, i32 y, i32 lifetime, bool tip) {
    ArmPartRecord r;
    r.boss = boss;
    r.x = x;
    r.y = y;
    r.lifetime = lifetime;
    r.tip = tip ? 1 : 0;
    AddPart(kEnemyArmSegment, r);
}

// The lifetime is the segment's sole clock: unlike an arm segment it does not watch the phase
// word, so callers must match it to the phase. The bar's return starts at clock 420 with 60 and
// fits the last clock, 479.
void AddMorph(u32 boss, POINT from, POINT to, i32 lifetime, bool tip) {
    ArmPartRecord r;
    r.boss = boss;
    r.x = from.x;
    r.y = from.y;
    r.endX = to.x;
    r.endY = to.y;
    r.lifetime = lifetime;
    r.tip = tip ? 1 : 0;
    AddPart(kEnemyMorphSegment, r);
}

void AddWarning(i32 x, i32 y) {
    theWorld.m_overlayList.Add(MakeSpawnRecord(x, y, kOverlayWarning, 0u));
}

// The boss's phases; c is the phase clock.
void RunEntry(CEnemy* b, i32 c) {
    i32* w = b->m_work;
    // Braking slide: the speeds -64 to -1 add up to -2080 quarter pixels, 520 pixels to the left.
    // Clock 64 sets no speed, so the last -1 is applied once more.
    if (c < 64) w[kSpeedX] = WrapSub(c, 64);
    if (c == 0) BuildArmBossArm(*b, 1000);
}

void RunSnake(CEnemy* b, i32 c) {
    i32* w = b->m_work;
    // Speeds are in quarter pixels per frame, so the boss drifts half a pixel a frame and turns
    // back once it is past y 160 or 400.
    if (b->m_y > 400) {
        w[kSpeedY] = -2;
    } else if (b->m_y < 160) {
        w[kSpeedY] = 2;
    }
    if (c == 0) {
        w[kSpeedY] = 2;
        BuildArmBossArm(*b, 1000);
        // The spawn position is the offset of the arm's tip, kUpperArm[5], so the head starts
        // where the arm ends.
        theWorld.m_enemyList.Add(MakeSpawnRecord(156, -168, kEnemySnakeHead, b->Handle()));
    }
}

void RunBar(CEnemy* b, i32 c) {
    i32* w = b->m_work;
    // The speed vector turns 2 degrees per clock, so the boss flies about two circles. A full
    // cosine of 256 shifted by 4 gives 16, or 4 pixels a frame.
    if (c > 60 && c < 420) {
        w[kSpeedX] = Sar(CosTenths(WrapMul(20, c)), 4);
        w[kSpeedY] = Sar(SinTenths(WrapMul(20, c)), 4);
    } else {
        w[kSpeedX] = 0;
        w[kSpeedY] = 0;
    }
    if (c == 0 || c == 420) {
        for (i32 k = 0; k < 6; ++k) {
            // The bar places run from 120 to 320 in steps of 40, the same places the first six
            // sweep bars take at angle 0, so the change at clock 60 shows no jump.
            const POINT bar{120 + 40 * k, -24};
            if (c == 0) {
                AddMorph(b->Handle(), kUpperArm[k], bar, 60, k == 5);
            } else {
                AddMorph(b->Handle(), bar, kUpperArm[k], 60, k == 5);
            }
        }
    }
    if (c == 60) {
        // Eighteen pieces at distances 0 to 680 make the bar three times as long as the six
        // morphing segments. They run for 360 updates, up to the morph back at clock 420.
        for (i32 k = 0; k < 18; ++k) {
            theWorld.m_enemyList.Add(MakeSpawnRecord(40 * k, -24, kEnemySweepBar, b->Handle()));
        }
    }
}

void RunReach(CEnemy* b, i32 c) {
    i32* w = b->m_work;
    w[kSpeedX] = 0;
    w[kSpeedY] = 0;
    if (c == 0) {
        BuildArmBossArm(*b, 1000);
        theWorld.m_enemyList.Add(MakeSpawnRecord(156, -168, kEnemyReachArm, b->Handle()));
    }
    // Nine warnings at x 640, 560 and so on down to 0 mark the columns the crusher will strike, in
    // the same order. The variant's crusher jumps to the player's x, so its columns cannot be
    // announced.
    if (c <= 128 && c % 16 == 0 && !Variant(b)) AddWarning(WrapMul(128 - c, 5), 24);
}

void RunWhip(CEnemy* b, i32 c) {
    i32* w = b->m_work;
    const u32 me = b->Handle();
    if (c == 0) {
        w[kSpeedX] = 0;
        w[kSpeedY] = 0;
        // Lifetime 91 covers clocks 0 to 90, so both the arm and the morphing copies last until
        // the whip segments take over at clock 90.
        BuildArmBossArm(*b, 91);
        // From the upper arm down to the lower arm, the tip first.
        for (i32 k = 4; k >= 0; --k) AddMorph(me, kUpperArm[k + 1], kLowerArm[k], 91, k == 4);
    }
    if (c > 0 && c < 150) {
        const i32 py = theWorld.m_playerY;
        // Chases the player's y by changing the speed one unit per clock, up to 12 quarter pixels
        // (3 pixels) a frame, so the boss overshoots and swings around the player's height.
        if (b->m_y < py && w[kSpeedY] < 12) w[kSpeedY] = WrapAdd(w[kSpeedY], 1);
        if (b->m_y >= py && w[kSpeedY] > -12) w[kSpeedY] = WrapSub(w[kSpeedY], 1);
    }
    if (c == 90) {
        // Columns are offset x, offset y and tip flag. The points run from the lower tip over the
        // root to the upper tip and are symmetric about y -24, which the swing in
        // UpdateWhipSegment depends on.
        static constexpr i32 kWhip[11][3] = {
            {156, 120, 1},  {168, 96, 0},   {172, 60, 0},   {168, 24, 0},
            {156, -12, 0},  {120, -24, 0},  {156, -36, 0},  {168, -72, 0},
            {172, -108, 0}, {168, -144, 0}, {156, -168, 1},
        };
        for (const auto& p : kWhip) {
            ArmPartRecord r;
            r.boss = me;
            r.x = p[0];
            r.y = p[1];
            r.tip = p[2];
            AddPart(kEnemyWhipSegment, r);
        }
    }
    if (c == 150) {
        w[kSpeedX] = 48;
        w[kSpeedY] = 0;
    } else if (c > 150 && c < 270) {
        // The speed starts at 48 and loses 2 per clock, so the boss first drifts right for 24
        // clocks, then rushes left and stops once it is at x -200 or beyond.
        w[kSpeedX] = b->m_x > -200 ? WrapSub(w[kSpeedX], 2) : 0;
    }
    if (c == 270) {
        // Crosses from x -200 to the right at 12 pixels a frame. The variant first moves to the
        // player's height; otherwise the boss keeps the height it had.
        w[kX4] = -800;
        if (Variant(b)) w[kY4] = WrapMul(4, theWorld.m_playerY);
        w[kSpeedX] = 48;
    }
    if (c == 390) {
        // Comes back in from x 920. The speeds -64 to -1 add up to -2080 quarter pixels, so 3680
        // ends at 1600, which is x 400, exactly at the phase's last clock, 454.
        w[kX4] = 3680;
        w[kSpeedX] = -64;
        BuildArmBossArm(*b, 1000);
    } else if (c > 390 && w[kSpeedX] != 0) {
        w[kSpeedX] = WrapAdd(w[kSpeedX], 1);
    }
}

void RunTwoArms(CEnemy* b, i32 c) {
    i32* w = b->m_work;
    const u32 me = b->Handle();
    if (c == 0) {
        w[kSpeedX] = 0;
        w[kSpeedY] = b->m_y < 280 ? 17 : -17;
        BuildArmBossArm(*b, 1000);
        for (i32 k = 0; k < 5; ++k) AddMorph(me, kUpperArm[k + 1], kLowerArm[k], 601, k == 4);
    }
    if (c > 0) {
        // Eases towards x 408 by a share of the remaining distance: at x 248 the gap of 160 gives
        // 10 quarter pixels a frame.
        w[kSpeedX] = Sar(WrapSub(408, b->m_x), 4);
        // Changing the speed on odd clocks alone halves the pull towards y 264, which makes the
        // boss swing slowly up and down around that height.
        if ((c & 1) != 0) {
            if (b->m_y < 264 && w[kSpeedY] < 18) w[kSpeedY] = WrapAdd(w[kSpeedY], 1);
            if (b->m_y >= 264 && w[kSpeedY] > -18) w[kSpeedY] = WrapSub(w[kSpeedY], 1);
        }
    }
    if (c > 90 && c < 600 && c % 4 == 0) {
        // t1 and t2 are the screen positions of the upper and lower tip, taken from the last
        // entries of kUpperArm and kLowerArm.
        const POINT t1{WrapAdd(b->m_x, 156), WrapSub(b->m_y, 168)};
        const POINT t2{WrapAdd(b->m_x, 156), WrapAdd(b->m_y, 120)};
        const i32 px = theWorld.m_playerX;
        const i32 py = theWorld.m_playerY;
        if (!Variant(b)) {
            FireDartAt(*b, t1.x, t1.y, 0, t1.y, -2304);
            // The upper tip aims 48 pixels below the player and the lower one 48 above, so the two
            // aimed darts cross instead of meeting on the player.
            if (c % 32 == 0) FireDartAt(*b, t1.x, t1.y, px, WrapAdd(py, 48), 1024);
            FireDartAt(*b, t2.x, t2.y, 0, t2.y, -2304);
            if (c % 32 == 0) FireDartAt(*b, t2.x, t2.y, px, WrapSub(py, 48), 1024);
        } else {
            // Four darts per tip form a cross, one axis with half the value of the other. It turns
            // 16 degrees between volleys (40 tenths times 4 clocks), and the lower tip flips the y
            // part so that it spins the other way.
            const i32 C = CosTenths(WrapMul(40, c));
            const i32 S = SinTenths(WrapMul(40, c));
            FireDartAt(*b, t1.x, t1.y, t1.x + C, t1.y + S, -1664);
            FireDartAt(*b, t1.x, t1.y, t1.x - C, t1.y - S, -1664);
            FireDartAt(*b, t1.x, t1.y, t1.x + S, t1.y - C, -832);
            FireDartAt(*b, t1.x, t1.y, t1.x - S, t1.y + C, -832);
            FireDartAt(*b, t2.x, t2.y, t2.x + C, t2.y - S, -1664);
            FireDartAt(*b, t2.x, t2.y, t2.x - C, t2.y + S, -1664);
            FireDartAt(*b, t2.x, t2.y, t2.x + S, t2.y + C, -832);
            FireDartAt(*b, t2.x, t2.y, t2.x - S, t2.y - C, -832);
        }
    }
    if (c == 600) {
        // Starts as the lower arm's lifetime of 601 runs out. The 91 updates of the way back fill
        // clocks 600 to 690, the rest of the phase.
        for (i32 k = 0; k < 5; ++k) AddMorph(me, kLowerArm[k], kUpperArm[k + 1], 91, k == 4);
    }
}

void RunDive(CEnemy* b, i32 c) {
    i32* w = b->m_work;
    if (c < 90) {
        w[kSpeedX] = 0;
        // Accelerates upwards from rest until the boss is out of sight at y -160, then waits there
        // for clock 90.
        w[kSpeedY] = b->m_y > -160 ? WrapSub(w[kSpeedY], 1) : 0;
    }
    if (c == 90) {
        // Positions are in quarter pixels, so twice the player's x puts the boss at half of it. A
        // player at x 320 gives a boss at 160 and its arm tip at 316.
        w[kX4] = Variant(b) ? WrapMul(2, theWorld.m_playerX) : 0;
        w[kY4] = -640;
        w[kSpeedY] = 32;
    } else if (c > 90 && c < 300) {
        if (b->m_y > 680) w[kSpeedY] = 0;
    } else if (c == 300) {
        w[kY4] = 2720;
        w[kSpeedY] = -32;
    } else if (c > 300 && c < 510) {
        if (b->m_y < -160) w[kSpeedY] = 0;
    } else if (c == 510) {
        // Returns from the top at x 400. The speeds 64 down to 1 add up to 2080 quarter pixels, so
        // -1120 ends at 960, which is y 240, well before the last clock.
        w[kX4] = 1600;
        w[kY4] = -1120;
        w[kSpeedY] = 64;
    } else if (c > 510 && w[kSpeedY] != 0) {
        w[kSpeedY] = WrapSub(w[kSpeedY], 1);
    }
    // Each warning comes 60 clocks before its pass: clock 30 at the top for the dive at 90, clock
    // 240 at the bottom for the climb at 300.
    if (c == 30) AddWarning(24, 24);
    if (c == 240) AddWarning(24, 456);
    if (c > 90 && c < 510 && (c & 1) != 0) {
        const POINT t1{WrapAdd(b->m_x, 156), WrapSub(b->m_y, 168)};
        // The clock is odd here, so k steps from 7 to -7 while diving and from -3 to 3 otherwise.
        // Against a run of 24 pixels this makes a narrow fan to the right.
        const i32 k = w[kSpeedY] > 0 ? 8 - (c & 15) : (c & 7) - 4;
        FireDartAt(*b, t1.x, t1.y, WrapAdd(t1.x, 24), WrapAdd(t1.y, k), 896);
    }
    if (c == 0) BuildArmBossArm(*b, 1000);
}

void RunScatter(CEnemy* b, i32 c) {
    i32* w = b->m_work;
    // Moves an eighth of the way to y 360 on each frame. The shift rounds down, so coming from
    // above the boss stops up to 7 quarter pixels short, while from below it arrives exactly.
    w[kSpeedY] = Sar(WrapSub(1440, w[kY4]), 3);
    if (c == 0) {
        // The tip drops first, after 30 updates, and the others follow inwards. The root's 1000
        // outlasts the phase, so it stays on the boss until UpdateFallingSegment ends it.
        static constexpr i32 kDelays[6] = {1000, 150, 120, 90, 60, 30};
        for (i32 k = 0; k < 6; ++k) {
            ArmPartRecord r;
            r.boss = b->Handle();
            r.x = kUpperArm[k].x;
            r.y = kUpperArm[k].y;
            r.delay = kDelays[k];
            AddPart(kEnemyFallingSegment, r);
        }
    }
    if (c == 300) {
        // The new arm grows out of the root place. Its 61 updates cover clocks 300 to 360, up to
        // the end of the phase.
        for (i32 k = 0; k < 6; ++k) AddMorph(b->Handle(), kUpperArm[0], kUpperArm[k], 61, k == 5);
    }
}

}  // namespace

// Sets the starting m_work layout and the update routine for each kind. Clocks that are not
// written here, such as w4 of the snake head or w3 of the whip, are read by the updates as
// starting at zero.
void InitArmBossKind(CEnemy& e, const SpawnRecord& record) {
    i32* w = e.m_work;
    const i32 param = record.SignedWord();
    const TypeId kind = e.m_typeId;
    // Only the segments are handed an ArmPartRecord (the dart a velocity pair).
    const bool takesRecord = kind == kEnemyArmSegment || kind == kEnemyMorphSegment ||
                             kind == kEnemyWhipSegment || kind == kEnemyFallingSegment;
    const ArmPartRecord* rec = takesRecord ? record.Pointer<ArmPartRecord>() : nullptr;
    // A missing record falls back to a default one instead of a null read.
    const ArmPartRecord r = rec != nullptr ? *rec : ArmPartRecord{};
    // The four kinds left out here start at their spawn position. For the others record.x and
    // record.y are offsets from the boss, so the cases below read the record and not m_x.
    if (kind != kEnemyRoamingGunship && kind != kEnemyArmBoss && kind != kEnemyCrusher &&
        kind != kEnemyArmDart) {
        // Placed out of sight until the first update moves it.
        e.m_x = -160;
        if (Sprite* s = e.m_sprite) {
            s->destX = -48;
            s->destY = -48;
        }
    }
    switch (kind) {
        case kEnemyRoamingGunship:
            w[1] = 16;
            w[2] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateRoamingGunship>;
            break;
        case kEnemyArmBoss:
            w[kPhaseWord] = param != 0 ? kVariantBit : 0;
            w[kX4] = Shl(record.x, 2);
            w[kY4] = Shl(record.y, 2);
            e.m_update = &AsRoutine<CEnemy, &UpdateArmBoss>;
            break;
        case kEnemyArmSegment: {
            const CEnemy* boss = ResolveAs<CEnemy>(r.boss);
            w[0] = static_cast<i32>(r.boss);
            w[1] = r.x;
            w[2] = r.y;
            // The phase word at the time of creation; UpdateArmSegment compares it with the boss's
            // current word to notice that the phase has ended.
            w[3] = boss != nullptr ? boss->m_work[kPhaseWord] : 0;
            w[4] = r.lifetime;
            SetCell(e, r.tip != 0 ? kTipCell : kPlainCell);
            e.m_update = &AsRoutine<CEnemy, &UpdateArmSegment>;
            break;
        }
        case kEnemyMorphSegment:
            w[0] = static_cast<i32>(r.boss);
            w[1] = r.x;
            w[2] = r.y;
            w[3] = r.endX;
            w[4] = r.endY;
            w[5] = r.lifetime;
            SetCell(e, r.tip != 0 ? kTipCell : kPlainCell);
            e.m_update = &AsRoutine<CEnemy, &UpdateMorphSegment>;
            break;
        case kEnemySnakeHead:
            w[0] = param;
            w[1] = record.x;
            w[2] = record.y;
            w[3] = 3;
            // The head itself is not drawn. What the player sees is a tip segment with a lifetime
            // of 1 that it adds on each update.
            SetCell(e, RECT{-48, -48, -1, -1});
            if (Sprite* s = e.m_sprite) s->visible = 0;
            e.m_update = &AsRoutine<CEnemy, &UpdateSnakeHead>;
            break;
        case kEnemySweepBar:
            w[0] = param;
            w[1] = record.x;
            e.m_update = &AsRoutine<CEnemy, &UpdateSweepBar>;
            break;
        case kEnemyReachArm:
            w[0] = param;
            w[1] = record.x;
            w[2] = record.y;
            if (Sprite* s = e.m_sprite) s->visible = 0;
            e.m_update = &AsRoutine<CEnemy, &UpdateReachArm>;
            break;
        case kEnemyCrusher:
            w[0] = param;
            w[1] = 64;
            // The column is spawned from y -24 upwards, so the piece at -24 is the lowest and gets
            // the tip picture.
            SetCell(e, record.y == -24 ? kTipCell : kPlainCell);
            e.m_update = &AsRoutine<CEnemy, &UpdateCrusher>;
            break;
        case kEnemyWhipSegment:
            w[0] = static_cast<i32>(r.boss);
            w[1] = r.x;
            // Makes the swing amplitude relative to the pivot at y -24: the tips at 120 and -168
            // become 144 and -144, and the root at -24 becomes 0 and stays still.
            w[2] = WrapAdd(r.y, 24);
            SetCell(e, r.tip != 0 ? kTipCell : kPlainCell);
            e.m_update = &AsRoutine<CEnemy, &UpdateWhipSegment>;
            break;
        case kEnemyFallingSegment:
            w[0] = static_cast<i32>(r.boss);
            w[1] = record.x;
            w[2] = record.y;
            w[3] = r.delay;
            SetCell(e, record.y == -168 ? kTipCell : kPlainCell);
            e.m_update = &AsRoutine<CEnemy, &UpdateFallingSegment>;
            break;
        case kEnemyArmDart: {
            const POINT* v = record.Pointer<POINT>();
            const POINT velocity = v != nullptr ? *v : POINT{};
            w[0] = velocity.x;
            w[1] = velocity.y;
            w[2] = Shl(record.x, 8);
            w[3] = Shl(record.y, 8);
            // Needs to be nonzero, because a dart with life 0 ends on its first update. FireDartAt
            // drops zero velocities for the same reason; the first update then replaces this value
            // with -1.
            e.m_life = WrapAdd(WrapAbs(velocity.x), WrapAbs(velocity.y));
            PlayEffectSound(2, WrapMul(WrapSub(record.x, 320), 16));
            e.m_update = &AsRoutine<CEnemy, &UpdateArmDart>;
            break;
        }
        default:
            break;
    }
}

void BuildArmBossArm(const CEnemy& boss, i32 lifetime) {
    for (i32 k = 0; k < 6; ++k) {
        AddSegment(boss.Handle(), kUpperArm[k].x, kUpperArm[k].y, lifetime, k == 5);
    }
}

// Aims from one point through another: the direction is scaled by the inverse length and by the
// rolled speed, giving a velocity in 1/256 pixel. The roll comes before the zero test, so a dart
// that is dropped has still used it.
void FireDartAt(CEnemy& shooter, i32 fromX, i32 fromY, i32 x, i32 y, i32 value) {
    const i32 s = Sar(shooter.RollShotSpeed(value), 4);
    const i32 dx = WrapSub(x, fromX);
    const i32 dy = WrapSub(y, fromY);
    const i32 k = InverseLength(dx, dy);
    const POINT velocity{Sar(WrapMul(WrapMul(k, dx), s), 8), Sar(WrapMul(WrapMul(k, dy), s), 8)};
    if (velocity.x == 0 && velocity.y == 0) return;
    theWorld.m_enemyList.Add(MakeSpawnRecord(fromX, fromY, kEnemyArmDart, &velocity));
}

bool UpdateRoamingGunship(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    // The gunship slides in at 8 pixels left and 4 down per frame until x is below 520, then w1
    // counts down to 0 and it coasts to a stop. The firing clock w0 starts only after that.
    if (e->m_x < 520) {
        if (w[1] != 0) {
            w[1] = WrapSub(w[1], 1);
        } else if (w[2] != 0) {
            const i32 t = w[0] = WrapAdd(w[0], 1);
            if ((t & 1) == 0) {
                // Two pairs of opposite shots turn against each other. A volley comes on every
                // second tick, so the pairs advance by 9.8 and by -22.8 degrees.
                const i32 a = WrapMul(49, t);
                const i32 b = WrapMul(-114, t);
                e->FireInDirection(CosTenths(a), SinTenths(a), 0);
                e->FireInDirection(WrapNeg(CosTenths(a)), WrapNeg(SinTenths(a)), 0);
                e->FireInDirection(CosTenths(b), SinTenths(b), 0);
                e->FireInDirection(WrapNeg(CosTenths(b)), WrapNeg(SinTenths(b)), 0);
            }
        } else {
            const i32 t = w[0] = WrapAdd(w[0], 1);
            if (t % 8 == 0) {
                const i32 r1 = NextRandom();
                const i32 r2 = NextRandom();
                // Scatters the aim from 63 pixels left to 64 right of the player and from 0 to 255
                // below. The draws are separate statements because C++ leaves the order of
                // argument evaluation open.
                e->FireAtPoint(WrapAdd(WrapSub(theWorld.m_playerX, 63), r2 & 127),
                               WrapAdd(theWorld.m_playerY, r1 & 255), 0);
            }
        }
    }
    // A nonzero w1 also stops the clock, so w0 stays at 1800 and w1 is put back to -1 on each
    // frame. Both shifts of -1 give -1, a steady drift of one pixel right and one up until the
    // gunship leaves at the top.
    if (w[0] == 1800) w[1] = -1;
    e->m_x = WrapSub(e->m_x, Sar(w[1], 1));
    e->m_y = WrapAdd(e->m_y, Sar(w[1], 2));
    PlaceSprite(e, 48);
    return e->m_y > -48;
}

// Runs one clock step of the current phase, then advances the clock or the phase, then moves. The
// low byte of the phase word is the phase and the bits above it count finished phases; phase 0 is
// a one-frame pause between two phases.
bool UpdateArmBoss(CEnemy* e) {
    i32* w = e->m_work;
    const i32 p = w[kPhaseWord] & 255;
    const i32 c = w[kClock];
    switch (p) {
        case 0:
            BuildArmBossArm(*e, 1000);
            // Clearing the speeds here lets phases such as the snake, the dive and the scatter
            // begin without the motion of the phase before.
            w[kSpeedX] = 0;
            w[kSpeedY] = 0;
            break;
        case 1:
            RunEntry(e, c);
            break;
        case 2:
            RunSnake(e, c);
            break;
        case 3:
            RunBar(e, c);
            break;
        case 4:
            RunReach(e, c);
            break;
        case 5:
            RunWhip(e, c);
            break;
        case 6:
            RunTwoArms(e, c);
            break;
        case 7:
            RunDive(e, c);
            break;
        case 8:
            RunScatter(e, c);
            break;
        default:
            break;
    }
    const i32 last = p <= 8 ? kLastClock[p] : 0;
    if (c != last) {
        w[kClock] = WrapAdd(c, 1);
    } else if (p != 0) {
        w[kClock] = 0;
        // Clears the phase number and adds one to the count of finished phases. The cleared low
        // byte is what lets the OR below set the next number.
        w[kPhaseWord] = WrapAdd(w[kPhaseWord] & 0xff00, 256);
    } else {
        w[kClock] = 0;
        // While the boss is still right of the screen it takes the entry phase; otherwise it draws
        // one of the attacks 2 to 8.
        if (e->m_x > 640) {
            w[kPhaseWord] |= 1;
        } else {
            w[kPhaseWord] |= NextRandom() % 7 + 2;
        }
    }
    w[kX4] = WrapAdd(w[kX4], w[kSpeedX]);
    w[kY4] = WrapAdd(w[kY4], w[kSpeedY]);
    e->m_x = Sar(w[kX4], 2);
    e->m_y = Sar(w[kY4], 2);
    PlaceSprite(e, 120);
    // The boss also leaves by itself: after 24 finished phases the word is 0x1800 and still
    // passes, and choosing the next phase a frame later makes it larger. Both ways out show the
    // death effect.
    if (e->m_life != 0 && (w[kPhaseWord] & 0x7fff) <= 0x1800) return true;
    theWorld.m_effectList.Add(MakeSpawnRecord(e->m_x, e->m_y, kEffectBossDeath, 0u));
    return false;
}

bool UpdateArmSegment(CEnemy* e) {
    e->m_life = -1;
    i32* w = e->m_work;
    const CEnemy* boss = BossOf(e);
    // Follows the boss before testing whether it is gone, so that debris starts from the latest
    // position.
    if (boss != nullptr) {
        e->m_x = WrapAdd(boss->m_x, w[1]);
        e->m_y = WrapAdd(boss->m_y, w[2]);
        PlaceSprite(e, 24);
    }
    if (Gone(boss)) return BecomeDebris(e);
    // A phase change cuts the rest of the life to one more update. Without the test for 0 the
    // count would be put back to 1 on each frame and the segment would not end.
    if (boss->m_work[kPhaseWord] != w[3] && w[4] != 0) w[4] = 1;
    const i32 was = w[4];
    w[4] = WrapSub(was, 1);
    return was != 0;
}

bool UpdateMorphSegment(CEnemy* e) {
    e->m_life = -1;
    i32* w = e->m_work;
    for (int axis = 0; axis < 2; ++axis) {
        const i32 d = WrapSub(w[3 + axis], w[1 + axis]);
        // Moves a sixteenth of the remaining distance, rounded away from zero, so the target is
        // reached exactly: 164 gives 11, 1 gives 1, -1 gives -1 and 0 gives 0.
        w[1 + axis] = WrapAdd(w[1 + axis], d >= 0 ? Sar(WrapAdd(d, 15), 4) : Sar(d, 4));
    }
    const CEnemy* boss = BossOf(e);
    if (boss != nullptr) {
        e->m_x = WrapAdd(boss->m_x, w[1]);
        e->m_y = WrapAdd(boss->m_y, w[2]);
        PlaceSprite(e, 24);
    }
    if (Gone(boss)) return BecomeDebris(e);
    const i32 was = w[5];
    w[5] = WrapSub(was, 1);
    return was != 0;
}

// w0 the boss, w1 and w2 its offset, w3 the direction (0 up, 1 right, 2
// down, 3 left), w4 the clock, w5 the turns.
bool UpdateSnakeHead(CEnemy* e) {
    e->m_life = -1;
    i32* w = e->m_work;
    const CEnemy* boss = BossOf(e);
    if (boss == nullptr) return BecomeDebris(e);
    const bool variant = Variant(boss);
    const i32 n = variant ? 3 : 5;
    const i32 step = variant ? 13 : 8;
    const u32 me = static_cast<u32>(w[0]);
    if (w[4] % n == 0) {
        // Later pieces expire earlier, so the body shrinks from the head back to the arm. With n
        // 5, the piece of clock 0 gets 217 updates, that of clock 5 gets 211 and ends one clock
        // sooner, and that of clock 180 gets 1.
        const i32 life = WrapAdd(WrapSub((180 - w[4]) / n, w[4]), 181);
        AddSegment(me, w[1], w[2], life, true);
        // The plain piece lives one update less than the tip piece in the same place, so the
        // shrinking end shows the tip picture for its last frame.
        AddSegment(me, w[1], w[2], WrapSub(life, 1), false);
    }
    switch (w[3]) {
        case 0:
            w[2] = WrapSub(w[2], step);
            break;
        case 1:
            w[1] = WrapAdd(w[1], step);
            break;
        case 2:
            w[2] = WrapAdd(w[2], step);
            break;
        default:
            w[1] = WrapSub(w[1], step);
            break;
    }
    e->m_x = WrapAdd(boss->m_x, w[1]);
    e->m_y = WrapAdd(boss->m_y, w[2]);
    if (w[5] < 4) {
        const i32 px = theWorld.m_playerX;
        const i32 py = theWorld.m_playerY;
        const i32 d = w[3];
        // Once the head has passed the player along its direction, it turns at a right angle
        // towards the player's side, four times at most. Going left past a player who is lower on
        // the screen, it turns down.
        const bool passed = (d == 0 && e->m_y < py) || (d == 1 && e->m_x > px) ||
                            (d == 2 && e->m_y > py) || (d == 3 && e->m_x < px);
        if (passed) {
            const i32 turn = (d == 0 || d == 2) ? (e->m_x < px ? 1 : 3) : (e->m_y < py ? 2 : 0);
            if (turn != d) {
                w[3] = turn;
                w[5] = WrapAdd(w[5], 1);
            }
        }
    }
    // Lifetime 1 makes this the moving tip; the next update adds a new one at the new offset.
    AddSegment(me, w[1], w[2], 1, true);
    if (Gone(boss)) return BecomeDebris(e);
    const i32 was = w[4];
    w[4] = WrapAdd(was, 1);
    return was < 180;
}

// w0 the boss, w1 the distance along the bar, w2 the clock.
bool UpdateSweepBar(CEnemy* e) {
    e->m_life = -1;
    i32* w = e->m_work;
    const CEnemy* boss = BossOf(e);
    if (boss == nullptr) return BecomeDebris(e);
    const i32 t = w[2];
    i32 a = WrapMul(20, t);
    // The normal bar turns 2 degrees per update, two full circles in 360. The variant lies still
    // for 300 updates and then makes one circle in the last 60, at 6 degrees each.
    if (Variant(boss)) a = t < 300 ? 0 : WrapMul(20, WrapSub(WrapMul(3, t), 900));
    e->m_x = WrapAdd(WrapAdd(boss->m_x, 120), Sar(WrapAdd(WrapMul(CosTenths(a), w[1]), 127), 8));
    e->m_y = WrapAdd(WrapSub(boss->m_y, 24), Sar(WrapAdd(WrapMul(SinTenths(a), w[1]), 127), 8));
    if (t == 90 || t == 270) {
        const i32 r1 = NextRandom() % 480;
        const i32 r2 = NextRandom() % 640;
        FireDartAt(*e, e->m_x, e->m_y, r2, r1, 832);
    }
    PlaceSprite(e, 24);
    if (Gone(boss)) return BecomeDebris(e);
    w[2] = WrapAdd(t, 1);
    return t < 360;
}

// w0 the boss, w1 and w2 its offset, w3 the clock.
bool UpdateReachArm(CEnemy* e) {
    e->m_life = -1;
    i32* w = e->m_work;
    const CEnemy* boss = BossOf(e);
    if (boss == nullptr) return BecomeDebris(e);
    const u32 me = static_cast<u32>(w[0]);
    const i32 t = w[3];
    // The lifetime 270 - 2t ends a piece about when the head comes back past it: the one laid at 0
    // lasts 270 updates, the one laid at 55 lasts 160.
    if (t < 60 && t % 5 == 0) AddSegment(me, w[1], w[2], WrapMul(135 - t, 2), false);
    if (t < 60) {
        w[1] = WrapSub(w[1], 4);
        w[2] = WrapSub(w[2], 7);
    } else if (t >= 210) {
        w[1] = WrapAdd(w[1], 4);
        w[2] = WrapAdd(w[2], 7);
    }
    e->m_x = WrapAdd(boss->m_x, w[1]);
    e->m_y = WrapAdd(boss->m_y, w[2]);
    AddSegment(me, w[1], w[2], 1, true);
    if (t == 60) {
        for (i32 k = 0; k < 14; ++k) {
            // The column of 14 starts above the screen at x 640, stacked 40 pixels apart, once the
            // arm has reached out of sight.
            theWorld.m_enemyList.Add(MakeSpawnRecord(640, -24 - 40 * k, kEnemyCrusher, me));
        }
    }
    w[3] = WrapAdd(t, 1);
    if (Gone(boss)) return BecomeDebris(e);
    // The way back is the exact reverse of the way out, so the offset is -168 again after update
    // 269. The first update has already moved it to -175, so the arm does not end at the start.
    return w[2] != -168;
}

// w0 the boss, w1 the y speed, w2 the clock.
bool UpdateCrusher(CEnemy* e) {
    e->m_life = -1;
    i32* w = e->m_work;
    const CEnemy* boss = BossOf(e);
    e->m_y = WrapAdd(e->m_y, w[1]);
    const i32 t = w[2] = WrapAdd(w[2], 1);
    // Eight updates down and eight up at 64 pixels bring the column back to its starting height.
    // It changes x at that moment, when its lowest piece is at y -24, just above the screen.
    if (t % 16 == 8) w[1] = -64;
    if (t % 16 == 0) {
        w[1] = 64;
        if (boss != nullptr && Variant(boss)) {
            e->m_x = theWorld.m_playerX;
        } else {
            e->m_x = WrapSub(e->m_x, 80);
        }
    }
    PlaceSprite(e, 24);
    if (Gone(boss)) return BecomeDebris(e);
    return t < 145;
}

// w0 the boss, w1 the offset x, w2 the swing amplitude, w3 the clock.
bool UpdateWhipSegment(CEnemy* e) {
    e->m_life = -1;
    i32* w = e->m_work;
    const CEnemy* boss = BossOf(e);
    if (boss == nullptr) return BecomeDebris(e);
    const i32 t = w[3];
    e->m_x = WrapAdd(boss->m_x, w[1]);
    // The angle runs from 0 to 169.5 degrees over 16 updates and then jumps back. The jump does
    // not show, because at nearly -1 each piece has almost reached the place where its mirror
    // partner starts.
    e->m_y = WrapAdd(WrapSub(boss->m_y, 24), Sar(WrapMul(CosTenths((t & 15) * 113), w[2]), 8));
    // An amplitude of 144 picks out the two tips. The window falls within the boss's crossing to
    // the right, and the normal darts go alternately straight down and straight up.
    if (WrapAbs(w[2]) == 144 && t > 180 && t < 300 && t % 4 == 0) {
        if (Variant(boss)) {
            FireDartAt(*e, e->m_x, e->m_y, theWorld.m_playerX, theWorld.m_playerY, 832);
        } else {
            FireDartAt(*e, e->m_x, e->m_y, e->m_x, (t & 4) != 0 ? 480 : 0, 832);
        }
    }
    PlaceSprite(e, 24);
    if (Gone(boss)) return BecomeDebris(e);
    w[3] = WrapAdd(t, 1);
    return t < 300;
}

// w0 the boss, w1 and w2 the offset and then the speed, w3 the delay.
bool UpdateFallingSegment(CEnemy* e) {
    // Life 0 is left alone so that the return below can end a destroyed segment.
    if (e->m_life != 0) e->m_life = -1;
    i32* w = e->m_work;
    const CEnemy* boss = BossOf(e);
    const i32 d = w[3] = WrapSub(w[3], 1);
    if (d > 0) {
        if (boss != nullptr) {
            e->m_x = WrapAdd(boss->m_x, w[1]);
            e->m_y = WrapAdd(boss->m_y, w[2]);
        }
    } else if (d == 0) {
        // On release the words that held the offset become the speed: a hop of 18 pixels upwards,
        // then one unit of fall per update and a pull towards x 320.
        w[1] = 0;
        w[2] = -18;
    } else {
        e->m_x = WrapAdd(e->m_x, w[1]);
        e->m_y = WrapAdd(e->m_y, w[2]);
        w[2] = WrapAdd(w[2], 1);
        w[1] = e->m_x <= 320 ? WrapAdd(w[1], 1) : WrapSub(w[1], 1);
    }
    const i32 px = theWorld.m_playerX;
    const i32 py = theWorld.m_playerY;
    // Bursts while falling, once it is below the midpoint between the player and y 480, or below
    // 440 in any case. For a player at y 200 that is below 340.
    if (d < 0 && w[2] > 0 && (WrapMul(2, e->m_y) > WrapAdd(py, 480) || e->m_y > 440)) {
        const i32 dx = WrapSub(px, e->m_x);
        const i32 dy = WrapSub(py, e->m_y);
        const i32 x = e->m_x;
        const i32 y = e->m_y;
        const i32 top = boss != nullptr && Variant(boss) ? 1344 : 832;
        for (i32 v = 832; v <= top; v += 128) {
            // Five darts per round: one at the player and pairs turned by 45 and about 27 degrees
            // to both sides, built from sums of (dx, dy) and its perpendicular. The variant fires
            // five rounds, with values 832 to 1344.
            FireDartAt(*e, x, y, x + dx, y + dy, -v);
            FireDartAt(*e, x, y, x + dx + dy, y + dy - dx, v);
            FireDartAt(*e, x, y, x + dx - dy, y + dy + dx, v);
            FireDartAt(*e, x, y, x + 2 * dx + dy, y + 2 * dy - dx, v);
            FireDartAt(*e, x, y, x + 2 * dx - dy, y + 2 * dy + dx, v);
        }
        return false;
    }
    PlaceSprite(e, 24);
    // Changes the routine without running it, so the debris motion starts on the next update.
    if (Gone(boss)) e->m_update = &AsRoutine<CEnemy, &UpdateBossDebris>;
    // Only the root, which starts at 1000, can count down to 670. It goes after 330 updates, when
    // the regrown arm already covers its place.
    return e->m_life != 0 && w[3] != 670;
}

// w0 and w1 the velocity, w2 and w3 the position, in 1/256 pixel.
bool UpdateArmDart(CEnemy* e) {
    if (e->m_life != 0) e->m_life = -1;
    i32* w = e->m_work;
    w[2] = WrapAdd(w[2], w[0]);
    w[3] = WrapAdd(w[3], w[1]);
    e->m_x = Sar(w[2], 8);
    e->m_y = Sar(w[3], 8);
    PlaceSprite(e, 16);
    return e->m_life != 0 && e->IsOnScreen(16);
}

bool UpdateBossDebris(CEnemy* e) {
    e->m_hittable = 0;
    i32* w = e->m_work;
    // The change of type marks the first run. From then on w0, which held the boss's handle, is
    // the fall clock, so the part cannot go back to following the boss.
    if (e->m_typeId != kEnemyBossDebris) {
        e->m_typeId = kEnemyBossDebris;
        w[0] = NextRandom() & 127;
    }
    w[0] = WrapAdd(w[0], 1);
    // The clock doubles as speed: at 64 the piece moves 2 pixels left and 4 down per frame. The
    // random start of 0 to 127 makes the pieces spread apart.
    e->m_x = WrapSub(e->m_x, Sar(w[0], 5));
    e->m_y = WrapAdd(e->m_y, Sar(w[0], 4));
    PlaceSprite(e, 24);
    if (w[0] % 8 == 0) {
        const i32 vx = NextRandom() & 31;
        const i32 vy = NextRandom() & 31;
        const POINT velocity{vx, vy};
        theWorld.m_effectList.Add(MakeSpawnRecord(e->m_x, e->m_y, kEffectDebris, &velocity));
    }
    return e->m_y < 504;
}
