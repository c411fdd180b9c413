// The sample data set: the generator's output is the same on every run and
// passes its own check, the check catches damage, and the program starts and
// ends cleanly on the set.
#include "tools/sample_data/sample_data.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app_flags.h"
#include "engine/platform/picture_paths.h"
#include "tests/support/replay_writer.h"
#include "tests/support/rom_writer.h"
#include "tests/support/sanitized_build.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

using fixtures::kSanitized;

// Runs a shell command; its exit status (-1 when it did not exit).
int Shell(const std::string& command) {
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file under folder by its relative path.
std::map<std::string, std::string> Files(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = Slurp(entry.path());
    return files;
}

// The generator beside the test program, and the program itself.
std::string Generator() { return KOLVAREN_SAMPLE_DATA_TOOL; }
std::string Program() {
    const char* path = std::getenv("KOLVAREN_BINARY");
    return path != nullptr ? path : "";
}

TEST(SampleData, TwoRunsWriteTheSameBytesAndPassTheCheck) {
    const std::string generator = Generator();
    ScratchFolder first, second;
    ASSERT_EQ(Shell("'" + generator + "' '" + first.Prefix() + "set'"), 0);
    ASSERT_EQ(Shell("'" + generator + "' '" + second.Prefix() + "set'"), 0);
    const auto a = Files(first.Path() / "set"), b = Files(second.Path() / "set");
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        ASSERT_TRUE(b.count(name)) << name;
        EXPECT_TRUE(bytes == b.at(name)) << name << " differs between runs";
    }
    // The archive, the movie, the settings, three palettes and every picture.
    std::size_t pictures = 0;
    for (u32 id = 6; id < kResourceStringCount; ++id)
        pictures += ResourceString(id) != nullptr ? 1 : 0;
    EXPECT_EQ(a.size(), 3 + 3 + pictures);
    EXPECT_TRUE(a.count("resource.rom") && a.count("opmovie.kmv") && a.count("environment.txt"));
    EXPECT_TRUE(a.count("bmcm/bm_pal.bmp") && a.count("bmotr/bm_ota0.kgd"));
}

TEST(SampleData, TheCheckFindsADamagedFile) {
    const sample_data::FileSet files = sample_data::BuildSampleSet();
    struct Case {
        const char* file;
        std::size_t keep;  // bytes kept of it
    };
    const Case cases[] = {
        {"bms3/bm_s3l4.kgd", 100},  // a picture a script loads
        {"bmetc/bm_end2.kgd", 12},  // a picture no script loads
        {"bmcm/bm_pals.bmp", 20},   // a palette
        {"opmovie.kmv", 5000},      // the file movie, cut inside a frame
        {"resource.rom", 1000},     // the archive
    };
    {
        ScratchFolder whole;
        ASSERT_TRUE(sample_data::WriteSampleSet(files, whole.Path().string()));
        EXPECT_TRUE(sample_data::CheckSampleSet(whole.Path().string()));
    }
    for (const Case& c : cases) {
        ScratchFolder folder;
        sample_data::FileSet damaged = files;
        damaged[c.file].resize(c.keep);
        ASSERT_TRUE(sample_data::WriteSampleSet(damaged, folder.Path().string()));
        EXPECT_FALSE(sample_data::CheckSampleSet(folder.Path().string())) << c.file;
    }
    // A demonstration the archive reads well but that stops short: the
    // recording's start with 600 frames of no input, which leave its stage
    // still running when they are out.
    {
        sample_data::Entries entries = sample_data::BuildEntries();
        fixtures::ReplayFileSpec spec;
        ASSERT_GE(entries[90].size(), sizeof spec.header);
        std::memcpy(&spec.header, entries[90].data(), sizeof spec.header);
        spec.frames.assign(600, 0);
        entries[90] = fixtures::MakeDemoEntry(spec);
        std::vector<std::vector<u8>> table(97);
        for (const auto& [id, bytes] : entries)
            if (id >= 1 && id <= 97) table[id - 1u] = bytes;
        sample_data::FileSet cut = files;
        cut["resource.rom"] = romfile::BuildResourceFile(table);
        ScratchFolder folder;
        ASSERT_TRUE(sample_data::WriteSampleSet(cut, folder.Path().string()));
        EXPECT_FALSE(sample_data::CheckSampleSet(folder.Path().string()))
            << "a demonstration that does not end by itself";
    }
}

// A picture of the set as the generator writes it, top row first.
sample_data::Canvas SetPicture(const sample_data::FileSet& files, u32 id) {
    std::string path = ResourceString(id);
    for (char& c : path) c = c == '\\' ? '/' : static_cast<char>(std::tolower(c));
    const std::vector<u8>& kgd = files.at(path);
    const int w = kgd[8] | kgd[9] << 8, h = kgd[10] | kgd[11] << 8, stride = (w + 3) & ~3;
    sample_data::Canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            c.Put(x, y, kgd[12 + static_cast<std::size_t>(h - 1 - y) * stride + x]);
    return c;
}

// Whether the piece shows word as the set's text routine draws it at some
// scale and place: inside the box round the letters (one pixel wider each
// side), the pixels of one colour are exactly the letters' dots, and on a
// keyed piece the rest of that box is the colour key.
bool ShowsWord(const sample_data::Canvas& piece, const std::string& word, bool keyed) {
    for (int scale = 1; scale <= 12; ++scale) {
        const int across = sample_data::TextWidth(word, scale) - scale, down = 7 * scale;
        sample_data::Canvas dots(across, down);
        dots.Text(0, 0, word, 1, scale);
        int firstX = 0;
        while (dots.At(firstX, 0) == 0 && firstX + 1 < across) ++firstX;
        for (int y = 1; y + down < piece.height; ++y)
            for (int x = 1; x + across < piece.width; ++x) {
                const u8 ink = piece.At(x + firstX, y);
                if (ink == sample_data::kKey || dots.At(firstX, 0) == 0) continue;
                bool same = true;
                for (int j = -1; same && j <= down; ++j)
                    for (int i = -1; same && i <= across; ++i) {
                        const bool dot =
                            i >= 0 && j >= 0 && i < across && j < down && dots.At(i, j);
                        const u8 p = piece.At(x + i, y + j);
                        same = dot ? p == ink : p != ink && (!keyed || p == sample_data::kKey);
                    }
                if (same) return true;
            }
    }
    return false;
}

// Where the game cuts a word, a digit or a glyph from a picture, the set's
// picture shows it; a piece with no word is clear.
TEST(SampleData, BannerMenuAndGlyphPiecesShowTheirWords) {
    struct Case {
        u32 picture;
        int left, top, right, bottom;  // right and bottom exclusive
        const char* word;
        bool keyed;
    };
    std::vector<Case> cases = {
        // The end banners, the continue question, its answers lit and unlit.
        {14, 0, 0, 255, 63, "GAME OVER", false},
        {14, 0, 160, 255, 223, "CLEARED", false},
        {14, 0, 64, 191, 111, "CONTINUE?", false},
        {14, 0, 112, 47, 159, "YES", false},
        {14, 48, 112, 95, 159, "NO", false},
        {14, 96, 112, 143, 159, "YES", false},
        {14, 144, 112, 191, 159, "NO", false},
        // The name entry's end cell and its empty cell; its label, whose
        // pixels the record browser shows as the first four cells of its
        // five over the scores (the fifth is clear).
        {15, 408, 168, 431, 191, "END", true},
        {15, 408, 144, 431, 167, "", true},
        {15, 0, 48, 95, 71, "SCORE", true},
        {15, 0, 48, 119, 71, "SCORE", true},
        {15, 95, 48, 119, 71, "", true},
        // The tally's labels and stage labels; its figures' places are clear.
        {6, 0, 96, 144, 120, "SHOT", true},
        {6, 0, 192, 144, 216, "LASER", true},
        {6, 144, 96, 288, 120, "", true},
        {6, 72, 240, 288, 264, "", true},
        {6, 0, 264, 47, 308, "1", true},
        {6, 384, 264, 431, 308, "9", true},
        // Score and lives digits, unit glyphs, pop-up glyphs.
        {7, 0, 336, 23, 359, "0", true},
        {7, 216, 336, 239, 359, "9", true},
        {7, 0, 384, 23, 407, "PT", true},
        {7, 72, 384, 95, 407, "E3", true},
        {7, 0, 360, 23, 383, "1", true},
        {7, 120, 408, 143, 431, "E12", true},
        // The title, the title menu's items, the practice select's and the
        // character select's captions.
        {10, 0, 0, 383, 127, "KOLVAREN", false},
        {10, 0, 136, 127, 167, "START", false},
        {10, 0, 256, 63, 287, "QUIT", false},
        {10, 96, 216, 319, 247, "PRACTICE - MOUSE", false},
        {181, 64, 0, 127, 63, "2", true},
        {181, 0, 128, 191, 191, "FINAL BOSS", true},
        {181, 192, 208, 287, 255, "LEVEL 4", true},
        {181, 288, 160, 431, 207, "TRIAL", true},
        {179, 0, 48, 143, 95, "KEYS", false},
        {179, 0, 384, 191, 431, "PILOT 4", false},
        // The boot screen's typed line; the options' labels, lamps, digits,
        // selector values, help lines and caption.
        {9, 70, 220, 510, 240, "RUN", true},
        {12, 0, 224, 127, 255, "NEXT PAGE", true},
        {12, 128, 224, 255, 255, "SND TEST", true},
        {12, 256, 96, 319, 127, "OFF", false},
        {12, 224, 288, 255, 319, "7", true},
        {12, 192, 320, 287, 352, "STEREO", true},
        {13, 0, 360, 383, 383, "SCREEN BRIGHTNESS: 1 UP, 2 DOWN", true},
        {13, 0, 624, 383, 695, "OPTIONS", false},
        // The trial: its menu, a phase marker, the results' words shown one
        // by one, the failure line, and the results' scrolling lines (the
        // part on the screen; the rest of a line is clear).
        {240, 0, 0, 176, 16, "TRIAL STAGE", true},
        {240, 0, 240, 224, 304, "HIT 7 TARGETS", false},
        {240, 0, 16, 224, 32, "BUTTON 1 TO START", true},
        {240, 0, 48, 32, 80, "1", true},
        {240, 160, 48, 192, 80, "6", true},
        {240, 176, 0, 240, 16, "TRIAL", true},
        {240, 240, 0, 304, 16, "STAGE", true},
        {240, 224, 16, 320, 32, "CLEARED", true},
        {240, 320, 16, 384, 32, "ALL", true},
        {240, 224, 32, 256, 48, "7", true},
        {240, 256, 32, 320, 48, "TARGETS", true},
        {240, 0, 32, 224, 48, "TRIAL FAILED", true},
        {241, 0, 0, 248, 32, "TRIAL RESULTS", true},
        {241, 0, 224, 248, 256, "TARGET 7: DOWN", true},
        {241, 0, 352, 248, 384, "PRESS BUTTON 1", true},
        {241, 0, 384, 248, 416, "THANK YOU", true},
        {241, 248, 0, 416, 416, "", true},
        // The trial results' two pictures.
        {240, 0, 304, 192, 496, "GOOD", false},
        {240, 192, 304, 384, 496, "SHOT", false},
    };
    // A trial target of param p: its cell at (128 + 160 (p & 1), 80 + 32 (p >> 1)),
    // 32 x 31, moving 32 to the left each frame of its appearing until it is
    // at the left of its half; each frame shows the target's word.
    const char* const targets[] = {"T1", "T2", "T3", "T4", "IRON", "T5", "T6", "T7"};
    for (int p = 1; p <= 8; ++p)
        for (int left = 128 + 160 * (p & 1), top = 80 + 32 * (p >> 1); left >= 160 * (p & 1);
             left -= 32)
            cases.push_back({240, left, top, left + 32, top + 31, targets[p - 1], false});
    // The banner of a target down: from (160, 208)-(191, 239), 32 to the right
    // each 32 updates of its 159.
    for (int left = 160; left < 160 + 159; left += 32)
        cases.push_back({240, left, 208, left + 31, 239, "HIT!", true});
    sample_data::FileSet files;
    sample_data::AddPictures(files);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "picture " << c.picture << " (" << c.left << ", "
                                        << c.top << ") \"" << c.word << "\"");
        const sample_data::Canvas picture = SetPicture(files, c.picture);
        ASSERT_LE(c.right, picture.width);
        ASSERT_LE(c.bottom, picture.height);
        sample_data::Canvas piece(c.right - c.left, c.bottom - c.top);
        for (int y = 0; y < piece.height; ++y)
            for (int x = 0; x < piece.width; ++x)
                piece.Put(x, y, picture.At(c.left + x, c.top + y));
        if (*c.word == '\0') {
            EXPECT_EQ(std::count(piece.pixels.begin(), piece.pixels.end(), sample_data::kKey),
                      static_cast<long>(piece.pixels.size()));
        } else {
            EXPECT_TRUE(ShowsWord(piece, c.word, c.keyed));
        }
    }
}

TEST(SampleData, TheProgramStartsOnTheSetAndEndsCleanly) {
    const std::string program = Program();
    if (program.empty()) GTEST_SKIP() << "the program was not found";
    ScratchFolder folder;
    const fs::path set = folder.Path() / "set";
    ASSERT_TRUE(sample_data::WriteSampleSet(sample_data::BuildSampleSet(), set.string()));
    // Started from another folder with the set's settings file, as `make run` does.
    const fs::path errors = folder.Path() / "stderr.txt";
    const int status =
        Shell("cd '" + folder.Path().string() +
              "' && env KOLVAREN_HOST=headless KOLVAREN_MAX_FRAMES=900 '" + program + "' '" +
              (set / "environment.txt").string() + "' 2>'" + errors.string() + "' >/dev/null");
    const std::string messages = Slurp(errors);
    EXPECT_EQ(status, 0) << messages;
    EXPECT_EQ(messages.find("ROM"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("Could not"), std::string::npos) << messages;
    EXPECT_TRUE(fs::exists(set / "state.dat")) << "the player's files go to the set's folder";
}

// With no input the program runs the boot screen, the opening and the title,
// whose idle time starts the demonstration of the player's character: the
// recorded practice run, which ends by itself. The player's files stay as
// they were but for the character their options keep.
TEST(SampleData, WithoutInputTheProgramShowsADemonstrationAndLeavesThePlayersFiles) {
    const std::string program = Program();
    if (program.empty()) GTEST_SKIP() << "the program was not found";
    ScratchFolder folder;
    const fs::path set = folder.Path() / "set";
    ASSERT_TRUE(sample_data::WriteSampleSet(sample_data::BuildSampleSet(), set.string()));
    const fs::path errors = folder.Path() / "stderr.txt", digests = folder.Path() / "digests.txt";
    auto run = [&](int frames) {
        return Shell(
            "cd '" + folder.Path().string() +
            "' && env KOLVAREN_HOST=headless KOLVAREN_MAX_FRAMES=" + std::to_string(frames) +
            " KOLVAREN_DIGEST='" + digests.string() + "' '" + program + "' '" +
            (set / "environment.txt").string() + "' 2>'" + errors.string() + "' >/dev/null");
    };
    // A first start makes the player's files (character 0, the default); the
    // second runs from the boot screen through a demonstration into the next
    // opening. Under the sanitizers the player's character is first made 3,
    // as an ending leaves it, for the short demonstration 93, after which
    // the next is 0.
    ASSERT_EQ(run(300), 0) << Slurp(errors);
    const u32 character = kSanitized ? 3 : 0, next = kSanitized ? 0 : 1;
    if (kSanitized) {
        std::string state = Slurp(set / "state.dat");
        ASSERT_GE(state.size(), 20u);
        u32 options = 0;
        std::memcpy(&options, state.data() + 16, 4);
        options = (options & ~kOptCharacter) | character << 14;
        std::memcpy(state.data() + 16, &options, 4);
        std::ofstream(set / "state.dat", std::ios::binary | std::ios::trunc) << state;
    }
    const auto before = Files(set);
    const sample_data::DemoRecording* demo = nullptr;
    for (const sample_data::DemoRecording& d : sample_data::SampleDemonstrations())
        if (d.entry == 90 + character) demo = &d;
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(run(6500 + static_cast<int>(demo->frames) + 300), 0) << Slurp(errors);
    const std::string messages = Slurp(errors);
    EXPECT_EQ(messages.find("This program will be closed."), std::string::npos) << messages;
    // The modes of the logic frames (the front end's scenes run none), each
    // with its number of frames: the demonstration's, which stops on its
    // recording's last frame, well before the frame limit would stop it.
    std::vector<std::pair<int, int>> modes;
    // A line: logic frame, mode, digest (and what follows).
    std::istringstream lines(Slurp(digests));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        unsigned long long frame = 0;
        int mode = 0;
        if (!(fields >> frame >> mode)) continue;
        if (modes.empty() || modes.back().first != mode) modes.emplace_back(mode, 0);
        ++modes.back().second;
    }
    std::string visited;
    for (const auto& [m, n] : modes) visited += " " + std::to_string(m) + "x" + std::to_string(n);
    const auto shown = std::find_if(modes.begin(), modes.end(),
                                    [](const auto& m) { return m.first == kModeDemo; });
    ASSERT_TRUE(shown != modes.end()) << visited;
    EXPECT_EQ(shown->second, static_cast<int>(demo->frames)) << visited;
    // The one change: the option word that "state.dat" keeps at offset 16
    // holds the character of the next demonstration (the demonstration steps
    // it; the program saves its options as it closes).
    const auto after = Files(set);
    EXPECT_EQ(after.size(), before.size());
    for (auto [name, bytes] : after) {
        const auto old = before.find(name);
        ASSERT_TRUE(old != before.end()) << name << " is new";
        if (name == "state.dat" && bytes.size() >= 20 && old->second.size() >= 20) {
            u32 now = 0, then = 0;
            std::memcpy(&now, bytes.data() + 16, 4);
            std::memcpy(&then, old->second.data() + 16, 4);
            EXPECT_EQ(now & ~kOptCharacter, then & ~kOptCharacter);
            EXPECT_EQ(then & kOptCharacter, character << 14);
            EXPECT_EQ(now & kOptCharacter, next << 14);
            bytes.replace(16, 4, old->second, 16, 4);
        }
        EXPECT_TRUE(old->second == bytes) << name << " changed";
    }
}

}  // namespace
