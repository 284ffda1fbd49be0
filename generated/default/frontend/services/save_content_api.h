// Save content storage: finding, creating, writing and loading the save package, its space and its picture: the islands the rest of the game calls.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "frontend/services/save_content_records.h"

namespace tavo::frontend::services {

}  // namespace tavo::frontend::services
