// SoundMemoryStream: the read-only stream over a block of memory.
#pragma once

#include <cstdint>

#include "sound/streams/memory_stream_records.h"
namespace tavo::sound::streams {}  // namespace tavo::sound::streams
