// The set-up of family 0x29 and the routines of its small kinds. Random draws
// happen in the order written, one per statement.
//
// Life 0: a routine whose only reaction to a destruction is to end tests
// m_life == 0 before anything else (the swinging enemy, the stop-and-return
// flier, the warp turret, the capture target, the leader, the circling
// enemy, the gunship, the faller and the shooter). The others test it where
// their own steps place it: the mid boss and its parts, the follower (after
// its pattern and its leader check), the ring and grid pieces, the shutter,
// the splitter and the carrier.
#include "enemies/stage7/enemy_family29.h"

#include "enemies/enemy_shot_list.h"
#include "enemies/shot_family31.h"
#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/tasks/task_family61.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_family49.h"
#include "world/effects/effect_list.h"
#include "world/objects/object_handles.h"

// clang-format off
const EnemyKindRow kEnemyKinds29[34] = {
    // radius, hit points, shot value, cell x, cell y
    {24,   80,  896,   0,   0},  // 01 swinging enemy
    {96, 3200,    0, 240,   0},  // 02 six-part mid boss
    {12,  512,    0,  48,   0},  // 03 mid-boss part
    {24,    3,    0,   0,  48},  // 04 stop and return
    {24,   40,    0,   0,  96},  // 05 warp turret
    {24,    1,    0, 192,  48},  // 06 capture target
    {24,    0,  960,  48,   0},  // 07 leader or follower
    {24,    0,  960,  48,  48},  // 08
    {24,    0,  960,  48,  96},  // 09
    {24,    0,  960,  48, 144},  // 0a
    {24,    0,  960,  48, 192},  // 0b
    {24,  140, 1088,   0, 192},  // 0c circling enemy
    {24,    0,    0, 192,   0},  // 0d mirror partner
    {48,  512, 1024,  96,   0},  // 0e gunship
    {12,    0,    0,   0,   0},  // 0f ring piece (cell replaced)
    { 0,    0, 1344,   0,   0},  // 10 grid piece (cell replaced)
    {48,  512,    0, 416, 336},  // 11 shutter turret (cell replaced)
    {48,  640,    0,   0, 240},  // 12 splitter
    {48,   60,    0,  96, 240},  // 13 faller
    {24,   40,  896, 288, 288},  // 14 shooter
    {72, 3600,    0,  96,  96},  // 15 wave carrier
    {24,   20, 1024,  48, 192},  // 16 carrier follower
    {48,  320,  960,   0, 336},  // 17 roaming gunship
    {120, 9600,   0, 240,   0},  // 18 arm boss
    {24,    0,    0,   0,   0},  // 19 arm segment
    {24,    0,    0,   0,   0},  // 1a morph segment
    {24,    0,    0,   0,   0},  // 1b snake head
    {24,    0,    0, 384, 288},  // 1c sweep bar
    {24,    0,    0, 384, 240},  // 1d reach arm
    {24,    0,    0,   0,   0},  // 1e crusher
    {24,    0,    0,   0,   0},  // 1f whip segment
    {24,    0,    0,   0,   0},  // 20 falling segment
    {16,    0,    0, 432, 240},  // 21 dart
    {},                          // the end of the table
};
// clang-format on

namespace {

namespace swing {
// The constants in these namespaces are indexes into m_work, the integers an enemy keeps between
// frames. One index means different things for different kinds, so code that reads another enemy's
// slots, as UpdateMirrorPartner does, must use the names of that enemy's kind.
constexpr int kClock = 0, kSpeedX = 1, kSpeedY = 2, kStopLine = 3;
}
namespace turret {
constexpr int kClock = 0, kSpeedX = 1, kSpeedY = 2;
}
namespace circling {
constexpr int kClock = 0, kCentreX = 1, kCentreY = 2, kBaseAngle = 3, kCircleAngle = 4;
}
namespace gunship {
// kState packs two values: the step in its low four bits and, in steps 3 and 5, a frame counter
// above them that grows by 16 a frame. kX8, kY8 and both speeds are in eighths of a pixel, so a
// speed of 64 is 8 pixels a frame.
constexpr int kState = 0, kX8 = 1, kY8 = 2, kSpeedX = 3, kSpeedY = 4, kSide = 5;
}
namespace piece {
constexpr int kTask = 0, kRadius = 1, kAngle = 2;  // the grid piece's kRadius is n
}
namespace carrier {
// kCut is the number of frames taken off the wait after each wave; it grows from wave to wave, so
// the waves come closer together.
constexpr int kWaves = 0, kTimer = 1, kSpeedX = 2, kCut = 3, kVariant = 4;
}

// The most negative i32 has no positive counterpart, so the result is non-negative for every other
// input only.
constexpr i32 WrapAbs(i32 v) { return v < 0 ? WrapNeg(v) : v; }

// Puts the sprite's top left corner r pixels up and left of the enemy's centre, so r has to be
// half the width of the cell shown. A missing sprite is skipped here and in the helpers below, so
// callers need no test of their own.
void PlaceSprite(CEnemy* e, i32 r) {
    if (Sprite* s = e->m_sprite) {
        s->destX = WrapSub(e->m_x, r);
        s->destY = WrapSub(e->m_y, r);
    }
}

void PlaceSprite(CEnemy* e) { PlaceSprite(e, e->m_size); }

// Shifts the sprite by the same step the caller gave m_x and m_y. Nothing is recomputed from the
// position, so the two stay together only if every move of the enemy is passed on here.
void MoveSprite(CEnemy* e, i32 dx, i32 dy) {
    if (Sprite* s = e->m_sprite) {
        s->destX = WrapAdd(s->destX, dx);
        s->destY = WrapAdd(s->destY, dy);
    }
}

// The right and bottom edges are the last pixel inside the cell, not one past it: a cell 24 wide
// starting at 432 ends at 455.
void SetCell(CEnemy& e, i32 l, i32 t, i32 r, i32 b) {
    if (Sprite* s = e.m_sprite) MakeRect(&s->src, l, t, r, b);
}

void SetDestination(CEnemy& e, i32 x, i32 y) {
    if (Sprite* s = e.m_sprite) {
        s->destX = x;
        s->destY = y;
    }
}

void SetVisible(CEnemy* e, bool on) {
    if (Sprite* s = e->m_sprite) s->visible = on ? 1 : 0;
}

CEnemy* AddEnemy(i32 x, i32 y, TypeId kind, u32 param) {
    return theWorld.m_enemyList.Add(MakeSpawnRecord(x, y, kind, param));
}

void AddEffect(i32 x, i32 y, TypeId kind, u32 param = 0) {
    theWorld.m_effectList.Add(MakeSpawnRecord(x, y, kind, param));
}

// The record carries the address of a local, so the velocity is valid only until this function
// returns.
void AddDebris(i32 x, i32 y, i32 vx, i32 vy) {
    const POINT velocity{vx, vy};
    theWorld.m_effectList.Add(MakeSpawnRecord(x, y, kEffectDebris, &velocity));
}

void AddBurst(i32 x, i32 y, u32 size) {
    theWorld.m_taskList.Add(MakeSpawnRecord(x, y, kTaskExplosionBurst, size));
}

// A step of 1 toward the target.
i32 Toward(i32 v, i32 target) {
    return v < target ? WrapAdd(v, 1) : v > target ? WrapSub(v, 1) : v;
}

// The mid-boss part's two cells.
constexpr RECT kPartOpen{48, 0, 71, 23};
// The closed cell's top of 24 against the open cell's 0 is what TogglePartCell uses to tell which
// one is showing, so one of the two must keep a top of 0.
constexpr RECT kPartClosed{48, 24, 71, 47};

void SetPartCell(CEnemy* e, const RECT& cell) {
    if (Sprite* s = e->m_sprite) s->src = cell;
}

void TogglePartCell(CEnemy* e) {
    if (Sprite* s = e->m_sprite) s->src = s->src.top != 0 ? kPartOpen : kPartClosed;
}

// The followers' places, shared by the leaders and the carrier.
struct Place {
    // offset is not a distance: the wedge pattern adds it to its clock, so -30 makes a follower
    // start 30 frames late.
    i32 x, y, offset;
};
// Each column stands 48 pixels further right and waits 30 frames longer than the one before it.
// All of them then travel the same distance in FollowWedgePattern, so the spacing of the wedge is
// kept when they stop.
constexpr Place kWedgePlaces[9] = {
    {664, 240, 0},  {712, 192, -30}, {712, 288, -30}, {760, 144, -60}, {760, 336, -60},
    {808, 96, -90}, {808, 192, -90}, {808, 288, -90}, {808, 384, -90},
};

// The record points at the caller's slot, which the caller changes for the next follower. This
// works because SetUpFollower copies the fields out; that copy has to be made before the slot is
// written again.
void AddFollower(FormationSlot& slot, TypeId kind, i32 x, i32 y, i32 offset) {
    slot.offset = offset;
    theWorld.m_enemyList.Add(MakeSpawnRecord(x, y, kind, &slot));
}

// Layout 1 lines the row up above the screen and layout 7 below it; FollowRowPattern picks the
// direction of flight from the same number.
void AddRow(FormationSlot& slot, TypeId kind, i32 layout) {
    slot.layout = layout;
    for (i32 i = 0; i < 8; ++i) AddFollower(slot, kind, 40 + 80 * i, layout == 1 ? -24 : 504, i);
}

void AddWedge(FormationSlot& slot, TypeId kind) {
    slot.layout = 3;
    for (const Place& p : kWedgePlaces) AddFollower(slot, kind, p.x, p.y, p.offset);
}

void AddUTurnLine(FormationSlot& slot, TypeId kind) {
    slot.layout = 2;
    // The spacing of 99 is nine frames at the pattern's speed of 11, so each follower reaches any
    // point of the line nine frames after the one ahead and turns at the same place.
    for (i32 i = 0; i < 8; ++i) AddFollower(slot, kind, 664 + 99 * i, 48, i);
}

void AddLoopColumn(FormationSlot& slot, TypeId kind) {
    slot.layout = 5;
    // At the entry speed of 12 a gap of 120 pixels is ten frames, so the eight come down one
    // behind another.
    for (i32 k = 1; k <= 8; ++k) AddFollower(slot, kind, 320, -120 * k, 0);
}

// For these two kinds the record's x and y are not a position but the piece's index in its figure,
// and its word is the handle of the task that the figure turns around.
void SetUpPieces(CEnemy& e, const SpawnRecord& record) {
    i32* w = e.m_work;
    const i32 x = record.x;
    const i32 y = record.y;
    w[piece::kTask] = record.SignedWord();
    if (e.m_typeId == kEnemyRingChild) {
        // Indexes 0 to 7 give the radii 84, 60, 36, 12, 12, 36, 60, 84. With the first four turned
        // by 1800 tenths of a degree, the pieces form one straight bar, 24 pixels apart, with the
        // task at its middle.
        w[piece::kRadius] = WrapAbs(WrapSub(WrapMul(24, x), 84));
        w[piece::kAngle] = x <= 3 ? 1800 : 0;
        if (x < 2) {
            SetCell(e, 432, 408, 455, 431);
        } else {
            SetCell(e, 456, 408, 479, 431);
        }
        e.m_update = &AsRoutine<CEnemy, &UpdateRingPiece>;
    } else {
        w[piece::kRadius] = x;
        // Each further arm lags 320 tenths of a degree behind the one before; UpdateGridPiece
        // subtracts this from the task's angle.
        w[piece::kAngle] = WrapMul(320, y);
        e.m_size = WrapAdd(WrapMul(4, x), 8);
        // Masking with 6 drops the low bit, so x moves the cell by 48 pixels for every two steps,
        // and the low bit picks the row: x = 5 gives left 192 + 24 * 4 = 288 and top 288.
        const i32 left = 192 + 24 * (x & 6);
        const i32 top = (x & 1) != 0 ? 288 : 240;
        SetCell(e, left, top, left + 47, top + 47);
        e.m_update = &AsRoutine<CEnemy, &UpdateGridPiece>;
    }
    // The real position depends on the task and is first worked out in the update, so the sprite
    // waits at the corner until then.
    SetDestination(e, -24, -24);
}

void SetUpFollower(CEnemy& e, const SpawnRecord& record) {
    i32* w = e.m_work;
    const FormationSlot* slot = record.Pointer<FormationSlot>();
    // The slot belongs to the code that spawned the follower and may change right after, so its
    // fields are copied. A null pointer gives a default slot in place of a read through null.
    const FormationSlot copy = slot != nullptr ? *slot : FormationSlot{};
    w[follower29::kLayout] = copy.layout;
    w[follower29::kOffset] = copy.offset;
    w[follower29::kLeader] = static_cast<i32>(copy.leader);
    // The table gives the leader and follower kinds 0 hit points because both roles share the
    // rows; the life is set here for a follower and in InitEnemyFamily29 for a leader. The
    // carrier's follower has a row of its own and keeps its 20.
    if (e.m_typeId != kEnemyCarrierFollower) e.m_life = 20;
    e.m_update = &AsRoutine<CEnemy, &UpdateFormationFollower>;
}

}  // namespace

// Fills in the common values from the table first, then sets the work slots and the update routine
// for the kind. The order matters: several cases overwrite what the table gave, such as m_life,
// m_x or the cell.
void InitEnemyFamily29(CEnemy& e, const SpawnRecord& record) {
    e.InitFromKindTable(kEnemyKinds29);
    // Kinds outside the family's range stop here with no update routine chosen.
    if (e.m_typeId < kEnemySwingingEnemy || e.m_typeId > kEnemyArmDart) return;
    i32* w = e.m_work;
    const i32 param = record.SignedWord();
    switch (e.m_typeId) {
        case kEnemySwingingEnemy:
            w[swing::kSpeedX] = -16;
            w[swing::kStopLine] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateSwingingEnemy>;
            break;
        case kEnemySixPartMidBoss:
            // The mode clock has to climb to 0 before the first attack is drawn, which gives 200
            // frames of entry without one.
            w[midboss29::kModeClock] = -200;
            w[midboss29::kLeaves] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateSixPartMidBoss>;
            break;
        case kEnemyMidBossPart:
            w[0] = param;
            // For a part the record's x and y are its offset from the boss, not a place on the
            // screen.
            w[1] = record.x;
            w[2] = record.y;
            e.m_update = &AsRoutine<CEnemy, &UpdateMidBossPart>;
            break;
        case kEnemyStopAndReturn:
            w[1] = 16;
            e.m_update = &AsRoutine<CEnemy, &UpdateStopAndReturn>;
            break;
        case kEnemyWarpTurret:
            // The turret starts hidden and cannot be hit; UpdateWarpTurret turns both on at clock
            // 48, after the appearing effects.
            e.m_hittable = 0;
            SetVisible(&e, false);
            e.m_update = &AsRoutine<CEnemy, &UpdateWarpTurret>;
            break;
        case kEnemyCaptureTarget:
            e.m_update = &AsRoutine<CEnemy, &UpdateCaptureTarget>;
            break;
        case 0x29000007:
        case 0x29000008:
        case 0x29000009:
        case 0x2900000a:
        case 0x2900000b:
            // The same five kinds serve as leader and as follower, and an x of 0 marks the leader.
            // A follower must therefore be spawned with an x other than 0, which holds for all the
            // places the Add helpers and the leader use.
            if (record.x != 0) {
                SetUpFollower(e, record);
                break;
            }
            // The layout sits above the low eight bits of the parameter: 0x300 gives layout 3.
            w[leader29::kLayout] = Sar(param, 8);
            w[leader29::kSpeedX] = -8;
            e.m_x = 664;
            e.m_life = 180;
            // 640 is the x of 664 less half the 48-pixel cell. The leader later moves its sprite
            // only by steps, so it has to start in line with m_x.
            SetDestination(e, 640, WrapSub(e.m_y, 24));
            e.m_update = &AsRoutine<CEnemy, &UpdateFormationLeader>;
            break;
        case kEnemyCarrierFollower:
            SetUpFollower(e, record);
            break;
        case kEnemyCirclingEnemy:
            w[circling::kCentreX] = record.x;
            w[circling::kCentreY] = record.y;
            e.m_update = &AsRoutine<CEnemy, &UpdateCirclingEnemy>;
            break;
        case kEnemyMirrorPartner:
            w[0] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateMirrorPartner>;
            break;
        case kEnemyGunship:
            w[gunship::kX8] = Shl(record.x, 3);
            w[gunship::kY8] = Shl(record.y, 3);
            w[gunship::kSpeedX] = 64;
            // The side is fixed from the starting height and kept, because the flight crosses the
            // middle of the screen and a later test of m_y would flip the pattern.
            w[gunship::kSide] = record.y > 240 ? 1 : 0;
            e.m_update = &AsRoutine<CEnemy, &UpdateGunship>;
            break;
        case kEnemyRingChild:
        case kEnemyGridChild:
            SetUpPieces(e, record);
            break;
        case kEnemyShutterTurret:
            // w1 is the width of the strip now showing, and it has to match the 16-pixel cell set
            // below, since the opening and closing steps work from it.
            w[1] = 16;
            w[2] = -2;
            SetCell(e, 416, 336, 431, 431);
            e.m_update = &AsRoutine<CEnemy, &UpdateShutterTurret>;
            break;
        case kEnemySplitter:
            w[1] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateSplitter>;
            break;
        case kEnemyFaller:
            // The faller keeps its height in 1/32 pixel so that its speed can grow by less than a
            // pixel a frame.
            w[1] = Shl(record.y, 5);
            e.m_update = &AsRoutine<CEnemy, &UpdateFaller>;
            break;
        case kEnemyShooter:
            w[1] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateShooter>;
            break;
        case kEnemyWaveCarrier:
            w[carrier::kSpeedX] = -8;
            // Any non-zero parameter starts with waits already 130 frames shorter;
            // UpdateWaveCarrier then shortens them in smaller steps.
            w[carrier::kCut] = param != 0 ? 130 : 0;
            w[carrier::kVariant] = param;
            e.m_update = &AsRoutine<CEnemy, &UpdateWaveCarrier>;
            break;
        default:
            InitArmBossKind(e, record);
            break;
    }
}

// Flies in from the right, brakes past its stop line, then alternates between standing still and
// swinging across the height of 240. The clock runs only while both speeds are 0, so the swings
// add nothing to the counts below.
bool UpdateSwingingEnemy(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    if (w[swing::kSpeedX] == 0 && w[swing::kSpeedY] == 0) {
        const i32 c = w[swing::kClock] = WrapAdd(w[swing::kClock], 1);
        // A swing begins at counts 127, 255, 383, 511 and 639. The first push has to be non-zero,
        // or the other branch would never be entered.
        if ((c & 127) == 127) w[swing::kSpeedY] = e->m_y < 240 ? 1 : -1;
        // The mask leaves bits 4 and 5 free, so shots come in fours, 16 counts apart: 207, 223,
        // 239, 255, and again from 463 to 511.
        if ((c & 0xcf) == 0xcf) e->FireAtPlayer(0);
        // A speed of 1 to the right restarts the sideways branch. Left of the stop line the speed
        // goes on growing there, which carries the enemy out past 664.
        if (c == 640) w[swing::kSpeedX] = 1;
    } else {
        if (w[swing::kSpeedX] != 0 && e->m_x < w[swing::kStopLine]) {
            w[swing::kSpeedX] = WrapAdd(w[swing::kSpeedX], 1);
        }
        if (w[swing::kSpeedY] != 0) {
            // The pull is always toward 240, so the enemy gathers speed up to that line, loses it
            // beyond, and comes to rest at about the mirrored height, where the clock takes over
            // again.
            w[swing::kSpeedY] = WrapAdd(w[swing::kSpeedY], e->m_y < 240 ? 1 : -1);
        }
    }
    e->m_x = WrapAdd(e->m_x, w[swing::kSpeedX]);
    e->m_y = WrapAdd(e->m_y, w[swing::kSpeedY]);
    MoveSprite(e, w[swing::kSpeedX], w[swing::kSpeedY]);
    return e->m_x < 664;
}

// Moves the boss and chooses the attacks, but fires nothing itself: the parts read kMode and
// kModeClock from its work slots and act on them. A change to the timing here therefore changes
// what UpdateMidBossPart does.
bool UpdateSixPartMidBoss(CEnemy* e) {
    using namespace midboss29;
    i32* w = e->m_work;
    const i32 frame = w[kClock] = WrapAdd(w[kClock], 1);
    if (frame == 1) {
        static constexpr POINT kOffsets[6] = {{-96, 0},   {54, -86}, {92, -48},
                                              {-58, -90}, {96, 76},  {-22, 76}};
        // The offsets are passed in place of a position, and the boss's handle lets each part find
        // it again.
        for (const POINT& o : kOffsets) AddEnemy(o.x, o.y, kEnemyMidBossPart, e->Handle());
    }
    switch (w[kMove]) {
        case 0:
            e->m_x = WrapSub(e->m_x, 1);
            if (e->m_x == 480) w[kMove] = 1;
            break;
        case 1:
            // The approach to 280 takes a step every second frame and the height follows the
            // player every fourth, while the way back to 520 runs at a full pixel a frame.
            if ((frame & 1) == 0) {
                e->m_x = WrapSub(e->m_x, 1);
                if (e->m_x == 280) w[kMove] = 2;
            }
            if ((frame & 3) == 0) e->m_y = Toward(e->m_y, theWorld.m_playerY);
            break;
        case 2:
            e->m_x = WrapAdd(e->m_x, 1);
            if (e->m_x == 520) w[kMove] = 1;
            break;
        default:
            break;
    }
    w[kModeClock] = WrapAdd(w[kModeClock], 1);
    if (w[kMode] == 0) {
        // After an attack the clock stands above 0 and is thrown back to -30, so about 30 frames
        // pass before the next one. Reaching 0 draws a mode from 1 to 4.
        if (w[kModeClock] > 0) w[kModeClock] = -30;
        if (w[kModeClock] == 0) w[kMode] = (NextRandom() & 3) + 1;
        // The time limit is tested only between attacks, so a running attack is finished first.
        if (frame > 5400) e->m_life = 0;
    } else if (w[kModeClock] == 128) {
        w[kMode] = 0;
    }
    // A count of 1 means the boss is the last enemy in the list, so it also ends once its parts
    // and everything else are gone.
    bool goesOn = e->m_life != 0 && theWorld.m_enemyList.Count() != 1;
    // With kLeaves set, a further pixel a frame to the left is added to the movement above, and
    // the boss ends at 280 even if undamaged.
    if (goesOn && w[kLeaves] != 0) {
        e->m_x = WrapSub(e->m_x, 1);
        if (e->m_x <= 280) goesOn = false;
    }
    if (goesOn) {
        PlaceSprite(e);
        return true;
    }
    AddEffect(e->m_x, e->m_y, kEffectSinkingWreck, static_cast<u32>(w[kLeaves]));
    return false;
}

// w0 the boss (0 once detached), w1 and w2 the offset (w1 the fall clock
// once detached), w3 and w4 a remembered aim or the next toggle.
bool UpdateMidBossPart(CEnemy* e) {
    i32* w = e->m_work;
    if (w[0] != 0) {
        const CEnemy* boss = ResolveAs<CEnemy>(static_cast<u32>(w[0]));
        if (boss != nullptr) {
            const i32 px = theWorld.m_playerX;
            const i32 py = theWorld.m_playerY;
            e->m_x = WrapAdd(boss->m_x, w[1]);
            e->m_y = WrapAdd(boss->m_y, w[2]);
            const i32 m = boss->m_work[midboss29::kMode];
            const i32 c = boss->m_work[midboss29::kModeClock];
            switch (m) {
                case 1:
                    // The mask leaves bits 2, 5 and 6 free, so the shots come in pairs at 27 and
                    // 31, 59 and 63, 91 and 95, 123 and 127. Twice the offset is added to the aim
                    // while the part itself sits at one offset, so the shots spread apart.
                    if ((c & 0x1b) == 0x1b) {
                        e->FireAtPoint(WrapAdd(px, WrapMul(2, w[1])), WrapAdd(py, WrapMul(2, w[2])),
                                       832);
                    }
                    break;
                case 2:
                    // The aim is taken once, at the start, and used for the whole attack, so the
                    // shots go to where the player was then.
                    if (c == 0) {
                        w[3] = px;
                        w[4] = py;
                    }
                    if (c < 64) {
                        TogglePartCell(e);
                    } else if ((c & 3) == 3) {
                        // Target and part are shifted by the same offset, so all the parts fire in
                        // parallel.
                        e->FireAtPoint(WrapAdd(w[3], w[1]), WrapAdd(w[4], w[2]), -1024);
                    }
                    break;
                case 3:
                    if (c < 64) {
                        SetPartCell(e, kPartClosed);
                    } else if (c == 64) {
                        SetPartCell(e, kPartOpen);
                    } else if (WrapAdd(Sar(w[1], 2), c) == 90) {
                        e->FireAltAtPoint(px, py, -1280);
                    }
                    break;
                case 4:
                    if (c == 0) {
                        SetPartCell(e, kPartClosed);
                        // w3 is the next count at which the cell flips and w4 the wait after that.
                        // The flips come at 24, 44, 60, 72, 80, 84, 88 and 92, faster and faster,
                        // as a warning of the burst at 96.
                        w[3] = 24;
                        w[4] = 20;
                    } else if (c == 96) {
                        static constexpr POINT kSpokes[8] = {{-2, -2}, {0, -2}, {2, -2}, {-2, 0},
                                                             {2, 0},   {-2, 2}, {0, 2},  {2, 2}};
                        for (const POINT& d : kSpokes) e->FireInDirection(d.x, d.y, -768);
                        SetPartCell(e, kPartOpen);
                    } else if (c < 96 && c == w[3]) {
                        TogglePartCell(e);
                        w[3] = WrapAdd(w[3], w[4]);
                        // The wait stops shrinking at 4; at 0 the next count would stay equal to
                        // the present one and the flipping would end.
                        if (w[4] > 4) w[4] = WrapSub(w[4], 4);
                    }
                    break;
                default:
                    break;
            }
        }
        // This test follows the attack so that it also covers a boss that still resolves but is no
        // longer alive. w1 is cleared because it held the offset and now counts the fall.
        if (boss == nullptr || boss->m_alive == 0 || e->m_life == 0) {
            w[0] = 0;
            w[1] = 0;
            e->m_hittable = 0;
        }
    } else {
        const i32 t = w[1] = WrapAdd(w[1], 1);
        if (t % 4 == 0) {
            const i32 vy = (NextRandom() & 31) - 15;
            const i32 r = NextRandom();
            // t is a multiple of 4 here, so bit 2 alternates from one piece of debris to the next:
            // first a spread of -15 to 16, then -24 to -9, thrown to the left.
            const i32 vx = (t & 4) != 0 ? (r & 31) - 15 : (r & 15) - 24;
            AddDebris(e->m_x, e->m_y, vx, vy);
        }
        e->m_x = WrapSub(e->m_x, Sar(t, 2));
        e->m_y = WrapAdd(e->m_y, Sar(t, 2));
    }
    PlaceSprite(e, 12);
    return !(w[0] == 0 && e->m_y >= 528);
}

// w1 is twice the speed to the left. It holds 16, or 8 pixels a frame, for 30 frames, then runs
// down to 0 by frame 46, which makes 240 + 56 = 296 pixels. At 240 it becomes -1 and keeps
// falling, so the enemy speeds up to the right.
bool UpdateStopAndReturn(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    const i32 c = w[0] = WrapAdd(w[0], 1);
    if (c == 240) {
        w[1] = -1;
    } else if (w[1] != 0 && c > 30) {
        w[1] = WrapSub(w[1], 1);
    }
    e->m_x = WrapSub(e->m_x, Sar(w[1], 1));
    MoveSprite(e, WrapNeg(Sar(w[1], 1)), 0);
    return e->m_x < 664;
}

// Repeats a cycle of 256 frames: appear, fire, vanish, move unseen. The end at 672, which is 2 *
// 256 + 160, falls just before the third move, so the turret appears three times.
bool UpdateWarpTurret(CEnemy* e) {
    using namespace turret;
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    switch (w[kClock] & 255) {
        case 0:
            w[kSpeedX] = 0;
            w[kSpeedY] = 0;
            AddEffect(e->m_x, e->m_y, kEffectShowPiece, 0);
            AddEffect(e->m_x, e->m_y, kEffectShowPiece, 1);
            break;
        case 48:
            e->m_hittable = 1;
            SetVisible(e, true);
            break;
        case 80: {
            // The shot's last value tells the upper half of the screen from the lower. The record
            // points at this local, hence the braces that keep it alive across the call.
            const CirclingStart start{12, 0, e->m_y < 240 ? 1 : 0};
            theWorld.m_enemyShotList.Add(
                MakeSpawnRecord(e->m_x, e->m_y, kBulletCirclingHead, &start));
            break;
        }
        case 112:
            SetVisible(e, false);
            AddEffect(e->m_x, e->m_y, kEffectHidePiece, 0);
            AddEffect(e->m_x, e->m_y, kEffectHidePiece, 1);
            break;
        case 160:
            e->m_hittable = 0;
            // These speeds last from 160 until the next cycle clears them, 96 frames, so the
            // turret comes back 96 pixels further left and 288 pixels across the screen.
            w[kSpeedX] = -1;
            w[kSpeedY] = e->m_y < 240 ? 3 : -3;
            break;
        default:
            break;
    }
    w[kClock] = WrapAdd(w[kClock], 1);
    e->m_x = WrapAdd(e->m_x, w[kSpeedX]);
    e->m_y = WrapAdd(e->m_y, w[kSpeedY]);
    MoveSprite(e, w[kSpeedX], w[kSpeedY]);
    return w[kClock] < 672;
}

bool UpdateCaptureTarget(CEnemy* e) {
    if (e->m_life == 0) return false;
    e->m_x = WrapSub(e->m_x, 4);
    // The target sinks toward 240 plus half the player's height but has no step upward, so it
    // stays low when the player climbs again. 440 is the lowest it goes.
    if (WrapAdd(Sar(theWorld.m_playerY, 1), 240) > e->m_y && e->m_y < 440) {
        e->m_y = WrapAdd(e->m_y, 1);
    }
    PlaceSprite(e, 24);
    return e->m_x > -24;
}

// Spawns its followers on the first frame, takes up its place and leaves by the left after kLeave.
// The speed of -8 holds for 16 frames and runs out over eight, 128 + 28 pixels, so the leader
// waits at 508.
bool UpdateFormationLeader(CEnemy* e) {
    using namespace leader29;
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    const i32 t = w[kClock];
    if (t == 0) {
        // The followers are of the kind just below the leader's, so a leader of kind 09 flies with
        // followers of kind 08.
        const TypeId kind = e->m_typeId - 1;
        FormationSlot slot{w[kLayout], 0, e->Handle()};
        switch (w[kLayout]) {
            case 1:
            case 7:
                w[kLeave] = 250;
                AddRow(slot, kind, w[kLayout]);
                break;
            case 2:
                w[kLeave] = 290;
                AddUTurnLine(slot, kind);
                break;
            case 3:
                w[kLeave] = 350;
                AddWedge(slot, kind);
                break;
            case 4:
                w[kLeave] = 350;
                for (i32 k = 0; k < 5; ++k) {
                    const i32 y = 48 + 96 * k;
                    AddFollower(slot, kind, -64, y, -20 * k);
                    // The right-hand place in the leader's own row is left out, as the leader
                    // stands in that row itself.
                    if (y != e->m_y) AddFollower(slot, kind, 704, y, -20 * k);
                }
                break;
            case 5:
                w[kLeave] = 360;
                AddLoopColumn(slot, kind);
                break;
            case 6:
                w[kLeave] = 290;
                for (i32 i = 0; i < 8; ++i) {
                    // The steps of 80 and 60 are ten frames at the pattern's speeds of 8 and 6, so
                    // each file flies in along one slanted line.
                    AddFollower(slot, kind, 680 + 80 * i, 510 + 60 * i, i);
                    AddFollower(slot, kind, 680 + 80 * i, -30 - 60 * i, i);
                }
                break;
            default:
                break;
        }
    } else if (t >= 16 && t < 24) {
        w[kSpeedX] = WrapAdd(w[kSpeedX], 1);
    } else if (t >= w[kLeave] && t < WrapAdd(w[kLeave], 16)) {
        w[kSpeedX] = WrapSub(w[kSpeedX], 1);
    }
    e->m_x = WrapAdd(e->m_x, w[kSpeedX]);
    MoveSprite(e, w[kSpeedX], 0);
    w[kClock] = WrapAdd(t, 1);
    return e->m_x > -24;
}

// Applies the speeds and advances the clock, so a pattern calls it once a frame. The patterns that
// hold still for a while skip it and advance the clock themselves.
void MoveFollower(CEnemy* e) {
    using namespace follower29;
    i32* w = e->m_work;
    e->m_x = WrapAdd(e->m_x, w[kSpeedX]);
    e->m_y = WrapAdd(e->m_y, w[kSpeedY]);
    MoveSprite(e, w[kSpeedX], w[kSpeedY]);
    w[kClock] = WrapAdd(w[kClock], 1);
}

namespace {
bool OffSideways(const CEnemy* e) { return e->m_x < -24 || e->m_x > 664; }
}  // namespace

// The row covers 16 * 6 pixels and another 15 while braking, so it stops at 87 from the top or 393
// from the bottom. It fires at 200, then parts at the middle and leaves to both sides.
void FollowRowPattern(CEnemy* e) {
    using namespace follower29;
    i32* w = e->m_work;
    const i32 t = w[kClock];
    const bool top = w[kLayout] == 1;
    if (t == 0) {
        w[kSpeedY] = top ? 6 : -6;
    } else if (t >= 16 && t < 22) {
        w[kSpeedY] = WrapAdd(w[kSpeedY], top ? -1 : 1);
    } else if (t == 200) {
        e->FireAtPlayer(0);
    } else if (t >= 230 && t < 240) {
        w[kSpeedX] = WrapAdd(w[kSpeedX], e->m_x >= 320 ? 1 : -1);
    } else if (OffSideways(e)) {
        e->m_life = 0;
    }
    MoveFollower(e);
}

void FollowUTurnPattern(CEnemy* e) {
    using namespace follower29;
    i32* w = e->m_work;
    const i32 t = w[kClock];
    // The whole line holds still for these 121 frames wherever each follower is. The speeds are
    // left as they were, so those caught in the turn carry on with it afterwards.
    if (t >= 98 && t <= 218) {
        w[kClock] = WrapAdd(t, 1);
        if (t == 188) e->FireAtPlayer(0);
        return;
    }
    if (e->m_x >= 160) {
        w[kSpeedY] = 0;
        w[kSpeedX] = e->m_y < 240 ? -11 : 11;
    } else {
        // Left of 160 the turn is made by building up the downward speed in the upper half and
        // running it down in the lower. From 48 the height reaches 258 at speed 20 and levels out
        // at 448. Each odd value adds 1 to the sideways speed, which goes from -11 to 9.
        if (e->m_y < 240) {
            w[kSpeedY] = WrapAdd(w[kSpeedY], 1);
        } else if (w[kSpeedY] != 0) {
            w[kSpeedY] = WrapSub(w[kSpeedY], 1);
        }
        if ((w[kSpeedY] & 1) != 0) w[kSpeedX] = WrapAdd(w[kSpeedX], 1);
    }
    // The line also starts right of 664, so the speed is tested too; without that the followers
    // would end as they enter.
    if (w[kSpeedX] > 0 && e->m_x > 664) e->m_life = 0;
    MoveFollower(e);
}

void FollowWedgePattern(CEnemy* e) {
    using namespace follower29;
    i32* w = e->m_work;
    const i32 t = w[kClock];
    // s is the follower's own time, which lags by its place in the wedge. From s = 0 it covers 210
    // pixels and 45 more while braking, so the tip stops at 664 - 255 = 409.
    const i32 s = WrapAdd(w[kOffset], t);
    if (s == 0) {
        w[kSpeedX] = -10;
    } else if (s >= 21 && s < 31) {
        w[kSpeedX] = WrapAdd(w[kSpeedX], 1);
    } else if (s >= 240 && s < 255) {
        w[kSpeedX] = WrapSub(w[kSpeedX], 1);
    }
    // The shot uses the shared clock, so all fire at once; even the latest, at s = 120, has
    // stopped by then. The target is the follower's position plus the way from (540, 240) to the
    // player, so the shots run in parallel.
    if (t == 210) {
        e->FireAltAtPoint(WrapSub(WrapAdd(e->m_x, theWorld.m_playerX), 540),
                          WrapSub(WrapAdd(e->m_y, theWorld.m_playerY), 240), 1280);
    }
    if (e->m_x < -24) e->m_life = 0;
    MoveFollower(e);
}

void FollowPincerPattern(CEnemy* e) {
    using namespace follower29;
    i32* w = e->m_work;
    const i32 t = w[kClock];
    const i32 s = WrapAdd(w[kOffset], t);
    // The side is worked out afresh each frame. It does not change while it is needed: the two
    // columns stop at 125 and 515 and move only 55 pixels during the later speed-up.
    const bool left = e->m_x < 320;
    if (s == 0) {
        w[kSpeedX] = left ? 6 : -6;
    } else if (s >= 29 && s < 35) {
        w[kSpeedX] = WrapAdd(w[kSpeedX], left ? -1 : 1);
    } else if (s >= 250 && s < 260) {
        // Both columns speed up toward the middle, cross each other and leave on the opposite
        // side.
        w[kSpeedX] = WrapAdd(w[kSpeedX], left ? 1 : -1);
    }
    if (t == 240) e->FireAtPlayer(0);
    // The followers start at -64 and 704, already outside, and the last pair waits 80 frames, so
    // the test has to wait until the way out.
    if (t > 280 && OffSideways(e)) e->m_life = 0;
    MoveFollower(e);
}

void FollowLoopPattern(CEnemy* e) {
    using namespace follower29;
    i32* w = e->m_work;
    const i32 t = w[kClock];
    // The column pauses here with its speeds kept; only the clock runs.
    if (t >= 120 && t <= 210) {
        w[kClock] = WrapAdd(t, 1);
    } else {
        switch (w[kLoopState]) {
            case 0:
                w[kSpeedY] = 12;
                if (e->m_y > 240) w[kLoopState] = 1;
                break;
            case 1:
                if (e->m_y >= 80 && e->m_y <= 400) {
                    // Within the middle band the speed is left alone. After 300 frames the first
                    // pass through it that heads downward ends the looping, and the follower goes
                    // straight on to the bottom edge.
                    if (t > 300 && w[kSpeedY] > 0) w[kLoopState] = 2;
                } else {
                    // Outside the band the follower is pulled back toward (392, 240), which bends
                    // its path into loops around that point.
                    w[kSpeedX] = WrapAdd(w[kSpeedX], e->m_x >= 392 ? -4 : 4);
                    w[kSpeedY] = WrapAdd(w[kSpeedY], e->m_y >= 240 ? -2 : 2);
                }
                break;
            case 2:
                if (e->m_y > 504) e->m_life = 0;
                break;
            default:
                break;
        }
        MoveFollower(e);
    }
    const i32 now = w[kClock];
    // The clock was advanced above, so this sees the new value: eleven shots on the odd counts
    // from 211 to 231. The target lies as far beyond the follower as the follower is from (392,
    // 240), so the shots point outward.
    if (now >= 210 && now < 232 && (now & 1) != 0) {
        e->FireAtPoint(WrapSub(WrapMul(2, e->m_x), 392), WrapSub(WrapMul(2, e->m_y), 240), 0);
    }
}

void FollowCrossPattern(CEnemy* e) {
    using namespace follower29;
    i32* w = e->m_work;
    const i32 t = w[kClock];
    if (t == 0) {
        w[kSpeedX] = -8;
        // kOffset is reused here: the place number it came with is replaced by a flag for starting
        // below the middle.
        w[kOffset] = e->m_y >= 240 ? 1 : 0;
        w[kSpeedY] = w[kOffset] != 0 ? -6 : 6;
    } else if (t >= 80 && t < 82) {
        // Two steps bring both speeds to 0. The first pair stops at x = 680 - 640 - 4 = 36, and
        // each later pair 80 pixels further right, so the two files end up as crossing diagonals.
        w[kSpeedX] = WrapAdd(w[kSpeedX], 4);
        w[kSpeedY] = WrapAdd(w[kSpeedY], w[kOffset] != 0 ? 3 : -3);
    } else if (t == 230) {
        e->FireAtPlayer(0);
    } else if (t >= 260 && t < 270) {
        w[kSpeedY] = WrapAdd(w[kSpeedY], w[kOffset] != 0 ? 1 : -1);
    }
    if (e->m_x < -24) e->m_life = 0;
    MoveFollower(e);
}

// Runs the pattern first and checks the leader afterwards. Once the leader is gone kLeader is 0,
// the pattern is dropped for good and the follower flies straight on until it leaves the screen or
// is destroyed.
bool UpdateFormationFollower(CEnemy* e) {
    using namespace follower29;
    i32* w = e->m_work;
    if (w[kLeader] == 0) {
        MoveFollower(e);
        if (!e->IsOnScreen(24)) return false;
        return e->m_life != 0;
    }
    switch (w[kLayout]) {
        case 1:
        case 7:
            FollowRowPattern(e);
            break;
        case 2:
            FollowUTurnPattern(e);
            break;
        case 3:
            FollowWedgePattern(e);
            break;
        case 4:
            FollowPincerPattern(e);
            break;
        case 5:
            FollowLoopPattern(e);
            break;
        case 6:
            FollowCrossPattern(e);
            break;
        default:
            break;
    }
    const CEnemy* leader = ResolveAs<CEnemy>(static_cast<u32>(w[kLeader]));
    if (leader == nullptr || leader->m_alive == 0) {
        // Followers of the carrier go up with it. The kind can be read only while the handle still
        // resolves, so this has to come before kLeader is cleared.
        if (leader != nullptr && leader->m_typeId == kEnemyWaveCarrier) {
            AddBurst(e->m_x, e->m_y, 16);
            return false;
        }
        w[kLeader] = 0;
        const i32 dx = WrapSub(theWorld.m_playerX, e->m_x);
        const i32 dy = WrapSub(theWorld.m_playerY, e->m_y);
        // Turns the way to the player into a speed of roughly fixed size, whatever the distance.
        // It is worked out once, so the follower does not home in.
        const i32 k = InverseLength(dx, dy);
        w[kSpeedX] = Sar(WrapMul(k, dx), 9);
        w[kSpeedY] = Sar(WrapMul(k, dy), 9);
        // A speed of 0 would leave the follower on the screen with nothing to end it but a hit.
        if (w[kSpeedX] == 0 && w[kSpeedY] == 0) w[kSpeedX] = -1;
    }
    return e->m_life != 0;
}

// Moves around a centre that drifts to the left. Between circles the enemy keeps to the side of
// the centre turned away from the player, and its partner, the mirror image, to the near side.
bool UpdateCirclingEnemy(CEnemy* e) {
    using namespace circling;
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    if (w[kClock] == 0) AddEnemy(e->m_x, e->m_y, kEnemyMirrorPartner, e->Handle());
    w[kClock] = WrapAdd(w[kClock], 1);
    // Every 240 frames a full turn begins. The 60 set here is raised to 120 in the same frame, and
    // at 3600 the value returns to 0, which means no circle is running.
    if (w[kClock] % 240 == 0) w[kCircleAngle] = 60;
    if (w[kCircleAngle] == 0) {
        w[kCentreX] = WrapSub(w[kCentreX], 1);
        w[kBaseAngle] = static_cast<i32>(AngleOf(WrapSub(w[kCentreY], theWorld.m_playerY),
                                                 WrapSub(w[kCentreX], theWorld.m_playerX)));
    } else {
        w[kCircleAngle] = WrapAdd(w[kCircleAngle], 60);
        if (w[kCircleAngle] == 3600) w[kCircleAngle] = 0;
    }
    const i32 a = WrapAdd(w[kBaseAngle], w[kCircleAngle]);
    // Each frame closes an eighth of the gap to the point on the circle, with 4 added for
    // rounding: a gap of 20 gives 24 >> 3 = 3. The enemy therefore trails the point instead of
    // jumping when the angle changes.
    e->m_x = WrapAdd(
        e->m_x, Sar(WrapAdd(WrapAdd(WrapSub(Sar(CosTenths(a), 2), e->m_x), w[kCentreX]), 4), 3));
    e->m_y = WrapAdd(
        e->m_y, Sar(WrapAdd(WrapAdd(WrapSub(Sar(SinTenths(a), 2), e->m_y), w[kCentreY]), 4), 3));
    const i32 c = w[kCircleAngle];
    // Shots fall in the half of the turn that faces the player, every fourth frame from 960 to
    // 2640, eight in all, and each points straight away from the centre.
    if (c >= 900 && c < 2700 && c % 240 == 0) {
        e->FireAltAtPoint(WrapSub(WrapMul(2, e->m_x), w[kCentreX]),
                          WrapSub(WrapMul(2, e->m_y), w[kCentreY]), 0);
    }
    PlaceSprite(e, 24);
    return w[kCentreX] >= -119;
}

bool UpdateMirrorPartner(CEnemy* e) {
    // A life of 0 marks a destroyed enemy, so resetting it to -1 each frame keeps hits from ending
    // the partner; it goes when the circling enemy does.
    e->m_life = -1;
    i32* w = e->m_work;
    const CEnemy* partner = ResolveAs<CEnemy>(static_cast<u32>(w[0]));
    if (partner != nullptr) {
        // Twice the centre less the other's position is the point opposite it. The handle must be
        // that of a circling enemy, since its centre is read straight from the work slots.
        w[1] = WrapMul(2, partner->m_work[circling::kCentreX]);
        w[2] = WrapMul(2, partner->m_work[circling::kCentreY]);
        e->m_x = WrapSub(w[1], partner->m_x);
        e->m_y = WrapSub(w[2], partner->m_y);
        PlaceSprite(e, 24);
        if (partner->m_alive != 0) return true;
    }
    AddEffect(e->m_x, e->m_y, kEffectExplosion);
    return false;
}

// Flies through seven steps, 0 to 6. Each one relies on the speeds the last one left, so a changed
// rate or length in one step shifts the turning points of those after it.
bool UpdateGunship(CEnemy* e) {
    using namespace gunship;
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    const bool below = w[kSide] != 0;
    switch (w[kState] & 15) {
        case 0:
            if (e->m_x > 350) w[kState] = 1;
            break;
        case 1:
            w[kSpeedX] = WrapSub(w[kSpeedX], 1);
            // Over the 96 frames from 64 to -32 this changes the vertical speed by 48, which the
            // 16 frames of step 2 take back at 3 a frame. Both speeds thus reach 0 together.
            if ((w[kSpeedX] & 1) == 0) w[kSpeedY] = WrapAdd(w[kSpeedY], below ? -1 : 1);
            if (w[kSpeedX] == -32) w[kState] = 2;
            if (w[kSpeedX] % 8 == 0) {
                const i32 py = theWorld.m_playerY;
                e->FireAtPoint(theWorld.m_playerX,
                               (w[kSpeedX] & 8) != 0 ? WrapSub(py, 96) : WrapAdd(py, 96), 0);
            }
            break;
        case 2:
            w[kSpeedX] = WrapAdd(w[kSpeedX], 2);
            w[kSpeedY] = WrapAdd(w[kSpeedY], below ? 3 : -3);
            if (w[kSpeedX] == 0) w[kState] = 3;
            break;
        case 3:
            w[kState] = WrapAdd(w[kState], 16);
            // 3 + 128 * 16 = 2051, so the gunship hovers for 128 frames. In the second half the
            // mask lets a shot through every eighth frame.
            if (w[kState] == 2051) {
                w[kState] = 4;
                w[kSpeedX] = 32;
            }
            if (w[kState] > 1024 && (w[kState] & 0x70) == 0) {
                e->FireAltAtPoint(theWorld.m_playerX, theWorld.m_playerY,
                                  WrapAdd(e->m_shotValue, 384));
            }
            break;
        case 4:
            w[kSpeedX] = WrapSub(w[kSpeedX], 1);
            if (below) {
                w[kSpeedY] = WrapAdd(w[kSpeedY], w[kSpeedX] >= 0 ? 3 : -3);
            } else {
                w[kSpeedY] = WrapAdd(w[kSpeedY], w[kSpeedX] >= 0 ? -3 : 3);
            }
            // The vertical speed climbs by 3 for 32 frames and falls for 32, so it meets 0
            // exactly. The sideways moves cancel out, and the gunship ends 384 pixels further up
            // or down at the same x.
            if (w[kSpeedY] == 0) {
                w[kState] = 5;
                w[kSpeedX] = 0;
            }
            break;
        case 5: {
            const i32 s = w[kState] = WrapAdd(w[kState], 16);
            if (s == 2053) {
                w[kState] = 6;
                w[kSpeedX] = -64;
            } else if (s <= 1029 && (s & 0xff) == 5) {
                const i32 h = s & 0x200;
                const i32 a = h != 0 ? 8 : -8;
                CirclingStart start;
                if (!below) {
                    start = CirclingStart{a, a, (s >> 9) & 1};
                } else {
                    start = CirclingStart{a, WrapNeg(a), (~s >> 9) & 1};
                }
                theWorld.m_enemyShotList.Add(
                    MakeSpawnRecord(e->m_x, e->m_y, kBulletCirclingHead, &start));
            }
            break;
        }
        case 6:
            // The gunship first backs off to the left at 64, then the speed turns and carries it
            // out at the right.
            w[kSpeedX] = WrapAdd(w[kSpeedX], 2);
            w[kSpeedY] = WrapAdd(w[kSpeedY], below ? -1 : 1);
            break;
        default:
            break;
    }
    w[kX8] = WrapAdd(w[kX8], w[kSpeedX]);
    w[kY8] = WrapAdd(w[kY8], w[kSpeedY]);
    e->m_x = Sar(w[kX8], 3);
    e->m_y = Sar(w[kY8], 3);
    PlaceSprite(e, 48);
    return e->m_x < 688;
}

namespace {

// Step 2 of both pieces: the task's state decides what a hit does.
void RelayDamage(CEnemy* e, CGameObject* task, bool passesDamage) {
    i32* tw = task->m_work;
    switch (tw[3]) {
        case 0:
            // Life is reset to -1 each frame, so what lies below that is the damage since then: -4
            // adds 3.
            if (passesDamage) tw[2] = WrapAdd(tw[2], WrapSub(WrapNeg(e->m_life), 1));
            e->m_life = -1;
            break;
        case 1:
            if (e->m_life == 0) {
                // One destroyed piece switches the shared state, and the other pieces follow it
                // when they are updated.
                tw[3] = 2;
                e->m_hittable = 0;
            } else {
                e->m_life = 1;
            }
            break;
        case 2: {
            e->m_hittable = 0;
            AddEffect(e->m_x, e->m_y, kEffectExplosion);
            const i32 vx = (NextRandom() & 31) - 15;
            const i32 vy = (NextRandom() & 31) - 15;
            AddDebris(e->m_x, e->m_y, vx, vy);
            break;
        }
        default:
            break;
    }
}

}  // namespace

bool UpdateRingPiece(CEnemy* e) {
    using namespace piece;
    i32* w = e->m_work;
    CGameObject* task = ResolveObject(static_cast<u32>(w[kTask]));
    // Without the task there is no centre to place the piece around, so it ends at once.
    if (task == nullptr) return false;
    const i32 a = WrapAdd(task->m_work[1], w[kAngle]);
    e->m_x = WrapAdd(task->m_x, Sar(WrapMul(CosTenths(a), w[kRadius]), 8));
    e->m_y = WrapAdd(task->m_y, Sar(WrapMul(SinTenths(a), w[kRadius]), 8));
    RelayDamage(e, task, true);
    PlaceSprite(e, 12);
    return task->m_alive != 0;
}

bool UpdateGridPiece(CEnemy* e) {
    using namespace piece;
    i32* w = e->m_work;
    CGameObject* task = ResolveObject(static_cast<u32>(w[kTask]));
    if (task == nullptr) return false;
    const i32 n = w[kRadius];
    i32 a = WrapSub(task->m_work[1], w[kAngle]);
    // The clamp holds an arm at 0 until the task's angle has passed its lag and stops it after one
    // full turn, so the arms open one after another like a fan.
    a = a < 0 ? 0 : a > 3600 ? 3600 : a;
    e->m_x = WrapAdd(task->m_x, Sar(WrapMul(CosTenths(a), n), 3));
    e->m_y = WrapAdd(task->m_y, Sar(WrapMul(SinTenths(a), n), 3));
    // The pieces with n = 0 sit on the task's own position; hits on them are absorbed and not
    // added to the damage.
    RelayDamage(e, task, n != 0);
    // The angle is tested for equality, so the task has to pass through exactly 2760 for the shot
    // to come.
    if (task->m_work[1] == 2760 && n == 4) {
        e->FireAltAtPoint(WrapSub(WrapMul(2, e->m_x), task->m_x),
                          WrapSub(WrapMul(2, e->m_y), task->m_y), 0);
    }
    PlaceSprite(e, 24);
    return task->m_alive != 0;
}

// Moves in for 79 frames, runs five shutter cycles of 128 frames, then leaves to the right.
bool UpdateShutterTurret(CEnemy* e) {
    i32* w = e->m_work;
    const i32 t = w[0] = WrapAdd(w[0], 1);
    if (t == 80) w[2] = 0;
    if (t == 768) w[2] = 3;
    e->m_x = WrapAdd(e->m_x, w[2]);
    if (t >= 128 && t < 768 && (t & 127) <= 104 && e->m_sprite != nullptr) {
        RECT& src = e->m_sprite->src;
        auto open = [&] {
            // The cells of the shutter lie side by side, each 16 pixels wider than the one to its
            // right. From 416 to 431 and a width of 16, opening moves to 384 to 415, then to 336
            // to 383. close() is the exact reverse, so w1 must always equal the width showing.
            AdjustRect(&src, WrapSub(-16, w[1]), 0, WrapNeg(w[1]), 0);
            w[1] = WrapAdd(w[1], 16);
        };
        auto close = [&] {
            AdjustRect(&src, w[1], 0, WrapSub(w[1], 16), 0);
            w[1] = WrapSub(w[1], 16);
        };
        switch (t & 127) {
            // Five openings take the width from 16 to 96. The shot comes there, five closings
            // follow, and two more each way make a rebound. Openings and closings have to balance,
            // or the next cycle would start on the wrong cell.
            case 0:
            case 16:
            case 32:
            case 48:
            case 64:
            case 101:
            case 102:
                open();
                break;
            case 96:
                theWorld.m_enemyShotList.Add(MakeSpawnRecord(e->m_x, e->m_y, kBulletLance, 0u));
                close();
                break;
            case 97:
            case 98:
            case 99:
            case 100:
            case 103:
            case 104:
                close();
                break;
            default:
                break;
        }
    }
    PlaceSprite(e, 48);
    if (e->m_life != 0) return e->m_x < 688;
    AddBurst(e->m_x, e->m_y, 48);
    return false;
}

bool UpdateSplitter(CEnemy* e) {
    i32* w = e->m_work;
    // w0 sums the distance climbed or sunk, so the vertical speed starts to die away after 480
    // pixels, whatever the parameter was.
    if (w[1] != 0 && w[0] > 480) w[1] = Toward(w[1], 0);
    e->m_y = WrapAdd(e->m_y, w[1]);
    w[0] = WrapAdd(w[0], WrapAbs(w[1]));
    e->m_x = WrapSub(e->m_x, 2);
    PlaceSprite(e, 48);
    if (e->m_life != 0) return e->m_x > -48;
    // A destroyed splitter leaves a faller in its place, while one that drifts off at the left
    // ends without it.
    AddEnemy(e->m_x, e->m_y, kEnemyFaller, 0);
    return false;
}

bool UpdateFaller(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    // The fall speed grows by 1/32 pixel a frame up to 96, which is 3 pixels a frame.
    if (w[0] < 96) w[0] = WrapAdd(w[0], 1);
    w[1] = WrapAdd(w[1], w[0]);
    e->m_y = Sar(w[1], 5);
    e->m_x = WrapAdd(e->m_x, 1);
    PlaceSprite(e, 48);
    return e->m_y < 528;
}

bool UpdateShooter(CEnemy* e) {
    if (e->m_life == 0) return false;
    i32* w = e->m_work;
    // The parameter is the starting speed; it shifts by 1 a frame until it is -4, so an enemy
    // started to the right turns around.
    if (w[1] != -4) w[1] = Toward(w[1], -4);
    e->m_x = WrapAdd(e->m_x, w[1]);
    if (WrapAbs(WrapSub(e->m_y, theWorld.m_playerY)) < 144) {
        // The clock advances only while the player is within 144 pixels in height. It then gives a
        // shot every 32 frames, or every 8 within 160 pixels sideways.
        w[0] = WrapAdd(w[0], 1);
        const bool near = WrapAbs(WrapSub(e->m_x, theWorld.m_playerX)) < 160;
        if ((w[0] & (near ? 7 : 31)) == 0) e->FireAtPlayer(0);
    }
    PlaceSprite(e, 24);
    return e->m_x > -24;
}

// Launches the four formations in turn, with shorter and shorter waits, until it is destroyed or
// the last wave is out. Its followers check it as their leader and burst when it goes.
bool UpdateWaveCarrier(CEnemy* e) {
    using namespace carrier;
    i32* w = e->m_work;
    if (w[kTimer] == 0) {
        FormationSlot slot{0, 0, e->Handle()};
        const i32 wave = w[kWaves] & 3;
        w[kWaves] = WrapAdd(w[kWaves], 1);
        switch (wave) {
            case 0:
                w[kTimer] = 250;
                for (i32 i = 0; i < 8; ++i) {
                    slot.layout = 1;
                    AddFollower(slot, kEnemyCarrierFollower, 40 + 80 * i, -24, i);
                    slot.layout = 7;
                    AddFollower(slot, kEnemyCarrierFollower, 40 + 80 * i, 504, i);
                }
                break;
            case 1:
                w[kTimer] = 350;
                AddWedge(slot, kEnemyCarrierFollower);
                break;
            case 2:
                w[kTimer] = 290;
                AddUTurnLine(slot, kEnemyCarrierFollower);
                break;
            default:
                w[kTimer] = 360;
                AddLoopColumn(slot, kEnemyCarrierFollower);
                break;
        }
        // kCut has to stay below the shortest wait, 250. The timer is lowered again at the end of
        // this same frame, so a wait of 0 would step over the test for 0 and no further wave would
        // come.
        w[kTimer] = WrapSub(w[kTimer], w[kCut]);
        const i32 step = w[kVariant] == 0 ? 10 : 5;
        const i32 limit = w[kVariant] == 0 ? 220 : 240;
        // Both variants come to 23 waves: cuts of 0 to 220 in steps of 10, or 130 to 240 in steps
        // of 5. The carrier then ends in the frame of its last launch.
        if (w[kCut] < limit) {
            w[kCut] = WrapAdd(w[kCut], step);
        } else {
            e->m_life = 0;
        }
    }
    if (e->m_x < 560 && w[kSpeedX] != 0) w[kSpeedX] = WrapAdd(w[kSpeedX], 1);
    e->m_x = WrapAdd(e->m_x, w[kSpeedX]);
    MoveSprite(e, w[kSpeedX], 0);
    w[kTimer] = WrapSub(w[kTimer], 1);
    if (e->m_life != 0) return true;
    AddBurst(e->m_x, e->m_y, 72);
    return false;
}
