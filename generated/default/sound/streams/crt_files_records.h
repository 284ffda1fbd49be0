// The sound engine's wrappers of the C runtime's file calls. Guest records.
#pragma once

#include <cstdint>

namespace tavo::sound::streams {}  // namespace tavo::sound::streams
