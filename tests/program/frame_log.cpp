/*
 * Records a digest of the game world after each logic frame and tells where two such recordings
 * first part. The hook fills the log while the rig runs, and the comparison then walks both logs
 * by frame number. The finer report by part and object needs logs that were both kept with parts.
 */
#include "tests/program/frame_log.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace program_checks {

namespace {

std::string Hex(u64 value) {
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

}  // namespace

// The hook holds `log` by reference, so the log must outlive it. A later call puts its own hook in
// place of this one.
void KeepFrames(fixtures::GameModeRig& rig, FrameLog& log, bool keepParts) {
    rig.Frame().m_onLogicFrame = [&log, keepParts] {
        log.digests.push_back(WorldDigest());
        if (keepParts) log.parts.push_back(WorldDigestParts());
    };
}

std::string FirstDifference(const FrameLog& want, const FrameLog& got) {
    const std::size_t frames = std::min(want.digests.size(), got.digests.size());
    std::size_t frame = 0;
    while (frame < frames && want.digests[frame] == got.digests[frame]) ++frame;
    // No frame differs in the shared length, so only the lengths can: equal ones give the empty
    // string, which means no difference.
    if (frame == frames) {
        if (want.digests.size() == got.digests.size()) return {};
        return "the runs took " + std::to_string(want.digests.size()) + " and " +
               std::to_string(got.digests.size()) + " frames";
    }
    std::string report = "the worlds part at frame " + std::to_string(frame) + ": " +
                         Hex(want.digests[frame]) + " against " + Hex(got.digests[frame]);
    // Logs kept without parts end here, with the frame and digests alone.
    if (frame >= want.parts.size() || frame >= got.parts.size()) return report;
    const std::vector<DigestPart>& a = want.parts[frame];
    const std::vector<DigestPart>& b = got.parts[frame];
    for (std::size_t p = 0; p < a.size() && p < b.size(); ++p) {
        if (a[p].digest == b[p].digest) continue;
        report += "\n  in the " + a[p].name;
        if (a[p].objects.size() != b[p].objects.size())
            report += " (" + std::to_string(a[p].objects.size()) + " objects against " +
                      std::to_string(b[p].objects.size()) + ")";
        const std::size_t n = std::min(a[p].objects.size(), b[p].objects.size());
        for (std::size_t o = 0; o < n; ++o) {
            // Digests and type ids run in parallel, and a change in either counts.
            if (a[p].objects[o] == b[p].objects[o] && a[p].typeIds[o] == b[p].typeIds[o]) continue;
            char line[96];
            std::snprintf(line, sizeof line, ", first at object %zu (type %08x against %08x)", o,
                          a[p].typeIds[o], b[p].typeIds[o]);
            report += line;
            break;
        }
    }
    return report;
}

}  // namespace program_checks
