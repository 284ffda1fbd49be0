// Strings in streams: the length-prefixed and zero-terminated forms.
#pragma once

#include <cstdint>

#include "sound/streams/stream_strings_records.h"
namespace tavo::sound::streams {}  // namespace tavo::sound::streams
