// The log category of the hooks' messages: "core", like every host message.
#pragma once

#include <vdkruntime/logging.h>

namespace tavo::hooks {

inline vdk::LogCategoryId CoreLog() {
  static const vdk::LogCategoryId core = vdk::RegisterLogCategory("core");
  return core;
}

}  // namespace tavo::hooks
