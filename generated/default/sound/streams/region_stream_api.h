// The file region stream.
#pragma once

#include <cstdint>

#include "sound/streams/region_stream_records.h"
namespace tavo::sound::streams {}  // namespace tavo::sound::streams
