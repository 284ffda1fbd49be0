// The framework collections' public operations, part 2 (online framework subsystem 46), one
// header per topic.
#pragma once

// The containers' storage allocator.
#include "online/containers/container_allocator.h"
