// The sound engine's wrappers of the C runtime's file calls.
#pragma once

#include <cstdint>

#include "sound/streams/crt_files_records.h"
namespace tavo::sound::streams {}  // namespace tavo::sound::streams
