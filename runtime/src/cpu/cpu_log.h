// The "cpu" log category shared by the runtime's processor support (function table, indirect
// calls, traps, GPU registers).
#pragma once

#include <vdkruntime/logging.h>

namespace vdk::runtime {

// Registered on first use; the static's initialisation is thread-safe.
inline LogCategoryId CpuLog() {
  static const LogCategoryId id = RegisterLogCategory("cpu");
  return id;
}

}  // namespace vdk::runtime
