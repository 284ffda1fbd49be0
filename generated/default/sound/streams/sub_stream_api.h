// SoundSubStream: a window of another stream (the stream view).
#pragma once

#include <cstdint>

#include "sound/streams/sub_stream_records.h"
namespace tavo::sound::streams {}  // namespace tavo::sound::streams
