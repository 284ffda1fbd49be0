// A warning logged once per place in the code: for steps whose owner is not built yet, which
// would otherwise repeat the line every frame.
#pragma once

#include <atomic>

#include <vdkruntime/logging.h>

// Example: VDK_LOG_WARN_ONCE(vdk::RegisterLogCategory("render"), "{}: not built yet", name).
#define VDK_LOG_WARN_ONCE(category_id, ...)                                         \
  do {                                                                              \
    static std::atomic<bool> vdk_log_once_said_{false};                             \
    if (!vdk_log_once_said_.exchange(true)) VDK_LOG_WARN(category_id, __VA_ARGS__); \
  } while (false)
