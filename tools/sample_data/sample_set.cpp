// The whole set, its writing, and its check with the game's own readers.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/app/game_world.h"
#include "engine/data/data_file.h"
#include "engine/data/picture_file.h"
#include "engine/data/resource_rom.h"
#include "engine/data/screen_rle.h"
#include "engine/data/song_decoder.h"
#include "engine/data/wave_sample.h"
#include "engine/host/headless_host.h"
#include "engine/platform/picture_paths.h"
#include "engine/platform/screen.h"
#include "flow/replay/replay_recorder.h"
#include "flow/script/script_player.h"
#include "tests/support/game_mode_fixture.h"
#include "tests/support/rom_writer.h"
#include "tools/sample_data/sample_data.h"
#include "world/snapshots/movie_player.h"
#include "world/snapshots/snapshot_blob.h"

namespace sample_data {
namespace {

constexpr u16 kLastEntry = 97;

// The settings: the three search folders are the settings file's own folder,
// and the game starts in a window.
constexpr char kEnvironment[] =
    "; Settings of the generated sample data set.\r\n"
    "FIRSTPATH=1\r\n"
    "SECONDPATH=1\r\n"
    "THIRDPATH=1\r\n"
    "CHANGEDISPLAY=0\r\n";

// Where a slot the opening makes in advance limits a picture's size.
struct SizeLimit {
    u32 first, last;
    i32 width, height;
};
constexpr SizeLimit kSlotLimits[] = {
    {192, 192, 656, 496}, {193, 193, 480, 180}, {180, 180, 256, 256}, {196, 219, 240, 240}};

// The smallest sizes the readers of some entries need.
struct EntryMinimum {
    u16 entry;
    u32 bytes;
};
constexpr EntryMinimum kEntryMinimums[] = {{79, 19200}, {80, 7437}, {81, 11368}, {82, 7360}};

int theFaults = 0;

void Fault(const std::string& what) {
    std::fprintf(stderr, "kolvaren-sample-data: %s\n", what.c_str());
    ++theFaults;
}

void CheckEntries() {
    for (u16 id = 1; id <= kLastEntry; ++id) {
        const bool used = (id <= 18) || (id >= 21 && id <= 44) || id >= 45;
        if (used && CResourceRom::GetSize(id) == 0)
            Fault("entry " + std::to_string(id) + " is empty");
    }
    auto replay = std::make_unique<CReplayRecorder>();
    for (u16 id = kDemoEntry; id <= kExtraDemoEntry + 3; ++id)
        if (!replay->ReadDemoImage(CResourceRom::GetData(id), CResourceRom::GetSize(id)))
            Fault("demonstration " + std::to_string(id) + " is refused");
    for (u16 song = 1; song <= 18; ++song) {
        std::vector<u8> midi;
        MidiFileInfo info;
        if (!DecodeSongEntry(CResourceRom::GetData(song), CResourceRom::GetSize(song), midi) ||
            !CheckMidiData(midi.data(), static_cast<u32>(midi.size()), &info))
            Fault("song " + std::to_string(song) + " does not decode to a valid MIDI file");
        else if (info.lengthTicks < SongLoopEnd(song))
            Fault("song " + std::to_string(song) + " ends before its loop end");
    }
    for (u32 entry = 21; entry <= 44; ++entry) {
        CWaveSample sample;
        std::vector<i16> samples;
        if (!sample.Open(entry) || sample.Size() < 2 || !sample.ReadSamples(samples))
            Fault("sample " + std::to_string(entry) + " does not open");
    }
    // The blit movie: whole frames of blits from slots 7-10 inside their pictures.
    {
        const u8* p = CResourceRom::GetData(kMovieEntry);
        const u32 size = CResourceRom::GetSize(kMovieEntry);
        u32 pos = 0, frames = 0;
        bool outside = false;
        while (pos + 2 <= size) {
            const u32 count = p[pos] | (p[pos + 1] << 8);
            pos += 2;
            if (pos + count * kMovieBlitBytes > size) break;
            for (u32 k = 0; k < count; ++k, pos += kMovieBlitBytes) {
                const MovieBlit b = DecodeMovieBlit(p + pos);
                if (b.source.right > 240 || b.source.bottom > 240 || b.destination.right > 640 ||
                    b.destination.bottom > 480)
                    outside = true;
            }
            ++frames;
        }
        if (outside) Fault("the blit movie blits outside its pictures or the screen");
        if (pos != size || frames < 2068) Fault("the blit movie is damaged or short");
    }
    if (!snapshot_blob::IsValid(CResourceRom::GetData(78), CResourceRom::GetSize(78)))
        Fault("the default snapshot is not a valid blob");
    for (const EntryMinimum& m : kEntryMinimums)
        if (CResourceRom::GetSize(m.entry) < m.bytes)
            Fault("entry " + std::to_string(m.entry) + " is too short");
    if (CResourceRom::GetSize(79) != 19200) Fault("entry 79 is not 19,200 bytes");
    std::vector<u8> screen(640 * 480);
    for (u16 id = 83; id <= 89; ++id) {
        const i32 size = static_cast<i32>(CResourceRom::GetSize(id));
        if (DecodeScreenRle(CResourceRom::GetData(id), size, screen.data(), 640) != size)
            Fault("ending picture " + std::to_string(id) + " does not decode");
    }
}

void CheckPictures() {
    for (u32 id = 1; id < kResourceStringCount; ++id) {
        const char* path = ResourceString(id);
        if (path == nullptr || id == kPictureNothing) continue;
        if (id <= 3) {
            PALETTEENTRY palette[256];
            if (!ReadBmpPalette(path, palette))
                Fault(std::string("palette ") + path + " does not read");
            continue;
        }
        CPictureFile file;
        std::vector<u8> pixels;
        if (!file.Open(path)) {
            Fault(std::string("picture ") + path + " does not open");
            continue;
        }
        pixels.resize(static_cast<std::size_t>(file.Width()) * file.Height());
        if (!file.ReadPixels(pixels.data(), file.Width()))
            Fault(std::string("picture ") + path + " does not read");
        for (const SizeLimit& l : kSlotLimits)
            if (id >= l.first && id <= l.last &&
                (file.Width() > l.width || file.Height() > l.height))
                Fault(std::string("picture ") + path + " is larger than its slot");
    }
}

// What a script spawned, gone again.
void ClearLists() {
    CGameWorld& w = theWorld;
    w.m_taskList.Clear();
    w.m_overlayList.Clear();
    w.m_effectList.Clear();
    w.m_enemyShotList.Clear();
    w.m_enemyList.Clear();
    w.m_playerShotList.Clear();
    w.m_playerList.Clear();
}

// Every script alone, from its first command to its end, with nothing of
// the world updated.
void CheckScripts() {
    CScriptPlayer& player = theWorld.m_script;
    for (u16 id = 45; id <= 76; ++id) {
        player.Reset();
        player.m_queue[0] = id;
        player.m_queue[1] = 0;
        if (!player.LoadNextScript()) {
            Fault("script " + std::to_string(id) + " does not load");
            continue;
        }
        // The tasks that hold the script (the field-clear wait) are never
        // updated here, so their holds are let go each frame; a failed
        // picture is the one hold that counts.
        bool over = false, pictureFailed = false;
        for (int frames = 0; frames < 30000 && !over && !pictureFailed; ++frames) {
            player.m_holds.Assign(0);
            over = player.Step();
            pictureFailed = player.m_holds.Test(kHoldPictureFailed);
        }
        // A proper end stops on the script's last command, an end command;
        // damage or an unknown command ends a script early.
        const std::span<const u8> bytes = player.Script();
        const u32 at = player.CursorOffset();
        const bool atEnd =
            at + kScriptHeadSize == bytes.size() && bytes[at] == 0 && bytes[at + 1] == 0;
        if (!over || !player.Finished() || pictureFailed || !atEnd)
            Fault("script " + std::to_string(id) + " does not run to its end");
        theWorld.m_screen.ReleaseAllSlots();
        ClearLists();
    }
    player.Reset();
}

// Every demonstration played in the demonstration mode on the set as
// written, one after another, each from the default record tables: it must
// start, never lose its last life or ask for a continue, and end by itself
// within its frames. Only the logic runs: what ends a demonstration is the
// world alone, and no pixel of its frames is looked at here (the tests draw
// every frame of every demonstration).
void CheckDemonstrations(const std::string& folder, const Entries& entries) {
    fixtures::GameModeRig rig(std::map<u16, std::vector<u8>>(entries.begin(), entries.end()));
    // On the set's own folder: a demonstration writes no file there.
    CDataFile::SetSearchPaths((folder + "/").c_str(), nullptr, nullptr);
    rig.Frame().m_onLogicFrame = nullptr;
    rig.Frame().m_demoUndrawn = true;
    CGameWorld& w = theWorld;
    for (u16 id = kDemoEntry; id < kExtraDemoEntry + 4; ++id) {
        const std::string name = "demonstration " + std::to_string(id);
        const auto entry = entries.find(id);
        ReplayHeader header{};
        if (entry == entries.end() || entry->second.size() < sizeof header)
            continue;  // refused above
        std::memcpy(&header, entry->second.data(), sizeof header);
        w.m_records.MakeDefaults();
        w.m_options.SetTo(kOptExtraSet, id >= kExtraDemoEntry ? 1 : 0);
        w.m_options.SetField(kOptCharacter,
                             id - (id >= kExtraDemoEntry ? kExtraDemoEntry : kDemoEntry));
        if (!rig.Enter(kModeDemo)) {
            Fault(name + " is refused by the demonstration mode");
            rig.Leave();
            return;
        }
        bool asked = false, lost = false;
        for (u32 frame = 0; frame < header.frames && !rig.Ended(); ++frame) {
            rig.Run(1);
            asked = asked || w.m_continuePrompt != 0;
            lost = lost || w.m_lives.GetLives() == 0;
        }
        const bool done = rig.Ended() && w.m_requests.LowestSetBit() == kReqDone;
        rig.Leave();
        if (lost) Fault(name + " loses its last life");
        if (asked) Fault(name + " asks for a continue");
        if (!done)
            Fault(name + " does not end by itself within its " + std::to_string(header.frames) +
                  " frames");
        if (lost || asked || !done) return;  // the rest would play on a world it left
    }
}

struct Built {
    FileSet files;
    Entries entries;
    std::vector<DemoRecording> demonstrations;
};

const Built& TheSet() {
    static const Built built = [] {
        Built b;
        AddPalettes(b.files);
        AddPictures(b.files);
        AddSongs(b.entries);
        AddSamples(b.entries);
        AddScripts(b.entries);
        AddSceneEntries(b.entries);
        b.demonstrations = RecordDemonstrations(b.entries, b.files);
        for (const DemoRecording& d : b.demonstrations) b.entries[d.entry] = d.image;
        std::vector<std::vector<u8>> table(kLastEntry);
        for (const auto& [id, bytes] : b.entries)
            if (id >= 1 && id <= kLastEntry) table[id - 1u] = bytes;
        b.files["resource.rom"] = romfile::BuildResourceFile(table);
        b.files["opmovie.kmv"] = FileMovie();
        b.files["environment.txt"] =
            std::vector<u8>(kEnvironment, kEnvironment + sizeof kEnvironment - 1);
        return b;
    }();
    return built;
}

}  // namespace

Entries BuildEntries() { return TheSet().entries; }

FileSet BuildSampleSet() { return TheSet().files; }

const std::vector<DemoRecording>& SampleDemonstrations() { return TheSet().demonstrations; }

bool WriteSampleSet(const FileSet& files, const std::string& folder) {
    namespace fs = std::filesystem;
    for (const auto& [name, bytes] : files) {
        const fs::path path = fs::path(folder) / name;
        std::error_code error;
        fs::create_directories(path.parent_path(), error);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "kolvaren-sample-data: cannot write %s\n", path.string().c_str());
            return false;
        }
    }
    return true;
}

bool CheckSampleSet(const std::string& folder) {
    theFaults = 0;
    const std::string prefix = folder + "/";
    CDataFile::SetSearchPaths(prefix.c_str(), nullptr, nullptr);
    CDataFile::EnableCache(0);
    if (!CResourceRom::Load()) {
        Fault("resource.rom does not load");
        return false;
    }
    CheckEntries();
    CheckPictures();
    if (!theWorld.m_screen.InitWindowed(nullptr)) {
        Fault("the headless screen does not open");
    } else {
        // The practice end's banner writes the results file as it opens; the
        // set ships none, so a dry run leaves none behind.
        const std::filesystem::path results = std::filesystem::path(folder) / "result.txt";
        const bool hadResults = std::filesystem::exists(results);
        CheckScripts();
        theWorld.m_screen.Shutdown();
        std::error_code error;
        if (!hadResults) std::filesystem::remove(results, error);
    }
    // The file movie: a header and whole run-length frames to its end.
    {
        std::vector<u8> movie;
        if (!ReadDataFileBytes("opmovie.kmv", &movie) || movie.size() < 8 || movie[0] != 'K' ||
            movie[3] != 'D') {
            Fault("opmovie.kmv does not read");
        } else {
            std::vector<u8> screen(640 * 480);
            std::size_t pos = 8;
            int frames = 0;
            while (pos + 3 <= movie.size()) {
                const i32 size = movie[pos] | (movie[pos + 1] << 8) | (movie[pos + 2] << 16);
                pos += 3;
                if (size == 0 || pos + static_cast<std::size_t>(size) > movie.size() ||
                    DecodeScreenRle(movie.data() + pos, size, screen.data(), 640) != size) {
                    Fault("opmovie.kmv frame " + std::to_string(frames) + " is damaged");
                    break;
                }
                pos += static_cast<std::size_t>(size);
                ++frames;
            }
        }
    }
    // The demonstrations play on the entries as written; a set already
    // found at fault is not played.
    Entries entries;
    for (u16 id = 1; id <= kLastEntry; ++id) {
        const u8* data = CResourceRom::GetData(id);
        entries[id] = std::vector<u8>(data, data + CResourceRom::GetSize(id));
    }
    CResourceRom::Free();
    CDataFile::SetSearchPaths(nullptr, nullptr, nullptr);
    if (theFaults == 0) {
        CheckDemonstrations(folder, entries);
        // The rig took the host with it.
        host::SetHost(std::make_unique<host::HeadlessHost>());
    }
    return theFaults == 0;
}

}  // namespace sample_data
