// Shared helpers of the tasks topic's own files.
#pragma once

#include <cstdint>

#include <vdkruntime/logging.h>

namespace tavo::frontend::services {

// The log category of the platform layer's tasks ("platform").
vdk::LogCategoryId TaskLog();

// The TaskCallback class's method table (written on first use).
uint32_t TaskCallbackMethods();

}  // namespace tavo::frontend::services
