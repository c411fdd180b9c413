#pragma once
// Structural check of an object list: the chain ends at the tail, has no
// cycle, and its length equals the count and the sprite nodes, each object's
// sprite lying in the list's own sprite list.
#include <string>

class CObjectList;

// Empty when sound; otherwise what is wrong.
std::string CheckObjectList(const CObjectList& list);
// The same over the seven lists of theWorld.
std::string CheckWorldLists();
