// The "krnl" log category of the console kernel services.
#pragma once

#include <vdkruntime/logging.h>

namespace vdk::kernel {

inline LogCategoryId KernelLog() {
  static const LogCategoryId id = RegisterLogCategory("krnl");
  return id;
}

}  // namespace vdk::kernel
