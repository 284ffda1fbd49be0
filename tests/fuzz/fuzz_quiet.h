// Fuzz targets feed readers bad input by the million: their warnings and errors are not logged.
#pragma once

#include <vdkruntime/logging.h>

namespace tavo::fuzz {

inline void QuietLogs() {
  static const bool quiet = [] {
    vdk::logging::SetDefaultLevel(spdlog::level::off);
    return true;
  }();
  (void)quiet;
}

}  // namespace tavo::fuzz
