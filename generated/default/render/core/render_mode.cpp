// The render mode set back after a surface view.
#include <atomic>

#include <vdkruntime/logging.h>

#include "render/core/core_api.h"

namespace tavo::render::core {

void ResetRenderMode() {
  vdk::guest::Enter<"ResetRenderMode">();
  // The renderer's mode set-up is not built yet; the mode stays as it is.
  static std::atomic<bool> said{false};
  if (!said.exchange(true))
    VDK_LOG_WARN(vdk::RegisterLogCategory("render"), "ResetRenderMode: not built yet");
}

}  // namespace tavo::render::core
