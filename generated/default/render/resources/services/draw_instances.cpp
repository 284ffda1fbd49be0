// The draw item's prepared instance. The instance record and its binding are not built yet: the
// creation leaves the output word as it is and the binding does nothing; each says so once.
#include <vdk/guest/guest.h>
#include <vdkruntime/log_once.h>

#include "render/resources/services/draw_instances_api.h"

namespace tavo::render::resources {

void CreateDrawInstance(uint32_t, uint32_t, uint32_t, uint32_t) {
  vdk::guest::Enter<"CreateDrawInstance">();
  VDK_LOG_WARN_ONCE(vdk::RegisterLogCategory("render"), "CreateDrawInstance: not built yet");
}

void BindDrawInstance(uint32_t, uint32_t, uint32_t, uint32_t) {
  vdk::guest::Enter<"BindDrawInstance">();
  VDK_LOG_WARN_ONCE(vdk::RegisterLogCategory("render"), "BindDrawInstance: not built yet");
}

}  // namespace tavo::render::resources
