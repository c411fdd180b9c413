#pragma once
// The score keeper: the score and everything that feeds it. How much of each
// stage's enemy value appeared, was destroyed and was destroyed by lasers;
// the capture gauge; the KUN and SHOU medals; the laser rates; extends; the
// record to beat with its screen snapshot; the score and gauge display; the
// stage and clear bonuses; the record submission; and "result.txt".
//
// The stored score is a tenth of the shown one: the display ends in a fixed
// zero glyph and "result.txt" prints the score with a trailing 0. Every value
// handed in (the kind tables, AddScore) is in stored units. Sums and the
// score are unsigned 32-bit words that wrap.
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "engine/platform/sprite_list.h"
#include "player/kind_score_tables.h"
#include "world/objects/call_trace.h"
#include "world/objects/type_id.h"

// Score kinds: bits 8-11 of the killer's TypeId.
inline constexpr u32 kScoreNormal = 0x100;
inline constexpr u32 kScoreDouble = 0x200;
inline constexpr u32 kScoreBurst = 0x300;
inline constexpr u32 kScoreCapture = 0x400;
inline constexpr u32 kScoreLaser = 0x500;

// The gauge value at which the capture beam may be fired.
inline constexpr i16 kGaugeFull = 160;

// Kill statistics of the play or of one stage.
struct PlayStats {
    u32 kills = 0;       // "BrokenEnemy"
    u32 laserKills = 0;  // "BrokenEnemy(Laser)"
    u16 captures = 0;
    u16 maxLaserHit = 0;
    u16 maxRate = 0;
    u16 shou = 0;
    u16 kun = 0;
};

// part x 1000 / whole, with both halved while part is above 0x200000; 0 when
// whole is (or becomes) 0.
u32 RatePerMille(u32 part, u32 whole);

class CScoreKeeper {
  public:
    static constexpr int kDigitSprites = 20;

    CScoreKeeper() = default;
    virtual ~CScoreKeeper() = default;
    CScoreKeeper(const CScoreKeeper&) = delete;
    CScoreKeeper& operator=(const CScoreKeeper&) = delete;

    // A new play (or a continue): counts, display, record to beat, snapshot.
    bool Reset(i8 kunLevel, u32 shouBonus);
    // Starts counting a stage under its kind table (none for index 0).
    void SetStage(i16 stage);

    void OnEnemyAppear(TypeId enemy);
    // An enemy destroyed by killer at (x, y).
    void OnEnemyDestroyed(TypeId enemy, TypeId killer, i32 x, i32 y);
    // The laser hits of the current volley (0: the volley is over).
    void OnLaserHit(u16 hits);
    void OnMiss();
    void OnContinue();

    void AddKun(i32 x, i32 y);
    void AddShou(i32 x, i32 y);
    void AddShouFullGauge(i32 x, i32 y);
    void LoseShouBonus();

    // Adds points with no record or extend check.
    void AddScore(u32 points);
    // The stage's rate bonuses, then its section of "result.txt".
    void FinishStage();
    // The rates of the play and the lives left, at the end of the normal run.
    void AddClearBonus();
    // The stage section (unless totalOnly), then the total section.
    void WriteFinalResults(bool totalOnly);
    // One section of "result.txt": the stage's or (isTotal) the play's.
    void WriteResults(bool isTotal);
    // Enters the finished game into the record table (nothing in a playback).
    void SubmitRecord(const u8 name[10]);

    u32 GetScore() const { return m_score; }
    bool IsGaugeFull() const { return m_gauge >= kGaugeFull; }
    u16 GetCaptureKinds(TypeId enemy) const;
    bool IsRecordScore() const;
    u16 GetStageShootRate() const;
    u16 GetStageLaserRate() const;

    void Draw();

    // The entry of an enemy under the current table; false without a table.
    bool LookupEntry(TypeId enemy, KindScore& entry) const;
    void AddToSums(KindScore entry, bool appeared, bool destroyed, bool laser);
    // Rate x base of the entry at hits, keeping the stage's maxima.
    u32 ComputeRate(KindScore entry, u16 hits);
    void BuildScoreDigits();
    void UpdateGaugeSprite();
    void SpawnScorePopup(u32 points, i32 x, i32 y);
    // The thirteen lines of one section (each ended by CR LF).
    std::string FormatSection(bool isTotal) const;

    u32 m_score = 0;
    u32 m_totalDestroyed = 0;
    u32 m_totalLaser = 0;
    u32 m_totalAppeared = 0;
    u32 m_stageScore = 0;
    u32 m_stageDestroyed = 0;
    u32 m_stageLaser = 0;
    u32 m_stageAppeared = 0;
    i16 m_stage = 0;
    i16 m_gauge = 0;
    i16 m_laserKills50 = 0;
    u8 m_levelUpPending = 0;
    i16 m_kunLevel = 0;
    u32 m_shouBonus = 0;
    u32 m_nextExtend = 0;
    u8 m_resultStarted = 0;
    PlayStats m_total;
    PlayStats m_stageStats;
    CSpriteList m_sprites;
    Sprite* m_digits[kDigitSprites] = {};
    Sprite* m_gaugeFrame = nullptr;
    Sprite* m_gaugeSprite = nullptr;
    u8 m_gaugeSlide = 0;
    u8 m_digitsDirty = 0;
    i16 m_targetRow = 0;
    u32 m_targetScore = 0;
    // Snapshot blob of the moment the record to beat was last beaten (empty: none).
    std::vector<u8> m_snapshot;
    // The current stage's table (empty: none).
    KindScoreTable m_kindTable;

    // What callers handed in, for the tests of those callers; no game state.
    u32 m_lastAppeared = 0;
    u32 m_appearances = 0;
    u16 m_lastLaserHits = 0;
    u32 m_laserHitCalls = 0;
};
