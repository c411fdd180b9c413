#pragma once
// The chains (group 0x33): boss weapons of many linked pieces that damage
// does not destroy. A head or seed spawns the rest of its formation; each
// trailing piece follows the piece in front of it, and every piece ends when
// its owner enemy is gone.
//
// Spawn records: x is the owner's handle, y a position packed as two signed
// 16-bit halves (x low, y high) or a value of the kind's own, and param the
// piece in front (a handle), a count or a direction. 0x33000020 alone is a
// plain shot: x and y its position, param a pointer to its velocity.
// Packed positions in work words are in pixels or 1/16 pixel, as each kind
// says; an owner or front piece that no longer resolves counts as gone.
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CEnemyShot;
class CGameObject;

inline constexpr TypeId kChainGrowingShot = 0x33000020;  // x, y: position; param: const POINT*
inline constexpr TypeId kChainLink = 0x33000021;         // y: packed position; param: front handle
inline constexpr TypeId kChainWavingHead = 0x33000022;   // y: packed 1/16 px; param: see below
inline constexpr TypeId kChainSeekingHead = 0x33000023;  // y: target, packed 1/16 px
inline constexpr TypeId kChainLinkLate = 0x33000024;     // as kChainLink, four frames behind
inline constexpr TypeId kChainLinkLate2 = 0x33000025;    // as kChainLinkLate (never spawned)
inline constexpr TypeId kChainDivingHead = 0x33000026;   // param: links - 1
inline constexpr TypeId kChainSpiral = 0x33000027;       // y: 0 the seed, else radius and angle
inline constexpr TypeId kChainFlower = 0x33000028;       // y: front handle; param: index in arm
inline constexpr TypeId kChainRing = 0x33000029;         // y: packed target point; param: index

// The waving head's param: heading (signed tenths) in the low 16 bits, speed
// in bits 16-23, links - 1 in bits 24-31.
constexpr u32 WavingHeadParam(i32 heading, u32 speed, u32 extraLinks) {
    return (static_cast<u32>(heading) & 0xffffu) | ((speed & 0xffu) << 16) |
           ((extraLinks & 0xffu) << 24);
}

void InitEnemyShotFamily33(CEnemyShot& e, const SpawnRecord& record);

// The common look of a piece by its offset from its owner: one of 14
// directions, and a smaller cell close to the owner; within about 32 pixels
// the piece is drawn off the field (it still collides). Nothing for a
// hidden piece.
void SetChainLinkLook(CGameObject& piece, const CGameObject& owner);

bool UpdateGrowingShot(CGameObject* self);
bool UpdateChainLink(CGameObject* self);
bool UpdateWavingChainHead(CGameObject* self);
bool UpdateSeekingChainHead(CGameObject* self);
bool UpdateDivingChainHead(CGameObject* self);
bool UpdateSpiralChain(CGameObject* self);
bool UpdateFlowerChain(CGameObject* self);
bool UpdateRingChain(CGameObject* self);
