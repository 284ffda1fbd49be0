// The level play record, the statistics rows, the statistics manager and the leaderboard reads.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::frontend::services {

}  // namespace tavo::frontend::services
