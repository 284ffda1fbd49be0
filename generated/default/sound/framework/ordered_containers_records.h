// The ordered maps, sets and lists built on the sound tree, and the one tree lock every erase
// takes. Guest records.
#pragma once

#include <cstdint>

namespace tavo::sound::framework {}  // namespace tavo::sound::framework
