// The stream scalar routines: words, ids, floats and vectors, byte order per the serial
// configuration. Guest records.
#pragma once

#include <cstdint>

namespace tavo::sound::streams {}  // namespace tavo::sound::streams
