// The "ui" log category of the UI thread, windows, binds and dialogs.
#pragma once

#include <vdkruntime/logging.h>

namespace vdk::ui {

inline LogCategoryId UiLog() {
  static const LogCategoryId id = RegisterLogCategory("ui");
  return id;
}

}  // namespace vdk::ui
