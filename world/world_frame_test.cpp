// The world's reset, frame, draw, menu frame and system keys.
#include "world/world_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/app/game_world.h"
#include "engine/base/random.h"
#include "engine/platform/screen.h"
#include "engine/platform/sprite_list.h"
#include "tests/support/fresh_world.h"
#include "world/objects/call_trace.h"
#include "world/objects/list_check.h"
#include "world/objects/object_handles.h"
#include "world/objects/world_digest.h"

namespace {

using Trace = std::vector<std::string>;

// Indexed by CGameObject::List(), so the names must stand in the order of the list numbers, which
// is also the order in which UpdateWorld runs the lists.
const char* const kListNames[] = {"player",  "playerShot", "enemy", "enemyShot",
                                  "effect",  "overlay",    "task"};
// Takes the place of m_update on test objects. It logs the object's list and returns true to keep
// the object going, so the trace shows which lists were updated and when.
bool NoteList(CGameObject* o) {
    TraceCall(kListNames[o->List()]);
    return true;
}

// Sends the traced calls of the world's parts and the entries of NoteList into one vector, so a
// single comparison checks both which calls were made and their order.
class WorldFrameTest : public FreshWorldTest {
protected:
    void SetUp() override {
        FreshWorldTest::SetUp();
        theCallTrace = &m_trace;
    }
    // One living, logging object in each of the seven lists.
    void FillLists() {
        CGameWorld& w = theWorld;
        w.m_playerList.Add(MakeSpawnRecord(1, 1, 0x01000000))->m_update = &NoteList;
        w.m_playerShotList.Add(MakeSpawnRecord(2, 2, 0x10000000))->m_update = &NoteList;
        w.m_enemyList.Add(MakeSpawnRecord(3, 3, 0x23000000))->m_update = &NoteList;
        w.m_enemyShotList.Add(MakeSpawnRecord(4, 4, 0x31000000))->m_update = &NoteList;
        w.m_effectList.Add(MakeSpawnRecord(5, 5, 0x41000000))->m_update = &NoteList;
        w.m_overlayList.Add(MakeSpawnRecord(6, 6, 0x51000000))->m_update = &NoteList;
        w.m_taskList.Add(MakeSpawnRecord(7, 7, 0x61000000))->m_update = &NoteList;
        m_trace.clear();
    }
    Trace m_trace;
};

TEST_F(WorldFrameTest, ResetEmptiesEveryListAndResetsEveryPartInOrder) {
    CGameWorld& w = theWorld;
    FillLists();
    // Dead objects still linked, too.
    w.m_effectList.Add(MakeSpawnRecord(0, 0, 0x4f000000));
    w.m_enemyShotList.Add(MakeSpawnRecord(0, 0, 0x3f000000));
    UpdateWorld();
    for (int i = 0; i < 7; ++i) NextRandom();
    w.m_script.m_holds.Assign(0x5a);
    // Key control is on and practice off here, and the other way round for the second reset below,
    // so a swapped or constant argument to SetMode would show.
    w.m_options.Assign(0x0010181C | kOptKeyControl);
    m_trace.clear();

    ResetWorld(3, 250, -1, 100);

    const CObjectList* lists[] = {&w.m_playerList,    &w.m_enemyList,  &w.m_playerShotList,
                                  &w.m_enemyShotList, &w.m_effectList, &w.m_overlayList,
                                  &w.m_taskList};
    for (const CObjectList* l : lists) {
        EXPECT_EQ(l->Count(), 0) << int(l->ListNumber());
        EXPECT_EQ(l->Head(), nullptr);
        EXPECT_EQ(l->Tail(), nullptr);
    }
    EXPECT_EQ(CheckWorldLists(), "");
    EXPECT_EQ(LiveObjectHandles(), 0u);
    // Clearing the lists, SetMode and the script holds leave no entry in the trace; the checks
    // around this one cover them by state.
    EXPECT_EQ(m_trace, (Trace{"emitters.ResetAll", "bands.Reset", "score.Reset", "lives.Reset",
                              "replay.Reset", "movie.Reset"}));
    EXPECT_EQ(w.m_score.m_kunLevel, 3);
    EXPECT_EQ(w.m_score.m_shouBonus, 250u);
    EXPECT_EQ(w.m_lives.m_livesLeft, -1);
    EXPECT_EQ(w.m_lives.m_continuesLeft, 100);
    EXPECT_EQ(w.m_records.m_variant, 1);
    EXPECT_EQ(w.m_records.m_practice, 0);
    EXPECT_EQ(w.m_script.m_holds.m_bits, 0u);
    EXPECT_EQ(NextRandom(), 1013904223);

    w.m_options.Assign(kOptPractice);
    ResetWorld(0, 0, 0, 0);
    EXPECT_EQ(w.m_records.m_variant, 0);
    EXPECT_EQ(w.m_records.m_practice, 1);
}

TEST_F(WorldFrameTest, UpdateWorldRunsEmittersTheSevenListsThenTheBands) {
    FillLists();
    UpdateWorld();
    EXPECT_EQ(m_trace, (Trace{"emitters.Update", "player", "playerShot", "enemy", "enemyShot",
                              "effect", "overlay", "task", "bands.Step"}));
}

TEST_F(WorldFrameTest, UpdateMenuWorldRunsOnlyEffectsOverlaysTasksAndBands) {
    FillLists();
    UpdateMenuWorld();
    // All seven lists are filled, so the missing names show that players, enemies and shots stand
    // still in the menus, and that the emitters do not run.
    EXPECT_EQ(m_trace, (Trace{"effect", "overlay", "task", "bands.Step"}));
}

TEST_F(WorldFrameTest, DrawWorldDrawsTheHudOnlyWhenAsked) {
    FillLists();
    const u64 before = WorldDigest();
    DrawWorld(false);
    // The six lists are drawn too but log nothing, since NoteList hangs on the update; the next
    // test checks their order by pixels.
    EXPECT_EQ(m_trace, (Trace{"emitters.Draw"}));
    m_trace.clear();
    DrawWorld(true);
    EXPECT_EQ(m_trace, (Trace{"emitters.Draw", "score.Draw", "lives.Draw"}));
    EXPECT_EQ(WorldDigest(), before);  // drawing changes nothing
}

// Each drawn list shows an 8x8 block of its own colour, each block 4 pixels
// right of the one before in the expected order, so every overlap shows
// which list was drawn later. The task list's block stands apart.
TEST_F(WorldFrameTest, DrawWorldLayersTheListsAndNeverDrawsTheTasks) {
    CGameWorld& w = theWorld;
    ASSERT_TRUE(w.m_screen.InitWindowed(nullptr));
    struct Layer {
        CObjectList* list;
        TypeId typeId;
    };
    // Stands in the expected drawing order, lowest first. The index decides the rest: layer i uses
    // sprite slot i + 1, colour 10 + i and x = 4 * i, with the tasks apart at x = 100.
    const Layer layers[] = {
        {&w.m_effectList, 0x41000000},    {&w.m_enemyList, 0x23000000},
        {&w.m_enemyShotList, 0x31000000}, {&w.m_playerList, 0x01000000},
        {&w.m_playerShotList, 0x10000000}, {&w.m_overlayList, 0x51000000},
        {&w.m_taskList, 0x61000000},
    };
    // The return type is spelled out because the lists' Add calls give different pointer types,
    // such as CEnemy* and CEnemyShot*, which a lambda cannot deduce to one.
    auto add = [&](int i) -> CGameObject* {
        const SpawnRecord r = MakeSpawnRecord(0, 0, layers[i].typeId);
        switch (i) {
            case 0: return w.m_effectList.Add(r);
            case 1: return w.m_enemyList.Add(r);
            case 2: return w.m_enemyShotList.Add(r);
            case 3: return w.m_playerList.Add(r);
            case 4: return w.m_playerShotList.Add(r);
            case 5: return w.m_overlayList.Add(r);
            default: return w.m_taskList.Add(r);
        }
    };
    // Added in reverse so that the order of creation cannot explain the result.
    for (int i = 6; i >= 0; --i) {
        ASSERT_TRUE(w.m_screen.CreateSlot(i + 1, 8, 8));
        CSurface* slot = w.m_screen.Slot(i + 1);
        std::fill(slot->pixels.begin(), slot->pixels.end(), static_cast<u8>(10 + i));
        CGameObject* o = add(i);
        o->m_sprite->slot = i + 1;
        o->m_sprite->src = RECT{0, 0, 8, 8};
        o->m_sprite->destX = i < 6 ? 4 * i : 100;
        o->m_sprite->destY = 0;
        o->m_sprite->visible = 1;
    }
    DrawWorld(false);
    const CSurface& back = *w.m_screen.BackBuffer();
    EXPECT_EQ(back.Row(4)[1], 10);  // the effects lie lowest
    // Pixel 4 * i + 2 lies in blocks i - 1 and i only: for i = 3 it is x = 14, inside both 8..15
    // and 12..19, and must show 13. Settling each neighbouring pair fixes the order of all six.
    for (int i = 1; i < 6; ++i) EXPECT_EQ(back.Row(4)[4 * i + 2], 10 + i) << "layer " << i;
    EXPECT_EQ(back.Row(4)[104], 0);  // no task is drawn
}

// Notes every device call of the system keys.
class RecordingDevices : public SystemKeyDevices {
public:
    void SaveScreenshot() override { calls.push_back("screenshot"); }
    void SetSoundSwitches(u8 stereo, u8 enabled) override {
        calls.push_back("sound " + std::to_string(stereo) + " " + std::to_string(enabled));
    }
    void SetMusicEnabled(u8 on) override { calls.push_back("music " + std::to_string(on)); }
    void StopMusic() override { calls.push_back("stop music"); }
    void SetRemap(u8 on) override { calls.push_back("remap " + std::to_string(on)); }
    void RestoreSurfaces() override { calls.push_back("restore"); }
    void SetPageFlip(u8 on) override { calls.push_back("flip " + std::to_string(on)); }
    void SetFadeLevel(i32 level, i32 contrast) override {
        calls.push_back("fade " + std::to_string(level) + " " + std::to_string(contrast));
    }
    Trace calls;
};

// Packs brightness into bits 25 to 31 and contrast into bits 18 to 24, with 0x210 below them as
// bits the keys must leave alone. Settings(50, 50) is 0x64000000 | 0x00C80000 | 0x210 =
// 0x64C80210.
constexpr u32 Settings(u32 brightness, u32 contrast) {
    return (brightness << 25) | (contrast << 18) | 0x210;
}

TEST_F(WorldFrameTest, SystemKeysChangeTheirWordsAndCallTheirDevices) {
    struct Case {
        const char* name;
        u32 code;
        u32 options, settings;            // before
        u32 optionsAfter, settingsAfter;  // after
        u32 requestsAfter;
        Trace calls;
    };
    const u32 s = Settings(50, 50);
    // 0x1100 has F2's 17 in its high byte and must do nothing. The sound mode sits in bits 3 and
    // 4, so F1 goes 0x00, 0x08, 0x18 and back to 0; a stored 2 (0x10) also goes to 0. Percent
    // fields step by 10: 90 and 99 wrap up to 0, 5 wraps down to 99, but 10 goes to 0 without
    // wrapping. The fade is value * 4 - 200 for both fields, so contrast 89 with brightness 0
    // gives -200 156.
    const Case cases[] = {
        {"none", 0, 0x1C, s, 0x1C, s, 0, {}},
        {"high byte only", 0x1100, 0x1C, s, 0x1C, s, 0, {}},
        {"Esc", 1, 0x1C, s, 0x1C, s, kReqBack, {}},
        {"Esc, high byte set", 0xAB01, 0x1C, s, 0x1C, s, kReqBack, {}},
        {"Print Screen", 4, 0, s, 0, s, 0, {"screenshot"}},
        {"F11", 26, 0, s, 0, s, 0, {"screenshot"}},
        {"F12", 27, 0, s, 0, s, 0, {"screenshot"}},
        {"F1 off to on", 16, 0x00, s, 0x08, s, 0, {"sound 0 1"}},
        {"F1 on to stereo", 16, 0x08, s, 0x18, s, 0, {"sound 1 1"}},
        {"F1 stereo to off", 16, 0x18, s, 0x00, s, 0, {"sound 0 0"}},
        {"F1 stored 2 to off", 0x1010, 0x10, s, 0x00, s, 0, {"sound 0 0"}},
        {"F2 music off", 17, 0x1C, s, 0x18, s, 0, {"music 0", "stop music"}},
        {"F2 music on", 17, 0x18, s, 0x1C, s, 0, {"music 1", "stop music"}},
        {"F3 blink", 18, 0x1C, s, 0x81C, s, 0, {}},
        {"F3 blink off", 18, 0x81C, s, 0x1C, s, 0, {}},
        {"F4 remap", 19, 0, s, 0x40, s, 0, {"remap 1", "restore"}},
        {"F4 remap off", 19, 0x40, s, 0, s, 0, {"remap 0", "restore"}},
        {"F5 50", 20, 0, s, 0, Settings(60, 50), 0, {"fade 40 0"}},
        {"F5 90", 20, 0, Settings(90, 50), 0, Settings(0, 50), 0, {"fade -200 0"}},
        {"F5 99", 20, 0, Settings(99, 50), 0, Settings(0, 50), 0, {"fade -200 0"}},
        {"F6 50", 21, 0, s, 0, Settings(40, 50), 0, {"fade -40 0"}},
        {"F6 0", 21, 0, Settings(0, 50), 0, Settings(99, 50), 0, {"fade 196 0"}},
        {"F6 5", 21, 0, Settings(5, 50), 0, Settings(99, 50), 0, {"fade 196 0"}},
        {"F6 10", 21, 0, Settings(10, 50), 0, Settings(0, 50), 0, {"fade -200 0"}},
        {"F7 50", 22, 0, s, 0, Settings(50, 60), 0, {"fade 0 40"}},
        {"F7 95", 22, 0, Settings(50, 95), 0, Settings(50, 0), 0, {"fade 0 -200"}},
        {"F8 3", 23, 0, Settings(50, 3), 0, Settings(50, 99), 0, {"fade 0 196"}},
        {"F8 99, brightness 0", 23, 0, Settings(0, 99), 0, Settings(0, 89), 0, {"fade -200 156"}},
        {"F9 flip", 24, 0, s, 0x20, s, 0, {"flip 1"}},
        {"F9 flip off", 24, 0x20, s, 0, s, 0, {"flip 0"}},
        {"P", 2, 0x1C, s, 0x1C, s, 0, {}},
        {"Space", 3, 0x1C, s, 0x1C, s, 0, {}},
        {"code 5", 5, 0x1C, s, 0x1C, s, 0, {}},
        {"code 15", 15, 0x1C, s, 0x1C, s, 0, {}},
        {"code 25", 25, 0x1C, s, 0x1C, s, 0, {}},
        {"code 28", 28, 0x1C, s, 0x1C, s, 0, {}},
        {"code 255", 255, 0x1C, s, 0x1C, s, 0, {}},
    };
    RecordingDevices devices;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new world: the back request that Esc sets, for one, would otherwise
        // still stand in the next case.
        MakeFreshWorld();
        SetSystemKeyDevices(&devices);
        devices.calls.clear();
        theWorld.m_options.Assign(c.options);
        theWorld.m_settings.Assign(c.settings);
        HandleSystemKey(c.code);
        EXPECT_EQ(theWorld.m_options.m_bits, c.optionsAfter);
        EXPECT_EQ(theWorld.m_settings.m_bits, c.settingsAfter);
        EXPECT_EQ(theWorld.m_requests.m_bits, c.requestsAfter);
        EXPECT_EQ(devices.calls, c.calls);
    }
}

// Without a recorder the keys reach the world's own devices.
TEST_F(WorldFrameTest, SystemKeysReachTheWorldsScreenSoundAndMusic) {
    CGameWorld& w = theWorld;
    ASSERT_TRUE(w.m_screen.InitWindowed(nullptr));
    // The low byte 0x1C holds sound mode 3 and music on, with the remap bit 0x40 and the page flip
    // bit 0x20 clear, so F4 and F9 below switch their options on.
    w.m_options.Assign(0x0010181C);
    w.m_settings.Assign(Settings(50, 50));

    HandleSystemKey(16);  // stereo to off
    EXPECT_EQ(w.m_sound.Stereo(), 0);
    EXPECT_EQ(w.m_sound.Enabled(), 0);
    HandleSystemKey(16);  // on, mono
    EXPECT_EQ(w.m_sound.Stereo(), 0);
    EXPECT_EQ(w.m_sound.Enabled(), 1);
    HandleSystemKey(17);
    EXPECT_EQ(w.m_music.Enabled(), 0);
    // Cleared just before F4, so the fade bit found afterwards must come from that key press.
    w.m_screen.m_pendingPalette = 0;
    HandleSystemKey(19);
    EXPECT_EQ(w.m_screen.m_remap, 1);
    EXPECT_NE(w.m_screen.m_pendingPalette & kPendingFade, 0u);  // the surfaces were restored
    HandleSystemKey(24);
    EXPECT_EQ(w.m_screen.m_pageFlip, 1);
    HandleSystemKey(20);  // brightness 60
    HandleSystemKey(23);  // contrast 40
    EXPECT_EQ(w.m_screen.m_fadeLevel, 40);
    EXPECT_EQ(w.m_screen.m_fadeContrast, -40);
}

TEST_F(WorldFrameTest, F1ThreeTimesCyclesOffOnStereoOff) {
    RecordingDevices devices;
    SetSystemKeyDevices(&devices);
    std::vector<u32> modes;
    // The fresh world's mode must be 0 for this result: 0 goes to 1, 1 to 3 and 3 to 0. The key
    // never stores 2.
    for (int i = 0; i < 3; ++i) {
        HandleSystemKey(16);
        modes.push_back(theWorld.m_options.GetField(kOptSoundMode));
    }
    EXPECT_EQ(modes, (std::vector<u32>{1, 3, 0}));
}

TEST_F(WorldFrameTest, SystemKeysChangeNoDigest) {
    RecordingDevices devices;
    SetSystemKeyDevices(&devices);
    FillLists();
    theWorld.m_options.Assign(0x0010181C);
    theWorld.m_settings.Assign(0x64C80210);
    UpdateWorld();
    // The keys change options, settings and requests, and none of those changes may reach the
    // digest, or turning the sound off would look like a different game. The character bits of the
    // options do count, as the next test shows.
    const u64 before = WorldDigest();
    for (u32 code = 0; code < 40; ++code) {
        HandleSystemKey(code);
        EXPECT_EQ(WorldDigest(), before) << "code " << code;
    }
    // Unchanged digests prove nothing if no key did any work, so the recorder must have seen
    // calls.
    EXPECT_FALSE(devices.calls.empty());
}

// Two worlds built the same way, then one thing changed in one of them.
TEST_F(WorldFrameTest, TheDigestFollowsEverythingThatDecidesTheNextFrame) {
    // The three enemies differ in x, y and m_work[2]. The order mutation below needs that, since
    // swapping equal values would change nothing.
    auto build = [] {
        MakeFreshWorld();
        theWorld.m_playerList.Add(MakeSpawnRecord(320, 240, 0x01000000))->m_update = &NoteList;
        for (i32 i = 0; i < 3; ++i) {
            CEnemy* e = theWorld.m_enemyList.Add(MakeSpawnRecord(600 + i, 100 * i, 0x2300001b));
            e->m_update = &NoteList;
            e->m_work[2] = i;
            e->m_sprite->src = RECT{0, 0, 31, 31};
        }
        NextRandom();
    };
    build();
    const u64 reference = WorldDigest();
    build();
    // Must hold before the rest means anything: if two equal builds gave different digests, the
    // EXPECT_NE checks below would pass for the wrong reason.
    ASSERT_EQ(WorldDigest(), reference);  // the same world, the same digest

    struct Mutation {
        const char* name;
        void (*apply)();
    };
    const Mutation mutations[] = {
        {"seed", [] { NextRandom(); }},
        {"frame count", [] { theWorld.m_frameCount++; }},
        {"player x", [] { theWorld.m_playerX = 5; }},
        {"progress", [] { theWorld.m_progress.Set(0x2); }},
        {"character", [] { theWorld.m_options.SetField(0xC000, 2); }},
        {"position", [] { theWorld.m_enemyList.Head()->m_x++; }},
        {"size", [] { theWorld.m_enemyList.Head()->m_size = 48; }},
        {"hittable", [] { theWorld.m_enemyList.Head()->m_hittable = 1; }},
        {"life", [] { theWorld.m_enemyList.Tail()->m_life = -1; }},
        {"work word", [] { theWorld.m_enemyList.Tail()->m_work[5] = 1; }},
        {"alive", [] { theWorld.m_enemyList.Tail()->m_alive = 0; }},
        {"type", [] { theWorld.m_playerList.Head()->m_typeId = 0x01000001; }},
        {"source", [] { theWorld.m_enemyList.Head()->m_sprite->src.left = 32; }},
        {"destination", [] { theWorld.m_enemyList.Head()->m_sprite->destY = 1; }},
        {"slot", [] { theWorld.m_enemyList.Head()->m_sprite->slot = 3; }},
        {"one more object",
         [] { theWorld.m_effectList.Add(MakeSpawnRecord(0, 0, 0x41000001)); }},
        {"same object in another list",
         [] {
             theWorld.m_playerList.Clear();
             theWorld.m_taskList.Add(MakeSpawnRecord(320, 240, 0x01000000));
         }},
        {"order of the objects",
         [] {
             // Exchanges the values that set the first two enemies apart, as if they had changed
             // places in the list. A digest that merely added up its objects would not notice.
             CGameObject* a = theWorld.m_enemyList.Head();
             CGameObject* b = a->m_next;
             std::swap(a->m_x, b->m_x);
             std::swap(a->m_y, b->m_y);
             std::swap(a->m_work[2], b->m_work[2]);
         }},
    };
    for (const Mutation& m : mutations) {
        build();
        m.apply();
        EXPECT_NE(WorldDigest(), reference) << m.name;
    }
}

// A parent that spawns a child every 4 frames; each child keeps the
// parent's handle in m_work[0] and draws a random step while the parent lives.
bool Child(CGameObject* o) {
    // The handle is looked up again on each call, because a kept pointer would dangle once the
    // parent is removed.
    CGameObject* parent = ResolveObject(static_cast<u32>(o->m_work[0]));
    // A dead parent may still be linked, so m_alive is checked as well as null. Leaving here also
    // skips the draw below, so the number of living children decides how far the random sequence
    // moves.
    if (parent == nullptr || parent->m_alive == 0) return false;
    const i32 step = NextRandom() % 5;
    o->m_x = parent->m_x + step;
    return true;
}
// m_work[1] counts the calls. From 0, the spawn test holds at 0, 4, 8 and so on up to 28, which
// makes eight children, and the 30th call returns false.
bool Parent(CGameObject* o) {
    o->m_x += 3;
    if (o->m_work[1]++ % 4 == 0) {
        // The shot goes into a list that UpdateWorld reaches later in the same step, so Child
        // first runs in the frame that created it.
        CEnemyShot* c = theWorld.m_enemyShotList.Add(MakeSpawnRecord(o->m_x, o->m_y, 0x31000001));
        c->m_update = &Child;
        c->m_work[0] = static_cast<i32>(o->Handle());
    }
    return o->m_work[1] < 30;
}
// Plays one fixed scene from a reset and gives the digest after each frame. The parent ends in
// frame 30 of 40, so the run also covers children losing their parent.
std::vector<u64> RunScene() {
    ResetWorld(0, 0, 6, 100);
    // As a game mode does at its start: the wave generators left in between
    // had set a progress flag.
    theWorld.m_progress.Assign(0);
    theWorld.m_enemyList.Add(MakeSpawnRecord(10, 20, 0x23000001))->m_update = &Parent;
    std::vector<u64> digests;
    for (int frame = 0; frame < 40; ++frame) {
        theWorld.m_frameCount++;
        UpdateWorld();
        digests.push_back(WorldDigest());
    }
    return digests;
}

TEST_F(WorldFrameTest, AResetSceneReplaysToTheSameDigestsWhateverCameBefore) {
    const std::vector<u64> first = RunScene();
    // Something else in between, as the menus would do: objects come and go.
    for (int i = 0; i < 25; ++i) theWorld.m_overlayList.Add(MakeSpawnRecord(i, 0, 0x51000001));
    theWorld.m_overlayList.Update();
    theWorld.m_overlayList.Update();
    // These tasks are never updated and are still linked when the second scene starts, so its
    // reset has to clear them away.
    for (int i = 0; i < 3; ++i) theWorld.m_taskList.Add(MakeSpawnRecord(i, 0, 0x61000001));
    // ResetWorld has no step for the frame count, and the digest covers it; without this line the
    // second scene would go on counting where the first one stopped.
    theWorld.m_frameCount = 0;
    const std::vector<u64> second = RunScene();
    // The children keep handle values in m_work[0] and draw random numbers, so the handle
    // numbering and the seed must both start over for the 40 digests to agree.
    EXPECT_EQ(first, second);
    // The scene did something: the digests move from frame to frame.
    EXPECT_NE(first.front(), first.back());
    EXPECT_EQ(CheckWorldLists(), "");
}

}  // namespace
