// The second copies of the id-reference and string operations. Guest records.
#pragma once

#include <cstdint>

namespace tavo::sound::framework {}  // namespace tavo::sound::framework
