// The achievements, the achievement award and the progress statistic, the friend list: the islands the rest of the game calls.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "frontend/services/achievements_records.h"

namespace tavo::frontend::services {

}  // namespace tavo::frontend::services
