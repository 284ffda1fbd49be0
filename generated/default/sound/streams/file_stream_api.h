// SoundFileStream: the stream over a C runtime file or a section of a cached file.
#pragma once

#include <cstdint>

#include "sound/streams/file_stream_records.h"
namespace tavo::sound::streams {}  // namespace tavo::sound::streams
