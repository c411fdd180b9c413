#pragma once
// One 64-bit hash over everything that decides what the world does next:
// the random seed, the game-state words of theWorld and every object of
// every list in list order, then the emitters and the colour bands. Replay
// and determinism checks compare digests frame by frame. Presentation choices
// (sound, music, remap, page flip, brightness, blink) and sprite visibility
// are left out, so changing them changes no digest.
#include "engine/base/types.h"

class CObjectList;

u64 WorldDigest();
// The part of the digest one list contributes, folded into seed.
u64 DigestList(const CObjectList& list, u64 seed);
