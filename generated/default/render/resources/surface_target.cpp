// The surface render target of the mirror views. The target object and its device steps are not
// built yet: each step does nothing and says so once.
#include <vdkruntime/log_once.h>

#include "render/resources/surface_target_api.h"

namespace tavo::render::resources {

void BeginSurfaceTarget() {
  vdk::guest::Enter<"BeginSurfaceTarget">();
  VDK_LOG_WARN_ONCE(vdk::RegisterLogCategory("render"), "BeginSurfaceTarget: not built yet");
}

void ResolveSurfaceTarget() {
  vdk::guest::Enter<"ResolveSurfaceTarget">();
  VDK_LOG_WARN_ONCE(vdk::RegisterLogCategory("render"), "ResolveSurfaceTarget: not built yet");
}

void PrepareSurfaceTargetDraw() {
  vdk::guest::Enter<"PrepareSurfaceTargetDraw">();
  VDK_LOG_WARN_ONCE(vdk::RegisterLogCategory("render"), "PrepareSurfaceTargetDraw: not built yet");
}

}  // namespace tavo::render::resources
