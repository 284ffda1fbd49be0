// The id registry: every registered object filed under its id, counted references from pools of 64.
// Guest records.
#pragma once

#include <cstdint>

namespace tavo::sound::framework {}  // namespace tavo::sound::framework
