#pragma once
// One 64-bit hash over everything that decides what the world does next:
// the random seed, the game-state words of theWorld and every object of
// every list in list order, then the emitters and the colour bands. Replay
// and determinism checks compare digests frame by frame. Presentation choices
// (sound, music, remap, page flip, brightness, blink) and sprite visibility
// are left out, so changing them changes no digest.
#include <string>
#include <vector>

#include "engine/base/types.h"

class CGameObject;
class CObjectList;

u64 WorldDigest();
// The part of the digest one list contributes, folded into seed.
u64 DigestList(const CObjectList& list, u64 seed);

// The digest in its parts, for finding where two worlds part: the world's
// own words, the script, the scoring, each list (with the digest and type of
// each of its objects in list order), the enemies' members, the backdrop,
// the flashback banks and the song clock. Each part is digested on its own.
struct DigestPart {
    std::string name;
    u64 digest = 0;
    std::vector<u32> typeIds;
    std::vector<u64> objects;
};
std::vector<DigestPart> WorldDigestParts();
// One object's fields as DigestList takes them, folded into seed.
u64 DigestObject(const CGameObject& object, u64 seed);
