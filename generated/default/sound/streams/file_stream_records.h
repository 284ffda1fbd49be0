// SoundFileStream: the stream over a C runtime file or a section of a cached file. Guest records.
#pragma once

#include <cstdint>

namespace tavo::sound::streams {}  // namespace tavo::sound::streams
