#pragma once
// Record tables: the ranking and best records with their snapshots.
#include "engine/base/types.h"

class CRecordTable {};
