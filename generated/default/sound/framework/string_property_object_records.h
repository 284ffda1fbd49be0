// The versioned object with a text property. Guest records.
#pragma once

#include <cstdint>

namespace tavo::sound::framework {}  // namespace tavo::sound::framework
