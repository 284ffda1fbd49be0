// Strings in streams: the length-prefixed and zero-terminated forms. Guest records.
#pragma once

#include <cstdint>

namespace tavo::sound::streams {}  // namespace tavo::sound::streams
