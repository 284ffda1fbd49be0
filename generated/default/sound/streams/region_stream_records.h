// The file region stream. Guest records.
#pragma once

#include <cstdint>

namespace tavo::sound::streams {}  // namespace tavo::sound::streams
