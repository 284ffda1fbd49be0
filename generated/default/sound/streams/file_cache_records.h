// The open-file cache: files shared by path (ASCII case folded) and mode, under one lock. Guest
// records.
#pragma once

#include <cstdint>

namespace tavo::sound::streams {}  // namespace tavo::sound::streams
