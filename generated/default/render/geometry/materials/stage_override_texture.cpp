// The texture the window surfaces draw with in their material's stage 0: the renderer word that
// holds it (0 while none is set).
#include "render/geometry/geometry_api.h"
#include "render/resources/device_objects_records.h"

namespace tavo::render::geometry {

uint32_t GetStageOverrideTexture() {
  vdk::guest::Enter<"GetStageOverrideTexture">();
  return resources::kRenderObjectWords->stage_override_texture;
}

}  // namespace tavo::render::geometry
