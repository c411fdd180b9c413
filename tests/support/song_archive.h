#pragma once
// Puts entries straight into the resource archive's body (as a loaded
// "resource.rom" would leave it), for tests of the parts that read entries.
#include <map>
#include <vector>

#include "engine/base/types.h"

// Entries 1..highest of the map (missing ones empty) become the body;
// CResourceRom::Free releases it.
void InstallArchiveEntries(const std::map<u16, std::vector<u8>>& entries);
