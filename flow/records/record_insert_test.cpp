// Entering finished games into the table: which rows change, and which game
// each slot's replay file holds afterwards. Every replay file's frames name
// its game: slot s starts out holding game 100 + s, the new game is game 1.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/app/game_world.h"
#include "flow/records/record_table.h"
#include "flow/replay/replay_recorder.h"
#include "tests/support/record_writer.h"
#include "tests/support/replay_writer.h"
#include "tests/support/scratch_folder.h"

namespace {

// Stands for a slot whose replay does not load. The games used here are numbered 1 and from 100
// up, so -1 matches none of them.
constexpr i32 kNoReplay = -1;

// RunCase turns this into a full run: setup edits BaseTable's rows, one game is inserted, and the
// want lists are compared by index. Game slots 0 to 7 are the ranking and 8 to 10 the best rows of
// characters 0 to 2; practice has 12 slots. Insert uses row for practice alone.
struct InsertCase {
    const char* what;
    bool practice;
    std::function<void(CRecordTable&)> setup;  // changes the starting rows
    u32 score;
    u8 character;
    i32 row;
    std::vector<u32> wantScores;     // rows 0.. of the table in use
    std::vector<u8> wantCharacters;  // empty: not checked
    std::vector<i32> wantGames;      // per slot: the game its replay holds
    bool saves = true;               // the table changed and was saved
};

// Ranking 8000, 7000, ... 1000 with characters 0, 1, 2, 0, 1, 2, 0, 1; best
// rows of characters 0, 1, 2 at 8000, 7000, 6000; practice rows 10000.
void BaseTable(CRecordTable& t) {
    // Must come first: it supplies the stages and snapshots that a saved row is checked for on
    // reading. The loops then replace scores and characters alone.
    t.MakeDefaults();
    for (int v = 0; v < 2; ++v) {
        for (int r = 0; r < 8; ++r) {
            t.GameRecord(v, r).score = 8000u - 1000u * static_cast<u32>(r);
            // Characters 0 to 2 all appear in rows 0 to 6, so Insert has no character row to copy
            // into the ranking unless a case's setup changes this.
            t.GameRecord(v, r).character = static_cast<u8>(r % 3);
        }
        for (int c = 0; c < 3; ++c) {
            t.GameRecord(v, 8 + c).score = 8000u - 1000u * static_cast<u32>(c);
            t.GameRecord(v, 8 + c).character = static_cast<u8>(c);
        }
    }
}

ReplayHeader HeaderFor(bool practice, u8 character) {
    ReplayHeader h = fixtures::ReplayFileSpec::DefaultReplayHeader();
    h.practice = practice;
    h.character = static_cast<i8>(character);
    return h;
}

void RunCase(const InsertCase& c) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder(ScratchFolder::kOnlySearchFolder);
    // Has to be in place before BaseTable, because MakeDefaults copies this snapshot into the
    // rows. A row that can get no snapshot makes Save give up.
    fixtures::ScopedResourceEntries rom(
        {{kDefaultSnapshotEntry, fixtures::MakeSnapshotBlob(1, 0, 78)}});
    auto table = std::make_unique<CRecordTable>();
    BaseTable(*table);
    if (c.setup) c.setup(*table);
    table->SetMode(0, c.practice ? 1 : 0);

    // The starting replay files, each under its row's character.
    auto recorder = std::make_unique<CReplayRecorder>();
    const int slots = c.practice ? CRecordTable::kPracticeRows : CRecordTable::kGameRows;
    for (int s = 0; s < slots; ++s) {
        const u8 character =
            c.practice ? table->PracticeRecord(0, s).character : table->GameRecord(0, s).character;
        // A separate recorder writes these files, because theWorld.m_replay is kept for the new
        // game.
        fixtures::RecordGame(*recorder, HeaderFor(c.practice, character), 100 + s);
        ASSERT_TRUE(recorder->Save(s, 0, nullptr));
    }

    // Insert takes the replay from theWorld.m_replay and not from the record, so the new game must
    // be recorded there first, with the record's character and practice flag.
    fixtures::RecordGame(theWorld.m_replay, HeaderFor(c.practice, c.character), 1);
    // Insert writes these two words into the file. They must be values that Load's clamping leaves
    // alone, since they are compared after reading back.
    theWorld.m_options.Assign(0x00301C1C);
    theWorld.m_settings.Assign(0x0A0A0000);
    ScoreRecord record;
    record.score = c.score;
    record.character = c.character;
    // Practice row 4 needs stage 5 to read back; with another stage the whole file would be
    // refused and Load would return defaults.
    record.stage = static_cast<u8>(c.practice ? c.row + 1 : 3);  // as the score keeper submits it
    record.name[0] = 77;
    const std::vector<u8> blob = fixtures::MakeSnapshotBlob(2, 1, 555);
    record.snapshot = CopySnapshotBlob(blob.data(), static_cast<u32>(blob.size()));
    record.snapshotSize = static_cast<u32>(blob.size());
    table->Insert(record, c.row);

    for (std::size_t r = 0; r < c.wantScores.size(); ++r) {
        const ScoreRecord& got = c.practice ? table->PracticeRecord(0, static_cast<i32>(r))
                                            : table->GameRecord(0, static_cast<i32>(r));
        EXPECT_EQ(got.score, c.wantScores[r]) << "row " << r;
        if (!c.wantCharacters.empty()) {
            EXPECT_EQ(got.character, c.wantCharacters[r]) << "row " << r;
        }
        // Rows that were shifted, copied or newly filled must still have a snapshot, because
        // saving needs one per record.
        EXPECT_TRUE(got.snapshot) << "row " << r;
    }
    for (std::size_t s = 0; s < c.wantGames.size(); ++s) {
        const bool loaded = recorder->Load(static_cast<i32>(s), c.practice, false);
        EXPECT_EQ(loaded ? fixtures::GameIdOf(*recorder) : kNoReplay, c.wantGames[s])
            << "slot " << s;
    }
    // The other variant is never touched.
    EXPECT_EQ(table->GameRecord(1, 0).score, 8000u);

    // A change is saved at once with the current words; no change writes nothing.
    if (!c.saves) {
        // Nothing before Insert saves the table, so a state.dat found here would have come from
        // Insert.
        EXPECT_FALSE(folder.Has("state.dat"));
        return;
    }
    auto back = std::make_unique<CRecordTable>();
    RecordFileHeader header;
    // A second table shows what reached the disk. If the file were refused, Load would fill in
    // defaults such as 100000 for game row 0, and the game cases would fail.
    back->Load(header, true);
    EXPECT_EQ(header.options, 0x00301C1Cu);
    EXPECT_EQ(header.settings, 0x0A0A0000u);
    for (std::size_t r = 0; r < c.wantScores.size(); ++r) {
        const i32 row = static_cast<i32>(r);
        EXPECT_EQ(c.practice ? back->PracticeRecord(0, row).score : back->GameRecord(0, row).score,
                  c.wantScores[r]);
    }
}

}  // namespace

TEST(RecordInsert, GameTable) {
    // In the first case three scores are above 5000, so the game takes row 3, old rows 3 to 6 move
    // down one and game 107 drops out. In the third, the ranking shows character 0 alone, so rows
    // 9 and 10 are copied to rows 6 and 7, and games 109 and 110 each end up in two slots.
    const InsertCase cases[] = {
        {"equal score at row 3 goes above the old row 3",
         false,
         nullptr,
         5000,
         0,
         0,
         {8000, 7000, 6000, 5000, 5000, 4000, 3000, 2000, 8000, 7000, 6000},
         {0, 1, 2, 0, 0, 1, 2, 0, 0, 1, 2},
         {100, 101, 102, 1, 103, 104, 105, 106, 108, 109, 110}},
        {"below row 7, beating its character row",
         false,
         [](CRecordTable& t) { t.GameRecord(0, 10).score = 500; },
         900,
         2,
         0,
         {8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000, 8000, 7000, 900},
         {0, 1, 2, 0, 1, 2, 0, 1, 0, 1, 2},
         {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 1}},
        {"rows 0-6 all character 0",
         false,
         [](CRecordTable& t) {
             for (int r = 0; r < 8; ++r) t.GameRecord(0, r).character = 0;
         },
         9000,
         0,
         0,
         {9000, 8000, 7000, 6000, 5000, 4000, 7000, 6000, 9000, 7000, 6000},
         {0, 0, 0, 0, 0, 0, 1, 2, 0, 1, 2},
         {1, 100, 101, 102, 103, 104, 109, 110, 1, 109, 110}},
        {"two missing characters with equal rows: the later one lowest",
         false,
         [](CRecordTable& t) {
             for (int r = 0; r < 8; ++r) t.GameRecord(0, r).character = 0;
             // Character 1's row now ties with character 2's. The new game of 1500 first lands in
             // row 7, which character 2's row then overwrites, so game 1 is in no slot afterwards.
             t.GameRecord(0, 9).score = 6000;
         },
         1500,
         0,
         0,
         {8000, 7000, 6000, 5000, 4000, 3000, 6000, 6000, 8000, 6000, 6000},
         {0, 0, 0, 0, 0, 0, 1, 2, 0, 1, 2},
         {100, 101, 102, 103, 104, 105, 109, 110, 108, 109, 110}},
        {"one missing character comes into row 7",
         false,
         [](CRecordTable& t) {
             // Character 2 is absent, so its row 10 with 6000 is copied to row 7, below a 3000:
             // the ranking need not end in falling order.
             for (int r = 0; r < 8; ++r) t.GameRecord(0, r).character = static_cast<u8>(r % 2);
         },
         4500,
         1,
         0,
         {8000, 7000, 6000, 5000, 4500, 4000, 3000, 6000, 8000, 7000, 6000},
         {0, 1, 0, 1, 1, 0, 1, 2, 0, 1, 2},
         {100, 101, 102, 103, 1, 104, 105, 110, 108, 109, 110}},
        {"the fourth character touches no character row",
         false,
         nullptr,
         9000,
         3,
         0,
         {9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 8000, 7000, 6000},
         {3, 0, 1, 2, 0, 1, 2, 0, 0, 1, 2},
         {1, 100, 101, 102, 103, 104, 105, 106, 108, 109, 110}},
        {"below every row and its character row",
         false,
         nullptr,
         900,
         1,
         0,
         {8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000, 8000, 7000, 6000},
         {},
         {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110},
         false},
    };
    for (const InsertCase& c : cases) RunCase(c);
}

TEST(RecordInsert, PracticeTable) {
    // BaseTable leaves the practice rows at their default of 10000, so 10000 ties, 20000 wins and
    // 9999 loses.
    const std::vector<u32> all(12, 10000);
    std::vector<u32> raised = all;
    raised[0] = 20000;
    const std::vector<i32> before = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111};
    const InsertCase cases[] = {
        {"a tie replaces the stored run",
         true,
         nullptr,
         10000,
         1,
         4,
         all,
         {},
         {100, 101, 102, 103, 1, 105, 106, 107, 108, 109, 110, 111}},
        {"a higher run of stage 1",
         true,
         nullptr,
         20000,
         2,
         0,
         raised,
         {},
         {1, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111}},
        {"a lower run changes nothing", true, nullptr, 9999, 1, 4, all, {}, before, false},
        {"row 12 is ignored", true, nullptr, 50000, 0, 12, all, {}, before, false},
        {"row -1 is ignored", true, nullptr, 50000, 0, -1, all, {}, before, false},
    };
    for (const InsertCase& c : cases) RunCase(c);
}

// A game whose replay cannot be stored still takes its row; the row must then
// have no replay rather than keep the file of the game it replaced.
TEST(RecordInsert, RowWhoseReplayCannotBeSavedKeepsNoOtherGame) {
    struct Case {
        const char* what;
        bool practice;
        u32 score;
        u8 character;
        i32 row;
        std::vector<i32> wantGames;  // per slot
    };
    // In the second case 7500 beats character row 9 at 7000 and also takes ranking row 1. Both
    // saves fail, so slots 1 and 9 end up empty while games 101 to 106 still go down one slot.
    const Case cases[] = {
        {"ranking row 3",
         false,
         5000,
         0,
         0,
         {100, 101, 102, kNoReplay, 103, 104, 105, 106, 108, 109, 110}},
        {"character row and ranking row",
         false,
         7500,
         1,
         0,
         {100, kNoReplay, 101, 102, 103, 104, 105, 106, 108, kNoReplay, 110}},
        {"practice row 4",
         true,
         10000,
         1,
         4,
         {100, 101, 102, 103, kNoReplay, 105, 106, 107, 108, 109, 110, 111}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder(ScratchFolder::kOnlySearchFolder);
        fixtures::ScopedResourceEntries rom(
            {{kDefaultSnapshotEntry, fixtures::MakeSnapshotBlob(1, 0, 78)}});
        auto table = std::make_unique<CRecordTable>();
        BaseTable(*table);
        table->SetMode(0, c.practice ? 1 : 0);
        auto recorder = std::make_unique<CReplayRecorder>();
        // The length of wantGames doubles as the slot count, 11 or 12, so a case must list every
        // slot.
        for (int s = 0; s < static_cast<int>(c.wantGames.size()); ++s) {
            const u8 character = c.practice ? table->PracticeRecord(0, s).character
                                            : table->GameRecord(0, s).character;
            fixtures::RecordGame(*recorder, HeaderFor(c.practice, character), 100 + s);
            ASSERT_TRUE(recorder->Save(s, 0, nullptr));
        }

        // Frames of noise: the packer finds no gain, so the save fails.
        fixtures::RecordGame(theWorld.m_replay, HeaderFor(c.practice, c.character), 1);
        // The fixed seed repeats the same noise on each run. Bits 16 to 23 are used because the
        // low bits of such a generator repeat after short periods and might pack.
        u32 noise = 987654321;
        for (u32 i = 0; i < theWorld.m_replay.m_position; ++i) {
            for (auto& plane : theWorld.m_replay.m_planes) {
                noise = noise * 1103515245u + 12345u;
                plane[i] = static_cast<u8>(noise >> 16);
            }
        }
        // Slot 50 lies outside the slots compared below, so this trial cannot disturb them. It
        // confirms the failure that Insert's own saves are meant to meet.
        ASSERT_FALSE(theWorld.m_replay.Save(50, 0, nullptr)) << "the noise must not pack";

        ScoreRecord record;
        record.score = c.score;
        record.character = c.character;
        const std::vector<u8> blob = fixtures::MakeSnapshotBlob(2, 1, 555);
        record.snapshot = CopySnapshotBlob(blob.data(), static_cast<u32>(blob.size()));
        record.snapshotSize = static_cast<u32>(blob.size());
        table->Insert(record, c.row);

        for (std::size_t s = 0; s < c.wantGames.size(); ++s) {
            const bool loaded = recorder->Load(static_cast<i32>(s), c.practice, false);
            EXPECT_EQ(loaded ? fixtures::GameIdOf(*recorder) : kNoReplay, c.wantGames[s])
                << "slot " << s;
        }
    }
}
