// The log category of the presence client's messages: "core", like every host message.
#pragma once

#include <vdkruntime/logging.h>

namespace tavo::discord {

inline vdk::LogCategoryId CoreLog() {
  static const vdk::LogCategoryId core = vdk::RegisterLogCategory("core");
  return core;
}

}  // namespace tavo::discord
