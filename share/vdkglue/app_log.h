// The "core" log category of the application shell.
#pragma once

#include <vdkruntime/logging.h>

namespace vdk {

inline LogCategoryId AppLog() {
  static const LogCategoryId id = RegisterLogCategory("core");
  return id;
}

}  // namespace vdk
