// The input system's log category.
#pragma once

#include "vdkruntime/logging.h"

namespace vdk::input {

inline LogCategoryId InputLog() {
  static const LogCategoryId id = RegisterLogCategory("input");
  return id;
}

}  // namespace vdk::input
