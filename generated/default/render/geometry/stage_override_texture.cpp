// The texture the window surfaces draw with in their material's stage 0.
#include <vdkruntime/log_once.h>

#include "render/geometry/geometry_api.h"

namespace tavo::render::geometry {

uint32_t GetStageOverrideTexture() {
  vdk::guest::Enter<"GetStageOverrideTexture">();
  // The renderer global that holds the texture is not built yet: no texture.
  VDK_LOG_WARN_ONCE(vdk::RegisterLogCategory("render"), "GetStageOverrideTexture: not built yet");
  return 0;
}

}  // namespace tavo::render::geometry
