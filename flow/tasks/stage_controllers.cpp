// The stage controllers. Random draws happen in the order written, one per
// statement, which replays rely on; "rand n" is NextRandom() % n.
#include "flow/tasks/stage_controllers.h"

#include "enemies/stage4/enemy_family26.h"
#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/geometry.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/script/script_player.h"
#include "flow/script/stage_devices.h"
#include "flow/tasks/task_family61.h"
#include "flow/tasks/task_list.h"
#include "world/effects/effect_family41.h"

namespace {

i32 Rand(i32 n) {
    const i32 draw = NextRandom();
    return draw % n;
}

u32 HandleOf(const CGameObject* o) { return o->Handle(); }

void Spawn(i32 x, i32 y, TypeId kind, u32 param = 0) {
    SpawnByList(MakeSpawnRecord(x, y, kind, param));
}

// A spawn whose param is this task.
void SpawnChild(const CGameObject* self, i32 x, i32 y, TypeId kind) {
    Spawn(x, y, kind, HandleOf(self));
}

bool ProgressSet(u32 bit) { return theWorld.m_progress.Test(bit); }

// Calls each(sprite) for every visible sprite of the list.
template <class Each>
void ForVisibleSprites(const CObjectList& list, Each each) {
    const CSpriteList& sprites = list.Sprites();
    for (const Sprite* s = sprites.First(); s != nullptr && s != sprites.m_tail; s = s->next) {
        if (s->visible != 0) each(*s);
    }
}

// The index of the (n + 1)-th set bit of a mask held in words, bit i of the
// mask being bit i % 32 of words[i / 32]; -1 when fewer bits are set.
i32 NthSetBit(const i32* words, int wordCount, i32 n) {
    for (int i = 0; i < wordCount * 32; ++i) {
        if ((static_cast<u32>(words[i / 32]) >> (i % 32) & 1u) == 0) continue;
        if (n == 0) return i;
        --n;
    }
    return -1;
}

void ClearBit(i32* words, i32 bit) {
    words[bit / 32] = static_cast<i32>(static_cast<u32>(words[bit / 32]) & ~(1u << (bit % 32)));
}

bool BitSet(const i32* words, i32 bit) {
    return (static_cast<u32>(words[bit / 32]) >> (bit % 32) & 1u) != 0;
}

// ---- stage 4 timetable ----

constexpr u32 kSilent = 0xFFFFFFFFu;

constexpr TimelineStep Step(i32 frame, i32 x, i32 y, TypeId id, u32 param = 0) {
    return {TimelineStep::kSpawn, frame, x, y, id, param};
}
constexpr TimelineStep kWaitMark{TimelineStep::kWait, 0, 0, 0, 0, 0};
constexpr TimelineStep kEndMark{TimelineStep::kEnd, 0, 0, 0, 0, 0};

constexpr TimelineStep kStage4Timeline[] = {
    // 1
    Step(0, 7, 12, kTaskWaveGenerator, kEnemyBoxBouncer),
    kWaitMark,
    // 2
    Step(0, 24, 240, kOverlayWarning),
    Step(60, -24, 240, kEnemyStalker),
    kWaitMark,
    // 3
    Step(0, 600, 24, kOverlayWarning),
    Step(0, 600, 456, kOverlayWarning, kSilent),
    Step(60, 600, -125, kEnemySwerver),
    Step(70, 600, 596, kEnemySwerver),
    Step(80, 600, -120, kEnemySwerver),
    Step(90, 600, 598, kEnemySwerver),
    Step(100, 600, -118, kEnemySwerver),
    Step(110, 600, 602, kEnemySwerver),
    Step(120, 600, -122, kEnemySwerver),
    Step(130, 600, 600, kEnemySwerver),
    kWaitMark,
    // 4
    Step(0, 400, 24, kOverlayWarning),
    Step(0, 400, 456, kOverlayWarning, kSilent),
    Step(60, 400, -117, kEnemySwerver),
    Step(70, 400, 604, kEnemySwerver),
    Step(80, 400, -120, kEnemySwerver),
    Step(90, 400, 600, kEnemySwerver),
    Step(100, 400, -116, kEnemySwerver),
    Step(110, 400, 599, kEnemySwerver),
    Step(120, 400, -125, kEnemySwerver),
    Step(130, 400, 595, kEnemySwerver),
    Step(140, 400, -80, kEnemySwinger, 1),
    Step(150, 400, 560, kEnemySwinger, 1),
    kWaitMark,
    // 5
    Step(60, 664, 120, kEnemyLaserShySprayer),
    Step(60, 664, 360, kEnemyLaserShySprayer),
    kWaitMark,
    // 6
    Step(60, 0, 0, kEnemyLissajousSnake),
    kWaitMark,
    // 7
    Step(60, 0, 0, kEnemySineSnake),
    kWaitMark,
    // 8
    Step(60, 15, 8, kTaskWaveGenerator, kEnemyBoomerang),
    kWaitMark,
    // 9
    Step(60, 664, 240, kEnemySwarmMother),
    kWaitMark,
    // 10
    Step(60, 664, 60, kEnemyHoppingGunner),
    Step(60, 664, 180, kEnemyHoppingGunner),
    Step(60, 664, 300, kEnemyHoppingGunner),
    Step(60, 664, 420, kEnemyHoppingGunner),
    kWaitMark,
    // 11
    Step(60, 0, 0, kTaskColumnSpawner, 8),
    kWaitMark,
    // 12
    Step(60, 0, 0, kTaskColumnSpawner, 8),
    kWaitMark,
    // 13
    Step(60, 664, 240, kEnemyHeightFollower),
    kWaitMark,
    // 14
    Step(0, 616, 400, kOverlayWarning),
    Step(60, 0, 0, kEnemyLapRunner, 8),
    kEndMark,
};
constexpr i32 kStage4StepCount =
    static_cast<i32>(sizeof kStage4Timeline / sizeof kStage4Timeline[0]);

// ---- the plane driver's morphs ----

EmitterParams PlaneDelta(i32 y, i32 vy) {
    EmitterParams delta;
    delta[1] = y;
    delta[4] = vy;
    delta[19] = 1;
    return delta;
}

void MorphSix(u32 first, const EmitterParams& delta, i32 frames) {
    for (u32 i = first; i < first + 6; ++i) theWorld.m_emitters.Morph(i, delta, 4096, frames);
}

}  // namespace

void SpawnByList(const SpawnRecord& record) {
    CGameWorld& w = theWorld;
    switch (TypeIdList(record.typeId)) {
        case kListPlayer:
            w.m_playerList.Add(record);
            break;
        case kListPlayerShot:
            w.m_playerShotList.Add(record);
            break;
        case kListEnemy:
            w.m_enemyList.Add(record);
            break;
        case kListEnemyShot:
            w.m_enemyShotList.Add(record);
            break;
        case kListEffect:
            w.m_effectList.Add(record);
            break;
        case kListOverlay:
            w.m_overlayList.Add(record);
            break;
        case kListTask:
            w.m_taskList.Add(record);
            break;
        default:
            break;  // no list has these numbers
    }
}

bool InitStageController(CSystemTask& t, const SpawnRecord& record) {
    i32* w = t.m_work;
    switch (t.m_typeId) {
        case kTaskSegmentSpawner:
            t.m_update = &UpdateSegmentSpawner;
            w[0] = 0;
            return true;
        case kTaskStage2Waves:
            t.m_update = &UpdateStage2Waves;
            w[0] = w[1] = w[2] = w[3] = 0;
            w[4] = 1;
            w[5] = record.SignedWord();
            theWorld.m_script.m_holds.Set(kHoldStage2Waves);
            return true;
        case kTaskBannerScroll:
            t.m_update = &UpdateBannerScroll;
            w[0] = 0;
            w[1] = 0;
            w[2] = -10;
            w[3] = 640;
            w[4] = 520;
            return true;
        case kTaskLineWipe:
            t.m_update = &UpdateLineWipe;
            w[0] = 80;
            w[1] = record.SignedWord();
            w[2] = w[3] = w[4] = -1;
            return true;
        case kTaskStage4Timeline:
            t.m_update = &UpdateStage4Timeline;
            w[0] = w[1] = w[2] = w[3] = 0;
            theWorld.m_script.m_holds.Set(kHoldStage4Timeline);
            return true;
        case kTaskColumnSpawner:
            t.m_update = &UpdateColumnSpawner;
            w[0] = 0;
            w[1] = record.SignedWord();
            return true;
        case kTaskShadows:
            t.m_update = &UpdateShadows;
            w[0] = 480;
            return true;
        case kTaskTileReveal:
            t.m_update = &UpdateTileReveal;
            w[0] = 64;
            w[1] = w[2] = -1;
            return true;
        case kTaskSparkSpawner:
            t.m_update = &UpdateSparkSpawner;
            w[0] = 0;
            return true;
        case kTaskFormationParent:
            t.m_update = &UpdateFormationParent;
            w[0] = 0;
            w[1] = record.SignedWord();
            w[2] = 20;
            w[3] = 20;
            w[4] = 0;
            return true;
        case kTaskRingFormation:
            t.m_update = &UpdateRingFormation;
            w[0] = -1;
            w[1] = w[2] = w[3] = 0;
            w[4] = record.SignedWord();
            return true;
        case kTaskGridFormation:
            t.m_update = &UpdateGridFormation;
            w[0] = -1;
            w[1] = w[2] = w[3] = 0;
            return true;
        case kTaskShipTrail:
            t.m_update = &UpdateShipTrail;
            w[0] = 0;
            return true;
        case kTaskMusicBarSync:
            t.m_update = &UpdateMusicBarSync;
            w[0] = static_cast<i32>(TheStageDevices().Position() / 768);
            return true;
        case kTaskStarFieldSeeder:
            t.m_update = &UpdateStarFieldSeeder;
            w[0] = 0;
            return true;
        case kTaskPlaneDriver:
            t.m_update = &UpdatePlaneDriver;
            w[0] = 0;
            return true;
        default:
            return false;
    }
}

// w0 the frame: 23 segments at frames 0, 8, ..., 176, the first and the last
// of the head kind, each given its frame.
bool UpdateSegmentSpawner(CGameObject* self) {
    i32* w = self->m_work;
    const i32 frame = w[0];
    if (frame % 8 == 0) {
        const TypeId kind = frame == 0 || frame == 176 ? kEnemySegmentHead : kEnemySegment;
        Spawn(self->m_x, self->m_y, kind, static_cast<u32>(frame));
    }
    w[0] = WrapAdd(frame, 1);
    return frame < 176;
}

// w0 the train clock, w1 the frame within the wave, w2 the wave, w3 the lost
// wagons, w4 the wagons' fire switch, w5 the record's param (harder waves).
bool UpdateStage2Waves(CGameObject* self) {
    i32* w = self->m_work;
    if (w[0] == 0) {
        static constexpr POINT kTrain[4] = {{688, 432}, {736, 336}, {784, 240}, {832, 144}};
        WagonLink link{0, HandleOf(self)};
        for (const POINT& p : kTrain) {
            const CEnemy* wagon =
                theWorld.m_enemyList.Add(MakeSpawnRecord(p.x, p.y, kEnemyWagon, &link));
            link.leader = HandleOf(wagon);
        }
        w[0] = -192;
    }
    const bool hard = w[5] != 0;
    const i32 t = w[1];
    switch (w[2]) {
        case 0:
            w[1] = Rand(60) - 180;
            w[2] = Rand(5) + 1;
            break;
        case 1:
            if (t != 0) break;
            if (hard)
                Spawn(664, 80 + Rand(320), 0x2400000a);
            else
                Spawn(720, -24, 0x24000009, 14);
            break;
        case 2:
            if (t < 0) break;
            if (hard) {
                if (t % 64 == 0) Spawn(664, 80 + Rand(320), 0x2400000b);
            } else if (t % 32 == 0) {
                Spawn(664, 80 + Rand(320), 0x24000002);
            }
            break;
        case 3:
            if (t < 0 || t % 64 != 0) break;
            if (hard)
                Spawn(664, 80 + Rand(320), 0x2400000f);
            else
                Spawn(240 + Rand(320), 504, 0x24000004);
            break;
        case 4:
        case 5:
            if (t >= 0 && t <= 119 && t % 2 != 0) {
                Spawn(Rand(960), -24, kEffectDriftingPiece);
            } else if (t == 120) {
                w[kWagonsFire] = 0;
            } else if (t >= 121 && t <= 239 && t % 16 == 0) {
                Spawn(5 * t, 5 * t - 110, 0x24000003);
            } else if (t == 420) {
                w[kWagonsFire] = 1;
            }
            break;
        default:
            break;
    }
    if ((w[2] >= 1 && w[2] <= 3 && w[1] == 240) || ((w[2] == 4 || w[2] == 5) && w[1] == 420))
        w[2] = 0;
    w[0] = WrapAdd(w[0], 1);
    w[1] = WrapAdd(w[1], 1);
    if (w[kWagonsLost] >= 80) {
        theWorld.m_script.m_holds.Clear(kHoldStage2Waves);
        PlayEffectSound(11, 5120);
        return false;
    }
    return true;
}

// w0 the state, w1 its frame counter, w2 the pieces' speed, w3 the x of the
// next piece, w4 the row's y. The pieces ride on w2 and w4.
bool UpdateBannerScroll(CGameObject* self) {
    i32* w = self->m_work;
    switch (w[0]) {
        case 0:
            w[4] = WrapSub(w[4], 2);
            if (w[1] == 60) w[0] = 1;
            break;
        case 1:
            if (ProgressSet(kProgStageSignal)) {
                w[0] = 2;
                w[1] = 0;
                w[2] = 0;
            }
            break;
        case 2:
            if (w[1] == 120) {
                w[0] = 3;
                w[2] = 36;
                w[3] = 0;
            }
            break;
        case 3:
            if (!ProgressSet(kProgStageSignal)) {
                w[1] = 0;
                w[0] = 4;
            }
            break;
        case 4:
            if (w[1] == 120) return false;
            break;
        default:
            break;
    }
    const i32 x = WrapAdd(w[3], w[2]);
    w[1] = WrapAdd(w[1], 1);
    w[3] = x;
    if ((w[0] == 0 || w[0] == 1) && x < 640) {
        SpawnChild(self, x, w[4], kOverlayBannerPiece);
        w[3] = WrapAdd(w[3], 96);
    } else if (w[0] == 3 && x >= -95) {
        SpawnChild(self, x, w[4], kOverlayBannerPiece);
        w[3] = WrapSub(w[3], 96);
    }
    return true;
}

// w0 lines left, w1 the colour, w2..w4 the mask of lines still unfilled.
bool UpdateLineWipe(CGameObject* self) {
    i32* w = self->m_work;
    i32* mask = &w[2];
    const i32 r = Rand(w[0]);
    const i32 line = NthSetBit(mask, 3, r);
    if (line >= 0) ClearBit(mask, line);
    for (i32 i = 0; i < 80; ++i) {
        if (BitSet(mask, i)) continue;
        RECT rect;
        MakeRect(&rect, 0, WrapAdd(self->m_y, i), 640, WrapAdd(self->m_y, i + 1));
        theWorld.m_screen.FillRect(0, &rect, w[1]);
    }
    const i32 left = w[0];
    w[0] = WrapSub(left, 1);
    return left != 1;
}

// w0 the time used, w1 the frame within the group, w2 the step of the timetable.
bool UpdateStage4Timeline(CGameObject* self) {
    i32* w = self->m_work;
    for (;;) {
        if (w[2] < 0 || w[2] >= kStage4StepCount) return false;
        const TimelineStep& step = kStage4Timeline[w[2]];
        if (step.kind == TimelineStep::kSpawn) {
            if (step.frame != w[1]) break;
            Spawn(step.x, step.y, step.typeId, step.param);
            w[2] += 1;
            continue;
        }
        // A mark: wait for a clear field.
        if (theWorld.m_enemyList.Count() > 0 || ProgressSet(kProgWaves)) break;
        const u32 character = theWorld.m_options.GetField(kOptCharacter) & 3u;
        const i32 budget = kStage4Budget[character];
        if (w[0] < budget && step.kind == TimelineStep::kWait) {
            w[0] = WrapSub(w[0], kStage4GroupCredit);
            w[1] = -1;
            w[2] += 1;
            break;
        }
        theWorld.m_script.m_holds.Clear(kHoldStage4Timeline);
        if (w[0] < budget) {
            for (i32 y = 60; y <= 420; y += 60) Spawn(664, y, kItemShouMedal);
            Spawn(664, 420, kItemShouMedal);
        }
        return false;
    }
    w[0] = WrapAdd(w[0], 1);
    w[1] = WrapAdd(w[1], 1);
    return true;
}

// w0 the frame, w1 enemies left. It ends once w1 is not above 0.
bool UpdateColumnSpawner(CGameObject* self) {
    i32* w = self->m_work;
    if (w[0] % 16 == 0) {
        w[1] = WrapSub(w[1], 1);
        const i32 x = WrapMul(WrapAdd(w[1], 2), 64);
        Spawn(x, 60 + Rand(360), kEnemyColumn);
    }
    w[0] = WrapAdd(w[0], 1);
    return w[1] > 0;
}

// w0 the ship's shadow distance, falling from 480 to 160.
bool UpdateShadows(CGameObject* self) {
    i32* w = self->m_work;
    if (w[0] > 160) w[0] -= 8;
    const i32 distance = w[0];
    ForVisibleSprites(theWorld.m_playerList, [distance](const Sprite& s) {
        if (s.slot == 0) Spawn(WrapAdd(s.destX, 23), WrapAdd(s.destY, distance), kEffectHeldPiece);
    });
    ForVisibleSprites(theWorld.m_enemyList, [](const Sprite& s) {
        Spawn(WrapAdd(s.destX, 23), WrapAdd(s.destY, 42), kEffectHeldPiece);
    });
    return ProgressSet(kProgUntouchable);
}

// w0 lines left, w1..w2 the mask of lines still hidden.
bool UpdateTileReveal(CGameObject* self) {
    i32* w = self->m_work;
    i32* mask = &w[1];
    const i32 r = Rand(w[0]);
    const i32 line = NthSetBit(mask, 2, r);
    if (line >= 0) {
        Spawn(0, line, kOverlayRevealLine);
        ClearBit(mask, line);
    }
    const i32 left = w[0];
    w[0] = WrapSub(left, 1);
    return left != 1;
}

// w0 the frame: two sparks in 64 frames.
bool UpdateSparkSpawner(CGameObject* self) {
    i32* w = self->m_work;
    w[0] = WrapAdd(w[0], 1);
    if ((w[0] & 0x2F) == 0x2F) {
        const i32 a = Rand(16);
        const i32 b = Rand(24);
        const i32 c = Rand(24);
        Spawn(WrapSub(theWorld.m_playerX, c), WrapSub(theWorld.m_playerY, b), kEffectFlagRiser,
              static_cast<u32>(a + 8));
    }
    return ProgressSet(kProgFlagRise);
}

// w0 the frame, w1 the record's param, w2 children still in the field (the
// children count it down), w3 children left to spawn, w4 children gone (they
// count it up). A child comes when w0 reaches a multiple of 8.
bool UpdateFormationParent(CGameObject* self) {
    i32* w = self->m_work;
    w[0] = WrapAdd(w[0], 1);
    if (w[0] % 8 == 0 && w[3] > 0) {
        SpawnChild(self, self->m_x, self->m_y, kEnemyFormationChild);
        w[3] -= 1;
    }
    if (w[4] >= 20) return false;
    return w[2] > 0;
}

// w0 the frame, w1 the angle, w2 and w3 driven by the children, w4 the
// vertical step.
bool UpdateRingFormation(CGameObject* self) {
    i32* w = self->m_work;
    w[0] = WrapAdd(w[0], 1);
    if (w[0] == 0) {
        for (i32 i = 0; i < 8; ++i) Spawn(i, 0, kEnemyRingChild, HandleOf(self));
    } else if (w[0] >= 1 && w[0] <= 100) {
        self->m_y = WrapAdd(self->m_y, w[4]);
        self->m_x = WrapAdd(self->m_x, 2);
        w[1] = WrapAdd(w[1], w[4] >= 0 ? 180 : -180);
    } else if (w[0] > 100) {
        self->m_x = WrapSub(self->m_x, Sar(WrapSub(w[0], 90), 2));
        w[1] = 0;
    }
    if (w[2] > 256 && w[3] == 0) w[3] = 1;
    return w[3] != 2 && self->m_x > -48;
}

// w0 the frame, w1 the angle, w2 and w3 driven by the children.
bool UpdateGridFormation(CGameObject* self) {
    i32* w = self->m_work;
    w[0] = WrapAdd(w[0], 1);
    if (w[0] == 0) {
        for (i32 column = 0; column < 5; ++column)
            for (i32 row = 0; row < 7; ++row) Spawn(column, row, kEnemyGridChild, HandleOf(self));
    } else if (w[0] >= 1 && w[0] <= 60) {
        self->m_x = WrapSub(self->m_x, 4);
    } else if (w[0] >= 61 && w[0] <= 209) {
        w[1] = WrapAdd(w[1], 40);
    } else if (w[0] >= 210) {
        self->m_x = WrapAdd(self->m_x, Sar(WrapSub(w[0], 210), 2));
    }
    if (w[2] > 512 && w[3] == 0) w[3] = 1;
    return w[3] != 2 && self->m_x < 665;
}

// w0 the frame; it lasts until the list is cleared.
bool UpdateShipTrail(CGameObject* self) {
    i32* w = self->m_work;
    const i32 t = w[0];
    w[0] = WrapAdd(t, 1);
    if ((t & 1) != 0) {
        ForVisibleSprites(theWorld.m_playerList, [](const Sprite& s) {
            if (s.slot == 0) Spawn(theWorld.m_playerX, theWorld.m_playerY, kEffectShipBlink);
        });
    }
    return true;
}

// w0 the song's beat when the task was made.
bool UpdateMusicBarSync(CGameObject* self) {
    const i32 beat = static_cast<i32>(TheStageDevices().Position() / 768);
    if (beat != self->m_work[0] && beat % 4 == 0) {
        TheStageDevices().PlayToEnd();
        return false;
    }
    return true;
}

// The star effects of the four layers, x the layer and y the index.
bool UpdateStarFieldSeeder(CGameObject* self) {
    if (self->m_work[0] != 0) return false;
    self->m_work[0] = 1;
    struct Layer {
        i32 first;
        i32 last;
    };
    static constexpr Layer kLayers[4] = {{0, 319}, {0, 95}, {64, 159}, {50, 309}};
    for (i32 layer = 0; layer < 4; ++layer)
        for (i32 i = kLayers[layer].first; i <= kLayers[layer].last; ++i)
            Spawn(layer, i, kEffectTimedAccelerator);
    return true;
}

// w0 the frame of a 90-frame loop (50..139): each group of six emitters
// drifts and jumps back by 89 frames' drift; the two groups 45 frames apart.
bool UpdatePlaneDriver(CGameObject* self) {
    i32* w = self->m_work;
    if (w[0] == 89) MorphSix(0, PlaneDelta(34176, 356), 1);
    if (w[0] == 134) MorphSix(6, PlaneDelta(34176, 356), 1);
    if (w[0] == 90) MorphSix(0, PlaneDelta(-384, -4), 135);
    if (w[0] == 135) MorphSix(6, PlaneDelta(-384, -4), 135);
    w[0] = WrapAdd(w[0], 1);
    if (w[0] == 140) w[0] = 50;
    return ProgressSet(kProgStageHold);
}
