// Group 0x32: the nine items and the ring emitter.
#include "enemies/shot_family32.h"

#include "enemies/enemy_shot_list.h"
#include "enemies/shot_family31.h"
#include "enemies/shot_sprites.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"

using namespace shots;

namespace {

// Work words of an item.
constexpr int kClock = 0, kPosX = 1, kSpeed = 2;
// Work words of the ring emitter.
constexpr int kParent = 0, kRingClock = 1, kFireCount = 2;

// Holds the top-left corner of an item's source cell; SetUpItem derives the other two edges as
// left + 31 and top + 31.
struct ItemCell {
    TypeId kind;
    i32 left;
    i32 top;
};
constexpr ItemCell kItemCells[] = {
    {kItemPlain, 0, 96},       {kItemSpeed, 0, 96},           {kItemExtraLife, 160, 96},
    {kItemKunMedal, 160, 160}, {kItemShouMedal, 160, 128},    {kItemGun2, 0, 32},
    {kItemGun3, 0, 64},        {kItemShouMedalFull, 160, 32}, {kItemBarrier, 0, 0},
};

void SetUpItem(CEnemyShot& e, const ItemCell& cell) {
    e.m_update = &UpdateItem;
    e.m_size = 24;
    e.m_hittable = 1;
    e.m_work[kClock] = 0;
    e.m_work[kPosX] = Shl(e.m_x, 3);
    // The throw shrinks as the item starts further right: x 300 gives 36, x 664 gives 0 and x 700
    // gives -3.
    e.m_work[kSpeed] = WrapSub(664, e.m_x) / 10;  // toward zero
    e.m_life = 1;
    SetCell(e, 1, cell.left, cell.top, cell.left + 31, cell.top + 31, 16);
}

}  // namespace

void InitEnemyShotFamily32(CEnemyShot& e, const SpawnRecord& record) {
    if (e.m_typeId == kItemRingEmitter) {
        e.m_update = &UpdateRingEmitter;
        e.m_size = 1;
        e.m_hittable = 0;
        e.m_work[kParent] = record.SignedWord();
        e.m_work[kRingClock] = 0;
        // At this point m_x still holds the record's x, which serves as the start of the fire
        // count. It must be read here, because the first update replaces m_x with the parent's x.
        e.m_work[kFireCount] = e.m_x;
        e.m_life = 1;
        SetInvisible(e, 0);
        return;
    }
    for (const ItemCell& cell : kItemCells) {
        if (cell.kind == e.m_typeId) SetUpItem(e, cell);
    }
}

bool UpdateItem(CGameObject* self) {
    i32* w = self->m_work;
    w[kClock] = WrapAdd(w[kClock], 1);
    // A five-cell ping-pong, 16 frames a cycle.
    if ((w[kClock] & 9) == 1) MoveCell(*self, 32, 0);
    // Bit 3 picks the direction and bit 0 the odd frames, so clocks 1, 3, 5, 7 step right and 9,
    // 11, 13, 15 step back, ending on the first cell.
    if ((w[kClock] & 9) == 9) MoveCell(*self, -32, 0);
    // The position takes the old speed before that drops by one, so from x 300 the first step is
    // 2400 + 36 = 2436, which is pixel 304.
    w[kPosX] = WrapAdd(w[kPosX], w[kSpeed]);
    w[kSpeed] = w[kSpeed] - 1 < -16 ? -16 : w[kSpeed] - 1;
    if (self->m_y < 16) self->m_y += 1;
    if (self->m_y > 464) self->m_y -= 1;
    // This catches items that start far below: y 600 jumps to 496, then climbs one pixel a frame
    // to 464.
    if (self->m_y > 496) self->m_y = 496;
    self->m_x = Sar(w[kPosX], 3);
    Follow(*self, 16);
    // The speed test spares an item that is left of the field but still flying right.
    if (self->m_x < -24 && w[kSpeed] < 0) {
        if (self->m_typeId == kItemShouMedal) theWorld.m_score.LoseShouBonus();
        return false;
    }
    return self->m_life != 0;
}

bool UpdateRingEmitter(CGameObject* self) {
    i32* w = self->m_work;
    // A parent that no longer resolves ends the emitter at once, adding nothing.
    const CGameObject* parent = ObjectOf(w[kParent]);
    if (parent == nullptr) return false;
    self->m_x = parent->m_x;
    self->m_y = parent->m_y;
    const i32 t = WrapAdd(w[kRingClock], 1);
    w[kRingClock] = t;
    const i32 a = WrapMul(t & 255, 14);
    // The figure opens out from the parent, r growing by one every two frames until it holds at 24
    // from frame 48.
    const i32 r = t < 48 ? Sar(t, 1) : 24;
    const i32 amplitude = WrapMul(CosTenths(WrapAdd(WrapMul(8, a), 113)), r);
    const i32 dotX = WrapAdd(self->m_x, Sar(WrapMul(CosTenths(a), amplitude), 15));
    const i32 dotY = WrapAdd(self->m_y, Sar(WrapMul(SinTenths(a), amplitude), 15));
    if ((t & 16) != 0) {
        theWorld.m_overlayList.Add(MakeSpawnRecord(dotX, dotY, kOverlaySparkFrames));
    } else {
        theWorld.m_effectList.Add(MakeSpawnRecord(dotX, dotY, kEffectShotSpark));
    }
    const i32 c = WrapAdd(w[kFireCount], 1);
    w[kFireCount] = c;
    // From a start of 0 the first shot comes at count 424, the first multiple of 8 past the
    // threshold.
    if (c >= 421 && (c & 7) == 0) {
        const u32 param = static_cast<u32>(t & 15) | (c < 540 ? kRingSparkFlag : 0u);
        theWorld.m_enemyShotList.Add(MakeSpawnRecord(self->m_x, self->m_y, kBulletRing, param));
    }
    // A parent that still resolves but has ended gets this frame's dot and shot before the emitter
    // goes.
    return parent->m_alive != 0;
}
