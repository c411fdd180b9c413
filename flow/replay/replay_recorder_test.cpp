/*
 * Checks the recorder in three stages: single frames in memory, whole files in a scratch folder,
 * and the header's bytes at their offsets. Most file tests fill recorders with numbered games and
 * read the number back with GameIdOf, which shows which game a recorder holds after a load, a
 * refusal or a move. Tests of refused input start from a recorder or file with known contents and
 * require it to be unchanged afterwards.
 */
#include "flow/replay/replay_recorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/app/game_world.h"
#include "engine/base/random.h"
#include "engine/platform/input_device.h"
#include "flow/records/player_files.h"
#include "tests/support/allocation_probe.h"
#include "tests/support/record_writer.h"
#include "tests/support/replay_writer.h"
#include "tests/support/scratch_folder.h"

namespace {

using fixtures::ReplayBits;
using fixtures::ReplayFileSpec;

// A recorder holds 3 * 216000 bytes of planes, so the tests keep it on the heap and off the stack.
std::unique_ptr<CReplayRecorder> MakeRecorder() { return std::make_unique<CReplayRecorder>(); }

// A recorder holding game id under a header of the given practice, control
// and character.
std::unique_ptr<CReplayRecorder> RecorderWithGame(i32 id, bool practice, bool keyControl,
                                                  i8 character, u32 count = 64) {
    auto r = MakeRecorder();
    ReplayHeader h = ReplayFileSpec::DefaultReplayHeader();
    h.practice = practice;
    h.keyControl = keyControl;
    h.character = character;
    // The header has to be complete by now, since its practice, control and character values later
    // choose the file name in Save.
    fixtures::RecordGame(*r, h, id, count);
    return r;
}

using fixtures::GameIdOf;

}  // namespace

TEST(ReplayFrames, PackAndUnpackOneFrame) {
    struct Case {
        i32 dx, dy;
        u8 b1, b2;
        u32 bits;
        i32 backDx, backDy;
    };
    // bits is the whole 24-bit word expected in the planes. The rows cover -1 in each field, both
    // ends of each range, a value one past the top, and each button. 1024 and 512 are just the
    // sign bits of their fields, so they come back as -1024 and -512.
    const Case cases[] = {
        {-1, 0, 0, 0, 0x7FF, -1, 0},
        {0, -1, 0, 0, 0x3FFu << 11, 0, -1},
        {1023, 511, 0, 0, 0x3FF | (0x1FFu << 11), 1023, 511},
        {-1024, -512, 0, 0, 0x400 | (0x200u << 11), -1024, -512},
        {1024, 512, 0, 0, 0x400 | (0x200u << 11), -1024, -512},
        {5, 7, 1, 0, 5 | (7u << 11) | (1u << 21), 5, 7},
        {0, 0, 0, 1, 1u << 22, 0, 0},
    };
    auto r = MakeRecorder();
    for (const Case& c : cases) {
        // Every case writes the same index, so the last row also shows that nothing of the row
        // before it, such as button 1, is left behind.
        r->PutFrame(10, c.dx, c.dy, c.b1, c.b2);
        const u32 bits =
            r->m_planes[0][10] | (r->m_planes[1][10] << 8) | (r->m_planes[2][10] << 16);
        EXPECT_EQ(bits, c.bits) << c.dx << "," << c.dy;
        ReplayFrame f;
        r->GetFrame(f, 10);
        EXPECT_EQ(f.dx, c.backDx);
        EXPECT_EQ(f.dy, c.backDy);
        EXPECT_EQ(f.button1, c.b1);
        EXPECT_EQ(f.button2, c.b2);
        // PutFrame has no sync argument; only RecordFrame sets that bit.
        EXPECT_EQ(f.sync, 0);
    }
    // Indices past the planes neither write nor read anything.
    r->PutFrame(kReplayFrames, 1, 1, 1, 1);
    ReplayFrame f;
    r->GetFrame(f, kReplayFrames);
    EXPECT_EQ(f.dx, 0);
}

TEST(ReplayFrames, PlaybackEdgesAndPositionLimit) {
    auto r = MakeRecorder();
    r->Reset();
    // Button 1 held from frame 0 to 2, button 2 at frame 1 only.
    const u8 held1[] = {1, 1, 1, 0, 0};
    // Button 2 is down at frames 1 and 4, which gives two presses but one release, at frame 2; no
    // frame follows the second press.
    const u8 held2[] = {0, 1, 0, 0, 1};
    for (int i = 0; i < 5; ++i) r->PutFrame(i, i, -i, held1[i], held2[i]);
    // Clears the last button states, so button 1, already down in frame 0, counts as pressed
    // there.
    r->Reset();
    const u8 pressed1[] = {1, 0, 0, 0, 0}, released1[] = {0, 0, 0, 1, 0};
    const u8 pressed2[] = {0, 1, 0, 0, 1}, released2[] = {0, 0, 1, 0, 0};
    for (int i = 0; i < 5; ++i) {
        PadState pad;
        // The key and the cursor get values PlayFrame would not produce, to show that it leaves
        // both alone.
        pad.key = 9;
        pad.cursorX = 77;
        r->PlayFrame(pad);
        EXPECT_EQ(pad.dx, i);
        // Negative dy values go through the 10-bit field here, so they also test its sign.
        EXPECT_EQ(pad.dy, -i);
        EXPECT_EQ(pad.button1, held1[i]);
        EXPECT_EQ(pad.pressed1, pressed1[i]) << i;
        EXPECT_EQ(pad.released1, released1[i]) << i;
        EXPECT_EQ(pad.pressed2, pressed2[i]) << i;
        EXPECT_EQ(pad.released2, released2[i]) << i;
        EXPECT_EQ(pad.key, 9);  // not the replay's to write
        EXPECT_EQ(pad.cursorX, 77);
    }
    // The position is set by hand, which saves recording 215999 frames. The two calls below then
    // show that it stays at the last index and does not run past the planes.
    r->m_position = kReplayLastIndex;
    PadState pad;
    r->RecordFrame(pad, 0);
    r->RecordFrame(pad, 0);
    EXPECT_EQ(r->m_position, kReplayLastIndex);
}

TEST(ReplayFrames, SyncMarksFollowTheClockOneStepAFrame) {
    auto r = MakeRecorder();
    r->Reset();
    ResetRandom();
    // The sync time starts at 5000. 100 and 4990 do not pass it; the first 12000 moves it to 10000
    // and the second to 15000; the third does not pass that; 15001 moves it to 20000. The marks
    // below follow from this.
    const u32 clocks[] = {100, 4990, 12000, 12000, 12000, 15001};
    const u8 marks[] = {0, 0, 1, 1, 0, 1};
    PadState pad;
    for (u32 clock : clocks) r->RecordFrame(pad, clock);
    for (int i = 0; i < 6; ++i) {
        ReplayFrame f;
        r->GetFrame(f, i);
        EXPECT_EQ(f.sync, marks[i]) << "frame " << i;
    }
    EXPECT_EQ(r->SyncTime(), 20000u);
    // Playing the frames back rebuilds the same sync time.
    r->Reset();
    // Five of the six frames are played, with two marks among them: 5000 + 2 * 5000 is 15000. The
    // sixth frame would bring 20000.
    for (int i = 0; i < 5; ++i) r->PlayFrame(pad);
    EXPECT_EQ(r->SyncTime(), 15000u);
    // The seed is back at 0 through Reset, and playing frames draws no random numbers.
    EXPECT_EQ(theRandomSeed, 0u);
}

TEST(ReplayFiles, Names) {
    struct Case {
        bool practice, keyControl;
        i32 slot, character;
        const char* name;
    };
    // The slot is one less than the number in the name. Character 3 shares the "kan" suffix, and
    // slot 99 gives one name whatever the mode or character.
    const Case cases[] = {
        {false, false, 0, 0, "rp_gm_m_01_kol.dat"}, {false, true, 7, 1, "rp_gm_j_08_rin.dat"},
        {true, true, 3, 0, "rp_tr_j_04_kol.dat"},   {true, false, 10, 2, "rp_tr_m_11_kan.dat"},
        {false, false, 8, 3, "rp_gm_m_09_kan.dat"}, {true, true, 99, 2, "rp_last.dat"},
        {false, false, 99, 0, "rp_last.dat"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeReplayFileName(c.practice, c.keyControl, c.slot, c.character), c.name);
}

TEST(ReplayFiles, SaveReplacesTheSlotAndLoadReadsItBack) {
    ScratchFolder folder(ScratchFolder::kOnlySearchFolder);
    // Two stale files of slot 3 under other characters, and one of slot 4. Saving slot 3 for
    // character 0 must remove the first two and leave the third, although its mode is the same.
    folder.Write("rp_tr_j_04_rin.dat", std::vector<u8>{1, 2, 3});
    folder.Write("rp_tr_j_04_kan.dat", std::vector<u8>{4, 5, 6});
    folder.Write("rp_tr_j_05_kan.dat", std::vector<u8>{7});
    auto r = RecorderWithGame(42, true, true, 0);
    const u8 name[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ASSERT_TRUE(r->Save(3, 123456, name));
    EXPECT_EQ(folder.List(),
              (std::vector<std::string>{"rp_tr_j_04_kol.dat", "rp_tr_j_05_kan.dat"}));

    auto back = MakeRecorder();
    ASSERT_TRUE(back->Load(3, true, true));
    // Save fills in the frame count, packed size, score and name in its own header, so the two
    // headers can be compared whole. The struct's fields add up to its 44 bytes, so no padding
    // takes part.
    EXPECT_EQ(std::memcmp(&back->m_header, &r->m_header, sizeof(ReplayHeader)), 0);
    EXPECT_EQ(back->m_header.frames, 64u);
    EXPECT_EQ(back->m_header.score, 123456u);
    EXPECT_EQ(back->m_header.name[9], 10);
    EXPECT_EQ(std::memcmp(back->m_planes[0], r->m_planes[0], 64), 0);
    EXPECT_EQ(std::memcmp(back->m_planes[2], r->m_planes[2], 64), 0);
    EXPECT_EQ(GameIdOf(*back), 42);
    // These arguments look for "rp_gm_j_04_" names, and none was written.
    EXPECT_FALSE(back->Load(3, false, true));  // another game kind's slot

    // The last game goes to "rp_last.dat" whatever the header's mode.
    ASSERT_TRUE(r->Save(kLastReplaySlot, 5, nullptr));
    EXPECT_TRUE(folder.Has("rp_last.dat"));
    // The mode given differs from the header's, which does not matter for slot 99.
    EXPECT_TRUE(back->Load(kLastReplaySlot, false, false));
}

TEST(ReplayFiles, OlderVersionsWithTheShortHeader) {
    ScratchFolder folder(ScratchFolder::kOnlySearchFolder);
    // Three versions with the 32-byte header and "100B", the one here with 44 bytes. Each pass
    // overwrites the same file.
    for (const char* version : {"100A", "998G", "998F", "100B"}) {
        ReplayFileSpec spec;
        std::memcpy(spec.header.version, version, 4);
        spec.header.character = 1;
        spec.header.score = 999;
        spec.frames = fixtures::GameFrames(17);
        spec.shortHeader = std::strcmp(version, "100B") != 0;
        folder.Write("rp_gm_m_02_rin.dat", fixtures::MakeReplayFile(spec));
        auto r = MakeRecorder();
        ASSERT_TRUE(r->Load(1, false, false)) << version;
        EXPECT_EQ(GameIdOf(*r), 17) << version;
        EXPECT_EQ(r->m_header.character, 1);
        // The score sits at bytes 40 to 43, beyond the short header, and so reads as 0 there. The
        // game itself must load either way.
        EXPECT_EQ(r->m_header.score, spec.shortHeader ? 0u : 999u) << version;
    }
}

TEST(ReplayFiles, DamagedFilesAreRefusedAndChangeNothing) {
    ScratchFolder folder(ScratchFolder::kOnlySearchFolder);
    // change alters the description before the file is built from it, and truncateTo cuts the
    // finished file; 0 leaves the length alone.
    struct Case {
        const char* what;
        void (*change)(ReplayFileSpec&);
        std::size_t truncateTo;
    };
    // Several rows aim at one particular check. A packed size of 194 exceeds 64 * 3 + 1, while 192
    // passes that bound and fails on the bytes present. 0x55555555 frames would give a body length
    // of 0 after wrapping. 40 bytes hold a short header but not the long one this file needs, and
    // 50 leave only six bytes of body.
    const Case cases[] = {
        {"wrong magic", [](ReplayFileSpec& s) { s.header.magic = 0x44505258; }, 0},
        {"unknown version", [](ReplayFileSpec& s) { std::memcpy(s.header.version, "107A", 4); }, 0},
        {"frames above an hour", [](ReplayFileSpec& s) { s.framesField = kReplayFrames + 1; }, 0},
        {"frames whose body size wraps", [](ReplayFileSpec& s) { s.framesField = 0x55555555; }, 0},
        {"one frame", [](ReplayFileSpec& s) { s.framesField = 1; }, 0},
        {"no frames", [](ReplayFileSpec& s) { s.framesField = 0; }, 0},
        {"packed size above frames * 3 + 1",
         [](ReplayFileSpec& s) { s.packedSizeField = 64 * 3 + 2; }, 0},
        {"packed size past the file", [](ReplayFileSpec& s) { s.packedSizeField = 64 * 3; }, 0},
        {"an hour of frames from a few packed bytes",
         [](ReplayFileSpec& s) { s.framesField = kReplayFrames; }, 0},
        {"damaged check byte", [](ReplayFileSpec& s) { s.corruptCheck = true; }, 0},
        {"sequence inside a run", [](ReplayFileSpec& s) { s.header.sequence = 1; }, 0},
        {"sequence of an empty run", [](ReplayFileSpec& s) { s.header.sequence = 100; }, 0},
        {"character 4", [](ReplayFileSpec& s) { s.header.character = 4; }, 0},
        {"character -1", [](ReplayFileSpec& s) { s.header.character = -1; }, 0},
        {"practice byte 2", [](ReplayFileSpec& s) { s.header.practice = 2; }, 0},
        {"key-control byte 2", [](ReplayFileSpec& s) { s.header.keyControl = 2; }, 0},
        {"lives -2", [](ReplayFileSpec& s) { s.header.lives = -2; }, 0},
        {"bonus level 13", [](ReplayFileSpec& s) { s.header.bonusLevel = 13; }, 0},
        {"header cut short", [](ReplayFileSpec&) {}, 40},
        {"body cut short", [](ReplayFileSpec&) {}, 50},
    };
    // The recorder holds game 5 and the damaged files hold game 99, so the number shows whether
    // any frames of a refused file got in. The score does the same for the header.
    auto r = RecorderWithGame(5, false, false, 0);
    r->m_header.score = 31337;
    for (const Case& c : cases) {
        ReplayFileSpec spec;
        spec.frames = fixtures::GameFrames(99);
        c.change(spec);
        std::vector<u8> file = fixtures::MakeReplayFile(spec);
        if (c.truncateTo != 0) file.resize(c.truncateTo);
        folder.Write("rp_gm_m_01_kol.dat", file);
        // Made after the file has been built and written, so that Load is what it measures.
        AllocationProbe probe;
        EXPECT_FALSE(r->Load(0, false, false)) << c.what;
        // Nothing is made larger than the packed bytes can unpack to.
        if (AllocationProbe::Available()) {
            // An unpacked hour would take 648001 bytes, about ten times this limit.
            EXPECT_LT(probe.Largest(), 64u * 1024u) << c.what;
        }
        EXPECT_EQ(GameIdOf(*r), 5) << c.what;
        EXPECT_EQ(r->m_header.score, 31337u) << c.what;
    }
    // The same fixture undamaged is accepted, so each case failed on its own fault.
    ReplayFileSpec good;
    good.frames = fixtures::GameFrames(99);
    folder.Write("rp_gm_m_01_kol.dat", fixtures::MakeReplayFile(good));
    EXPECT_TRUE(r->Load(0, false, false));
    EXPECT_EQ(GameIdOf(*r), 99);
}

TEST(ReplayFiles, FailedWritesKeepTheOldFile) {
    ScratchFolder folder(ScratchFolder::kOnlySearchFolder);
    auto old = RecorderWithGame(1, false, false, 2);
    ASSERT_TRUE(old->Save(4, 10, nullptr));
    const std::vector<u8> before = folder.Bytes("rp_gm_m_05_kan.dat");
    // Written after the first Save, which would have removed it as another character's file of the
    // same slot.
    folder.Write("rp_gm_m_05_kol.dat", std::vector<u8>{9, 9});

    // 300 frames against the 64 of the old game, so the new file could not pass for the old one.
    auto next = RecorderWithGame(2, false, false, 2, 300);
    // Each plan has to make Save fail. The first four differ in the first number alone: 0, 20, 44
    // and 60, against a header of 44 bytes.
    const player_files::FaultPlan plans[] = {
        {0, false, false, -1},  {20, false, false, -1}, {44, false, false, -1},
        {60, false, false, -1}, {-1, true, false, -1},  {-1, false, true, -1},
        {-1, false, false, 30},
    };
    for (const player_files::FaultPlan& plan : plans) {
        player_files::SetFaultPlan(plan);
        EXPECT_FALSE(next->Save(4, 20, nullptr));
        // Cleared before the folder is read, so the checks below run without a fault in place.
        player_files::ClearFaultPlan();
        EXPECT_EQ(folder.Bytes("rp_gm_m_05_kan.dat"), before);
        // The other characters' files go only once the new file stands.
        EXPECT_EQ(folder.List(),
                  (std::vector<std::string>{"rp_gm_m_05_kan.dat", "rp_gm_m_05_kol.dat"}));
    }
    // Nothing to pack: no file is touched.
    next->Reset();
    // After Reset the position is 0, so there are no frames to save even though the planes still
    // hold the game.
    EXPECT_FALSE(next->Save(4, 20, nullptr));
    EXPECT_EQ(folder.Bytes("rp_gm_m_05_kan.dat"), before);
}

TEST(ReplayFiles, MoveByCopyAndByRename) {
    ScratchFolder folder(ScratchFolder::kOnlySearchFolder);
    // Slots 0, 1 and 2 get games 1, 2 and 3 under characters 0, 1 and 2, so each slot has a file
    // with a different suffix.
    RecorderWithGame(1, false, false, 0)->Save(0, 1, nullptr);
    RecorderWithGame(2, false, false, 1)->Save(1, 1, nullptr);
    RecorderWithGame(3, false, false, 2)->Save(2, 1, nullptr);
    // This recorder's game is not saved. Its header supplies the mode whose files are moved.
    auto r = RecorderWithGame(0, false, false, 0);

    // Slot 2 had only a "kan" file and slot 1 has only a "rin" one. The copy therefore adds
    // "03_rin", and "03_kan" goes because it has no source.
    r->MoveReplayFiles(2, 1, false);  // slot 2 becomes a copy of slot 1
    EXPECT_EQ(folder.List(), (std::vector<std::string>{"rp_gm_m_01_kol.dat", "rp_gm_m_02_rin.dat",
                                                       "rp_gm_m_03_rin.dat"}));
    auto back = MakeRecorder();
    ASSERT_TRUE(back->Load(2, false, false));
    EXPECT_EQ(GameIdOf(*back), 2);

    // Slot 0 has only a "kol" file, which becomes "02_kol". "02_rin" is removed for want of a
    // source, and slot 2 is not involved.
    r->MoveReplayFiles(1, 0, true);  // slot 0 renamed to slot 1
    EXPECT_EQ(folder.List(),
              (std::vector<std::string>{"rp_gm_m_02_kol.dat", "rp_gm_m_03_rin.dat"}));

    // A copy that fails leaves nothing under the target's name.
    player_files::SetFaultPlan({10, false, false, -1});
    // The copy of "02_kol" fails, and "03_rin" goes because slot 1 no longer has a "rin" file. The
    // source must survive.
    r->MoveReplayFiles(2, 1, false);
    player_files::ClearFaultPlan();
    EXPECT_EQ(folder.List(), (std::vector<std::string>{"rp_gm_m_02_kol.dat"}));
}

TEST(ReplayFiles, BuiltInDemonstrations) {
    ScratchFolder folder(ScratchFolder::kOnlySearchFolder);
    std::map<u16, std::vector<u8>> entries;
    for (u16 c = 0; c < 4; ++c) {
        ReplayFileSpec spec;
        spec.header.character = static_cast<i8>(c);
        // Game numbers 10 to 13 stand for the first set and 20 to 23 for the second, so the number
        // tells which entry was loaded.
        spec.frames = fixtures::GameFrames(10 + c);
        entries[kDemoEntry + c] = fixtures::MakeDemoEntry(spec);
        spec.frames = fixtures::GameFrames(20 + c);
        entries[kExtraDemoEntry + c] = fixtures::MakeDemoEntry(spec);
    }
    ReplayFileSpec bad;
    bad.frames = fixtures::GameFrames(30);
    // 1000 frames allow a packed size of up to 3001, so 2000 passes that bound and is refused by
    // the entry's real length.
    bad.framesField = 1000;  // packed size then lies within frames * 3 + 1 but past the entry
    bad.packedSizeField = 2000;
    // Replaces the good entry 92 written in the loop; entry 96, the same character in the second
    // set, stays intact.
    entries[kDemoEntry + 2] = fixtures::MakeDemoEntry(bad);
    fixtures::ScopedResourceEntries rom(entries);

    struct Case {
        u32 options;
        bool loads;
        i32 id;
    };
    // 0x4000, 0x8000 and 0xC000 select characters 1, 2 and 3, and the top bit selects the second
    // set. Character 2 therefore loads game 22 from the second set but fails on the damaged entry
    // of the first.
    const Case cases[] = {
        {0x0000, true, 10},     {0x4000, true, 11}, {0xC000, true, 13},
        {0x80008000, true, 22}, {0x8000, false, 0},
    };
    // The options belong to the shared world, so they are put back at the end. The loop uses
    // EXPECT and not ASSERT, so a failed check still reaches that line.
    const u32 saved = theWorld.m_options.m_bits;
    for (const Case& c : cases) {
        theWorld.m_options.Assign(c.options);
        auto r = MakeRecorder();
        EXPECT_EQ(r->LoadDemo(), c.loads) << std::hex << c.options;
        if (c.loads) {
            EXPECT_EQ(GameIdOf(*r), c.id);
        }
    }
    theWorld.m_options.Assign(saved);
    EXPECT_TRUE(folder.List().empty());
}

// The header as the format lays it out, every field a value of its own: the
// recorder writes and reads the header's 44 bytes as they stand in memory.
TEST(ReplayLayout, HeaderFieldsSitAtTheirOffsets) {
    u8 bytes[kReplayHeaderBytes];
    const char text[] = "KRPD105A";
    // Eight bytes are copied; the literal's terminating zero is left out.
    std::memcpy(bytes, text, 8);
    // Writes the lowest byte first, so 0x11223344 is stored as 44 33 22 11. The layout is thus
    // spelled out without using the struct.
    const auto put = [&bytes](std::size_t at, u64 value, int size) {
        for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<u8>(value >> (8 * i));
    };
    put(8, 0x11223344, 4);
    put(12, 0x55667788, 4);
    put(16, 0x99AA, 2);
    put(18, 0xBBCC, 2);
    put(20, 0x0DEE, 2);
    put(22, 0x0F1E, 2);
    bytes[24] = 0x21;
    bytes[25] = 0x32;
    // Above 0x7F on purpose: lives is signed, so this must read as -61. The level, 0xBBCC, tests
    // the same for 16 bits.
    bytes[26] = 0xC3;
    bytes[27] = 0x44;
    bytes[28] = 0x55;
    bytes[29] = 0x66;
    for (int i = 0; i < 10; ++i) bytes[30 + i] = static_cast<u8>(0x70 + i);
    put(40, 0x8A9BACBD, 4);

    ReplayHeader h;
    // The same kind of copy ReadImage makes, so a field that moved in the struct would show up
    // here.
    std::memcpy(static_cast<void*>(&h), bytes, sizeof bytes);
    EXPECT_EQ(h.magic, 0x4450524Bu);  // "KRPD"
    EXPECT_EQ(std::memcmp(h.version, "105A", 4), 0);
    EXPECT_EQ(h.frames, 0x11223344u);
    EXPECT_EQ(h.packedSize, 0x55667788u);
    EXPECT_EQ(h.sequence, 0x99AA);
    EXPECT_EQ(h.level, static_cast<i16>(0xBBCC));
    EXPECT_EQ(h.bonusCount, 0x0DEE);
    EXPECT_EQ(h.bonusLevel, 0x0F1E);
    EXPECT_EQ(h.character, 0x21);
    EXPECT_EQ(h.continues, 0x32);
    EXPECT_EQ(h.lives, static_cast<i8>(0xC3));
    EXPECT_EQ(h.captureShield, 0x44);
    EXPECT_EQ(h.practice, 0x55);
    EXPECT_EQ(h.keyControl, 0x66);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(h.name[i], 0x70 + i) << i;
    EXPECT_EQ(h.score, 0x8A9BACBDu);
}

// A file whose header is written out by hand, read through the recorder:
// the frame count and packed size are taken from their own offsets.
TEST(ReplayLayout, AHandWrittenHeaderLoads) {
    ScratchFolder folder(ScratchFolder::kOnlySearchFolder);
    ReplayFileSpec spec;
    spec.frames = fixtures::GameFrames(61, 40);
    const std::vector<u8> made = fixtures::MakeReplayFile(spec);
    // Only the packed body is taken from the fixture; its 44-byte header is dropped and written by
    // hand below.
    const std::vector<u8> body(made.begin() + kReplayHeaderBytes, made.end());
    const u16 sequence = ReplayFileSpec::DefaultReplayHeader().sequence;  // a run start

    std::vector<u8> file(kReplayHeaderBytes, 0);
    const auto put = [&file](std::size_t at, u64 value, int size) {
        for (int i = 0; i < size; ++i) file[at + i] = static_cast<u8>(value >> (8 * i));
    };
    std::memcpy(file.data(), "KRPD106A", 8);
    // Must equal the 40 frames asked for above, because the unpacked length, 40 * 3 + 1, is worked
    // out from it.
    put(8, 40, 4);
    put(12, body.size(), 4);
    put(16, sequence, 2);
    put(18, 3, 2);       // level
    put(20, 0x0102, 2);  // bonus count
    put(22, 9, 2);       // bonus level
    file[24] = 2;        // character
    file[25] = 4;        // continues
    file[26] = 0xFF;     // lives: endless
    file[27] = 1;        // capture shield
    file[28] = 0;        // practice
    file[29] = 1;        // key control
    for (int i = 0; i < 10; ++i) file[30 + i] = static_cast<u8>(20 + i);
    put(40, 987654, 4);
    file.insert(file.end(), body.begin(), body.end());
    // The name has to agree with the Load below: game, key control and slot 2, written as 03. Load
    // tries the suffixes in turn, so "kan" is found last.
    folder.Write("rp_gm_j_03_kan.dat", file);

    auto r = MakeRecorder();
    ASSERT_TRUE(r->Load(2, false, true));
    const ReplayHeader& h = r->m_header;
    EXPECT_EQ(h.frames, 40u);
    EXPECT_EQ(h.packedSize, body.size());
    EXPECT_EQ(h.sequence, sequence);
    EXPECT_EQ(h.level, 3);
    EXPECT_EQ(h.bonusCount, 0x0102);
    EXPECT_EQ(h.bonusLevel, 9);
    EXPECT_EQ(h.character, 2);
    EXPECT_EQ(h.continues, 4);
    EXPECT_EQ(h.lives, -1);
    EXPECT_EQ(h.captureShield, 1);
    EXPECT_EQ(h.practice, 0);
    EXPECT_EQ(h.keyControl, 1);
    EXPECT_EQ(h.name[9], 29);
    EXPECT_EQ(h.score, 987654u);
    // The frames came through intact, which also shows that the body was read from offset 44.
    EXPECT_EQ(GameIdOf(*r), 61);
}
