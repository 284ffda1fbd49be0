// The "cvar" log category of the flag registry, the command line and the configuration file.
#pragma once

#include <vdkruntime/logging.h>

namespace vdk::cvar {

inline LogCategoryId CvarLog() {
  static const LogCategoryId id = RegisterLogCategory("cvar");
  return id;
}

}  // namespace vdk::cvar
