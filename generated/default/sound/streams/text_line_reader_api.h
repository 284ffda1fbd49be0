// The buffered text-file line reader on the system library's file calls.
#pragma once

#include <cstdint>

#include "sound/streams/text_line_reader_records.h"
namespace tavo::sound::streams {}  // namespace tavo::sound::streams
