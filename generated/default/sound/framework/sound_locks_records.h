// Sound locks: the lock block, its guard and its holder. Guest records.
#pragma once

#include <cstdint>

namespace tavo::sound::framework {}  // namespace tavo::sound::framework
