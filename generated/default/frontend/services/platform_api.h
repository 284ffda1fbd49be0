// The platform services object and its facade, the online services holder, the notices and buffers, the online glue, start-up and shutdown: the islands the rest of the game calls.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "frontend/services/platform_records.h"

namespace tavo::frontend::services {

}  // namespace tavo::frontend::services
