/*
 * Queues the brightness fade together with the input lock, and rebuilds a record's screen. The
 * form without a table picks one and hands it to the other, which clears the effects first so that
 * old ones do not mix with the restored ones.
 */
#include "flow/overlays/fade_and_snapshot.h"

#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "flow/records/record_table.h"
#include "flow/tasks/task_family61.h"
#include "world/effects/effect_family41.h"
#include "world/snapshots/screen_snapshot.h"

void StartFadeOut() {
    theWorld.m_taskList.Add(MakeSpawnRecord(0, -255, kTaskBrightnessFade, static_cast<u32>(-8)));
    theWorld.m_input.SetLocked(true);
}

bool ShowRecordSnapshot(i32 row, u32 pictureId) {
    const CRecordTable& table =
        theWorld.m_showNetRecords != 0 ? theWorld.m_netRecords : theWorld.m_records;
    return ShowRecordSnapshot(table, row, pictureId);
}

bool ShowRecordSnapshot(const CRecordTable& table, i32 row, u32 pictureId) {
    CGameWorld& w = theWorld;
    w.m_effectList.Clear();
    ScoreRecord record;
    table.GetRecord(row, record);
    bool loaded = true;
    if (record.snapshot != nullptr && record.snapshotSize != 0)
        loaded =
            CScreenSnapshot::Restore(record.snapshot.get(), record.snapshotSize, kEffectStillPiece);
    // This runs even when the restore failed. The colour key is set once the slot has loaded.
    if (!w.m_screen.LoadSlot(13, pictureId) || !w.m_screen.SetColorKey(13, 0)) {
        w.m_requests.Set(kReqPictureFailed);
        loaded = false;
    }
    return loaded;
}
