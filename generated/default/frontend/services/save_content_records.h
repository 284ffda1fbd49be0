// The save content storage's records: the content and device records, the save file header.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::frontend::services {

}  // namespace tavo::frontend::services
