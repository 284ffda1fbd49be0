// The framework collections' public operations, part 1 (online framework subsystem 45), one
// header per topic.
#pragma once

// Container storage: the pool chunk policy and the critical-section block release.
#include "online/collections/container_storage.h"
#include "online/collections/container_trees.h"
#include "online/collections/container_lists.h"
