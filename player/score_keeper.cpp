/*
 * Turns game events into points, statistics, a score and gauge display, record entries and a text
 * account of the play. Reset must come first and SetStage after it, because without a stage's kind
 * table enemy events end at LookupEntry and count for nothing. Appearances and kills feed parallel
 * stage and play sums, from which the rates, bonuses and record fields are later worked out. A
 * kill also moves the gauge, and only there are the record to beat and the next extend checked.
 * Changes to the score set m_digitsDirty, which Draw uses to rebuild the digits. WriteResults
 * folds a stage's statistics into the play's and then clears them, so each stage is counted once.
 */
#include "player/score_keeper.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "enemies/enemy_family21_2b.h"
#include "enemies/shot_family32.h"
#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/data/resource_rom.h"
#include "flow/records/player_files.h"
#include "flow/records/record_table.h"
#include "world/effects/effect_family41.h"
#include "world/snapshots/screen_snapshot.h"

namespace {

// An enemy counted as appeared only when it is destroyed, whatever its entry.
constexpr TypeId kLateCountedEnemy = 0x28000015;

constexpr u16 kDefaultSnapshotResource = 78;
// Stored units, as for every score here: 400000 is shown as 4000000.
constexpr u32 kPracticeTarget = 400000;
constexpr u32 kFirstExtend = 1000000;
// GetLives returning this value means no extra life item is offered and no bonus is paid for lives
// left.
constexpr i32 kEndlessLives = -1;

// The display: picture slot 0 holds a digit row at y 336, a unit row at y 384
// (cell 0 the trailing zero, 1-3 ten, hundred, thousand, 4-6 the groups of
// 10^4, 10^8 and 10^12), the gauge cells at y 480 and the full gauge's slide
// row at y 456.
constexpr i32 kDigitRow = 336;
constexpr i32 kUnitRow = 384;
constexpr i32 kGaugeRow = 480;
constexpr i32 kSlideRow = 456;
constexpr i32 kCell = 24;

constexpr char kResultFile[] = "result.txt";
// A "result.txt" longer than this is not read back for appending.
constexpr u64 kResultLimit = u64{16} << 20;

// The right and bottom edges lie 23 past the left and top, one less than the cell pitch: CellAt(2,
// 336) gives {48, 336, 71, 359}.
RECT CellAt(i32 column, i32 top) {
    return RECT{kCell * column, top, kCell * column + 23, top + 23};
}

// Adds steps to the gauge, holding it at the top of its range.
void RaiseGauge(i16& gauge, i32 steps) {
    // The sum is formed in 32 bits and capped before narrowing. Without the cap, 32767 + 1 would
    // turn into a negative i16 and a full gauge would read as empty.
    gauge = static_cast<i16>(std::min<i32>(gauge + steps, 32767));
}

bool InPractice() { return theWorld.m_options.Test(kOptPractice); }

// The player's "result.txt" followed by text; false when an existing file
// cannot be read whole.
bool AppendToResults(std::string& text) {
    std::vector<u8> old;
    std::string found;
    // The old bytes go in front of the new section because the caller rewrites the file as a
    // whole. When this returns false, text is unchanged and the caller must not write, or the
    // existing account would be lost.
    if (!player_files::ReadPlayerFile({kResultFile}, kResultLimit, old, &found)) {
        return found.empty();  // no file yet: the section alone
    }
    text.insert(0, reinterpret_cast<const char*>(old.data()), old.size());
    return true;
}

}  // namespace

u32 RatePerMille(u32 part, u32 whole) {
    if (whole == 0) return 0;
    // Keeps part * 1000 within 32 bits: 0x200000 * 1000 is 2097152000. Halving both sides keeps
    // the ratio nearly the same: 3000000 of 4000000 becomes 1500000 of 2000000, which gives 750.
    while (part > 0x200000u) {
        part >>= 1;
        whole >>= 1;
    }
    // The halving can bring a small whole down to 0, so it is tested again before the division.
    if (whole == 0) return 0;
    return part * 1000u / whole;
}

bool CScoreKeeper::Reset(i8 kunLevel, u32 shouBonus) {
    TraceCall("score.Reset");
    m_snapshot.clear();
    m_snapshot.shrink_to_fit();

    m_score = 0;
    m_totalDestroyed = m_totalLaser = m_totalAppeared = 0;
    m_stageScore = m_stageDestroyed = m_stageLaser = m_stageAppeared = 0;
    m_kunLevel = kunLevel;
    m_stage = 0;
    // A play starts with the capture gauge already full.
    m_gauge = kGaugeFull;
    m_laserKills50 = 0;
    m_levelUpPending = 0;
    m_shouBonus = shouBonus;
    m_nextExtend = kFirstExtend;
    m_resultStarted = 0;
    m_total = PlayStats{};
    m_stageStats = PlayStats{};

    // The list is emptied before sprites are added again, and every sprite pointer below is then
    // replaced. Add may return null, so each user of these pointers checks first.
    m_sprites.Reset();
    for (int k = 0; k < kDigitSprites; ++k) {
        Sprite* s = m_sprites.Add();
        m_digits[k] = s;
        if (s == nullptr) continue;
        s->slot = 0;
        // Sprite 0 is the rightmost and higher indices go left by one cell, matching
        // BuildScoreDigits, which works from the lowest digit up.
        s->destX = 604 - kCell * k;
        s->destY = 12;
        s->visible = 0;
    }
    // The trailing zero gets its picture only here; BuildScoreDigits just makes it visible and
    // starts filling at sprite 1.
    if (m_digits[0] != nullptr) m_digits[0]->src = CellAt(0, kUnitRow);
    m_gaugeFrame = m_sprites.Add();
    if (m_gaugeFrame != nullptr) {
        m_gaugeFrame->src = RECT{144, 384, 191, 407};
        m_gaugeFrame->destX = 12;
        m_gaugeFrame->destY = 48;
        m_gaugeFrame->visible = 1;
    }
    m_gaugeSprite = m_sprites.Add();
    if (m_gaugeSprite != nullptr) {
        m_gaugeSprite->src = RECT{0, 432, 23, 455};
        m_gaugeSprite->destX = 72;
        m_gaugeSprite->destY = 48;
        m_gaugeSprite->visible = 1;
    }
    m_gaugeSlide = 0;
    m_digitsDirty = 1;

    if (InPractice()) {
        m_targetRow = 0;
        m_targetScore = kPracticeTarget;
    } else {
        // Outside practice the target starts at row 7 and moves towards row 0 as records are
        // beaten. IsRecordScore compares with the same row 7.
        m_targetRow = 7;
        ScoreRecord row;
        theWorld.m_records.GetRecord(m_targetRow, row);
        m_targetScore = row.score;
    }

    // The default picture of a record; without the entry there is none.
    const u8* picture = CResourceRom::GetData(kDefaultSnapshotResource);
    const u32 size = CResourceRom::GetSize(kDefaultSnapshotResource);
    // This picture stays in m_snapshot until the first record is beaten, so SubmitRecord can still
    // attach one to a game that beat none.
    if (picture != nullptr && size > 0) m_snapshot.assign(picture, picture + size);

    // With an empty table, enemies earn nothing until SetStage is called.
    m_kindTable = {};
    return true;
}

void CScoreKeeper::SetStage(i16 stage) {
    TraceCall("score.SetStage");
    // Only the stage sums restart; the play totals run on. m_stageStats is cleared by WriteResults
    // instead, so a stage's section has to be written before the next stage begins.
    m_stageScore = m_stageDestroyed = m_stageLaser = m_stageAppeared = 0;
    m_stage = stage;
    m_kindTable = StageKindScores(stage);
}

bool CScoreKeeper::LookupEntry(TypeId enemy, KindScore& entry) const {
    if (m_kindTable.empty()) return false;
    // Types with top byte 0x21 are looked up in a table of their own that does not depend on the
    // stage, yet they too are refused while the stage table is empty. The low byte of the type
    // picks the entry.
    const KindScoreTable table = TypeIdTopByte(enemy) == 0x21 ? CarrierKindScores() : m_kindTable;
    entry = KindScoreAt(table, enemy & 0xFFu);
    return true;
}

void CScoreKeeper::AddToSums(KindScore entry, bool appeared, bool destroyed, bool laser) {
    const DecodedKindScore d = DecodeKindScore(entry);
    // The two flags work independently, so an entry may count for the stage rates, the play rates,
    // both or neither. They do not affect the points a kill pays.
    const bool stage = (d.flags & kKindNotInStageSums) == 0;
    const bool play = (d.flags & kKindNotInPlaySums) == 0;
    if (appeared) {
        if (stage) m_stageAppeared += d.base;
        if (play) m_totalAppeared += d.base;
    }
    if (destroyed) {
        if (stage) m_stageDestroyed += d.base;
        if (play) m_totalDestroyed += d.base;
    }
    if (laser) {
        if (stage) m_stageLaser += d.base;
        if (play) m_totalLaser += d.base;
    }
}

void CScoreKeeper::OnEnemyAppear(TypeId enemy) {
    TraceCall("score.OnEnemyAppear");
    m_lastAppeared = enemy;
    ++m_appearances;
    KindScore entry = 0;
    if (!LookupEntry(enemy, entry)) return;
    if (enemy == kLateCountedEnemy) return;
    // OnEnemyDestroyed adds these entries to the appeared sums, so one that is never destroyed
    // does not lower the shoot rate.
    if ((DecodeKindScore(entry).flags & kKindAppearsWhenDestroyed) != 0) return;
    AddToSums(entry, true, false, false);
}

// The rate is (hits, at most 100, plus KUN level, at most 10) times the entry's multiplier. With
// 30 hits, level 4, multiplier 2 and base 50 it is 68, and 3400 is returned. A multiplier of 0
// leaves the rate at 1, so just the base is paid.
u32 CScoreKeeper::ComputeRate(KindScore entry, u16 hits) {
    const DecodedKindScore d = DecodeKindScore(entry);
    const i16 h = static_cast<i16>(hits);
    // The maximum keeps the hits as handed in, before the cap of 100 used for the rate. Burst and
    // capture kills reach this too, with their fixed 8 and 2 hits.
    if (h > static_cast<i16>(m_stageStats.maxLaserHit)) m_stageStats.maxLaserHit = hits;
    i32 rate = 1;
    if (d.multiplier != 0) {
        rate = (std::min<i32>(h, 100) + std::min<i32>(m_kunLevel, 10)) * d.multiplier;
    }
    if (static_cast<i16>(rate) > static_cast<i16>(m_stageStats.maxRate)) {
        m_stageStats.maxRate = static_cast<u16>(rate);
    }
    return static_cast<u32>(rate) * d.base;
}

void CScoreKeeper::OnEnemyDestroyed(TypeId enemy, TypeId killer, i32 x, i32 y) {
    if (theCallTrace != nullptr) {
        char note[64];
        std::snprintf(note, sizeof note, "score.OnEnemyDestroyed %08x %08x", enemy, killer);
        TraceCall(note);
    }
    KindScore entry = 0;
    // An enemy without a table is not even counted as a kill, and the record and extend checks are
    // skipped as well.
    if (!LookupEntry(enemy, entry)) return;
    CGameWorld& w = theWorld;
    const DecodedKindScore d = DecodeKindScore(entry);

    ++m_stageStats.kills;
    AddToSums(entry, false, true, false);
    // Booked together with the destruction, so for such entries the appeared and destroyed sums
    // grow by the same base.
    if ((d.flags & kKindAppearsWhenDestroyed) != 0) AddToSums(entry, true, false, false);

    u32 points = d.base;
    // Bits 8-11 of the killer decide the payment. A kind not listed pays the plain base and leaves
    // the gauge alone.
    switch (killer & 0xF00u) {
        case kScoreNormal:
            RaiseGauge(m_gauge, 1);
            break;
        case kScoreDouble:
            points = 2 * d.base;
            RaiseGauge(m_gauge, 1);
            break;
        case kScoreBurst:
            AddToSums(entry, false, false, true);
            points = ComputeRate(entry, 8);
            SpawnScorePopup(points, x, y);
            break;
        case kScoreCapture:
            ++m_stageStats.captures;
            // A capture uses up the whole gauge and is paid at 2 hits, against 8 for a burst.
            m_gauge = 0;
            AddToSums(entry, false, false, true);
            points = ComputeRate(entry, 2);
            break;
        case kScoreLaser:
            ++m_stageStats.laserKills;
            RaiseGauge(m_gauge, 1);
            AddToSums(entry, false, false, true);
            points = ComputeRate(entry, static_cast<u16>(w.m_laserHits));
            SpawnScorePopup(points, x, y);
            // Every fiftieth laser kill drops a KUN medal. The count survives between volleys and
            // stages; a miss or Reset clears it.
            if (++m_laserKills50 >= 50) {
                w.m_enemyShotList.Add(MakeSpawnRecord(x, y, kItemKunMedal));
                m_laserKills50 = 0;
            }
            // OnLaserHit sets this flag and one laser kill consumes it, so a volley must reach
            // another multiple of 8 hits to earn the next level and medal.
            if (m_levelUpPending) {
                w.m_level = static_cast<i16>(w.m_level + 1);
                w.m_enemyShotList.Add(MakeSpawnRecord(x, y, kItemShouMedal));
                m_levelUpPending = 0;
            }
            break;
        default:
            break;
    }
    m_score += points;
    m_stageScore += points;

    // The score must exceed the target; equalling it is not enough. One row is passed per kill, so
    // a jump over several records is caught up on the following kills, each taking a new snapshot.
    if (m_score > m_targetScore) {
        m_snapshot = CScreenSnapshot::Take();
        if (m_targetRow > 0) {
            --m_targetRow;
            ScoreRecord row;
            w.m_records.GetRecord(m_targetRow, row);
            m_targetScore = row.score;
        } else {
            // No 32-bit score can exceed this value, so no more snapshots are taken after the top
            // row.
            m_targetScore = 0xFFFFFFFFu;
        }
    }

    // One threshold is handled per kill. Points from medals and bonuses do not trigger an extend
    // themselves; the next counted kill notices them.
    if (m_nextExtend != 0 && m_score > m_nextExtend) {
        w.m_level = static_cast<i16>(w.m_level + 8);
        const i32 lives = w.m_lives.GetLives();
        // With endless lives, or ten or more, the carrier brings a medal in place of a life.
        const u32 item = lives != kEndlessLives && lives < 10 ? kItemExtraLife : kItemShouMedalFull;
        w.m_enemyList.Add(MakeSpawnRecord(664, 120, kEnemyItemCarrier, item));
        // The gap widens with the score: 1000000 up to 10000000, then 2000000 up to 30000000,
        // 3000000 up to 60000000 and 4000000 up to 100000000. Passing 100000000 sets 0, which ends
        // the extends.
        if (m_nextExtend < 10000000u) {
            m_nextExtend += 1000000u;
        } else if (m_nextExtend < 30000000u) {
            m_nextExtend += 2000000u;
        } else if (m_nextExtend < 60000000u) {
            m_nextExtend += 3000000u;
        } else if (m_nextExtend < 100000000u) {
            m_nextExtend += 4000000u;
        } else {
            m_nextExtend = 0;
        }
    }
    m_digitsDirty = 1;
}

void CScoreKeeper::OnLaserHit(u16 hits) {
    TraceCall("score.OnLaserHit");
    m_lastLaserHits = hits;
    ++m_laserHitCalls;
    // The end of a volley drops an unclaimed level-up; it has to be claimed by a laser kill while
    // the volley lasts.
    if (hits == 0) {
        m_levelUpPending = 0;
        return;
    }
    RaiseGauge(m_gauge, 1);
    // Zero is a multiple of 8 as well, so the return above is needed to keep an ended volley from
    // setting the flag.
    if (hits % 8 == 0) m_levelUpPending = 1;
}

void CScoreKeeper::OnMiss() {
    TraceCall("score.OnMiss");
    LoseShouBonus();
    m_gauge = kGaugeFull;
    // Subtracting at most the level itself keeps it from going below 0: 5 becomes 3, and 1 becomes
    // 0.
    m_kunLevel = static_cast<i16>(m_kunLevel - std::min<i16>(m_kunLevel, 2));
    m_laserKills50 = 0;
    m_levelUpPending = 0;
}

void CScoreKeeper::OnContinue() {
    // Both values are saved because Reset clears them. Restoring the stage through SetStage also
    // brings back its kind table, which Reset empties.
    const i16 stage = m_stage;
    const u8 started = m_resultStarted;
    Reset(0, 0);
    SetStage(stage);
    // Later sections go on from what this play has written.
    m_resultStarted = started;
}

void CScoreKeeper::AddShou(i32 x, i32 y) {
    TraceCall("score.AddShou");
    // Raised before the points are worked out, so the first medal after a bonus of 0 pays 1000,
    // the next 2000, and so on.
    ++m_shouBonus;
    ++m_stageStats.shou;
    RaiseGauge(m_gauge, 8);
    const u32 points = m_shouBonus * 1000u;
    m_score += points;
    m_stageScore += points;
    SpawnScorePopup(points, x, y);
    m_digitsDirty = 1;
}

void CScoreKeeper::AddKun(i32 x, i32 y) {
    TraceCall("score.AddKun");
    ++m_stageStats.kun;
    // Levels 11 and 12 do not raise the laser rate, which counts at most 10, but they cushion a
    // miss: 12 drops to 10 and the rate is kept.
    if (m_kunLevel < 12) {
        RaiseGauge(m_gauge, 8);
        ++m_kunLevel;
    } else {
        // At the top level the medal counts as a SHOU too, raising that bonus and its statistic.
        // The gauge gains 16 in all, 8 of them inside AddShou.
        AddShou(x, y);
        RaiseGauge(m_gauge, 8);
    }
}

void CScoreKeeper::AddShouFullGauge(i32 x, i32 y) {
    TraceCall("score.AddShouFullGauge");
    m_gauge = kGaugeFull;
    // AddShou adds its own 8 steps, so the gauge ends at 168 whatever it held before.
    AddShou(x, y);
}

// The test comes first because the bonus is unsigned and 3 - 5 would wrap to a huge value.
void CScoreKeeper::LoseShouBonus() { m_shouBonus = m_shouBonus <= 5 ? 0 : m_shouBonus - 5; }

void CScoreKeeper::AddScore(u32 points) {
    m_score += points;
    m_stageScore += points;
    m_digitsDirty = 1;
}

u16 CScoreKeeper::GetStageShootRate() const {
    return static_cast<u16>(RatePerMille(m_stageDestroyed, m_stageAppeared) & 0xFFFFu);
}

u16 CScoreKeeper::GetStageLaserRate() const {
    // The laser rate is measured against the value destroyed, not the value that appeared.
    return static_cast<u16>(RatePerMille(m_stageLaser, m_stageDestroyed) & 0xFFFFu);
}

void CScoreKeeper::FinishStage() {
    // A perfect rate of 1000 pays 200000. The rates come from the enemy value sums, so adding the
    // first bonus does not change the second, and both are in the score before the section is
    // written.
    AddScore(GetStageShootRate() * 200u);
    AddScore(GetStageLaserRate() * 200u);
    WriteResults(false);
}

void CScoreKeeper::AddClearBonus() {
    // Pays twice as much per step as the stage bonuses, from the sums of the whole play.
    // m_stageScore is left alone, so a stage section written later does not show this bonus.
    m_score += (RatePerMille(m_totalDestroyed, m_totalAppeared) & 0xFFFFu) * 400u;
    m_score += (RatePerMille(m_totalLaser, m_totalDestroyed) & 0xFFFFu) * 400u;
    const i32 lives = theWorld.m_lives.GetLives();
    if (lives != kEndlessLives) m_score += static_cast<u32>(lives) * 200000u;
    m_digitsDirty = 1;
}

u16 CScoreKeeper::GetCaptureKinds(TypeId enemy) const {
    KindScore entry = 0;
    if (!LookupEntry(enemy, entry)) return 0;
    return DecodeKindScore(entry).captureKinds;
}

bool CScoreKeeper::IsRecordScore() const {
    i32 row = 7;
    if (InPractice()) {
        // Each practice stage has its own row, so stage 1 compares with row 0.
        row = m_stage - 1;
        // A row the table cannot take asks for no name, in a playback too.
        if (row < 0 || row >= CRecordTable::kPracticeRows) return false;
    }
    // A playback outside the refused rows answers true without comparing scores.
    if (theWorld.m_replaying) return true;
    ScoreRecord record;
    theWorld.m_records.GetRecord(row, record);
    return m_score > record.score;
}

void CScoreKeeper::SubmitRecord(const u8 name[10]) {
    CGameWorld& w = theWorld;
    // Neither a replay nor the demonstration is the player's own game.
    if (w.m_replaying != 0 || w.m_demoRunning != 0) return;
    ScoreRecord r;
    r.score = m_score;
    r.shotRate = static_cast<u16>(RatePerMille(m_totalDestroyed, m_totalAppeared));
    r.laserRate = static_cast<u16>(RatePerMille(m_totalLaser, m_totalDestroyed));
    r.misses = static_cast<u16>(w.m_lives.GetMisses());
    r.level = w.m_level;
    r.bonusCount = static_cast<u16>(m_shouBonus);
    r.bonusLevel = static_cast<i8>(m_kunLevel);
    r.character = static_cast<u8>(w.m_options.GetField(kOptCharacter));
    r.stage = static_cast<u8>(m_stage);
    r.captureShield = w.m_options.Test(kOptCaptureShield) ? 1 : 0;
    // Exactly ten bytes are copied with no search for a terminator, so the caller must supply all
    // ten.
    std::copy(name, name + 10, r.name);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // If the conversion fails, the record's time fields keep their initial values and the record
    // is still entered.
    if (localtime_r(&now, &local) != nullptr) {
        const int fields[9] = {local.tm_sec,  local.tm_min,  local.tm_hour,
                               local.tm_mday, local.tm_mon,  local.tm_year,
                               local.tm_wday, local.tm_yday, local.tm_isdst};
        std::copy(fields, fields + 9, r.time);
    }
    r.frames = w.m_frameCount;
    r.ticks = w.m_tickCount;
    r.milliseconds = w.m_timer.GetClock();
    if (!m_snapshot.empty()) {
        // The table takes its own copy; the block stays the keeper's.
        r.snapshot = SnapshotBlob(m_snapshot.data(), [](const u8*) {});
        r.snapshotSize = static_cast<u32>(m_snapshot.size());
    }
    w.m_records.Insert(r, m_stage - 1);
}

void CScoreKeeper::Draw() {
    TraceCall("score.Draw");
    if (m_digitsDirty) {
        BuildScoreDigits();
        m_digitsDirty = 0;
    }
    // Runs on every Draw, unlike the digits, because the full gauge moves one cell per call.
    UpdateGaugeSprite();
    m_sprites.Draw();
}

// Writes the score from right to left as digits with unit glyphs. A stored 1234, shown as 12340,
// reads from the left: 1, ten-thousand, 2, thousand, 3, hundred, 4, ten, 0.
void CScoreKeeper::BuildScoreDigits() {
    if (m_digits[0] == nullptr) return;
    m_digits[0]->visible = 1;
    int used = 1;
    auto place = [&](const RECT& src) {
        // A glyph with no sprite left is dropped; since filling goes leftwards, that would be the
        // leftmost.
        if (used >= kDigitSprites || m_digits[used] == nullptr) return;
        m_digits[used]->src = src;
        m_digits[used]->visible = 1;
        ++used;
    };
    u32 value = m_score;
    if (value == 0) place(CellAt(0, kDigitRow));
    // p: the place of the digit within its group of four, counted from the
    // tens; groups: the groups of 10^4 passed.
    i32 p = 1;
    i32 groups = 0;
    for (; value != 0; value /= 10, ++p) {
        const i32 d = static_cast<i32>(value % 10);
        // Zeros inside the number get no glyph, but the loop still advances p, so later digits
        // keep their proper place.
        if (d == 0) continue;
        // The group glyph waits for the first digit of the group that is not 0. When a whole group
        // was zeros, p has grown past 7 and p >> 2 skips it: a stored 10000000 arrives with p = 8,
        // giving groups = 2 and the 10^8 glyph.
        if (p > 3) {
            groups += p >> 2;
            p -= 4 * (p >> 2);
            place(CellAt(3 + groups, kUnitRow));
        }
        if (p == 0) {
            place(CellAt(d, kDigitRow));
        } else {
            place(CellAt(p, kUnitRow));
            // A 1 before ten, hundred or thousand is left out, while in the ones place of a group
            // it is drawn.
            if (d != 1) place(CellAt(d, kDigitRow));
        }
    }
    // Hides what a longer earlier score left visible.
    for (int k = used; k < kDigitSprites; ++k) {
        if (m_digits[k] != nullptr) m_digits[k]->visible = 0;
    }
}

void CScoreKeeper::UpdateGaugeSprite() {
    Sprite* s = m_gaugeSprite;
    if (s == nullptr) return;
    if (m_gauge < kGaugeFull) {
        // Each cell covers 16 steps, so 0-159 gives cells 0 to 9; a gauge of 95 shows cell 5.
        s->src = CellAt(std::max<i32>(m_gauge, 0) >> 4, kGaugeRow);
        return;
    }
    // The source row itself tells whether the slide has begun. The first full frame starts at
    // column 3, and later ones swing between left edges 0 and 120, turning at each end.
    if (s->src.top != kSlideRow) {
        s->src = CellAt(3, kSlideRow);
        return;
    }
    i32 left = s->src.left;
    if (m_gaugeSlide == 0) {
        left -= kCell;
        if (left <= 0) m_gaugeSlide = 1;
    } else {
        left += kCell;
        if (left >= 120) m_gaugeSlide = 0;
    }
    s->src = RECT{left, kSlideRow, left + 23, kSlideRow + 23};
}

// Shows only the leading digit and its magnitude, ten times the stored points. 3400 has 4 digits,
// so g = 1 and u = 0, giving parameters 2 and 13; 250 gives 1 and 12. A leading 1 is dropped when
// a ten, hundred or thousand glyph follows, so 100 gives just 12.
void CScoreKeeper::SpawnScorePopup(u32 points, i32 x, i32 y) {
    if (points == 0) return;
    i32 n = 0;
    u32 leading = points;
    for (u32 v = points; v != 0; v /= 10) {
        ++n;
        leading = v;
    }
    const i32 g = n > 3 ? n >> 2 : 0;
    const i32 u = n - 4 * g;
    i32 params[3];
    i32 count = 0;
    if (!(leading == 1 && u != 0)) params[count++] = static_cast<i32>(leading) - 1;
    if (u != 0) params[count++] = u + 9;
    if (g != 0) params[count++] = g + 12;
    // Centres the row on x: two glyphs stand at x - 12 and x + 12, and a single one at x.
    i32 at = x - 12 * (count - 1);
    for (i32 k = 0; k < count; ++k, at += kCell) {
        theWorld.m_effectList.Add(
            MakeSpawnRecord(at, y, kEffectScoreGlyph, static_cast<u32>(params[k])));
    }
}

std::string CScoreKeeper::FormatSection(bool isTotal) const {
    const CGameWorld& w = theWorld;
    const PlayStats& s = isTotal ? m_total : m_stageStats;
    const u32 score = isTotal ? m_score : m_stageScore;
    const u32 shootRate =
        isTotal ? RatePerMille(m_totalDestroyed, m_totalAppeared) & 0xFFFFu : GetStageShootRate();
    const u32 laserRate =
        isTotal ? RatePerMille(m_totalLaser, m_totalDestroyed) & 0xFFFFu : GetStageLaserRate();
    std::string text;
    char line[96];
    auto add = [&](int n) {
        // The length snprintf returns may exceed the buffer, so it is cut to what was really
        // stored. A failed format still yields an empty line.
        if (n > 0)
            text.append(line, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof line - 1));
        text += "\r\n";
    };
    if (isTotal) {
        add(std::snprintf(line, sizeof line, "---Total---"));
    } else {
        add(std::snprintf(line, sizeof line, "---Stage%d---", m_stage));
    }
    add(std::snprintf(line, sizeof line, "BrokenEnemy              %4u", s.kills));
    add(std::snprintf(line, sizeof line, "BrokenEnemy(Laser)       %4u", s.laserKills));
    add(std::snprintf(line, sizeof line, "Capture                   %3d", s.captures));
    add(std::snprintf(line, sizeof line, "MaxLaserHit               %3d", s.maxLaserHit));
    add(std::snprintf(line, sizeof line, "MaxRate                  x%3d", s.maxRate));
    add(std::snprintf(line, sizeof line, "SHOU                      %3d", s.shou));
    add(std::snprintf(line, sizeof line, "KUN                       %3d", s.kun));
    add(std::snprintf(line, sizeof line, "SHOUBonus             %3u0000", m_shouBonus));
    add(std::snprintf(line, sizeof line, "Score              %9u0", score));
    // Per mille becomes whole percent, rounded down: 987 prints as 98%.
    add(std::snprintf(line, sizeof line, "ShootRate                %4u%%", shootRate / 10));
    add(std::snprintf(line, sizeof line, "ShootRate(Laser)         %4u%%", laserRate / 10));
    add(std::snprintf(line, sizeof line, "Level                    %4d", w.m_level));
    return text;
}

void CScoreKeeper::WriteResults(bool isTotal) {
    PlayStats& t = m_total;
    const PlayStats& s = m_stageStats;
    // Folding comes before formatting so that a total section includes the statistics of the stage
    // just played. Counts are added, while the two maxima keep the larger value.
    t.kills += s.kills;
    t.laserKills += s.laserKills;
    t.captures = static_cast<u16>(t.captures + s.captures);
    t.shou = static_cast<u16>(t.shou + s.shou);
    t.kun = static_cast<u16>(t.kun + s.kun);
    if (static_cast<i16>(s.maxLaserHit) > static_cast<i16>(t.maxLaserHit))
        t.maxLaserHit = s.maxLaserHit;
    if (static_cast<i16>(s.maxRate) > static_cast<i16>(t.maxRate)) t.maxRate = s.maxRate;

    std::string text = FormatSection(isTotal);
    theWorld.m_lives.WriteResultLines(isTotal, m_stage, text);
    // A replay or the demonstration is not the player's play: its account is
    // not kept.
    if (theWorld.m_replaying == 0 && theWorld.m_demoRunning == 0) {
        bool ok = true;
        // The first section written in a play replaces the file left by an earlier one; later
        // sections are added to it. The flag is set only after a successful write, so a failed
        // first attempt starts the file afresh next time.
        if (m_resultStarted) ok = AppendToResults(text);
        const player_files::Piece piece{reinterpret_cast<const u8*>(text.data()), text.size()};
        if (ok && player_files::ReplaceFile(kResultFile, {piece})) m_resultStarted = 1;
    }
    // Cleared even when nothing was written, so a second call, as in WriteFinalResults, cannot add
    // the same stage twice.
    m_stageStats = PlayStats{};
}

void CScoreKeeper::WriteFinalResults(bool totalOnly) {
    // The stage section goes first. With totalOnly, statistics not yet folded in still reach the
    // total through the call below.
    if (!totalOnly) WriteResults(false);
    WriteResults(true);
}
