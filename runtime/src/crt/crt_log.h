// The C runtime's log category.
#pragma once

#include <vdkruntime/logging.h>

namespace vdk::crt::detail {

// Registered on first use; the static's initialisation is thread-safe.
inline LogCategoryId CrtLog() {
  static const LogCategoryId id = RegisterLogCategory("crt");
  return id;
}

}  // namespace vdk::crt::detail
