// The log category of the panel's messages: "core", like every host message; each begins with
// "TAVO pcset".
#pragma once

#include <vdkruntime/logging.h>

namespace tavo_pcset {

inline vdk::LogCategoryId CoreLog() {
  static const vdk::LogCategoryId core = vdk::RegisterLogCategory("core");
  return core;
}

}  // namespace tavo_pcset
