// Shared helpers of the tasks topic's own files.
#pragma once

#include <cstdint>

#include <vdkruntime/logging.h>

namespace tavo::frontend::services {

// The log category of the platform layer's tasks ("platform").
vdk::LogCategoryId TaskLog();

// The TaskCallback class's method table (written on first use).
uint32_t TaskCallbackMethods();

// A session request (end, delete: XgiSessionBlock) made without an overlapped block; the answer.
uint32_t SendSessionRequestNow(uint32_t session_handle, uint32_t message);

}  // namespace tavo::frontend::services
