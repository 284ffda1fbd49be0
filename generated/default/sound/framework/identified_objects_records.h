// Identified and registered objects and the sound resource base. Guest records.
#pragma once

#include <cstdint>

namespace tavo::sound::framework {}  // namespace tavo::sound::framework
