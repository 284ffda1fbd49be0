// The sound engine's one red-black tree: nodes, the shared nil node, insertion, erasure, bounds and
// walks.
#pragma once

#include <cstdint>

#include "sound/framework/sound_tree_records.h"
namespace tavo::sound::framework {}  // namespace tavo::sound::framework
