// The render mode set back after a surface view.
#include <vdkruntime/log_once.h>

#include "render/core/core_api.h"

namespace tavo::render::core {

void ResetRenderMode() {
  vdk::guest::Enter<"ResetRenderMode">();
  // The renderer's mode set-up is not built yet; the mode stays as it is.
  VDK_LOG_WARN_ONCE(vdk::RegisterLogCategory("render"), "ResetRenderMode: not built yet");
}

}  // namespace tavo::render::core
