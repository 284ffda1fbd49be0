// The framework collections' public operations, part 1 (online framework subsystem 45), one
// header per topic.
#pragma once

#include "online/collections/fixed_block_pools.h"
