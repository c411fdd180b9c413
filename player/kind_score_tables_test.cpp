// The kind score tables against the points, flags, multiplier and capture
// columns of the tables they were copied from, kept here as a copy of their
// own so a mistyped entry shows.
#include "player/kind_score_tables.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One table row as plain columns, compared field by field with DecodeKindScore's result. The brace
// lists below rely on the member order: points, flags, multiplier, capture kinds.
struct Expected {
    u32 points;
    // The flag bits combined: 5 is kKindAppearsWhenDestroyed (4) plus kKindNotInStageSums (1), and
    // 3 is both of the sum exclusions.
    u8 flags;
    u8 multiplier;
    // The entry's upper half as hex digits, look, fire, aim, movement: 0x3124 is look 3, fire 1,
    // aim 2, movement 4.
    u16 captureKinds;
};

// family 0x21 (the extend carrier)
const Expected kCarrierExpected[] = {
    {0, 0, 0, 0},
    {100, 0, 1, 0},
};

// stage 1
const Expected kStage1Expected[] = {
    {0, 0, 0, 0},         {200, 0, 2, 0x0003},  {80, 0, 4, 0x0125},   {200, 0, 2, 0x0124},
    {1000, 0, 0, 0x0151}, {500, 0, 2, 0x0143},  {200, 0, 3, 0x0144},  {50, 0, 4, 0x0005},
    {600, 0, 1, 0x0114},  {1200, 0, 4, 0x0164}, {300, 0, 3, 0x0006},  {500, 0, 2, 0x0623},
    {800, 0, 2, 0x0008},  {300, 0, 1, 0},       {400, 0, 2, 0x0002},  {500, 4, 3, 0x0427},
    {2000, 0, 0, 0x0321}, {800, 0, 4, 0x1143},  {1500, 0, 3, 0x0331}, {120, 0, 2, 0},
    {0, 0, 0, 0},         {50000, 1, 0, 0},     {10000, 5, 1, 0},     {0, 0, 0, 0},
    {500, 5, 1, 0},       {100, 5, 4, 0x0562},  {10, 0, 1, 0},
};

// stage 2
const Expected kStage2Expected[] = {
    {0, 0, 0, 0},        {100, 0, 4, 0x3124}, {150, 0, 4, 0x3124}, {0, 0, 0, 0},
    {300, 0, 2, 0x3143}, {200, 0, 2, 0x0132}, {400, 0, 3, 0x0622}, {100, 0, 2, 0x0006},
    {100, 0, 0, 0},      {100, 0, 2, 0x0147}, {800, 0, 1, 0x0234}, {600, 0, 1, 0x0111},
    {80, 0, 2, 0x0427},  {800, 0, 8, 0x0008}, {200, 0, 2, 0x0125}, {1200, 0, 4, 0x0322},
    {200, 0, 2, 0x0515}, {300, 0, 1, 0x0001},
};

// stage 3
const Expected kStage3Expected[] = {
    {0, 0, 0, 0},        {150, 0, 6, 0x5143}, {250, 0, 6, 0x5143},  {400, 0, 4, 0x5136},
    {400, 0, 4, 0x5335}, {50, 0, 8, 0x5005},  {0, 0, 0, 0},         {600, 0, 4, 0x5164},
    {10000, 0, 0, 0},    {80000, 1, 0, 0},    {2000, 5, 1, 0x0118}, {100, 5, 6, 0x0547},
};

// stage 4
const Expected kStage4Expected[] = {
    {0, 0, 0, 0},        {200, 1, 4, 0x6007}, {800, 1, 1, 0x6006}, {400, 1, 3, 0x6002},
    {20000, 1, 0, 0},    {0, 0, 0, 0},        {0, 0, 0, 0},        {400, 1, 2, 0x6006},
    {100, 1, 5, 0x6007}, {800, 1, 1, 0x6002}, {200, 1, 3, 0x6004}, {100, 1, 1, 0xB003},
    {600, 1, 3, 0x6006}, {100, 0, 5, 0x6005}, {200, 0, 4, 0x6003}, {250, 0, 3, 0x6004},
    {250, 0, 3, 0x6007}, {400, 0, 2, 0x6001}, {500, 0, 2, 0x6003}, {300, 0, 3, 0x6005},
    {800, 0, 1, 0x6008}, {2000, 0, 1, 0},     {600, 0, 2, 0x6006}, {500, 0, 2, 0x6003},
    {250, 1, 2, 0x6007},
};

// stage 5
const Expected kStage5Expected[] = {
    {0, 0, 0, 0},         {300, 0, 3, 0x0008}, {200, 0, 6, 0x0127}, {600, 0, 2, 0x0163},
    {800, 0, 2, 0x0231},  {400, 0, 4, 0x0172}, {200, 0, 3, 0x0132}, {150, 0, 4, 0x0145},
    {250, 0, 4, 0x0126},  {400, 0, 2, 0x0153}, {100, 0, 2, 0},      {600, 0, 2, 0x7575},
    {1000, 0, 2, 0x0331}, {3000, 0, 0, 0},     {300, 0, 6, 0x0624}, {10000, 5, 1, 0x0003},
    {40000, 1, 0, 0},     {50, 4, 8, 0x0005},
};

// stage 6
const Expected kStage6Expected[] = {
    {0, 0, 0, 0},        {300, 0, 4, 0x8113}, {600, 0, 3, 0x8147}, {100, 0, 4, 0x8131},
    {500, 0, 3, 0x8127}, {200, 0, 4, 0x8114}, {300, 0, 4, 0x8134}, {800, 0, 2, 0x8561},
    {600, 0, 3, 0x8143}, {200, 0, 4, 0x8112}, {300, 0, 4, 0x8452}, {1000, 0, 2, 0x8312},
    {700, 0, 4, 0x8008}, {800, 0, 2, 0x8624}, {300, 0, 2, 0x8126}, {200, 0, 4, 0x8143},
    {800, 0, 4, 0x8234}, {60, 0, 6, 0x8005},  {10000, 0, 0, 0},    {100000, 1, 0, 0},
    {120000, 1, 0, 0},   {120000, 1, 0, 0},   {0, 0, 0, 0},        {2000, 5, 1, 0x0518},
    {500, 5, 4, 0x0161},
};

// stage 7
const Expected kStage7Expected[] = {
    {0, 0, 0, 0},         {600, 0, 4, 0x0008},  {10000, 0, 0, 0},     {4000, 4, 1, 0},
    {200, 0, 6, 0x0066},  {1000, 0, 4, 0x0551}, {2000, 0, 4, 0xC005}, {200, 0, 8, 0x0125},
    {300, 0, 8, 0x0117},  {400, 0, 8, 0x0141},  {500, 0, 8, 0x0134},  {600, 0, 8, 0x0153},
    {1500, 0, 2, 0x0232}, {0, 0, 0, 0},         {2000, 0, 2, 0x0632}, {600, 3, 1, 0},
    {1000, 3, 1, 0},      {1500, 0, 2, 0},      {800, 0, 2, 0},       {200, 4, 4, 0x0001},
    {600, 0, 4, 0x0121},  {10000, 0, 0, 0},     {100, 0, 1, 0x0153},  {5000, 0, 1, 0x0543},
    {200000, 1, 0, 0},    {0, 0, 0, 0},         {0, 0, 0, 0},         {0, 0, 0, 0},
    {0, 0, 0, 0},         {0, 0, 0, 0},         {0, 0, 0, 0},         {0, 0, 0, 0},
    {0, 0, 0, 0x0363},    {0, 0, 0, 0x0445},    {0, 0, 0, 0},
};

// stage 8
const Expected kStage8Expected[] = {
    {0, 0, 0, 0},        {0, 0, 0, 0},        {5000, 4, 0, 0},     {5000, 4, 0, 0},
    {5000, 4, 0, 0},     {500, 4, 4, 0x9143}, {500, 4, 4, 0x9511}, {500, 4, 4, 0x9622},
    {500, 4, 4, 0x9335}, {500, 4, 4, 0x9008}, {0, 0, 0, 0},
};

// stage 9
const Expected kStage9Expected[] = {
    {0, 0, 0, 0},   {20000, 0, 1, 0},  {20000, 5, 1, 0}, {20000, 5, 1, 0},  {3000, 4, 4, 0},
    {200, 0, 8, 0}, {400, 0, 6, 0},    {0, 0, 0, 0},     {100000, 1, 0, 0}, {2000, 0, 4, 0},
    {500, 4, 4, 0}, {500, 4, 4, 0},    {0, 0, 0, 0},     {500, 0, 4, 0},    {0, 0, 0, 0},
    {0, 0, 0, 0},   {100000, 1, 0, 0}, {1500, 0, 1, 0},  {200, 0, 4, 0},    {100, 0, 2, 0},
    {100, 0, 6, 0}, {0, 0, 0, 0},      {0, 0, 0, 0},     {0, 0, 0, 0},      {500000, 1, 0, 0},
    {500, 0, 4, 0}, {0, 0, 0, 0},      {1000, 0, 8, 0},  {1000, 0, 8, 0},
};
struct TableCase {
    const char* name;
    KindScoreTable table;
    std::vector<Expected> expected;
};

// Gathers the carrier's table first and then stages 1 to 9. The sizes in the test below are
// matched to this list by position, so a table added or moved here must be added or moved there
// too.
std::vector<TableCase> AllTables() {
    auto rows = [](const auto& a) { return std::vector<Expected>(std::begin(a), std::end(a)); };
    return {
        {"carrier", CarrierKindScores(), rows(kCarrierExpected)},
        {"stage 1", StageKindScores(1), rows(kStage1Expected)},
        {"stage 2", StageKindScores(2), rows(kStage2Expected)},
        {"stage 3", StageKindScores(3), rows(kStage3Expected)},
        {"stage 4", StageKindScores(4), rows(kStage4Expected)},
        {"stage 5", StageKindScores(5), rows(kStage5Expected)},
        {"stage 6", StageKindScores(6), rows(kStage6Expected)},
        {"stage 7", StageKindScores(7), rows(kStage7Expected)},
        {"stage 8", StageKindScores(8), rows(kStage8Expected)},
        {"stage 9", StageKindScores(9), rows(kStage9Expected)},
    };
}

// Compares sizes before contents, then decodes entry k of each table and holds it against expected
// row k, so a row's position is its kind index.
TEST(KindScoreTables, EveryEntryDecodesToItsColumns) {
    // Table lengths in the order of AllTables, spelled out so that a row dropped from both a table
    // and its expected copy still fails.
    const std::size_t sizes[] = {2, 27, 18, 12, 25, 18, 25, 35, 11, 29};
    std::size_t total = 0;
    int t = 0;
    for (const TableCase& c : AllTables()) {
        // Fatal on a mismatch, since the loop below indexes both sequences with the same k and a
        // shorter expected list would be read past its end.
        ASSERT_EQ(c.table.size(), sizes[t]) << c.name;
        ASSERT_EQ(c.expected.size(), sizes[t]) << c.name;
        for (std::size_t k = 0; k < c.table.size(); ++k) {
            const DecodedKindScore d = DecodeKindScore(c.table[k]);
            const Expected& e = c.expected[k];
            EXPECT_EQ(d.base, e.points) << c.name << " kind " << k;
            EXPECT_EQ(d.flags, e.flags) << c.name << " kind " << k;
            EXPECT_EQ(d.multiplier, e.multiplier) << c.name << " kind " << k;
            EXPECT_EQ(d.captureKinds, e.captureKinds) << c.name << " kind " << k;
        }
        total += c.table.size();
        ++t;
    }
    // 2 + 27 + 18 + 12 + 25 + 18 + 25 + 35 + 11 + 29 = 202, a second check on the list of sizes.
    EXPECT_EQ(total, 202u);
}

// Holds the packed capture digits of the tables to their limits, independently of the expected
// rows. The look digit, bits 12-15, is not bounded here.
TEST(KindScoreTables, CaptureFieldsStayInTheirRanges) {
    for (const TableCase& c : AllTables()) {
        for (std::size_t k = 0; k < c.table.size(); ++k) {
            const u16 kinds = DecodeKindScore(c.table[k]).captureKinds;
            // 0 marks a kind that cannot be captured; its movement digit is 0 and would fail the
            // lower bound below.
            if (kinds == 0) continue;
            // For 0x0623 this gives movement 3, aim 2 and fire 6, the largest fire value accepted.
            const u32 movement = kinds & 0xFu, aim = (kinds >> 4) & 0xFu,
                      fire = (kinds >> 8) & 0xFu;
            // Movement is the one digit with a lower bound: a kind that can be captured must have
            // one, while aim and fire may be 0, as in 0x0008.
            EXPECT_GE(movement, 1u) << c.name << " kind " << k;
            EXPECT_LE(movement, 8u) << c.name << " kind " << k;
            EXPECT_LE(aim, 7u) << c.name << " kind " << k;
            EXPECT_LE(fire, 6u) << c.name << " kind " << k;
        }
    }
}

// Feeds single words to the decoder, apart from the tables, to pin down where each field begins
// and ends and how large the base value can get.
TEST(KindScoreTables, DecodesTheFieldsOfAnEntry) {
    struct Case {
        KindScore entry;
        Expected expected;
    };
    // Worked example: 0xB0031141 has low byte 0x41, so mantissa 1 and exponent 2 give 100; the
    // next two digits give flags 1 and multiplier 1, and the upper half is 0xB003. The largest
    // base, 31 x 10^7 = 310000000, still fits in a u32.
    const Case cases[] = {
        {0x000000A0, {0, 0, 0, 0}},          // the empty entry
        {0x00001581, {10000, 5, 1, 0}},      // stage 1 kind 0x16
        {0xB0031141, {100, 1, 1, 0xB003}},   // stage 4 kind 0x0B
        {0x000001A5, {500000, 1, 0, 0}},     // exponent 5
        {0x0000001F, {31, 0, 0, 0}},         // largest mantissa
        {0x000000FF, {310000000, 0, 0, 0}},  // largest exponent
        {0xFFFFFFFF, {310000000, 15, 15, 0xFFFF}},
    };
    for (const Case& c : cases) {
        const DecodedKindScore d = DecodeKindScore(c.entry);
        EXPECT_EQ(d.base, c.expected.points) << std::hex << c.entry;
        EXPECT_EQ(d.flags, c.expected.flags) << std::hex << c.entry;
        EXPECT_EQ(d.multiplier, c.expected.multiplier) << std::hex << c.entry;
        EXPECT_EQ(d.captureKinds, c.expected.captureKinds) << std::hex << c.entry;
    }
}

// Both lookups answer out-of-range input with an empty result, not a failure: a stage without a
// table gives an empty span, and a kind past the end gives kEmptyKindScore.
TEST(KindScoreTables, StageIndexOutsideOneToNineHasNoTableAndKindsPastTheEndAreEmpty) {
    for (i32 stage : {0, -1, 10, 255, 0x7FFF}) EXPECT_TRUE(StageKindScores(stage).empty()) << stage;
    // Kind 0x0A is the last of stage 8's 11 entries, so this value is read from the table although
    // it equals the empty entry; 0x0B below is the first index past the end.
    EXPECT_EQ(KindScoreAt(StageKindScores(8), 0x0A), 0x000000A0u);
    // Low byte 0x45 is 5 x 10^2 = 500, then come flags 4, multiplier 4 and capture kinds 0x9143,
    // as in the expected row for kind 5.
    EXPECT_EQ(KindScoreAt(StageKindScores(8), 0x05), 0x91434445u);
    EXPECT_EQ(KindScoreAt(StageKindScores(8), 0x0B), kEmptyKindScore);
    EXPECT_EQ(KindScoreAt(StageKindScores(7), 0x22), 0x000000A0u);
    EXPECT_EQ(KindScoreAt(StageKindScores(7), 0xFF), kEmptyKindScore);
    EXPECT_EQ(KindScoreAt(CarrierKindScores(), 0x02), kEmptyKindScore);
    // An empty table, as StageKindScores returns for a bad stage, can be passed on without a
    // check: even index 0 lies past its end.
    EXPECT_EQ(KindScoreAt(KindScoreTable{}, 0), kEmptyKindScore);
}

}  // namespace
