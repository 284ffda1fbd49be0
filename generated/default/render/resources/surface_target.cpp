// The surface render target of the mirror views. The target object and its device steps are not
// built yet: each step does nothing and says so once.
#include <atomic>

#include <vdkruntime/logging.h>

#include "render/resources/surface_target_api.h"

namespace tavo::render::resources {

namespace {

void NotBuilt(const char* name, std::atomic<bool>& said) {
  if (!said.exchange(true))
    VDK_LOG_WARN(vdk::RegisterLogCategory("render"), "{}: not built yet", name);
}

}  // namespace

void BeginSurfaceTarget() {
  vdk::guest::Enter<"BeginSurfaceTarget">();
  static std::atomic<bool> said{false};
  NotBuilt("BeginSurfaceTarget", said);
}

void ResolveSurfaceTarget() {
  vdk::guest::Enter<"ResolveSurfaceTarget">();
  static std::atomic<bool> said{false};
  NotBuilt("ResolveSurfaceTarget", said);
}

void PrepareSurfaceTargetDraw() {
  vdk::guest::Enter<"PrepareSurfaceTargetDraw">();
  static std::atomic<bool> said{false};
  NotBuilt("PrepareSurfaceTargetDraw", said);
}

}  // namespace tavo::render::resources
