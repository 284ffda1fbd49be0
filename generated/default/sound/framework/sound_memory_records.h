// The sound engine's memory wrappers: every block from the memory manager's sound channel. Guest
// records.
#pragma once

#include <cstdint>

namespace tavo::sound::framework {}  // namespace tavo::sound::framework
