// The node pool: fixed-size nodes handed out from chunks.
#pragma once

#include <cstdint>

#include "sound/framework/node_pool_records.h"
namespace tavo::sound::framework {}  // namespace tavo::sound::framework
