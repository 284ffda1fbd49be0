// The stream scalar routines: words, ids, floats and vectors, byte order per the serial
// configuration.
#pragma once

#include <cstdint>

#include "sound/streams/stream_scalars_records.h"
namespace tavo::sound::streams {}  // namespace tavo::sound::streams
