// Group 0x33: the chains. Every piece tests its owner first each frame and
// ends when it is gone; links end with the piece in front of them as well.
// Heads add their links on their first frame: the links are appended behind
// them and run later in the same pass. Random draws happen in the order
// written, one per statement.
#include "enemies/shot_family33.h"

#include "enemies/enemy_shot_list.h"
#include "enemies/shot_sprites.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "world/effects/effect_family41.h"

using namespace shots;

namespace {

// Shared by the pieces that pass through the common set-up, so LivingOwner can read it for any of
// them. The growing shot is apart: its word 0 is a velocity.
constexpr int kOwner = 0;

// Work words of a link.
namespace link {
// The queue fills words 2 to 4. kBase is the place up to which the link has recorded its front
// piece's path, packed in whole pixels.
constexpr int kFront = 1, kQueue = 2, kBase = 5;
constexpr int kQueueLength = 6;
}  // namespace link

// Work words of the heads (each kind its own meaning).
namespace waving {
// kPosition is packed in 1/16 pixel. kMargin is in pixels and sets both the number of links and
// how far off the screen the head may go.
constexpr int kPosition = 1, kHeading = 2, kSpeed = 3, kMargin = 4, kAge = 5;
}
namespace seeking {
// kTarget and kPosition are packed in 1/16 pixel. kCourse packs the final heading in its low half
// and the speed in its high half.
constexpr int kTarget = 1, kPosition = 2, kCourse = 3, kHeading = 4, kState = 5;
}
namespace diving {
constexpr int kCount = 1, kPosition = 2, kVelocity = 3, kAge = 4;
}
namespace spiral {
// A radius of 0 marks the seed that lays out the spiral; any other value marks a piece of it. Just
// the sign of kSign is used, to mirror the piece.
constexpr int kRadius = 1, kCountdown = 2, kSign = 3, kAngle = 4;
}
namespace flower {
// kMotion is a packed velocity in the root, index 0, and an angle in the other pieces.
constexpr int kFront = 1, kPosition = 2, kMotion = 3, kIndex = 4, kAge = 5;
}
namespace ring {
// kVelocity arrives as the packed target in pixels and becomes a velocity on the first frame.
constexpr int kCentre = 1, kVelocity = 2, kRadius = 3, kIndex = 4, kAge = 5;
}

// One move in whole pixels; both parts must fit a signed byte to survive the queue.
struct Step {
    i32 dx;
    i32 dy;
};

// The link's step queue: six pairs of signed bytes in three work words,
// entry i at bytes 2i (dx) and 2i + 1 (dy), the oldest first.
Step QueueEntry(const i32* w, int i) {
    const u32 word = static_cast<u32>(w[link::kQueue + i / 2]);
    // Even entries sit in the low half of their word and odd ones in the high half. Entry 3 is
    // thus in the second queue word, with dx at bit 16 and dy at bit 24.
    const int shift = (i & 1) * 16;
    // The casts to i8 restore the sign, so a stored byte 0xff reads back as -1.
    return Step{static_cast<i8>((word >> shift) & 0xffu),
                static_cast<i8>((word >> (shift + 8)) & 0xffu)};
}

void SetQueueEntry(i32* w, int i, Step s) {
    u32 word = static_cast<u32>(w[link::kQueue + i / 2]);
    const int shift = (i & 1) * 16;
    // Only this entry's half is cleared; the other half belongs to its neighbour and must stay.
    word &= ~(0xffffu << shift);
    // Without the masks, the sign bits of a negative dx would run over dy and the next entry.
    word |= ((static_cast<u32>(s.dx) & 0xffu) | ((static_cast<u32>(s.dy) & 0xffu) << 8)) << shift;
    w[link::kQueue + i / 2] = static_cast<i32>(word);
}

i32 ClampStep(i32 v) { return v < -128 ? -128 : v > 127 ? 127 : v; }

// Takes a turn into -1799..1800.
i32 NormalizeTurn(i32 d) {
    // The remainder keeps the sign of d, so it lies within -3599..3599 and one correction is
    // enough: 3500 becomes -100 and -1800 becomes 1800.
    d %= 3600;
    if (d > 1800) d -= 3600;
    if (d < -1799) d += 3600;
    return d;
}

i32 WrapAngle(i32 a) {
    // A negative remainder is lifted by a full turn, so -10 becomes 3590 and the result is within
    // 0..3599.
    a %= 3600;
    return a < 0 ? a + 3600 : a;
}

// Needs m to be zero or more; the callers here pass at least 70.
i32 Limit(i32 v, i32 m) { return v > m ? m : v < -m ? -m : v; }

// Pixels of a position packed in 1/16 pixel.
void PlaceFromSixteenths(CGameObject& e, i32 packed) {
    e.m_x = Sar(LowHalf(packed), 4);
    e.m_y = Sar(HighHalf(packed), 4);
}

// The record's x and y are not coordinates here: x carries the owner's handle, and y whatever the
// kind's set-up expects, such as a packed position, a handle or a radius.
CEnemyShot* AddPiece(i32 owner, i32 y, TypeId kind, i32 param) {
    return theWorld.m_enemyShotList.Add(MakeSpawnRecord(owner, y, kind, static_cast<u32>(param)));
}

// `count` links at a packed pixel position, each following the one added
// before it, the first following `head`.
void AddLinks(const CGameObject& head, i32 count, i32 position, TypeId kind) {
    i32 front = HandleOf(&head);
    // Each new link becomes the front of the next, so losing one ends those behind it in turn. A
    // count of zero or less adds nothing.
    for (i32 n = 0; n < count; ++n) {
        front = HandleOf(AddPiece(head.m_work[kOwner], position, kind, front));
    }
}

// Returns null both for a handle that no longer resolves and for an owner that has ended, so
// callers need a single test.
CGameObject* LivingOwner(const CGameObject& e) {
    CGameObject* owner = ObjectOf(e.m_work[kOwner]);
    return IsAlive(owner) ? owner : nullptr;
}

void SetUpGrowingShot(CEnemyShot& e, const SpawnRecord& record) {
    const POINT v = PairOf(record);
    i32* w = e.m_work;
    e.m_update = &UpdateGrowingShot;
    e.m_size = 8;
    e.m_hittable = 1;
    w[0] = v.x;
    w[1] = v.y;
    // Positions and velocities are in 1/256 pixel.
    w[2] = Shl(e.m_x, 8);
    w[3] = Shl(e.m_y, 8);
    w[4] = 0;
    // Life comes from the speed itself, so a shot with no velocity has life 0 and ends on its
    // first update.
    e.m_life = WrapAdd(WrapAbs(v.x), WrapAbs(v.y));
    SetCell(e, 2, 144, 0, 159, 15, 8);
}

}  // namespace

void InitEnemyShotFamily33(CEnemyShot& e, const SpawnRecord& record) {
    // Handled apart because the common ending would write the owner over word 0, replace the life
    // and clear the source cell.
    if (e.m_typeId == kChainGrowingShot) {
        SetUpGrowingShot(e, record);
        return;
    }
    i32* w = e.m_work;
    const i32 x = record.x;
    const i32 y = record.y;
    const i32 p = record.SignedWord();
    bool visible = true;
    switch (e.m_typeId) {
        case kChainLink:
        case kChainLinkLate:
        case kChainLinkLate2:
            e.m_update = &UpdateChainLink;
            e.m_size = 12;
            e.m_hittable = 1;
            e.m_x = LowHalf(y);
            e.m_y = HighHalf(y);
            w[link::kFront] = p;
            // The base starts at the link's own position. While the front piece is still there,
            // the link waits.
            w[link::kBase] = y;
            break;
        case kChainWavingHead:
            e.m_update = &UpdateWavingChainHead;
            e.m_size = 8;
            e.m_hittable = 1;
            w[waving::kPosition] = y;
            w[waving::kHeading] = LowHalf(p);
            // The param holds the heading in its low 16 bits, the speed in the next 8 and the
            // margin, in steps of 64 pixels, in the top 8. For example, 0x03200384 means heading
            // 900, speed 32, margin 192 and so four links.
            w[waving::kSpeed] = static_cast<i32>((static_cast<u32>(p) >> 16) & 0xffu);
            w[waving::kMargin] = static_cast<i32>(static_cast<u32>(p) >> 24) * 64;
            visible = false;
            break;
        case kChainSeekingHead: {
            const CGameObject* owner = ObjectOf(x);
            e.m_update = &UpdateSeekingChainHead;
            e.m_size = 8;
            e.m_hittable = 1;
            w[seeking::kTarget] = y;
            // The owner's work word 1 must hold its packed position in 1/16 pixel. The 0 used for
            // a lost owner is never flown from, since the first update then ends the head.
            w[seeking::kPosition] = owner != nullptr ? owner->m_work[1] : 0;
            w[seeking::kCourse] = p;
            w[seeking::kHeading] = 450;
            break;
        }
        case kChainDivingHead:
            e.m_update = &UpdateDivingChainHead;
            e.m_size = 12;
            e.m_hittable = 1;
            w[diving::kCount] = p;
            break;
        case kChainSpiral:
            e.m_update = &UpdateSpiralChain;
            e.m_size = 12;
            e.m_hittable = 1;
            w[spiral::kRadius] = y;
            // The seed has y 0 and gets fixed starting values. A piece takes y as both radius and
            // first angle, the size of p as its lifetime in frames and the sign of p as its side.
            w[spiral::kCountdown] = y == 0 ? 811 : WrapAbs(p);
            w[spiral::kSign] = p;
            w[spiral::kAngle] = y == 0 ? 2400 : y;
            break;
        case kChainFlower:
            e.m_update = &UpdateFlowerChain;
            e.m_size = 12;
            e.m_hittable = 0;
            w[flower::kFront] = y;
            w[flower::kIndex] = p;
            visible = false;
            break;
        case kChainRing:
            e.m_update = &UpdateRingChain;
            e.m_size = 1;
            e.m_hittable = 0;
            w[ring::kCentre] = PackHalves(320 * 16, 240 * 16);
            w[ring::kVelocity] = y;
            w[ring::kRadius] = 400;
            w[ring::kIndex] = p;
            visible = false;
            break;
        default:
            // Returning here leaves the update routine, the owner word and the sprite as they
            // were.
            return;  // no such piece: no set-up
    }
    w[kOwner] = x;
    e.m_life = -1;
    if (Sprite* s = e.m_sprite) {
        s->slot = 2;
        // The empty source matters beyond this frame: SetChainLinkLook reads its left edge to tell
        // whether a piece has already reached the farthest column.
        s->src = RECT{};
        s->destX = 0;
        s->destY = 0;
        s->visible = visible ? 1 : 0;
    }
}

// Chooses a picture by where the piece lies from its owner, the row by direction and the column by
// distance, so call it after the piece has moved. Hidden pieces are left untouched.
void SetChainLinkLook(CGameObject& piece, const CGameObject& owner) {
    Sprite* s = piece.m_sprite;
    if (s == nullptr || s->visible == 0) return;
    const i32 dx = WrapSub(piece.m_x, owner.m_x);
    const i32 dy = WrapSub(piece.m_y, owner.m_y);
    const i32 a = static_cast<i32>(AngleOf(dy, dx));
    i32 column = 240;
    // Column 240 is kept once reached, even if the piece comes close again. Before that, n 1 to 4
    // gives 368, 336, 304 and 272, and 5 or more gives 240.
    if (s->src.left != 240) {
        const i32 n = 128 / InverseLength(dx, dy);  // about the distance / 32
        if (n == 0) {
            // The source cell is left alone, so the piece can reappear with a proper picture once
            // it is far enough out.
            s->destX = 800;  // too close to its owner: off the field
            return;
        }
        if (n < 5) column = 400 - 32 * n;
    }
    // There are 14 rows of 256 angle units. Angles from 3584 up would fall on a fifteenth row, so
    // they share the last one at 416.
    const i32 row = a < 3584 ? (a >> 8) * 32 : 416;
    MakeRect(&s->src, column, row, column + 31, row + 31);
    s->destX = WrapSub(piece.m_x, 16);
    s->destY = WrapSub(piece.m_y, 16);
}

bool UpdateGrowingShot(CGameObject* self) {
    if (self->m_life == 0) return false;
    i32* w = self->m_work;
    // The shot moves by the current velocity before that grows.
    w[2] = WrapAdd(w[2], w[0]);
    w[3] = WrapAdd(w[3], w[1]);
    self->m_x = Sar(w[2], 8);
    self->m_y = Sar(w[3], 8);
    // Adds about 1/64, rounded: 256 gains 4 and becomes 260. Parts from -32 to 31 gain nothing, so
    // a slow axis keeps its speed.
    w[0] = WrapAdd(w[0], Sar(WrapAdd(w[0], 32), 6));
    w[1] = WrapAdd(w[1], Sar(WrapAdd(w[1], 32), 6));
    w[4] = WrapAdd(w[4], 1);
    // Size goes from 8 to 48 in five steps, the last on frame 15.
    if (w[4] % 3 == 0 && self->m_size < 48) {
        const i32 size = self->m_size;
        // The source cell must change before m_size does, since its shift is worked out from the
        // old size: each cell is 16 pixels larger and lies just below the last.
        AdjustRect(&self->m_sprite->src, 0, 2 * size, 16, 2 * size + 16);
        self->m_size = size + 8;
    }
    Follow(*self, self->m_size);
    return self->IsOnScreen(16);
}

// Replays the front piece's moves a few frames late, which makes the chain follow the path of its
// head instead of cutting corners.
bool UpdateChainLink(CGameObject* self) {
    using namespace link;
    i32* w = self->m_work;
    const CGameObject* owner = LivingOwner(*self);
    const CGameObject* front = ObjectOf(w[kFront]);
    if (owner == nullptr || !IsAlive(front)) {
        // The random number is drawn only for a link on the screen, so links lost out of sight do
        // not advance the sequence. The draw gives 4 to 7.
        if (self->IsSpriteOnScreen()) {
            const i32 acceleration = (NextRandom() & 3) + 4;
            theWorld.m_effectList.Add(
                MakeSpawnRecord(acceleration, kWreckSilent, kEffectFallingWreck, self->Handle()));
        }
        return false;
    }
    // When the front has not moved past the base, the queue is frozen too. A chain whose head
    // stops therefore keeps its spacing instead of bunching up.
    if (w[kBase] != PackHalves(front->m_x, front->m_y)) {
        // Read before the shift below, which overwrites entry 0.
        const Step oldest = QueueEntry(w, 0);
        self->m_x = WrapAdd(self->m_x, oldest.dx);
        self->m_y = WrapAdd(self->m_y, oldest.dy);
        // Going upward, each entry is read before it is replaced; the other direction would copy
        // the last entry everywhere.
        for (int i = 0; i + 1 < kQueueLength; ++i) SetQueueEntry(w, i, QueueEntry(w, i + 1));
        const Step step{ClampStep(WrapSub(front->m_x, LowHalf(w[kBase]))),
                        ClampStep(WrapSub(front->m_y, HighHalf(w[kBase])))};
        SetQueueEntry(w, kQueueLength - 1, step);
        // Three frames behind the front piece, or four.
        SetQueueEntry(w, self->m_typeId == kChainLink ? 2 : 3, step);
        // The base advances by the clamped step, not to the front's position, so nothing is lost:
        // a jump of 200 pixels is recorded as 127 now and 73 on the next frame.
        w[kBase] = AddHalves(w[kBase], step.dx, step.dy);
    }
    SetChainLinkLook(*self, *owner);
    return true;
}

bool UpdateWavingChainHead(CGameObject* self) {
    using namespace waving;
    i32* w = self->m_work;
    if (LivingOwner(*self) == nullptr) return false;
    const i32 age = w[kAge];
    if (age == 0) {
        // Links keep whole pixels, while the head works in 1/16 pixel.
        const i32 pixels =
            PackHalves(Sar(LowHalf(w[kPosition]), 4), Sar(HighHalf(w[kPosition]), 4));
        // One link for each 64 pixels of margin, plus one.
        AddLinks(*self, Sar(w[kMargin], 6) + 1, pixels, kChainLink);
    }
    // The swing is added to a local copy; the stored heading stays the middle line. The phase
    // moves 256 tenths a frame, so a full wave takes about 14 frames.
    const i32 heading = WrapAdd(w[kHeading], Sar(SinTenths(WrapMul(256, age)), 1));
    // Each product is cut to 16 bits before the shift.
    const i32 dx = Sar(static_cast<i16>(WrapMul(w[kSpeed], CosTenths(heading))), 4);
    const i32 dy = Sar(static_cast<i16>(WrapMul(w[kSpeed], SinTenths(heading))), 4);
    w[kPosition] = AddHalves(w[kPosition], dx, dy);
    PlaceFromSixteenths(*self, w[kPosition]);
    w[kAge] = WrapAdd(age, 1);
    // The margin grows with the number of links, which gives the tail room to leave before the
    // head ends and takes the links with it.
    return self->IsOnScreen(w[kMargin]);
}

namespace {

// The seeking head's move along its heading, in 1/16 pixel.
void SeekerMove(CGameObject& e, i32 speed) {
    using namespace seeking;
    i32* w = e.m_work;
    const i32 h = w[kHeading];
    // The shift by 8 takes out the scale of the sine table, leaving a step in the units of the
    // packed position.
    w[kPosition] = AddHalves(w[kPosition], Sar(WrapMul(CosTenths(h), speed), 8),
                             Sar(WrapMul(SinTenths(h), speed), 8));
    PlaceFromSixteenths(e, w[kPosition]);
}

}  // namespace

// Works in three stages: steer to the target, turn to the final heading, then fly straight until
// off the screen. It stays in the first two wherever it is, since the screen is tested only in the
// last.
bool UpdateSeekingChainHead(CGameObject* self) {
    using namespace seeking;
    i32* w = self->m_work;
    const CGameObject* owner = LivingOwner(*self);
    if (owner == nullptr) return false;
    if (w[kState] == 0) {
        AddLinks(*self, 3, PackHalves(owner->m_x, owner->m_y), kChainLink);
        // Set before the switch, so steering begins on the same frame as the links are added.
        w[kState] = 1;
    }
    const i32 speed = HighHalf(w[kCourse]);
    const i32 finalHeading = LowHalf(w[kCourse]);
    bool lives = true;
    switch (w[kState]) {
        case 1: {
            const i32 tx = LowHalf(w[kTarget]);
            const i32 ty = HighHalf(w[kTarget]);
            const i32 a = static_cast<i32>(
                AngleOf(WrapSub(ty, HighHalf(w[kPosition])), WrapSub(tx, LowHalf(w[kPosition]))));
            // A fast head may turn more sharply, with 70 as the least limit: speed 300 allows 100
            // a frame, speed 90 allows 70.
            const i32 m = speed / 3 < 70 ? 70 : speed / 3;
            // Normalizing picks the shorter way round: from heading 3500 to 100 the difference of
            // -3400 becomes a turn of 200.
            const i32 turn = Limit(NormalizeTurn(WrapSub(a, w[kHeading])), m);
            w[kHeading] = WrapAngle(WrapAdd(w[kHeading], turn));
            SeekerMove(*self, speed);
            // The target is brought to pixels for the hit test. The new state takes effect on the
            // next frame.
            if (self->HitTest(Sar(tx, 4), Sar(ty, 4), 64)) w[kState] = 2;
            break;
        }
        case 2: {
            // A turn below 300 is taken whole, and the head flies straight from there.
            const i32 turn = NormalizeTurn(WrapSub(finalHeading, w[kHeading]));
            w[kHeading] = WrapAngle(WrapAdd(w[kHeading], Limit(turn, 300)));
            SeekerMove(*self, speed);
            // This tests the turn before limiting. A turn of 700 takes 300, then 300, then the
            // last 100, and only that third frame moves on.
            if (WrapAbs(turn) < 300) w[kState] = 3;
            break;
        }
        default:
            SeekerMove(*self, speed);
            lives = self->IsOnScreen(speed);
            break;
    }
    SetChainLinkLook(*self, *owner);
    return lives;
}

// Drops for 76 frames, then chases the ship, then keeps its last velocity until it leaves the
// screen. The record's count sets both the length of the chain and that of the chase.
bool UpdateDivingChainHead(CGameObject* self) {
    using namespace diving;
    const CGameWorld& world = theWorld;
    i32* w = self->m_work;
    const CGameObject* owner = LivingOwner(*self);
    if (owner == nullptr) return false;
    const i32 age = w[kAge];
    const i32 count = w[kCount];
    if (age == 0) {
        w[kVelocity] = 0;
        w[kPosition] = owner->m_work[1];
        AddLinks(*self, WrapAdd(count, 1), PackHalves(owner->m_x, owner->m_y), kChainLinkLate);
    }
    bool straight = false;
    // The drop is 112/16 = 7 pixels a frame. The chase then runs to age count * 3600 / 284: a
    // count of 10 gives 126, while 6 gives 76 and so no chase at all.
    if (age < 76) {
        w[kVelocity] = PackHalves(0, 112);
    } else if (age < WrapMul(count, 3600) / 284) {
        // Toward the ship, turning a little each frame.
        i32 dx = WrapSub(world.m_playerX, self->m_x);
        i32 dy = WrapSub(world.m_playerY, self->m_y);
        // A pull of length 16 is added to the velocity, and the sum is brought back to 112. The
        // speed stays the same and the course bends by at most about 8 degrees a frame.
        SetVectorLength(&dx, &dy, 16);
        dx = WrapAdd(dx, LowHalf(w[kVelocity]));
        dy = WrapAdd(dy, HighHalf(w[kVelocity]));
        SetVectorLength(&dx, &dy, 112);
        w[kVelocity] = PackHalves(dx, dy);
    } else {
        straight = true;
    }
    w[kPosition] = AddHalves(w[kPosition], LowHalf(w[kVelocity]), HighHalf(w[kVelocity]));
    PlaceFromSixteenths(*self, w[kPosition]);
    w[kAge] = WrapAdd(age, 1);
    SetChainLinkLook(*self, *owner);
    // The screen test waits for the straight flight, so a chase may go outside the screen. The
    // margin of 32 pixels per count lets the tail get away.
    return !straight || self->IsOnScreen(WrapMul(32, count));
}

// The seed adds one piece a frame, each further out. The pieces then circle the owner on their own
// and do not depend on the seed.
bool UpdateSpiralChain(CGameObject* self) {
    using namespace spiral;
    i32* w = self->m_work;
    const CGameObject* owner = LivingOwner(*self);
    if (owner == nullptr) return false;
    if (w[kRadius] == 0) {
        // The seed never places itself: it keeps the record's x and y, off the field.
        const i32 countdown = w[kCountdown];
        // The current angle goes into y and so becomes the piece's radius and first angle. The
        // countdown carries the seed's sign to pass on the side.
        AddPiece(w[kOwner], w[kAngle], kChainSpiral, w[kSign] < 0 ? WrapNeg(countdown) : countdown);
        // The step shrinks as the angle grows, which evens out the gaps along the arm: 2400 gains
        // 300, then 2700 gains 266.
        if (w[kAngle] != 0) w[kAngle] = WrapAdd(w[kAngle], 720000 / w[kAngle]);
        // Each piece is added one frame later but with two frames less to live, so the spiral
        // vanishes from its outer end inward. From 811 down to the limit this makes 305 pieces.
        w[kCountdown] = WrapSub(countdown, 2);
        return w[kCountdown] > 202;
    }
    if (w[kCountdown] <= 0) return false;
    w[kCountdown] -= 1;
    w[kAngle] = WrapAdd(w[kAngle], 12);
    const i32 r = w[kRadius];
    const i32 ox = WrapMul(CosTenths(w[kAngle]), r) / 9600;
    const i32 oy = WrapMul(SinTenths(w[kAngle]), r) / 9600;
    self->m_x = WrapAdd(owner->m_x, ox);
    // A negative sign mirrors the piece above and below the owner, so it circles the other way.
    self->m_y = w[kSign] < 0 ? WrapSub(owner->m_y, oy) : WrapAdd(owner->m_y, oy);
    SetChainLinkLook(*self, *owner);
    return true;
}

// An unseen root leads the flight and carries four arms of ten pieces. Each piece takes its place
// from the one in front, which was added earlier and has already moved this frame.
bool UpdateFlowerChain(CGameObject* self) {
    using namespace flower;
    const CGameWorld& world = theWorld;
    i32* w = self->m_work;
    const CGameObject* owner = LivingOwner(*self);
    if (owner == nullptr) return false;
    const i32 index = w[kIndex];
    const bool root = index == 0;
    const CGameObject* front = ObjectOf(w[kFront]);
    if (!root && !IsAlive(front)) return false;
    const i32 g = w[kAge];

    // Every piece below index 10 adds its follower on its own first frame, so a whole arm grows in
    // one pass. The root starts three more arms at 15, 30 and 45.
    if ((g == 0 && index < 10) || (root && (g == 15 || g == 30 || g == 45))) {
        AddPiece(w[kOwner], HandleOf(self), kChainFlower, WrapAdd(index, 1));
    }

    bool lives = true;
    if (root) {
        i32 vx = LowHalf(w[kMotion]);
        i32 vy = HighHalf(w[kMotion]);
        // The swoop slows as it nears: q is 4780 at g 0, almost 299 pixels away, and -320 at g
        // 100.
        if (g < 101) {
            // Swoops in from the upper left to 20 pixels below and right of the owner.
            const i32 q = (101 - g) * (101 - g) / 2 - 320;
            w[kPosition] = PackHalves(WrapSub(WrapMul(owner->m_x, 16), q),
                                      WrapSub(WrapMul(owner->m_y, 16), q));
        } else if (g >= 152 && g < 202) {
            vx = WrapSub(self->m_x, world.m_playerX);
            vy = WrapSub(self->m_y, world.m_playerY);
            // The root backs away from the ship, slowing from 200 at g 152 to 4 at g 201.
            SetVectorLength(&vx, &vy, (202 - g) * 4);
        } else if (g >= 202 && g < 228) {
            vx = WrapSub(world.m_playerX, self->m_x);
            vy = WrapSub(world.m_playerY, self->m_y);
            // Now it charges, the speed rising from 0 at g 202 to 200 at g 227. After that no
            // branch changes the velocity, so it flies on straight.
            SetVectorLength(&vx, &vy, 8 * g - 1616);
        }
        w[kMotion] = PackHalves(vx, vy);
        w[kPosition] = AddHalves(w[kPosition], vx, vy);
        PlaceFromSixteenths(*self, w[kPosition]);
        if (g >= 228) lives = self->IsOnScreen(240);
    } else if (index == 1) {
        w[kPosition] = front->m_work[kPosition];
        // At g 101 the formula gives 6060 - 3210 = 2850, so the spin starts without a jump. It
        // turns 60 a frame, and arms begun 15 frames apart therefore end up 900, a quarter turn,
        // apart.
        w[kMotion] = g >= 101 ? WrapSub(WrapMul(60, g), 3210) : 2850;
        PlaceFromSixteenths(*self, w[kPosition]);
    } else {
        const i32 frontAngle = front->m_work[kMotion];
        // Each piece lags 120 behind the one in front, which curls the arm.
        const i32 angle = WrapSub(frontAngle, 120);
        const i32 dx = Sar(WrapMul(CosTenths(frontAngle) + CosTenths(angle), 14), 8);
        const i32 dy = Sar(WrapMul(SinTenths(frontAngle) + SinTenths(angle), 14), 8);
        w[kMotion] = angle;
        // The offset is in whole pixels and is scaled by 16 to match the packed position.
        w[kPosition] = AddHalves(front->m_work[kPosition], -16 * dx, -16 * dy);
        PlaceFromSixteenths(*self, w[kPosition]);
    }
    w[kAge] = WrapAdd(g, 1);
    if (!root && self->m_x > WrapSub(owner->m_x, 32)) {
        self->m_hittable = 1;
        self->m_sprite->visible = 1;
    }
    SetChainLinkLook(*self, *owner);
    return lives;
}

// Places numbered pieces around a moving centre. Every piece works out centre and radius for
// itself from the same start values, so they agree without sharing any state.
bool UpdateRingChain(CGameObject* self) {
    using namespace ring;
    i32* w = self->m_work;
    const CGameObject* owner = LivingOwner(*self);
    if (owner == nullptr) return false;
    const i32 g = w[kAge];
    if (g == 0) {
        const i32 target = w[kVelocity];
        if (w[kIndex] == 0) {
            // Index 0 alone adds the rest, with numbers 1 to 90, so they add none themselves and
            // the ring has 91 pieces.
            for (i32 i = 1; i <= 90; ++i) AddPiece(w[kOwner], target, kChainRing, i);
        }
        // A quarter of the way to the target from (320, 240), taken as 1/16 pixels a frame: a
        // target x of 480 gives 40, or 2.5 pixels.
        w[kVelocity] = PackHalves(Sar(LowHalf(target) - 320, 2), Sar(HighHalf(target) - 240, 2));
    }
    // The ring shrinks from 411 at g 0 to 60 at g 150 and then widens again. The 60 also keeps the
    // division below from meeting a zero radius.
    const i32 radius = Sar((g - 150) * (g - 150), 6) + 60;
    w[kRadius] = radius;
    // The clock goes up by two from 0, so it meets 150 exactly, and the centre heads back the way
    // it came.
    if (g == 150) w[kVelocity] = PackHalves(-LowHalf(w[kVelocity]), -HighHalf(w[kVelocity]));
    w[kCentre] = AddHalves(w[kCentre], LowHalf(w[kVelocity]), HighHalf(w[kVelocity]));
    // Dividing by the radius keeps the gap along the circle about the same. At radius 411 piece 90
    // lies at 3503 and all fit; at 60 piece 14 is already at 3733, past a full turn.
    const i32 angle = WrapMul(w[kIndex], 16000) / radius;
    Sprite* s = self->m_sprite;
    if (angle < 3600) {
        s->visible = 1;
        self->m_hittable = 1;
        self->m_x = WrapAdd(Sar(LowHalf(w[kCentre]), 4), Sar(WrapMul(CosTenths(angle), radius), 8));
        self->m_y =
            WrapAdd(Sar(HighHalf(w[kCentre]), 4), Sar(WrapMul(SinTenths(angle), radius), 8));
        SetChainLinkLook(*self, *owner);
    } else {
        // A piece beyond the full turn would overlap the first ones, so it is hidden and parked
        // off the field until the ring is wide enough again.
        s->visible = 0;
        self->m_hittable = 0;
        self->m_x = -200;
        self->m_y = -200;
    }
    w[kAge] = WrapAdd(g, 2);
    // The last update runs at g 308, after 155 frames.
    return w[kAge] < 310;
}
