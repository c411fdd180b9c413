#pragma once
// The overlay kinds of families 0x53 to 0x5c (family 0x5a has a file of its
// own): the banner's letters, slides, sweeps and unfoldings, the screen wipes
// and the curtain, the horizon bands, the warp scene's camera and scenery,
// still pictures, thrown pieces and the mirror of an enemy's picture.
//
// Positions are screen pixels except where a kind says otherwise (the thrown
// piece keeps 1/256 pixel). Angles are in tenths of a degree.
#include "engine/base/types.h"
#include "world/objects/spawn_record.h"
#include "world/objects/type_id.h"

class COverlayTask;
class CGameObject;

inline constexpr TypeId kOverlayBannerLetter = 0x53000001;  // param: letter index 0..5
inline constexpr TypeId kOverlayBannerPiece = 0x54000001;   // param: controller handle
inline constexpr TypeId kOverlayBannerSlide = 0x54000003;
inline constexpr TypeId kOverlayBannerSweep = 0x55000003;
inline constexpr TypeId kOverlayRevealLine = 0x56000001;  // y: banner line 0..63
// x: speed (signed pixels a frame); y: width; param: palette index.
inline constexpr TypeId kOverlayColorWipe = 0x57000001;
inline constexpr TypeId kOverlayBannerUnfold = 0x57000003;
inline constexpr TypeId kOverlayCurtainFall = 0x58000001;
inline constexpr TypeId kOverlayHorizonBands = 0x58000002;
inline constexpr TypeId kOverlayWarpCamera = 0x58000003;
// param: banner line 0..63, or -1 for all 64 lines.
inline constexpr TypeId kOverlayInterlacedLine = 0x58000004;
inline constexpr TypeId kOverlaySceneryColumn = 0x59000002;
inline constexpr TypeId kOverlaySceneryHold = 0x59000003;
inline constexpr TypeId kOverlayStillPicture = 0x5b000001;
inline constexpr TypeId kOverlayThrownPiece = 0x5c000001;
inline constexpr TypeId kOverlaySpriteMirror = 0x5c000002;  // param: enemy handle

// Work words of the warp camera, read by the stars and riders it drives.
inline constexpr int kWarpFrame = 0;
inline constexpr int kWarpLayer1X = 1, kWarpLayer1Y = 2, kWarpLayer2X = 3, kWarpLayer2Y = 4;
// Star effects the camera adds at its set-up.
inline constexpr int kWarpStarCount = 40;
inline constexpr int kWarpStar2Count = 80;
// Far-scenery effects the scenery column adds at its set-up.
inline constexpr int kSceneryPieceCount = 60;

// The set-up of the kinds above by their exact TypeId; any other keeps the
// base routine and ends on its first update.
void InitOverlayTask(COverlayTask& task, const SpawnRecord& record);

bool UpdateBannerLetter(CGameObject* self);
bool UpdateRiderPiece(CGameObject* self);
bool UpdateBannerSlide(CGameObject* self);
bool UpdateBannerSweep(CGameObject* self);
bool UpdateColorWipe(CGameObject* self);
bool UpdateBannerUnfold(CGameObject* self);
bool UpdateCurtainFall(CGameObject* self);
bool UpdateHorizonBands(CGameObject* self);
bool UpdateWarpCamera(CGameObject* self);
bool UpdateInterlacedLine(CGameObject* self);
bool UpdateSceneryColumn(CGameObject* self);
bool UpdateSceneryHold(CGameObject* self);
bool UpdateThrownPiece(CGameObject* self);
bool UpdateSpriteMirror(CGameObject* self);
