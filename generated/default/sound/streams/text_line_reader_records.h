// The buffered text-file line reader on the system library's file calls. Guest records.
#pragma once

#include <cstdint>

namespace tavo::sound::streams {}  // namespace tavo::sound::streams
