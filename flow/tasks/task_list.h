#pragma once
// The list of system tasks.
#include "engine/base/types.h"

class CTaskList {};
