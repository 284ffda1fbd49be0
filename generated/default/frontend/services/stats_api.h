// The level play record, the statistics rows and read completions, the statistics manager, the leaderboard reads and their access for the UI: the islands the rest of the game calls.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "frontend/services/stats_records.h"

namespace tavo::frontend::services {

}  // namespace tavo::frontend::services
