// The "heap" log category: invalid frees, checking-mode reports, exhaustion.
#pragma once

#include <cstdint>
#include <string>

#include <fmt/format.h>

#include <vdkruntime/logging.h>

namespace vdk::heap::detail {

inline LogCategoryId HeapLog() {
  static const LogCategoryId id = RegisterLogCategory("heap");
  return id;
}

// "caller 82001234" for a known guest return address, "caller unknown" for 0.
inline std::string CallerText(uint32_t caller) {
  return caller != 0 ? fmt::format("caller {:08X}", caller) : std::string("caller unknown");
}

}  // namespace vdk::heap::detail
