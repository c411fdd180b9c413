// The aimed-fire rule and the fire operations of every enemy. The speed roll
// is drawn before anything is posted, so a bullet that is dropped (a speed
// too low, an enemy standing on its aim point, shots suppressed) has still
// drawn its number.
#include "enemies/enemy_list.h"
#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"

// A value of 0 stands for m_shotValue. A negative one skips the draw and always gives a speed:
// level 100 and -64 give 164. Otherwise the chance grows with level plus value: a sum of 576
// succeeds for draws below 320 of 1280, one in four, and a sum of 256 or less never does.
i32 CEnemy::RollShotSpeed(i32 value) {
    i32 v = value != 0 ? value : m_shotValue;
    if (theWorld.m_options.GetField(kOptCharacter) == 3) v = WrapMul(v, 2);
    const i32 level = theWorld.m_level;
    if (v < 0) return WrapSub(level, v);
    const i32 r = NextRandom() % 1280;
    const i32 speed = WrapAdd(level, v);
    return r < WrapSub(speed, 256) ? speed : 0;
}

TypeId CEnemy::BulletType() const {
    // The mask drops bit 28, so a type starting 0x35 is treated like 0x25.
    switch ((m_typeId & 0x2f000000u) >> 24) {
        case 0x25:
            return 0x31000006;
        case 0x26:
            return 0x31000019;
        case 0x27:
            return 0x3100000a;
        default:
            return 0x31000001;
    }
}

TypeId CEnemy::AltBulletType() const {
    return (m_typeId & 0x2f000000u) == 0x25000000u ? 0x31000008 : 0x31000003;
}

void CEnemy::Fire(i32 x, i32 y, i32 dx, i32 dy, i32 value, TypeId bullet) {
    // A failed roll gives 0, and so does a speed from 1 to 15 after the shift. Both make the
    // velocity zero, and the shot is dropped below.
    const i32 s = Sar(RollShotSpeed(value), 4);
    const i32 k = InverseLength(dx, dy);
    const POINT velocity{Sar(WrapMul(WrapMul(k, dx), s), 8), Sar(WrapMul(WrapMul(k, dy), s), 8)};
    if (velocity.x == 0 && velocity.y == 0) return;
    theWorld.m_enemyShotList.Add(MakeSpawnRecord(x, y, bullet, &velocity));
}

void CEnemy::FireAtPlayer(i32 value) {
    Fire(m_x, m_y, WrapSub(theWorld.m_playerX, m_x), WrapSub(theWorld.m_playerY, m_y), value,
         BulletType());
}

// Adding and subtracting half the aim vector turned by a right angle gives one shot on each side
// of the ship: an aim of (100, 0) becomes (200, -100) and (200, 100). Each Fire rolls for itself,
// so one may fly without the other.
void CEnemy::FireTwinAtPlayer(i32 value) {
    const i32 a = WrapSub(theWorld.m_playerX, m_x);
    const i32 b = WrapSub(theWorld.m_playerY, m_y);
    const i32 a2 = WrapMul(a, 2);
    const i32 b2 = WrapMul(b, 2);
    Fire(m_x, m_y, WrapAdd(a2, b), WrapSub(b2, a), value, BulletType());
    Fire(m_x, m_y, WrapSub(a2, b), WrapAdd(b2, a), value, BulletType());
}

// Fire scales by the inverse length, so dx and dy set the direction and not the speed.
void CEnemy::FireInDirection(i32 dx, i32 dy, i32 value) {
    Fire(m_x, m_y, dx, dy, value, BulletType());
}

void CEnemy::FireAtPoint(i32 x, i32 y, i32 value) {
    Fire(m_x, m_y, WrapSub(x, m_x), WrapSub(y, m_y), value, BulletType());
}

void CEnemy::FireFromInDirection(i32 x, i32 y, i32 dx, i32 dy, i32 value) {
    Fire(x, y, dx, dy, value, BulletType());
}

void CEnemy::FireFromToward(i32 x1, i32 y1, i32 x2, i32 y2, i32 value) {
    Fire(x1, y1, WrapSub(x2, x1), WrapSub(y2, y1), value, BulletType());
}

// Aims and rolls as FireAtPoint does, and only the bullet type differs.
void CEnemy::FireAltAtPoint(i32 x, i32 y, i32 value) {
    Fire(m_x, m_y, WrapSub(x, m_x), WrapSub(y, m_y), value, AltBulletType());
}
