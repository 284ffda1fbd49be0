// The strings-and-text subsystem's public operations (online framework subsystem 44), one header
// per topic.
#pragma once

// Allocation wrappers and deleting destructors.
#include "online/strings/allocation_wrappers.h"
