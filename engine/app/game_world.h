#pragma once
// The one global object: every device, record table, list and game-state
// word of the game is a member, constructed in this order and destroyed in
// the reverse order. It has no operations of its own; every part reaches the
// members it needs by name.
#include "engine/base/bit_flags.h"
#include "engine/base/types.h"
#include "engine/platform/frame_timer.h"
#include "engine/platform/input_device.h"
#include "engine/platform/music_player.h"
#include "engine/platform/screen.h"
#include "engine/platform/sound_player.h"
#include "enemies/enemy_list.h"
#include "enemies/enemy_shot_list.h"
#include "flow/overlays/overlay_list.h"
#include "flow/records/record_table.h"
#include "flow/replay/replay_recorder.h"
#include "flow/script/script_player.h"
#include "flow/tasks/task_list.h"
#include "player/life_counter.h"
#include "player/player_list.h"
#include "player/player_shot_list.h"
#include "player/score_keeper.h"
#include "world/bands/color_bands.h"
#include "world/effects/effect_list.h"
#include "world/emitters/emitter_bank.h"
#include "world/snapshots/movie_player.h"

class CGameWorld {
public:
    CGameWorld();
    ~CGameWorld();
    CGameWorld(const CGameWorld&) = delete;
    CGameWorld& operator=(const CGameWorld&) = delete;

    CScreen m_screen;
    CInputDevice m_input;
    CSoundPlayer m_sound;
    CMusicPlayer m_music;
    CFrameTimer m_timer;
    PadState m_pad{};
    CBitFlags m_options;
    CBitFlags m_settings;
    CBitFlags m_requests;
    u32 m_selection = 0;
    CRecordTable m_records;
    CRecordTable m_netRecords;
    CPlayerList m_playerList;
    CEnemyList m_enemyList;
    CPlayerShotList m_playerShotList;
    CEnemyShotList m_enemyShotList;
    CEffectList m_effectList;
    COverlayList m_overlayList;
    CTaskList m_taskList;
    CEmitterBank m_emitters;
    CColorBands m_bands;
    CScoreKeeper m_score;
    CLifeCounter m_lives;
    CReplayRecorder m_replay;
    CMoviePlayer m_movie;
    CScriptPlayer m_script;

    i32 m_playerX = 0;
    i32 m_playerY = 0;
    u8 m_releaseLasers = 0;
    u32 m_liveLasers = 0;
    u32 m_lasersFired = 0;
    u32 m_lasersPending = 0;
    u32 m_laserHits = 0;
    u32 m_frameCount = 0;
    u32 m_tickCount = 0;
    i16 m_level = 0;
    u8 m_shotsSuppressed = 0;
    u8 m_podsRecall = 0;
    u8 m_continuePrompt = 0;
    u8 m_replaying = 0;
    CBitFlags m_progress;
    CBitFlags m_bonusFlags;
    u8 m_sightVisible = 0;
    u8 m_showSpeed = 0;
    u32 m_speedClockMark = 0;
    u32 m_speedSyncMark = 0;
    u32 m_speedRatio = 0;
    u8 m_showNetRecords = 0;
    // A demonstration runs: it writes nothing to the player's files (no
    // record, no "result.txt"). Not game state: outside the digest.
    u8 m_demoRunning = 0;
};

extern CGameWorld theWorld;
