// SoundMemoryStream: the read-only stream over a block of memory. Guest records.
#pragma once

#include <cstdint>

namespace tavo::sound::streams {}  // namespace tavo::sound::streams
