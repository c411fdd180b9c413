// The timeline enemy of the fifth stage: three fixed scripts of 1485 frames,
// each flown once per loop until six loops are done. The enemy keeps its
// position in the coordinates of the unmirrored script; in odd loops it is
// shown and judged mirrored through the screen centre (320, 240), and so are
// its warnings and escorts. The parity read at the start of a frame holds for
// that whole frame. It reacts to a destruction at the end of its frame.
#include "enemies/enemy_list.h"
#include "enemies/stage5/enemy_family27.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/overlays/overlay_list.h"
#include "flow/tasks/task_family61.h"
#include "flow/tasks/task_list.h"

namespace {

using namespace timeline;

// What an event sets. Place, warning and aim share the event's point.
enum : u16 {
    kPlace = 1 << 0,  // m_x, m_y := the point
    kHit = 1 << 1,    // hittable
    kSetVx = 1 << 2,
    kSetVy = 1 << 3,
    kSetAx = 1 << 4,
    kSetAy = 1 << 5,
    kWarn = 1 << 6,  // a warning at the point
    kAim = 1 << 7,   // Aim(the point)
    kEnd = 1 << 8,   // the end of the loop
};

struct TimelineEvent {
    i16 t;
    u16 sets;
    i16 x, y;
    i8 vx, vy, ax, ay;
};

constexpr u16 kStop = kSetVx | kSetVy;

constexpr TimelineEvent kTimelineA[] = {
    {10, kPlace | kHit | kSetVy, 540, -100, 0, 6, 0, 0},
    {37, kSetAy, 0, 0, 0, 0, 0, -1},
    {43, kSetAx | kSetAy, 0, 0, 0, 0, -1, 0},
    {58, kSetAx, 0, 0, 0, 0, 0, 0},
    {110, kStop, 0, 0, 0, 0, 0, 0},
    {272, kWarn, 24, 80, 0, 0, 0, 0},
    {332, kPlace | kSetVx, -96, 80, 12, 0, 0, 0},
    {400, kWarn, 616, 360, 0, 0, 0, 0},
    {412, kSetVx, 0, 0, 0, 0, 0, 0},
    {520, kPlace | kStop | kSetAy, 740, 0, -12, 32, 0, -1},
    {590, kStop | kSetAy | kWarn, 80, 48, 0, 0, 0, 0},
    {650, kPlace | kSetVy | kSetAy, 80, -96, 0, 28, 0, -1},
    {680, kWarn, 400, 48, 0, 0, 0, 0},
    {725, kSetVy | kSetAy, 0, 0, 0, 0, 0, 0},
    {740, kPlace | kSetVy | kSetAy, 400, -96, 0, 28, 0, -1},
    {815, kSetVy | kSetAy | kWarn, 616, 90, 0, 0, 0, 0},
    {875, kPlace | kSetVx | kSetAx, 740, 90, 0, 0, -1, 0},
    {887, kSetAx, 0, 0, 0, 0, 0, 0},
    {950, kSetVx, 0, 0, 0, 0, 0, 0},
    {1010, kWarn, 24, 48, 0, 0, 0, 0},
    {1070, kAim, -100, -100, 0, 0, 0, 0},
    {1170, kStop, 0, 0, 0, 0, 0, 0},
    {kLoopFrames, kEnd, 0, 0, 0, 0, 0, 0},
};

constexpr TimelineEvent kTimelineB[] = {
    {45, kPlace | kHit | kSetVy, 540, -100, 0, 6, 0, 0},
    {102, kSetAy, 0, 0, 0, 0, 0, -1},
    {108, kSetAx | kSetAy, 0, 0, 0, 0, -1, 0},
    {123, kSetAx, 0, 0, 0, 0, 0, 0},
    {175, kStop, 0, 0, 0, 0, 0, 0},
    {240, kWarn, 24, 240, 0, 0, 0, 0},
    {300, kPlace | kSetVx, -96, 240, 12, 0, 0, 0},
    {380, kSetVx, 0, 0, 0, 0, 0, 0},
    {470, kPlace | kStop | kSetAy, 940, 0, -12, 32, 0, -1},
    {540, kStop | kSetAy, 0, 0, 0, 0, 0, 0},
    {620, kWarn, 560, 48, 0, 0, 0, 0},
    {680, kPlace | kSetVy | kSetAy, 560, -96, 0, 28, 0, -1},
    {755, kSetVy | kSetAy, 0, 0, 0, 0, 0, 0},
    {865, kWarn, 24, 240, 0, 0, 0, 0},
    {925, kPlace | kSetVx | kSetAx, -100, 240, 0, 0, 1, 0},
    {940, kSetAx, 0, 0, 0, 0, 0, 0},
    {1010, kSetVx, 0, 0, 0, 0, 0, 0},
    {1050, kWarn, 24, 432, 0, 0, 0, 0},
    {1110, kAim, -100, 580, 0, 0, 0, 0},
    {1210, kStop, 0, 0, 0, 0, 0, 0},
    {1230, kWarn, 616, 48, 0, 0, 0, 0},
    {1290, kAim, 740, -100, 0, 0, 0, 0},
    {1390, kStop, 0, 0, 0, 0, 0, 0},
    {kLoopFrames, kEnd, 0, 0, 0, 0, 0, 0},
};

constexpr TimelineEvent kTimelineC[] = {
    {80, kPlace | kHit | kSetVy, 540, -100, 0, 6, 0, 0},
    {167, kSetAy, 0, 0, 0, 0, 0, -1},
    {173, kSetAx | kSetAy, 0, 0, 0, 0, -1, 0},
    {188, kSetAx, 0, 0, 0, 0, 0, 0},
    {240, kStop, 0, 0, 0, 0, 0, 0},
    {256, kWarn, 24, 400, 0, 0, 0, 0},
    {316, kPlace | kSetVx, -96, 400, 12, 0, 0, 0},
    {396, kSetVx, 0, 0, 0, 0, 0, 0},
    {420, kPlace | kStop | kSetAy, 1140, 0, -12, 32, 0, -1},
    {490, kStop | kSetAy, 0, 0, 0, 0, 0, 0},
    {650, kWarn, 240, 48, 0, 0, 0, 0},
    {710, kPlace | kSetVy | kSetAy, 240, -96, 0, 28, 0, -1},
    {785, kSetVy | kSetAy, 0, 0, 0, 0, 0, 0},
    {815, kWarn, 616, 390, 0, 0, 0, 0},
    {875, kPlace | kSetVx | kSetAx, 740, 390, 0, 0, -1, 0},
    {887, kSetAx, 0, 0, 0, 0, 0, 0},
    {950, kSetVx, 0, 0, 0, 0, 0, 0},
    {1090, kWarn, 616, 432, 0, 0, 0, 0},
    {1150, kAim, 740, 580, 0, 0, 0, 0},
    {1190, kWarn, 24, 48, 0, 0, 0, 0},
    {1250, kAim, -100, -100, 0, 0, 0, 0},
    {1410, kStop, 0, 0, 0, 0, 0, 0},
    {kLoopFrames, kEnd, 0, 0, 0, 0, 0, 0},
};

bool Mirrored(const CEnemy* e) { return (e->m_work[kLoops] & 1) != 0; }

void Mirror(CEnemy* e) {
    e->m_x = WrapSub(640, e->m_x);
    e->m_y = WrapSub(480, e->m_y);
}

// m_x, m_y := (x0, y0); 12 pixels a frame toward the ship.
void Aim(CEnemy* e, i32 x0, i32 y0) {
    e->m_x = x0;
    e->m_y = y0;
    const i32 dx = WrapSub(theWorld.m_playerX, x0);
    const i32 dy = WrapSub(theWorld.m_playerY, y0);
    const i32 k = InverseLength(dx, dy);
    e->m_work[kVx] = Sar(WrapMul(WrapMul(k, dx), 12), 12);
    e->m_work[kVy] = Sar(WrapMul(WrapMul(k, dy), 12), 12);
}

// Runs the events of frame t; true when the enemy has flown its last loop.
template <size_t N>
bool RunEvents(CEnemy* e, const TimelineEvent (&events)[N], i32 t) {
    i32* w = e->m_work;
    for (const TimelineEvent& ev : events) {
        if (ev.t != t) continue;
        if ((ev.sets & kPlace) != 0) {
            e->m_x = ev.x;
            e->m_y = ev.y;
        }
        if ((ev.sets & kHit) != 0) e->m_hittable = 1;
        if ((ev.sets & kSetVx) != 0) w[kVx] = ev.vx;
        if ((ev.sets & kSetVy) != 0) w[kVy] = ev.vy;
        if ((ev.sets & kSetAx) != 0) w[kAx] = ev.ax;
        if ((ev.sets & kSetAy) != 0) w[kAy] = ev.ay;
        if ((ev.sets & kWarn) != 0) ShowTimelineWarning(e, ev.x, ev.y);
        if ((ev.sets & kAim) != 0) Aim(e, ev.x, ev.y);
        if ((ev.sets & kEnd) != 0) {
            w[kClock] = 0;
            w[kLoops] = WrapAdd(w[kLoops], 1);
            // A script's param of 18 or more starts at or past the last loop.
            return w[kLoops] >= kLastLoop;
        }
        return false;
    }
    return false;
}

template <size_t N>
bool FlyTimeline(CEnemy* e, const TimelineEvent (&events)[N], i32 n) {
    i32* w = e->m_work;
    const bool mirrored = Mirrored(e);
    if (mirrored) Mirror(e);
    const i32 t = w[kClock] = WrapAdd(w[kClock], 1);
    const i32 loops = w[kLoops];
    const bool done = RunEvents(e, events, t);
    w[kVx] = WrapAdd(w[kVx], w[kAx]);
    w[kVy] = WrapAdd(w[kVy], w[kAy]);
    e->m_x = WrapAdd(e->m_x, w[kVx]);
    e->m_y = WrapAdd(e->m_y, w[kVy]);
    // Every 1024, 512, 256 and 128 frames in loops 2 to 5; never for 13 loops
    // or more, where the period would not fit.
    if (loops >= 2 && loops < 13 && (t & ((4096 >> loops) - 1)) == 0) {
        SpawnTimelineEscort(e, n);
    }
    if (mirrored) Mirror(e);
    if (Sprite* s = e->m_sprite) {
        s->destX = WrapSub(e->m_x, 96);
        s->destY = WrapSub(e->m_y, 96);
    }
    if (e->m_life == 0) {
        theWorld.m_taskList.Add(MakeSpawnRecord(e->m_x, e->m_y, kTaskExplosionBurst, 72u));
        return false;
    }
    return !done;
}

}  // namespace

void SpawnTimelineEscort(const CEnemy* e, i32 n) {
    const bool odd = Mirrored(e);
    const i32 x = odd ? -24 : 664;
    const i32 y = odd ? 400 - 160 * n : 80 + 160 * n;
    theWorld.m_enemyList.Add(MakeSpawnRecord(x, y, kEnemyTimelineEscort, 0u));
}

void ShowTimelineWarning(const CEnemy* e, i32 x, i32 y) {
    if (Mirrored(e)) {
        x = WrapSub(640, x);
        y = WrapSub(480, y);
    }
    theWorld.m_overlayList.Add(MakeSpawnRecord(x, y, kOverlayWarning, 0u));
}

bool UpdateTimelineBossA(CEnemy* e) { return FlyTimeline(e, kTimelineA, 0); }
bool UpdateTimelineBossB(CEnemy* e) { return FlyTimeline(e, kTimelineB, 1); }
bool UpdateTimelineBossC(CEnemy* e) { return FlyTimeline(e, kTimelineC, 2); }
