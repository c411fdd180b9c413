// Family 0x61: the directors. Each set-up fills the routine and the work
// words of its kind; the routines follow. A director that sets a hold or a
// progress bit clears it itself when it ends; one cleared away by a list
// clear leaves it as it is.
#include "flow/tasks/task_family61.h"

#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/random.h"
#include "engine/base/wrap.h"
#include "flow/script/script_player.h"
#include "flow/script/stage_devices.h"
#include "flow/tasks/task_list.h"

namespace {

constexpr i32 WrapAbs(i32 v) { return v < 0 ? WrapNeg(v) : v; }

// The level moved by step towards target, stopping at the target.
i32 StepTowards(i32 level, i32 step, i32 target) {
    const i32 next = WrapAdd(level, step);
    if ((step < 0 && next < target) || (step > 0 && next > target)) return target;
    return next;
}

void SetUpWaveGenerator(CSystemTask& t, const SpawnRecord& record) {
    t.m_update = &UpdateWaveGenerator;
    t.m_size = 24;
    t.m_hittable = 0;
    t.m_work[0] = 0;
    t.m_work[1] = record.x;
    t.m_work[2] = record.y;
    t.m_work[3] = record.SignedWord();
    theWorld.m_progress.Set(kProgWaves);
}

void SetUpFieldClearWait(CSystemTask& t) {
    t.m_update = &UpdateFieldClearWait;
    theWorld.m_script.m_holds.Set(kHoldFieldClear);
}

void SetUpFlagSwitch(CSystemTask& t, const SpawnRecord& record) {
    if (record.x != 0)
        theWorld.m_progress.Set(record.Word());
    else
        theWorld.m_progress.Clear(record.Word());
    t.m_update = &CGameObject::UpdateCountdown;
    t.m_work[0] = 0;
}

void SetUpExplosionBurst(CSystemTask& t, const SpawnRecord& record) {
    const i32 steps = record.SignedWord();
    t.m_update = &UpdateExplosionBurst;
    t.m_work[0] = 0;
    t.m_work[1] = WrapAbs(steps);
    t.m_work[2] = steps > 0 ? 1 : 0;
}

// Both fades: w0 the level, w1 the target, w2 the step, w3 a frame counter.
void SetUpFade(CSystemTask& t, const SpawnRecord& record, UpdateRoutine routine) {
    t.m_update = routine;
    t.m_work[0] = record.x;
    t.m_work[1] = record.y;
    t.m_work[2] = record.SignedWord();
    t.m_work[3] = 0;
}

void SetUpPodRecall(CSystemTask& t) {
    if (!theWorld.m_progress.Test(kProgSpecialCapture)) theWorld.m_podsRecall = 1;
    t.m_update = &CGameObject::UpdateCountdown;
    t.m_work[0] = 0;
}

// w0 frames left, w1 the record's x (0: record), w2 the fade level, w3 its step.
void SetUpFlashbackBank(CSystemTask& t, const SpawnRecord& record) {
    t.m_update = &UpdateFlashbackBank;
    t.m_work[0] = WrapMul(WrapAdd(record.x, 15), 32);
    t.m_work[1] = record.x;
    t.m_work[2] = -256;
    t.m_work[3] = 8;
    theWorld.m_movie.SelectBank(record.Word());
}

}  // namespace

void InitTaskFamily61(CSystemTask& task, const SpawnRecord& record) {
    switch (task.m_typeId) {
        case kTaskWaveGenerator:
            SetUpWaveGenerator(task, record);
            break;
        case kTaskFieldClearWait:
            SetUpFieldClearWait(task);
            break;
        case kTaskFlagSwitch:
            SetUpFlagSwitch(task, record);
            break;
        case kTaskExplosionBurst:
            SetUpExplosionBurst(task, record);
            break;
        case kTaskBrightnessFade:
            SetUpFade(task, record, &UpdateBrightnessFade);
            break;
        case kTaskPodRecall:
            SetUpPodRecall(task);
            break;
        case kTaskMusicFade:
            SetUpFade(task, record, &UpdateMusicFade);
            break;
        case kTaskFlashbackBank:
            SetUpFlashbackBank(task, record);
            break;
        default:
            break;
    }
}

// w0 frames since the start, w1 the interval mask, w2 enemies left, w3 the
// enemy's TypeId. A count of 1 or less ends after the spawn it made.
bool UpdateWaveGenerator(CGameObject* self) {
    i32* w = self->m_work;
    const i32 t = w[0];
    w[0] = WrapAdd(t, 1);
    if ((t & w[1]) != 0) return true;
    const i32 draw = NextRandom();
    theWorld.m_enemyList.Add(
        MakeSpawnRecord(kWaveEntryX, 60 + draw % 360, static_cast<TypeId>(w[3])));
    const i32 left = w[2];
    w[2] = WrapSub(left, 1);
    if (left <= 1) {
        theWorld.m_progress.Clear(kProgWaves);
        return false;
    }
    return true;
}

bool UpdateFieldClearWait(CGameObject*) {
    const CGameWorld& w = theWorld;
    if (w.m_enemyShotList.Count() + w.m_enemyList.Count() > 0 || w.m_progress.Test(kProgWaves))
        return true;
    theWorld.m_script.m_holds.Clear(kHoldFieldClear);
    return false;
}

// w0 steps done, w1 steps in all, w2 with sound. It ends at or beyond its
// step count, so a count of 0 ends at its first update.
bool UpdateExplosionBurst(CGameObject* self) {
    i32* w = self->m_work;
    w[0] = WrapAdd(w[0], 1);
    const bool withSound = w[2] == 1;
    theWorld.m_effectList.SpawnExplosionStep(self->m_x, self->m_y, w[0], w[1], withSound);
    if (w[0] < w[1]) return true;
    theWorld.m_effectList.SpawnExplosionBurst(self->m_x, self->m_y, w[1], withSound);
    return false;
}

bool UpdateBrightnessFade(CGameObject* self) {
    i32* w = self->m_work;
    if (theWorld.m_script.m_holds.Test(kHoldEndBanner)) {
        TheStageDevices().SetFadeLevel(0, 0);
        return false;
    }
    w[0] = StepTowards(w[0], w[2], w[1]);
    TheStageDevices().SetFadeLevel(w[0], 0);
    return w[0] != w[1];
}

// The volume moves one step every eighth frame.
bool UpdateMusicFade(CGameObject* self) {
    i32* w = self->m_work;
    w[3] = WrapAdd(w[3], 1);
    if (w[3] % 8 != 0) return true;
    w[0] = StepTowards(w[0], w[2], w[1]);
    TheStageDevices().SetMasterVolume(static_cast<u8>(w[0] & 0xFF));
    return w[0] != w[1];
}

// Recording takes a snapshot every fourth frame. Playing fades in from black
// by w3 a frame, shows a snapshot every fourth frame (the level w2 on that
// frame, w2 - 16 two frames later) and fades out over its last 32 frames.
// Either ends after the update at which w0 was 1 or less.
bool UpdateFlashbackBank(CGameObject* self) {
    i32* w = self->m_work;
    const i32 left = w[0];
    if (w[1] == 0) {
        if (left % 4 == 0) theWorld.m_movie.CaptureSnapshot();
    } else {
        if (left % 4 == 0) {
            theWorld.m_movie.PlaySnapshot();
            TheStageDevices().SetFadeLevel(w[2], 0);
        }
        if (left % 4 == 2) TheStageDevices().SetFadeLevel(WrapSub(w[2], 16), 0);
        w[2] = WrapAdd(w[2], w[3]);
        if (w[2] == 0) w[3] = left == 32 ? -8 : 0;
    }
    w[0] = WrapSub(left, 1);
    return left > 1;
}
