// The node pool: fixed-size nodes handed out from chunks. Guest records.
#pragma once

#include <cstdint>

namespace tavo::sound::framework {}  // namespace tavo::sound::framework
