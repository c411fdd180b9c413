#pragma once
// Family 0x4f: pieces of the title, opening, character select and ending
// scenes. Slide positions are kept in 1/16 pixel, the corner slide's in
// quarter pixels.
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class CEffect;
class CGameObject;

inline constexpr TypeId kEffectTileScroll = 0x4f000001;  // param: bit 0 right, bit 1 down
inline constexpr TypeId kEffectSpringPiece = 0x4f000002;
inline constexpr TypeId kEffectDriftingTwinkle = 0x4f000003;  // param: not 0 the larger star
inline constexpr TypeId kEffectDeceleratingSlide = 0x4f000004;
inline constexpr TypeId kEffectSpringSlide = 0x4f000005;  // param: 0 drifts right, 2 shorter
inline constexpr TypeId kEffectWobblingSlide = 0x4f000006;
inline constexpr TypeId kEffectSinkingTitle = 0x4f000007;
inline constexpr TypeId kEffectStretchedZoom = 0x4f000008;
inline constexpr TypeId kEffectPageScroll = 0x4f000009;  // param: 0 the left half, else the right
// param: bits 0-1 the direction, bit 0x10 the fast slide of slots 7 to 10.
inline constexpr TypeId kEffectCornerSlide = 0x4f00000a;
inline constexpr TypeId kEffectEndingPicture = 0x4f00000c;

inline constexpr u32 kCornerSlideFast = 0x10;

void InitEffectFamily4f(CEffect& effect, const SpawnRecord& record);

bool UpdateTileScroll(CGameObject* self);
bool UpdateSpringPiece(CGameObject* self);
bool UpdateDriftingTwinkle(CGameObject* self);
bool UpdateDeceleratingSlide(CGameObject* self);
bool UpdateSpringSlide(CGameObject* self);
bool UpdateWobblingSlide(CGameObject* self);
bool UpdateSinkingTitle(CGameObject* self);
// Draws itself onto the back buffer during its update while it zooms.
bool UpdateStretchedZoom(CGameObject* self);
bool UpdatePageScroll(CGameObject* self);
bool UpdateCornerSlide(CGameObject* self);
