#include "tools/sample_data/sample_pilot.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "enemies/shot_family32.h"
#include "engine/app/game_world.h"
#include "flow/overlays/overlay_family51.h"
#include "player/player_common.h"
#include "player/player_units.h"
#include "tools/sample_data/sample_data.h"

namespace sample_data {

namespace {

// The set is made once for the whole program: the archive's entries, and
// every file but the archive.
struct SampleSet {
    Entries entries;
    FileSet files;
};

const SampleSet& TheSet() {
    static const SampleSet set = [] {
        SampleSet s;
        s.entries = BuildEntries();
        s.files = BuildSampleSet();
        s.files.erase("resource.rom");
        return s;
    }();
    return set;
}

}  // namespace

std::unique_ptr<fixtures::GameModeRig> MakeSampleRig() {
    const SampleSet& set = TheSet();
    auto rig = std::make_unique<fixtures::GameModeRig>(
        std::map<u16, std::vector<u8>>(set.entries.begin(), set.entries.end()));
    for (const auto& [name, bytes] : set.files) rig->Folder().Write(name, bytes);
    return rig;
}

namespace {

// The bodies that never harm the ship, and the top bytes of the enemy-shot
// list: bullets and chains harm, items are picked up.
constexpr TypeId kHarmlessBodies[] = {0x27000011, 0x29000013};
constexpr u32 kGroupMask = 0x3f000000;
constexpr u32 kGroupItem = 0x32000000;

// The field the ship's cursor is held in while it steers.
constexpr i32 kLeft = 24, kRight = 616, kTop = 24, kBottom = 456;

// How far ahead a move is judged, and the clearance below which a threat
// counts against it.
constexpr int kHorizon = 20;
constexpr i32 kMargin = 22;

// Lock-on volleys: the sight is held out at most this long, and a new one
// waits this long after the last.
constexpr int kLockFrames = 72;
constexpr int kLockPause = 45;

struct Threat {
    i32 x, y, vx, vy;
    i32 reach;  // the sum of sizes at which the diamond test meets the ship
};

// What the pilot keeps from frame to frame.
struct PilotState {
    int frames = 0;
    std::map<u32, POINT> last;  // positions of the last frame by handle
    int locking = 0;            // frames the sight has been out; 0: none
    int sinceLock = 0;
    POINT goal{140, 240};
    bool hasGoal = false;
    std::vector<Patience> patience;
    std::set<TypeId> seen;  // every kind the enemy list has held
};

i32 Reach(i32 a, i32 b) { return a - (a >> 2) + b - (b >> 2); }

bool Harmless(TypeId kind) {
    return std::find(std::begin(kHarmlessBodies), std::end(kHarmlessBodies), kind) !=
           std::end(kHarmlessBodies);
}

bool OnScreen(const CGameObject& o, i32 margin) {
    return o.m_x >= -margin && o.m_x < 640 + margin && o.m_y >= -margin && o.m_y < 480 + margin;
}

CGameObject* FindShip() {
    for (CGameObject* o = theWorld.m_playerList.Head(); o != nullptr; o = o->m_next)
        if (o->m_typeId == kShip && o->m_alive != 0) return o;
    return nullptr;
}

bool NameEntryOpen() {
    for (const CGameObject* o = theWorld.m_overlayList.Head(); o != nullptr; o = o->m_next)
        if (o->m_typeId == kOverlayNameEntry) return true;
    return false;
}

// A threat's velocity from where it stood the frame before (none when it is
// new or jumped).
Threat MakeThreat(const CGameObject& o, const std::map<u32, POINT>& last, i32 shipSize) {
    Threat t{o.m_x, o.m_y, 0, 0, Reach(shipSize, o.m_size)};
    const auto it = last.find(o.Handle());
    if (it != last.end()) {
        const i32 vx = o.m_x - it->second.x, vy = o.m_y - it->second.y;
        if (std::abs(vx) < 40 && std::abs(vy) < 40) {
            t.vx = vx;
            t.vy = vy;
        }
    }
    return t;
}

// The threats that can come near the ship within the horizon.
std::vector<Threat> Threats(const CGameObject& ship, const std::map<u32, POINT>& last) {
    std::vector<Threat> threats;
    const CGameWorld& w = theWorld;
    const auto consider = [&](const Threat& t) {
        const i32 far = t.reach + kMargin + kHorizon * (8 + std::abs(t.vx) + std::abs(t.vy));
        if (std::abs(t.x - ship.m_x) + std::abs(t.y - ship.m_y) < far) threats.push_back(t);
    };
    // What is not hittable yet may become so (a beam's segments some frames
    // after they are laid, a boss on the frame it shows itself), so all that
    // still lives counts.
    for (const CGameObject* o = w.m_enemyShotList.Head(); o != nullptr; o = o->m_next) {
        if (o->m_life == 0 || (o->m_typeId & kGroupMask) == kGroupItem) continue;
        consider(MakeThreat(*o, last, ship.m_size));
    }
    if (!w.m_progress.Test(kProgUntouchable))
        for (const CGameObject* o = w.m_enemyList.Head(); o != nullptr; o = o->m_next) {
            const bool mayShow = o->m_life != 0 && o->m_size >= 96;
            if ((o->m_hittable == 0 && !mayShow) || Harmless(o->m_typeId)) continue;
            consider(MakeThreat(*o, last, ship.m_size));
        }
    return threats;
}

// The cost of threats met by a ship that moves (vx, vy) a frame from (x, y):
// a hit costs most, the sooner the more; a near pass by its closeness.
i64 Danger(const std::vector<Threat>& threats, i32 x, i32 y, i32 vx, i32 vy, int horizon) {
    i64 cost = 0;
    i32 px = x, py = y;
    for (int t = 1; t <= horizon; ++t) {
        px = std::clamp(px + vx, kLeft, kRight);
        py = std::clamp(py + vy, kTop, kBottom);
        const i64 weight = horizon + 1 - t;
        for (const Threat& h : threats) {
            // The farther ahead, the less sure the threat's path: fast ones
            // may turn.
            const i32 doubt = t * (1 + ((std::abs(h.vx) + std::abs(h.vy)) >> 2));
            const i32 c =
                std::abs(h.x + h.vx * t - px) + std::abs(h.y + h.vy * t - py) - h.reach - doubt;
            if (c <= 0) {
                cost += 40000 * weight;
            } else if (c < kMargin) {
                cost += static_cast<i64>(kMargin - c) * (kMargin - c) * weight;
            }
        }
    }
    return cost;
}

// The enemy to line up with: the largest destructible one on the screen,
// of equal ones the nearest.
const CGameObject* ChooseTarget(const CGameObject& ship) {
    const CGameObject* best = nullptr;
    i32 bestDistance = 0;
    for (const CGameObject* o = theWorld.m_enemyList.Head(); o != nullptr; o = o->m_next) {
        if (o->m_hittable == 0 || o->m_life == -1 || o->m_life == 0 || !OnScreen(*o, -8)) continue;
        const i32 d = std::abs(o->m_x - ship.m_x) + std::abs(o->m_y - ship.m_y);
        if (best == nullptr || o->m_size > best->m_size ||
            (o->m_size == best->m_size && d < bestDistance)) {
            best = o;
            bestDistance = d;
        }
    }
    return best;
}

// The cost of large bodies passing a ship that stands at (x, y) over the
// next frames: the body of a large enemy sweeps a wide lane, which the ship
// must leave well before the short look ahead sees it come.
constexpr int kLongHorizon = 48;
i64 LaneDanger(const std::vector<Threat>& bodies, i32 x, i32 y) {
    i64 cost = 0;
    for (int t = 0; t <= kLongHorizon; t += 4) {
        const i64 weight = kLongHorizon + 8 - t;
        for (const Threat& h : bodies) {
            const i32 c = std::abs(h.x + h.vx * t - x) + std::abs(h.y + h.vy * t - y) - h.reach;
            if (c < 2 * kMargin) cost += static_cast<i64>(2 * kMargin - c) * weight;
        }
    }
    return cost;
}

// The large bodies on the field with their motion.
std::vector<Threat> Bodies(const CGameObject& ship, const std::map<u32, POINT>& last) {
    std::vector<Threat> bodies;
    if (theWorld.m_progress.Test(kProgUntouchable)) return bodies;
    for (const CGameObject* o = theWorld.m_enemyList.Head(); o != nullptr; o = o->m_next)
        if (o->m_hittable != 0 && o->m_size >= 32 && !Harmless(o->m_typeId))
            bodies.push_back(MakeThreat(*o, last, ship.m_size));
    return bodies;
}

// Where the ship would like to be: level with its target and in front of
// it, or on an item, out of the lanes of large bodies; of the places near the
// ship's height the cheapest.
POINT Goal(const CGameObject& ship, const CGameObject* target, const std::map<u32, POINT>& last) {
    const std::vector<Threat> bodies = Bodies(ship, last);
    std::vector<POINT> places;
    const i32 standX =
        target == nullptr ? 140 : std::clamp(target->m_x - target->m_size - 150, 60, 300);
    for (const i32 x : {standX, 80, 220})
        for (i32 y = kTop + 32; y <= kBottom - 32; y += 24) places.push_back({x, y});
    POINT best{standX, ship.m_y};
    i64 bestCost = 0;
    bool first = true;
    for (const POINT& at : places) {
        i64 cost = 40 * LaneDanger(bodies, at.x, at.y);
        cost += std::abs(at.x - standX) + std::abs(at.y - ship.m_y) / 2;
        if (target != nullptr) {
            // Level with the target within its reach, nearer its middle the better.
            const i32 off = std::abs(at.y - target->m_y);
            cost += off < target->m_size / 2 ? 2 * off : 400 + 4 * off;
        }
        if (first || cost < bestCost) {
            best = at;
            bestCost = cost;
            first = false;
        }
    }
    // An item is worth fetching unless the lanes make the place costly; the
    // short look ahead keeps the ship off the bodies on the way. The barrier
    // is worth most.
    // With the barrier on, the ship keeps its place and lets the final
    // waves work.
    if (theWorld.m_progress.Test(kProgBarrier)) return best;
    for (const CGameObject* o = theWorld.m_enemyShotList.Head(); o != nullptr; o = o->m_next) {
        if ((o->m_typeId & kGroupMask) != kGroupItem || !OnScreen(*o, -16)) continue;
        const bool barrier = o->m_typeId == kItemBarrier;
        // Other items only on the near side of the field and away from the
        // lanes of large bodies.
        if (!barrier && (o->m_x > 420 || LaneDanger(bodies, o->m_x, o->m_y) > 0)) continue;
        const i64 worth = barrier ? 1 << 30 : 800;
        const i64 cost = std::abs(o->m_x - ship.m_x) + std::abs(o->m_y - ship.m_y) - worth;
        if (cost < bestCost) {
            best = {o->m_x, o->m_y};
            bestCost = cost;
        }
    }
    return best;
}

// Where the sight goes: onto a large target, or else onto the nearest
// lockable enemy when one that shots cannot destroy is near.
bool LockPoint(const CGameObject& ship, const CGameObject* target, POINT& at) {
    if (target != nullptr && target->m_size >= 24) {
        at = {target->m_x, target->m_y};
        return true;
    }
    for (const CGameObject* o = theWorld.m_enemyList.Head(); o != nullptr; o = o->m_next)
        if (o->m_hittable != 0 && o->m_life == -1 && OnScreen(*o, 0) &&
            std::abs(o->m_x - ship.m_x) + std::abs(o->m_y - ship.m_y) < 260)
            return theWorld.m_enemyList.FindNearestLockable({ship.m_x, ship.m_y}, at);
    return false;
}

// The candidate moves: standing still, and 16 headings at three speeds.
std::vector<POINT> Moves() {
    static const std::vector<POINT> moves = [] {
        std::vector<POINT> m{{0, 0}};
        constexpr i32 kUnit[16][2] = {{8, 0},  {7, 3},  {6, 6},  {3, 7},   {0, 8},   {-3, 7},
                                      {-6, 6}, {-7, 3}, {-8, 0}, {-7, -3}, {-6, -6}, {-3, -7},
                                      {0, -8}, {3, -7}, {6, -6}, {7, -3}};
        for (const auto& u : kUnit)
            for (const i32 s : {3, 6, 8}) m.push_back({u[0] * s / 8, u[1] * s / 8});
        return m;
    }();
    return moves;
}

// Whether a boss is being spared: on the field, worn down below its mark,
// and not all of its awaited kinds seen yet.
bool Sparing(PilotState& p) {
    if (p.patience.empty()) return false;
    for (const CGameObject* o = theWorld.m_enemyList.Head(); o != nullptr; o = o->m_next)
        p.seen.insert(o->m_typeId);
    for (const CGameObject* o = theWorld.m_enemyList.Head(); o != nullptr; o = o->m_next)
        for (const Patience& wait : p.patience) {
            if (o->m_typeId != wait.boss || o->m_life == 0 || o->m_life >= wait.life) continue;
            for (const TypeId kind : wait.kinds)
                if (!p.seen.count(kind)) return true;
        }
    return false;
}

void Fly(fixtures::GameModeRig& rig, PilotState& p, u64 wait) {
    CGameWorld& w = theWorld;
    host::HeadlessInput& input = rig.Input();
    // The name entry is left to its own player.
    if (NameEntryOpen()) return;
    const bool sparing = Sparing(p);
    // Fire held, and pressed anew every 30 frames.
    input.SetMouseButton(0, !sparing && wait % 30 != 0);
    CGameObject* ship = FindShip();
    if (ship == nullptr || ShipWork(*ship).m_entryTimer < 120) {
        input.SetMouseButton(1, false);
        p.locking = 0;
        p.last.clear();
        return;
    }
    const std::vector<Threat> threats = Threats(*ship, p.last);
    const CGameObject* target = ChooseTarget(*ship);
    const bool sightSteers = player::Character() == 0;
    const i32 cx = w.m_input.m_cursorX, cy = w.m_input.m_cursorY;

    // A lock-on volley on a large target while the ship may stand still; it
    // is let go early when something comes near (the release covers the
    // ship for a moment).
    const i64 stillDanger = Danger(threats, ship->m_x, ship->m_y, 0, 0, sightSteers ? 10 : 4);
    POINT lockAt{};
    const bool lockable = LockPoint(*ship, target, lockAt);
    if (p.locking > 0) {
        ++p.locking;
        const bool done = p.locking > kLockFrames || !lockable;
        if (done || (sightSteers && stillDanger > 0)) {
            input.SetMouseButton(1, false);
            p.locking = 0;
            p.sinceLock = 0;
        } else if (sightSteers) {
            // The sight follows the cursor, which moves four times the mouse.
            input.MoveMouse((lockAt.x - cx) / 4, (lockAt.y - cy) / 4);
        }
    } else {
        ++p.sinceLock;
        const bool big = target != nullptr && target->m_size >= 24;
        // Against what only lasers wear down a short calm will do.
        const i64 calm =
            sightSteers ? Danger(threats, ship->m_x, ship->m_y, 0, 0, big ? kHorizon : 6) : 0;
        const bool worth = lockable;
        // Not within a few frames of a press of button 1, where the two
        // presses together would make a bomb.
        const u64 phase = wait % 30;
        if (worth && !sparing && p.sinceLock > kLockPause && calm == 0 && phase >= 5 &&
            phase <= 26) {
            input.SetMouseButton(1, true);
            p.locking = 1;
        }
    }

    if (p.locking == 0 || !sightSteers) {
        // The goal is chosen anew every few frames.
        if (wait % 6 == 0 || !p.hasGoal) {
            p.goal = Goal(*ship, target, p.last);
            p.hasGoal = true;
        }
        const POINT goal = p.goal;
        i64 bestCost = 0;
        POINT best{0, 0};
        bool first = true;
        for (const POINT& m : Moves()) {
            const i32 ex = std::clamp(ship->m_x + m.x * kHorizon, kLeft, kRight);
            const i32 ey = std::clamp(ship->m_y + m.y * kHorizon, kTop, kBottom);
            // Being far from the goal costs a little; so does hugging an
            // edge, where there is no room left to give way.
            const i32 gx = std::abs(goal.x - ex), gy = std::abs(goal.y - ey);
            i64 cost = Danger(threats, ship->m_x, ship->m_y, m.x, m.y, kHorizon) + 3 * gx + 6 * gy;
            const i32 edge = std::min({ex - kLeft, kRight - ex, ey - kTop, kBottom - ey});
            if (edge < 60) cost += 60 * (60 - edge);
            if (first || cost < bestCost) {
                bestCost = cost;
                best = m;
                first = false;
            }
        }
        // The ship closes a quarter of the way to the cursor each frame.
        const i32 tx = std::clamp(ship->m_x + 4 * best.x, kLeft, kRight);
        const i32 ty = std::clamp(ship->m_y + 4 * best.y, kTop, kBottom);
        input.MoveMouse(tx - cx, ty - cy);
    }

    p.last.clear();
    for (const CGameObject* o = w.m_enemyShotList.Head(); o != nullptr; o = o->m_next)
        p.last[o->Handle()] = {o->m_x, o->m_y};
    for (const CGameObject* o = w.m_enemyList.Head(); o != nullptr; o = o->m_next)
        p.last[o->Handle()] = {o->m_x, o->m_y};
}

}  // namespace

void ScriptPilot(fixtures::GameModeRig& rig, int frames, std::vector<Patience> patience) {
    CMainFrame& frame = rig.Frame();
    auto state = std::make_shared<PilotState>();
    state->frames = frames;
    state->patience = std::move(patience);
    frame.m_onFrameWaited = [&rig, state, script = frame.m_onFrameWaited](u64 wait) {
        if (script) script(wait);
        if (wait < static_cast<u64>(state->frames)) Fly(rig, *state, wait);
    };
}

void FollowNameEntry(fixtures::GameModeRig& rig) {
    CMainFrame& frame = rig.Frame();
    frame.m_onFrameWaited = [&rig, script = frame.m_onFrameWaited](u64 wait) {
        script(wait);
        for (const CGameObject* o = theWorld.m_overlayList.Head(); o != nullptr; o = o->m_next)
            if (o->m_typeId == kOverlayNameEntry) {
                rig.Input().MoveMouse(40, 40);
                rig.Input().SetMouseButton(0, wait % 2 == 0);
                return;
            }
    };
}

}  // namespace sample_data
