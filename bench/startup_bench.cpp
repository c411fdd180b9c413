// Start-up of the program's own devices on the headless host: the time from
// the start of the start-up to the first presented frame, and the peak of
// the process's memory before the first song, with the installed General
// MIDI SoundFont and without one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/frame_devices.h"
#include "engine/app/game_world.h"
#include "engine/app/main_frame.h"
#include "engine/host/headless_host.h"
#include "engine/platform/synth.h"
#include "tests/support/record_writer.h"
#include "tests/support/rom_writer.h"
#include "tests/support/scratch_folder.h"

namespace {

// The process's peak resident memory in bytes since the last reset; 0 when
// the system does not tell.
double PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        long kilobytes = 0;
        if (std::sscanf(line.c_str(), "VmHWM: %ld kB", &kilobytes) == 1)
            return 1024.0 * static_cast<double>(kilobytes);
    }
    return 0;
}

bool ResetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

// Argument 0: the SoundFont the system installed; 1: none.
void BM_StartUpToFirstFrame(benchmark::State& state) {
    const std::vector<std::string> savedFonts = SoundFontCandidates();
    if (state.range(0) == 1) SoundFontCandidates().clear();
    const bool withFont = !FindSoundFont().empty();
    ScratchFolder folder;
    std::vector<std::vector<u8>> entries(78);
    entries[77] = fixtures::MakeSnapshotBlob(1, 0, 7);
    if (!romfile::WriteResourceFile(folder.File("resource.rom"), entries)) {
        state.SkipWithError("cannot write the archive");
        return;
    }
    ProcessInfo info;
    info.programPath = folder.File("kolvaren");
    info.currentFolder = folder.Path().string();
    SetProcessInfo(info);

    double peak = 0;
    bool resets = true;
    bool songBefore = false;
    bool fontReady = true;
    int presented = 0;
    for (auto _ : state) {
        host::SetHost(std::make_unique<host::HeadlessHost>());
        auto& video = static_cast<host::HeadlessHost&>(host::GetHost()).m_video;
        resets = ResetPeakResident() && resets;
        const auto start = std::chrono::steady_clock::now();
        {
            CMainFrame frame;
            if (!frame.CreateMainWindow("bench") || frame.StartUp() == 0) {
                state.SkipWithError("the start-up failed");
                break;
            }
            auto shown = std::chrono::steady_clock::now();
            // Up to the first presented frame; a program whose modes end
            // before one is shown is timed to the end of its start-up.
            while (video.m_presentCount == 0 && !frame.IsDestroyed()) {
                if (!frame.DispatchPosted()) host::GetHost().PumpEvents(frame);
            }
            if (video.m_presentCount > 0) {
                shown = std::chrono::steady_clock::now();
                ++presented;
            }
            state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
            // The worst case before the first song: the font has finished
            // loading and nothing has played. (A shut-down waits for the load
            // too, so the peak holds it either way.)
            if (!frame.IsDestroyed()) {
                CSynth* port = theWorld.m_music.MidiPort();
                if (port != nullptr) {
                    fontReady = port->FinishOpen() && fontReady;
                    songBefore = port->HasSong() || songBefore;
                } else if (withFont) {
                    fontReady = false;
                }
            }
            frame.DestroyWindow();
            peak = std::max(peak, PeakResidentBytes());
        }
        host::SetHost(nullptr);
    }
    SoundFontCandidates() = savedFonts;
    if (!fontReady) state.SkipWithError("the SoundFont did not load");
    if (songBefore) state.SkipWithError("a song played before the first frame");
    state.counters["peak_MB"] = peak / (1024.0 * 1024.0);
    state.counters["peak_reset"] = resets ? 1 : 0;
    state.counters["soundfont"] = withFont ? 1 : 0;
    state.counters["presented"] = presented;
}
BENCHMARK(BM_StartUpToFirstFrame)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(1);

}  // namespace

BENCHMARK_MAIN();
