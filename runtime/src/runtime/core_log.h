// The "core" log category of the runtime's set-up, image loading and module launch.
#pragma once

#include <vdkruntime/logging.h>

namespace vdk::detail {

inline LogCategoryId CoreLog() {
  static const LogCategoryId id = RegisterLogCategory("core");
  return id;
}

}  // namespace vdk::detail
