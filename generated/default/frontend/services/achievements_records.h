// The achievement list and its records, the friend list.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::frontend::services {

}  // namespace tavo::frontend::services
