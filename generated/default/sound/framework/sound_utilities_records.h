// Small routines of the sound engine: vectors, id equality, string lengths, the wildcard character.
// Guest records.
#pragma once

#include <cstdint>

namespace tavo::sound::framework {}  // namespace tavo::sound::framework
