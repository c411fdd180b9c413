#pragma once
// The movie player and flashback banks.
#include "engine/base/types.h"

class CMoviePlayer {};
