/*
 * Folds the state of the play into a 64-bit FNV-1a hash, so that two runs can be compared by one
 * number. WorldDigest threads a single hash through every section, which makes the order and
 * number of mixed words part of the result: adding, dropping or moving a field changes the digest
 * even for the same state. WorldDigestParts hashes the same sections separately, each from the
 * starting value, so a mismatch can be narrowed down to a section and, in the lists, to an object.
 * The world is only read.
 */
#include "world/objects/world_digest.h"

#include <utility>

#include "engine/app/game_world.h"
#include "engine/base/random.h"
#include "world/world_frame.h"

namespace {

constexpr u64 kFnvOffset = 0xcbf29ce484222325ull;
constexpr u64 kFnvPrime = 0x100000001b3ull;

// FNV-1a over the four bytes of a word, lowest first.
u64 Mix(u64 h, u32 word) {
    // Shifting the bytes out, instead of reading them from memory, gives the same hash on machines
    // of either byte order. The word 0x01020304 feeds 04, 03, 02, 01.
    for (int i = 0; i < 4; ++i) {
        h ^= (word >> (8 * i)) & 0xFFu;
        h *= kFnvPrime;
    }
    return h;
}
// Signed values go in as their two's complement bits, so -1 is mixed as 0xFFFFFFFF. A 64-bit value
// fits neither overload better than the other and has to be split by the caller.
u64 Mix(u64 h, i32 word) { return Mix(h, static_cast<u32>(word)); }

// The option bits that steer the play itself.
constexpr u32 kGameOptions = kOptPractice | kOptKeyControl | kOptCaptureShield | kOptCharacter;

// The enemies' own members beside the shared object fields.
u64 DigestEnemies(u64 h) {
    for (const CGameObject* o = theWorld.m_enemyList.Head(); o != nullptr; o = o->m_next) {
        // The cast holds because the enemy list creates CEnemy objects only; an object of another
        // type in this chain would be read out of bounds.
        const CEnemy* e = static_cast<const CEnemy*>(o);
        h = Mix(h, e->m_lockCount);
        h = Mix(h, static_cast<u32>(e->m_lockMarked));
        h = Mix(h, e->m_nextLaserFrame);
        h = Mix(h, e->m_lockBlockedUntil);
        h = Mix(h, e->m_shotValue);
    }
    return h;
}

// The script player's place in its sequence (the script's bytes follow from its id).
u64 DigestScript(u64 h) {
    const CScriptPlayer& s = theWorld.m_script;
    h = Mix(h, s.m_holds.m_bits);
    h = Mix(h, s.m_frame);
    h = Mix(h, static_cast<u32>(s.m_scriptId));
    for (const u16 id : s.m_queue) h = Mix(h, static_cast<u32>(id));
    h = Mix(h, static_cast<i32>(s.m_sequence));
    h = Mix(h, static_cast<u32>(s.Loaded()));
    h = Mix(h, s.CursorOffset());
    h = Mix(h, static_cast<u32>(s.m_finished));
    return h;
}

// The emitters' state (not their tracks, which follow from the parameters and
// show through the particles' sprites) and the bands with their motion.
u64 DigestBackdrop(u64 h) {
    const CGameWorld& w = theWorld;
    for (const CParticleEmitter& e : w.m_emitters.m_emitters) {
        // The flag is mixed before the skip, so an idle emitter still adds one word, and whatever
        // its other members hold from earlier use has no effect.
        h = Mix(h, static_cast<u32>(e.m_active));
        if (!e.m_active) continue;
        for (i32 v : e.m_params.value) h = Mix(h, v);
        for (i32 v : e.m_morphDelta.value) h = Mix(h, v);
        h = Mix(h, e.m_morphFramesLeft);
        h = Mix(h, e.m_trackFlags);
        h = Mix(h, e.m_spawnAccumulator);
        for (const CParticle* p = e.m_head; p != nullptr; p = p->m_next) {
            h = Mix(h, p->m_trackIndex);
            h = Mix(h, p->m_kind);
            h = Mix(h, p->m_spreadX);
            h = Mix(h, p->m_spreadY);
            h = Mix(h, p->m_size);
            // A particle without a sprite adds no words for it, and its address is never mixed,
            // since addresses may differ between equal runs.
            if (const Sprite* s = p->m_sprite) {
                h = Mix(h, s->destX);
                h = Mix(h, s->destY);
            }
        }
    }
    const CColorBands& b = w.m_bands;
    h = Mix(h, b.Count());
    h = Mix(h, b.CurrentBand());
    h = Mix(h, b.Offset());
    h = Mix(h, b.StepsLeft());
    h = Mix(h, b.Speed());
    // Only the first Count() entries are read; anything beyond them does not reach the digest.
    for (i32 i = 0; i < b.Count(); ++i) {
        h = Mix(h, static_cast<u32>(b.Entries()[i].colour));
        h = Mix(h, static_cast<i32>(b.Entries()[i].height));
    }
    return h;
}

// The flashback banks: the current bank and place, and which places hold a
// blob (one bit a place, 32 places a word).
u64 DigestBanks(u64 h) {
    const CMoviePlayer& m = theWorld.m_movie;
    h = Mix(h, m.m_bank);
    h = Mix(h, m.m_slot);
    for (const auto& bank : m.m_banks) {
        // Collects the occupied places of one bank. Place 33, for instance, sets bit 1 of the
        // second word.
        u32 word = 0;
        for (u32 place = 0; place < bank.size(); ++place) {
            if (bank[place]) word |= 1u << (place & 31);
            // The word is mixed when its 32 bits are used up or the bank ends. A bank of 40 places
            // gives two words, at places 31 and 39; one of 32 gives a single word, since both
            // conditions meet at place 31. An empty bank gives none.
            if ((place & 31) == 31 || place + 1 == bank.size()) {
                h = Mix(h, word);
                word = 0;
            }
        }
    }
    return h;
}

// The score keeper's and the life counter's counting state (not their
// display, the record to beat or its snapshot, which follow the shown
// frames and the player's files).
u64 DigestStats(u64 h, const PlayStats& s) {
    h = Mix(h, s.kills);
    h = Mix(h, s.laserKills);
    h = Mix(h, static_cast<u32>(s.captures));
    h = Mix(h, static_cast<u32>(s.maxLaserHit));
    h = Mix(h, static_cast<u32>(s.maxRate));
    h = Mix(h, static_cast<u32>(s.shou));
    h = Mix(h, static_cast<u32>(s.kun));
    return h;
}

u64 DigestScoring(u64 h) {
    const CScoreKeeper& s = theWorld.m_score;
    h = Mix(h, s.m_score);
    h = Mix(h, s.m_totalDestroyed);
    h = Mix(h, s.m_totalLaser);
    h = Mix(h, s.m_totalAppeared);
    h = Mix(h, s.m_stageScore);
    h = Mix(h, s.m_stageDestroyed);
    h = Mix(h, s.m_stageLaser);
    h = Mix(h, s.m_stageAppeared);
    h = Mix(h, static_cast<i32>(s.m_stage));
    h = Mix(h, static_cast<i32>(s.m_gauge));
    h = Mix(h, static_cast<i32>(s.m_laserKills50));
    h = Mix(h, static_cast<u32>(s.m_levelUpPending));
    h = Mix(h, static_cast<i32>(s.m_kunLevel));
    h = Mix(h, s.m_shouBonus);
    h = Mix(h, s.m_nextExtend);
    // The same fields twice, for the whole play and then for the stage; the order keeps a count
    // moved from one to the other visible.
    h = DigestStats(h, s.m_total);
    h = DigestStats(h, s.m_stageStats);
    const CLifeCounter& l = theWorld.m_lives;
    h = Mix(h, l.m_livesLeft);
    h = Mix(h, l.m_missesTotal);
    h = Mix(h, l.m_missesStage);
    h = Mix(h, l.m_continuesLeft);
    h = Mix(h, l.m_continuesTotal);
    h = Mix(h, l.m_continuesStage);
    return h;
}

// The song's logic position, which the bar-sync task and the final boss read.
u64 DigestSongClock(u64 h) {
    const CSongClock& c = theWorld.m_music.Clock();
    h = Mix(h, c.Song());
    h = Mix(h, c.Frames());
    h = Mix(h, c.Tick());
    // The budget is wider than a word, so its low half goes in first and then its high half.
    h = Mix(h, static_cast<u32>(c.Budget()));
    h = Mix(h, static_cast<u32>(c.Budget() >> 32));
    h = Mix(h, c.Tempo());
    h = Mix(h, c.TempoOverride());
    h = Mix(h, c.RepeatsLeft());
    h = Mix(h, static_cast<u32>(c.Finished()));
    return h;
}

}  // namespace

// Mixes an object's values but not its links, its routine or its handle. A routine that was
// swapped therefore shows only once it changes one of these values.
u64 DigestObject(const CGameObject& object, u64 h) {
    const CGameObject* o = &object;
    h = Mix(h, o->m_typeId);
    h = Mix(h, o->m_x);
    h = Mix(h, o->m_y);
    h = Mix(h, o->m_size);
    h = Mix(h, static_cast<u32>(o->m_hittable));
    h = Mix(h, o->m_life);
    for (i32 w : o->m_work) h = Mix(h, w);
    h = Mix(h, static_cast<u32>(o->m_alive));
    // Without a sprite nothing is mixed in its place.
    if (const Sprite* s = o->m_sprite) {
        h = Mix(h, s->slot);
        h = Mix(h, s->src.left);
        h = Mix(h, s->src.top);
        h = Mix(h, s->src.right);
        h = Mix(h, s->src.bottom);
        h = Mix(h, s->destX);
        h = Mix(h, s->destY);
        h = Mix(h, static_cast<u32>(s->visible));
    }
    return h;
}

u64 DigestList(const CObjectList& list, u64 h) {
    // The number and the count go in ahead of the objects, so even empty lists contribute words of
    // their own. Dead objects are included until the walk frees them, so a death and the later
    // freeing each change the digest.
    h = Mix(h, static_cast<u32>(list.ListNumber()));
    h = Mix(h, list.Count());
    for (const CGameObject* o = list.Head(); o != nullptr; o = o->m_next) h = DigestObject(*o, h);
    return h;
}

namespace {

// The world's own words.
u64 DigestWords(u64 h) {
    const CGameWorld& w = theWorld;
    h = Mix(h, theRandomSeed);
    // Masked, so that runs whose other options differ still agree.
    h = Mix(h, w.m_options.m_bits & kGameOptions);
    h = Mix(h, w.m_playerX);
    h = Mix(h, w.m_playerY);
    h = Mix(h, static_cast<u32>(w.m_releaseLasers));
    h = Mix(h, w.m_liveLasers);
    h = Mix(h, w.m_lasersFired);
    h = Mix(h, w.m_lasersPending);
    h = Mix(h, w.m_laserHits);
    h = Mix(h, w.m_frameCount);
    h = Mix(h, static_cast<i32>(w.m_level));
    h = Mix(h, static_cast<u32>(w.m_shotsSuppressed));
    h = Mix(h, static_cast<u32>(w.m_podsRecall));
    h = Mix(h, static_cast<u32>(w.m_continuePrompt));
    h = Mix(h, w.m_progress.m_bits);
    h = Mix(h, w.m_bonusFlags.m_bits);
    return h;
}

}  // namespace

u64 WorldDigest() {
    const CGameWorld& w = theWorld;
    u64 h = kFnvOffset;
    h = DigestWords(h);
    h = DigestScript(h);
    h = DigestScoring(h);
    // In the order the frame updates them.
    h = DigestList(w.m_playerList, h);
    h = DigestList(w.m_playerShotList, h);
    h = DigestList(w.m_enemyList, h);
    // Enemy members come right after the shared fields of the same list, in a second pass over the
    // chain.
    h = DigestEnemies(h);
    h = DigestList(w.m_enemyShotList, h);
    h = DigestList(w.m_effectList, h);
    h = DigestList(w.m_overlayList, h);
    h = DigestList(w.m_taskList, h);
    h = DigestBackdrop(h);
    h = DigestBanks(h);
    h = DigestSongClock(h);
    return h;
}

// Each part starts from kFnvOffset and not from the part before, so one difference does not spread
// to the parts after it. The parts cannot be combined into the value of WorldDigest.
std::vector<DigestPart> WorldDigestParts() {
    const CGameWorld& w = theWorld;
    std::vector<DigestPart> parts;
    auto add = [&parts](const char* name, u64 digest) {
        parts.push_back(DigestPart{name, digest, {}, {}});
    };
    auto addList = [&parts](const char* name, const CObjectList& list) {
        // Kept as a chained digest of the whole list, which also notices a changed order or count.
        DigestPart part{name, DigestList(list, kFnvOffset), {}, {}};
        for (const CGameObject* o = list.Head(); o != nullptr; o = o->m_next) {
            // typeIds and objects grow together, so index i in both belongs to the i-th object of
            // the chain. Each object is hashed from the starting value, so a difference in one
            // leaves the digests of its neighbours equal.
            part.typeIds.push_back(o->m_typeId);
            part.objects.push_back(DigestObject(*o, kFnvOffset));
        }
        parts.push_back(std::move(part));
    };
    add("world words", DigestWords(kFnvOffset));
    add("script", DigestScript(kFnvOffset));
    add("scoring", DigestScoring(kFnvOffset));
    addList("player list", w.m_playerList);
    addList("player shot list", w.m_playerShotList);
    addList("enemy list", w.m_enemyList);
    // An enemy that differs only in m_lockCount shows up here and not in the enemy list part,
    // which covers the shared fields alone.
    add("enemy members", DigestEnemies(kFnvOffset));
    addList("enemy shot list", w.m_enemyShotList);
    addList("effect list", w.m_effectList);
    addList("overlay list", w.m_overlayList);
    addList("task list", w.m_taskList);
    add("backdrop", DigestBackdrop(kFnvOffset));
    add("flashback banks", DigestBanks(kFnvOffset));
    add("song clock", DigestSongClock(kFnvOffset));
    return parts;
}
