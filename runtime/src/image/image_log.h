// The "image" log category: why a console image was refused, and what a loaded image holds.
#pragma once

#include <vdkruntime/logging.h>

namespace vdk::image::detail {

inline LogCategoryId ImageLog() {
  static const LogCategoryId id = RegisterLogCategory("image");
  return id;
}

}  // namespace vdk::image::detail
